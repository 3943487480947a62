// GGF in the Export, Import, Paste and Next commands: the format follows the
// extension or the clipboard text, set-up boards come back as they were, and
// a bad GGF text changes nothing of the current game.
#include "ui/ggf_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/ggf.h"
#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

using testing_records::moveListOf;
using testing_records::randomGame;
using testing_records::ScratchDir;

// Stands in for the window: each callback logs a word in `calls`, so a test can check which UI
// steps ran and in what order. The lambdas capture `this`, so the UiLog must outlive the RecordUi
// it hands out.
struct UiLog {
  std::vector<std::string> calls;
  // May stay null; a reset is then only logged and clears nothing.
  CurrentGame* game = nullptr;
  RecordUi ui() {
    RecordUi u;
    u.resetGame = [this] {
      calls.push_back("reset");
      // Clears the start board, moves and names, but leaves the comments and the clock as they
      // are.
      if (game) {
        game->startBoard = initialBoard();
        game->moves = MoveList{};
        game->blackName.set("");
        game->whiteName.set("");
      }
    };
    u.replayToCurrentMove = [this] { calls.push_back("replay"); };
    u.redrawBoard = [this] { calls.push_back("redraw"); };
    u.showInfoText = [this](const std::string& t) { calls.push_back("info:" + t); };
    u.showPlayerNames = [this] { calls.push_back("names"); };
    return u;
  }
};

// A set-up board where Black must pass first: White has the only moves.
GameBoard passFirstBoard() {
  GameBoard b{};
  // a1 is White, b1 and a2 are Black. White can take b1 from c1 or a2 from a3, while Black has no
  // White disc it can enclose, a1 being a corner.
  b[0] = kWhite;
  b[1] = kBlack;
  b[8] = kBlack;
  // Entry 64, after the 64 squares, holds the side to move.
  b[64] = kBlack;
  return b;
}

// The same start and moves; a start whose side to move must pass comes back
// with the other side to move, which is how the program's replay plays it.
void expectSameGame(const CurrentGame& read, const CurrentGame& written) {
  GameBoard start = written.startBoard;
  // For passFirstBoard() Black has no move, so the expected start has White to move; other boards
  // are compared unchanged.
  if (countLegalMoves(start, start.sideToMove()) == 0)
    start[64] = static_cast<uint8_t>(opponent(start.sideToMove()));
  EXPECT_EQ(read.startBoard, start);
  EXPECT_EQ(recordedSquares(read.moves), recordedSquares(written.moves));
}

TEST(GgfCommands, ExportThenImportGivesTheGameBackForBothFormats) {
  ScratchDir dir("ggf_commands");
  struct Case {
    // The extension picks the format: the upper-case one must count as GGF too, and .txt takes the
    // other path.
    const char* file;
    GameBoard start;
    std::vector<int> squares;
  };
  std::vector<int> full = randomGame(12);
  const Case cases[] = {
      {"full.ggf", initialBoard(), full},
      {"FULL.GGF", initialBoard(), std::vector<int>(full.begin(), full.begin() + 23)},
      {"setup.ggf", passFirstBoard(), {squareOf(2, 0)}},  // White's c1 after Black's pass
      {"full.txt", initialBoard(), full},
  };
  for (const Case& c : cases) {
    CurrentGame source;
    source.startBoard = c.start;
    source.moves = moveListOf(c.squares, 5);
    source.blackName.set("Ann");
    source.whiteName.set("Bob");
    UiLog out;
    // An empty message means the export had nothing to report, such as a move it had to stop at.
    EXPECT_TRUE(exportGameFile(source, dir.file(c.file), out.ui()).message.empty()) << c.file;

    CurrentGame target;
    target.comments[0].set("old");
    UiLog in;
    // With the target attached, the reset really clears its names, so the names checked below must
    // have been set after it.
    in.game = &target;
    CommandOutcome r = importGameFile(target, dir.file(c.file), in.ui());
    EXPECT_TRUE(r.changed) << c.file;
    expectSameGame(target, source);
    EXPECT_EQ(target.moves.current(), 0);
    if (isGgfPath(c.file)) {
      EXPECT_EQ(target.blackName.str(), "Ann");
      EXPECT_EQ(target.whiteName.str(), "Bob");
      // The order matters: a reset after the names were set would wipe them, and the redraw comes
      // once the replay is done.
      std::vector<std::string> expected = {"reset", "names", "info:GGF Game Read Successful.",
                                           "replay", "redraw"};
      EXPECT_EQ(in.calls, expected) << c.file;
    }
  }
  // The program's replay of the set-up game reaches the board of the GGF game.
  GgfReading read = readGgfFile(dir.file("setup.ggf"));
  ASSERT_TRUE(read.ok()) << read.error;
  // The source recorded only c1, so the export has to write Black's pass as a move of its own.
  EXPECT_TRUE(read.games[0].moves[0].isPass());
  GgfRecordGame record = ggfToRecord(read.games[0]);
  GameBoard replayed = replayRecordedMoves(record.start, record.moves);
  GameBoard final = ggfFinalBoard(read.games[0]);
  // Only the 64 squares are compared, not the side to move in entry 64.
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(replayed[sq], final[sq]) << squareName(sq);
}

