// Faults of the window met directly by the user: clicks on the coordinate
// labels beside the board, comments and names cut inside a UTF-8 character,
// name boxes that take more than a name keeps, table statistics without an
// answer, and Replay Last Move drawing nothing the user could see.
#include "base/utf8_text.h"
#include "engine/board/board_text.h"
#include "engine/search/search_report.h"
#include "tests/ui/ui_harness.h"
#include "ui/board_coordinates.h"
#include "ui/layout.h"

namespace vantel::testing {
namespace {

class WindowFaults : public UiHarness {};

// Row 1 empty above a white row 2 and a black row 3: Black may play every
// square of row 1, so a label click read as a1..h1 would play a move.
const char* const kRowOneOpen =
    "--------OOOOOOOOXXXXXXXX---------------------------------------- X";

TEST_F(WindowFaults, ClicksOnTheCoordinateLabelsPlayNothing) {
  for (int orientation : {0, 1, 2, 3}) {
    app->settings.boardOrientation = orientation;
    startFrom(kRowOneOpen);
    const GameBoard before = app->game.board;
    for (const CoordinateLabel& label : coordinateLabels(orientation)) {
      for (int dx : {1, 8, 14})
        for (int dy : {1, 8, 14}) {
          platform.mouse(MouseAction::LeftDown, label.x + dx, label.y + dy);
          platform.mouse(MouseAction::LeftUp, label.x + dx, label.y + dy);
          tick(8);
        }
      ASSERT_EQ(recorded(), 0) << "orientation " << orientation << " label " << label.text;
      ASSERT_EQ(boardCells(app->game.board), boardCells(before));
    }
  }
  // The cells themselves still take the clicks, right up to their edge.
  app->settings.boardOrientation = 0;
  startFrom(kRowOneOpen);
  platform.mouse(MouseAction::LeftDown, 64 + 2 * 32, 54);
  platform.mouse(MouseAction::LeftUp, 64 + 2 * 32, 54);
  EXPECT_EQ(movesText(), "c1");
}

// True when `text` is well-formed UTF-8.
bool validUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST(Utf8Prefix, NeverEndsInsideACharacter) {
  // "é" is 2 bytes, "€" 3, "𝄞" 4: every limit across them keeps whole characters.
  const std::string text = "a\u00e9\u20ac\U0001D11Ez";
  for (size_t limit = 0; limit <= text.size() + 1; ++limit) {
    const std::string cut(utf8Prefix(text, limit));
    EXPECT_LE(cut.size(), limit);
    EXPECT_TRUE(validUtf8(cut)) << limit;
    EXPECT_EQ(text.rfind(cut, 0), 0u);
  }
  EXPECT_EQ(utf8Prefix(text, 3), "a\u00e9");
  EXPECT_EQ(utf8Prefix(text, 5), "a\u00e9");
  EXPECT_EQ(utf8Prefix(text, 6), "a\u00e9\u20ac");
}

TEST_F(WindowFaults, LongCommentsAreCutAtACharacterBoundary) {
  click("f5");
  ASSERT_TRUE(settle());
  // 998 ASCII bytes, then characters of two bytes: the 999-byte limit falls
  // inside the first of them.
  std::string comment(998, 'x');
  for (int i = 0; i < 10; ++i) comment += "\u00e9";
  platform.typeIntoPanel(ids::kInfoBox, comment);
  const int n = moveNumber();
  const std::string kept = app->game.comments[static_cast<size_t>(n)].str();
  EXPECT_EQ(kept, std::string(998, 'x'));
  EXPECT_TRUE(validUtf8(kept));
}

TEST_F(WindowFaults, NameBoxesTakeNoMoreThanANameKeeps) {
  for (const DialogControl& c : namesDialogTemplate().controls) {
    if (c.kind == ControlKind::Edit) {
      EXPECT_EQ(c.maxBytes, kNameBoxBytes) << c.id;
    }
  }
  const std::string longName =
      "\u00c9" + std::string(36, 'e') + "\u00e9\u00e9";  // 2 + 36 + 4 bytes
  std::string inBox;
  platform.queueDialogScript([&](HeadlessDialog& d, DialogHandler& h) {
    d.setItemText(dialog_ids::kBlackNameEdit, longName);
    inBox = d.itemText(dialog_ids::kBlackNameEdit);
    h.onCommand(d, dialog_ids::kOk);
  });
  platform.command(ids::kSetNames);
  // The box refused the bytes past the limit, without splitting the last
  // character; what it shows is exactly the name the game keeps.
  EXPECT_EQ(inBox, "\u00c9" + std::string(36, 'e'));
  EXPECT_EQ(app->game.blackName.str(), inBox);
  EXPECT_EQ(platform.panelText(ids::kBlackName), inBox);
}

TEST_F(WindowFaults, TableStatisticsWhileTheComputerThinksSayWhyNot) {
  click("f5");
  ASSERT_TRUE(settle());
  platform.command(ids::kComputerAnalyzes);
  tick();
  ASSERT_EQ(app->game.thinking, 1);
  platform.key('T');
  tick(2);
  const auto texts = platform.panelTextsOf(ids::kInfoBox);
  bool told = false;
  for (const std::string& t : texts) told = told || t == kTableBusyText;
  EXPECT_TRUE(told);
  platform.command(ids::kComputerOff);
  ASSERT_TRUE(settle());
  // Once the computer has stopped, T reports what the analysis left in the
  // table for this position.
  platform.key('T');
  tick(2);
  const std::string report = tableReportText(app->engine(), app->game.board);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(info(), report);
}

// The old position reaches the screen before the window thread's pause, and
// the flips are animated after it.
TEST_F(WindowFaults, ReplayShowsThePreviousBoardDuringItsPause) {
  platform.command(ids::kComputerOff);
  click("f5");
  ASSERT_TRUE(settle());
  const int f5x = 64 + 32 * 5, f5y = 54 + 32 * 4, e5x = 64 + 32 * 4;
  ASSERT_EQ(platform.canvas().bitmapAt(f5x, f5y), "blackb");
  const int updates = platform.screenUpdates();
  platform.key('R');
  ASSERT_GT(platform.screenUpdates(), updates);
  // On the screen during the pause: f5 empty, e5 still white.
  EXPECT_EQ(platform.screen().bitmapAt(f5x, f5y), "squareb");
  EXPECT_EQ(platform.screen().bitmapAt(e5x, f5y), "whiteb");
  bool pausedOnWindowThread = false;
  for (const auto& sleep : platform.sleeps())
    pausedOnWindowThread = pausedOnWindowThread || (sleep.ms == 500 && sleep.onWindowThread);
  EXPECT_TRUE(pausedOnWindowThread);
  // Then the ticks animate to the board as it is.
  ASSERT_TRUE(settle());
  EXPECT_EQ(platform.canvas().bitmapAt(f5x, f5y), "blackb");
  EXPECT_EQ(platform.canvas().bitmapAt(e5x, f5y), "blackb");
}

}  // namespace
}  // namespace vantel::testing
