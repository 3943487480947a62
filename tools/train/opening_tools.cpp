// Opening book and opening list builders.
#include "tools/train/opening_tools.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <set>

#include "base/file_io.h"
#include "engine/book/book.h"
#include "engine/book/book_line.h"
#include "engine/engine_context.h"
#include "engine/search/driver.h"

namespace vantel::train {

namespace {

// Search state that lasts from one call to the next, so the table is allocated once and not for
// every position.
struct Searcher {
  std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
  std::unique_ptr<CurrentGame> game = std::make_unique<CurrentGame>();
  Searcher() { ctx->table.allocateTable(4); }
};

// One per thread, so labelling threads each search with their own table.
Searcher& searcher() {
  // Built on a thread's first call here and kept until that thread ends.
  thread_local Searcher s;
  return s;
}

// Atomic because it is shared by all threads. searchValueDiscs reads it at the start of each
// search; exactWhiteMargin does not use it.
std::atomic<int> searchEvalModel{0};

}  // namespace

void setSearchEvalModel(int model) { searchEvalModel.store(model); }

double searchValueDiscs(const GameBoard& board, int depth, int* move) {
  Searcher& s = searcher();
  s.game->board = board;
  s.game->startBoard = board;
  s.game->thinkKind.store(ThinkKind::PlayMove);
  // The game object is reused, so a stop request left from earlier use must be cleared before
  // searching.
  s.game->stopRequest.store(0);
  SearchHost host;
  host.game = s.game.get();
  host.settings.levelDepth = static_cast<uint8_t>(depth);
  host.settings.endgameDepth = 0;
  host.settings.timeDependent = 0;
  host.settings.showSearchInfo = 0;
  host.evalModel = searchEvalModel.load();
  int side = board[64];
  if (move) *move = kNoMoveSquare;
  // A side without a move is not searched and no pass is played: the result is the present disc
  // difference, and move stays kNoMoveSquare.
  if (countLegalMoves(board, side) == 0) {
    DiscCount d = countDiscs(board);
    return d.white - d.black;
  }
  ComputerMoveResult r = computerMove(*s.ctx, host, side, board, 0);
  std::string unused;
  s.game->takeInfoText(unused);
  if (move) *move = r.move;
  // Converts search points to discs: a score of 16 gives 5.0.
  return r.score * 0.3125;
}

int exactWhiteMargin(const GameBoard& board) {
  GameBoard position = board;
  if (countLegalMoves(position, position[64]) == 0) {
    // The sides are numbered 1 and 2, so 3 minus one gives the other. When neither can move the
    // game is over and Black's margin is negated into White's.
    if (countLegalMoves(position, 3 - position[64]) == 0) return -finalBlackMargin(position);
    position[64] = static_cast<uint8_t>(3 - position[64]);  // the side to move passes
  }
  Searcher& s = searcher();
  s.game->board = position;
  s.game->startBoard = position;
  s.game->thinkKind.store(ThinkKind::SolvePerfect);
  s.game->stopRequest.store(0);
  SearchHost host;
  host.game = s.game.get();
  applyLevel(host.settings, 59);
  host.settings.showSearchInfo = 0;
  ComputerMoveResult r = computerMove(*s.ctx, host, position[64], position, 0);
  std::string unused;
  s.game->takeInfoText(unused);
  s.game->thinkKind.store(ThinkKind::PlayMove);
  return r.score / 3;  // three points per disc, White's side
}

// The result stays within '0' to '9'. Halves round away from zero: 6 discs give 1.5, then 2, so
// '4'; 30 discs give 8, clamped to 7, so '9'.
uint8_t bookDigitForDiscs(double whiteDiscs) {
  long v = std::lround(whiteDiscs / 4.0);
  v = std::clamp(v, -2L, 7L);
  return static_cast<uint8_t>('2' + v);
}

namespace {

// A game line from the start position as squares.
struct Line {
  std::vector<int> squares;
};

// Replays the line from the start, filling both outputs. On false an illegal move was met and the
// outputs hold only the moves before it.
bool boardAfter(const Line& line, GameBoard& board, MoveList& moves) {
  board = initialBoard();
  moves = MoveList{};
  for (int sq : line.squares)
    if (applyMove(sq % 8, sq / 8, board, &moves) == 0) return false;
  return true;
}

}  // namespace

bool buildOpeningBook(const BookBuildOptions& options, const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  OpeningBook book;
  std::set<std::string> seenKeys;
  std::deque<Line> queue;
  queue.push_back(Line{{parseSquare("c4")}});
  long expanded = 0;
  while (!queue.empty() && book.count() < options.maxEntries) {
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Tested only between expansions, so a run can pass the limit by the time one position takes.
    // The entries found so far are still saved.
    if (elapsed > options.maxSeconds) break;
    Line line = queue.front();
    queue.pop_front();
    GameBoard board;
    MoveList moves;
    if (!boardAfter(line, board, moves)) continue;
    int side = board[64];
    std::vector<std::pair<int, double>> children;
    for (int sq = 0; sq < 64; ++sq) {
      if (!isLegalMove(sq % 8, sq / 8, board, side)) continue;
      GameBoard child = board;
      applyMove(sq % 8, sq / 8, child, nullptr);
      // The move itself uses one ply of the depth.
      children.push_back({sq, searchValueDiscs(child, options.depth - 1)});
    }
    if (children.empty()) continue;
    // Values are from White's side for both players, so White takes the maximum and Black the
    // minimum.
    double best = side == kWhite ? -1e9 : 1e9;
    for (auto& c : children)
      best = side == kWhite ? std::max(best, c.second) : std::min(best, c.second);
    ++expanded;
    for (auto& c : children) {
      // Never negative. With Black to move, a best of -4 and a child of -1 lose 3 discs, which the
      // default margin of 2 drops.
      double loss = side == kWhite ? best - c.second : c.second - best;
      if (loss > options.margin) continue;
      Line next = line;
      next.squares.push_back(c.first);
      GameBoard nb;
      MoveList nm;
      if (!boardAfter(next, nb, nm)) continue;
      BookLine normal;
      normalizeLine(nm, normal);
      std::array<uint8_t, kBookKeyMax> key{};
      int n = lineKey(normal, nm.current(), key);
      // Rejects an empty key and a length beyond the key array before it is copied.
      if (n <= 0 || n > kBookKeyMax) continue;
      std::string k(key.begin(), key.begin() + n);
      // Different move orders or mirrored lines that yield the same key are stored and expanded
      // once, by the first to arrive.
      if (!seenKeys.insert(k).second) continue;
      BookEntry e;
      e.value = bookDigitForDiscs(c.second);
      e.lengthCode = static_cast<uint8_t>(kLengthCodeBase + n);
      std::copy(k.begin(), k.end(), e.line.begin());
      book.entries.push_back(e);
      if (book.count() >= options.maxEntries) break;
      // A line of maxMoves moves is still entered in the book but not extended.
      if (static_cast<int>(next.squares.size()) < options.maxMoves) queue.push_back(next);
    }
    if (expanded % 20 == 0)
      std::fprintf(stderr, "%ld positions expanded, %d entries, %zu queued, %.0f s\n", expanded,
                   book.count(), queue.size(), elapsed);
  }
  std::fprintf(stderr, "%ld positions expanded, %d entries\n", expanded, book.count());
  return saveBook(book, path);
}

// Writes the board out under each of the eight symmetries and keeps the smallest string, so
// equivalent boards share one key.
std::string canonicalBoardKey(const GameBoard& board) {
  std::string best;
  for (int t = 0; t < 8; ++t) {
    std::string key(65, '0');
    for (int sq = 0; sq < 64; ++sq) {
      int c = sq % 8, r = sq / 8;
      int x = c, y = r;
      // Bits 0 and 1 of t mirror, then bit 2 swaps the axes. For t = 5, column 2 row 3 becomes
      // column 5 row 3, then column 3 row 5, index 43.
      if (t & 1) x = 7 - x;
      if (t & 2) y = 7 - y;
      if (t & 4) std::swap(x, y);
      key[static_cast<size_t>(y * 8 + x)] = static_cast<char>('0' + board[sq]);
    }
    // The side to move is part of the key, so equal discs with different sides to move stay
    // distinct.
    key[64] = static_cast<char>('0' + board[64]);
    if (best.empty() || key < best) best = key;
  }
  return best;
}

bool buildOpeningList(const OpeningListOptions& options, const std::string& path) {
  std::mt19937_64 rng(options.seed);
  std::set<std::string> seen;
  std::string out;
  int made = 0;
  long tried = 0;
  // Random openings are drawn and rejected until enough pass; the cap on tries ends the loop when
  // the limits are too strict.
  while (made < options.count && tried < 200L * options.count) {
    ++tried;
    GameBoard board = initialBoard();
    std::string text;
    bool ok = true;
    for (int ply = 0; ply < 12 && ok; ++ply) {
      int side = board[64];
      std::vector<std::pair<int, double>> moves;
      for (int sq = 0; sq < 64; ++sq) {
        if (!isLegalMove(sq % 8, sq / 8, board, side)) continue;
        GameBoard child = board;
        applyMove(sq % 8, sq / 8, child, nullptr);
        moves.push_back({sq, searchValueDiscs(child, 2)});
      }
      if (moves.empty()) {
        ok = false;
        break;
      }
      double best = side == kWhite ? -1e9 : 1e9;
      for (auto& m : moves)
        best = side == kWhite ? std::max(best, m.second) : std::min(best, m.second);
      std::vector<int> good;
      for (auto& m : moves) {
        double loss = side == kWhite ? best - m.second : m.second - best;
        if (loss <= options.moveMargin) good.push_back(m.first);
      }
      // With a moveMargin of zero or more the best move has loss 0 and is in the list, so the
      // divisor is at least one.
      int sq = good[rng() % good.size()];
      applyMove(sq % 8, sq / 8, board, nullptr);
      text += squareName(sq);
    }
    // Twelve moves of two characters each; readers rely on this width because records have no
    // separators.
    if (!ok || text.size() != 24) continue;
    if (countLegalMoves(board, board[64]) == 0) continue;
    std::string key = canonicalBoardKey(board);
    // Looked up before the deeper search, which is the costly step. Only accepted positions are
    // remembered.
    if (seen.count(key)) continue;
    double value = searchValueDiscs(board, options.depth);
    if (std::fabs(value) > options.balance) continue;
    seen.insert(key);
    out += text;
    ++made;
    if (made % 50 == 0) std::fprintf(stderr, "%d openings (%ld tried)\n", made, tried);
  }
  std::string error;
  if (!writeFileAtomically(path, out, &error)) {
    std::fprintf(stderr, "vantel-train: %s\n", error.c_str());
    return false;
  }
  std::fprintf(stderr, "%d openings written to %s\n", made, path.c_str());
  // A list that fell short is still written, but the result is false.
  return made == options.count;
}

}  // namespace vantel::train