TEST(GgfCommands, BadFilesAndTextsChangeNothing) {
  ScratchDir dir("ggf_commands_bad");
  // The third move, Black's a1, takes nothing. Each temporary stream closes at the end of its
  // statement, so the file is complete before it is imported.
  std::ofstream(dir.file("illegal.ggf")) << "(;GM[Othello]B[f5]W[f6]B[a1];)";
  std::ofstream(dir.file("cut.ggf")) << "(;GM[Othello]B[f5]W[f6]";
  CurrentGame g;
  g.moves = moveListOf(randomGame(2), 7);
  g.blackName.set("Keep");
  g.comments[3].set("note");
  MoveList moves = g.moves;
  for (const char* file : {"illegal.ggf", "cut.ggf", "missing.ggf"}) {
    UiLog log;
    // Attached so that a reset would really clear `g` and show up in the checks below.
    log.game = &g;
    CommandOutcome r = importGameFile(g, dir.file(file), log.ui());
    EXPECT_FALSE(r.changed) << file;
    // A single call means the error text was shown with no reset, replay or redraw. It is an
    // ASSERT because calls[0] is read next.
    ASSERT_EQ(log.calls.size(), 1u) << file;
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // reason open.
    EXPECT_EQ(log.calls[0].rfind("info:GGF file not read: ", 0), 0u) << log.calls[0];
    EXPECT_EQ(g.moves, moves);
    EXPECT_EQ(g.blackName.str(), "Keep");
    EXPECT_EQ(g.comments[3].str(), "note");
  }
  ClipboardTranscriptState state;
  // The second text gives three squares for an 8 by 8 board. Both must fail as GGF rather than
  // fall through to the transcript reader.
  for (const char* text : {"(;GM[Othello]B[f5]W[f6]B[a1];)", "(;GM[Othello]BO[8 ---];)"}) {
    UiLog log;
    CommandOutcome r = pasteGameText(g, state, std::string(text), log.ui());
    EXPECT_FALSE(r.changed);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].rfind("info:GGF text not read: GGF game 1: ", 0), 0u) << log.calls[0];
    EXPECT_EQ(g.moves, moves);
  }
}

TEST(GgfCommands, PasteAndNextStepThroughTheGamesOfAText) {
  std::vector<GgfGame> games;
  for (uint32_t seed : {3u, 4u}) {
    GgfGame game = ggfFromRecord(initialBoard(), moveListOf(randomGame(seed)));
    // Differs from the name set in `g` below, so a paste that took names from the text would be
    // noticed.
    game.blackName = "not taken";
    games.push_back(game);
  }
  games.push_back(ggfFromRecord(passFirstBoard(), moveListOf({squareOf(2, 0)})));
  // The line of prose before the first game must not hinder finding the games.
  std::string text = "Games of the day:\n" + ggfFileText(games);

  CurrentGame g;
  g.blackName.set("Mine");
  g.clock.blackUsedSeconds = 17;
  // Starts away from zero: the paste must still report #1, and the Next calls then count on from
  // there.
  ClipboardTranscriptState state{5};
  // No game is attached, so the reset clears nothing and the name and clock checks show only what
  // the command itself writes.
  UiLog log;
  CommandOutcome r = pasteGameText(g, state, text, log.ui());
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.message, "GGF Game Read Successful. #1");
  EXPECT_EQ(recordedSquares(g.moves), recordedSquares(ggfToRecord(games[0]).moves));
  EXPECT_EQ(g.blackName.str(), "Mine");
  EXPECT_EQ(g.clock.blackUsedSeconds.load(), 17);

  r = nextGameText(g, state, text, log.ui());
  EXPECT_EQ(r.message, "GGF Game Read Successful. #2");
  EXPECT_EQ(recordedSquares(g.moves), recordedSquares(ggfToRecord(games[1]).moves));
  r = nextGameText(g, state, text, log.ui());
  EXPECT_EQ(r.message, "GGF Game Read Successful. #3");
  // After Black's opening pass the game starts with White to move.
  GameBoard start = passFirstBoard();
  start[64] = kWhite;
  EXPECT_EQ(g.startBoard, start);
  // Kept to show that asking for a fourth game, when the text has three, leaves the third in
  // place.
  MoveList third = g.moves;
  r = nextGameText(g, state, text, log.ui());
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.message, "No GGF Game Found. 4");
  EXPECT_EQ(g.moves, third);

  // A text without GGF still goes to the transcript reader.
  r = pasteGameText(g, state, moveListText(moveListOf(randomGame(9))), log.ui());
  EXPECT_EQ(r.message, "Transcript Read Successful. #1");
  // The set-up board of the third game must not linger under the pasted transcript.
  EXPECT_EQ(g.startBoard, initialBoard());
}

TEST(GgfCommands, ExportOfAGameWithAnIllegalMoveSaysWhereItStops) {
  ScratchDir dir("ggf_commands_export");
  std::vector<int> squares = randomGame(6, 12);
  squares.insert(squares.begin() + 4, 63);  // h8 can't be taken on move 5
  CurrentGame g;
  g.moves = moveListOf(squares);
  UiLog log;
  CommandOutcome r = exportGameFile(g, dir.file("part.ggf"), log.ui());
  EXPECT_EQ(r.message, "Move 5 is not legal: the GGF file holds the moves before it.");
  GgfReading read = readGgfFile(dir.file("part.ggf"));
  ASSERT_TRUE(read.ok()) << read.error;
  // The illegal square sits at index 4, so moves 1 to 4 are written and the shortened file still
  // reads back without error.
  EXPECT_EQ(read.games[0].moves.size(), 4u);

  // The folder does not exist, so the file can't be created and the failure must come back as a
  // message.
  r = exportGameFile(g, dir.file("no/such/dir/x.ggf"), log.ui());
  EXPECT_EQ(r.message.rfind("Could not write ", 0), 0u) << r.message;
}

}  // namespace
}  // namespace vantel
