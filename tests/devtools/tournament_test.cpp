// The self-play tournament: pair outcomes and texts, and whole runs over a
// small opening list read back from "tourney.txt".
#include "tools/devtools/tournament.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "devtools_test_util.h"
#include "engine/eval/pattern_weights.h"

namespace vantel {
namespace {

using devtest::ScratchDir;

TEST(TournamentPairs, OutcomesOfPairs) {
  struct Case {
    DiscCount first, second;  // {white, black}
    int p1, p2;
    // Depends on the counts, not on who won: it is false where both games ended with the same
    // white and black counts, and true where either differs, as {20, 40} and {24, 40} do although
    // each player won once.
    bool distinct;
  };
  const Case cases[] = {
      {{24, 40}, {24, 40}, 1, 1, false},  // black won both: P1 the first, P2 the second
      {{24, 40}, {40, 24}, 2, 0, true},   // P1 won both
      {{40, 24}, {24, 40}, 0, 2, true},
      {{32, 32}, {32, 32}, 0, 0, false},  // two draws
      {{32, 32}, {30, 34}, 0, 1, true},
      {{20, 40}, {24, 40}, 1, 1, true},  // same winners, other counts
  };
  for (const Case& c : cases) {
    PairOutcome o = scorePair(c.first, c.second);
    EXPECT_EQ(o.p1Wins, c.p1);
    EXPECT_EQ(o.p2Wins, c.p2);
    EXPECT_EQ(o.distinct, c.distinct);
  }
  TournamentTally t;
  for (const Case& c : cases) addPair(t, c.first, c.second);
  EXPECT_EQ(t.pairsPlayed, 6);
  EXPECT_EQ(t.p1Wins, 4);
  EXPECT_EQ(t.p2Wins, 5);
  // Six pairs are twelve games, and 4 + 5 = 9 of them had a winner. The three left are the two
  // draws of the fourth pair and the first game of the fifth.
  EXPECT_EQ(t.ties(), 12 - 9);
  EXPECT_EQ(t.distinctPairs, 4);
  // Each pair adds first.black + second.white for P1, and the line below adds first.white +
  // second.black for P2. The fifth pair gives 32 + 30 and 32 + 34.
  EXPECT_EQ(t.p1Discs, 40 + 24 + 40 + 40 + 24 + 24 + 32 + 32 + 32 + 30 + 40 + 24);
  EXPECT_EQ(t.p2Discs, 24 + 40 + 24 + 24 + 40 + 40 + 32 + 32 + 32 + 34 + 20 + 40);
}

TEST(TournamentPairs, Texts) {
  EXPECT_EQ(firstGameLine({24, 40}), "P1Black: 40 P2White: 24 \n");
  // Equal counts leave out the "(Distinct ...)" note but keep the space before it, hence the two
  // spaces ahead of the newline.
  EXPECT_EQ(secondGameLine({24, 40}, {24, 40}), "P1White: 24 P2Black: 40  \n");
  EXPECT_EQ(secondGameLine({24, 40}, {40, 24}), "P1White: 40 P2Black: 24  (Distinct 2-0)\n");
  TournamentTally t;
  t.pairsPlayed = 820;
  t.p1Wins = 700;
  t.p2Wins = 600;
  t.distinctPairs = 300;
  t.p1Discs = 53000;
  t.p2Discs = 51000;
  // Ties come from the pairs played, not from a stored count: 2 * 820 - 700 - 600 = 340.
  EXPECT_EQ(tournamentSummary(t),
            "-------- \n\nP1 Nodes: 0 P2 Nodes: 0\n\nDistinct Pairs: 300 \nTotal Discs P1: 53000 "
            "Total Discs P2: 51000 \nP1Wins: 700 P2Wins: 600 Ties: 340 \n");
  EXPECT_EQ(tournamentInfoText(t),
            "Total Pairs: 820 Distinct Pairs: 300 \r\nDiscs P1: 53000 Discs P2: 51000 \r\nP1Wins: "
            "700 P2Wins: 600 Ties: 340 ");
  MoveList moves{};
  moves.setMove(1, 'f', '5');
  moves.setMove(2, 'd', '6');
  moves.setMove(4, 'c', '3');  // after the empty pair: not part of the game
  std::string field = moveField(moves);
  ASSERT_EQ(field.size(), 120u);
  // The explicit length 5 keeps the NUL in the expected string; built from the literal alone it
  // would end after "f5d6".
  EXPECT_EQ(field.substr(0, 5), std::string("f5d6\0", 5));
  EXPECT_EQ(field.find_first_not_of('\0', 4), std::string::npos);
}

// Random 12-move openings in the list format.
std::string openingList(std::mt19937& rng, int count) {
  std::string list;
  while (count > 0) {
    std::vector<int> played;
    GameBoard b = devtest::randomBoard(rng, 16, &played);
    // The start position has 4 discs and each move adds one, so 12 moves must give 16 discs. A
    // game that stopped early is dropped without lowering count, and the loop draws another. Each
    // accepted opening is thus 24 characters, which lets the tests cut the list at multiples of 24
    // without separators.
    if (played.size() != 12 || countDiscs(b).white + countDiscs(b).black != 16) continue;
    for (int sq : played) list += squareName(sq);
    --count;
  }
  return list;
}

// One pair as read from the file. The fifth line is also kept as text, because scanning its two
// counts would not check the "(Distinct ...)" ending.
struct ParsedPair {
  std::string firstMoves, secondMoves;
  DiscCount first, second;
  std::string fifthLine;
};

// Reads the pairs of "tourney.txt" back; the summary is what follows.
std::vector<ParsedPair> parsePairs(const std::string& text, std::string& rest) {
  std::vector<ParsedPair> pairs;
  size_t at = 0;
  // Returns the text up to and including the newline. It shares the position `at` with field()
  // below, so the two must be called in the order in which the lines stand in the file.
  auto line = [&]() {
    size_t end = text.find('\n', at);
    std::string l = text.substr(at, end - at + 1);
    at = end + 1;
    return l;
  };
  auto field = [&]() {
    // The move field is read by its fixed width, not up to a newline, and then cut at the first
    // NUL of its padding. A full game of 60 moves has no padding and keeps all 120 characters.
    std::string f = text.substr(at, 120);
    at += 120;
    EXPECT_EQ(text[at], '\n');
    ++at;
    return f.substr(0, f.find('\0'));
  };
  // Stops at the first text that is not a game header, so the summary is left for rest. The
  // counter also checks that pairs are numbered from 1 without gaps.
  for (int i = 1; at < text.size() && text.compare(at, 7, "Game # ") == 0; ++i) {
    EXPECT_EQ(line(), "Game # " + std::to_string(i) + " \n");
    ParsedPair p;
    p.firstMoves = field();
    std::string l3 = line();
    EXPECT_EQ(std::sscanf(l3.c_str(), "P1Black: %d P2White: %d", &p.first.black, &p.first.white),
              2);
    p.secondMoves = field();
    p.fifthLine = line();
    EXPECT_EQ(std::sscanf(p.fifthLine.c_str(), "P1White: %d P2Black: %d", &p.second.white,
                          &p.second.black),
              2);
    EXPECT_EQ(line(), "\n");
    pairs.push_back(p);
  }
  rest = text.substr(at);
  return pairs;
}

// Plays a move string from the start; the final board, or nothing when a
// move is illegal.
std::optional<GameBoard> replay(const std::string& moves) {
  GameBoard b = initialBoard();
  for (size_t i = 0; i + 1 < moves.size(); i += 2) {
    int sq = parseSquare(moves.substr(i, 2));
    // The test for a negative square comes first, so a name that does not parse never reaches
    // applyMove. Squares are numbered row by row: sq % 8 is the column and sq / 8 the row.
    if (sq < 0 || applyMove(sq % 8, sq / 8, b, nullptr) != 1) return std::nullopt;
  }
  return b;
}

// The engine tables are set up once for the suite, while each test gets its own directory and
// engine context, with the random generator seeded alike, so no test depends on what another one
// played.
class TournamentRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { devtest::initTablesOnly(); }
  void SetUp() override {
    ctx = std::make_unique<EngineContext>();
    ctx->table.allocateTable(0);
    ctx->eval.random.seedRandom(77);
  }
  TournamentJob::Options options(int pairs, int depth) {
    TournamentJob::Options o;
    o.directory = dir.str();
    o.pairs = pairs;
    o.levelDepth = depth;
    o.endgameDepth = depth;
    return o;
  }
  ScratchDir dir;
  std::unique_ptr<EngineContext> ctx;
  Settings settings;
};

TEST_F(TournamentRun, PairsFromTheOpeningListAreWrittenAndTallied) {
  std::mt19937 rng(1);
  const std::string list = openingList(rng, 3);
  devtest::writeFile(dir.file("outBoards.txt"), list);
  std::vector<int> counters;
  ToolDisplay display;
  display.showCounter = [&](int i) { counters.push_back(i); };
  TournamentJob job(*ctx, settings, options(3, 2), display);
  // step() works for about the given time and returns true while there is more to do, so the empty
  // loop drives the job to its end.
  while (job.step(std::chrono::milliseconds(5))) {
  }
  EXPECT_EQ(job.outcome(), TournamentJob::Outcome::Finished);
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(ctx->eval.samplingMode);  // on only while the job's games are searched

  std::string summary;
  std::vector<ParsedPair> pairs = parsePairs(devtest::readFile(dir.file("tourney.txt")), summary);
  ASSERT_EQ(pairs.size(), 3u);
  TournamentTally tally;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const ParsedPair& p = pairs[i];
    const std::string opening = list.substr(24 * i, 24);
    for (const std::string* moves : {&p.firstMoves, &p.secondMoves}) {
      EXPECT_EQ(moves->substr(0, 24), opening) << i;
      std::optional<GameBoard> end = replay(*moves);
      ASSERT_TRUE(end.has_value()) << *moves;
      EXPECT_TRUE(isGameOver(*end)) << *moves;
      // The loop runs over the addresses of the two move strings, so comparing pointers tells
      // which game's counts belong to this replay.
      const DiscCount& d = moves == &p.firstMoves ? p.first : p.second;
      EXPECT_EQ(countDiscs(*end).white, d.white);
      EXPECT_EQ(countDiscs(*end).black, d.black);
    }
    EXPECT_EQ(p.fifthLine, secondGameLine(p.first, p.second));
    // This tally is built from the file's counts alone, so the checks below compare what was
    // written with what the job counted itself.
    addPair(tally, p.first, p.second);
  }
  EXPECT_EQ(summary, tournamentSummary(tally));
  EXPECT_EQ(job.tally().p1Wins, tally.p1Wins);
  EXPECT_EQ(job.tally().distinctPairs, tally.distinctPairs);
  EXPECT_EQ(tally.ties(), 6 - tally.p1Wins - tally.p2Wins);

