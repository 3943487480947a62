// Building the opening book from the lines of expert games.
#include "tools/train/expert_book.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/book/book_line.h"
#include "tools/train/opening_tools.h"

namespace vantel::train {

namespace {

// The book key of the first moves.current() moves: the move codes of moves
// 2.. in the normalised orientation ("" after one move).
std::string keyOf(const MoveList& moves) {
  BookLine line;
  normalizeLine(moves, line);
  std::array<uint8_t, kBookKeyMax> key{};
  const int n = lineKey(line, moves.current(), key);
  return std::string(key.begin(), key.begin() + std::max(n, 0));
}

// The game's board and moves after its first `count` moves.
void replay(const ExpertGame& game, int count, GameBoard& board, MoveList& moves) {
  board = initialBoard();
  moves = MoveList{};
  for (int i = 0; i < count && i < static_cast<int>(game.moves.size()); ++i) {
    const int sq = game.moves[static_cast<size_t>(i)];
    applyMove(sq % 8, sq / 8, board, &moves);
  }
}

// The key of a game's first `count` moves with the last one read in the
// orientation of the moves before it, as the prober sees a book move there.
std::string playedKey(const ExpertGame& game, int count) {
  GameBoard board;
  MoveList moves;
  replay(game, count - 1, board, moves);
  BookLine line;
  normalizeLine(moves, line);
  const int sq = game.moves[static_cast<size_t>(count - 1)];
  int column = sq % 8, row = sq / 8;
  mapToGame(line, column, row);  // each map is its own inverse
  return keyOf(moves) + static_cast<char>(moveCode(column, row));
}

struct Candidate {
  std::string key;
  std::string parentKey;  // the line one move shorter, as its first game played it
  // Every line one move shorter that a game played it from, with one such
  // game (they differ where the book's move-order rules turn a line).
  std::vector<std::pair<std::string, size_t>> parents;
  int moves = 0;  // length of the line
  long games = 0;
  long rank = 0;              // the fewest games of the line and the lines it extends
  double whiteMarginSum = 0;  // 24-empty results of its games, White's side
  size_t gameIndex = 0;       // a game that plays it
};

struct Taken {
  size_t gameIndex = 0;
  int moves = 0;
  int children = 0;
  bool haveBest = false;
  double best = 0;  // search value of the position's best move, White's side
};

}  // namespace

ExpertBookReport buildExpertBook(const std::vector<ExpertGame>& games,
                                 const ExpertBookOptions& options, OpeningBook& book) {
  ExpertBookReport report;
  book.clear();
  const int maxMoves = std::clamp(options.maxMoves, 2, kBookKeyMax + 1);

  // Count the lines length by length; a game stops adding lines once its
  // line is played fewer than minGames times.
  std::vector<Candidate> candidates;
  struct State {
    GameBoard board = initialBoard();
    MoveList moves;
    bool alive = true;
  };
  std::vector<State> states(games.size());
  std::map<std::string, long> ranks;  // of the lines one move shorter
  for (int m = 1; m <= maxMoves; ++m) {
    std::map<std::string, Candidate> counts;
    std::vector<std::string> keys(games.size());
    for (size_t g = 0; g < games.size(); ++g) {
      State& s = states[g];
      if (!s.alive || static_cast<int>(games[g].moves.size()) < m) {
        s.alive = false;
        continue;
      }
      const std::string parentKey = m > 1 ? keyOf(s.moves) : std::string();
      const int sq = games[g].moves[static_cast<size_t>(m - 1)];
      applyMove(sq % 8, sq / 8, s.board, &s.moves);
      keys[g] = keyOf(s.moves);
      Candidate& c = counts[keys[g]];
      if (c.games == 0) {
        c.key = keys[g];
        c.parentKey = parentKey;
        c.moves = m;
        c.gameIndex = g;
      }
      if (m > 1 && std::none_of(c.parents.begin(), c.parents.end(),
                                [&](const auto& p) { return p.first == parentKey; }))
        c.parents.push_back({parentKey, g});
      c.games += 1;
      c.whiteMarginSum += theoreticalWhiteMargin(games[g].theoreticalScore);
    }
    for (size_t g = 0; g < games.size(); ++g)
      if (states[g].alive && counts[keys[g]].games < options.minGames) states[g].alive = false;
    // A line ranks no higher than the line it extends, so taking lines in
    // order of rank takes every line after its parent.
    std::map<std::string, long> nextRanks;
    for (auto& [key, c] : counts) {
      if (c.games < options.minGames) continue;
      auto parent = ranks.find(c.parentKey);
      c.rank = m == 1 || parent == ranks.end() ? c.games : std::min(c.games, parent->second);
      nextRanks[key] = c.rank;
      candidates.push_back(std::move(c));
    }
    ranks = std::move(nextRanks);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     if (a.rank != b.rank) return a.rank > b.rank;
                     if (a.moves != b.moves) return a.moves < b.moves;
                     return a.key < b.key;
                   });

