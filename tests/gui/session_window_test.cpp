// The real program keeps the game across Exit: the game played goes to the
// session file in the working directory, the next start begins a new game,
// and File "Restore Last Session" brings the old one back. Ctrl+N then
// replaces it, and Ctrl+R (Edit "Restore Replaced Game") brings it back
// again, with the info box saying which moves were removed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "records/record_common.h"
#include "records/saved_game.h"
#include "records/settings_file.h"
#include "tests/gui/gui_session.h"

namespace vantel::gui {
namespace {

constexpr int kInfoBox = 112;

Settings fastSettings() {
  Settings s;
  s.levelDepth = 1;
  s.ttSizeIndex = 0;
  s.animationSpeed = 0;
  return s;
}

std::string movesOf(const SavedGame& g) {
  std::string out;
  for (int sq : recordedSquares(g.moves)) out += squareName(sq);
  return out;
}

TEST(SessionWindowTest, ExitKeepsTheGameForTheNextStart) {
  GuiSession first(fastSettings());
  ASSERT_TRUE(first.started());
  first.click(GuiSession::cellCentreX(5), GuiSession::cellCentreY(4));  // f5
  ASSERT_TRUE(first.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 2 && s.get("thinking") == "0";
  })) << first.state().get("moves");
  const std::string played = first.state().get("moves");
  ASSERT_EQ(played.size(), 4u);

  first.key("alt+f");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  first.key("x");  // "E&xit..."
  ASSERT_EQ(first.waitForExit(), 0);
  const std::string sessionPath = first.workDir() + "/session.vt3";
  std::string bytes;
  ASSERT_EQ(readFileBounded(sessionPath, kSavedGameReadLimit, bytes), FileReadStatus::Ok);
  SavedGame saved;
  ASSERT_TRUE(decodeSavedGame(bytes, saved).ok);
  EXPECT_EQ(movesOf(saved), played);
  EXPECT_EQ(saved.moves.current(), 2);

  GuiSession second({"--workdir", first.workDir()});
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.state().recordedMoves(), 0);
  second.key("alt+f");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  second.key("r");  // "&Restore Last Session"
  ASSERT_TRUE(second.waitFor([&](const ProgramState& s) {
    return s.get("moves") == played && s.moveNumber() == 2;
  })) << second.state().get("moves");
  EXPECT_EQ(second.state().squares(), first.state().squares());
  ASSERT_TRUE(second.waitFor([](const ProgramState& s) {
    return s.panelText(kInfoBox).find("Last session restored (Move 2 of 2)") != std::string::npos;
  })) << second.state().panelText(kInfoBox);

  second.key("ctrl+n");
  ASSERT_TRUE(second.waitFor([](const ProgramState& s) {
    return s.recordedMoves() == 0 &&
           s.panelText(kInfoBox).find(
               "Moves 1\xE2\x80\x93"
               "2 removed; Edit > Restore Replaced Game") != std::string::npos;
  })) << second.state().panelText(kInfoBox);
  second.key("ctrl+r");
  ASSERT_TRUE(second.waitFor([&](const ProgramState& s) {
    return s.get("moves") == played && s.moveNumber() == 2;
  })) << second.state().get("moves");
}

}  // namespace
}  // namespace vantel::gui
