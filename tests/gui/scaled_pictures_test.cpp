// The pictures at every board size: drawn by the renderer at the size's own
// resolution, each as large as the board geometry needs, the board frame's
// playing area exactly where the cells are drawn, and the flip frames still
// turning a white disc into a black one. At 100% the renderer gives the very
// pictures embedded at build time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/board_scale.h"
#include "resources/picture_render.h"
#include "resources/pictures.h"

namespace vantel {
namespace {

using Pictures = std::map<std::string, RenderedPicture>;

const Pictures& picturesAt(int percent) {
  static std::map<int, Pictures> cache;
  auto it = cache.find(percent);
  if (it == cache.end()) {
    Pictures byName;
    for (RenderedPicture& p : renderAllPictures(percent)) byName[p.name] = std::move(p);
    it = cache.emplace(percent, std::move(byName)).first;
  }
  return it->second;
}

const RenderedPicture& picture(int percent, const std::string& name) {
  const Pictures& all = picturesAt(percent);
  auto it = all.find(name);
  static const RenderedPicture missing;
  EXPECT_NE(it, all.end()) << name << " at " << percent << "%";
  return it == all.end() ? missing : it->second;
}

struct Rgb8 {
  int r, g, b;
};
Rgb8 at(const RenderedPicture& p, int x, int y) {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}
bool same(Rgb8 a, Rgb8 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool green(Rgb8 c) { return c.g > c.r + 30 && c.g > c.b + 20; }

// Pixels showing the white side (bright grey) and the black side (dark grey).
std::pair<int, int> sideArea(const RenderedPicture& p) {
  int white = 0, black = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const Rgb8 c = at(p, x, y);
      const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
      if (hi - lo < 30 && lo > 150) ++white;
      if (hi - lo < 30 && hi < 70) ++black;
    }
  return {white, black};
}

TEST(ScaledPictures, ClassicSizeIsTheEmbeddedSet) {
  const std::vector<RenderedPicture> rendered = renderAllPictures(kClassicScale);
  ASSERT_EQ(rendered.size(), embeddedPictures().size());
  for (const RenderedPicture& p : rendered) {
    const EmbeddedPicture* e = findEmbeddedPicture(p.name);
    ASSERT_NE(e, nullptr) << p.name;
    EXPECT_EQ(e->width, p.width) << p.name;
    EXPECT_EQ(e->height, p.height) << p.name;
    EXPECT_EQ(std::memcmp(e->rgba, p.rgba.data(), p.rgba.size()), 0) << p.name;
  }
}

TEST(ScaledPictures, EveryPictureHasTheSizeOfItsGeometry) {
  for (int percent : kBoardScales) {
    const BoardGeometry g = boardGeometry(percent);
    for (const char* name : {"whiteb", "blackb", "squareb", "msquareb", "flip1", "flip2", "flip3",
                             "flip4", "flip5", "flip6"}) {
      EXPECT_EQ(picture(percent, name).width, g.cell) << name << " at " << percent;
      EXPECT_EQ(picture(percent, name).height, g.cell) << name << " at " << percent;
    }
    EXPECT_EQ(picture(percent, "boardb").width, g.pictureWidth) << percent;
    EXPECT_EQ(picture(percent, "boardb").height, g.pictureHeight) << percent;
    for (char c : std::string("abcdefgh12345678")) {
      EXPECT_EQ(picture(percent, std::string("label") + c).width, g.label)
          << c << " at " << percent;
      EXPECT_EQ(picture(percent, std::string("label") + c).height, g.label)
          << c << " at " << percent;
    }
    for (const char* name : {"wcursor", "bcursor"}) {
      const RenderedPicture& p = picture(percent, name);
      EXPECT_EQ(p.width, scaled(32, percent)) << name << " at " << percent;
      EXPECT_EQ(p.hotX, p.width / 2) << name << " at " << percent;
      EXPECT_EQ(p.hotY, p.height / 2) << name << " at " << percent;
    }
    EXPECT_EQ(picture(percent, "VantelIcon").width, scaled(64, percent));
  }
}

// Drawn over the frame, the cells must continue its playing area: the
// frame's grid lines lie where the cells' own lines fall, the last line
// closes the eighth column and row, and the lip around the area is not felt.
TEST(ScaledPictures, FramePlayingAreaLiesUnderTheCells) {
  for (int percent : kBoardScales) {
    const BoardGeometry g = boardGeometry(percent);
    const RenderedPicture& frame = picture(percent, "boardb");
    const RenderedPicture& cell = picture(percent, "squareb");
    const int left = g.cellsLeft - g.pictureLeft, top = g.cellsTop - g.pictureTop;
    const int mid = g.cell / 2;
    for (int k = 0; k < 8; ++k) {
      // A cell's inside and its grid line, as the frame shows them under cell (k, 3).
      EXPECT_TRUE(
          same(at(frame, left + k * g.cell + mid, top + 3 * g.cell + mid), at(cell, mid, mid)))
          << percent << "% column " << k;
      EXPECT_TRUE(same(at(frame, left + k * g.cell, top + 3 * g.cell + mid), at(cell, 0, mid)))
          << percent << "% column " << k;
    }
    const Rgb8 line = at(cell, 0, mid);
    for (int t = 0; t < g.gridLine; ++t) {
      EXPECT_TRUE(same(at(frame, left + 8 * g.cell + t, top + mid), line)) << percent << "%";
      EXPECT_TRUE(same(at(frame, left + mid, top + 8 * g.cell + t), line)) << percent << "%";
    }
    EXPECT_FALSE(green(at(frame, left - 1, top + mid))) << percent << "%";
    EXPECT_FALSE(green(at(frame, left + 8 * g.cell + g.gridLine, top + mid))) << percent << "%";
    EXPECT_FALSE(green(at(frame, left + mid, top - 1))) << percent << "%";
    // The cell's grid line is as wide as the geometry says, and no wider.
    EXPECT_TRUE(same(at(cell, g.gridLine - 1, mid), line)) << percent << "%";
    EXPECT_FALSE(same(at(cell, g.gridLine, mid), line)) << percent << "%";
  }
}

TEST(ScaledPictures, FlipFramesTurnWhiteIntoBlackAtEverySize) {
  for (int percent : kBoardScales) {
    const int cellArea = boardGeometry(percent).cell * boardGeometry(percent).cell;
    std::vector<std::string> names = {"whiteb"};
    for (int k = 1; k <= 6; ++k) names.push_back("flip" + std::to_string(k));
    names.push_back("blackb");
    auto previous = sideArea(picture(percent, names[0]));
    // The disc covers about a third of its cell.
    EXPECT_GT(previous.first, cellArea / 4) << percent;
    EXPECT_EQ(previous.second, 0) << percent;
    for (size_t i = 1; i < names.size(); ++i) {
      const auto a = sideArea(picture(percent, names[i]));
      if (i < names.size() - 1) {
        EXPECT_LT(a.first, previous.first) << names[i] << " at " << percent;
      }
      EXPECT_GT(a.second, previous.second) << names[i] << " at " << percent;
      if (i <= 3) {
        EXPECT_GT(a.first, a.second) << names[i] << " at " << percent;
      } else {
        EXPECT_GT(a.second, a.first) << names[i] << " at " << percent;
      }
      previous = a;
    }
    EXPECT_GT(previous.second, cellArea / 4) << percent;
  }
}

}  // namespace
}  // namespace vantel
