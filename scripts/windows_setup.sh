# Set-up for the Windows port, sourced by test.sh: installs the MinGW-w64
# cross compiler, Wine and the other missing Debian packages, and builds a
# static wxWidgets (base and core) for Windows once into a cache folder
# outside the checkout, so that later runs find it ready.
#   vantel_windows_install_missing
#   vantel_windows_wx      prints nothing; sets VANTEL_WX_PREFIX (builds if needed)
#   vantel_windows_wx_ready  exit status 0 when the cached wxWidgets is complete

VANTEL_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev xvfb xauth
                         xdotool x11-utils x11-apps python3 dpkg-dev cmake ninja-build googletest unzip zip)

VANTEL_WX_VERSION_PACKAGE=wxwidgets3.2
VANTEL_WINDOWS_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/vantel/windows"
VANTEL_WX_PREFIX="$VANTEL_WINDOWS_CACHE/wx-msw"
VANTEL_WX_STAMP="$VANTEL_WX_PREFIX/.built"

vantel_windows_sudo() {
  if [ "$(id -u)" -ne 0 ]; then
    sudo "$@"
  else
    "$@"
  fi
}

vantel_windows_install_missing() {
  local missing=() p
  for p in "${VANTEL_WINDOWS_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  vantel_windows_sudo apt-get update -qq
  vantel_windows_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

vantel_windows_wx_ready() {
  [ -f "$VANTEL_WX_STAMP" ] && [ -x "$VANTEL_WX_PREFIX/bin/wx-config" ]
}

# Debian's source packages need a deb-src entry; one is added for Debian's
# own archive when apt has none yet.
vantel_windows_enable_sources() {
  if apt-cache showsrc "$VANTEL_WX_VERSION_PACKAGE" 2>/dev/null | grep -q '^Package:'; then
    return 0
  fi
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  echo "Adding Debian's source archive to apt (for $VANTEL_WX_VERSION_PACKAGE)" >&2
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
    "Suites: $codename $codename-updates" 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    vantel_windows_sudo tee /etc/apt/sources.list.d/vantel-debian-src.sources >/dev/null
  vantel_windows_sudo apt-get update -qq
}

# Fetches Debian's wxWidgets source, configures it for MinGW-w64 with only
# what the window program uses and installs it into the cache. Debian's
# tarball leaves out the bundled zlib; libz-mingw-w64-dev stands in for it.
vantel_windows_build_wx() {
  local src_root="$VANTEL_WINDOWS_CACHE/src" build="$VANTEL_WINDOWS_CACHE/wx-build"
  vantel_windows_enable_sources
  mkdir -p "$src_root"
  local src
  src="$(find "$src_root" -maxdepth 1 -type d -name 'wxwidgets3.2-*' | head -n 1)"
  if [ -z "$src" ] || [ ! -x "$src/configure" ]; then
    rm -rf "$src_root"
    mkdir -p "$src_root"
    (cd "$src_root" && apt-get source -qq "$VANTEL_WX_VERSION_PACKAGE")
    src="$(find "$src_root" -maxdepth 1 -type d -name 'wxwidgets3.2-*' | head -n 1)"
  fi
  # A build that was interrupted (a session that ended, a machine turned off)
  # goes on where it stopped when it was configured the same way.
  local options=(--prefix="$VANTEL_WX_PREFIX" --host=x86_64-w64-mingw32 --build=x86_64-linux-gnu \
    --with-msw --disable-shared --disable-debug --enable-unicode \
    --with-zlib=sys --without-libpng --without-libjpeg --without-libtiff --without-liblzma \
    --without-libcurl --without-opengl --without-libmspack --without-sdl \
    --with-expat=no --with-regex=no --without-nanosvg \
    --disable-webview --disable-mediactrl --disable-stc --disable-richtext --disable-html \
    --disable-xrc --disable-aui --disable-propgrid --disable-ribbon --disable-svg \
    --disable-sound --disable-webrequest --disable-secretstore)
  local signature="$src ${options[*]}"
  if [ -f "$build/Makefile" ] && [ "$(cat "$build/.vantel-configured" 2>/dev/null)" = "$signature" ]; then
    echo "Resuming the build of wxWidgets for Windows in $build" >&2
  else
    rm -rf "$build"
    mkdir -p "$build"
    echo "Building wxWidgets for Windows into $VANTEL_WX_PREFIX (takes a while, once)" >&2
    (cd "$build" && "$src/configure" "${options[@]}" >configure.log 2>&1) ||
      { tail -n 30 "$build/configure.log" >&2; return 1; }
    printf '%s' "$signature" >"$build/.vantel-configured"
  fi
  rm -rf "$VANTEL_WX_PREFIX"
  (
    cd "$build"
    nice -n 5 make -j2 >make.log 2>&1 || { tail -n 40 make.log >&2; return 1; }
    make install >install.log 2>&1 || { tail -n 20 install.log >&2; return 1; }
  ) || return 1
  date -u +%FT%TZ >"$VANTEL_WX_STAMP"
  rm -rf "$build"
}

vantel_windows_wx() {
  vantel_windows_wx_ready && return 0
  # Two runs at once (two checkouts of one user) build it once.
  mkdir -p "$VANTEL_WINDOWS_CACHE"
  (
    flock 9
    vantel_windows_wx_ready || vantel_windows_build_wx
  ) 9>"$VANTEL_WINDOWS_CACHE/.lock"
}
