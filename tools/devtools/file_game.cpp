// The file-system game's tick step and its exchange-file writer.
#include "tools/devtools/file_game.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/file_io.h"
#include "base/portable_io.h"
#include "tools/devtools/learned_weights.h"
#include "ui/app.h"
#include "ui/game_log_commands.h"
#include "ui/ids.h"

namespace vantel {

namespace {

void onPeerMoveApplied(void* context) { static_cast<App*>(context)->moveApplied(); }

// Something the peer has to take away is there. A folder of that name
// counts too (POSIX opens it like a file, Windows does not).
bool fileExists(const std::string& path) {
  std::FILE* f = portable::openFile(path, "rb");
  if (f == nullptr) {
    std::error_code ec;
    return std::filesystem::is_directory(portable::pathOf(path), ec);
  }
  std::fclose(f);
  return true;
}

}  // namespace

FileGame::FileGame(App& app) : FileGame(app, Options{}) {}

FileGame::FileGame(App& app, Options options) : app_(app), options_(std::move(options)) {}

std::string FileGame::path(const char* name) const {
  return toolFilePath(options_.directory, name);
}

void FileGame::stopWithMessage(const std::string& text) {
  app_.game.fileGameActive = 0;
  pending_.reset();
  app_.showInfoText(text);
}

void FileGame::writeMove(const std::string& text) {
  if (text.empty()) return;
  Pending p;
  p.text = text.substr(0, text[0] == 'p' ? 4 : 2);
  p.generation = app_.gameGeneration();
  p.queuedAt = app_.platform().nowMs();
  pending_ = std::move(p);
  deliver();
}

bool FileGame::deliver() {
  if (!pending_) return true;
  const int64_t now = app_.platform().nowMs();
  const std::string out = path(kOutMovesFileName);
  // The peer has not taken the previous message yet.
  if (fileExists(out) && now - pending_->queuedAt < options_.peerWaitMs) return false;
  std::string error;
  if (writeFileAtomically(out, pending_->text, &error)) {
    pending_.reset();
    return true;
  }
  if (!pending_->firstFailure) pending_->firstFailure = now;
  if (now - *pending_->firstFailure >= options_.writeRetryMs)
    stopWithMessage("Cannot write " + std::string(kOutMovesFileName) + " (" + error +
                    ").\r\nEnded File System Game");
  return false;
}

void FileGame::step() {
  CurrentGame& g = app_.game;
  if (!g.fileGameActive) return;
  if (pending_) {
    // A message of a game that has been replaced (the file game switched
    // off and on again) is dropped.
    if (pending_->generation != app_.gameGeneration())
      pending_.reset();
    else if (!deliver())
      return;
  }

  const int side = g.board.sideToMove();
  if (countLegalMoves(g.board, side) == 0) {
    // A game ended by the computer's move: its thread still has to hand the
    // move over and queue it for the peer before the game is replaced.
    if (g.thinking) return;
    // The game is over: log it, start the next one with the colours
    // exchanged.
    logGame(g, g.playMode, app_.recordUi(), path(kGameLogFileName));
    app_.resetGame();
    const PlayMode next =
        g.playMode == PlayMode::ComputerWhite ? PlayMode::ComputerBlack : PlayMode::ComputerWhite;
    g.playMode = next;
    for (int id = ids::kComputerWhite; id <= ids::kComputerAnalyzes; ++id)
      app_.checkMenuItem(id, id == ids::kComputerWhite - 1 + static_cast<int>(next));
    app_.updatePlayerNames();
    return;
  }
  if (g.thinking) return;

  const int computer = static_cast<int>(g.playMode.load());
  const std::string in = path(kInMovesFileName);
  const bool opened = fileExists(in);
  app_.platform().sleepMs(options_.readPauseMs);
  if (opened) {
    char head[kInMovesLineLimit] = {};
    size_t got = 0;
    if (std::FILE* f = portable::openFile(in, "rb")) {
      got = std::fread(head, 1, sizeof head, f);
      std::fclose(f);
    }
    const InMovesLine line = parseInMovesLine(std::string_view(head, got));
    // A peer still writing the file: it stays and is read again at the next
    // tick.
    if (line.kind == InMovesLine::Kind::Incomplete) return;
    std::error_code ec;
    std::filesystem::remove(portable::pathOf(in), ec);
    if (ec) {
      stopWithMessage("Cannot delete " + std::string(kInMovesFileName) + " (" + ec.message() +
                      ").\r\nEnded File System Game");
      return;
    }
    if (line.kind == InMovesLine::Kind::Move) {
      g.previousBoard = g.board;
      // An illegal move is ignored without a message.
      applyMove(line.column, line.row, g.board, &g.moves,
                MoveAppliedHook{&onPeerMoveApplied, &app_});
    }
  } else if (!(side == computer && g.moves.current() == 0)) {
    return;
  }

  app_.redrawBoard(g.board);
  const int toMove = g.board.sideToMove();
  if (countLegalMoves(g.board, toMove) == 0) return;
  if (toMove != computer)
    writeMove("pass");  // the computer has no legal move
  else
    app_.startThinking(ThinkKind::PlayMove);
}

}  // namespace vantel
