# Shared set-up for run.sh and test.sh: installs the Debian packages that are
# missing (through sudo when not root), then configures and builds in the
# given directory.
#   vantel_setup BUILD_DIR [cmake options...]            everything: programs, tools, tests
#   vantel_setup_programs BUILD_DIR [cmake options...]   only the three programs
# run.sh needs only the program packages and targets, so that the window
# comes up quickly on a fresh machine; test.sh installs and builds the rest.

VANTEL_PROGRAM_PACKAGES=(g++ cmake ninja-build libwxgtk3.2-dev)
VANTEL_TEST_PACKAGES=(libgtest-dev xvfb xauth xdotool openbox libx11-dev desktop-file-utils
                      appstream dpkg-dev file parallel ccache)
VANTEL_PACKAGES=("${VANTEL_PROGRAM_PACKAGES[@]}" "${VANTEL_TEST_PACKAGES[@]}")
VANTEL_PROGRAMS=(vantel vantel-cli vantel-pwa)

# vantel_install_missing [PACKAGE...]: the given packages, by default
# VANTEL_PACKAGES.
vantel_install_missing() {
  local missing=()
  local p
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${VANTEL_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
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

# The compiler launcher: ccache when it is installed, with paths taken
# relative to the checkout so that another clone of the same sources finds
# the objects compiled before.
vantel_launcher_options() {
  if command -v ccache >/dev/null 2>&1; then
    printf '%s\n' "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$PWD;ccache"
  fi
}

vantel_configure() {
  local build_dir="$1"
  shift
  local launcher
  launcher="$(vantel_launcher_options)"
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja ${launcher:+"$launcher"} "$@"
  else
    cmake "$build_dir" ${launcher:+"$launcher"} "$@" >/dev/null
  fi
}

vantel_setup() {
  local build_dir="$1"
  shift
  vantel_install_missing
  vantel_configure "$build_dir" -DVANTEL_TESTS=ON "$@"
  cmake --build "$build_dir"
}

vantel_setup_programs() {
  local build_dir="$1"
  shift
  vantel_install_missing "${VANTEL_PROGRAM_PACKAGES[@]}"
  # A build folder that test.sh set up keeps its tests; a new one has none,
  # so that GoogleTest is not needed to start the program.
  if [ -f "$build_dir/build.ninja" ]; then
    vantel_configure "$build_dir" "$@"
  else
    vantel_configure "$build_dir" -DVANTEL_TESTS=OFF "$@"
  fi
  local targets=() t
  for t in "${VANTEL_PROGRAMS[@]}"; do
    if ninja -C "$build_dir" -t query "$t" >/dev/null 2>&1; then targets+=(--target "$t"); fi
  done
  cmake --build "$build_dir" "${targets[@]}"
}
