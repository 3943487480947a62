// The phased model: the fast evaluation over the incremental Position and
// the one from bitboards against the plain square-reading form, orientation and colour invariance,
// the geometry of the pattern instances, and the file codec with every kind
// of damage it must refuse.
#include "engine/eval/phased_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/engine.h"
#include "engine/engine_context.h"
#include "engine/eval/evaluate.h"
#include "tests/eval/eval_test_support.h"
#include "tests/eval/phased_test_model.h"

namespace vantel {
namespace {

using namespace evaltest;

uint64_t bitsOf(const GameBoard& board, int colour) {
  uint64_t bits = 0;
  for (int sq = 0; sq < 64; ++sq)
    if (board[sq] == colour) bits |= uint64_t{1} << sq;
  return bits;
}

int plainPoints(const PhasedWeights& w, const GameBoard& board) {
  const int mover = board[64];
  const int32_t v = phasedPlainValue(w, bitsOf(board, mover), bitsOf(board, 3 - mover));
  const int32_t points = v >= 0 ? (v + 10) / 20 : -((-v + 10) / 20);
  return mover == kWhite ? points : -points;
}

GameBoard transformed(const GameBoard& board, int symmetry) {
  GameBoard out{};
  for (int sq = 0; sq < 64; ++sq) {
    int c = sq % 8, r = sq / 8;
    if (symmetry & 4) std::swap(c, r);
    if (symmetry & 1) c = 7 - c;
    if (symmetry & 2) r = 7 - r;
    out[c + 8 * r] = board[sq];
  }
  out[64] = board[64];
  return out;
}

class PhasedModelTest : public ::testing::Test {
 protected:
  void SetUp() override { initBoardTables(); }
};

TEST_F(PhasedModelTest, InstancesCoverTheFamilyAndEachIsAnImageOfItsGroupsFirst) {
  std::vector<int> perGroup(kPhasedGroupCount, 0);
  for (int i = 0; i < kPhasedInstanceCount; ++i) {
    const int group = phasedGroupOfInstance(i);
    const PhasedGroup& g = kPhasedGroups[static_cast<size_t>(group)];
    const std::vector<int> squares = phasedInstanceSquares(i);
    ASSERT_EQ(static_cast<int>(squares.size()), g.size) << i;
    if (perGroup[static_cast<size_t>(group)]++ == 0) {
      EXPECT_TRUE(std::equal(squares.begin(), squares.end(), g.squares.begin())) << g.name;
    }
    // The instance's squares as a set are the image of the first instance's
    // under some symmetry of the board.
    std::set<int> mine(squares.begin(), squares.end());
    bool image = false;
    for (int s = 0; s < 8 && !image; ++s) {
      GameBoard marks{};
      for (int k = 0; k < g.size; ++k) marks[g.squares[static_cast<size_t>(k)]] = 1;
      const GameBoard t = transformed(marks, s);
      std::set<int> theirs;
      for (int sq = 0; sq < 64; ++sq)
        if (t[sq] == 1) theirs.insert(sq);
      image = theirs == mine;
    }
    EXPECT_TRUE(image) << "instance " << i << " of " << g.name;
  }
  for (int group = 0; group < kPhasedGroupCount; ++group)
    EXPECT_EQ(perGroup[static_cast<size_t>(group)], kPhasedGroups[static_cast<size_t>(group)].instances);
}

// The search's form (line indices of a Position made move by move) and the
// plain form (squares) agree on every position of random games, for random
// weights, for one and for two empties per phase and with features off.
TEST_F(PhasedModelTest, FastFormAgreesWithThePlainFormOnRandomGames) {
  struct Case {
    uint32_t seed;
    int width;
    uint32_t features;
  };
  for (const Case c : {Case{1, 1, kPhasedAllFeatures}, Case{2, 2, kPhasedAllFeatures}, Case{3, 4, 0u},
                       Case{4, 1, kPhasedFeatureMobility}}) {
    const PhasedWeights w = randomPhasedWeights(c.seed, c.width, c.features);
    const PhasedModel model(w);
    Random random;
    random.seedRandom(c.seed + 100);
    for (int game = 0; game < 20; ++game)
      for (const GameStep& step : randomGame(random)) {
        if (isGameOver(step.board)) continue;
        const int plain = plainPoints(w, step.board);
        ASSERT_EQ(phasedScore(model, step.incremental), plain)
            << boardToObf(step.board) << " width " << c.width;
        // The form the exact solver reads, from the discs alone (mover's view).
        const int mover = step.board[64];
        const int fromBits =
            phasedBitsValue(model, bitsOf(step.board, mover), bitsOf(step.board, 3 - mover));
        ASSERT_EQ(mover == kWhite ? fromBits : -fromBits, plain)
            << boardToObf(step.board) << " width " << c.width;
      }
  }
}

// The searches' line indices, kept move by move (and over passes) along
// random games, equal the ones gathered from the discs of each position, in
// both views, and give the same value as the discs do.
TEST_F(PhasedModelTest, LinesKeptMoveByMoveEqualTheLinesOfEachPosition) {
  const PhasedModel model(randomPhasedWeights(7, 1, kPhasedAllFeatures));
  Random random;
  random.seedRandom(107);
  int passes = 0;
  for (int game = 0; game < 40; ++game) {
    const std::vector<GameStep> steps = randomGame(random);
    PhasedLines lines;
    for (size_t i = 0; i < steps.size(); ++i) {
      const GameBoard& board = steps[i].board;
      const int mover = board[64];
      const uint64_t own = bitsOf(board, mover);
      const uint64_t opp = bitsOf(board, 3 - mover);
      if (i == 0) {
        phasedLinesOf(own, opp, lines);
      } else {
        // The move that led here: the square that filled, the discs that
        // changed colour; then a pass when the same side is to move again.
        const GameBoard& before = steps[i - 1].board;
        const int played = before[64];
        int square = -1;
        uint64_t flips = 0;
        for (int sq = 0; sq < 64; ++sq) {
          if (before[sq] == kEmpty && board[sq] != kEmpty) square = sq;
          if (before[sq] != kEmpty && before[sq] != board[sq]) flips |= uint64_t{1} << sq;
        }
        ASSERT_GE(square, 0);
        PhasedLines next;
        phasedLinesAfterMove(lines, square, flips, next);
        if (mover == played) {
          phasedLinesAfterPass(next, lines);
          ++passes;
        } else {
          lines = next;
        }
      }
      PhasedLines fresh;
      phasedLinesOf(own, opp, fresh);
      ASSERT_TRUE(std::equal(std::begin(lines.mover), std::end(lines.mover), std::begin(fresh.mover)))
          << boardToObf(board);
      ASSERT_TRUE(std::equal(std::begin(lines.opponent), std::end(lines.opponent),
                             std::begin(fresh.opponent)))
          << boardToObf(board);
      ASSERT_EQ(phasedLinesValue(model, lines, own, opp), phasedBitsValue(model, own, opp))
          << boardToObf(board);
    }
  }
  EXPECT_GT(passes, 0) << "no game of the sample passed; the pass is untested";
}

// The features by themselves: weights of one disc per legal move of the
// mover, a quarter disc per move of the opponent and two per disc of the
// mover's, checked against the engine's own move generator.
TEST_F(PhasedModelTest, FeaturesCountMovesAndDiscsAsTheRulesDo) {
  PhasedWeights w = randomPhasedWeights(5);
  std::fill(w.parameters.begin(), w.parameters.end(), int16_t{0});
  const size_t features = phasedParameterCount() - 2 * kPhasedMobilityEntries - kPhasedDiscEntries - 1;
  for (int phase = 0; phase < w.phaseCount; ++phase) {
    int16_t* p = w.phase(phase) + features;
    for (int i = 0; i < kPhasedMobilityEntries; ++i) {
      p[i] = static_cast<int16_t>(64 * i);
      p[kPhasedMobilityEntries + i] = static_cast<int16_t>(16 * i);
    }
    for (int i = 0; i < kPhasedDiscEntries; ++i) p[2 * kPhasedMobilityEntries + i] = static_cast<int16_t>(128 * i);
  }
  Random random;
  random.seedRandom(6);
  int checked = 0;
  for (int game = 0; game < 20; ++game)
    for (const GameStep& step : randomGame(random)) {
      const int mover = step.board[64];
      const uint64_t own = bitsOf(step.board, mover), opp = bitsOf(step.board, 3 - mover);
      const int expected = 64 * countLegalMoves(step.board, mover) + 16 * countLegalMoves(step.board, 3 - mover) +
                           128 * std::popcount(own);
      ASSERT_EQ(phasedPlainValue(w, own, opp), expected) << boardToObf(step.board);
      ++checked;
    }
  EXPECT_GT(checked, 1000);
}

TEST_F(PhasedModelTest, ValueDoesNotDependOnOrientationOrOnWhichColourIsToMove) {
  const PhasedWeights w = randomPhasedWeights(7);
  const PhasedModel model(w);
  Random random;
  random.seedRandom(8);
  int checked = 0;
  for (int game = 0; game < 10; ++game)
    for (const GameStep& step : randomGame(random)) {
      Position base;
      buildPosition(base, step.board);
      const int value = phasedScore(model, base);
      for (int s = 1; s < 8; ++s) {
        Position p;
        buildPosition(p, transformed(step.board, s));
        ASSERT_EQ(phasedScore(model, p), value) << "symmetry " << s << "\n" << boardToObf(step.board);
      }
      // The colours swapped with the other side to move: the same position
      // for the mover, so White's view changes sign.
      GameBoard swapped = step.board;
      for (int sq = 0; sq < 64; ++sq)
        if (swapped[sq] != kEmpty) swapped[sq] = static_cast<uint8_t>(3 - swapped[sq]);
      swapped[64] = static_cast<uint8_t>(3 - step.board[64]);
      Position p;
      buildPosition(p, swapped);
      ASSERT_EQ(phasedScore(model, p), -value);
      ++checked;
    }
  EXPECT_GT(checked, 500);
}

TEST_F(PhasedModelTest, EvaluateUsesThePhasedModelOnlyWhenChosenAndLoaded) {
  const PhasedWeights w = randomPhasedWeights(11);
  setPhasedModel(nullptr);
  GameBoard board = initialBoard();
  applyMove(2, 3, board, nullptr);  // c4
  Position p;
  buildPosition(p, board);
  EvalContext context;
  context.evalModel = kEvalModelPhased;
  EXPECT_EQ(evaluate(p, context), patternScore(p));  // none loaded: the classic tables
  setPhasedModel(std::make_shared<const PhasedModel>(w));
  EXPECT_EQ(evaluate(p, context), phasedScore(*phasedModel(), p));
  EXPECT_NE(phasedScore(*phasedModel(), p), patternScore(p));
  context.evalModel = kEvalModelClassic;
  EXPECT_EQ(evaluate(p, context), patternScore(p));
  setPhasedModel(nullptr);
}

TEST_F(PhasedModelTest, FileRoundTripsAndLoadingMakesTheModelCurrent) {
  const PhasedWeights w = randomPhasedWeights(21, 2);
  const std::vector<uint8_t> bytes = encodePhasedWeights(w);
  PhasedWeights back;
  std::string reason;
  ASSERT_TRUE(decodePhasedWeights(bytes, back, reason)) << reason;
  EXPECT_EQ(back.phaseCount, w.phaseCount);
  EXPECT_EQ(back.phaseWidth, w.phaseWidth);
  EXPECT_EQ(back.features, w.features);
  EXPECT_EQ(back.parameters, w.parameters);

  const std::string path = ::testing::TempDir() + "phased-roundtrip.vpe";
  std::string error;
  ASSERT_TRUE(writePhasedWeights(path, w, error)) << error;
  ASSERT_TRUE(loadPhasedModel(path, error)) << error;
  ASSERT_NE(phasedModel(), nullptr);
  EXPECT_EQ(phasedModel()->weights().parameters, w.parameters);
  setPhasedModel(nullptr);
  std::filesystem::remove(path);
}

// Every damage is refused with a reason, and the loaded model stays as it
// was.
TEST_F(PhasedModelTest, DamagedFilesAreRefusedWithAReason) {
  PhasedWeights w = randomPhasedWeights(31, 4);
  const std::vector<uint8_t> good = encodePhasedWeights(w);
  auto withCrc = [](std::vector<uint8_t> bytes) {
    // Recomputes the checksum, so the damage is what the reader must find.
    bytes.resize(bytes.size() - 4);
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(c >> (8 * k)));
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "not a phased evaluation file"});
  cases.push_back({"other magic", std::vector<uint8_t>(good.begin(), good.end()), "not a phased evaluation file"});
  cases.back().bytes[0] = 'X';
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 100), "checksum"});
  cases.push_back({"flipped byte", good, "checksum"});
  cases.back().bytes[good.size() / 2] ^= 0x10;
  std::vector<uint8_t> version = good;
  version[8] = 9;
  cases.push_back({"newer version", withCrc(version), "version 9"});
  std::vector<uint8_t> phases = good;
  phases[10] = 3;  // 3 phases of 4 empties cover 12
  cases.push_back({"phases", withCrc(phases), "phases do not cover"});
  std::vector<uint8_t> squares = good;
  squares[18] ^= 1;  // a square of the first group
  cases.push_back({"pattern set", withCrc(squares), "a different pattern set"});
  std::vector<uint8_t> extra = good;
  extra.insert(extra.end() - 4, uint8_t{0});
  cases.push_back({"extra weights", withCrc(extra), "bytes, not"});
  PhasedWeights shortWeights = w;
  shortWeights.parameters.pop_back();
  shortWeights.parameters.back() = 5;
  cases.push_back({"too few", encodePhasedWeights(shortWeights), "too few weights"});

  const std::string path = ::testing::TempDir() + "phased-damaged.vpe";
  const PhasedWeights current = randomPhasedWeights(32);
  setPhasedModel(std::make_shared<const PhasedModel>(current));
  for (const Case& c : cases) {
    PhasedWeights out;
    std::string reason;
    EXPECT_FALSE(decodePhasedWeights(c.bytes, out, reason)) << c.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                static_cast<std::streamsize>(c.bytes.size()));
    std::string error;
    EXPECT_FALSE(loadPhasedModel(path, error)) << c.name;
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(phasedModel()->weights().parameters, current.parameters) << c.name;
  }
  std::string error;
  EXPECT_FALSE(loadPhasedModel(::testing::TempDir() + "no-such-model.vpe", error));
  EXPECT_NE(error.find("no-such-model.vpe"), std::string::npos) << error;
  setPhasedModel(nullptr);
  std::filesystem::remove(path);
}

