// Self-play for training data.
#include "tools/train/selfplay.h"

#include <algorithm>
#include <random>

#include "engine/board/move_gen.h"
#include "engine/eval/eval_context.h"
#include "engine/eval/evaluate.h"
#include "tools/train/bitboard.h"

namespace vantel::train {

namespace {

struct Searcher {
  std::array<PlyMoves, 64> lists{};
  MoveIndexMap map{};
  EvalContext eval{};

  // Score from the side to move's view.
  int negamax(const Position& p, int depth, int ply, int alpha, int beta, bool passed) {
    if (depth == 0) {
      int s = evaluate(p, eval);
      return p.sideToMove == kWhite ? s : -s;
    }
    PlyMoves& list = lists[static_cast<size_t>(ply)];
    int count = 0;
    generateMoves(p, p.sideToMove, list, count, 64, map);
    if (count == 0) {
      if (passed) {  // neither side can move: the exact result, 3.2 points per disc
        int empties = 64 - p.discs;
        int margin = (p.discs - p.blackDiscs) - p.blackDiscs;
        if (margin > 0) margin += empties;
        if (margin < 0) margin -= empties;
        int score = margin * 16 / 5;
        return p.sideToMove == kWhite ? score : -score;
      }
      Position q = p;
      q.sideToMove = static_cast<uint8_t>(3 - q.sideToMove);
      return -negamax(q, depth, ply + 1, -beta, -alpha, true);
    }
    int best = -100000;
    if (depth >= 3) return orderedChildren(p, list, count, depth, ply, alpha, beta);
    for (int i = 1; i <= count; ++i) {
      Position q = p;
      makeMoveFromEntry(q, list.e[i], p.sideToMove);
      int v = -negamax(q, depth - 1, ply + 1, -beta, -alpha, false);
      if (v > best) {
        best = v;
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
      }
    }
    return best;
  }

  // Deeper nodes search their children best-first by the static evaluation,
  // which cuts the tree of a plain alpha-beta several times over.
  int orderedChildren(const Position& p, const PlyMoves& list, int count, int depth, int ply,
                      int alpha, int beta) {
    std::array<Position, kPlyMovesCapacity> children;
    std::array<int, kPlyMovesCapacity> keys;
    std::array<int, kPlyMovesCapacity> order;
    for (int i = 0; i < count; ++i) {
      children[static_cast<size_t>(i)] = p;
      makeMoveFromEntry(children[static_cast<size_t>(i)], list.e[i + 1], p.sideToMove);
      int s = evaluate(children[static_cast<size_t>(i)], eval);
      keys[static_cast<size_t>(i)] = p.sideToMove == kWhite ? s : -s;  // mover's view
      order[static_cast<size_t>(i)] = i;
    }
    std::stable_sort(order.begin(), order.begin() + count,
                     [&](int a, int b) { return keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)]; });
    int best = -100000;
    for (int k = 0; k < count; ++k) {
      int v = -negamax(children[static_cast<size_t>(order[static_cast<size_t>(k)])], depth - 1,
                       ply + 1, -beta, -alpha, false);
      if (v > best) {
        best = v;
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
      }
    }
    return best;
  }
};

thread_local Searcher tSearcher;

}  // namespace

