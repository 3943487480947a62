// The game-record commands on the window side: the file dialogs and the
// clipboard are asked here, then the commands of records/ do the work and
// report through the RecordUi callbacks. Every command that replaces the
// start board or the move list first stops a running search and waits for
// its thread, so the thread never sees the game change under it.
#include "records/game_log.h"
#include "records/ggf_commands.h"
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

// Transcripts first, GGF games as the second file type; the chosen file's
// extension decides the format.
FileDialogRequest transcriptRequest(const char* title) {
  FileDialogRequest request{title, "Text Transcript", "*.txt", "", "*.txt"};
  request.moreFilters.push_back({"GGF Game (*.ggf)", "*.ggf"});
  return request;
}

}  // namespace

RecordUi App::recordUi() {
  RecordUi ui;
  ui.resetGame = [this] { resetGame(); };
  ui.replayToCurrentMove = [this] { replayToCurrentMove(); };
  ui.redrawBoard = [this] { redrawBoard(game.board); };
  ui.showInfoText = [this](const std::string& text) {
    showInfoText(text);
    commandMessage_ = text;
  };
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
    case ids::kOpenGameDatabase:
      openGameDatabase();
      return true;
    case ids::kSaveGame: {
      namesFromPanel();
      auto path = platform_.saveFileDialog(gameFileRequest("Save Game"));
      if (path) saveGame(game, *path, recordUi());
      return true;
    }
    case ids::kExportTranscript: {
      namesFromPanel();
      auto path = platform_.saveFileDialog(transcriptRequest("Export Transcript"));
      if (path) exportGameFile(game, *path, recordUi());
      return true;
    }
    case ids::kImportTranscript: {
      auto path = platform_.openFileDialog(transcriptRequest("Import Transcript"));
      if (!path) return true;
      stopThinkingAndWait();
      importGameFile(game, *path, recordUi());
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
      if (pasteGameText(game, transcriptState, text, recordUi()).changed) gameReplaced();
      return true;
    }
    case ids::kNextTranscript:
    case ids::kNextTranscriptEdit: {
      auto text = platform_.clipboardText();
      stopThinkingAndWait();
      if (nextGameText(game, transcriptState, text, recordUi()).changed) gameReplaced();
      return true;
    }
    case ids::kPasteMoveList:
      pasteMoveList();
      return true;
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
