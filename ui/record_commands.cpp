// The game-record commands on the window side: the file dialogs and the
// clipboard are asked here, then the commands of records/ do the work and
// report through the RecordUi callbacks. Every command that replaces the
// start board or the move list first stops a running search and waits for
// its thread, so the thread never sees the game change under it.
#include "records/game_log.h"
#include "records/position_inputs.h"
#include "records/saved_game.h"
#include "records/transcript_commands.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

namespace {

FileDialogRequest gameFileRequest(const char* title) {
  return {title, "Vantel Othello (*.vt3)", "*.vt3", "", "*.vt3"};
}

FileDialogRequest transcriptRequest(const char* title) {
  return {title, "Text Transcript", "*.txt", "", "*.txt"};
}

}  // namespace

RecordUi App::recordUi() {
  RecordUi ui;
  ui.resetGame = [this] { resetGame(); };
  ui.replayToCurrentMove = [this] { replayToCurrentMove(); };
  ui.redrawBoard = [this] { redrawBoard(game.board); };
  ui.showInfoText = [this](const std::string& text) { showInfoText(text); };
  ui.showPlayerNames = [this] {
    if (!windowOpen_) return;
    platform_.setPanelText(ids::kWhiteName, game.whiteName.str());
    platform_.setPanelText(ids::kBlackName, game.blackName.str());
  };
  ui.storeGameState = [this](int slot) { storeGameState(slot); };
  ui.setWindowTitle = [this](const std::string& title) { setWindowTitle(title); };
  return ui;
}

void App::namesFromPanel() {
  if (!windowOpen_) return;
  game.blackName.set(platform_.panelText(ids::kBlackName));
  game.whiteName.set(platform_.panelText(ids::kWhiteName));
}

bool App::recordCommand(int id) {
  switch (id) {
    case ids::kLoadGame: {
      auto path = platform_.openFileDialog(gameFileRequest("Load Game"));
      if (!path) return true;
      stopThinkingAndWait();
      loadGame(game, *path, false, recordUi());
      gameReplaced();
      return true;
    }
    case ids::kSaveGame: {
      namesFromPanel();
      auto path = platform_.saveFileDialog(gameFileRequest("Save Game"));
      if (path) saveGame(game, *path, recordUi());
      return true;
    }
    case ids::kExportTranscript: {
      namesFromPanel();
      auto path = platform_.saveFileDialog(transcriptRequest("Export Transcript"));
      if (path) exportTranscript(game, *path, recordUi());
      return true;
    }
    case ids::kImportTranscript: {
      auto path = platform_.openFileDialog(transcriptRequest("Import Transcript"));
      if (!path) return true;
      stopThinkingAndWait();
      importTranscript(game, *path, recordUi());
      gameReplaced();
      return true;
    }
    // The clipboard commands wait for a running search whatever the
    // clipboard holds, so its move is played rather than lost; only a read
    // that replaced the game makes a later move of the old game stale.
    case ids::kClipboardPasteTranscript:
    case ids::kPasteTranscript: {
      auto text = platform_.clipboardText();
      stopThinkingAndWait();
      if (pasteTranscript(game, transcriptState, text, recordUi()).changed) gameReplaced();
      return true;
    }
    case ids::kNextTranscript:
    case ids::kNextTranscriptEdit: {
      auto text = platform_.clipboardText();
      stopThinkingAndWait();
      if (nextTranscript(game, transcriptState, text, recordUi()).changed) gameReplaced();
      return true;
    }
    case ids::kCopyTranscript:
      platform_.setClipboardText(copyTranscript(game));
      return true;
    case ids::kReadOxPosition: {
      auto text = platform_.clipboardText();
      stopThinkingAndWait();
      if (readOxPosition(game, transcriptState, text, recordUi()).read) gameReplaced();
      return true;
    }
    case ids::kNextOpeningRecord: {
      stopThinkingAndWait();
      ++openingRecordCounter;
      if (loadOpeningRecord(game, openingRecordCounter, recordUi()) ==
          OpeningRecordStatus::Loaded) {
        replayToCurrentMove();
        redrawBoard(game.board);
      }
      gameReplaced();
      return true;
    }
    default:
      return false;
  }
}

void App::logGameKey() { logGame(game, game.playMode, recordUi()); }

}  // namespace vantel
