#!/usr/bin/env bash
# Takes the README's screenshots again: builds the window program and its
# window tests, runs the tests that take the pictures under a virtual display
# (xvfb-run), and copies the pictures into docs/.
#   scripts/take_screenshots.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target vantel test-gui
shots="$build/gui-screenshots"
rm -rf "$shots"

# The screen must hold the window at its size (twice the classic one at 200%).
run_tests() {
  GSETTINGS_BACKEND=memory xvfb-run -a -s "-screen 0 $1x24 -noreset" \
    "$build/tests/gui/test-gui" --gtest_filter="$2"
}
run_tests 1024x768 'WindowTest.StartPositionIsDrawnWithPanel:WindowTest.ClickOnD3PlacesBlackAndTheComputerAnswers'
run_tests 1600x1300 'BoardSizeTest.GameShownAtClassicAndDoubleSizeAndTheChoiceIsRemembered:AnalysisWindowTest.MoveValuesAndAReviewedGraphAtBothSizes'
# The explorer over VANTEL_EXPLORER_FOLDER when it names a folder of WTHOR
# files (the whole database makes a better picture), else over the test's sample.
run_tests 1360x768 'ExplorerWindowTest.*'

cp "$shots/start.png" docs/screenshot-start.png
cp "$shots/game.png" docs/screenshot-game.png
cp "$shots/screenshot-100.png" docs/screenshot-100.png
cp "$shots/screenshot-200.png" docs/screenshot-200.png
cp "$shots/screenshot-analysis-100.png" docs/screenshot-analysis-100.png
cp "$shots/screenshot-analysis-200.png" docs/screenshot-analysis-200.png
cp "$shots/explorer.png" docs/screenshot-explorer.png
# The window tests write plain PNGs; optipng (Debian's) packs them losslessly
# to a few per cent of that before they go into the repository.
if command -v optipng >/dev/null; then
  optipng -quiet -o2 docs/screenshot-*.png
else
  echo "optipng not installed: the screenshots are left unpacked (apt-get install optipng)" >&2
fi
echo "screenshots copied to docs/"
