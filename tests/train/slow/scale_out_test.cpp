// Training data made in pieces: self-play games and expert-game labels split
// into game ranges, run by GNU parallel over a login file (here the local
// machine, ":"), give byte for byte the file of one whole run once the
// pieces are put together in range order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kTrain = std::string(VANTEL_BINARY_DIR) + "/tools/train/vantel-train";

class TrainScaleOut : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(VANTEL_BINARY_DIR) / "test-scratch" / "train" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "wthor");
    fs::copy_file(std::string(VANTEL_FIXTURES_DIR) + "/wthor/sample_2017.wtb",
                  dir_ / "wthor" / "WTH_2017.wtb");
    std::ofstream(dir_ / "hosts") << ":\n";  // ":" is the local machine, no ssh
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  int run(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && " + command + " > log.txt 2>&1";
    return std::system(line.c_str());
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string log() const { return read("log.txt"); }

  fs::path dir_;
};

TEST_F(TrainScaleOut, PiecesRunByGnuParallelAddUpToOneRun) {
  ASSERT_TRUE(fs::exists(kTrain)) << kTrain;
  ASSERT_EQ(run("command -v parallel"), 0) << "GNU parallel is not installed";
  struct Job {
    const char* name;
    std::string whole;  // the command for the whole series, without --out
    std::string piece;  // the command for the games {} .. {} + 9
  };
  const std::string labels =
      "'" + kTrain + "' wthor-labels --wthor wthor --years 2017 --solve-empties 8 --jobs 1";
  const std::string gen =
      "'" + kTrain + "' gen --engine greedy --depth 1 --solve-empties 8 --seed 7 --jobs 1";
  const Job jobs[] = {
      {"labels", labels + " --first 0 --count 30", labels + " --first {} --count 10"},
      {"gen", gen + " --first 0 --games 30", gen + " --first {} --games 10"},
  };
  for (const Job& j : jobs) {
    SCOPED_TRACE(j.name);
    const std::string name = j.name;
    ASSERT_EQ(run(j.whole + " --out " + name + ".bin"), 0) << log();
    ASSERT_EQ(run("parallel --sshloginfile hosts --workdir . \"" + j.piece + " --out " + name +
                  "-{}.bin\" ::: 20 10 0"),
              0)
        << log();
    std::string pieces;
    for (int first : {0, 10, 20}) pieces += read(name + "-" + std::to_string(first) + ".bin");
    const std::string whole = read(name + ".bin");
    EXPECT_GT(whole.size(), 1000u);
    EXPECT_TRUE(pieces == whole) << pieces.size() << " bytes against " << whole.size();
  }
}

}  // namespace