// The start-up reads the model's file by its bare name, the working
// directory first (like the weight archive). A file that cannot be loaded is
// reported with its name and reason but is not one of the start-up's
// errors, and the model loaded before stays; no name reads nothing.
TEST_F(PhasedModelTest, StartUpLoadsTheModelFileAndReportsAFailureWithoutFailing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "vantel-phased-start-up";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  setPhasedModel(nullptr);

  const PhasedWeights good = randomPhasedWeights(41, 16);
  std::string error;
  ASSERT_TRUE(writePhasedWeights(kPhasedModelFileName, good, error)) << error;
  std::vector<uint8_t> damaged = encodePhasedWeights(randomPhasedWeights(42, 16));
  damaged.resize(damaged.size() / 2);
  std::ofstream("damaged.vpe", std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()),
             static_cast<std::streamsize>(damaged.size()));

  EngineInitOptions options;
  options.bookPath.clear();
  options.weightsPath.clear();
  EXPECT_EQ(options.phasedModelPath, kPhasedModelFileName);
  EngineInitResult result = initEngine(options);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.phasedModelError, "");
  ASSERT_NE(phasedModel(), nullptr);
  EXPECT_EQ(phasedModel()->weights().parameters, good.parameters);

  struct Case {
    const char* path;
    const char* reason;  // "" when nothing is read
  };
  for (const Case& c :
       {Case{"damaged.vpe", "checksum"}, Case{"missing.vpe", "missing.vpe"}, Case{"", ""}}) {
    options.phasedModelPath = c.path;
    result = initEngine(options);
    EXPECT_TRUE(result.errors.empty()) << c.path;
    if (*c.path != '\0') {
      EXPECT_NE(result.phasedModelError.find(c.path), std::string::npos) << result.phasedModelError;
      EXPECT_NE(result.phasedModelError.find(c.reason), std::string::npos)
          << result.phasedModelError;
    } else {
      EXPECT_EQ(result.phasedModelError, "");
    }
    ASSERT_NE(phasedModel(), nullptr) << c.path;
    EXPECT_EQ(phasedModel()->weights().parameters, good.parameters) << c.path;
  }

  setPhasedModel(nullptr);
  fs::current_path(previous);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantel
