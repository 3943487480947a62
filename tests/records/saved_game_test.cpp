// Saved games: the byte layout, save -> load round trips, the four-disc start
// board rule, and the guards against damaged files; the Save and Load
// commands through files with recorded UI callbacks.
#include "records/saved_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/records/records_test_util.h"
#include "ui/saved_game_commands.h"

namespace vantel {
namespace {

using testing_records::moveListOf;
using testing_records::randomGame;

// Pins the saved-game format from both sides: encodeSavedGame must put each value at its exact
// offset, and decodeSavedGame must read that output back and cope with bytes built by hand. A file
// is a fixed header of 189 bytes (124 of moves, 64 squares, the side to move), two name lines,
// then comment records of number, length and text. Those two numbers are 16-bit with the low byte
// first, as u16 makes them: 1000 gives 0xe8 0x03. The last tests run saveGame and loadGame on real
// files, with UiLog noting the callbacks in order.
std::string u16(unsigned v) {
  return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

// Stands at move 20 of 35, so the moves after the current one are tested too. The comments sit at
// the edges: slot 0, slot 62 with the longest text of 999 characters, and slot 63, which is not
// saved. The layout test counts on exactly 35 moves, so another seed must also reach them.
SavedGame sampleGame() {
  std::vector<int> game = randomGame(5, 35);
  SavedGame g;
  g.moves = moveListOf(game, 20);
  g.startBoard = initialBoard();
  g.blackName = "Black Player";
  g.whiteName = "Vantel (16 ply)";
  g.comments[0] = "The Game Begins.";
  g.comments[20] = "a comment at move twenty";
  g.comments[62] = std::string(999, 'c');
  g.comments[63] = "never written";
  return g;
}

TEST(SavedGameFormat, LayoutOfTheFile) {
  SavedGame g = sampleGame();
  std::string bytes = encodeSavedGame(g);
  // Stops here if the header is short, since the fixed offsets below would reach past the end.
  ASSERT_GE(bytes.size(), 189u);
  // Byte 0 is the current move and byte 1 is zero. Move k then takes bytes 2k and 2k + 1, so the
  // 35 moves fill bytes 2 to 71.
  EXPECT_EQ(static_cast<int8_t>(bytes[0]), 20);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes.substr(2, 70), testing_records::movesText(recordedSquares(g.moves)));
  EXPECT_EQ(bytes[72], 0);  // the pair after move 35
  for (int sq = 0; sq < 64; ++sq)
    EXPECT_EQ(static_cast<uint8_t>(bytes[124 + static_cast<size_t>(sq)]), initialBoard()[sq]);
  // The side follows the last square: 124 + 64 = 188.
  EXPECT_EQ(bytes[188], kBlack);
  std::string tail = bytes.substr(189);
  std::string expected = "Black Player\nVantel (16 ply)\n";
  // Each record is number, length and text with nothing in between. Empty comments get no record,
  // and neither does slot 63.
  expected += u16(0) + u16(16) + "The Game Begins.";
  expected += u16(20) + u16(24) + "a comment at move twenty";
  expected += u16(62) + u16(999) + std::string(999, 'c');
  EXPECT_EQ(tail, expected);
}

TEST(SavedGameFormat, NoCommentsEndsAfterTheWhiteName) {
  SavedGame g;
  g.moves = moveListOf(randomGame(9));
  g.blackName = "b";
  g.whiteName = "white";
  std::string bytes = encodeSavedGame(g);
  // The header, "b" and "white" with their line ends: 189 + 2 + 6 = 197. Without comments there is
  // no count or end mark after the names.
  EXPECT_EQ(bytes.size(), 189u + 2 + 6);
  EXPECT_EQ(bytes.substr(189), "b\nwhite\n");
}

TEST(SavedGameFormat, RoundTripKeepsEverythingButComment63) {
  SavedGame g = sampleGame();
  SavedGame loaded;
  // Old values in the target show that loading replaces what was there before.
  loaded.blackName = "old";
  loaded.comments[5] = "stale comment";
  SavedGameDecode d = decodeSavedGame(encodeSavedGame(g), loaded);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_FALSE(d.truncated);
  EXPECT_EQ(loaded.moves, g.moves);  // move 20 of 35, moves 21..35 for replay
  EXPECT_EQ(loaded.moves.current(), 20);
  EXPECT_EQ(loaded.moves.recordedLength(), 35);
  EXPECT_EQ(loaded.startBoard, g.startBoard);
  EXPECT_EQ(loaded.blackName, g.blackName);
  EXPECT_EQ(loaded.whiteName, g.whiteName);
  for (int n = 0; n < 63; ++n)
    EXPECT_EQ(loaded.comments[static_cast<size_t>(n)], g.comments[static_cast<size_t>(n)]) << n;
  EXPECT_EQ(loaded.comments[63], "");
  EXPECT_EQ(loaded.comments[5], "");  // emptied: the file doesn't mention it
}

TEST(SavedGameFormat, RandomGamesRoundTrip) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::vector<int> game = randomGame(seed);
    SavedGame g;
    // Covers positions from 0 up to and including the last move: in a game of 60 moves, seed 60
    // stands at the end and seed 61 at the start.
    g.moves = moveListOf(game, static_cast<int>(seed % (game.size() + 1)));
    g.startBoard = initialBoard();
    // Six discs are enough to escape the rule that turns a four-disc board into the initial
    // position. Index 64 of the board is the side to move.
    if (seed % 3 == 0) {  // a set-up start board with more than four discs
      g.startBoard[0] = kBlack;
      g.startBoard[64] = kWhite;
    }
    // Lengths run from 0 to 199, the longest name that is kept; seed 200 gives an empty name.
    g.blackName = std::string(seed % 200, 'b');
    g.whiteName = std::to_string(seed) + " w";
    // The step between comments runs from 1 to 7 slots. The letter depends on the slot, so text
    // that lands in a neighbouring slot is noticed, and seed 200 makes the texts empty.
    for (int n = 0; n < 63; n += static_cast<int>(seed % 7) + 1)
      g.comments[static_cast<size_t>(n)] =
          std::string(seed * 5 % 1000, static_cast<char>('a' + n % 26));
    SavedGame loaded;
    ASSERT_TRUE(decodeSavedGame(encodeSavedGame(g), loaded).ok);
    EXPECT_EQ(loaded.moves, g.moves);
    EXPECT_EQ(loaded.startBoard, g.startBoard);
    EXPECT_EQ(loaded.blackName, g.blackName);
    EXPECT_EQ(loaded.whiteName, g.whiteName);
    for (int n = 0; n < 63; ++n)
      EXPECT_EQ(loaded.comments[static_cast<size_t>(n)], g.comments[static_cast<size_t>(n)]);
  }
}

