// The menu commands of the game flow and the simple settings: new game,
// modes, suggestion and solves, levels, time limits, options, game-state
// slots, the stop commands. Commands of other subsystems go to
// hooks.command; those that use the engine's shared tables are refused while
// the computer thinks.
#include <array>

#include "engine/eval/phased_model.h"
#include "engine/search/driver.h"
#include "engine/search/transposition_table.h"
#include "platform/board_scale.h"
#include "ui/app.h"
#include "ui/eval_model_choice.h"
#include "ui/ids.h"
#include "ui/search_threads.h"
#include "ui/selective_search.h"

namespace vantel {

namespace {

// Minutes of items 61..68 (not in the order of the items).
constexpr std::array<uint8_t, 8> kTimeMinutes{{1, 2, 5, 15, 30, 0, 3, 10}};

// Commands that run the engine's shared tables or move lists on the window
// thread.
bool usesEngineTables(int id) {
  return (id >= ids::kTableSizeFirst && id <= ids::kClearTable) ||
         (id >= ids::kEngineFirst && id <= ids::kEngineLast) ||
         (id >= ids::kEvaluationFirst && id <= ids::kEvaluationLast) ||
         id == ids::kClearTableHidden || id == ids::kPerft || id == ids::kComputerPlaysOn ||
         id == ids::kTournament || id == ids::kLearning || id == ids::kSolvePositions ||
         id == ids::kExportLearned;
}

}  // namespace

void App::applyLevel(int id) {
  for (int i = ids::kLevelFirst; i <= ids::kTimeDependent; ++i) checkMenuItem(i, false);
  checkMenuItem(id, true);
  ::vantel::applyLevel(settings, id);
  // Move values finished at the old level go deeper (or stop sooner) at the new one.
  shownValues_.complete = false;
  // The timed level always renames the computer; a fixed level only where
  // the computer plays one side.
  PlayMode mode = game.playMode;
  if (id == ids::kTimeDependent || mode == PlayMode::ComputerWhite ||
      mode == PlayMode::ComputerBlack)
    updatePlayerNames();
}

bool App::dispatchCommand(int id) {
  // Move values give way to every command (the tick resumes them); the
  // stop commands end them for the position.
  if (id == ids::kStopThinking || id == ids::kStopPlaying) stopMoveValuesByUser();
  yieldMoveValues();
  if (usesEngineTables(id) && game.thinking) return true;
  ReplacementWatch watch(*this);
  switch (id) {
    case ids::kNewGame:
      newGameCommand();
      return true;
    case ids::kExit:
      platform_.closeMainWindow();
      return true;
    case ids::kComputerWhite:
      setPlayMode(PlayMode::ComputerWhite);
      return true;
    case ids::kComputerBlack:
      setPlayMode(PlayMode::ComputerBlack);
      return true;
    case ids::kComputerOff:
      computerOff();
      return true;
    case ids::kSelfPlay:
      selfPlay();
      return true;
    case ids::kComputerAnalyzes:
      computerAnalyzes();
      return true;
    case ids::kSetupBoard:
      toggleSetup();
      return true;
    case ids::kSuggestMove:
      suggestMove();
      return true;
    case ids::kExplorer:
      toggleExplorer();
      return true;
    case ids::kResetClock:
      game.clock.whiteUsedSeconds = 0;
      game.clock.blackUsedSeconds = 0;
      game.clock.lostOnTime = 0;
      return true;
    case ids::kShowAvailableMoves:
      settings.showAvailableMoves = settings.showAvailableMoves ? 0 : 1;
      checkMenuItem(ids::kShowAvailableMoves, settings.showAvailableMoves != 0);
      redrawBoard(game.board);
      return true;
    case ids::kShowScoreGraph:
      toggleScoreGraph();
      return true;
    case ids::kShowMoveValues:
      toggleMoveValues();
      return true;
    case ids::kReviewGame:
      reviewGameCommand();
      return true;
    case ids::kDisplaySearchInfo:
      settings.showSearchInfo = settings.showSearchInfo ? 0 : 1;
      checkMenuItem(ids::kDisplaySearchInfo, settings.showSearchInfo != 0);
      return true;
    case ids::kBoardOrientation:
      settings.boardOrientation = (settings.boardOrientation + 1) & 3;
      redrawBoard(game.board);
      return true;
    case ids::kReplayLastMove:
      replayLastMove();
      return true;
    case ids::kCopyGameState:
      storeGameState(kSlotCopied);
      return true;
    case ids::kPasteGameState:
      pasteGameState(kSlotCopied);
      return true;
    case ids::kPasteLastLoaded:
      pasteGameState(kSlotLastLoaded);
      return true;
    case ids::kPasteLastChanged:
      pasteGameState(kSlotLastChanged);
      return true;
    case ids::kUndoPasteGameState:
      undoPasteGameState();
      return true;
    case ids::kRestoreReplacedGame:
      restoreReplacedGame();
      return true;
    case ids::kRestoreLastSession:
      restoreLastSession();
      return true;
    case ids::kSolvePerfect:
      solveAndPlay(ThinkKind::SolvePerfect);
      return true;
    case ids::kSolveWinLoss:
      solveAndPlay(ThinkKind::SolveWinLoss);
      return true;
    case ids::kStopThinking:
      stopThinkingCommand();
      return true;
    case ids::kStopPlaying:
      stopPlayingCommand();
      return true;
    default:
      break;
  }
  if (id >= ids::kLevelFirst && id <= ids::kTimeDependent) {
    applyLevel(id);
    return true;
  }
  if (id >= ids::kTimeFirst && id <= ids::kTimeLast) {
    settings.timeLimitMinutes = kTimeMinutes[static_cast<size_t>(id - ids::kTimeFirst)];
    for (int i = ids::kTimeFirst; i <= ids::kTimeLast; ++i) checkMenuItem(i, false);
    checkMenuItem(id, true);
    return true;
  }
  if (id >= ids::kAnimationNone && id <= ids::kAnimationMedium) {
    settings.animationSpeed = static_cast<uint8_t>(id - ids::kAnimationNone);
    for (int i = ids::kAnimationNone; i <= ids::kAnimationMedium; ++i) checkMenuItem(i, false);
    checkMenuItem(id, true);
    return true;
  }
  if (id >= ids::kOpeningsFirst && id <= ids::kOpeningsLast) {
    settings.BookMode = id - ids::kOpeningsFirst;
    for (int i = ids::kOpeningsFirst; i <= ids::kOpeningsLast; ++i) checkMenuItem(i, false);
    checkMenuItem(id, true);
    return true;
  }
  if (id >= ids::kTableSizeFirst && id <= ids::kTableSizeLast) {
    settings.ttSizeIndex = id - ids::kTableSizeFirst;
    for (int i = ids::kTableSizeFirst; i <= ids::kTableSizeLast; ++i) checkMenuItem(i, false);
    checkMenuItem(id, true);
    if (!engine().table.allocateTable(settings.ttSizeIndex) && windowOpen_)
      platform_.messageBox(kTableAllocationErrorText, "Error", MessageBoxButtons::Ok);
    return true;
  }
  if (id == ids::kClearTable || id == ids::kClearTableHidden) {
    engine().table.clearTable();
    return true;
  }
  if (id >= ids::kEngineFirst && id <= ids::kEngineLast) {
    settings.EngineKind = id - ids::kEngineFirst;
    for (int i = ids::kEngineFirst; i <= ids::kEngineLast; ++i) checkMenuItem(i, false);
    checkMenuItem(id, true);
    engine().table.clearTable();
    updatePlayerNames();
    return true;
  }
  if (id >= ids::kEvaluationFirst && id <= ids::kEvaluationLast) {
    chooseEvalModel(evalModelOfItem(id));
    return true;
  }
  if (id == ids::kSelectiveSearch) {
    toggleSelectiveSearch();
    return true;
  }
  if (id >= ids::kBoardSizeFirst && id <= ids::kBoardSizeLast) {
    // Remembered at once, so that the next start shows the same size; a
    // size that does not fit the screen is refused.
    const int percent = kBoardScales[static_cast<size_t>(id - ids::kBoardSizeFirst)];
    setBoardScale(percent);
    if (scalePercent != percent) return true;
    preferences.setInt(kBoardScaleKey, percent);
    savePreferences();
    return true;
  }
  if (id >= ids::kSearchThreadsFirst && id <= ids::kSearchThreadsLast) {
    // Taken by the next computer move; a search under way keeps its threads.
    for (int i = ids::kSearchThreadsFirst; i <= ids::kSearchThreadsLast; ++i)
      checkMenuItem(i, false);
    checkMenuItem(id, true);
    preferences.setInt(kSearchThreadsKey, searchThreadsChoiceOfItem(id));
    savePreferences();
    return true;
  }
  if (id == ids::kToggleTable) {
    settings.useTranspositionTable = settings.useTranspositionTable ? 0 : 1;
    checkMenuItem(ids::kToggleTable, settings.useTranspositionTable != 0);
    return true;
  }
  if (recordCommand(id) || dialogCommand(id) || developCommand(id)) return true;
  if (hooks.command) return hooks.command(id);
  return false;
}

int App::evalModelInForce() const {
  return ::vantel::evalModelInForce(evalModelChoice(preferences));
}

void App::markEvalModel() {
  const int inForce = evalModelInForce();
  for (int model : {kEvalModelClassic, kEvalModelPhased})
    checkMenuItem(evalModelItem(model), model == inForce);
}

void App::chooseEvalModel(int model) {
  if (model == kEvalModelPhased && phasedModel() == nullptr) {
    showInfoText(phasedModelMissingText(phasedModelError_));
    markEvalModel();  // the mark stays on the classic tables
    return;
  }
  const int before = evalModelInForce();
  setEvalModelChoice(preferences, model);
  savePreferences();
  markEvalModel();
  if (evalModelInForce() == before) return;
  // The table's scores and the graph's quick looks belong to the other model.
  engine().table.clearTable();
  scoreGraph.forgetQuickLooks();
  // The move values too: the tick values the moves again.
  shownValues_ = {};
  redrawBoard(game.board);
}

bool App::selectiveSearchOn() const { return selectiveSearchChoice(preferences); }

void App::toggleSelectiveSearch() {
  // Taken by the next search; one under way keeps the switch it started
  // with. Move values finished with the other switch go on deeper with this
  // one.
  const bool on = !selectiveSearchOn();
  setSelectiveSearchChoice(preferences, on);
  savePreferences();
  checkMenuItem(ids::kSelectiveSearch, on);
  shownValues_.complete = false;
}

void App::reportPhasedModel(const std::string& error) {
  phasedModelError_ = error;
  markEvalModel();
  if (!windowOpen_ || evalModelChoice(preferences) != kEvalModelPhased || phasedModel() != nullptr)
    return;
  // Below the texts of the start ("The Game Begins.", a loaded game's
  // comment), which the first refresh shows now rather than over the notice.
  refreshPanel();
  std::string text = platform_.panelText(ids::kInfoBox);
  if (!text.empty()) text += "\r\n";
  showInfoText(text + phasedModelMissingText(error));
}

void App::onCommand(int id) {
  collectThreadResults();
  dispatchCommand(id);
}

}  // namespace vantel
