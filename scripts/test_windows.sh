#!/usr/bin/env bash
# ./test.sh --windows: the Windows port from the same source. Cross-builds
# with MinGW-w64 into build-windows/, runs the Windows test suites and the
# command-line checks under Wine, compares exact solves, perft and the
# evaluation with the Linux build, checks that the window comes up under
# Wine on a virtual display, and makes and tries the zip package.
#
# wxWidgets for Windows is built once into
# ${XDG_CACHE_HOME:-$HOME/.cache}/vantel/windows (see windows_setup.sh);
# Wine keeps its own prefix there too.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
source scripts/windows_setup.sh

vantel_install_missing
vantel_windows_install_missing
vantel_windows_wx

export WINEPREFIX="$VANTEL_WINDOWS_CACHE/wine"
export WINEDEBUG=-all
# No Mono or Gecko prompts: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX" >&2
  wineboot -i >/dev/null 2>&1 || true
fi

# One Wine server for all the programs run without a display. Left to
# itself, the server quits a moment after its last program ends, and a
# program that starts just then fails with "recvmsg: Connection reset by
# peer"; with the suites run two at a time that happened several times a run.
# Wine's own services are started here too, with no output of ours open:
# started by the first test, they would keep its output pipe and CTest would
# wait for them forever.
wine_server_down() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}
wine_server_up() {
  wine_server_down  # a server left from before would quit on its own
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1 || true
}
trap wine_server_down EXIT
wine_server_up

build=build-windows
vantel_configure "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DVANTEL_GTEST_SOURCE_DIR=/usr/src/googletest \
  -DVANTEL_WX_CONFIG="$VANTEL_WX_PREFIX/bin/wx-config"
# The programs and the suites that reach the operating system; the pure
# computations are compared with the Linux build below.
cmake --build "$build" --target vantel vantel-cli vantel-pwa os-suites
[ -f "$build/apps/vantel/vantel.exe" ] || { echo "vantel.exe was not built" >&2; exit 1; }

# The suites under Wine, one Wine process per test as on Linux. Now and
# then a Wine process fails before the test inside it starts (no output, a
# few hundredths of a second, with WINEDEBUG=-all); the tests that failed
# are run once more, one at a time, and must pass then. The same tests run
# without a second chance on Linux, natively and under the sanitizers.
if ! (cd "$build" && ctest --output-on-failure -j2 -L os); then
  echo "Running the tests that failed under Wine once more" >&2
  (cd "$build" && ctest --output-on-failure --rerun-failed)
fi

# The Linux vantel-cli gives the reference answers.
vantel_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target vantel-cli
linux_cli=build/apps/vantel-cli
windows_cli=(wine "$build/apps/vantel-cli.exe")

same() {  # same NAME LINUX_OUTPUT WINDOWS_OUTPUT
  local clean_windows
  clean_windows="$(printf '%s' "$3" | tr -d '\r')"
  if [ "$2" != "$clean_windows" ]; then
    echo "FAIL: $1 differs between Linux and Windows" >&2
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$clean_windows") >&2 || true
    exit 1
  fi
  echo "ok: $1 is the same on Linux and under Wine"
}

# Exact solves of FForum #1..#19: number, move, score and node count of
# each, and the total node count (times left out). One search thread, since
# helper threads make node counts vary from run to run.
positions=tests/fixtures/positions/fforum-1-19.obf
solve_fields() {
  tr -d '\r' | awk '{ if ($1 == "total") print $1, $2; else print $1, $2, $3, $4 }'
}
same "solve of FForum #1..#19" \
  "$("$linux_cli" solve --threads 1 "$positions" 2>/dev/null | solve_fields)" \
  "$("${windows_cli[@]}" solve --threads 1 "$(winepath -w "$positions")" 2>/dev/null | solve_fields)"
same "perft 9" "$("$linux_cli" perft 9 2>/dev/null)" "$("${windows_cli[@]}" perft 9 2>/dev/null)"
for p in $(cut -c1-64 "$positions" | head -n 5); do
  same "eval ${p:0:16}..." "$("$linux_cli" eval "$p X" 2>/dev/null)" \
    "$("${windows_cli[@]}" eval "$p X" 2>/dev/null)"
done

# The window under Wine on a virtual display.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" scripts/windows_window_check.sh \
  "$build/apps/vantel/vantel.exe" docs/screenshot-windows.png

# The window check ends its own Wine server; the zip checks below run
# without a display again.
wine_server_up

# The zip package, unpacked inside Wine's C: drive (where no path of the
# source tree is reachable) and run from another folder there.
(cd "$build" && cpack -G ZIP >/dev/null)
zip_file="$(ls "$build"/vantel-*-win64.zip)"
scratch="$WINEPREFIX/drive_c/vantel-zip-check"
rm -rf "$scratch"
mkdir -p "$scratch/unpacked" "$scratch/elsewhere"
unzip -q "$zip_file" -d "$scratch/unpacked"
top="$(basename "$zip_file" .zip)"
for f in vantel.exe vantel-cli.exe vantel-pwa.exe README.txt data/Pattern.pwa data/phased.vpe data/phased.mpc data/bookn3.vtl \
         data/openings.txt data/outBoards.txt; do
  [ -f "$scratch/unpacked/$top/$f" ] || { echo "FAIL: $f is not in $zip_file" >&2; exit 1; }
done
grep -q $'\r$' "$scratch/unpacked/$top/README.txt" || { echo "FAIL: README.txt is not Windows text" >&2; exit 1; }
# Standard output only: the progress dots on the error stream interleave
# with it differently on the two systems.
zipped_cli="C:\\vantel-zip-check\\unpacked\\$top\\vantel-cli.exe"
start="---------------------------OX------XO--------------------------- X"
zip_eval="$(cd "$scratch/elsewhere" && wine "$zipped_cli" eval "$start" 2>/dev/null)"
same "eval from the unpacked zip" "$("$linux_cli" eval "$start" 2>/dev/null)" "$zip_eval"
zip_book="$(cd "$scratch/elsewhere" && wine "$zipped_cli" book probe f5 2>/dev/null)"
same "book probe from the unpacked zip" "$("$linux_cli" book probe f5 2>/dev/null)" "$zip_book"
# Wine also reaches the source tree's data folder through its Unix path, so
# a damaged weight archive in the unpacked data folder shows that the
# program reads the one beside it.
head -c 100 "$scratch/unpacked/$top/data/Pattern.pwa" >"$scratch/damaged.pwa"
mv "$scratch/damaged.pwa" "$scratch/unpacked/$top/data/Pattern.pwa"
damaged="$(cd "$scratch/elsewhere" && wine "$zipped_cli" eval "$start" 2>&1 | tr -d '\r')"
case "$damaged" in
  *"C:\\vantel-zip-check\\unpacked\\$top\\data\\Pattern.pwa"*) ;;
  *) echo "FAIL: the unpacked program does not read data\ beside it: $damaged" >&2; exit 1 ;;
esac
rm -rf "$scratch"
echo "ok: $zip_file runs from any folder with the data beside the programs"
