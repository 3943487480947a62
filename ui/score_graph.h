// The score graph's data: one value per recorded move, the evaluation of the
// position after that move from Black's side in discs, and how the program
// knows it — a quick look of its own, the computer's search when it played
// the move, or an exact solve. The values belong to one line of play (a
// start board and its moves); when the game changes, the values of moves
// that are no longer the same are forgotten, those of the common beginning
// stay. Also the graph's geometry: where each move's bar lies and which
// move a point of the graph belongs to.
//
// A plain class with no window, engine context or thread: the program feeds
// it and draws it on the window thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/game_review.h"
#include "engine/board/game_board.h"
#include "platform/platform.h"

namespace vantel {

enum class ScoreKind : uint8_t {
  None = 0,      // not known yet
  Quick = 1,     // the graph's own shallow look
  Searched = 2,  // the computer's search when it played the move
  Exact = 3,     // the final result with perfect play (solved, or the game is over)
};

struct ScorePoint {
  double discs = 0;  // Black's margin in discs (negative: White ahead)
  ScoreKind kind = ScoreKind::None;
};

class ScoreGraph {
 public:
  static constexpr int kMaxMoves = 64;

  // Takes the game's current line. Values of moves after the first move
  // that differs from the line seen before (or all of them, for another
  // start board) are dropped. Returns true when anything was dropped or the
  // number of moves changed.
  bool sync(const GameBoard& startBoard, const MoveList& moves);
  // Forgets every value.
  void clear();
  // Forgets the quick looks (the evaluation model changed); the searched and
  // exact values stay.
  void forgetQuickLooks();

  // Moves of the line last synced.
  int moveCount() const { return count_; }
  // Value of move k (1..moveCount()); kind None outside that range.
  ScorePoint at(int k) const;
  // Records a value for move k of the line last synced. A value never
  // replaces a better-founded one (Exact > Searched > Quick); k outside
  // 1..moveCount() is ignored. Returns true when the value was taken.
  bool set(int k, double discs, ScoreKind kind);
  // The first move without a value, or 0 when every move has one.
  int firstMissing() const;
  // Changes with every change of the values or the line (for redrawing).
  uint64_t revision() const { return revision_; }

  // Score conversions from the engine's White's-side integers: evaluation
  // points (3.2 per disc) and final results (3 per disc of margin).
  static double discsFromEvaluation(int whiteScore) { return -whiteScore * 0.3125; }
  static double discsFromResult(int whiteScore) { return -whiteScore / 3.0; }

 private:
  GameBoard start_{};
  std::array<uint8_t, kMaxMoves + 1> squares_{};  // squares_[k]: square of move k
  std::array<ScorePoint, kMaxMoves + 1> points_{};
  int count_ = 0;
  bool synced_ = false;
  uint64_t revision_ = 0;
};

// The graph's own look at a position, for moves the computer did not
// search: the exact result when the game is over or at most
// kQuickExactEmpties squares are empty, otherwise a two-ply search over the
// static evaluation of `evalModel` (kEvalModelClassic or kEvalModelPhased;
// the classic tables while no phased model is loaded). Reads only the board
// and the read-only evaluation tables, so it may run while the computer
// thinks.
constexpr int kQuickExactEmpties = 6;
ScorePoint quickScore(const GameBoard& board, int evalModel);

// A frame of `width` pixels inside the rectangle's edges, drawn as filled
// bars (the board's keyboard cursor and the graph's marks).
void outlineRect(Canvas& canvas, const PixelRect& rect, int width, Rgb colour);

// The value axis: the margin shown at the top (Black ahead) and bottom
// (White ahead) edges, and the step between its labelled lines.
struct ScoreAxis {
  int range = 8;  // discs
  int step = 4;   // discs
  // The values of the labelled lines, from Black's largest lead down to
  // White's: 0 and every multiple of the step within the range.
  std::vector<int> lines() const;
};
// The axis for values up to `largest` discs either way: the range rounded up
// to a multiple of 8 (8..64), steps of 4, 8 or 16 discs.
ScoreAxis scoreAxisFor(double largest);

// A reviewed move on the graph: its value from Black's side, how it is
// known, and whether it lost kMistakeLoss discs or more.
struct ReviewMark {
  int move = 0;  // 1.. as the graph counts the moves
  double discs = 0;
  bool exact = false;
  bool mistake = false;
};
std::vector<ReviewMark> reviewMarks(const GameReview& review);

// The graph's caption for move k under the pointer: its number and square,
// who is ahead by how much and how the value is known, and the reviewed
// move's loss ("23. f4: Black +6, exact, lost 4"). `row` is the review's row
// of the move, if any. Without a move: the sides' places.
std::string scoreCaption(int k, int square, const ScorePoint& point, const ReviewRow* row);
inline constexpr const char* kScoreSidesCaption = "Black ahead above, White ahead below";

// Where the graph's parts lie inside its rectangle: a caption line at the
// top, the value axis's labels at the left, and the bars right of them, one
// slot per move for at least kMinSlots moves (a full game from the initial
// position), more when the line is longer.
struct ScoreGraphGeometry {
  static constexpr int kMinSlots = 60;
  static constexpr int kMaxSlots = 64;

  PixelRect area;  // the whole graph, frame included
  int moves = 0;   // moves in the line

  int padding() const { return 2 + area.width() / 170; }
  // The caption's height and the axis labels' width (both grow with the
  // board size, as the graph does).
  int captionHeight() const { return area.height() / 14; }
  int labelWidth() const { return area.width() / 14; }
  // Above the plot, clear of the axis labels.
  PixelRect caption() const {
    const int p = padding();
    return {area.left + p + labelWidth(), area.top + p, area.right - p,
            area.top + p + captionHeight()};
  }
  // The plot: where the bars, lines and marks go.
  PixelRect inner() const {
    const int p = padding();
    return {area.left + p + labelWidth(), area.top + p + captionHeight(), area.right - p,
            area.bottom - p};
  }
  // The zero line's row and the pixel row of a value on an axis of `range`
  // discs, rounded to the nearest row.
  int zeroRow() const { return inner().top + inner().height() / 2; }
  int halfHeight() const { return inner().height() / 2 - 1 > 1 ? inner().height() / 2 - 1 : 1; }
  int rowOf(double discs, int range) const;
  // The centre of move k's slot.
  int slotCentre(int k) const { return (slotLeft(k) + slotRight(k)) / 2; }
  int slots() const {
    return moves > kMinSlots ? (moves < kMaxSlots ? moves : kMaxSlots) : kMinSlots;
  }
  // Left and right edge (exclusive) of move k's slot, k in 1..slots().
  int slotLeft(int k) const { return inner().left + (k - 1) * inner().width() / slots(); }
  int slotRight(int k) const { return inner().left + k * inner().width() / slots(); }
  // The move whose slot holds x (for a point inside the graph), or -1 for a
  // point outside the graph or past the last move.
  int moveAt(int x, int y) const;
};

}  // namespace vantel
