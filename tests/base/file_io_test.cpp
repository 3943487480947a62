// The file helpers over the system calls of portable_io: every byte value
// reaches the disk unchanged (no line-end translation, no stop at Ctrl+Z on
// Windows), an atomic write replaces the target and leaves no temporary file
// behind, writes through a symbolic link, keeps the target's permissions and
// clears away what crashed writers left, an append lands after what is
// there, a whole-file read fails on a folder instead of reading it as empty,
// and the running program's path names the test program itself.
#include "base/file_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/portable_io.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("vantel-file-io-" + std::to_string(portable::processId()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::string contents(const char* name) const {
    auto bytes = readWholeFile(path(name));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
  }
  fs::path dir_;
};

// Every byte value, with the ones a text mode would touch side by side.
std::string allBytes() {
  std::string s =
      "a\nb\r\nc\x1a"
      "d\n\n";
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

TEST_F(FileIo, AtomicWriteKeepsEveryByteAndReplacesTheTarget) {
  ASSERT_TRUE(writeFileAtomically(path("t.bin"), "old contents, longer than the new ones"));
  const std::string bytes = allBytes();
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path("t.bin"), bytes, &error)) << error;
  EXPECT_EQ(contents("t.bin"), bytes);
  ASSERT_TRUE(writeFileAtomically(path("empty"), ""));
  EXPECT_EQ(contents("empty"), "");
  // Only the targets remain: no temporary file is left beside them.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    ++files;
    EXPECT_TRUE(entry.path().filename() == "t.bin" || entry.path().filename() == "empty")
        << entry.path();
  }
  EXPECT_EQ(files, 2);
}

TEST_F(FileIo, AtomicWriteIntoAMissingFolderFailsWithAReason) {
  std::string error;
  EXPECT_FALSE(writeFileAtomically((dir_ / "no" / "such" / "x").string(), "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(FileIo, WholeFileReadsFailOnFoldersMissingAndOversizedFiles) {
  ASSERT_TRUE(writeFileAtomically(path("ten"), "0123456789"));
  ASSERT_TRUE(writeFileAtomically(path("empty"), ""));
  FileReadError error;
  auto bytes = readWholeFile(path("ten"), 10, &error);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789");
  bytes = readWholeFile(path("empty"), 10, &error);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->empty());

  // A folder is not an empty file.
  fs::create_directories(dir_ / "folder");
  EXPECT_FALSE(readWholeFile(path("folder"), 10, &error));
  EXPECT_FALSE(error.missing);
  EXPECT_NE(error.message.find(path("folder")), std::string::npos) << error.message;

  EXPECT_FALSE(readWholeFile(path("missing"), 10, &error));
  EXPECT_TRUE(error.missing);
  EXPECT_NE(error.message.find(path("missing")), std::string::npos) << error.message;

  EXPECT_FALSE(readWholeFile(path("ten"), 9, &error));
  EXPECT_FALSE(error.missing);
  EXPECT_NE(error.message.find(path("ten")), std::string::npos) << error.message;
}

// Each file left beside "t.bin" before a write of it, and whether that write
// removes it: only the target's own temporaries ("t.bin.tmp<pid>.<n>") that
// are stale, never a live writer's.
TEST_F(FileIo, AWriteRemovesTheStaleTemporariesOfItsTarget) {
  using std::chrono::hours;
  using std::chrono::minutes;
  // A process id no system hands out (beyond Linux's and Windows' ranges).
  const std::string gone = std::to_string(0x7ffffff0L);
  ASSERT_FALSE(portable::processRunning(0x7ffffff0L));
  const std::string alive = std::to_string(portable::processId());
  ASSERT_TRUE(portable::processRunning(portable::processId()));
  struct Left {
    std::string name;
    std::chrono::minutes age;
    bool removed;
  };
  const std::vector<Left> cases = {
      {"t.bin.tmp" + gone + ".3", minutes(20), true},    // its writer crashed
      {"t.bin.tmp" + gone + ".4", minutes(2), false},    // still changing lately
      {"t.bin.tmp" + alive + ".5", minutes(60), false},  // its writer runs
      {"t.bin.tmp" + alive + ".6", hours(25), true},     // untouched for a day
      {"t.bin.tmp" + gone, minutes(20), false},          // not our naming
      {"t.bin.tmp" + gone + ".7.bak", minutes(20), false},
      {"t.bin.tmpx" + gone + ".8", minutes(20), false},
      {"t.bin.tmp" + gone + ".", minutes(20), false},
      {"t.bin.tmp12345678901.9", minutes(20), false},   // not a process id
      {"other.tmp" + gone + ".9", minutes(20), false},  // another target's
      {"xt.bin.tmp" + gone + ".9", minutes(20), false},
  };
  const auto now = fs::file_time_type::clock::now();
  for (const Left& left : cases) {
    std::ofstream(dir_ / left.name) << "partial";
    fs::last_write_time(dir_ / left.name, now - left.age);
  }
  // A folder of that name is nobody's temporary file.
  const std::string folder = "t.bin.tmp" + gone + ".10";
  fs::create_directory(dir_ / folder);
  std::error_code ec;  // Windows keeps no settable time on a folder: it stays new there
  fs::last_write_time(dir_ / folder, now - hours(48), ec);

  ASSERT_TRUE(writeFileAtomically(path("t.bin"), "new"));
  EXPECT_EQ(contents("t.bin"), "new");
  for (const Left& left : cases)
    EXPECT_EQ(fs::exists(dir_ / left.name), !left.removed) << left.name;
  EXPECT_TRUE(fs::is_directory(dir_ / folder));
}

#ifndef _WIN32
// Permissions as POSIX systems keep them (Windows has only a read-only flag).
TEST_F(FileIo, AtomicWriteKeepsTheTargetsPermissions) {
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
    ASSERT_TRUE(writeFileAtomically(path("p"), "old"));
    fs::permissions(path("p"), mode);
    ASSERT_TRUE(writeFileAtomically(path("p"), "new"));
    EXPECT_EQ(contents("p"), "new");
    EXPECT_EQ(fs::status(path("p")).permissions(), mode) << std::oct << static_cast<int>(mode);
  }
}
#endif