  // Sampled positions went to the sample files of their disc ranges.
  for (int f = 0; f < kSampleFileCount; ++f) {
    const std::string bytes = devtest::readFile(dir.file(kSampleFiles[f].name));
    // Records are 19 bytes long. This has to stop the test on a partial record, since the loop
    // below would read past the end of the bytes. An empty file passes with no records to check.
    ASSERT_EQ(bytes.size() % 19, 0u);
    for (size_t r = 0; r < bytes.size(); r += 19) {
      EXPECT_EQ(static_cast<uint8_t>(bytes[r + 18]), 63);
      const int discs = static_cast<uint8_t>(bytes[r + 16]);
      EXPECT_GE(discs, kSampleFiles[f].minDiscs);
      EXPECT_LE(discs, kSampleFiles[f].maxDiscs);
    }
  }
}

TEST_F(TournamentRun, MissingOpeningListStopsAfterTheFirstHeader) {
  // The old text must be gone afterwards, which shows that a new run replaces the file and does
  // not append to it.
  devtest::writeFile(dir.file("tourney.txt"), "an old tournament");
  TournamentJob job(*ctx, settings, options(820, 2), ToolDisplay{});
  EXPECT_FALSE(job.step(std::chrono::milliseconds(50)));
  EXPECT_EQ(job.outcome(), TournamentJob::Outcome::OpeningsMissing);
  // The first header is already in the file when the list turns out to be missing, and no summary
  // follows it.
  EXPECT_EQ(devtest::readFile(dir.file("tourney.txt")), "Game # 1 \n");
  EXPECT_EQ(job.tally().pairsPlayed, 0);
}

