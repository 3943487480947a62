// The window's fixed layout as data: the menu bar and the side panel's
// template, with the texts and numbered identifiers the program uses.
#pragma once

#include <vector>

#include "platform/board_scale.h"
#include "platform/platform.h"

namespace vantel {

// Main window: outer size, and where the side panel sits in its client area.
constexpr int kMainWindowWidth = 680;
constexpr int kMainWindowHeight = 580;
constexpr PixelRect kPanelPlace{380, 0, 680, 600};

// The same at a board size (platform/board_scale.h).
constexpr int mainWindowWidth(int percent) { return scaled(kMainWindowWidth, percent); }
constexpr int mainWindowHeight(int percent) { return scaled(kMainWindowHeight, percent); }
constexpr PixelRect panelPlace(int percent) {
  return {scaled(kPanelPlace.left, percent), scaled(kPanelPlace.top, percent),
          scaled(kPanelPlace.right, percent), scaled(kPanelPlace.bottom, percent)};
}

// The score graph under the board, left of the side panel: below the board
// picture (which ends at y = 348) with the same gap as the board keeps from
// the window's top.
constexpr PixelRect kScoreGraphPlace{22, 356, 362, 546};
constexpr PixelRect scoreGraphPlace(int percent) {
  return {scaled(kScoreGraphPlace.left, percent), scaled(kScoreGraphPlace.top, percent),
          scaled(kScoreGraphPlace.right, percent), scaled(kScoreGraphPlace.bottom, percent)};
}

// The client area the window needs at a board size: the whole score graph
// with a margin below and right of it. The classic outer size leaves that
// room only where the frame and menu bar are thin, so the window grows by
// what they take beyond it.
constexpr int kClientMargin = 8;
constexpr PixelSize clientAreaNeeded(int percent) {
  return {scaled(kScoreGraphPlace.right + kClientMargin, percent),
          scaled(kScoreGraphPlace.bottom + kClientMargin, percent)};
}

// The main window's outer size at a board size when its frame and menu bar
// add `frame` to the client area.
constexpr PixelSize mainWindowSize(int percent, PixelSize frame) {
  const PixelSize need = clientAreaNeeded(percent);
  const int width = need.width + frame.width, height = need.height + frame.height;
  return {mainWindowWidth(percent) > width ? mainWindowWidth(percent) : width,
          mainWindowHeight(percent) > height ? mainWindowHeight(percent) : height};
}

// Whether the window at a board size fits the screen's work area; every
// size fits a work area that is not known (empty).
constexpr bool boardScaleFits(int percent, PixelSize frame, const PixelRect& workArea) {
  if (workArea.width() <= 0 || workArea.height() <= 0) return true;
  const PixelSize size = mainWindowSize(percent, frame);
  return size.width <= workArea.width() && size.height <= workArea.height();
}

// The sizes Options > Board Size offers: those that fit, and the smallest
// size always.
constexpr bool boardScaleOffered(int percent, PixelSize frame, const PixelRect& workArea) {
  return percent == kBoardScales.front() || boardScaleFits(percent, frame, workArea);
}

// The largest offered size not above `percent`.
constexpr int largestOfferedScale(int percent, PixelSize frame, const PixelRect& workArea) {
  int best = kBoardScales.front();
  for (int s : kBoardScales)
    if (s <= percent && boardScaleOffered(s, frame, workArea)) best = s;
  return best;
}

// Which items of the Develop menu have something behind them: the
// development tools and the file-system game are wired in by the program;
// their items stay disabled where nothing handles them.
struct MenuAvailability {
  bool devTools = true;  // tournament, solving, learning, learned weights
  bool fileGame = true;
};

std::vector<MenuEntry> menuBar(MenuAvailability available = {});
DialogTemplate panelTemplate();
DialogTemplate namesDialogTemplate();  // "PLAYER"
// The name boxes take as many bytes as a name keeps.
constexpr size_t kNameBoxBytes = 38;
DialogTemplate pauseDialogTemplate();  // "TIMEBOX"
DialogTemplate aboutDialogTemplate();  // "ABOUTBOX"

// Controls of the dialogs.
namespace dialog_ids {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kWhiteNameEdit = 100;
constexpr int kBlackNameEdit = 101;
constexpr int kWhiteDefault = 3;
constexpr int kBlackDefault = 4;
constexpr int kPauseEdit = 100;
constexpr int kPassOnlyCheck = 102;
}  // namespace dialog_ids

}  // namespace vantel
