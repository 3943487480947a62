// Brain > Evaluation: the two items and their mark, the choice kept in the
// preferences, the model in force reaching the computer's moves, its hints,
// Computer Plays On, Evaluate Board and the score graph's quick looks, and
// the fall-back to the classic tables, said in the information box, when the
// phased model's file does not load.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <tuple>

#include "engine/eval/evaluate.h"
#include "engine/eval/pattern_weights.h"
#include "engine/eval/weight_archive.h"
#include "engine/search/driver.h"
#include "records/preferences.h"
#include "records/record_common.h"
#include "tests/eval/phased_test_model.h"
#include "tests/ui/ui_harness.h"
#include "ui/eval_model_choice.h"
#include "ui/search_threads.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kClassicItem = ids::kEvaluationFirst;
constexpr int kPhasedItem = ids::kEvaluationLast;

GameBoard afterMoves(const std::string& moves) {
  GameBoard b = initialBoard();
  EXPECT_TRUE(playMoveString(b, *parseMoveString(moves)));
  return b;
}

class EvalModelMenu : public UiHarness {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("vantel-eval-model-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The shipped classic weights, so that the classic tables tell moves
    // apart too; a random phased model, loaded before the window opens.
    std::FILE* const report = archiveReportStream();
    setArchiveReportStream(nullptr);
    ASSERT_EQ(loadPatternWeights(VANTEL_DATA_DIR "/Pattern.pwa"), 1);
    setArchiveReportStream(report);
    averageDerivedStages();
    model_.emplace(7);
    UiHarness::SetUp();
    app->preferencesPath = (dir_ / "preferences.txt").string();
    app->settingsPath = (dir_ / "defaults.dat").string();
    // One search thread: the same tree as the reference searches below.
    app->preferences.setInt(kSearchThreadsKey, 1);
  }
  void TearDown() override {
    UiHarness::TearDown();
    model_.reset();
    clearPatternWeights();
    averageDerivedStages();
    fs::remove_all(dir_);
  }

  std::vector<int> marked() {
    std::vector<int> out;
    for (int id : {kClassicItem, kPhasedItem})
      if (platform.menuChecked(id)) out.push_back(id);
    return out;
  }
  std::string savedChoice() {
    Preferences saved;
    if (!saved.load(app->preferencesPath)) return "(no file)";
    return saved.get(kEvalModelKey);
  }
  // The computer's move on `board` at the app's settings with `model`, by a
  // search of its own.
  int referenceMove(const GameBoard& board, int model) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->table.allocateTable(0);
    auto game = std::make_unique<CurrentGame>();
    game->thinkKind = ThinkKind::PlayMove;
    game->board = board;
    game->startBoard = board;
    SearchHost host;
    host.settings = app->settings;
    host.game = game.get();
    host.evalModel = model;
    return computerMove(*ctx, host, board.sideToMove(), board, 0).move;
  }
  // The game from `board` with no moves, the computer off, the table clear.
  void restart(const GameBoard& board) {
    platform.command(ids::kComputerOff);
    ASSERT_TRUE(settle());
    startFrom(boardToObf(board));
    platform.command(ids::kClearTable);
  }

  fs::path dir_;
  std::optional<evaltest::ScopedPhasedModel> model_;
};

TEST_F(EvalModelMenu, OneItemIsMarkedAndTheChoiceIsKeptInThePreferences) {
  // Phased Patterns by default.
  EXPECT_EQ(marked(), std::vector<int>{kPhasedItem});
  EXPECT_EQ(app->evalModelInForce(), kEvalModelPhased);
  for (int id : {kClassicItem, kPhasedItem, kClassicItem}) {
    platform.command(id);
    EXPECT_EQ(marked(), std::vector<int>{id});
    const bool classic = id == kClassicItem;
    EXPECT_EQ(app->evalModelInForce(), classic ? kEvalModelClassic : kEvalModelPhased);
    EXPECT_EQ(savedChoice(), classic ? "classic" : "phased");
  }
  // Never in the described settings file.
  EXPECT_FALSE(fs::exists(app->settingsPath));

  // The stored choice is marked when the window opens; an unknown value
  // reads as the default.
  for (const auto& [text, item] : {std::pair{"evaluation=classic\n", kClassicItem},
                                   std::pair{"evaluation=phased\n", kPhasedItem},
                                   std::pair{"evaluation=neural\n", kPhasedItem}}) {
    HeadlessPlatform other;
    App reopened(other);
    reopened.preferences.parse(text);
    ASSERT_TRUE(reopened.openWindow());
    EXPECT_TRUE(other.menuChecked(item)) << text;
    EXPECT_FALSE(other.menuChecked(item == kClassicItem ? kPhasedItem : kClassicItem)) << text;
  }
}

