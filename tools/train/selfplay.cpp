// Self-play for training data.
#include "tools/train/selfplay.h"

#include <algorithm>
#include <random>
#include <thread>

#include "engine/board/move_gen.h"
#include "engine/eval/eval_context.h"
#include "engine/eval/evaluate.h"
#include "tools/train/bitboard.h"

namespace vantel::train {

namespace {

// A negamax alpha-beta search with its working storage. The storage is reused from search to
// search, so one Searcher must not serve two threads at once.
struct Searcher {
  // One move list per ply, because a caller is still walking its list while deeper calls generate
  // theirs. A pass takes up a ply too.
  std::array<PlyMoves, 64> lists{};
  MoveIndexMap map{};
  EvalContext eval{};

  // Score from the side to move's view.
  int negamax(const Position& p, int depth, int ply, int alpha, int beta, bool passed) {
    // The evaluation is from White's side, and negamax needs the mover's, so it is negated for
    // Black.
    if (depth == 0) {
      int s = evaluate(p, eval);
      return p.sideToMove == kWhite ? s : -s;
    }
    PlyMoves& list = lists[static_cast<size_t>(ply)];
    int count = 0;
    generateMoves(p, p.sideToMove, list, count, 64, map);
    if (count == 0) {
      if (passed) {  // neither side can move: the exact result, 3.2 points per disc
        const int margin = finalDiscMargin(p.discs - p.blackDiscs, p.blackDiscs);
        // Puts a finished game on the evaluation's scale in integer arithmetic: 10 discs give 32
        // points, 6 discs give 96 / 5 = 19.
        const int score = margin * 16 / 5;
        return p.sideToMove == kWhite ? score : -score;
      }
      // A pass swaps the side but uses no depth. Setting `passed` lets the next call recognise two
      // passes in a row as the end of the game, which also ends the recursion.
      Position q = p;
      q.sideToMove = static_cast<uint8_t>(3 - q.sideToMove);
      return -negamax(q, depth, ply + 1, -beta, -alpha, true);
    }
    int best = -100000;
    // Nearer the leaves the loop below makes one child at a time, so a cutoff saves making the
    // rest. Sorting needs all children made and evaluated first.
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

  // The children of `p` in the order to search them: best-first by the
  // static evaluation when `sorted` (ties keep generation order), else in
  // generation order. Best-first cuts a plain alpha-beta several times over.
  struct Children {
    std::array<Position, kPlyMovesCapacity> position;
    std::array<int, kPlyMovesCapacity> order;  // list index - 1, search order
  };
  // Plays out the `count` moves of the list, whose entries start at 1 while the children start at
  // 0. Unsorted, `order` is simply 0, 1, 2 and so on.
  void expand(const Position& p, const PlyMoves& list, int count, bool sorted, Children& c) {
    std::array<int, kPlyMovesCapacity> keys{};
    for (int i = 0; i < count; ++i) {
      Position& q = c.position[static_cast<size_t>(i)];
      q = p;
      makeMoveFromEntry(q, list.e[i + 1], p.sideToMove);
      c.order[static_cast<size_t>(i)] = i;
      if (sorted) {
        int v = evaluate(q, eval);
        keys[static_cast<size_t>(i)] = p.sideToMove == kWhite ? v : -v;  // mover's view
      }
    }
    if (sorted)
      std::stable_sort(c.order.begin(), c.order.begin() + count, [&](int a, int b) {
        return keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)];
      });
  }

  int orderedChildren(const Position& p, const PlyMoves& list, int count, int depth, int ply,
                      int alpha, int beta) {
    Children c;
    expand(p, list, count, true, c);
    int best = -100000;
    for (int k = 0; k < count; ++k) {
      // The child is reached through `order`, as the positions themselves stay in generation
      // order.
      int v = -negamax(c.position[static_cast<size_t>(c.order[static_cast<size_t>(k)])],
                       depth - 1, ply + 1, -beta, -alpha, false);
      if (v > best) {
        best = v;
        if (v > alpha) alpha = v;
        if (alpha >= beta) break;
      }
    }
    return best;
  }
};

// Gives each self-play thread its own lists and evaluation state, kept between calls.
thread_local Searcher tSearcher;

}  // namespace

