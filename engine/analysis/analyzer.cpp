// Position and move values on top of the computer-move driver.
#include "engine/analysis/analyzer.h"

#include <algorithm>
#include <cmath>

#include "engine/search/driver.h"
#include "engine/search/parallel_search.h"

namespace vantel {

int emptiesOf(const GameBoard& board) {
  const DiscCount d = countDiscs(board);
  return 64 - d.black - d.white;
}

// std::round takes halves away from zero, so 2.25 becomes 2.3 and -2.25 becomes -2.3: a value and
// its negation stay mirror images after rounding.
double roundToTenth(double discs) { return std::round(discs * 10.0) / 10.0; }

int finalMarginForSideToMove(const GameBoard& board) {
  const int black = finalBlackMargin(board);
  return board.sideToMove() == kWhite ? -black : black;
}

// The range test comes first because the square is then split into column and row, as 19 into
// column 3 and row 2. The move is played on a copy, so the caller's board stays unchanged even
// when the move is refused.
std::optional<GameBoard> boardAfter(const GameBoard& board, int square) {
  if (square < 0 || square > 63) return std::nullopt;
  GameBoard next = board;
  if (applyMove(square % 8, square / 8, next, nullptr) != 1) return std::nullopt;
  return next;
}

std::vector<int> legalMovesOf(const GameBoard& board) {
  std::vector<int> moves;
  const int side = board.sideToMove();
  if (side != kWhite && side != kBlack) return moves;
  for (int square = 0; square < 64; ++square)
    if (isLegalMove(square % 8, square / 8, board, side) != 0) moves.push_back(square);
  return moves;
}

// std::sort is not stable, so the tie on the square is what makes the order of equal values
// reproducible.
void sortBestFirst(std::vector<MoveValue>& values) {
  std::sort(values.begin(), values.end(), [](const MoveValue& a, const MoveValue& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.move < b.move;
  });
}

Analyzer::Analyzer(EngineContext& ctx, const Settings& settings, int evalModel, int searchThreads,
                   const std::atomic<int32_t>* stop, bool selective)
    : ctx_(ctx), scratch_(std::make_unique<CurrentGame>()) {
  host_.settings = settings;
  // No reports, no clock, no book: the analyser only wants values.
  host_.settings.showSearchInfo = 0;
  host_.settings.timeDependent = 0;
  host_.settings.endgameDepth = 0;
  // The host keeps a plain pointer into scratch_, so the scratch game has to live as long as the
  // host is used.
  host_.game = scratch_.get();
  host_.searchThreads = std::max(1, searchThreads);
  host_.evalModel = evalModel;
  host_.selective = selective;
  // stopped() dereferences this pointer without a test, hence the fallback flag. A flag passed in
  // is not owned and must outlive the analyser.
  host_.stopRequest = stop != nullptr ? stop : &scratch_->stopRequest;
}

Analyzer::~Analyzer() = default;

bool Analyzer::stopped() const { return host_.stopRequest->load() != 0; }

// Loads the scratch game with the position and runs the driver once. Both solve() and search() end
// here, after they have dealt with finished games and passes.
std::optional<PositionValue> Analyzer::run(const GameBoard& board, ThinkKind kind, int depth) {
  if (stopped()) return std::nullopt;
  scratch_->thinkKind.store(kind);
  scratch_->board = board;
  scratch_->startBoard = board;
  // Clamping before the cast keeps the depth within what a uint8_t holds.
  host_.settings.levelDepth = static_cast<uint8_t>(std::clamp(depth, 1, 60));
  const int side = board.sideToMove();
  const ComputerMoveResult result = computerMove(ctx_, host_, side, board, 0);
  // Counted before the abort test, so the nodes of an interrupted search are included in the
  // total.
  nodes_ += ctx_.search.nodeCount + ctx_.helperNodeCount;
  // A stop raised while the driver was finishing also discards the result.
  if (result.aborted != 0 || stopped()) return std::nullopt;
  const std::optional<double> discs = resultInDiscs(result, side);
  if (!discs) return std::nullopt;
  PositionValue out;
  out.bestMove = result.move;
  out.exact = result.kind == ResultKind::Exact;
  out.depth = out.exact ? emptiesOf(board) : result.depth;
  out.selectivity = out.exact ? 100 : result.selectivity;
  if (out.exact) {
    out.value = *discs;
  } else if (result.kind == ResultKind::Evaluation || result.kind == ResultKind::Selective) {
    out.value = roundToTenth(*discs);
  } else {
    // The driver asked for a midgame value answered otherwise (a book or a
    // verdict): not a value the analysis can show.
    return std::nullopt;
  }
  return out;
}

std::optional<PositionValue> Analyzer::solve(const GameBoard& board) {
  const int side = board.sideToMove();
  // Testing for the end of the game before the pass keeps two sides without a move from passing to
  // each other endlessly.
  if (isGameOver(board)) {
    return PositionValue{kNoMoveSquare, static_cast<double>(finalMarginForSideToMove(board)), true,
                         0, 100};
  }
  if (countLegalMoves(board, side) == 0) {
    GameBoard passed = board;
    // Element 64, just after the squares, holds the side to move.
    passed[64] = static_cast<uint8_t>(opponent(side));
    std::optional<PositionValue> other = solve(passed);
    if (!other) return std::nullopt;
    return PositionValue{kNoMoveSquare, -other->value, true, other->depth, 100};
  }
  return run(board, ThinkKind::SolvePerfect, 60);
}

std::optional<PositionValue> Analyzer::search(const GameBoard& board, int depth) {
  const int side = board.sideToMove();
  // With 12 empties, a depth of 12 or more goes to the exact solve, and 11 stays a search.
  if (depth >= emptiesOf(board) || isGameOver(board)) return solve(board);
  if (countLegalMoves(board, side) == 0) {
    GameBoard passed = board;
    passed[64] = static_cast<uint8_t>(opponent(side));
    std::optional<PositionValue> other = search(passed, depth);
    if (!other) return std::nullopt;
    return PositionValue{kNoMoveSquare, -other->value, other->exact, other->depth, other->selectivity};
  }
  return run(board, ThinkKind::PlayMove, depth);
}

// The move itself counts as one ply: at depth 10 with 20 empties the child is searched 9 plies
// deep, and a child depth of 9 is reported as 10.
std::optional<MoveValue> Analyzer::moveValue(const GameBoard& board, int square, int depth,
                                             bool exact) {
  const std::optional<GameBoard> child = boardAfter(board, square);
  if (!child) return std::nullopt;
  // The floor of 1 means that depth 1 still searches the child one ply.
  const int childDepth = std::max(1, depth - 1);
  std::optional<PositionValue> v = exact ? solve(*child) : search(*child, childDepth);
  if (!v) return std::nullopt;
  // The opponent moves next unless it had to pass.
  const bool sameMover = child->sideToMove() == board.sideToMove();
  MoveValue out;
  out.move = square;
  // A child worth +6 to the opponent is worth -6 to the mover.
  out.value = sameMover ? v->value : -v->value;
  out.exact = v->exact;
  out.depth = out.exact ? emptiesOf(board) : std::min(emptiesOf(board), v->depth + 1);
  out.selectivity = v->selectivity;
  return out;
}

// onValue sees the moves in ascending square order, before the sort. If one move yields no value
// the whole list is dropped, although earlier values have already been passed on.
std::optional<std::vector<MoveValue>> Analyzer::moveValues(
    const GameBoard& board, int depth, bool exact,
    const std::function<void(const MoveValue&)>& onValue) {
  std::vector<MoveValue> values;
  for (int square : legalMovesOf(board)) {
    std::optional<MoveValue> v = moveValue(board, square, depth, exact);
    if (!v) return std::nullopt;
    if (onValue) onValue(*v);
    values.push_back(*v);
  }
  sortBestFirst(values);
  return values;
}

}  // namespace vantel