  // Take lines most played first while the budget, counting the entries
  // that will carry short lines on, allows.
  std::unordered_map<std::string, Taken> taken;
  auto shortfall = [&](int moves) { return std::max(0, options.minLeafMoves - moves); };
  long budgetUsed = 0;  // entries taken plus the carrying-on entries they need
  auto positionAfter = [&](size_t gameIndex, int moves, GameBoard& board) {
    MoveList unused;
    replay(games[gameIndex], moves, board, unused);
  };
  // A line that the book's move-order rule turned (f5 ... f6 read as f6 ...
  // f5) does not extend the line it was played from; the position before
  // it also gets an entry for the move as played, so the book proposes it
  // there too.
  auto turnedFrom = [](const Candidate& c, const std::string& parentKey) {
    return c.key.compare(0, c.key.size() - 1, parentKey) != 0;
  };
  std::vector<size_t> takenOrder;
  std::vector<uint8_t> takenDigits;
  for (size_t ci = 0; ci < candidates.size(); ++ci) {
    const Candidate& c = candidates[ci];
    if (c.moves == 1) {
      taken[c.key] = Taken{c.gameIndex, 1};
      budgetUsed += shortfall(1);
      continue;
    }
    auto parent = taken.end();
    size_t parentGame = c.gameIndex;
    long turned = 0;
    for (const auto& [key, g] : c.parents) {
      turned += turnedFrom(c, key);
      if (parent == taken.end() && (parent = taken.find(key)) != taken.end()) parentGame = g;
    }
    if (parent == taken.end() || taken.count(c.key)) continue;
    const long delta = 1 + turned + shortfall(c.moves) -
                       (parent->second.children == 0 ? shortfall(c.moves - 1) : 0);
    if (budgetUsed + delta > options.maxEntries) continue;

    GameBoard board;
    Taken& p = parent->second;
    if (!p.haveBest) {
      positionAfter(p.gameIndex, p.moves, board);
      p.best = searchValueDiscs(board, options.depth);
      p.haveBest = true;
      ++report.searches;
    }
    positionAfter(parentGame, c.moves, board);
    GameBoard before;
    positionAfter(parentGame, c.moves - 1, before);
    const int side = before[64];
    const double value = searchValueDiscs(board, options.depth - 1);
    ++report.searches;
    const double loss = side == kWhite ? p.best - value : value - p.best;
    if (loss > options.margin) {
      ++report.pruned;
      continue;
    }
    p.children += 1;
    budgetUsed += delta;
    taken[c.key] = Taken{parentGame, c.moves};
    const double w = c.games / (c.games + options.gameWeight);
    const double mixed = (1 - w) * value + w * (c.whiteMarginSum / c.games);
    const uint8_t digit = bookDigitForDiscs(mixed);
    BookEntry e;
    e.value = digit;
    e.lengthCode = static_cast<uint8_t>(kLengthCodeBase + c.key.size());
    std::copy(c.key.begin(), c.key.end(), e.line.begin());
    book.entries.push_back(e);
    takenOrder.push_back(ci);
    takenDigits.push_back(digit);
    ++report.fromGames;
    if (report.fromGames % 500 == 0)
      std::fprintf(stderr, "%d lines taken (%ld games), %ld searches\n", report.fromGames, c.games,
                   report.searches);
  }

