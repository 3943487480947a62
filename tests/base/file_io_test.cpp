// The file helpers over the system calls of portable_io: every byte value
// reaches the disk unchanged (no line-end translation, no stop at Ctrl+Z on
// Windows), an atomic write replaces the target and leaves no temporary file
// behind, an append lands after what is there, and the running program's
// path names the test program itself.
#include "base/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
