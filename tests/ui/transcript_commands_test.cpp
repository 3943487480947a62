// The transcript commands over a current game with recorded UI callbacks:
// Copy then Paste, the Paste/Next numbering and minimums, Import and Export.
#include "ui/transcript_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

using testing_records::moveListOf;
using testing_records::movesText;
using testing_records::randomGame;

// Each callback only records its name, so the order of a command's UI calls can be compared as a
// list. "reset" clears no game: whatever changes in the CurrentGame comes from the command itself.
// The lambdas hold this object's address, so the log must outlive the RecordUi and stay where it
// is. Entries pile up across commands until a test clears them.
struct UiLog {
  std::vector<std::string> calls;
  RecordUi ui() {
    RecordUi u;
    u.resetGame = [this] { calls.push_back("reset"); };
    u.replayToCurrentMove = [this] { calls.push_back("replay"); };
    u.redrawBoard = [this] { calls.push_back("redraw"); };
    u.showInfoText = [this](const std::string& t) { calls.push_back("info:" + t); };
    return u;
  }
};

TEST(TranscriptCommands, CopyThenPasteGivesTheSameGameAtTheStart) {
  std::vector<int> game = randomGame(31);
  CurrentGame source;
  source.moves = moveListOf(game, 25);
  std::string clip = copyTranscript(source);
  EXPECT_EQ(clip, movesText(game));
  // Sixty moves is the longest game, as four squares are filled at the start. At two characters
  // each that is 120, and 121 with a terminator.
  EXPECT_LE(clip.size() + 1, 128u);

  CurrentGame target;
  target.startBoard[0] = kBlack;  // replaced by the initial position
  target.whiteName.set("kept");
  // A number left over from earlier use: Paste must go back to 1, not on to 5.
  ClipboardTranscriptState state{4};
  UiLog log;
  CommandOutcome out = pasteTranscript(target, state, clip, log.ui());
  EXPECT_TRUE(out.changed);
  EXPECT_EQ(state.transcriptNumber, 1);
  EXPECT_EQ(target.moves.current(), 0);
  EXPECT_EQ(recordedSquares(target.moves), game);
  EXPECT_EQ(target.startBoard, initialBoard());
  EXPECT_EQ(target.whiteName.str(), "kept");
  // No "reset" here, unlike Import: Paste replaces the moves and the start board but leaves the
  // names. The message comes before the replay and the redraw.
  std::vector<std::string> expected = {"info:Transcript Read Successful. #1", "replay", "redraw"};
  EXPECT_EQ(log.calls, expected);
}

TEST(TranscriptCommands, PasteMinimumAndNextNumbers) {
  std::vector<int> game = randomGame(8);
  // The two sides of the minimum: six moves are refused, seven are taken.
  std::vector<int> six(game.begin(), game.begin() + 6), seven(game.begin(), game.begin() + 7);
  CurrentGame g;
  ClipboardTranscriptState state;
  UiLog log;
  CommandOutcome out = pasteTranscript(g, state, movesText(six), log.ui());
  EXPECT_FALSE(out.changed);
  EXPECT_EQ(out.message, "No Transcript Found. 1");

  // Two moves share the first line and the other five have a line each, so spaces and line breaks
  // between moves must not end the transcript.
  std::string sevenOverLines = squareName(seven[0]) + " " + squareName(seven[1]) + "\n";
  for (size_t i = 2; i < 7; ++i) sevenOverLines += squareName(seven[i]) + "\n";
  out = pasteTranscript(g, state, sevenOverLines, log.ui());
  EXPECT_TRUE(out.changed);
  // Seven moves do not finish a game, so they are loaded and reported as incomplete at once.
  EXPECT_EQ(out.message, "Found Errors or Incomplete #1");
  EXPECT_EQ(recordedSquares(g.moves), seven);

  // A single transcript: Next looks for transcript 2 among diagrams only.
  MoveList before = g.moves;
  // The number goes up even when the search fails, while the game stays as it was.
  out = nextTranscript(g, state, sevenOverLines, log.ui());
  EXPECT_EQ(state.transcriptNumber, 2);
  EXPECT_EQ(out.message, "No Transcript Found. 2");
  EXPECT_EQ(g.moves, before);

  // No text at all has its own message, apart from text that holds no transcript.
  out = pasteTranscript(g, state, std::nullopt, log.ui());
  EXPECT_EQ(out.message, "No text data found on Clipboard");
  EXPECT_EQ(g.moves, before);
}

