// The bounded file reads behind every record reader: a whole file, a prefix
// of one, a file too large to take, and a folder or missing file, which
// cannot be read (a folder is never taken for an empty file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/record_common.h"
#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

TEST(RecordFiles, BoundedReadsTakeFilesAndRefuseFolders) {
  testing_records::ScratchDir dir("record_files");
  const std::string file = dir.file("ten.txt");
  testing_records::writeBytes(file, "0123456789");
  std::string bytes;
  EXPECT_EQ(readFileBounded(file, 10, bytes), FileReadStatus::Ok);
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(readFileBounded(file, 9, bytes), FileReadStatus::TooLarge);
  EXPECT_EQ(readFilePrefix(file, 4, bytes), FileReadStatus::Ok);
  EXPECT_EQ(bytes, "0123");

  const std::string folder = dir.file("folder.vt3");
  std::filesystem::create_directories(folder);
  for (auto read : {readFileBounded, readFilePrefix}) {
    bytes = "left over";
    EXPECT_EQ(read(folder, 100, bytes), FileReadStatus::CannotOpen);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(read(dir.file("missing.vt3"), 100, bytes), FileReadStatus::CannotOpen);
  }
}

}  // namespace
}  // namespace vantel
