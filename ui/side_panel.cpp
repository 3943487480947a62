// The side panel: its buttons, the common refresh that the tick runs every
// 40 ms (disc counts, move counter, end of the game and its result text,
// the start and opening texts, the info box kept or emptied), the game clock
// and the owner-drawn analysis button.
#include <cstdio>
#include <string>

#include "engine/book/openings.h"
#include "platform/board_scale.h"
#include "records/record_common.h"
#include "ui/app.h"
#include "ui/ids.h"
#include "ui/layout.h"

namespace vantel {

namespace {

constexpr const char* kSetupHelp =
    "Board SETUP in progress   \r\n LEFT  : White \r\n LEFT + Shift : Black \r\n RIGHT: erase "
    "\r\n\r\n End Setup (with buttons below): \r\n BL : Black's turn\r\n WH : White's turn";

// Gives null for a move number outside 0..kCommentCount - 1, so callers can pass the current move
// unchecked.
const FixedText<kCommentSize>* commentAt(const CurrentGame& game, int n) {
  if (n < 0 || n >= kCommentCount) return nullptr;
  return &game.comments[static_cast<size_t>(n)];
}

// A move number without a comment slot counts as empty, so the automatic texts may still appear
// there.
bool commentEmpty(const CurrentGame& game, int n) {
  const auto* c = commentAt(game, n);
  return c == nullptr || c->empty();
}

// Takes seconds and pads them to two digits by hand: 125 counting up gives "Time+ 2:05", 175
// counting down gives "Time- 2:55".
std::string clockText(int value, bool countingDown) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%d:%s%d", countingDown ? "Time- " : "Time+ ", value / 60,
                value % 60 < 10 ? "0" : "", value % 60);
  return text;
}

}  // namespace

void App::showInfoText(std::string_view text) {
  if (windowOpen_) platform_.setPanelText(ids::kInfoBox, text);
}

// Asks for a repaint; the drawing itself happens in onPanelOwnerDraw, which passes this button on
// to drawAnalyzeButton.
void App::redrawAnalyzeButton() {
  if (windowOpen_) platform_.redrawPanelControl(ids::kAnalyzeButton);
}

void App::drawAnalyzeButton(Canvas& canvas, const PixelRect& rect) {
  // The look follows the play mode, so a change of mode shows once the button is redrawn.
  bool analysing = game.playMode == PlayMode::ComputerAnalyzes;
  Rgb fill = analysing ? Rgb{0xCCCC99} : platform_.buttonFaceColour();
  canvas.drawEdge(rect, analysing);
  const int inset = scaled(2, scalePercent), textAt = scaled(5, scalePercent);
  canvas.fillRect({rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset},
                  fill);
  canvas.drawText(textAt, textAt, "An", 0x000000, fill);
}

void App::onPanelOwnerDraw(int controlId, Canvas& canvas, const PixelRect& rect) {
  if (controlId == ids::kAnalyzeButton) drawAnalyzeButton(canvas, rect);
}

void App::onPanelCommand(int controlId) {
  // Takes over what the thinking thread has handed back first, so that a finished move is on the
  // board before the command acts on it.
  collectThreadResults();
  ReplacementWatch watch(*this);
  panelCommand(controlId);
  // A pressed button took the keyboard focus; the keys belong to the board,
  // so its cursor shows and the next key plays or browses at once. The info
  // box keeps the focus that typing into it needs.
  if (controlId != ids::kInfoBox && windowOpen_) platform_.focusMainWindow();
}

void App::refreshPanel() { panelCommand(ids::kPanelRefresh); }