TEST(SavedGameFormat, FourDiscStartBoardsBecomeTheInitialPosition) {
  struct Case {
    std::vector<std::pair<int, int>> discs;
    int side;
    bool initial;
  };
  // The number of discs decides, not their place or colour: four in the corners or four black ones
  // in the centre both become the initial position, while boards of three or five discs are kept
  // as they are.
  std::vector<Case> cases = {
      {{{0, kWhite}, {7, kBlack}, {56, kBlack}, {63, kWhite}}, kWhite, true},
      {{{27, kBlack}, {28, kBlack}, {35, kBlack}, {36, kBlack}}, kWhite, true},
      {{{0, kWhite}, {7, kBlack}, {56, kBlack}}, kWhite, false},
      {{{0, kWhite}, {7, kBlack}, {56, kBlack}, {63, kWhite}, {9, kWhite}}, kWhite, false},
  };
  for (const Case& c : cases) {
    SavedGame g;
    g.startBoard = GameBoard{};
    for (auto [sq, v] : c.discs) g.startBoard[sq] = static_cast<uint8_t>(v);
    // Index 64 holds the side to move, which must be White or Black for the file to be accepted.
    g.startBoard[64] = static_cast<uint8_t>(c.side);
    SavedGame loaded;
    ASSERT_TRUE(decodeSavedGame(encodeSavedGame(g), loaded).ok);
    if (c.initial)
      EXPECT_EQ(loaded.startBoard, initialBoard());
    else
      EXPECT_EQ(loaded.startBoard, g.startBoard);
  }
}

