#!/usr/bin/env bash
# Sets up what is missing, builds and runs the whole test suite.
#   ./test.sh             Release build in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer in build-sanitize/:
#                         the fast suites and a few window tests (the slow label is Release only)
#   ./test.sh --tsan      ThreadSanitizer in build-tsan/ (the threaded suites)
#   ./test.sh --package   the Debian package from the Release build, checked
#   ./test.sh --windows   the Windows port: cross-built in build-windows/, tested under Wine,
#                         the window under Wine and Xvfb, the zip package (scripts/test_windows.sh)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

# The window tests that also run under the sanitizers: a game against the
# computer, saving and loading, the clipboard and a short soak of everything.
VANTEL_SANITIZED_WINDOW_TESTS='^gui\.(WindowTest\.ClickOnD3PlacesBlackAndTheComputerAnswers|MenuTest\.SavedGameWithACommentLoadsAgainAndTheTitleShowsItsPath|MenuTest\.ClipboardCarriesGamesAndPositionsBetweenPrograms|SoakShort)$'

mode="${1:-}"
case "$mode" in
  "")
    vantel_setup build -DCMAKE_BUILD_TYPE=Release
    cd build && ctest --output-on-failure -j2
    ;;
  --sanitize)
    vantel_setup build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTEL_SANITIZE=ON
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    cd build-sanitize
    ctest --output-on-failure -j2 -L fast
    ctest --output-on-failure -R "$VANTEL_SANITIZED_WINDOW_TESTS"
    ;;
  --tsan)
    vantel_install_missing
    vantel_configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTEL_TSAN=ON -DVANTEL_GUI=OFF \
      -DVANTEL_TESTS=ON
    # Only the suites that run threads are built and run.
    cmake --build build-tsan --target threaded-suites
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    cd build-tsan && ctest --output-on-failure -j2 -L threads
    ;;
  --package)
    vantel_setup build -DCMAKE_BUILD_TYPE=Release
    scripts/check_package.sh build
    ;;
  --windows)
    exec scripts/test_windows.sh
    ;;
  *)
    echo "usage: ./test.sh [--sanitize|--tsan|--package|--windows]" >&2
    exit 2
    ;;
esac
