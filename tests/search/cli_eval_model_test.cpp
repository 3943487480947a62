// The evaluation model on vantel-cli's command line: --eval classic|phased
// and --eval-file FILE for eval, search, solve, gtp, nboard and play; the
// default (the phased model of phased.vpe when it loads, else the classic
// tables with a warning); a model asked for that does not load stops the
// command with exit code 1 and a message naming the file; and the model
// reaching the searches; and --selective on|off of the searching commands.
// Every run has a data folder of its own (the shipped classic weights, a
// phased file only where a case puts one), so nothing depends on the shipped
// phased model's weights.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "engine/engine.h"
#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/weight_archive.h"
#include "engine/search/driver.h"
#include "tests/eval/eval_test_support.h"
#include "tests/eval/phased_test_model.h"
#include "tests/search/cli_run.h"

namespace {

namespace fs = std::filesystem;
using namespace vantel;
using vantel::test::kCli;

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) out.push_back(line);
  return out;
}

// The messages of standard error that start with `start`, wherever they
// start on their line (the weight reader's progress dots come before them).
std::vector<std::string> messages(const std::string& err, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (const size_t at = line.find(start); at != std::string::npos) out.push_back(line.substr(at));
  return out;
}

// A search report without its speed and time.
std::string withoutTimes(const std::string& report) {
  std::string out;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Speed:", 0) != 0 && line.rfind("Time:", 0) != 0) out += line + "\n";
  return out;
}

// OBF in single quotes for the shell.
std::string quotedObf(const GameBoard& board) {
  std::string text = boardToObf(board);
  text.insert(text.begin(), '\'');
  text.push_back('\'');
  return text;
}

GameBoard afterMoves(const std::string& moves) {
  GameBoard b = initialBoard();
  EXPECT_TRUE(playMoveString(b, *parseMoveString(moves)));
  return b;
}

// A position with 10 empty squares: solved in a moment.
const char* kSolvePosition = "OOOOOOO--OXXXXX--OOXOX-OO-XXXXXOOOOXOXXOOO-OXXXOO-OOOOOO-OOOOOOO O";

class CliEvalModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInitOptions options;
    options.bookPath.clear();
    options.weightsPath.clear();
    options.phasedModelPath.clear();
    initEngine(options);
    std::FILE* const report = archiveReportStream();
    setArchiveReportStream(nullptr);
    ASSERT_EQ(loadPatternWeights(VANTEL_DATA_DIR "/Pattern.pwa"), 1);
    setArchiveReportStream(report);
    averageDerivedStages();
  }
  static void TearDownTestSuite() {
    clearPatternWeights();
    averageDerivedStages();
  }

  void SetUp() override {
    if (!fs::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
    root_ = fs::temp_directory_path() /
            ("vantel-cli-eval-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "work");
    fs::copy_file(VANTEL_DATA_DIR "/Pattern.pwa", root_ / "data" / "Pattern.pwa");
    std::string error;
    ASSERT_TRUE(writePhasedWeights(path("model.vpe"), model_, error)) << error;
    ASSERT_TRUE(writePhasedWeights(path("other.vpe"), other_, error)) << error;
    std::vector<uint8_t> damaged = encodePhasedWeights(other_);
    damaged.resize(damaged.size() - 64);
    std::ofstream(path("damaged.vpe"), std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  // vantel-cli ARGS in the work folder, with the test's data folder as the
  // shipped data and `input` on standard input.
  CliRun run(const std::string& args, const std::string& input = "") {
    std::ofstream(root_ / "input.txt", std::ios::binary) << input;
    const std::string command = "cd '" + (root_ / "work").string() + "' && VANTEL_DATA_DIR='" +
                                (root_ / "data").string() + "' '" + kCli + "' " + args + " < '" +
                                path("input.txt") + "' 2> '" + path("err.txt") + "'";
    const vantel::test::CommandRun r = vantel::test::runShell(command);
    return {r.exitCode, r.out, readText(root_ / "err.txt")};
  }

  // "Evaluation: D" as the eval command prints it, for the classic tables
  // (the shipped weights) or the phased model of `weights`.
  static std::string evaluationLine(const GameBoard& board, const PhasedWeights* weights) {
    Position position;
    buildPosition(position, board);
    int score = 0;
    if (weights == nullptr) {
      EvalContext context;
      score = evaluate(position, context);
    } else {
      score = phasedScore(PhasedModel(*weights), position);
    }
    char text[64];
    std::snprintf(text, sizeof text, "Evaluation: %.2f\n", score * 0.3125);
    return text;
  }

  fs::path root_;
  PhasedWeights model_ = evaltest::randomPhasedWeights(101, 16);
  PhasedWeights other_ = evaltest::randomPhasedWeights(202, 16);
};

TEST_F(CliEvalModel, EvalPrintsTheChosenModelsValueInTheUsualFormat) {
  struct Case {
    const char* name;
    const char* args;
    const char* phasedFile;         // where phased.vpe lies: "work", "data" or none
    const PhasedWeights* expected;  // null: the classic tables
    bool warned;                    // the default fell back to the classic tables
  };
  const Case cases[] = {
      {"classic", "--eval classic", "work", nullptr, false},
      {"file", "--eval-file ../model.vpe", "work", &model_, false},
      {"default in the working folder", "", "work", &other_, false},
      {"default in the shipped data", "", "data", &other_, false},
      {"phased", "--eval phased", "data", &other_, false},
      {"default without a phased file", "", "", nullptr, true},
  };
  Random random;
  random.seedRandom(5);
  const std::vector<evaltest::GameStep> game = evaltest::randomGame(random);
  ASSERT_GT(game.size(), 40u);
  for (const size_t ply : {size_t{10}, size_t{24}, size_t{40}}) {
    const GameBoard board = game[ply].board;
    const std::string moves = "ply " + std::to_string(ply);
    const std::string position = quotedObf(board);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + moves);
      fs::remove(root_ / "work" / "phased.vpe");
      fs::remove(root_ / "data" / "phased.vpe");
      if (*c.phasedFile != '\0')
        fs::copy_file(path("other.vpe"), root_ / c.phasedFile / "phased.vpe");
      const CliRun r = run(std::string("eval ") + c.args + " " + position);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.out, evaluationLine(board, c.expected));
      const std::vector<std::string> warnings = messages(r.err, "vantel-cli: phased evaluation");
      if (c.warned) {
        ASSERT_EQ(warnings.size(), 1u) << r.err;
        EXPECT_NE(warnings[0].find("phased.vpe"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("; using the classic tables"), std::string::npos) << warnings[0];
      } else {
        EXPECT_TRUE(warnings.empty()) << r.err;
      }
    }
  }
  // The models do differ on these positions.
  EXPECT_NE(evaluationLine(afterMoves("f5d6c3d3c4f4f6f3e6e7"), nullptr),
            evaluationLine(afterMoves("f5d6c3d3c4f4f6f3e6e7"), &model_));
}

// A phased model asked for that cannot be loaded stops every command before
// it does anything, with exit code 1 and one message naming the file; wrong
// options are usage errors.
TEST_F(CliEvalModel, APhasedModelThatDoesNotLoadStopsEveryCommand) {
  const std::string position = quotedObf(afterMoves("f5d6c3"));
  std::ofstream(path("positions.obf")) << kSolvePosition << "\n";
  const std::vector<std::string> commands = {"eval " + position,
                                             "search --depth 2 " + position,
                                             "solve " + path("positions.obf"),
                                             "gtp --no-book",
                                             "nboard --no-book",
                                             "play --computer both"};
  struct Bad {
    std::string option;
    std::string named;  // in the message
  };
  const std::vector<Bad> bad = {
      {"--eval-file ../damaged.vpe", "damaged.vpe: the checksum does not match"},
      {"--eval-file ../missing.vpe", "missing.vpe"},
      {"--eval phased", "phased.vpe"}};
  for (const std::string& command : commands) {
    for (const Bad& b : bad) {
      SCOPED_TRACE(command + " " + b.option);
      const CliRun r = run(command + " " + b.option, "genmove b\nquit\n");
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, "");
      const std::vector<std::string> said =
          messages(r.err, "vantel-cli: phased evaluation not loaded (");
      ASSERT_EQ(said.size(), 1u) << r.err;
      EXPECT_NE(said[0].find(b.named), std::string::npos) << said[0];
    }
    for (const char* usage :
         {"--eval", "--eval neural", "--eval classic --eval-file ../model.vpe"}) {
      const CliRun r = run(command + " " + usage);
      EXPECT_EQ(r.exitCode, 2) << command << " " << usage;
      EXPECT_EQ(r.out, "") << command << " " << usage;
      EXPECT_NE(r.err.find("usage: vantel-cli"), std::string::npos) << r.err;
    }
  }
}

