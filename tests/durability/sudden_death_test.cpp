// Sudden death: the writer helper saves the game, the settings and the book
// and appends to the game log and a training-record file in a loop, and is
// killed with SIGKILL at random moments. Afterwards every saved file holds
// one of its two versions, never a torn or empty one, and the append-only
// files are sequences of whole records.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "durability_files.h"
#include "engine/engine.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using namespace durability;

const std::string kWriter = VANTEL_BINARY_DIR "/tests/durability/sudden-death-writer";

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

pid_t startWriter(const std::string& dir, const char* rounds) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (rounds != nullptr)
      ::execl(kWriter.c_str(), kWriter.c_str(), dir.c_str(), rounds, static_cast<char*>(nullptr));
    else
      ::execl(kWriter.c_str(), kWriter.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// True when `bytes` is a sequence of whole records, each one of `versions`.
bool wholeRecords(const std::string& bytes, const std::string versions[2]) {
  size_t at = 0;
  while (at < bytes.size()) {
    bool matched = false;
    for (int v = 0; v < 2 && !matched; ++v) {
      if (bytes.compare(at, versions[v].size(), versions[v]) == 0) {
        at += versions[v].size();
        matched = true;
      }
    }
    if (!matched) return false;
  }
  return true;
}

TEST(SuddenDeath, KilledWhileSavingLeavesOldOrNewFiles) {
  if (!fs::exists(kWriter)) GTEST_SKIP() << "writer not built";
  initBoardTables();
  const fs::path dir = fs::temp_directory_path() / ("vantel-sudden-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  // The two versions of each file, made by the same code as the writer's.
  std::string game[2], settings[2], book[2], log[2], train[2];
  for (int v = 0; v < 2; ++v) {
    game[v] = encodeSavedGame(savedGameOf(*gameVersion(v)));
    settings[v] = encodeSettingsFile(settingsVersion(v), "Name");
    book[v] = serializeBook(bookVersion(v));
    log[v] = logEntryVersion(v);
    const train::TrainRecord r = trainRecordVersion(v);
    train[v] = std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }
  ASSERT_NE(game[0], game[1]);
  ASSERT_NE(book[0], book[1]);

  // One whole round first, so that every file exists.
  pid_t pid = startWriter(dir.string(), "1");
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::mt19937 rng(20);
  for (int round = 0; round < 60; ++round) {
    pid = startWriter(dir.string(), nullptr);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 20000));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself";

    struct Saved {
      const char* name;
      const std::string* versions;
    };
    for (const Saved& s :
         {Saved{kGameFile, game}, Saved{kSettingsFile, settings}, Saved{kBookFile, book}}) {
      const std::string bytes = readAll(dir / s.name);
      EXPECT_TRUE(bytes == s.versions[0] || bytes == s.versions[1])
          << s.name << " torn after round " << round << " (" << bytes.size() << " bytes)";
    }
    EXPECT_TRUE(wholeRecords(readAll(dir / kLogFile), log)) << "game log, round " << round;
    EXPECT_TRUE(wholeRecords(readAll(dir / kTrainFile), train)) << "records, round " << round;
    if (::testing::Test::HasFailure()) break;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantel
