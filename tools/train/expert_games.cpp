// Reading expert games by year and labelling their positions.
#include "tools/train/expert_games.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/ascii_text.h"
#include "base/portable_io.h"
#include "engine/board/game_board.h"
#include "engine/eval/phased_model.h"
#include "engine/search/exact_solver.h"
#include "tools/train/bitboard.h"
#include "tools/train/opening_tools.h"

namespace vantel::train {

// A set without ranges accepts every year. Both ends of a range belong to it.
bool YearSet::contains(int year) const {
  if (ranges.empty()) return true;
  for (const auto& r : ranges)
    if (year >= r.first && year <= r.second) return true;
  return false;
}

// Reads years and ranges separated by commas: "1990-1995,2001" gives {1990, 1995} and {2001,
// 2001}. Empty text fails. On failure `out` is not restored; it holds the ranges read before the
// bad part.
bool YearSet::parse(const std::string& text, YearSet& out) {
  out.ranges.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(pos, end - pos);
    size_t dash = part.find('-');
    // Digits only, at most four, so atoi cannot overflow and signs or spaces are refused. A second
    // dash in a range fails here too, since it stays in the right-hand part.
    auto number = [](const std::string& s, int& v) {
      if (s.empty() || s.size() > 4 ||
          !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
      v = std::atoi(s.c_str());
      return true;
    };
    int a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!number(part, a)) return false;
      b = a;
    } else if (!number(part.substr(0, dash), a) || !number(part.substr(dash + 1), b) || b < a) {
      return false;
    }
    out.ranges.push_back({a, b});
    // Steps over the comma. After the last part this lies past the end of the text and stops the
    // loop, so a trailing comma is accepted while an empty part before another one is not.
    pos = end + 1;
  }
  return !out.ranges.empty();
}

namespace {

// The year of a "WTH_YYYY.wtb" file name (any letter case); 0 for any other name.
int yearOfFileName(const std::string& name) {
  // Four characters each for prefix, year and extension; the fixed length also keeps the indexing
  // below in range.
  if (name.size() != 12) return 0;
  const std::string lower = asciiLower(name);
  if (lower.rfind("wth_", 0) != 0 || lower.substr(8) != ".wtb") return 0;
  int year = 0;
  for (size_t i = 4; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return 0;
    year = 10 * year + (lower[i] - '0');
  }
  return year;
}

}  // namespace

// Appends to `games` without clearing it. If a file fails, the games of the files before it stay
// in the vector.
bool readExpertGames(const std::string& dir, const YearSet& years, std::vector<ExpertGame>& games,
                     std::string& error) {
  std::vector<std::pair<int, std::string>> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(portable::pathOf(dir), ec)) {
    int year = yearOfFileName(portable::utf8Of(entry.path().filename()));
    if (year > 0 && years.contains(year)) files.push_back({year, portable::utf8Of(entry.path())});
  }
  // A directory that cannot be opened yields an empty iteration and sets `ec`, so the error is
  // looked at after the loop.
  if (ec) {
    error = dir + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting by year and then path gives the same game order on
  // every run.
  std::sort(files.begin(), files.end());
  for (const auto& [year, path] : files) {
    WthorReading reading = readWthorFile(path);
    if (!reading.error.empty()) {
      error = reading.error;
      return false;
    }
    // Counts within one file, and later forms the game's id together with the year.
    int index = 0;
    for (WthorGame& g : reading.games) {
      ExpertGame e;
      e.year = year;
      e.index = index++;
      e.theoreticalScore = g.theoreticalScore;
      e.scoreEmpties = reading.header.depth;
      e.moves = std::move(g.moves);
      games.push_back(std::move(e));
    }
  }
  return true;
}