// Handles a button, then falls through to the refresh. While a setup is in progress the start and
// end buttons choose the side to move, and the other buttons are ignored.
void App::panelCommand(int id) {
  if (game.setupState != 0) {
    if (id == ids::kToStartButton) endSetupFromPanel(kBlack);
    if (id == ids::kToEndButton) endSetupFromPanel(kWhite);
  } else {
    // Typing in the box edits the comment of the current move; positions after move 63 store none.
    // The text is cut to kCommentSize - 1 before it is stored.
    if (id == ids::kInfoBox) {
      int n = game.moves.current();
      if (n >= 0 && n <= 63) {
        const std::string text = platform_.panelText(ids::kInfoBox);
        game.comments[static_cast<size_t>(n)].set(std::string(utf8Prefix(text, kCommentSize - 1)));
      }
    }
    if (id == ids::kToStartButton) goToStart();
    if (id == ids::kToEndButton) goToEnd();
    if (id == ids::kBackButton) stepBack();
    if (id == ids::kForwardButton) stepForward();
    // A label starting with B means the setup captions still stand. This test comes before the
    // step below that turns state -1 into 0, so the arrows return with the next call.
    std::string first = platform_.panelText(ids::kToStartButton);
    if (!first.empty() && first[0] == 'B') {
      platform_.setPanelText(ids::kToStartButton, "<<");
      platform_.setPanelText(ids::kToEndButton, ">>");
    }
    if (id == ids::kGoButton) goButton();
    if (id == ids::kAnalyzeButton) analyzeButton();
  }

  // The common refresh.
  const GameBoard& board = game.board;
  DiscCount d = countDiscs(board);
  const int total = d.white + d.black;
  const int side = board.sideToMove();
  // Must be set before clockTick, which stops the clock on it.
  game.gameOver = countLegalMoves(board, side) == 0 ? 1 : 0;
  clockTick();
  const int n = game.moves.current();
  // A move adds one disc and flips keep the sum, so the total alone tells that the position moved
  // on. lastWhite_ and lastBlack_ must keep their old values until the end of the refresh, because
  // the tests below compare with them too.
  const bool discsChanged = total != lastWhite_ + lastBlack_;
  if (discsChanged) clearPassNotice();
  // A comment of the current move replaces the box text. Without one the box is emptied, except
  // during a search or while searchInfoKept is 2, which finishThread sets so that the search's
  // report stays readable.
  if (discsChanged && game.setupState == 0 && game.keepInfoOnce == 0 && total != 4) {
    if (!commentEmpty(game, n))
      showInfoText(commentAt(game, n)->str());
    else if (game.thinking == 0 && game.searchInfoKept != 2)
      showInfoText("");
  }
  // Cleared whether or not it was needed, so it protects the box for a single refresh.
  game.keepInfoOnce = 0;
  // State 1 becomes 2 at once, so the help is written once and not on every tick.
  if (game.setupState == 1) {
    game.setupState = 2;
    showInfoText(kSetupHelp);
  }
  // State -1 marks a setup just ended. Both clocks restart from zero, and the new reference time
  // keeps the setup's duration from being charged to a player.
  if (game.setupState == -1) {
    showInfoText("Game On! \r\n");
    game.setupState = 0;
    game.clock.whiteUsedSeconds = 0;
    game.clock.blackUsedSeconds = 0;
    game.clock.clockReferenceMs = now32();
  }
  const int recorded = game.moves.recordedLength();
  // The recorded length is compared as well, since it can change while the disc total stays the
  // same.
  if (total != lastWhite_ + lastBlack_ || recorded != lastRecorded_) {
    if (windowOpen_)
      platform_.setPanelText(ids::kMoveCounter,
                             "Move " + std::to_string(n) + " of " + std::to_string(recorded));
    lastRecorded_ = recorded;
    if (isGameOver(board) && game.setupState == 0) {
      game.gameOver = 1;
      if (commentEmpty(game, n)) {
        showInfoText(d.black > d.white   ? "BLACK WINS "
                     : d.white > d.black ? "WHITE WINS "
                                         : "DRAWN GAME ");
      }
    } else {
      game.gameOver = 0;
    }
    if (total == 4) {
      // Going back to the start of a game with recorded moves does not announce a new beginning.
      if (recorded == 0 && game.setupState == 0) showInfoText("The Game Begins.");
    } else if (total > 5 && game.setupState == 0 && commentEmpty(game, n) && n == recorded) {
      // From a four-disc start, 10 discs mean 6 moves played. Names appear from the second move
      // on, and not while browsing earlier moves.
      showOpeningName(total - 4);
    }
  }
  // Runs after the opening name, so that the notice is added below it instead of being
  // overwritten.
  if (discsChanged && game.setupState == 0 && commentEmpty(game, n)) showPassNotice();
  if (d.white != lastWhite_) {
    lastWhite_ = d.white;
    if (windowOpen_) platform_.setPanelText(ids::kWhiteDiscs, "Discs : " + std::to_string(d.white));
  }
  if (d.black != lastBlack_) {
    lastBlack_ = d.black;
    if (windowOpen_) platform_.setPanelText(ids::kBlackDiscs, "Discs : " + std::to_string(d.black));
  }
  // What a replacement removed, after the texts above.
  if (!pendingNotice_.empty()) {
    showInfoText(pendingNotice_);
    pendingNotice_.clear();
  }
}

