// Keeping the game a replacement took away, bringing it back, and the
// session file that keeps the game across the end of the program.
#include "ui/replaced_game.h"

#include <algorithm>
#include <vector>

#include "base/file_io.h"
#include "records/record_common.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

namespace {

// An en dash between the first and the last move removed.
constexpr const char* kDash = "\xE2\x80\x93";
// A session that only moved through its moves is written at most this often.
constexpr int64_t kSessionBrowseWriteMs = 1000;

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

}  // namespace

bool holdsAGame(const GameBoard& startBoard, const MoveList& moves) {
  return moves.recordedLength() > 0 || startBoard != initialBoard();
}

std::string replacementNotice(const SavedGame& before, const GameBoard& startBoard,
                              const MoveList& moves) {
  if (!holdsAGame(before)) return {};
  const std::vector<int> old = recordedSquares(before.moves);
  const int oldCount = static_cast<int>(old.size());
  if (before.startBoard != startBoard) {
    return "The previous game (" + std::to_string(oldCount) + (oldCount == 1 ? " move" : " moves") +
           ") was replaced; Edit > Restore Replaced Game brings it back";
  }
  const std::vector<int> now = recordedSquares(moves);
  const auto kept = std::mismatch(old.begin(), old.end(), now.begin(), now.end()).first;
  const int first = static_cast<int>(kept - old.begin()) + 1;
  if (first > oldCount) return {};
  if (first == oldCount)
    return "Move " + std::to_string(first) +
           " removed; Edit > Restore Replaced Game brings it back";
  return "Moves " + std::to_string(first) + kDash + std::to_string(oldCount) +
         " removed; Edit > Restore Replaced Game brings them back";
}

void takeSavedGame(CurrentGame& game, const SavedGame& saved) {
  game.startBoard = saved.startBoard;
  game.moves = saved.moves;
  game.blackName.set(saved.blackName);
  game.whiteName.set(saved.whiteName);
  for (size_t i = 0; i < game.comments.size(); ++i) game.comments[i].set(saved.comments[i]);
}

// ---------------------------------------------------------------- watching

void App::beginReplacementWatch() {
  if (watchDepth_++ > 0) return;
  watchedGame_ = savedGameOf(game);
  watchedTitle_ = title_;
  commandMessage_.clear();
  noticeLines_.clear();
  replacementHandled_ = false;
}

void App::endReplacementWatch() {
  if (--watchDepth_ > 0) return;
  const std::string removed = replacementHandled_
                                  ? std::string()
                                  : replacementNotice(watchedGame_, game.startBoard, game.moves);
  if (!removed.empty()) replaced_ = ReplacedGame{std::move(watchedGame_), watchedTitle_};
  if (removed.empty() && noticeLines_.empty()) return;
  // The command's own message comes first: the panel's refresh would
  // otherwise cover it (a game replaced by an empty one shows the start
  // text, "The Game Begins.").
  std::vector<std::string> lines{commandMessage_};
  lines.insert(lines.end(), noticeLines_.begin(), noticeLines_.end());
  lines.push_back(removed);
  addNotice(joinLines(lines));
  noticeLines_.clear();
}

void App::addNotice(const std::string& line) {
  if (line.empty()) return;
  if (!pendingNotice_.empty()) pendingNotice_ += "\r\n";
  pendingNotice_ += line;
}

// ---------------------------------------------------------------- restoring

void App::restoreReplacedGame() {
  replacementHandled_ = true;
  if (!replaced_) {
    showInfoText(kNoReplacedGameText);
    return;
  }
  stopThinkingAndWait();
  ReplacedGame current{savedGameOf(game), title_};
  const ReplacedGame back = *replaced_;
  // The game it replaces takes its place, so that the command swaps back;
  // an empty game is not worth keeping, and the restored one stays.
  if (holdsAGame(current.game)) replaced_ = std::move(current);
  game.setupState = 0;
  takeSavedGame(game, back.game);
  recordUi().callShowPlayerNames();
  replayToCurrentMove();
  redrawBoard(game.board);
  setWindowTitle(back.title);
  gameReplaced();
  addNotice("Replaced game restored (Move " + std::to_string(game.moves.current()) + " of " +
            std::to_string(game.moves.recordedLength()) + ")");
}

void App::restoreLastSession() {
  ReplacementWatch watch(*this);
  if (!lastSession_) {
    showInfoText(lastSessionError_.empty() ? std::string(kNoLastSessionText) : lastSessionError_);
    return;
  }
  stopThinkingAndWait();
  game.setupState = 0;
  takeSavedGame(game, *lastSession_);
  recordUi().callShowPlayerNames();
  game.clock.whiteUsedSeconds = 0;
  game.clock.blackUsedSeconds = 0;
  game.clock.lostOnTime = 0;
  replayToCurrentMove();
  redrawBoard(game.board);
  // The session file is not the game's own file: the title names none.
  setWindowTitle(kMainTitle);
  gameReplaced();
  noticeLines_.push_back("Last session restored (Move " + std::to_string(game.moves.current()) +
                         " of " + std::to_string(game.moves.recordedLength()) + ")");
}

// ---------------------------------------------------------------- session file

void App::readLastSession() {
  lastSession_.reset();
  lastSessionError_.clear();
  if (sessionPath.empty()) return;
  std::string bytes;
  const FileReadStatus status = readFileBounded(sessionPath, kSavedGameReadLimit, bytes);
  if (status == FileReadStatus::CannotOpen) return;
  SavedGame saved;
  SavedGameDecode decoded;
  if (status == FileReadStatus::TooLarge)
    decoded.error = "not a Vantel game file (too large)";
  else
    decoded = decodeSavedGame(bytes, saved);
  if (!decoded.ok) {
    lastSessionError_ =
        "Could not read the last session from " + sessionPath + ": " + decoded.error;
    return;
  }
  if (holdsAGame(saved)) lastSession_ = std::move(saved);
}

bool App::writeSession(std::string* error) {
  if (sessionPath.empty() || !holdsAGame(game.startBoard, game.moves)) return true;
  sessionWritten_ = true;
  sessionStart_ = game.startBoard;
  sessionMoves_ = game.moves;
  sessionBlack_ = game.blackName.str();
  sessionWhite_ = game.whiteName.str();
  sessionWrittenMs_ = platform_.nowMs();
  return writeFileAtomically(sessionPath, encodeSavedGame(savedGameOf(game)), error);
}

void App::sessionStep() {
  // An empty game never replaces the session: after New and Exit the last
  // game played is still there.
  if (sessionPath.empty() || !holdsAGame(game.startBoard, game.moves)) return;
  if (sessionWritten_) {
    const auto& now = game.moves.bytes;
    const auto& then = sessionMoves_.bytes;
    const bool sameLine = game.startBoard == sessionStart_ &&
                          std::equal(now.begin() + 1, now.end(), then.begin() + 1) &&
                          sessionBlack_ == game.blackName.c_str() &&
                          sessionWhite_ == game.whiteName.c_str();
    if (sameLine && now[0] == then[0]) return;
    // Stepping through the moves changes only the move number: written once
    // the stepping pauses, not at every step.
    if (sameLine && platform_.nowMs() - sessionWrittenMs_ < kSessionBrowseWriteMs) return;
  }
  std::string error;
  if (writeSession(&error)) {
    sessionFailureReported_ = false;
  } else if (!sessionFailureReported_) {
    // Said once; the next change tries again without saying it again.
    sessionFailureReported_ = true;
    addNotice("The game could not be kept for Restore Last Session: " + error);
  }
}

}  // namespace vantel