// The model reaches the searches: the phased file named or found gives the
// same answers, and they differ from the classic tables' (exact solves keep
// their moves and scores; their move ordering, and so their node counts,
// follow the model).
TEST_F(CliEvalModel, TheChosenModelReachesSearchSolveAndTheProtocols) {
  fs::copy_file(path("model.vpe"), root_ / "work" / "phased.vpe");
  const std::string position = quotedObf(afterMoves("f5d6c3d3c4f4f6f3e6e7"));

  const CliRun named = run("search --depth 4 --threads 1 --eval-file ../model.vpe " + position);
  const CliRun found = run("search --depth 4 --threads 1 " + position);
  const CliRun classic = run("search --depth 4 --threads 1 --eval classic " + position);
  ASSERT_EQ(named.exitCode, 0);
  EXPECT_EQ(withoutTimes(found.out), withoutTimes(named.out));
  EXPECT_NE(withoutTimes(classic.out), withoutTimes(named.out));
  EXPECT_EQ(named.out.rfind("Eval: ", 0), 0u) << named.out;

  std::ofstream(path("positions.obf")) << kSolvePosition << "\n";
  const std::regex solved(R"(1 ([a-h][1-8] [+-]?\d+) (\d+) \d+)");
  std::smatch phasedLine, classicLine;
  const CliRun solvePhased =
      run("solve --threads 1 --eval-file ../model.vpe " + path("positions.obf"));
  const CliRun solveClassic = run("solve --threads 1 --eval classic " + path("positions.obf"));
  const std::string phasedFirst = linesStartingWith(solvePhased.out, "1 ").at(0);
  const std::string classicFirst = linesStartingWith(solveClassic.out, "1 ").at(0);
  ASSERT_TRUE(std::regex_match(phasedFirst, phasedLine, solved)) << phasedFirst;
  ASSERT_TRUE(std::regex_match(classicFirst, classicLine, solved)) << classicFirst;
  EXPECT_EQ(phasedLine[1], classicLine[1]);
  EXPECT_NE(phasedLine[2], classicLine[2]);

  // GTP and NBoard: a few moves of the engine against itself.
  // (After f5: the start's four first moves are worth the same to any model.)
  std::string gtpScript = "play b f5\n";
  for (int i = 0; i < 4; ++i) gtpScript += "genmove w\ngenmove b\n";
  const std::string gtpArgs = "gtp --no-book --level 53 --threads 1 ";
  const CliRun gtpPhased = run(gtpArgs + "--eval-file ../model.vpe", gtpScript);
  const CliRun gtpFound = run(gtpArgs, gtpScript);
  const CliRun gtpClassic = run(gtpArgs + "--eval classic", gtpScript);
  EXPECT_EQ(gtpPhased.exitCode, 0);
  EXPECT_EQ(linesStartingWith(gtpPhased.out, "= ").size(), 8u) << gtpPhased.out;
  EXPECT_EQ(gtpFound.out, gtpPhased.out);
  EXPECT_NE(gtpClassic.out, gtpPhased.out);

  // "=== MOVE/EVAL/TIME": the move and eval, without the time.
  auto nboardAnswers = [&](const std::string& args) {
    const CliRun r =
        run("nboard --no-book --threads 1 " + args,
            "nboard 2\nset depth 3\nset game (;GM[Othello]PB[x]PW[y]BO[8 "
            "---------------------------O*------*O--------------------------- *]B[f5]W[d6];)\n"
            "go\nping 1\nquit\n");
    std::vector<std::string> out;
    for (std::string line : linesStartingWith(r.out, "=== "))
      out.push_back(line.substr(0, line.rfind('/')));
    return out;
  };
  const std::vector<std::string> nboardPhased = nboardAnswers("--eval-file ../model.vpe");
  ASSERT_EQ(nboardPhased.size(), 1u);
  EXPECT_EQ(nboardAnswers(""), nboardPhased);
  EXPECT_NE(nboardAnswers("--eval classic"), nboardPhased);

  // The terminal game (its opening book makes the moves vary from run to
  // run; the model's way into its game flow is tested with the game flow):
  // the computer plays a whole game with the phased file.
  const CliRun game = run("play --computer both --level 51 --eval-file ../model.vpe");
  EXPECT_EQ(game.exitCode, 0);
  EXPECT_NE(game.out.find("1. Black (computer) plays "), std::string::npos) << game.out;
  EXPECT_NE(game.out.find("Result:"), std::string::npos) << game.out;
}

