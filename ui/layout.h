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
