// The main window's part of the start-up — window, menu bar, the menu marks
// that show the settings, the side panel, a new game, the 40 ms timer — the
// board size, and the window events that are not input, drawing or panel
// work.
#include "engine/search/driver.h"
#include "platform/board_scale.h"
#include "records/saved_game.h"
#include "ui/app.h"
#include "ui/ids.h"
#include "ui/layout.h"
#include "ui/saved_game_commands.h"
#include "ui/search_threads.h"

namespace vantel {

namespace {

// The time item of a limit in minutes; 0 when the limit has none.
int timeItem(int minutes) {
  switch (minutes) {
    case 1:
      return 61;
    case 2:
      return 62;
    case 3:
      return 67;
    case 5:
      return 63;
    case 10:
      return 68;
    case 15:
      return 64;
    case 30:
      return 65;
    case 0:
      return 66;
    default:
      return 0;
  }
}

}  // namespace

bool App::openWindow(const std::string& startGamePath) {
  if (!isBoardScale(scalePercent)) scalePercent = kClassicScale;
  // Before anything can write the session file again.
  readLastSession();
  if (!platform_.createMainWindow(kMainTitle, mainWindowWidth(scalePercent),
                                  mainWindowHeight(scalePercent), *this))
    return false;
  windowOpen_ = true;
  // Items of tools the program has not wired in stay disabled.
  platform_.setMenuBar(
      menuBar({static_cast<bool>(hooks.command), static_cast<bool>(hooks.fileGameStep)}));
  // A size chosen on a larger screen (or named on the command line) gives
  // way to the largest that fits this one; the choice itself is kept.
  const int fitting =
      largestOfferedScale(scalePercent, platform_.windowFrameSize(), platform_.screenWorkArea());
  if (fitting != scalePercent) {
    scalePercent = fitting;
    platform_.resizeMainWindow(mainWindowWidth(scalePercent), mainWindowHeight(scalePercent));
  }
  const PixelSize client = clientAreaNeeded(scalePercent);
  platform_.setMinimumClientSize(client.width, client.height);
  platform_.setPictureScale(scalePercent);
  updateBoardSizeItems();

  // The level read from the settings: a level of the table sets its endgame
  // depth and mark, 18 is the timed level, anything else marks nothing.
  for (const LevelInfo& level : kLevels) {
    if (level.levelDepth != settings.levelDepth) continue;
    ::vantel::applyLevel(settings, level.id);
    checkMenuItem(level.id, true);
    break;
  }
  checkMenuItem(ids::kComputerWhite - 1 + static_cast<int>(game.playMode.load()), true);
  if (settings.showAvailableMoves) checkMenuItem(ids::kShowAvailableMoves, true);
  checkMenuItem(ids::kAnimationNone + settings.animationSpeed, true);
  if (settings.showSearchInfo) checkMenuItem(ids::kDisplaySearchInfo, true);
  checkMenuItem(ids::kShowScoreGraph, scoreGraphShown());
  checkMenuItem(ids::kShowMoveValues, moveValuesShown());
  if (int item = timeItem(settings.timeLimitMinutes); item != 0) checkMenuItem(item, true);
  checkMenuItem(ids::kOpeningsFirst + settings.BookMode, true);
  checkMenuItem(ids::kTableSizeFirst + settings.ttSizeIndex, true);
  checkMenuItem(ids::kEngineFirst + settings.EngineKind, true);
  markEvalModel();
  checkMenuItem(ids::kSelectiveSearch, selectiveSearchOn());
  for (size_t i = 0; i < kBoardScales.size(); ++i)
    if (kBoardScales[i] == scalePercent)
      checkMenuItem(ids::kBoardSizeFirst + static_cast<int>(i), true);
  if (int item = searchThreadsItem(searchThreadsChoice(preferences)); item != 0)
    checkMenuItem(item, true);

  platform_.createPanel(atScale(panelTemplate()), panelPlace(scalePercent));
  platform_.setPanelText(ids::kWhiteName, game.whiteName.str());
  platform_.setPanelText(ids::kBlackName, game.blackName.str());
  resetGame();
  // A game named on the command line; a file that can't be opened is ignored.
  if (!startGamePath.empty()) loadGame(game, startGamePath, true, recordUi());
  if (settings.useTranspositionTable) checkMenuItem(ids::kToggleTable, true);
  if (!preferences.loadError().empty() && !preferencesNoticeShown_) {
    showInfoText("Preferences not read (" + preferences.loadError() +
                 "): the file is left as it is and changes are not saved");
    preferencesNoticeShown_ = true;
  }
  platform_.startTimer(ids::kMainTimer, ids::kTickMs);
  platform_.showMainWindow();
  return true;
}

bool App::writePreferences(std::string& error) {
  if (preferencesPath.empty() || !preferences.loadError().empty()) return true;
  return preferences.save(preferencesPath, &error);
}

void App::savePreferences() {
  std::string error;
  if (!writePreferences(error)) showInfoText("Preferences not saved: " + error);
}

int App::startScale(std::optional<int> commandLine) const {
  if (commandLine && isBoardScale(*commandLine)) return *commandLine;
  const int chosen =
      preferences.getInt(kBoardScaleKey, 0, kBoardScales.front(), kBoardScales.back());
  if (isBoardScale(chosen)) return chosen;
  return nearestBoardScale(platform_.displayScale());
}

bool App::boardScaleOffered(int percent) const {
  return ::vantel::boardScaleOffered(percent, platform_.windowFrameSize(),
                                     platform_.screenWorkArea());
}

void App::updateBoardSizeItems() {
  if (!windowOpen_) return;
  for (size_t i = 0; i < kBoardScales.size(); ++i) {
    const bool offered = boardScaleOffered(kBoardScales[i]);
    if (scalesOfferedKnown_ && scalesOffered_[i] == offered) continue;
    scalesOffered_[i] = offered;
    platform_.enableMenuItem(ids::kBoardSizeFirst + static_cast<int>(i), offered);
  }
  scalesOfferedKnown_ = true;
}

void App::onWindowPlaced() { updateBoardSizeItems(); }

void App::setBoardScale(int percent) {
  if (!isBoardScale(percent)) return;
  if (windowOpen_ && percent != scalePercent && !boardScaleOffered(percent)) return;
  for (size_t i = 0; i < kBoardScales.size(); ++i)
    checkMenuItem(ids::kBoardSizeFirst + static_cast<int>(i), kBoardScales[i] == percent);
  if (percent == scalePercent) return;
  scalePercent = percent;
  if (!windowOpen_) return;
  // Pictures first: the panel and the window's size change paint with them.
  platform_.setPictureScale(percent);
  platform_.layoutPanel(atScale(panelTemplate()), panelPlace(percent));
  const PixelSize client = clientAreaNeeded(percent);
  platform_.setMinimumClientSize(client.width, client.height);
  platform_.resizeMainWindow(mainWindowWidth(percent), mainWindowHeight(percent));
  onPaint(platform_.windowCanvas());
  redrawAnalyzeButton();
  chooseCursor();
}

DialogTemplate App::atScale(DialogTemplate dialog) const {
  dialog.scalePercent = scalePercent;
  return dialog;
}

void App::checkMenuItem(int id, bool on) {
  if (windowOpen_) platform_.checkMenuItem(id, on);
}

void App::setWindowTitle(std::string_view title) {
  title_ = std::string(title);
  if (windowOpen_) platform_.setWindowTitle(title);
}

void App::onTimer(int timerId) {
  collectThreadResults();
  if (timerId == ids::kMainTimer) onTimerTick();
}

void App::onDestroy() {
  // The settings file is saved by the program's shut-down; a running search
  // is asked to stop so that it ends with the process. The game goes to the
  // session file (a move the computer has not handed over yet is not part
  // of it).
  game.stopRequest = 1;
  windowOpen_ = false;
  sessionExitError_.clear();
  std::string error;
  if (!writeSession(&error)) sessionExitError_ = error.empty() ? sessionPath : error;
}

}  // namespace vantel