namespace {

// The side that had to pass after move n of the game (its opponent moves
// again), or 0 when nobody passed there or the game ended with it.
int sideThatPassed(const GameBoard& start, const MoveList& moves, int n) {
  if (n < 1 || n > 64) return 0;
  // Replays up to the position before move n, then plays that move. If the same side is to move
  // again and can move, the other side passed: Black moving twice in a row returns kWhite.
  GameBoard board = replayRecordedMoves(start, moves, n - 1);
  const int square = moves.squareAt(n);
  const int mover = board.sideToMove();
  if (square < 0 || applyMove(square % 8, square / 8, board, nullptr) != 1) return 0;
  if (board.sideToMove() != mover || countLegalMoves(board, mover) == 0) return 0;
  return mover == kWhite ? kBlack : kWhite;
}

}  // namespace

void App::clearPassNotice() {
  if (!passNoticeShown_) return;
  passNoticeShown_ = false;
  // Only a notice still shown as it was put there: any other text (a search
  // report, a comment, the result) has replaced it already.
  if (windowOpen_ && platform_.panelText(ids::kInfoBox) == passNoticeText_)
    showInfoText(passNoticeBase_);
}

void App::showPassNotice() {
  const int passed = sideThatPassed(game.startBoard, game.moves, game.moves.current());
  if (passed == 0 || !windowOpen_) return;
  const std::string notice = passed == kBlack ? kBlackPassesText : kWhitePassesText;
  const std::string current = platform_.panelText(ids::kInfoBox);
  // The notice is already in the box, so it is not added twice.
  if (current.find(notice) != std::string::npos) return;
  // Below the computer's search report or the opening's name, when one is shown.
  passNoticeBase_ = current;
  passNoticeText_ = current.empty() ? notice : current + " \r\n" + notice;
  passNoticeShown_ = true;
  showInfoText(passNoticeText_);
}

void App::showOpeningName(int movesPlayed) {
  const OpeningNames& names = openingNames();
  if (names.count == 0) return;
  int index = findOpening(names, game.moves, movesPlayed);
  if (index == kNoOpening) return;
  std::string current = windowOpen_ ? platform_.panelText(ids::kInfoBox) : std::string();
  std::string text =
      openingInfoText(current, openingNameForGame(names.name(index), game.moves, movesPlayed));
  // Writes only a changed text, leaving the box alone when the name is already there.
  if (text != current) showInfoText(text);
}

void App::clockTick() {
  ClockState& clock = game.clock;
  const int32_t now = now32();
  // Time runs only at the last recorded move of an unfinished game. Otherwise the reference
  // follows the present, so browsing costs nobody time.
  const bool running = game.moves.current() == game.moves.recordedLength() && game.gameOver == 0;
  if (!running) clock.clockReferenceMs = now;
  // The process clock wraps after 2^32 ms; the difference is taken modulo 2^32.
  const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(now) -
                                         static_cast<uint32_t>(clock.clockReferenceMs.load())) /
                    1000;
  const int limit = settings.timeLimitMinutes * 60;
  if (s > 0 && running && game.setupState == 0) {
    int side = game.board.sideToMove();
    if (side == kWhite) clock.whiteUsedSeconds += s;
    if (side == kBlack) clock.blackUsedSeconds += s;
    // lostOnTime lets the first overrun alone be announced. A limit of 0 means no time limit.
    if (limit > 0 && clock.lostOnTime == 0 && clock.whiteUsedSeconds >= limit) {
      clock.lostOnTime = 1;
      if (windowOpen_) platform_.beep();
      showInfoText(" BLACK WINS on time ");
    }
    if (limit > 0 && clock.lostOnTime == 0 && clock.blackUsedSeconds >= limit) {
      clock.lostOnTime = 1;
      if (windowOpen_) platform_.beep();
      showInfoText(" WHITE WINS on time ");
    }
  }
  if (s <= 0 || !running || game.setupState != 0) return;
  // Advances by whole seconds, not to now: after 2350 ms, 2 seconds are charged and 350 ms carry
  // over to a later tick.
  clock.clockReferenceMs += 1000 * s;
  // After a loss on time both clocks show time used. While counting down, both sides are below the
  // limit, so the remainder stays positive.
  const bool countingDown = limit > 0 && clock.lostOnTime == 0;
  int white = clock.whiteUsedSeconds, black = clock.blackUsedSeconds;
  if (windowOpen_) {
    platform_.setPanelText(ids::kWhiteClock,
                           clockText(countingDown ? limit - white : white, countingDown));
    platform_.setPanelText(ids::kBlackClock,
                           clockText(countingDown ? limit - black : black, countingDown));
  }
}

}  // namespace vantel