TEST_F(TournamentRun, ShortListAndInterruptionEndWithTheTallySoFar) {
  std::mt19937 rng(2);
  devtest::writeFile(dir.file("outBoards.txt"), openingList(rng, 1));
  TournamentJob shortList(*ctx, settings, options(3, 1), ToolDisplay{});
  shortList.runToEnd();
  EXPECT_EQ(shortList.outcome(), TournamentJob::Outcome::ListEnded);
  EXPECT_EQ(shortList.tally().pairsPlayed, 1);
  std::string summary;
  std::vector<ParsedPair> pairs = parsePairs(devtest::readFile(dir.file("tourney.txt")), summary);
  EXPECT_EQ(pairs.size(), 1u);
  // Unlike a missing list, a list that runs out leaves no header for the pair that could not
  // start; one would stand before the summary and break the parsing above.
  EXPECT_EQ(summary, tournamentSummary(shortList.tally()));

  devtest::writeFile(dir.file("outBoards.txt"), openingList(rng, 3));
  int pairsDone = 0;
  ToolDisplay display;
  display.showCounter = [&](int i) { pairsDone = i; };
  TournamentJob job(*ctx, settings, options(3, 1), display);
  // A budget of zero keeps each step as small as possible, so the loop can stop right when the
  // counter reports the first pair.
  while (pairsDone < 1 && job.step(std::chrono::milliseconds(0))) {
  }
  // Must return true: the job has to be inside the second pair for the interruption to have an
  // unfinished pair to drop.
  ASSERT_TRUE(job.step(std::chrono::milliseconds(0)));  // one move into the second pair
  job.interrupt();
  EXPECT_EQ(job.outcome(), TournamentJob::Outcome::Interrupted);
  EXPECT_FALSE(job.step(std::chrono::milliseconds(10)));
  pairs = parsePairs(devtest::readFile(dir.file("tourney.txt")), summary);
  EXPECT_EQ(pairs.size(), 1u);  // the unfinished pair is not written
  TournamentTally one;
  addPair(one, pairs[0].first, pairs[0].second);
  // The summary still closes the file after an interruption and counts just the finished pair.
  EXPECT_EQ(summary, tournamentSummary(one));
}

}  // namespace
}  // namespace vantel
