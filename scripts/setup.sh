# Shared set-up for run.sh and test.sh: installs the Debian packages the
# build needs when they are missing (through sudo when not root), then
# configures and builds in the given directory.
#   vantel_setup BUILD_DIR [cmake options...]

VANTEL_PACKAGES=(g++ cmake ninja-build libgtest-dev libwxgtk3.2-dev xvfb xauth xdotool libx11-dev
                 desktop-file-utils appstream dpkg-dev file parallel)

vantel_install_missing() {
  local missing=()
  local p
  for p in "${VANTEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

vantel_setup() {
  local build_dir="$1"
  shift
  vantel_install_missing
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja "$@"
  else
    cmake "$build_dir" "$@" >/dev/null
  fi
  cmake --build "$build_dir"
}