// Works in three passes: label the positions whose value is known or solved, carry those values
// back to earlier positions, then output the ones within the disc limits. Stored margins are from
// White's side. A game with an illegal move or fewer than 36 moves adds nothing.
void labelExpertGame(const ExpertGame& game, const ExpertLabelOptions& options,
                     std::vector<TrainRecord>& out) {
  // The positions before each move, then the final one.
  std::vector<GameBoard> line;
  GameBoard board = initialBoard();
  line.push_back(board);
  for (int sq : game.moves) {
    if (applyMove(sq % 8, sq / 8, board, nullptr) == 0) return;  // the reader replayed it already
    line.push_back(board);
  }
  // Moves never pass, so the position with 24 empties comes after 36 moves.
  if (line.size() < 37) return;
  const bool scoreIsExact = game.exactAt24();
  // The year followed by four digits of index: game 12 of 1995 becomes 19950012. Ids stay distinct
  // as long as an index is below 10000.
  const uint32_t gameId = static_cast<uint32_t>(game.year * 10000 + game.index);

  std::vector<TrainRecord> records(line.size());
  std::vector<int> known(line.size(), 0);  // 1 where the label is exact
  for (size_t i = 0; i < line.size(); ++i) {
    const GameBoard& b = line[i];
    TrainRecord& r = records[i];
    r.gameId = gameId;
    r.sideToMove = b[64];
    for (int sq = 0; sq < 64; ++sq) {
      if (b[sq] == kBlack) r.black |= 1ULL << sq;
      if (b[sq] == kWhite) r.white |= 1ULL << sq;
    }
    const int empties = 64 - std::popcount(r.black | r.white);
    // The score from the game file serves as the label here, which saves a solve.
    if (empties == kTheoreticalEmpties && scoreIsExact) {
      r.margin = static_cast<int8_t>(theoreticalWhiteMargin(game.theoreticalScore));
      known[i] = 1;
    } else {
      Bits bits = bitsOfBoard(b);
      const bool over = !legalMoves(bits.own, bits.opp) && !legalMoves(bits.opp, bits.own);
      const bool asked = std::find(options.solveAt.begin(), options.solveAt.end(), empties) !=
                         options.solveAt.end();
      // Left unknown for the backward pass below. A finished game is never skipped, since counting
      // its discs is cheap however many squares are empty.
      if (!over && empties > options.solveEmpties && !asked) continue;
      int moverMargin = 0;
      if (over) {  // the count, empties to the winner
        moverMargin = finalDiscMargin(std::popcount(bits.own), std::popcount(bits.opp));
      } else if (options.solver == ExpertLabelOptions::Solver::Engine) {
        const int white = exactWhiteMargin(b);
        // This solver answers for White, the others for the side to move; turning it to the mover
        // lets one conversion below serve them all.
        moverMargin = b[64] == kWhite ? white : -white;
      } else if (options.solver == ExpertLabelOptions::Solver::Fast) {
        // One solver (and table) per labelling thread.
        thread_local ExactSolver fast(18);
        fast.setModel(phasedModel());
        moverMargin = fast.solve(bits.own, bits.opp).score;
      } else {
        uint64_t nodes = 0;
        moverMargin = solveExact(bits.own, bits.opp, nodes);
      }
      // Back to White's side: a mover margin of +10 with Black to move is stored as -10.
      r.margin = static_cast<int8_t>(b[64] == kWhite ? moverMargin : -moverMargin);
      known[i] = 1;
    }
  }
  // Every other position takes the value of the next exactly valued one.
  int carry = 0;
  bool haveCarry = false;
  // Runs from the end so that each value flows to earlier positions. If 24 empties is exact at +6
  // and 25 to 30 were not solved, those six also get +6, until an earlier exact label takes over.
  for (size_t i = line.size(); i-- > 0;) {
    if (known[i]) {
      carry = records[i].margin;
      haveCarry = true;
    } else if (haveCarry) {
      records[i].margin = static_cast<int8_t>(carry);
    }
  }
  for (size_t i = 0; i < line.size(); ++i) {
    TrainRecord& r = records[i];
    // Filtering comes after the carry, so a position outside the limits can still supply the label
    // of one inside them.
    const int discs = std::popcount(r.black | r.white);
    if (discs < options.minDiscs || discs > options.maxDiscs) continue;
    // The final position of a game has no move to make; the evaluation is
    // never asked about it.
    if (i + 1 == line.size()) continue;
    // Tells solved or counted labels (1) from carried ones (0).
    r.exact = static_cast<uint8_t>(known[i]);
    out.push_back(r);
  }
}

void labelExpertGames(const std::vector<ExpertGame>& games, const ExpertLabelOptions& options,
                      long first, long count, int jobs, std::vector<TrainRecord>& out) {
  // `first` must be clamped before `count`, whose limit depends on it: with 100 games, first 90
  // and count 50 leave 10 games.
  first = std::clamp<long>(first, 0, static_cast<long>(games.size()));
  count = std::clamp<long>(count, 0, static_cast<long>(games.size()) - first);
  // Sized before the threads start, with one slot per game, so no two threads write the same
  // element and no lock is needed.
  std::vector<std::vector<TrainRecord>> perGame(static_cast<size_t>(count));
  jobs = std::max(1, jobs);
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j)
    threads.emplace_back([&, j] {
      // Threads take games in strides: with 3 jobs, thread 1 labels games 1, 4, 7 and so on. A
      // thread numbered at or above `count` does nothing.
      for (long g = j; g < count; g += jobs)
        labelExpertGame(games[static_cast<size_t>(first + g)], options,
                        perGame[static_cast<size_t>(g)]);
    });
  for (std::thread& t : threads) t.join();
  // Joined in game order after all threads have ended, so the order of the output does not depend
  // on `jobs`.
  for (auto& g : perGame) out.insert(out.end(), g.begin(), g.end());
}

}  // namespace vantel::train
