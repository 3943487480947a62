#!/usr/bin/env bash
# Sets up what is missing, builds Vantel in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vantel_setup build -DCMAKE_BUILD_TYPE=Release
if [ -x build/apps/vantel/vantel ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/apps/vantel/vantel "$@"
fi
exec build/apps/vantel-cli perft 9