// A file made by hand: header with `moves`, initial start board, then `tail`.
std::string handMade(const MoveList& moves, const std::string& tail) {
  // Copies the raw bytes instead of calling encodeSavedGame, so a bad move number or pair reaches
  // the decoder unchanged.
  std::string bytes(reinterpret_cast<const char*>(moves.bytes.data()), 124);
  // Takes 65 bytes: the 64 squares and the side to move.
  bytes.append(reinterpret_cast<const char*>(initialBoard().bytes.data()), 65);
  return bytes + tail;
}

TEST(SavedGameFormat, DamagedFilesAreRefusedOrReadSafely) {
  MoveList ten = moveListOf(randomGame(3, 10), 4);
  // Each part holds something, so a case can tell a value that was kept from one that was replaced
  // or emptied.
  SavedGame previous;
  previous.moves = moveListOf(randomGame(4), 7);
  previous.blackName = "Previous Black";
  previous.whiteName = "Previous White";
  previous.comments[3] = "previous comment";

  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::string black, white;
    std::vector<std::pair<int, std::string>> comments;  // expected non-empty comments
  };
  std::string c1000(1000, 'L');
  // Once the header is complete and valid the file is accepted, however damaged the rest is. A
  // name that is missing keeps its previous value, but the comments are emptied. A comment of 1000
  // characters is cut to 999, yet the reader must step over all 1000, or the record for slot 4
  // would start one byte early. A record for slot 63 or 900 is likewise stepped over by its
  // length. A text that ends early keeps the characters present. The stray bytes need an explicit
  // length of 2 because one is NUL.
  std::vector<Case> cases = {
      {"too short",
       handMade(ten, "").substr(0, 188),
       false,
       "Previous Black",
       "Previous White",
       {{3, "previous comment"}}},
      {"no name lines", handMade(ten, ""), true, "Previous Black", "Previous White", {}},
      {"black name without line end", handMade(ten, "Ann"), true, "Ann", "Previous White", {}},
      {"white name without line end", handMade(ten, "Ann\nBo"), true, "Ann", "Bo", {}},
      {"long name cut",
       handMade(ten, std::string(250, 'n') + "\nw\n"),
       true,
       std::string(199, 'n'),
       "w",
       {}},
      {"comment above 999",
       handMade(ten, "b\nw\n" + u16(2) + u16(1000) + c1000 + u16(4) + u16(2) + "ok"),
       true,
       "b",
       "w",
       {{2, std::string(999, 'L')}, {4, "ok"}}},
      {"record above 62 skipped with its text",
       handMade(ten, "b\nw\n" + u16(63) + u16(5) + "abcde" + u16(900) + u16(3) + "xyz" + u16(1) +
                         u16(2) + "hi"),
       true,
       "b",
       "w",
       {{1, "hi"}}},
      {"record cut short",
       handMade(ten, "b\nw\n" + u16(6) + u16(50) + "partial"),
       true,
       "b",
       "w",
       {{6, "partial"}}},
      {"stray bytes after the names",
       handMade(ten, "b\nw\n" + std::string("\x05\x00", 2)),
       true,
       "b",
       "w",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from the same previous game, so no case depends on the one before.
    SavedGame g = previous;
    SavedGameDecode d = decodeSavedGame(c.bytes, g);
    EXPECT_EQ(d.ok, c.ok);
    EXPECT_EQ(g.blackName, c.black);
    EXPECT_EQ(g.whiteName, c.white);
    EXPECT_EQ(g.moves, c.ok ? ten : previous.moves);
    // Slots the case does not list are expected empty, which also catches previous comments that
    // survived.
    std::array<std::string, kCommentCount> expected{};
    for (auto& [n, text] : c.comments) expected[static_cast<size_t>(n)] = text;
    EXPECT_EQ(g.comments, expected);
  }
}

