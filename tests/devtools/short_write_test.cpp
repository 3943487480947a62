// Appending to record files on a full disk: every appender (sample records,
// the sampler of the tournament, the game log) either adds its whole record
// or leaves the file as it was, so the records after it stay aligned. The
// full disk is played by a file-size limit, which makes a write come up
// short at the limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "devtools_test_util.h"
#include "engine/game/current_game.h"
#include "tools/devtools/sample_records.h"
#include "ui/game_log_commands.h"

namespace vantel {
namespace {

using devtest::ScratchDir;

// Runs `body` with regular files limited to `limit` bytes (writes beyond it
// fail instead of raising SIGXFSZ).
void withFileSizeLimit(rlim_t limit, const std::function<void()>& body) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = old;
  limited.rlim_cur = limit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  body();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
}

Position samplePositionAt(int moves) {
  GameBoard board = initialBoard();
  std::mt19937 rng(static_cast<uint32_t>(moves));
  for (int i = 0; i < moves; ++i) {
    std::vector<int> legal = devtest::legalMoves(board);
    if (legal.empty()) break;
    const int sq = legal[rng() % legal.size()];
    applyMove(sq % 8, sq / 8, board, nullptr);
  }
  Position p;
  buildPosition(p, board);
  return p;
}

TEST(ShortWrites, APartialRecordIsCutBack) {
  devtest::initTablesOnly();
  const Position a = samplePositionAt(20);
  const Position b = samplePositionAt(30);
  const SampleRecord ra = makeSampleRecord(a, 7);
  const SampleRecord rb = makeSampleRecord(b, 9);
  const SampleRecord pair[2] = {ra, rb};
  GameBoard end = initialBoard();
  MoveList moves{};
  const std::string entry = gameLogEntry(end, moves, PlayMode::ComputerWhite);

  struct Case {
    const char* name;
    size_t recordBytes;
    std::function<void(const std::string&)> append;
  };
  const Case cases[] = {
      {"appendRecords", 2 * sizeof(SampleRecord),
       [&](const std::string& path) { appendRecords(path, pair, 2); }},
      {"samplePosition", sizeof(SampleRecord),
       [&](const std::string& path) { samplePosition(a, path, 7); }},
      {"PositionSampler", sizeof(SampleRecord),
       [&](const std::string& path) {
         PositionSampler sampler(std::filesystem::path(path).parent_path().string());
         sampler.append(3, a, 7);  // newposE.vtl
       }},
      {"logGame", entry.size(),
       [&](const std::string& path) {
         CurrentGame game;
         game.board = end;
         logGame(game, PlayMode::ComputerWhite, RecordUi{}, path);
       }},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string path =
        dir.file(std::string(c.name) == "PositionSampler" ? "newposE.vtl" : "records.bin");
    c.append(path);
    c.append(path);
    const size_t whole = 2 * c.recordBytes;
    ASSERT_EQ(std::filesystem::file_size(path), whole) << c.name;
    // Room for part of a record only.
    withFileSizeLimit(whole + c.recordBytes / 2, [&] { c.append(path); });
    EXPECT_EQ(std::filesystem::file_size(path), whole) << c.name;
    c.append(path);  // room again: the next record lands aligned
    EXPECT_EQ(std::filesystem::file_size(path), whole + c.recordBytes) << c.name;
    const std::string bytes = devtest::readFile(path);
    EXPECT_EQ(bytes.substr(whole), bytes.substr(0, c.recordBytes)) << c.name;
  }
}

}  // namespace
}  // namespace vantel
