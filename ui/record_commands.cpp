// The game-record commands on the window side: the file dialogs and the
// clipboard are asked here, then the commands of records/ do the work and
// report through the RecordUi callbacks. The dialogs start in the folder last
// used for game files (else the person's documents folder), and the save
// dialogs offer a name such as "game.vt3". Every command that replaces the
// start board or the move list first stops a running search and waits for
// its thread, so the thread never sees the game change under it.
#include <filesystem>
#include <system_error>

#include "records/position_inputs.h"
#include "records/saved_game.h"
#include "ui/app.h"
#include "ui/game_log_commands.h"
#include "ui/ggf_commands.h"
#include "ui/ids.h"
#include "ui/position_commands.h"
#include "ui/saved_game_commands.h"
#include "ui/transcript_commands.h"

namespace vantel {

namespace {

// The name a save dialog offers; an open dialog shows the files of its type.
constexpr const char* kSaveName = "game";

FileDialogRequest gameFileRequest(const char* title, bool save) {
  return {title, "Vantel Othello (*.vt3)", "*.vt3", "",
          save ? std::string(kSaveName) + ".vt3" : "*.vt3"};
}

// Transcripts first, GGF games as the second file type; the chosen file's
// extension decides the format.
FileDialogRequest transcriptRequest(const char* title, bool save) {
  FileDialogRequest request{title, "Text Transcript", "*.txt", "",
                            save ? std::string(kSaveName) + ".txt" : "*.txt"};
  request.moreFilters.push_back({"GGF Game (*.ggf)", "*.ggf"});
  return request;
}

}  // namespace

std::string App::gameFolder() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string last = preferences.get(kGameFolderKey);
  if (!last.empty() && fs::path(last).is_absolute() && fs::is_directory(last, ec)) return last;
  const std::string documents = platform_.documentsFolder();
  if (!documents.empty() && fs::is_directory(documents, ec)) return documents;
  return {};
}

void App::rememberGameFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) return;
  const std::string folder = absolute.parent_path().string();
  if (folder.empty() || folder == preferences.get(kGameFolderKey)) return;
  preferences.set(kGameFolderKey, folder);
  // Saved at once, like the other preferences; the end of the program saves
  // them again.
  if (!preferencesPath.empty()) preferences.save(preferencesPath);
}

std::optional<std::string> App::openGameFileDialog(FileDialogRequest request) {
  request.folder = gameFolder();
  auto path = platform_.openFileDialog(request);
  if (path) rememberGameFolder(*path);
  return path;
}

std::optional<std::string> App::saveGameFileDialog(FileDialogRequest request) {
  request.folder = gameFolder();
  auto path = platform_.saveFileDialog(request);
  if (path) rememberGameFolder(*path);
  return path;
}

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
  ui.reviewedValues = [this] { return reviewedValues(); };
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
      auto path = openGameFileDialog(gameFileRequest("Load Game", false));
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
      auto path = saveGameFileDialog(gameFileRequest("Save Game", true));
      if (path) saveGame(game, *path, recordUi());
      return true;
    }
    case ids::kExportTranscript: {
      namesFromPanel();
      auto path = saveGameFileDialog(transcriptRequest("Export Transcript", true));
      if (path) exportGameFile(game, *path, recordUi());
      return true;
    }
    case ids::kImportTranscript: {
      auto path = openGameFileDialog(transcriptRequest("Import Transcript", false));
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
