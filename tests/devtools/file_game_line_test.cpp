// The first line of "inmoves.txt": what a peer still writing looks like,
// passes, moves, and lines that are deleted without a move.
#include "tools/devtools/file_game_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vantel {
namespace {

using Kind = InMovesLine::Kind;

TEST(FileGameLineTest, ClassifiesTheFirstLine) {
  struct Case {
    std::string bytes;
    Kind kind;
    int column;
    int row;
  };
  const Case cases[] = {
      {"", Kind::Incomplete, -1, -1},
      {std::string("\0d3", 3), Kind::Incomplete, -1, -1},
      {"c", Kind::Incomplete, -1, -1},  // column letter, digit not written yet
      {std::string("c\0", 2), Kind::Incomplete, -1, -1},
      {"c\n", Kind::Ignored, -1, -1},  // a finished line without a digit
      {"d3", Kind::Move, 3, 2},
      {"h8\r\n", Kind::Move, 7, 7},
      {"a1 and more text", Kind::Move, 0, 0},
      {"pass\n", Kind::Pass, -1, -1},
      {"p", Kind::Pass, -1, -1},
      {"i1", Kind::Ignored, -1, -1},
      {"a9", Kind::Ignored, -1, -1},
      {"a0", Kind::Ignored, -1, -1},
      {"D3", Kind::Ignored, -1, -1},
      {"z", Kind::Ignored, -1, -1},
      {"\n", Kind::Ignored, -1, -1},
  };
  for (const Case& c : cases) {
    const InMovesLine line = parseInMovesLine(c.bytes);
    EXPECT_EQ(line.kind, c.kind) << '"' << c.bytes << '"';
    EXPECT_EQ(line.column, c.column) << '"' << c.bytes << '"';
    EXPECT_EQ(line.row, c.row) << '"' << c.bytes << '"';
  }
}

TEST(FileGameLineTest, ReadsOnlyTheLineLimit) {
  // A move beyond the limit is not seen; a long first line still counts.
  EXPECT_EQ(parseInMovesLine(std::string(kInMovesLineLimit, ' ') + "d3").kind, Kind::Ignored);
  EXPECT_EQ(parseInMovesLine("e6" + std::string(100000, 'x')).kind, Kind::Move);
}

}  // namespace
}  // namespace vantel