TEST(TranscriptCommands, NextStepsThroughDiagramsSideBySide) {
  // Two written diagrams pasted next to each other.
  auto rowsOf = [](const std::vector<int>& game) {
    std::string text = transcriptFileText(moveListOf(game), initialBoard(), "b", "w");
    std::vector<std::string> rows;
    // The diagram starts after the first blank line; adding 2 steps over both newlines.
    size_t pos = text.find("\n\n") + 2;
    for (int r = 0; r < 8; ++r) {
      size_t end = text.find('\n', pos);
      rows.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    return rows;
  };
  std::vector<int> first, second;
  // Seeds are tried in order until two games qualify; the first goes to `first`, the next to
  // `second`.
  for (uint32_t seed = 1; second.empty(); ++seed) {
    std::vector<int> g = randomGame(seed);
    bool a1Late = testing_records::moveNumberAt(g, 0) >= 20;
    int rowOneHigh = 0, rowOneSeconds = 0;
    for (int c = 1; c < 8; ++c) {
      int n = testing_records::moveNumberAt(g, c);
      rowOneHigh += n >= 11 ? 1 : 0;
      rowOneSeconds += n % 10 != 0 ? 1 : 0;
    }
    // Seven of seven means that every square from b1 to h1 needs a number of 11 or more, and four
    // of them one not ending in 0. For example, 14 counts for both, 20 only for the first.
    if (!a1Late || rowOneHigh < 7 || rowOneSeconds < 4) continue;
    (first.empty() ? first : second) = g;
  }
  auto a = rowsOf(first), b = rowsOf(second);
  std::string text;
  // Every line joins the same row of both diagrams, so the reader has to separate them by column.
  for (int r = 0; r < 8; ++r)
    text += a[static_cast<size_t>(r)] + "      " + b[static_cast<size_t>(r)] + "\n";

  CurrentGame g;
  ClipboardTranscriptState state;
  UiLog log;
  EXPECT_EQ(pasteTranscript(g, state, text, log.ui()).message, "Transcript Read Successful. #1");
  EXPECT_EQ(recordedSquares(g.moves), first);
  EXPECT_EQ(nextTranscript(g, state, text, log.ui()).message, "Transcript Read Successful. #2");
  EXPECT_EQ(recordedSquares(g.moves), second);
  // Running past the last diagram keeps the second game loaded.
  EXPECT_EQ(nextTranscript(g, state, text, log.ui()).message, "No Transcript Found. 3");
  EXPECT_EQ(recordedSquares(g.moves), second);
}

TEST(TranscriptCommands, ImportResetsFirstAndLoadsUnfinishedGames) {
  testing_records::ScratchDir dir("transcript_import");
  std::vector<int> game = randomGame(14, 40);
  std::string path = dir.file("partial.txt");
  // The heading has no digit, so nothing in it can be taken for a square.
  testing_records::writeBytes(path, "A game in progress:\n" + movesText(game) + "\n");
  CurrentGame g;
  UiLog log;
  CommandOutcome out = importTranscript(g, path, log.ui());
  EXPECT_TRUE(out.changed);
  EXPECT_EQ(recordedSquares(g.moves), game);
  std::vector<std::string> expected = {"reset", "info:Transcript Incomplete or has Errors.",
                                       "replay", "redraw"};
  EXPECT_EQ(log.calls, expected);

  std::string nothing = dir.file("nothing.txt");
  testing_records::writeBytes(nothing, "no moves here\n");
  log.calls.clear();
  EXPECT_EQ(importTranscript(g, nothing, log.ui()).message, "No Transcripts Found");

  log.calls.clear();
  // A file that cannot be opened gives no message, yet the reset has already been called and the
  // replay and redraw still follow.
  CommandOutcome missing = importTranscript(g, dir.file("absent.txt"), log.ui());
  EXPECT_TRUE(missing.message.empty());
  expected = {"reset", "replay", "redraw"};
  EXPECT_EQ(log.calls, expected);
}

TEST(TranscriptCommands, ExportWritesTheFileOrSaysWhyNot) {
  testing_records::ScratchDir dir("transcript_export");
  CurrentGame g;
  g.moves = moveListOf(randomGame(4));
  g.blackName.set("Black One");
  g.whiteName.set("White Two");
  std::string path = dir.file("out.txt");
  UiLog log;
  CommandOutcome out = exportTranscript(g, path, log.ui());
  // Success is silent: neither a message nor a UI call.
  EXPECT_TRUE(out.message.empty());
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(testing_records::readBytes(path),
            transcriptFileText(g.moves, g.startBoard, "Black One", "White Two"));

  // The folders in this path were never created, so the file cannot be opened for writing. The
  // reason is both returned and shown, in a single call.
  CommandOutcome failed = exportTranscript(g, dir.file("no/such/dir/out.txt"), log.ui());
  EXPECT_NE(failed.message.find("Could not write"), std::string::npos);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0], "info:" + failed.message);
}

}  // namespace
}  // namespace vantel
