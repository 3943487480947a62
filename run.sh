#!/usr/bin/env bash
# Sets up what the programs need, builds them in Release (no tests, tools or
# benchmarks: ./test.sh builds those) and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vantel_setup_programs build -DCMAKE_BUILD_TYPE=Release
if [ -x build/apps/vantel/vantel ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/apps/vantel/vantel "$@"
fi
exec build/apps/vantel-cli perft 9