int searchBestMove(const Position& root, int depth, int& score, int engineKind) {
  Searcher& s = tSearcher;
  s.eval.engineKind = engineKind;
  PlyMoves& list = s.lists[0];
  int count = 0;
  generateMoves(root, root.sideToMove, list, count, 64, s.map);
  if (count == 0) {
    score = 0;
    return -1;
  }
  // Keep the root list: deeper plies reuse the other lists. Root moves are
  // tried best-first by the static evaluation; ties keep generation order.
  PlyMoves rootList = list;
  std::array<int, kPlyMovesCapacity> keys{};
  std::array<int, kPlyMovesCapacity> order{};
  for (int i = 0; i < count; ++i) {
    Position q = root;
    makeMoveFromEntry(q, rootList.e[i + 1], root.sideToMove);
    int v = evaluate(q, s.eval);
    keys[static_cast<size_t>(i)] = root.sideToMove == kWhite ? v : -v;
    order[static_cast<size_t>(i)] = i;
  }
  if (depth >= 3)
    std::stable_sort(order.begin(), order.begin() + count, [&](int a, int b) {
      return keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)];
    });
  int best = -100000, bestSq = -1;
  for (int k = 0; k < count; ++k) {
    const MoveEntry entry = rootList.e[order[static_cast<size_t>(k)] + 1];
    Position q = root;
    makeMoveFromEntry(q, entry, root.sideToMove);
    int v = -s.negamax(q, depth - 1, 1, -100000, -best, false);
    if (v > best) {
      best = v;
      bestSq = entrySquare(entry);
    }
  }
  score = best;
  return bestSq;
}

void playTrainingGame(const SelfPlayOptions& options, uint64_t seed, uint32_t gameId,
                      std::vector<TrainRecord>& out) {
  std::mt19937_64 rng(seed);
  GameBoard board = initialBoard();
  std::vector<GameBoard> history;
  int randomMoves = options.randomMovesMin +
                    static_cast<int>(rng() % static_cast<uint64_t>(options.randomMovesMax - options.randomMovesMin + 1));
  int played = 0;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Play until the solve point or the end of the game.
  while (true) {
    int side = board[64];
    if (countLegalMoves(board, side) == 0) break;  // game over (passes are automatic)
    int empties = 64 - countDiscs(board).white - countDiscs(board).black;
    if (empties <= options.solveEmpties) break;
    history.push_back(board);
    int square = -1;
    if (played < randomMoves || unit(rng) < options.noiseMoveChance) {
      std::vector<int> legal;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, board, side)) legal.push_back(sq);
      square = legal[rng() % legal.size()];
    } else {
      Position p;
      buildPosition(p, board);
      int score = 0;
      square = searchBestMove(p, options.searchDepth, score, options.engineKind);
    }
    applyMove(square % 8, square / 8, board, nullptr);
    ++played;
  }
  // Solve the rest exactly and follow the perfect line, labelling each of its
  // positions with its own exact value.
  std::vector<TrainRecord> ending;
  int finalWhiteMargin = 0;
  {
    GameBoard b = board;
    bool first = true;
    while (true) {
      int side = b[64];
      Bits bits = bitsOfBoard(b);
      uint64_t nodes = 0;
      int score = 0;
      int move = solveBestMove(bits.own, bits.opp, score, nodes);
      int whiteMargin = side == kWhite ? score : -score;
      if (first) {
        finalWhiteMargin = whiteMargin;
        first = false;
      }
      DiscCount d = countDiscs(b);
      if (d.white + d.black >= options.minDiscs) {
        TrainRecord r;
        r.black = side == kBlack ? bits.own : bits.opp;
        r.white = side == kWhite ? bits.own : bits.opp;
        r.sideToMove = static_cast<uint8_t>(side);
        r.margin = static_cast<int8_t>(whiteMargin);
        r.exact = 1;
        r.gameId = gameId;
        ending.push_back(r);
      }
      if (move < 0) break;  // game over
      applyMove(move % 8, move / 8, b, nullptr);
    }
  }
  for (const GameBoard& b : history) {
    DiscCount d = countDiscs(b);
    if (d.white + d.black < options.minDiscs) continue;
    Bits bits = bitsOfBoard(b);
    TrainRecord r;
    int side = b[64];
    r.black = side == kBlack ? bits.own : bits.opp;
    r.white = side == kWhite ? bits.own : bits.opp;
    r.sideToMove = static_cast<uint8_t>(side);
    r.margin = static_cast<int8_t>(finalWhiteMargin);
    r.exact = 0;
    r.gameId = gameId;
    out.push_back(r);
  }
  out.insert(out.end(), ending.begin(), ending.end());
}

}  // namespace vantel::train
