#!/usr/bin/env bash
# Sets up what is missing, builds and runs the whole test suite.
#   ./test.sh             Release build in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer in build-sanitize/
#   ./test.sh --tsan      ThreadSanitizer in build-tsan/ (game-flow suites)
#   ./test.sh --package   the Debian package from the Release build, checked
#   ./test.sh --windows   the Windows port: cross-built in build-windows/, tested under Wine,
#                         the window under Wine and Xvfb, the zip package (scripts/test_windows.sh)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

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
    cd build-sanitize && ctest --output-on-failure -j2
    ;;
  --tsan)
    vantel_setup build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTEL_TSAN=ON -DVANTEL_GUI=OFF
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
