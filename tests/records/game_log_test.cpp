// Game log entries: prefix and result by play mode and disc counts, the
// exact bytes with the zero-padded move field, and appending to the file.
#include <gtest/gtest.h>

#include <string>

#include "tests/records/records_test_util.h"
#include "ui/game_log_commands.h"

namespace vantel {
namespace {

// Puts the black discs on the first squares and the white ones right after them, so black + white
// must not exceed 64: element 64 is the side to move. The position need not be reachable in play,
// as the tests use only its counts.
GameBoard boardWith(int black, int white) {
  GameBoard b;
  for (int sq = 0; sq < black; ++sq) b[sq] = kBlack;
  for (int sq = black; sq < black + white; ++sq) b[sq] = kWhite;
  b[64] = kBlack;
  return b;
}

TEST(GameLog, PrefixAndResultByModeAndCounts) {
  struct Case {
    PlayMode mode;
    int black, white;
    std::string head;
  };
  // Black's count comes first in every mode. With the computer playing one colour, the result is
  // told from its side, so 28 - 36 is a loss as Black and a win as White. The self-play and
  // computer-off rows expect "loss" whichever colour has more discs.
  const Case cases[] = {
      {PlayMode::ComputerBlack, 36, 28, "B  (win) 36 - 28 \n"},
      {PlayMode::ComputerBlack, 28, 36, "B  (loss) 28 - 36 \n"},
      {PlayMode::ComputerWhite, 28, 36, "W  (win) 28 - 36 \n"},
      {PlayMode::ComputerWhite, 36, 28, "W  (loss) 36 - 28 \n"},
      {PlayMode::ComputerWhite, 32, 32, "W  (draw) 32 - 32 \n"},
      {PlayMode::SelfPlay, 40, 20, "S  (loss) 40 - 20 \n"},
      {PlayMode::SelfPlay, 20, 40, "S  (loss) 20 - 40 \n"},
      {PlayMode::ComputerOff, 50, 14, " (loss) 50 - 14 \n"},
      {PlayMode::ComputerOff, 14, 50, " (loss) 14 - 50 \n"},
      {PlayMode::ComputerAnalyzes, 30, 30, " (draw) 30 - 30 \n"},
  };
  for (const Case& c : cases) {
    std::string entry = gameLogEntry(boardWith(c.black, c.white), MoveList{}, c.mode);
    EXPECT_EQ(entry.substr(0, c.head.size()), c.head);
    // The move field takes 120 bytes even for an empty move list, and two newlines follow: the
    // first case gives 18 + 120 + 2 = 140 bytes.
    EXPECT_EQ(entry.size(), c.head.size() + 120 + 2);
  }
}

TEST(GameLog, ExactEntryWithTheMoveField) {
  std::vector<int> game = testing_records::randomGame(77);
  MoveList moves = testing_records::moveListOf(game, 10);  // all moves, not only up to n
  std::string field = testing_records::movesText(game);
  // Pads with zero bytes, not spaces: a game of 58 moves has 116 characters and gets 4 of them.
  field.resize(120, '\0');
  std::string expected = "B  (win) 36 - 28 \n" + field + "\n\n";
  EXPECT_EQ(gameLogEntry(boardWith(36, 28), moves, PlayMode::ComputerBlack), expected);
}

TEST(GameLog, AppendsEntriesAndIsSilentWhenTheFileCannotBeOpened) {
  testing_records::ScratchDir dir("game_log");
  std::string path = dir.file("gamelog.txt");
  CurrentGame game;
  game.board = boardWith(33, 31);
  game.moves = testing_records::moveListOf(testing_records::randomGame(3));
  std::vector<std::string> shown;
  RecordUi ui;
  ui.showInfoText = [&](const std::string& t) { shown.push_back(t); };
  // Both calls write to the same path, so the second must add to the file and not replace it.
  ASSERT_TRUE(logGame(game, PlayMode::ComputerWhite, ui, path));
  ASSERT_TRUE(logGame(game, PlayMode::SelfPlay, ui, path));
  std::string one = gameLogEntry(game.board, game.moves, PlayMode::ComputerWhite);
  std::string two = gameLogEntry(game.board, game.moves, PlayMode::SelfPlay);
  EXPECT_EQ(testing_records::readBytes(path), one + two);
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Added Game to gamelog.txt", "Added Game to gamelog.txt"}));

  // Emptied so that the last check sees only messages from the failing call, whose folder does not
  // exist.
  shown.clear();
  EXPECT_FALSE(logGame(game, PlayMode::ComputerWhite, ui, dir.file("missing-dir/gamelog.txt")));
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace vantel