TEST_F(FileIo, AtomicWriteGoesThroughSymbolicLinks) {
  fs::create_directories(dir_ / "real");
  ASSERT_TRUE(writeFileAtomically(path("real/book.vtl"), "old"));
  std::error_code ec;
  fs::create_symlink(fs::path("real") / "book.vtl", dir_ / "book.vtl", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  fs::create_symlink(dir_ / "book.vtl", dir_ / "chain.vtl");           // a link to the link
  fs::create_symlink(fs::path("real") / "new.vtl", dir_ / "new.vtl");  // to no file yet
#ifndef _WIN32
  fs::permissions(path("real/book.vtl"), fs::perms(0604));
#endif

  std::string error;
  ASSERT_TRUE(writeFileAtomically(path("book.vtl"), "through the link", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir_ / "book.vtl"));
  EXPECT_EQ(contents("real/book.vtl"), "through the link");
  ASSERT_TRUE(writeFileAtomically(path("chain.vtl"), "through two links", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir_ / "chain.vtl"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "book.vtl"));
  EXPECT_EQ(contents("real/book.vtl"), "through two links");
#ifndef _WIN32
  EXPECT_EQ(fs::status(path("real/book.vtl")).permissions(), fs::perms(0604));
#endif
  ASSERT_TRUE(writeFileAtomically(path("new.vtl"), "created", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir_ / "new.vtl"));
  EXPECT_EQ(contents("real/new.vtl"), "created");

  // Links that go round in a circle fail, and nothing is created.
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  EXPECT_FALSE(writeFileAtomically(path("loop-a"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a"));
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A program of the build tree finds the source tree's data through the
// marker file the build puts beside it.
TEST(ShippedData, AProgramOfTheBuildTreeFindsTheSourceData) {
  const char* saved = std::getenv("VANTEL_DATA_DIR");
  const std::string before = saved ? saved : "";
#ifdef _WIN32
  _putenv_s("VANTEL_DATA_DIR", "");
#else
  unsetenv("VANTEL_DATA_DIR");
#endif
  const std::string found = shippedDataDir();
#ifdef _WIN32
  _putenv_s("VANTEL_DATA_DIR", before.c_str());
#else
  if (saved) setenv("VANTEL_DATA_DIR", before.c_str(), 1);
#endif
  const fs::path exe = portable::executablePath();
  ASSERT_TRUE(fs::exists(exe.parent_path() / kBuildTreeDataMarker));
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(fs::equivalent(found, VANTEL_DATA_DIR)) << found;
}

TEST_F(FileIo, AppendsLandAfterWhatIsThereByteForByte) {
  const std::string bytes = allBytes();
  ASSERT_TRUE(appendWhole(path("log"), bytes));  // created
  ASSERT_TRUE(appendWhole(path("log"), "\n\r\x1a"));
  EXPECT_EQ(contents("log"), bytes + "\n\r\x1a");

  const int handle = portable::openForAppend(path("log"));
  ASSERT_GE(handle, 0);
  EXPECT_EQ(portable::fileLength(handle), static_cast<int64_t>(bytes.size() + 3));
  EXPECT_TRUE(appendWholeToFd(handle, "tail\n"));
  EXPECT_EQ(portable::fileLength(handle), static_cast<int64_t>(bytes.size() + 8));
  // Cutting back, as a short write does.
  EXPECT_TRUE(portable::truncateTo(handle, static_cast<int64_t>(bytes.size())));
  EXPECT_TRUE(portable::closeHandle(handle));
  EXPECT_EQ(contents("log"), bytes);
}

TEST_F(FileIo, AppendToAFolderFails) {
  std::string error;
  EXPECT_FALSE(appendWhole(dir_.string(), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_LT(portable::openForAppend((dir_ / "missing" / "x").string()), 0);
}

TEST(PortableIo, ExecutablePathNamesThisTestProgram) {
  const fs::path exe = portable::executablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
  EXPECT_EQ(exe.stem().string().rfind("test-", 0), 0u) << exe;
}

TEST(PortableIo, UtcTimeOfKnownInstants) {
  std::tm t{};
  ASSERT_TRUE(portable::utcTime(0, t));
  EXPECT_EQ(t.tm_year, 70);
  EXPECT_EQ(t.tm_yday, 0);
  ASSERT_TRUE(portable::utcTime(1700000000, t));  // 2023-11-14 22:13:20
  EXPECT_EQ(t.tm_year + 1900, 2023);
  EXPECT_EQ(t.tm_mon + 1, 11);
  EXPECT_EQ(t.tm_mday, 14);
  EXPECT_EQ(t.tm_hour, 22);
  EXPECT_EQ(t.tm_min, 13);
  EXPECT_EQ(t.tm_sec, 20);
}

}  // namespace
}  // namespace vantel