TEST(SavedGameFormat, BadBoardsAreRefusedAndMovesAreSanitised) {
  MoveList ten = moveListOf(randomGame(3, 10), 4);
  std::string good = handMade(ten, "b\nw\n");
  SavedGame g;
  std::string badSquare = good;
  // Square values go up to 2, so 3 on square 9 makes the whole file invalid.
  badSquare[124 + 9] = 3;
  EXPECT_FALSE(decodeSavedGame(badSquare, g).ok);
  std::string badSide = good;
  // 0 is an empty square and no side.
  badSide[188] = 0;
  EXPECT_FALSE(decodeSavedGame(badSide, g).ok);
  // Both refusals must leave the target's moves untouched.
  EXPECT_EQ(g.moves, MoveList{});

  struct Case {
    int8_t n;
    int badPair;  // pair made malformed, 0 for none
    int length;
    int current;
  };
  // The list has ten moves. A current move of 100 is pulled down to 10 and -5 up to 0. A bad pair
  // ends the list before it: with pair 6 broken five moves remain and current move 8 becomes 5,
  // and with pair 1 broken nothing remains.
  for (Case c : std::vector<Case>{
           {4, 0, 10, 4}, {100, 0, 10, 10}, {-5, 0, 10, 0}, {8, 6, 5, 5}, {2, 1, 0, 0}}) {
    MoveList m = ten;
    // The byte is read as signed, so -5 is stored as 251.
    m.bytes[0] = static_cast<uint8_t>(c.n);
    // Columns end at h, so 'i' makes the pair malformed.
    if (c.badPair > 0) m.setMove(c.badPair, 'i', '1');
    SavedGame loaded;
    ASSERT_TRUE(decodeSavedGame(handMade(m, "b\nw\n"), loaded).ok);
    EXPECT_EQ(loaded.moves.recordedLength(), c.length) << int{c.n} << " " << c.badPair;
    EXPECT_EQ(loaded.moves.current(), c.current) << int{c.n} << " " << c.badPair;
    testing_records::expectWellFormed(loaded.moves);
  }

  // 61 pairs in the file: the list keeps 60.
  MoveList full;
  // Repeats a1, which could not be played even once here: the decoder checks the form of the pairs
  // and not whether the moves are legal.
  for (int k = 1; k <= 61; ++k) full.setMove(k, 'a', '1');
  SavedGame loaded;
  ASSERT_TRUE(decodeSavedGame(handMade(full, ""), loaded).ok);
  EXPECT_EQ(loaded.moves.recordedLength(), 60);
}

TEST(SavedGameFormat, NamesWithLineEndsAreWrittenOnOneLine) {
  SavedGame g;
  // Names end at a line end in the file. Written as it stands, this one would stop at "two",
  // "lines" would be read as White's name, and the comment records would start in the wrong place.
  g.blackName = "two\nlines";
  g.whiteName = "w";
  g.comments[1] = "x";
  SavedGame loaded;
  ASSERT_TRUE(decodeSavedGame(encodeSavedGame(g), loaded).ok);
  EXPECT_EQ(loaded.blackName, "two lines");
  EXPECT_EQ(loaded.whiteName, "w");
  EXPECT_EQ(loaded.comments[1], "x");
}

// Puts the callbacks of one command into a single list of texts, so a test can compare their order
// as well as their arguments.
struct UiLog {
  std::vector<std::string> calls;
  // The callbacks hold a pointer to this log, so it must outlive the RecordUi it returns.
  RecordUi ui() {
    RecordUi u;
    u.resetGame = [this] { calls.push_back("reset"); };
    u.replayToCurrentMove = [this] { calls.push_back("replay"); };
    u.redrawBoard = [this] { calls.push_back("redraw"); };
    u.showInfoText = [this](const std::string& t) { calls.push_back("info:" + t); };
    u.showPlayerNames = [this] { calls.push_back("names"); };
    u.storeGameState = [this](int slot) { calls.push_back("store:" + std::to_string(slot)); };
    u.setWindowTitle = [this](const std::string& t) { calls.push_back("title:" + t); };
    return u;
  }
};

