// The ways back from a replaced game: a failed import says so and the game
// it wiped comes back; every replacement (New, Load, Import, Paste, Open Game
// Database, Restore Last Session, a set-up, a move or a mode change in the
// middle of a recorded game) keeps the game it took away for Edit "Restore
// Replaced Game", and the info box says once what was removed; the game-state
// slots keep their own meaning. The session file follows every move, is
// written at Exit, and File "Restore Last Session" brings it back in the next
// run; a session file that can't be written is reported once. A damaged or
// unreadable game database leaves the game and the window's title alone.
#include "ui/replaced_game.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/file_io.h"
#include "records/record_common.h"
#include "records/saved_game.h"
#include "records/wthor.h"
#include "tests/ui/ui_harness.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kDash = "\xE2\x80\x93";
const std::string kSample = std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb";

// A game of random legal moves from the initial position, starting with
// `first`, played until neither side can move (passes are not recorded).
std::vector<int> randomGame(unsigned seed, const std::string& first) {
  std::mt19937 random(seed);
  GameBoard board = initialBoard();
  std::vector<int> moves;
  int square = parseSquare(first);
  while (square >= 0) {
    applyMove(square % 8, square / 8, board, nullptr);
    moves.push_back(square);
    std::vector<int> legal;
    for (int s = 0; s < 64; ++s)
      if (isLegalMove(s % 8, s / 8, board, board.sideToMove())) legal.push_back(s);
    square = legal.empty() ? -1 : legal[random() % legal.size()];
  }
  return moves;
}

std::string squaresText(const std::vector<int>& squares, size_t count = SIZE_MAX) {
  std::string out;
  for (size_t i = 0; i < count && i < squares.size(); ++i) out += squareName(squares[i]);
  return out;
}

SavedGame savedGame(const std::vector<int>& squares, int current, const std::string& black,
                    const std::string& white) {
  SavedGame g;
  setRecordedSquares(g.moves, squares);
  g.moves.setCurrent(current);
  g.blackName = black;
  g.whiteName = white;
  g.comments[1] = "said of the first move";
  return g;
}

class WaysBack : public UiHarness {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantel-waysback-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sessionPath_ = (dir_ / "session.vt3").string();
    openApp();
  }
  void TearDown() override {
    UiHarness::TearDown();
    fs::remove_all(dir_);
  }

  // A new run of the program: a new window on the same session file.
  void openApp() {
    // The platform plays the window system of the next run as well.
    app.reset();
    platform.setNowMs(100000);
    app = std::make_unique<App>(platform);
    app->settings.animationSpeed = 0;
    app->engine().table.allocateTable(0);
    app->engine().eval.random.seedRandom(1);
    app->sessionPath = sessionPath_;
    ASSERT_TRUE(app->openWindow());
    platform.command(ids::kComputerOff);
  }

  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string load(const SavedGame& g, const std::string& name = "a.vt3") {
    const std::string path = file(name, encodeSavedGame(g));
    platform.queueOpenFileAnswer(path);
    platform.command(ids::kLoadGame);
    return path;
  }
  std::string counter() { return platform.panelText(ids::kMoveCounter); }
  std::string counterOf(int n, int count) {
    return "Move " + std::to_string(n) + " of " + std::to_string(count);
  }
  // The game's board after its first n moves.
  static GameBoard boardAfter(const std::vector<int>& squares, int n) {
    GameBoard b = initialBoard();
    for (int i = 0; i < n; ++i) applyMove(squares[i] % 8, squares[i] / 8, b, nullptr);
    return b;
  }
  // How often the info box was set to `text`, counting from its `from`th text.
  int timesShown(const std::string& text, size_t from = 0) {
    const std::vector<std::string> texts = platform.panelTextsOf(ids::kInfoBox);
    int n = 0;
    for (size_t i = from; i < texts.size(); ++i) n += texts[i] == text ? 1 : 0;
    return n;
  }
  std::optional<SavedGame> sessionOnDisk() {
    std::string bytes;
    if (readFileBounded(sessionPath_, kSavedGameReadLimit, bytes) != FileReadStatus::Ok)
      return std::nullopt;
    SavedGame g;
    if (!decodeSavedGame(bytes, g).ok) return std::nullopt;
    return g;
  }
  // Expects the game on the board, the counter, the names and the title.
  void expectGame(const std::vector<int>& squares, int n, const std::string& black,
                  const std::string& white) {
    EXPECT_EQ(movesText(), squaresText(squares));
    EXPECT_EQ(moveNumber(), n);
    EXPECT_EQ(app->game.startBoard, initialBoard());
    EXPECT_EQ(app->game.board, boardAfter(squares, n));
    EXPECT_EQ(boardShown(), boardCells(boardAfter(squares, n)));
    EXPECT_EQ(counter(), counterOf(n, static_cast<int>(squares.size())));
    EXPECT_EQ(platform.panelText(ids::kBlackName), black);
    EXPECT_EQ(platform.panelText(ids::kWhiteName), white);
  }

  fs::path dir_;
  std::string sessionPath_;
};

