// vantel-cli explore: the tab-separated move table and game list of a folder
// of WTHOR files, the same as a plain replay; the index kept in
// $XDG_CACHE_HOME/vantel and used again; a damaged game file (good games
// used, damage on stderr, exit 1); bad MOVES and usage errors (exit 2).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "explorer_test_util.h"
#include "tests/search/cli_run.h"

namespace vantel {
namespace {

using test::kCli;
using testing_records::readBytes;
using testing_records::ScratchDir;
using testing_records::writeBytes;

struct ExploreRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CliExplore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
    testing_explorer::makeFolder(folder_);
  }

  ExploreRun explore(const std::string& args) {
    const std::string errPath = dir_.file("err.txt");
    test::CommandRun r = test::runShell("XDG_CACHE_HOME='" + dir_.file("cache") + "' " + kCli +
                                        " explore " + args + " 2>'" + errPath + "'");
    return {r.exitCode, r.out, readBytes(errPath)};
  }

  ScratchDir dir_{"cli_explore"};
  std::string folder_ = dir_.file("games");
};

TEST_F(CliExplore, PrintsTheMovesAndGamesOfAPlainReplay) {
  const ExploreRun start = explore("'" + folder_ + "'");
  EXPECT_EQ(start.exitCode, 0) << start.err;
  {
    const auto plain = testing_explorer::plainCount(folder_, initialBoard());
    ASSERT_EQ(plain.moves.size(), 1u);
    const ExplorerMove& m = plain.moves.begin()->second;
    char line[128];
    std::snprintf(line, sizeof line, "d3\t549\t%u\t%u\t%u\t%.2f\n", m.blackWins, m.draws,
                  m.whiteWins, m.averageBlackDiscs());
    EXPECT_EQ(start.out, line);
  }
  EXPECT_NE(start.err.find("building the explorer index"), std::string::npos);
  const std::string idx = dir_.file("cache") + "/vantel";
  ASSERT_TRUE(std::filesystem::is_directory(idx));

  // Used again without building; moves in the orientation asked (F5D6 is
  // read in any letter case, e6f4 is its reflection).
  for (const char* moves : {"F5D6", "e6f4", "f5d6c4d3c3"}) {
    const ExploreRun r = explore("'" + folder_ + "' " + moves);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("building"), std::string::npos) << r.err;
    const auto plain =
        testing_explorer::plainCount(folder_, *explorerPositionAfter(*parseMoveString(moves)));
    std::vector<std::pair<uint32_t, int>> order;
    for (const auto& [sq, m] : plain.moves) order.push_back({m.games, sq});
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string expected;
    for (const auto& [games, sq] : order) {
      const ExplorerMove& m = plain.moves.at(sq);
      char avg[32];
      std::snprintf(avg, sizeof avg, "%.2f", m.averageBlackDiscs());
      expected += squareName(sq) + '\t' + std::to_string(games) + '\t' +
                  std::to_string(m.blackWins) + '\t' + std::to_string(m.draws) + '\t' +
                  std::to_string(m.whiteWins) + '\t' + avg + '\n';
    }
    EXPECT_EQ(r.out, expected) << moves;
  }

  // --games: number, year, players ("?" unknown), Black's discs.
  const ExploreRun games = explore("'" + folder_ + "' f5d6c3d3c4f4 --games");
  EXPECT_EQ(games.exitCode, 0);
  const auto plain = testing_explorer::plainCount(
      folder_, *explorerPositionAfter(*parseMoveString("f5d6c3d3c4f4")));
  size_t lines = 0;
  for (char c : games.out) lines += c == '\n';
  EXPECT_EQ(lines, plain.games.size());
  ASSERT_FALSE(plain.games.empty());
  EXPECT_EQ(games.out.substr(0, games.out.find('\t')), std::to_string(plain.games[0]));
  // A sample game by its own opening: its year and players' names.
  const WthorGame first = readWthorFile(folder_ + "/sample_2017.wtb").games[0];
  std::string opening;
  for (size_t i = 0; i < 12; ++i) opening += squareName(first.moves[i]);
  const ExploreRun sample = explore("'" + folder_ + "' " + opening + " --games");
  EXPECT_NE(sample.out.find("\t2017\t" + first.blackName + '\t' + first.whiteName + '\t' +
                            std::to_string(first.blackDiscs) + '\n'),
            std::string::npos)
      << sample.out;
}

TEST_F(CliExplore, DamagedFileIsReportedWithExitOne) {
  const std::string good = readBytes(folder_ + "/random_1990.wtb");
  writeBytes(folder_ + "/random_1990.wtb", good.substr(0, 16 + 68 * 10 + 30));
  for (int run = 0; run < 2; ++run) {  // built, then from the kept index
    const ExploreRun r = explore("'" + folder_ + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.substr(0, 7), "d3\t259\t");
    EXPECT_NE(r.err.find("random_1990.wtb"), std::string::npos) << r.err;
  }
}

TEST_F(CliExplore, BadMovesAndUsageErrorsExitTwo) {
  for (const char* args : {"f5d6zz", "f5f5", "a1", "f5d6c3 f4", "--frobnicate"}) {
    const ExploreRun r = explore("'" + folder_ + "' " + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    EXPECT_NE(r.err.find("usage"), std::string::npos) << args;
  }
  EXPECT_EQ(explore("").exitCode, 2);
  const std::string nowhere = dir_.file("nowhere");
  EXPECT_EQ(explore("'" + nowhere + "'").exitCode, 1);
}

}  // namespace
}  // namespace vantel