int searchBestMove(const Position& root, int depth, int& score, int engineKind) {
  Searcher& s = tSearcher;
  // The searcher outlives the call, so the kind is set anew each time rather than left over from
  // the previous search.
  s.eval.engineKind = engineKind;
  PlyMoves& list = s.lists[0];
  int count = 0;
  generateMoves(root, root.sideToMove, list, count, 64, s.map);
  if (count == 0) {
    score = 0;
    return -1;
  }
  Searcher::Children children;
  s.expand(root, list, count, depth >= 3, children);
  int best = -100000, bestSq = -1;
  for (int k = 0; k < count; ++k) {
    const int i = children.order[static_cast<size_t>(k)];
    const int square = entrySquare(list.e[i + 1]);  // deeper plies use lists 1 and up
    // Once a move scores 12, the next child gets -12 as beta and is cut as soon as its side
    // reaches that. `depth` must be at least 1, because negamax stops only at exactly 0.
    int v = -s.negamax(children.position[static_cast<size_t>(i)], depth - 1, 1, -100000, -best,
                       false);
    // The strict comparison keeps the first of equally good moves in search order.
    if (v > best) {
      best = v;
      bestSq = square;
    }
  }
  score = best;
  return bestSq;
}

void playTrainingGame(const SelfPlayOptions& options, uint64_t seed, uint32_t gameId,
                      std::vector<TrainRecord>& out) {
  // The game's random choices all draw from this one generator, so their order is part of what
  // makes a seed repeatable.
  std::mt19937_64 rng(seed);
  GameBoard board = initialBoard();
  std::vector<GameBoard> history;
  // Both ends are included: 6 to 18 gives 13 possible counts. The maximum must not be below the
  // minimum.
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
    // Stored before the move is made. The position at which the loop stops is therefore not in
    // `history`; the solved ending begins with it, so it is not recorded twice.
    history.push_back(board);
    int square = -1;
    // The noise draw happens only after the random opening, since the left side is tested first;
    // swapping the two would change the games a seed produces.
    if (played < randomMoves || unit(rng) < options.noiseMoveChance) {
      std::vector<int> legal;
      for (int sq = 0; sq < 64; ++sq)
        if (isLegalMove(sq % 8, sq / 8, board, side)) legal.push_back(sq);
      // `legal` cannot be empty here, because the loop ends above when the side has no legal move.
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
      // The solver's score is for the side to move, while records hold White's margin.
      int whiteMargin = side == kWhite ? score : -score;
      // Only the first solve, at the point where search play stopped, labels the earlier positions
      // of the game.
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
  // These positions can be labelled only now, after the solve, and carry the game's result rather
  // than a solve of their own, hence exact = 0.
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
  // The ending follows the earlier positions, so a game's records stay in playing order.
  out.insert(out.end(), ending.begin(), ending.end());
}

void playTrainingGames(const SelfPlayOptions& options, uint64_t seed, long first, long count,
                       int jobs, std::vector<TrainRecord>& out) {
  if (count <= 0) return;
  // No more jobs than games, so each thread has at least one to play.
  jobs = std::clamp<long>(jobs, 1, count);
  // One slot per game, written by a single job, so the threads need no lock. With 3 jobs and 8
  // games, job 1 plays 1, 4 and 7.
  std::vector<std::vector<TrainRecord>> games(static_cast<size_t>(count));
  auto play = [&](long job) {
    for (long k = job; k < count; k += jobs) {
      const long g = first + k;
      // The low 12 bits of the seed sit above 20 bits of game number: seed 5, game 7 gives 5 *
      // 1048576 + 7 = 5242887. Game numbers must stay below 1048576 to keep out of the seed's
      // bits.
      const uint32_t id = static_cast<uint32_t>((seed & 0xFFF) << 20 | static_cast<uint64_t>(g));
      // Spacing the series 1000003 apart keeps the games of neighbouring seeds from sharing a
      // generator seed while game numbers stay below that.
      playTrainingGame(options, seed * 1000003ULL + static_cast<uint64_t>(g), id,
                       games[static_cast<size_t>(k)]);
    }
  };
  std::vector<std::thread> workers;
  for (long j = 1; j < jobs; ++j) workers.emplace_back(play, j);
  // The calling thread plays job 0 itself, so only jobs - 1 threads are started.
  play(0);
  for (std::thread& w : workers) w.join();
  for (const auto& g : games) out.insert(out.end(), g.begin(), g.end());
}

}  // namespace vantel::train
