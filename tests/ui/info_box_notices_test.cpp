// What the info box tells the person beyond the described texts: who passed
// when a side has no move (in every play mode, for the person and for the
// computer), and opening names whose squares are those of the game as it is
// played rather than of the list's orientation.
#include <random>
#include <string>
#include <vector>

#include "engine/book/openings.h"
#include "records/record_common.h"
#include "tests/ui/ui_harness.h"

namespace vantel::testing {
namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class InfoBoxNotices : public UiHarness {
 protected:
  void SetUp() override {
    UiHarness::SetUp();
    platform.command(51);  // 1 ply
  }
  void TearDown() override {
    openingNames().clear();
    UiHarness::TearDown();
  }

  void clickRandomMove(std::mt19937& rng) {
    std::vector<int> legal;
    for (int s = 0; s < 64; ++s)
      if (isLegalMove(s % 8, s / 8, app->game.board, app->game.board.sideToMove()))
        legal.push_back(s);
    ASSERT_FALSE(legal.empty());
    click(legal[rng() % legal.size()]);
  }

  // The passes of the recorded game: for each, the side that passed.
  std::vector<int> passesOfTheGame() {
    std::vector<int> passes;
    GameBoard board = app->game.startBoard;
    for (int k = 1; k <= recorded(); ++k) {
      const int mover = board.sideToMove();
      const int s = app->game.moves.squareAt(k);
      EXPECT_EQ(applyMove(s % 8, s / 8, board, nullptr), 1);
      if (board.sideToMove() == mover && countLegalMoves(board, mover) > 0)
        passes.push_back(3 - mover);
    }
    return passes;
  }
  // The pass notices the info box showed, in order.
  std::vector<int> passNoticesShown(size_t from) {
    std::vector<int> shown;
    const std::vector<std::string> texts = platform.panelTextsOf(ids::kInfoBox);
    for (size_t i = from; i < texts.size(); ++i) {
      const std::string& t = texts[i];
      if (endsWith(t, kBlackPassesText)) shown.push_back(kBlack);
      if (endsWith(t, kWhitePassesText)) shown.push_back(kWhite);
    }
    return shown;
  }
  // A position from random play where the side to move has a move after
  // which the other side must pass; `move` receives it.
  std::string positionBeforeAPass(uint32_t seed, int& move) {
    std::mt19937 rng(seed);
    for (;;) {
      GameBoard board = initialBoard();
      for (;;) {
        const int side = board.sideToMove();
        std::vector<int> legal;
        for (int s = 0; s < 64; ++s)
          if (isLegalMove(s % 8, s / 8, board, side)) legal.push_back(s);
        if (legal.empty()) break;
        for (int s : legal) {
          GameBoard after = board;
          applyMove(s % 8, s / 8, after, nullptr);
          if (after.sideToMove() == side && countLegalMoves(after, side) > 0) {
            move = s;
            return boardToObf(board);
          }
        }
        const int s = legal[rng() % legal.size()];
        applyMove(s % 8, s / 8, board, nullptr);
      }
    }
  }
};

TEST_F(InfoBoxNotices, ThePersonsMoveThatLeavesTheOtherSideWithoutAMoveNamesThePass) {
  for (PlayMode mode : {PlayMode::ComputerOff, PlayMode::ComputerWhite, PlayMode::ComputerBlack}) {
    SCOPED_TRACE(static_cast<int>(mode));
    int move = -1;
    startFrom(positionBeforeAPass(static_cast<uint32_t>(mode) + 1, move));
    const int person = app->game.board.sideToMove();
    // The computer, if any, plays the side that will have to pass.
    if (mode != PlayMode::ComputerOff)
      platform.command(person == kBlack ? ids::kComputerWhite : ids::kComputerBlack);
    ASSERT_TRUE(settle());
    click(move);
    ASSERT_EQ(recorded(), 1);
    const int threads = platform.threadsStarted();
    tick();
    EXPECT_EQ(info(), person == kBlack ? kWhitePassesText : kBlackPassesText);
    // The same side plays again; the computer does not start.
    EXPECT_EQ(app->game.board.sideToMove(), person);
    ASSERT_TRUE(settle());
    EXPECT_EQ(platform.threadsStarted(), threads);
    EXPECT_EQ(info(), person == kBlack ? kWhitePassesText : kBlackPassesText);
    // The next move takes the notice away.
    for (int s = 0; s < 64; ++s) {
      if (isLegalMove(s % 8, s / 8, app->game.board, person)) {
        click(s);
        break;
      }
    }
    ASSERT_EQ(recorded(), 2);
    tick();
    EXPECT_EQ(info().find("passes"), std::string::npos) << info();
    platform.command(ids::kComputerOff);
  }
}

TEST_F(InfoBoxNotices, EveryPassOfWholeGamesIsNamedOnceInEveryMode) {
  // The person plays random moves where it is the person's turn; the
  // computer plays the other side, both sides, or none.
  std::mt19937 rng(5);
  for (PlayMode mode : {PlayMode::ComputerOff, PlayMode::ComputerWhite, PlayMode::ComputerBlack,
                        PlayMode::SelfPlay}) {
    SCOPED_TRACE(static_cast<int>(mode));
    int passesSeen = 0;
    for (int game = 0; game < 12 && passesSeen < 2; ++game) {
      // A random opening by hand, so that the computer's games differ.
      platform.command(ids::kComputerOff);
      platform.command(ids::kNewGame);
      const size_t from = platform.panelTextsOf(ids::kInfoBox).size();
      for (int k = 0; k < 4; ++k) clickRandomMove(rng);
      platform.command(ids::kComputerWhite - 1 + static_cast<int>(mode));
      ASSERT_TRUE(settle());
      while (!app->game.gameOver) {
        clickRandomMove(rng);
        ASSERT_TRUE(settle());
      }
      const std::vector<int> passes = passesOfTheGame();
      passesSeen += static_cast<int>(passes.size());
      EXPECT_EQ(passNoticesShown(from), passes) << movesText();
    }
    EXPECT_GE(passesSeen, 1);
  }
}

TEST_F(InfoBoxNotices, OpeningNamesShowTheSquaresOfTheGameAsPlayed) {
  ASSERT_TRUE(loadOpenings(openingNames(), VANTEL_DATA_DIR "/openings.txt"));
  platform.command(ids::kComputerOff);
  struct Case {
    const char* moves;
    const char* name;
  } cases[] = {
      {"f5f6e6d6", "Diagonal: e6 d6"}, {"f5f6e6f4", "Diagonal: e6 f4"},
      {"d3c3c4e3", "Diagonal: c4 e3"}, {"f5d6c3d3c4f4", "Tiger: f4"},
      {"c4e3f6e6f5c5", "Tiger: c5"},
  };
  for (const Case& c : cases) {
    platform.command(ids::kNewGame);
    tick();
    const std::string moves = c.moves;
    for (size_t i = 0; i < moves.size(); i += 2) {
      click(moves.substr(i, 2));
      ASSERT_TRUE(settle());
    }
    ASSERT_EQ(movesText(), moves);
    EXPECT_TRUE(endsWith(info(), std::string("Opening: \r\n ") + c.name))
        << c.moves << ": " << info();
  }
}

}  // namespace
}  // namespace vantel::testing
