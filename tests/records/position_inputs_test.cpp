// The o-x clipboard position and the opening records of "outBoards.txt".
#include "records/position_inputs.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/records/records_test_util.h"
#include "ui/position_commands.h"

namespace vantel {
namespace {

using testing_records::moveListOf;
using testing_records::movesText;
using testing_records::randomGame;

// Checks two ways a game can start from outside text: a board read from at least 66 characters,
// and a twelve-move opening picked by number out of a list. Each is tested first as a function on
// plain strings (parseOxPosition, findOpeningRecord), then through the command around it
// (readOxPosition, loadOpeningRecord), which changes a CurrentGame and reports through RecordUi
// callbacks. The tests set just the callbacks they count or record. The openings come from seeded
// random games, so the expected squares are built by the same code that writes the text.
TEST(OxPosition, ParsesSquaresAndSideToMove) {
  struct Case {
    std::string text;
    bool ok;
    int side;
  };
  std::string dashes(64, '-');
  std::vector<Case> cases = {
      {dashes + " X", true, kBlack},
      {dashes + " O", true, kWhite},
      {dashes + " o", true, kBlack},  // only a capital O means white
      {dashes + "??trailing text", true, kBlack},
      {dashes + " ", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    auto board = parseOxPosition(c.text);
    ASSERT_EQ(board.has_value(), c.ok) << c.text;
    // A refused text has no board, so the side 0 in those cases is a filler that is not compared.
    if (!board) continue;
    EXPECT_EQ(countDiscs(*board).white + countDiscs(*board).black, 0);
    EXPECT_EQ(board->sideToMove(), c.side);
  }
  std::string text(66, '.');
  text[0] = 'O';   // a1
  text[7] = 'X';   // h1
  text[56] = 'x';  // lower case: empty
  text[63] = 'X';  // h8
  auto board = parseOxPosition(text);
  ASSERT_TRUE(board);
  EXPECT_EQ((*board)[0], kWhite);
  EXPECT_EQ((*board)[7], kBlack);
  EXPECT_EQ((*board)[56], kEmpty);
  EXPECT_EQ((*board)[63], kBlack);
  // The window's o-x reading stays lenient where OBF is strict: a G is an
  // empty square here.
  std::string damagedObf = std::string(64, 'X') + " O";
  damagedObf[5] = 'G';
  board = parseOxPosition(damagedObf);
  ASSERT_TRUE(board);
  EXPECT_EQ((*board)[5], kEmpty);
  // The neighbour shows that an odd character still takes up its own square and does not shift the
  // others.
  EXPECT_EQ((*board)[4], kBlack);
  EXPECT_EQ(board->sideToMove(), kWhite);
}

TEST(OxPosition, ReadCommand) {
  CurrentGame game;
  game.moves = moveListOf(randomGame(2, 20), 20);
  // Starts away from 1 so that the reset is visible.
  ClipboardTranscriptState state{5};
  std::vector<std::string> shown;
  int redraws = 0;
  RecordUi ui;
  ui.showInfoText = [&](const std::string& t) { shown.push_back(t); };
  ui.redrawBoard = [&] { ++redraws; };

  // nullopt stands for a clipboard without text. The transcript number goes back to 1 even though
  // nothing is read, and the game stays at move 20.
  OxReadOutcome none = readOxPosition(game, state, std::nullopt, ui);
  EXPECT_FALSE(none.read);
  EXPECT_EQ(state.transcriptNumber, 1);
  EXPECT_EQ(game.moves.current(), 20);

  // The first read left this at 1, so it is moved away again to make the next reset visible.
  state.transcriptNumber = 3;
  // One character short of the 66 needed.
  OxReadOutcome shortText = readOxPosition(game, state, std::string(65, 'X'), ui);
  EXPECT_FALSE(shortText.read);
  EXPECT_EQ(state.transcriptNumber, 1);
  EXPECT_EQ(game.moves.current(), 20);
  EXPECT_EQ(game.board, initialBoard());

  std::string text = std::string(64, '-') + " X";
  text[0] = 'O';
  text[9] = 'X';
  OxReadOutcome read = readOxPosition(game, state, text, ui);
  EXPECT_TRUE(read.read);
  EXPECT_EQ(game.board[0], kWhite);
  EXPECT_EQ(game.board[9], kBlack);
  EXPECT_EQ(game.board.sideToMove(), kBlack);
  // The position becomes the new start of the game, and the twenty old moves are dropped because
  // they do not belong to it.
  EXPECT_EQ(game.startBoard, game.board);
  EXPECT_EQ(game.moves.current(), 0);
  EXPECT_EQ(game.moves.recordedLength(), 0);
  std::vector<std::string> expected = {"No text data found on Clipboard",
                                       "No Position Found: an o-x position needs 66 characters.",
                                       "Position Read."};
  // Each of the three reads shows one message and redraws once, the failed ones included.
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(redraws, 3);
}

// A record is twelve moves of two characters, 24 in all. randomGame stops early when the side to
// move has no legal move, so new seeds must be ones that reach twelve.
std::vector<std::vector<int>> threeOpenings() {
  return {randomGame(101, 12), randomGame(202, 12), randomGame(303, 12)};
}

TEST(OpeningRecords, FindByNumber) {
  auto openings = threeOpenings();
  // The same records with and without line ends must give the same answers: record 2 starts at
  // byte 24 in one text and at byte 26 in the other.
  std::string packed, lines;
  for (const auto& o : openings) {
    packed += movesText(o);
    lines += movesText(o) + "\r\n";
  }
  for (const std::string& contents : {packed, lines}) {
    for (int k = 1; k <= 3; ++k) {
      OpeningRecord r = findOpeningRecord(contents, k);
      ASSERT_EQ(r.status, OpeningRecordStatus::Loaded) << k;
      EXPECT_EQ(std::vector<int>(r.squares.begin(), r.squares.end()),
                openings[static_cast<size_t>(k - 1)]);
    }
    // Record numbers start at 1, so with three records 4, 0 and -3 are all outside the list.
    EXPECT_EQ(findOpeningRecord(contents, 4).status, OpeningRecordStatus::NoSuchRecord);
    EXPECT_EQ(findOpeningRecord(contents, 0).status, OpeningRecordStatus::NoSuchRecord);
    EXPECT_EQ(findOpeningRecord(contents, -3).status, OpeningRecordStatus::NoSuchRecord);
  }
  // A partial last record is no record.
  EXPECT_EQ(findOpeningRecord(packed + "f5d6c3", 4).status, OpeningRecordStatus::NoSuchRecord);
  // An illegal or malformed record is refused.
  std::string illegal = movesText(openings[0]);
  // Overwrites the second move, characters 2 and 3. The corner a1 cannot be legal after a single
  // move.
  illegal.replace(2, 2, "a1");
  EXPECT_EQ(findOpeningRecord(illegal, 1).status, OpeningRecordStatus::BadRecord);
  std::string capitals = movesText(openings[0]);
  capitals[0] = 'F';
  EXPECT_EQ(findOpeningRecord(capitals, 1).status, OpeningRecordStatus::BadRecord);
  // Long enough for a record, so the answer is a bad record and not a missing one.
  EXPECT_EQ(findOpeningRecord(std::string(24, '9'), 1).status, OpeningRecordStatus::BadRecord);
}

TEST(OpeningRecords, LoadSetsUpTheGame) {
  testing_records::ScratchDir dir("opening_records");
  std::string path = dir.file("outBoards.txt");
  auto openings = threeOpenings();
  std::string packed;
  for (const auto& o : openings) packed += movesText(o);
  testing_records::writeBytes(path, packed);

  int resets = 0;
  std::vector<std::string> shown;
  RecordUi ui;
  ui.resetGame = [&] { ++resets; };
  ui.showInfoText = [&](const std::string& t) { shown.push_back(t); };
  CurrentGame game;
  // A longer game is in place first, so the move number 12 below shows that it was replaced.
  game.moves = moveListOf(randomGame(9), 40);
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(loadOpeningRecord(game, k, ui, path), OpeningRecordStatus::Loaded);
    EXPECT_EQ(game.moves.current(), 12);
    EXPECT_EQ(recordedSquares(game.moves), openings[static_cast<size_t>(k - 1)]);
  }
  EXPECT_EQ(resets, 3);

  // A failed load must leave the moves alone and must not call resetGame, so the record has to be
  // found and checked before the reset.
  MoveList before = game.moves;
  EXPECT_EQ(loadOpeningRecord(game, 4, ui, path), OpeningRecordStatus::NoSuchRecord);
  EXPECT_EQ(game.moves, before);
  EXPECT_EQ(resets, 3);
  EXPECT_EQ(shown.back(), "No opening record 4 in " + path);
  EXPECT_EQ(loadOpeningRecord(game, 1, ui, dir.file("missing.txt")),
            OpeningRecordStatus::FileMissing);
  EXPECT_EQ(game.moves, before);
}

}  // namespace
}  // namespace vantel
