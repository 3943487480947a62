#!/usr/bin/env bash
# Starts the Windows window program under Wine on the current X display (a
# virtual one from xvfb-run), waits for its main window by title, takes a
# screenshot of it and checks a few board squares by colour: empty squares
# show the green felt, the four start discs are white and black.
#   windows_window_check.sh VANTEL.EXE SCREENSHOT.png
set -euo pipefail
exe="$1"
shot="$2"
title="Vantel 3.5 Othello"
work="$(mktemp -d)"
pid=""
finish() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A Wine server left from programs run without a display (the suites, the
# command-line checks) would take this program too, and its window would
# never reach the virtual display: start from a fresh one.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

wine "$exe" --workdir "$(winepath -w "$work/home")" --state-file "$(winepath -w "$work/state")" \
  >"$work/out.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 120); do
  window="$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1 || true)"
  if [ -n "$window" ] && grep -q '^client ' "$work/state" 2>/dev/null; then
    break
  fi
  window=""
  sleep 1
done
if [ -z "$window" ]; then
  echo "FAIL: no window titled '$title' appeared" >&2
  cat "$work/out.log" >&2
  exit 1
fi
echo "ok: the window '$title' is up (X window $window)"
sleep 2  # the first paint

# The window's place on the screen from X, the client area's from the
# program; the board's squares are 32 pixels, the top-left one at (64, 54)
# of the client area.
read -r wx wy ww wh < <(xwininfo -id "$window" |
  awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
       /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
read -r cx cy _ < <(grep '^client ' "$work/state" | tail -n 1 | cut -d' ' -f2-)
square() {  # square KIND COLUMN ROW (0-based, a1 = 0 0)
  echo "$1@$((cx + 64 + 32 * $2 + 16)),$((cy + 54 + 32 * $3 + 16))"
}
xwd -root -silent >"$work/screen.xwd"
python3 "$(dirname "$0")/xwd_check.py" "$work/screen.xwd" "$shot" "$wx" "$wy" "$ww" "$wh" \
  "$(square green 0 0)" "$(square green 7 7)" "$(square green 2 5)" \
  "$(square white 3 3)" "$(square white 4 4)" "$(square black 3 4)" "$(square black 4 3)"
echo "ok: the board is drawn (screenshot in $shot)"