std::string removedText(int first, int last) {
  return (first == last ? "Move " + std::to_string(first) +
                              " removed; Edit > Restore Replaced "
                              "Game brings it back"
                        : "Moves " + std::to_string(first) + kDash + std::to_string(last) +
                              " removed; Edit > Restore Replaced Game brings them back");
}

TEST(ReplacementNotice, SaysWhichMovesWereRemoved) {
  const std::vector<int> game = randomGame(3, "f5");
  ASSERT_GE(game.size(), 20u);
  const int count = static_cast<int>(game.size());
  const SavedGame before = savedGame(game, 4, "", "");
  auto notice = [&](const std::vector<int>& now, const GameBoard& start = initialBoard()) {
    MoveList moves;
    setRecordedSquares(moves, now);
    return replacementNotice(before, start, moves);
  };
  const std::vector<int> first4(game.begin(), game.begin() + 4);
  std::vector<int> other = first4;
  other.push_back(game[4] == parseSquare("a1") ? parseSquare("b1") : parseSquare("a1"));
  EXPECT_EQ(notice({}), removedText(1, count));
  EXPECT_EQ(notice(first4), removedText(5, count));
  EXPECT_EQ(notice(other), removedText(5, count));
  EXPECT_EQ(notice(std::vector<int>(game.begin(), game.end() - 1)), removedText(count, count));
  // Nothing lost: the same line, or the line played on.
  EXPECT_EQ(notice(game), "");
  std::vector<int> longer = game;
  longer.push_back(0);
  EXPECT_EQ(notice(longer), "");
  // Another start position replaces the whole game.
  GameBoard setUp = initialBoard();
  setUp[0] = kBlack;
  EXPECT_EQ(notice(game, setUp), "The previous game (" + std::to_string(count) +
                                     " moves) was replaced; Edit > Restore Replaced Game brings "
                                     "it back");
  // An empty game has nothing to lose, unless its start position was set up.
  EXPECT_EQ(replacementNotice(SavedGame{}, setUp, MoveList{}), "");
  SavedGame setUpOnly;
  setUpOnly.startBoard = setUp;
  EXPECT_EQ(replacementNotice(setUpOnly, initialBoard(), MoveList{}),
            "The previous game (0 moves) was replaced; Edit > Restore Replaced Game brings it "
            "back");
}

// A saved game at move 3 of 60; Import of a text without a transcript.
TEST_F(WaysBack, FailedImportSaysSoAndTheGameComesBack) {
  std::vector<int> game;
  for (unsigned seed = 1; game.size() != 60; ++seed) game = randomGame(seed, "f5");
  const std::string path = load(savedGame(game, 3, "Ann", "Bob"));
  tick();
  expectGame(game, 3, "Ann", "Bob");
  const std::string loadedTitle = platform.windowTitle();
  EXPECT_EQ(loadedTitle, "Vantel 3.5 Othello - " + path + " ");

  platform.queueOpenFileAnswer(file("notes.txt", "Shopping: milk, bread.\nCall Ann at five.\n"));
  platform.command(ids::kImportTranscript);
  EXPECT_EQ(info(), "No Transcripts Found");
  // Import resets the game first, as ever; the panel's refresh that follows
  // keeps the message and adds the way back.
  const std::string said = "No Transcripts Found\r\n" + removedText(1, 60);
  for (int i = 0; i < 3; ++i) {
    tick();
    EXPECT_EQ(info(), said);
  }
  EXPECT_EQ(timesShown(said), 1);
  EXPECT_EQ(counter(), "Move 0 of 0");
  EXPECT_EQ(recorded(), 0);
  EXPECT_EQ(boardShown(), boardCells(initialBoard()));

  platform.key('R', false, true);  // Ctrl+R: Edit > Restore Replaced Game
  tick();
  expectGame(game, 3, "Ann", "Bob");
  EXPECT_EQ(info(), "Replaced game restored (Move 3 of 60)");
  EXPECT_EQ(platform.windowTitle(), loadedTitle);
  EXPECT_EQ(app->game.comments[1].str(), "said of the first move");
  // The empty game it replaced is not worth keeping: again gives the same.
  platform.key('R', false, true);
  tick();
  expectGame(game, 3, "Ann", "Bob");
}