// --selective on|off: every command that searches takes it (and says so in
// its usage); a missing or wrong value is a usage error, and a command that
// does not search does not take it.
TEST_F(CliEvalModel, TheSelectiveSwitchIsAnOptionOfEverySearchingCommand) {
  const std::string position = quotedObf(afterMoves("f5d6c3"));
  std::ofstream(path("positions.obf")) << kSolvePosition << "\n";
  const CliRun transcript = run("transcript write f5d6c3d3c4f4f6f3e6e7");
  ASSERT_EQ(transcript.exitCode, 0) << transcript.err;
  std::ofstream(path("game.txt"), std::ios::binary) << transcript.out;
  struct Command {
    std::string name;
    std::string args;
    std::string input;
  };
  const std::vector<Command> commands = {
      {"search", "--depth 2 --threads 1 " + position, ""},
      {"solve", "--threads 1 " + path("positions.obf"), ""},
      {"hints", "--depth 2 --threads 1 " + position, ""},
      {"review", "--depth 1 --exact-from 0 --threads 1 " + path("game.txt"), ""},
      {"gtp", "--no-book --level 51 --threads 1", "genmove b\nquit\n"},
      {"nboard", "--no-book --threads 1", "nboard 2\nping 1\nquit\n"},
      {"play", "--computer both --level 51", ""},
  };
  const CliRun help = run("help");
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> usage =
        linesStartingWith(help.out, "  vantel-cli " + c.name + " ");
    ASSERT_EQ(usage.size(), 1u) << help.out;
    EXPECT_NE(usage[0].find("[--selective on|off]"), std::string::npos) << usage[0];
    for (const char* value : {"on", "off"}) {
      const CliRun r = run(c.name + " --eval classic --selective " + value + " " + c.args, c.input);
      EXPECT_EQ(r.exitCode, 0) << value << "\n" << r.err;
      EXPECT_FALSE(r.out.empty()) << value;
    }
    for (const char* bad : {"--selective", "--selective maybe", "--selective OFF"}) {
      const CliRun r = run(c.name + " --eval classic " + c.args + " " + bad, c.input);
      EXPECT_EQ(r.exitCode, 2) << bad;
      EXPECT_EQ(r.out, "") << bad;
      EXPECT_NE(r.err.find("usage: vantel-cli " + c.name), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--selective"), std::string::npos) << r.err;
    }
  }
  const CliRun eval = run("eval --selective off " + position);
  EXPECT_EQ(eval.exitCode, 2);
  EXPECT_EQ(eval.out, "");
}

// The switch reaches the search: the search command's report with the
// phased model is the driver's own with the host's switch set alike (the
// two reports of a position differ once the selective search cuts moves).
TEST_F(CliEvalModel, TheSelectiveSwitchReachesTheSearch) {
  const GameBoard board = afterMoves("f5d6c3d3c4f4f6f3e6e7");
  const std::string position = quotedObf(board);
  setPhasedModel(std::make_shared<const PhasedModel>(model_));
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    auto ctx = std::make_unique<EngineContext>();
    ASSERT_TRUE(ctx->table.allocateTable(Settings{}.ttSizeIndex));
    auto game = std::make_unique<CurrentGame>();
    game->thinkKind.store(ThinkKind::PlayMove);
    game->board = board;
    game->startBoard = board;
    SearchHost host;
    host.game = game.get();
    host.settings.showSearchInfo = 1;
    host.settings.levelDepth = 5;
    host.settings.endgameDepth = 0;
    host.settings.timeDependent = 0;
    host.evalModel = kEvalModelPhased;
    host.selective = on;
    computerMove(*ctx, host, board.sideToMove(), board, 0);
    std::string report;
    game->takeInfoText(report);
    std::string expected;
    for (char c : report)
      if (c != '\r') expected += c;
    ASSERT_EQ(expected.rfind("Eval: ", 0), 0u) << expected;

    const CliRun r = run(std::string("search --depth 5 --threads 1 --eval-file ../model.vpe ") +
                         "--selective " + (on ? "on " : "off ") + position);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(withoutTimes(r.out), withoutTimes(expected));
  }
  setPhasedModel(nullptr);
}

}  // namespace
