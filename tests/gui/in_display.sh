#!/bin/sh
# Runs a window test program on a virtual display of its own:
#   in_display.sh PROGRAM [ARGS...]
# VANTEL_TEST_SCREEN sets the screen's size (1024x768 by default). The
# toolkit keeps its settings in memory: there is no settings daemon on the
# virtual display. -noreset: by default the virtual server resets when its
# last client closes, and a program started again during the reset (two
# sessions in one test, or a restart after Exit) cannot open the display.
GSETTINGS_BACKEND=memory
export GSETTINGS_BACKEND
exec xvfb-run -a -s "-screen 0 ${VANTEL_TEST_SCREEN:-1024x768}x24 -noreset" "$@"