TEST(SavedGameCommands, SaveThenLoadRestoresTheGame) {
  testing_records::ScratchDir dir("saved_game_commands");
  std::string path = dir.file("game.vt3");
  CurrentGame game;
  game.moves = moveListOf(randomGame(12, 35), 20);
  game.blackName.set("Ann");
  game.whiteName.set("Bob");
  game.comments[20].set("move twenty");
  UiLog log;
  SaveGameOutcome saved = saveGame(game, path, log.ui());
  EXPECT_TRUE(saved.saved);
  // Saving calls nothing but the title callback. The space after the path is part of the title.
  EXPECT_EQ(log.calls, std::vector<std::string>{"title:Vantel 3.5 Othello - " + path + " "});

  CurrentGame other;
  // Leftovers of an earlier game: the load must clear the comment, the setup state, both clocks
  // and the loss on time.
  other.comments[40].set("stale");
  other.setupState = 2;
  other.clock.whiteUsedSeconds = 50;
  other.clock.blackUsedSeconds = 70;
  other.clock.lostOnTime = 1;
  UiLog loadLog;
  LoadGameOutcome loaded = loadGame(other, path, false, loadLog.ui());
  EXPECT_TRUE(loaded.loaded);
  EXPECT_EQ(other.moves, game.moves);
  EXPECT_EQ(other.blackName.str(), "Ann");
  EXPECT_EQ(other.whiteName.str(), "Bob");
  EXPECT_EQ(other.comments[20].str(), "move twenty");
  EXPECT_TRUE(other.comments[40].empty());
  EXPECT_EQ(other.setupState.load(), 0);
  EXPECT_EQ(other.clock.whiteUsedSeconds.load(), 0);
  EXPECT_EQ(other.clock.blackUsedSeconds.load(), 0);
  EXPECT_EQ(other.clock.lostOnTime.load(), 0);
  // The order is fixed here as well as the calls. The text shown is the comment of the current
  // move, 20.
  std::vector<std::string> expected = {"names",   "info:move twenty",
                                       "store:1", "replay",
                                       "redraw",  "title:Vantel 3.5 Othello - " + path + " "};
  EXPECT_EQ(loadLog.calls, expected);

  // At start-up: no title; an empty comment at n shows "Game Loaded".
  game.comments[20].set("");
  // No callbacks are set, so saveGame has to skip the missing ones.
  ASSERT_TRUE(saveGame(game, path, RecordUi{}).saved);
  UiLog startLog;
  CurrentGame fresh;
  ASSERT_TRUE(loadGame(fresh, path, true, startLog.ui()).loaded);
  expected = {"names", "info:Game Loaded", "store:1", "replay", "redraw"};
  EXPECT_EQ(startLog.calls, expected);
}

TEST(SavedGameCommands, FailuresChangeNothing) {
  testing_records::ScratchDir dir("saved_game_failures");
  CurrentGame game;
  game.moves = moveListOf(randomGame(2, 10), 10);
  game.blackName.set("keep");
  game.comments[3].set("keep this");

  UiLog missing;
  LoadGameOutcome none = loadGame(game, dir.file("missing.vt3"), false, missing.ui());
  EXPECT_FALSE(none.loaded);
  // A file that cannot be opened is reported through the outcome alone; no callback runs, not even
  // a message.
  EXPECT_TRUE(missing.calls.empty());

  std::string garbage = dir.file("garbage.vt3");
  // 300 bytes are more than the header needs, so the length is no reason to refuse, but 7 is no
  // valid square value.
  testing_records::writeBytes(garbage, std::string(300, '\x07'));
  UiLog bad;
  LoadGameOutcome refused = loadGame(game, garbage, false, bad.ui());
  EXPECT_FALSE(refused.loaded);
  ASSERT_EQ(bad.calls.size(), 1u);
  // Compares just the beginning of the message, so its ending can change without breaking the
  // test.
  EXPECT_EQ(bad.calls[0].rfind("info:Could not load", 0), 0u) << bad.calls[0];
  EXPECT_EQ(game.blackName.str(), "keep");
  EXPECT_EQ(game.comments[3].str(), "keep this");
  EXPECT_EQ(game.moves.recordedLength(), 10);

  UiLog saveLog;
  // Saving does not create a missing folder. It fails with one message and leaves the window title
  // alone.
  SaveGameOutcome failed = saveGame(game, dir.file("no-such-dir/game.vt3"), saveLog.ui());
  EXPECT_FALSE(failed.saved);
  ASSERT_EQ(saveLog.calls.size(), 1u);
  EXPECT_EQ(saveLog.calls[0].rfind("info:Could not save the game to", 0), 0u);
}

}  // namespace
}  // namespace vantel
