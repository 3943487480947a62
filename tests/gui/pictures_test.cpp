// The embedded pictures: every picture the board drawing uses exists at the
// size the layout needs, and the flip frames really turn a white disc into a
// black one.
#include "resources/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantel {
namespace {

// Pixels of a cell picture that show the white side (bright grey) and the
// black side (dark grey) of a disc; the felt is green and counts as neither.
struct SideArea {
  int white = 0;
  int black = 0;
};
SideArea sideArea(const EmbeddedPicture& p) {
  SideArea a;
  for (int i = 0; i < p.width * p.height; ++i) {
    const uint8_t* q = p.rgba + i * 4;
    const int hi = std::max({q[0], q[1], q[2]}), lo = std::min({q[0], q[1], q[2]});
    if (hi - lo < 30 && lo > 150) ++a.white;
    if (hi - lo < 30 && hi < 70) ++a.black;
  }
  return a;
}

const EmbeddedPicture& picture(const std::string& name) {
  const EmbeddedPicture* p = findEmbeddedPicture(name);
  EXPECT_NE(p, nullptr) << name;
  static const uint8_t none[4] = {};
  static const EmbeddedPicture missing{"", 1, 1, 0, 0, false, none};
  return p ? *p : missing;
}

TEST(Pictures, EveryDrawnPictureExistsAtItsSize) {
  for (const char* name : {"whiteb", "blackb", "squareb", "msquareb", "flip1", "flip2", "flip3",
                           "flip4", "flip5", "flip6"}) {
    EXPECT_EQ(picture(name).width, 32) << name;
    EXPECT_EQ(picture(name).height, 32) << name;
  }
  EXPECT_EQ(picture("boardb").width, 340);
  EXPECT_EQ(picture("boardb").height, 335);
  for (char c : std::string("abcdefgh12345678")) {
    const std::string name = std::string("label") + c;
    EXPECT_EQ(picture(name).width, 16) << name;
    EXPECT_EQ(picture(name).height, 16) << name;
  }
  for (const char* name : {"wcursor", "bcursor"}) {
    const EmbeddedPicture& p = picture(name);
    EXPECT_TRUE(p.hasAlpha) << name;
    EXPECT_EQ(p.hotX, p.width / 2) << name;
    EXPECT_EQ(p.hotY, p.height / 2) << name;
  }
  EXPECT_TRUE(picture("VantelIcon").hasAlpha);
}

TEST(Pictures, FlipFramesTurnWhiteIntoBlack) {
  // From "whiteb" through flip1..flip6 to "blackb" the white side shrinks out
  // of view and the black side grows into it.
  std::vector<std::string> names = {"whiteb"};
  for (int k = 1; k <= 6; ++k) names.push_back("flip" + std::to_string(k));
  names.push_back("blackb");
  SideArea previous = sideArea(picture(names[0]));
  EXPECT_GT(previous.white, 300);
  EXPECT_EQ(previous.black, 0);
  for (size_t i = 1; i < names.size(); ++i) {
    SideArea a = sideArea(picture(names[i]));
    if (i < names.size() - 1) {
      EXPECT_LT(a.white, previous.white) << names[i];
    }
    EXPECT_GT(a.black, previous.black) << names[i];
    // flip1..flip3 show mostly the white side, flip4..flip6 mostly the black.
    if (i <= 3) {
      EXPECT_GT(a.white, a.black) << names[i];
    } else {
      EXPECT_GT(a.black, a.white) << names[i];
    }
    previous = a;
  }
  EXPECT_GT(previous.black, 300);
}

TEST(Pictures, LegalMoveMarkChangesOnlyTheMiddleOfTheCell) {
  const EmbeddedPicture& empty = picture("squareb");
  const EmbeddedPicture& marked = picture("msquareb");
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int i = (y * 32 + x) * 4;
      const bool differs = empty.rgba[i] != marked.rgba[i] ||
                           empty.rgba[i + 1] != marked.rgba[i + 1] ||
                           empty.rgba[i + 2] != marked.rgba[i + 2];
      const bool middle = x >= 8 && x < 25 && y >= 8 && y < 25;
      (middle ? changedInside : changedOutside) += differs ? 1 : 0;
    }
  EXPECT_GT(changedInside, 40);
  EXPECT_EQ(changedOutside, 0);
}

}  // namespace
}  // namespace vantel
