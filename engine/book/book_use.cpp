// The driver's book step and the conditions under which it keeps the answer.
#include "engine/book/book_use.h"

namespace vantel {

BookUse consultBook(const OpeningBook& book, const CurrentGame& game, Settings& settings, int side,
                    const GameBoard& board, int depthLimit, Random& random,
                    std::optional<uint32_t> seed) {
  BookUse use;
  ThinkKind kind = game.thinkKind.load();
  if (kind == ThinkKind::SolvePerfect || kind == ThinkKind::SolveWinLoss) return use;
  // Book lines start from the standard position; a set-up, read or pasted
  // start board never uses the book.
  if (!(game.startBoard == game.newGameBoard) || !(game.startBoard == initialBoard())) return use;

  const int randomness = depthLimit <= 8 ? kMediumRandomness : kSmallRandomness;
  BookChoice choice;
  use.asked = true;
  use.value =
      probeBook(book, game.moves, side, randomness, settings.BookMode, random, choice, seed);
  if (use.value == kNoBookMove) return use;

  const DiscCount discs = countDiscs(board);
  const int total = discs.white + discs.black;
  const int32_t mode = settings.BookMode;
  const int32_t engine = settings.EngineKind;
  if (mode >= 3 && total > 12) return use;
  if (mode == 0 && engine != 0 && (total > 12 || engine == 2)) return use;
  if (mode == 0 && settings.levelDepth <= 2 && total > 8) return use;

  // A hand-edited or damaged book, or the f5/f6 exchange reaching a slightly
  // different position, can propose a square that is not a legal move here:
  // the driver then searches instead of returning a move nobody can play.
  if (isLegalMove(choice.column, choice.row, board, side) == 0) return use;

  use.square = squareOf(choice.column, choice.row);
  use.candidates = choice.candidates;
  return use;
}

}  // namespace vantel