TEST_F(WaysBack, EveryReplacementKeepsTheGameItReplaced) {
  const std::vector<int> a = randomGame(11, "f5");
  const std::vector<int> b = randomGame(12, "d3");  // differs from the first move on
  const int countA = static_cast<int>(a.size());
  const std::string bText = squaresText(b);
  const std::string bPath = file("b.vt3", encodeSavedGame(savedGame(b, 7, "Cid", "Dee")));

  struct Case {
    const char* name;
    std::function<void()> replace;
    bool replacementHoldsAGame;
  };
  const std::vector<Case> cases = {
      {"New", [&] { platform.command(ids::kNewGame); }, false},
      {"Ctrl+N", [&] { platform.key('N', false, true); }, false},
      {"Load",
       [&] {
         platform.queueOpenFileAnswer(bPath);
         platform.command(ids::kLoadGame);
       },
       true},
      {"Import",
       [&] {
         platform.queueOpenFileAnswer(file("b.txt", bText + "\n"));
         platform.command(ids::kImportTranscript);
       },
       true},
      {"Paste",
       [&] {
         platform.setClipboard(bText);
         platform.command(ids::kPasteTranscript);
       },
       true},
      {"Ctrl+V",
       [&] {
         platform.setClipboard(bText);
         platform.key('V', false, true);
       },
       true},
      {"Open Game Database",
       [&] {
         platform.queueOpenFileAnswer(kSample);
         platform.queueListChoice({"", 0});
         platform.command(ids::kOpenGameDatabase);
       },
       true},
      {"Set-up",
       [&] {
         platform.key('B');
         tick();
         click("a1");  // a white disc
         platform.key('B');
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(savedGame(a, 5, "Ann", "Bob"));
    tick();
    const std::string titleA = platform.windowTitle();
    const size_t textsBefore = platform.panelTextsOf(ids::kInfoBox).size();
    c.replace();
    tick(2);
    ASSERT_NE(movesText(), squaresText(a));
    // Said once, at the end of the text the command shows.
    const std::string text = info();
    const size_t at = text.find("Edit > Restore Replaced Game brings");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_TRUE(text.find(kDash + std::to_string(countA) + " removed") != std::string::npos ||
                text.find("The previous game (" + std::to_string(countA) +
                          " moves) was replaced") != std::string::npos)
        << text;
    EXPECT_EQ(timesShown(text, textsBefore), 1);
    const GameBoard replacementStart = app->game.startBoard;
    const MoveList replacementMoves = app->game.moves;

    platform.command(ids::kRestoreReplacedGame);
    tick();
    expectGame(a, 5, "Ann", "Bob");
    EXPECT_EQ(platform.windowTitle(), titleA);
    EXPECT_EQ(app->game.setupState, 0);

    // Again: back to the replacement, which took A's place.
    platform.command(ids::kRestoreReplacedGame);
    tick();
    if (c.replacementHoldsAGame) {
      EXPECT_EQ(app->game.startBoard, replacementStart);
      EXPECT_EQ(app->game.moves, replacementMoves);
    } else {
      expectGame(a, 5, "Ann", "Bob");
    }
  }
}

// Browsing back and playing on, or handing the side to the computer there,
// cuts the later moves; the game-state slot of the last changed move keeps
// its meaning, and Restore Replaced Game brings the whole line back too.
TEST_F(WaysBack, MoveInTheMiddleSaysWhatItRemoved) {
  const std::vector<int> a = randomGame(21, "f5");
  const int count = static_cast<int>(a.size());
  load(savedGame(a, count, "Ann", "Bob"));
  tick();
  for (int i = 0; i < count - 4; ++i) platform.panelButton(ids::kBackButton);
  ASSERT_EQ(moveNumber(), 4);
  int other = -1;
  for (int s = 0; s < 64 && other < 0; ++s)
    if (s != a[4] && isLegalMove(s % 8, s / 8, app->game.board, app->game.board.sideToMove()))
      other = s;
  ASSERT_GE(other, 0);
  click(other);
  tick();
  EXPECT_EQ(info(), removedText(5, count));
  EXPECT_EQ(counter(), counterOf(5, 5));
  ASSERT_TRUE(settle());
  EXPECT_EQ(info(), removedText(5, count));
  EXPECT_EQ(timesShown(removedText(5, count)), 1);

  // Key V: the described slot, the game before the move at its move 4.
  platform.key('V');
  tick();
  EXPECT_EQ(movesText(), squaresText(a));
  EXPECT_EQ(moveNumber(), 4);
  platform.command(ids::kNewGame);
  platform.key('R', false, true);
  tick();
  expectGame(a, 4, "Ann", "Bob");

  // A mode change that cuts the line (the computer takes White at Black's
  // turn, so it does not start).
  ASSERT_EQ(app->game.board.sideToMove(), kBlack);
  platform.command(ids::kComputerWhite);
  tick();
  EXPECT_EQ(recorded(), 4);
  EXPECT_EQ(info(), removedText(5, count));
  platform.command(ids::kComputerOff);
  platform.command(ids::kRestoreReplacedGame);
  tick();
  expectGame(a, 4, "Ann", "Bob");

  // Navigation loses nothing and says nothing.
  platform.panelButton(ids::kToEndButton);
  const size_t texts = platform.panelTextsOf(ids::kInfoBox).size();
  tick(3);
  EXPECT_EQ(platform.panelTextsOf(ids::kInfoBox).size(), texts);
}

// The pastes of the Edit menu's slots and their undo keep their described
// meaning: they have their own way back and leave the replaced game alone.
TEST_F(WaysBack, GameStateSlotsKeepTheirOwnWayBack) {
  platform.command(ids::kRestoreReplacedGame);
  EXPECT_EQ(info(), kNoReplacedGameText);
  const std::vector<int> a = randomGame(31, "f5");
  const std::vector<int> b = randomGame(32, "c4");
  load(savedGame(a, 6, "Ann", "Bob"));  // over an empty game: nothing kept
  MoveList bMoves;
  setRecordedSquares(bMoves, b);
  bMoves.setCurrent(3);
  app->slots.slots[kSlotCopied] = captureGameState(initialBoard(), bMoves);
  app->slots.slots[kSlotLastChanged] = captureGameState(initialBoard(), bMoves);
  const size_t textsBefore = platform.panelTextsOf(ids::kInfoBox).size();

  platform.command(ids::kPasteGameState);
  tick();
  EXPECT_EQ(movesText(), squaresText(b));
  EXPECT_EQ(moveNumber(), 3);
  platform.key('Z', false, true);  // Undo Paste Game State
  tick();
  EXPECT_EQ(movesText(), squaresText(a));
  EXPECT_EQ(moveNumber(), 6);
  platform.key('V');  // the slot of the last changed move
  tick();
  EXPECT_EQ(movesText(), squaresText(b));
  platform.command(ids::kPasteLastLoaded);
  tick();
  EXPECT_EQ(movesText(), squaresText(a));

  const std::vector<std::string>& texts = platform.panelTextsOf(ids::kInfoBox);
  for (size_t i = textsBefore; i < texts.size(); ++i)
    EXPECT_EQ(texts[i].find("Restore Replaced"), std::string::npos) << texts[i];
  EXPECT_FALSE(app->hasReplacedGame());
  platform.command(ids::kRestoreReplacedGame);
  EXPECT_EQ(info(), kNoReplacedGameText);
  EXPECT_EQ(movesText(), squaresText(a));
}

TEST_F(WaysBack, SessionFollowsEveryMoveAndTheNextRunRestoresIt) {
  platform.command(ids::kRestoreLastSession);
  EXPECT_EQ(info(), kNoLastSessionText);
  EXPECT_FALSE(fs::exists(sessionPath_));
  tick(3);  // an empty game is never written
  EXPECT_FALSE(fs::exists(sessionPath_));

  const std::vector<int> a = randomGame(41, "f5");
  std::vector<int> played;
  for (int i = 0; i < 6; ++i) {
    click(a[static_cast<size_t>(i)]);
    played.push_back(a[static_cast<size_t>(i)]);
    tick();
    // After every move (one tick), the file holds the game.
    std::optional<SavedGame> onDisk = sessionOnDisk();
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(recordedSquares(onDisk->moves), played);
    EXPECT_EQ(onDisk->moves.current(), i + 1);
  }
  // Stepping back is written once the stepping pauses.
  platform.panelButton(ids::kBackButton);
  platform.panelButton(ids::kBackButton);
  tick();
  EXPECT_EQ(sessionOnDisk()->moves.current(), 6);
  platform.advanceMs(1000);
  tick();
  EXPECT_EQ(sessionOnDisk()->moves.current(), 4);

  // A comment and the names reach the file at Exit.
  platform.typeIntoPanel(ids::kInfoBox, "a fine opening");
  ASSERT_EQ(app->game.comments[4].str(), "a fine opening");
  platform.destroy();
  std::optional<SavedGame> atExit = sessionOnDisk();
  ASSERT_TRUE(atExit.has_value());
  EXPECT_EQ(atExit->comments[4], "a fine opening");
  EXPECT_EQ(atExit->moves.current(), 4);

  // The next run starts with a new game; the session is one command away,
  // and restoring it is itself a replacement.
  openApp();
  EXPECT_EQ(recorded(), 0);
  click("d3");
  tick();
  platform.command(ids::kRestoreLastSession);
  tick();
  EXPECT_EQ(movesText(), squaresText(played));
  EXPECT_EQ(moveNumber(), 4);
  EXPECT_EQ(counter(), "Move 4 of 6");
  EXPECT_EQ(info(), "Last session restored (Move 4 of 6)\r\n" + removedText(1, 1));
  EXPECT_EQ(app->game.comments[4].str(), "a fine opening");
  platform.command(ids::kRestoreReplacedGame);
  EXPECT_EQ(movesText(), "d3");

  // New and Exit keep the last game in the file.
  platform.command(ids::kRestoreLastSession);
  platform.command(ids::kNewGame);
  tick(3);
  platform.destroy();
  ASSERT_TRUE(sessionOnDisk().has_value());
  EXPECT_EQ(recordedSquares(sessionOnDisk()->moves), played);
}

TEST_F(WaysBack, SessionFollowsTheComputersMoves) {
  platform.command(ids::kComputerWhite);
  click("f5");
  ASSERT_TRUE(settle());
  ASSERT_EQ(recorded(), 2);
  tick();
  ASSERT_TRUE(sessionOnDisk().has_value());
  EXPECT_EQ(sessionOnDisk()->moves, app->game.moves);
}

TEST_F(WaysBack, UnreadableSessionIsSaidAndUnwritableOneReportedOnce) {
  file("session.vt3", "not a game");
  openApp();
  platform.command(ids::kRestoreLastSession);
  EXPECT_EQ(info().rfind("Could not read the last session from " + sessionPath_, 0), 0u) << info();
  EXPECT_EQ(recorded(), 0);

  // A session file in a folder that does not exist.
  sessionPath_ = (dir_ / "gone" / "session.vt3").string();
  openApp();
  const std::vector<int> a = randomGame(51, "f5");
  for (int i = 0; i < 5; ++i) {
    click(a[static_cast<size_t>(i)]);
    tick(2);
  }
  int reports = 0;
  for (const std::string& t : platform.panelTextsOf(ids::kInfoBox))
    reports += t.find("The game could not be kept for Restore Last Session: ") == 0 ? 1 : 0;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(recorded(), 5);
  platform.destroy();
  EXPECT_FALSE(app->sessionExitError().empty());
}

TEST_F(WaysBack, FailedOpeningKeepsTheGameAndItsTitle) {
  const std::vector<int> a = randomGame(61, "f5");
  const std::string path = load(savedGame(a, 9, "Ann", "Bob"));
  tick();
  const std::string title = "Vantel 3.5 Othello - " + path + " ";
  ASSERT_EQ(platform.windowTitle(), title);

  std::ifstream in(kSample, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string junk = file("junk.wtb", "not a database");
  const std::string cut = file("cut.wtb", bytes.substr(0, kWthorHeaderBytes + 5 * 68 + 7));
  const std::string badGame = file("bad.vt3", "too short");
  struct Case {
    const char* name;
    std::function<void()> open;
    std::string said;  // the start of the info box's text
  };
  const std::vector<Case> cases = {
      {"unreadable database",
       [&] {
         platform.queueOpenFileAnswer(junk);
         platform.command(ids::kOpenGameDatabase);
       },
       junk + ": shorter than the 16-byte header"},
      {"missing database",
       [&] {
         platform.queueOpenFileAnswer((dir_ / "none.ggf").string());
         platform.command(ids::kOpenGameDatabase);
       },
       (dir_ / "none.ggf").string()},
      {"damaged database, list cancelled",
       [&] {
         platform.queueOpenFileAnswer(cut);
         platform.queueListChoice({"", std::nullopt});
         platform.command(ids::kOpenGameDatabase);
       },
       std::to_string(readWthorFile(kSample).header.gameCount - 5) + " of " +
           std::to_string(readWthorFile(kSample).header.gameCount) + " games damaged: " + cut},
      {"damaged saved game",
       [&] {
         platform.queueOpenFileAnswer(badGame);
         platform.command(ids::kLoadGame);
       },
       "Could not load " + badGame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    tick(2);
    EXPECT_EQ(info().rfind(c.said, 0), 0u) << info();
    EXPECT_EQ(platform.windowTitle(), title);
    expectGame(a, 9, "Ann", "Bob");
  }
  platform.command(ids::kRestoreReplacedGame);
  EXPECT_EQ(info(), kNoReplacedGameText);
}

}  // namespace
}  // namespace vantel::testing