  std::unordered_set<std::string> keys;
  for (const BookEntry& e : book.entries)
    keys.insert(std::string(e.lineView().begin(), e.lineView().end()));
  for (size_t i = 0; i < takenOrder.size(); ++i) {
    const Candidate& c = candidates[takenOrder[i]];
    for (const auto& [parentKey, g] : c.parents) {
      auto parent = taken.find(parentKey);
      if (!turnedFrom(c, parentKey) || parent == taken.end()) continue;
      const std::string k = playedKey(games[g], c.moves);
      if (!keys.insert(k).second) continue;
      BookEntry e;
      e.value = takenDigits[i];
      e.lengthCode = static_cast<uint8_t>(kLengthCodeBase + k.size());
      std::copy(k.begin(), k.end(), e.line.begin());
      book.entries.push_back(e);
      parent->second.children += 1;
      ++report.fromGames;
    }
  }

  // Carry short lines on with the search's best moves.
  std::vector<std::pair<std::string, Taken>> leaves;
  for (const auto& [key, t] : taken)
    if (t.children == 0 && t.moves < options.minLeafMoves) leaves.push_back({key, t});
  std::sort(leaves.begin(), leaves.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, t] : leaves) {
    GameBoard board;
    MoveList moves;
    replay(games[t.gameIndex], t.moves, board, moves);
    for (int m = t.moves; m < options.minLeafMoves && book.count() < options.maxEntries; ++m) {
      int move = kNoMoveSquare;
      const double value = searchValueDiscs(board, options.depth, &move);
      ++report.searches;
      if (move < 0 || move > 63 || applyMove(move % 8, move / 8, board, &moves) == 0) break;
      const std::string k = keyOf(moves);
      if (k.empty() || !keys.insert(k).second) break;
      BookEntry e;
      e.value = bookDigitForDiscs(value);
      e.lengthCode = static_cast<uint8_t>(kLengthCodeBase + k.size());
      std::copy(k.begin(), k.end(), e.line.begin());
      book.entries.push_back(e);
      ++report.extended;
    }
  }
  report.entries = book.count();
  return report;
}

namespace {

int followed(const std::unordered_set<std::string>& keys, const std::vector<int>& moves) {
  GameBoard board = initialBoard();
  MoveList list;
  int count = 0;
  for (int sq : moves) {
    if (count > kBookKeyMax) break;
    if (applyMove(sq % 8, sq / 8, board, &list) == 0) break;
    // The first move is always one of the book's four openings.
    if (count > 0 && !keys.count(keyOf(list))) break;
    ++count;
  }
  return count;
}

std::unordered_set<std::string> keySet(const OpeningBook& book) {
  std::unordered_set<std::string> keys;
  for (const BookEntry& e : book.entries)
    keys.insert(std::string(e.lineView().begin(), e.lineView().end()));
  return keys;
}

}  // namespace

int movesInBook(const OpeningBook& book, const std::vector<int>& moves) {
  return followed(keySet(book), moves);
}

BookFollow measureBookFollow(const OpeningBook& book, const std::vector<ExpertGame>& games) {
  const std::unordered_set<std::string> keys = keySet(book);
  BookFollow f;
  long total = 0, ten = 0;
  for (const ExpertGame& g : games) {
    const int n = followed(keys, g.moves);
    total += n;
    ten += n >= 10;
    ++f.games;
  }
  if (f.games > 0) {
    f.meanMoves = static_cast<double>(total) / static_cast<double>(f.games);
    f.shareTenOrMore = static_cast<double>(ten) / static_cast<double>(f.games);
  }
  return f;
}

std::vector<std::pair<std::string, long>> mostPlayedLines(const std::vector<ExpertGame>& games,
                                                          int moves, int count) {
  std::map<std::string, long> counts;
  for (const ExpertGame& g : games) {
    if (static_cast<int>(g.moves.size()) < moves) continue;
    GameBoard board;
    MoveList list;
    replay(g, moves, board, list);
    BookLine line;
    normalizeLine(list, line);
    if (line.hasMoves) counts[line.text()] += 1;
  }
  std::vector<std::pair<std::string, long>> out(counts.begin(), counts.end());
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (static_cast<int>(out.size()) > count) out.resize(static_cast<size_t>(count));
  return out;
}

}  // namespace vantel::train
