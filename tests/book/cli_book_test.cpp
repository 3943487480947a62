// The vantel-cli book sub-commands, run as a separate program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "book_test_util.h"
#include "engine/book/book.h"
#include "engine/book/book_edit.h"

namespace vantel {
namespace {

// Runs vantel-cli through the shell and compares its standard output and exit code with fixed
// text. runCli sends both output streams to files in the test's scratch directory and reads the
// first one back once the program has ended. The tests skip themselves when the program has not
// been built.
const std::string kCli = VANTEL_BINARY_DIR "/apps/vantel-cli";

struct CliRun {
  int exitCode;
  std::string out;
};

CliRun runCli(const booktest::ScratchDir& dir, const std::string& arguments) {
  const std::string outPath = dir.file("out.txt");
  // The arguments go to the shell unquoted so that it splits them into words; callers must
  // therefore quote the paths they pass.
  std::string command =
      "'" + kCli + "' " + arguments + " > '" + outPath + "' 2> '" + dir.file("err.txt") + "'";
  int status = std::system(command.c_str());
  std::ifstream in(outPath);
  std::stringstream ss;
  ss << in.rdbuf();
  // std::system returns a wait status, not the exit code itself; -1 marks a run that did not exit
  // normally.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

TEST(CliBook, ProbeListsTheCandidatesInTheGamesOrientation) {
  if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
  booktest::ScratchDir dir;
  OpeningBook book;
  setBookValue(book, booktest::gameOf("f5d6c3"), '1', "");
  setBookValue(book, booktest::gameOf("f5d6c5"), '2', "");
  setBookValue(book, booktest::gameOf("f5d6c7"), '4', "");
  const std::string path = dir.file("mybook.vtl");
  ASSERT_TRUE(saveBook(book, path));

  // Black moves after f5d6, so low values come first: '1' is -1 and '2' is 0, while '4' is too far
  // behind even for medium randomness.
  CliRun medium = runCli(dir, "book probe --book '" + path + "' f5d6");
  EXPECT_EQ(medium.exitCode, 0);
  EXPECT_EQ(medium.out, "c3 -1\nc5 0\n");
  CliRun small = runCli(dir, "book probe --book '" + path + "' --randomness small F5D6");
  EXPECT_EQ(small.out, "c3 -1\n");
  // Zero-based (column, row) becomes (7-row, 7-column): f5 (5,4) turns into d3 (3,2), and the
  // replies c3 and c5 into f6 and d6.
  CliRun turned = runCli(dir, "book probe --book '" + path + "' d3c5");  // transposed game
  EXPECT_EQ(turned.out, "f6 -1\nd6 0\n");
  CliRun start = runCli(dir, "book probe --book '" + path + "' -");
  EXPECT_EQ(start.out, "d3 0\nc4 0\ne6 0\nf5 0\n");

  EXPECT_EQ(runCli(dir, "book probe --book '" + path + "' f5d6x9").exitCode, 2);
  EXPECT_EQ(runCli(dir, "book probe --book '" + path + "' f5f5").exitCode, 2);
  // A book that cannot be found gives 1, unlike the malformed input around it, which gives 2.
  EXPECT_EQ(runCli(dir, "book probe --book '" + dir.file("none.vtl") + "' f5").exitCode, 1);
  EXPECT_EQ(runCli(dir, "book frobnicate").exitCode, 2);
}

TEST(CliBook, OpeningNamesTheGame) {
  if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "vantel-cli not built";
  booktest::ScratchDir dir;
  const std::string list = "--openings '" VANTEL_FIXTURES_DIR "/book/openings_small.txt'";
  EXPECT_EQ(runCli(dir, "book opening " + list + " f5d6c3d3c4").out, "Tiger\n");
  EXPECT_EQ(runCli(dir, "book opening " + list + " e6f4c3").out, "Perpendicular c3\n");
  // Four moves of the five-move Tiger match no record, which is a normal result: empty output and
  // exit code 0.
  CliRun none = runCli(dir, "book opening " + list + " f5d6c3d3");
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "");
}

}  // namespace
}  // namespace vantel