TEST_F(EvalModelMenu, TheModelInForceReachesMovesHintsPlayingOnAndTheEvaluation) {
  const GameBoard board = afterMoves("f5d6c3d3c4f4f6f3e6e7");
  const int side = board.sideToMove();
  platform.command(ids::kLevelFirst);  // 1 ply
  const int phasedMove = referenceMove(board, kEvalModelPhased);
  const int classicMove = referenceMove(board, kEvalModelClassic);
  ASSERT_NE(phasedMove, classicMove) << "the position does not tell the models apart";

  for (const int model : {kEvalModelPhased, kEvalModelClassic, kEvalModelPhased}) {
    SCOPED_TRACE(model == kEvalModelPhased ? "phased" : "classic");
    platform.command(ids::kEvaluationFirst + model);
    const int expected = model == kEvalModelPhased ? phasedMove : classicMove;

    restart(board);
    platform.command(ids::kSuggestMove);
    ASSERT_TRUE(settle());
    EXPECT_EQ(app->game.markedSquare, expected);
    // Straight after the hint (a replay leaves the stop request raised,
    // which the playing on does not lower).
    platform.command(ids::kClearTable);
    platform.command(ids::kComputerPlaysOn);  // one move at 1 ply
    ASSERT_TRUE(settle());
    ASSERT_GE(recorded(), 1);
    EXPECT_EQ(app->game.moves.squareAt(1), expected);

    restart(board);
    platform.command(side == kBlack ? ids::kComputerBlack : ids::kComputerWhite);
    ASSERT_TRUE(tickUntil([&] { return recorded() >= 1 && app->game.thinking == 0; }));
    EXPECT_EQ(app->game.moves.squareAt(1), expected);

    restart(board);
    platform.command(ids::kEvaluateBoard);
    tick();
    Position position;
    buildPosition(position, board);
    EvalContext context;
    context.evalModel = model;
    char text[64];
    std::snprintf(text, sizeof text, "Evaluation: %.2f", modelScore(position, context) * 0.3125);
    EXPECT_EQ(info(), text);
  }
}

TEST_F(EvalModelMenu, TheScoreGraphsQuickLooksFollowTheModel) {
  app->settings.animationSpeed = 0;
  platform.command(ids::kComputerOff);
  const std::string line = "f5d6c3d3c4f4f6f3";
  for (size_t i = 0; i < line.size(); i += 2) {
    click(line.substr(i, 2));
    ASSERT_TRUE(settle());
  }
  auto graphFollows = [&](int model) {
    const bool valued = tickUntil(
        [&] {
          return app->scoreGraph.moveCount() == recorded() && app->scoreGraph.firstMissing() == 0;
        },
        200);
    if (!valued) return false;
    for (int k = 1; k <= recorded(); ++k) {
      const ScorePoint expected =
          quickScore(replayRecordedMoves(app->game.startBoard, app->game.moves, k), model);
      const ScorePoint shown = app->scoreGraph.at(k);
      if (shown.kind != expected.kind || shown.discs != expected.discs) return false;
    }
    return true;
  };
  EXPECT_TRUE(graphFollows(kEvalModelPhased));
  platform.command(kClassicItem);
  EXPECT_TRUE(graphFollows(kEvalModelClassic));
  // The two models' looks differ somewhere, so the check above can fail.
  bool differ = false;
  for (int k = 1; k <= recorded(); ++k) {
    const GameBoard b = replayRecordedMoves(app->game.startBoard, app->game.moves, k);
    differ =
        differ || quickScore(b, kEvalModelPhased).discs != quickScore(b, kEvalModelClassic).discs;
  }
  EXPECT_TRUE(differ);
  platform.command(kPhasedItem);
  EXPECT_TRUE(graphFollows(kEvalModelPhased));
}

TEST_F(EvalModelMenu, APhasedFileThatDoesNotLoadLeavesTheClassicTablesAndSaysSo) {
  model_.reset();  // nothing loaded, as at the start of the program
  const std::string damaged = (dir_ / "phased.vpe").string();
  std::vector<uint8_t> bytes = encodePhasedWeights(evaltest::randomPhasedWeights(8, 16));
  bytes.resize(bytes.size() - 100);
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  EngineInitOptions options;
  options.bookPath.clear();
  options.weightsPath.clear();
  options.phasedModelPath = damaged;
  const EngineInitResult init = initEngine(options);
  EXPECT_TRUE(init.errors.empty());
  const std::string message = "Phased evaluation not loaded (" + damaged +
                              ": the checksum does not match (damaged or truncated file)); "
                              "using Classic Tables";

  app->reportPhasedModel(init.phasedModelError);
  EXPECT_EQ(info(), "The Game Begins.\r\n" + message);
  tick(5);  // the refresh keeps it
  EXPECT_EQ(info(), "The Game Begins.\r\n" + message);
  EXPECT_EQ(marked(), std::vector<int>{kClassicItem});
  EXPECT_EQ(app->evalModelInForce(), kEvalModelClassic);

  // Choosing Phased Patterns says it again and changes nothing.
  platform.command(kPhasedItem);
  EXPECT_EQ(info(), message);
  EXPECT_EQ(marked(), std::vector<int>{kClassicItem});
  EXPECT_EQ(savedChoice(), "(no file)");
  platform.command(kClassicItem);
  EXPECT_EQ(savedChoice(), "classic");

  // Nothing to say to a person who chose the classic tables; a file that is
  // not there is named.
  for (const auto& [stored, path, said] : {std::tuple{"evaluation=classic\n", damaged, false},
                                           std::tuple{"", (dir_ / "missing.vpe").string(), true}}) {
    options.phasedModelPath = path;
    const std::string error = initEngine(options).phasedModelError;
    HeadlessPlatform other;
    App reopened(other);
    reopened.preferences.parse(stored);
    ASSERT_TRUE(reopened.openWindow());
    reopened.reportPhasedModel(error);
    const std::string shown = other.panelText(ids::kInfoBox);
    EXPECT_EQ(shown.find("Phased evaluation not loaded") != std::string::npos, said) << shown;
    if (said) {
      EXPECT_NE(shown.find("missing.vpe"), std::string::npos) << shown;
    }
    EXPECT_TRUE(other.menuChecked(kClassicItem));
    EXPECT_FALSE(other.menuChecked(kPhasedItem));
  }
}

}  // namespace
}  // namespace vantel::testing
