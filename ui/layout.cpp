// The menu tree (texts exactly as shown to the person, '&' before the
// mnemonic), the side panel "CLIENT" and the modal dialogs in dialog units.
//
// Besides the menus of the game, the Develop menu offers the commands that
// otherwise only the dispatcher knows (the table switch, the stop commands,
// the computer playing on, the opening records and the development tools),
// and a Help menu offers About.
#include "ui/layout.h"

#include "ui/ids.h"
#include "ui/panel_descriptions.h"
#include "vantel_version.h"

namespace vantel {

namespace {

// Menus, side panel and dialogs are described here as plain data, which the callers receive by
// value. The small helpers make single menu nodes, and menuBar nests them into the whole tree. The
// template functions fill in a dialog's name, font and size, then its list of controls. Command
// and control ids are the link to the code that acts on them, so a number written out here has to
// agree with its handler.
MenuEntry item(const char* text, int id, bool enabled = true) {
  // The braces fill MenuEntry by position: kind, text, id, children, enabled, and a last member
  // left at its default. A change to the order of the struct's members must be made in all the
  // helpers.
  return {MenuEntry::Kind::Item, text, id, {}, enabled, {}};
}
// An item with a shortcut (Ctrl + key, or a function key).
MenuEntry item(const char* text, int id, MenuAccelerator accelerator) {
  // A braced pair such as {'N', true} can't become a bool, so it selects this overload, while a
  // plain bool such as available.devTools selects the one above. Entries made here are enabled,
  // since the third argument is already taken by the shortcut.
  MenuEntry e = item(text, id);
  e.accelerator = accelerator;
  return e;
}
MenuEntry separator() { return {MenuEntry::Kind::Separator, "", 0, {}, true, {}}; }
MenuEntry submenu(const char* text, std::vector<MenuEntry> children) {
  // The id 0 matches no command in ids.h: a submenu only holds its children. They are passed by
  // value and moved in, which avoids a second copy of the nested entries.
  return {MenuEntry::Kind::Submenu, text, 0, std::move(children), true, {}};
}

}  // namespace

// The availability flags only set an entry's enabled state; the entry stays in the tree, so
// positions don't shift. The same id may appear twice, as 21 does under File and Game, and both
// entries then send the same command. A letter in brackets in a text, such as (m), is only a
// label: those entries carry no accelerator, and App::onKeyDown handles the keys itself. Adding an
// accelerator to one of them would give its key a second route.
std::vector<MenuEntry> menuBar(MenuAvailability available) {
  // Entries in a numbered group carry base plus index, so their order can't be changed without the
  // ids. Table sizes start at 1210 and double each step: 1217 is index 7, 4 MB doubled seven
  // times, or 512 MB. The time limits are the exception to reading ids in order: 3 minutes is 67
  // and 10 minutes is 68, placed among 61 to 66 by length. Code must go by the id there, never by
  // the position in the menu.
  return {
      submenu("&File",
              {item("&New...", 21, {'N', true}), item("&Load...", 22, {'O', true}),
               item("Open Game &Database...", ids::kOpenGameDatabase),
               item("&Restore Last Session", ids::kRestoreLastSession),
               item("&Save as...", 23, {'S', true}), separator(), item("&Export Transcript...", 25),
               item("&Import Transcript...", 26), item("&Clipboard Paste Transcript...", 27),
               item("Next &Transcript", 28), separator(), item("E&xit...", 24, {'Q', true})}),
      submenu("&Game",
              {item("&New Game", 21), separator(), item("Computer Plays &Black", 41),
               item("Computer Plays &White", 40), separator(), item("&Computer Off", 42),
               item("&Computer Analyzes", 44), separator(), item("&Self Play this game", 43),
               separator(), item("&Suggest Move (m)", 48), separator(),
               item("&Review Game", ids::kReviewGame), item("E&xplorer", ids::kExplorer, {'E', true})}),
      submenu("&Edit", {item("&Copy Game State", 101), item("&Paste Game State", 102),
                        item("&Undo Paste Game State", 103, {'Z', true}),
                        item("Restore &Replaced Game", ids::kRestoreReplacedGame, {'R', true}),
                        separator(), item("Paste from Last Changed Move (v)", 109),
                        item("Paste from &Last Game Loaded", 104), separator(),
                        item("Copy Transcript to Clipboard (ctrl + c)  ", 523),
                        item("&Paste Transcript from Clipboard (ctrl + v)", 927),
                        item("Paste &Move List", ids::kPasteMoveList, {'V', true, true}),
                        item("Next &Transcript", 928), separator(), item("Set&up Board (b)", 46)}),
      submenu("&Level", {item("&1 ply (easiest)", 51), item("&2 ply,  6 ply end", 52),
                         item("&3 ply,  8 ply end", 53), item("&4 ply,  10 ply end", 54),
                         item("&6 ply,  12 ply end", 55), item("&8 ply,  16 ply end", 56),
                         item("1&0 ply, 18 ply end", 57), item("12 ply, 20 ply end", 58),
                         item("16 ply, 22 ply end", 59), item("&Time Dependent", 60), separator(),
                         item("&Win/Loss", 432), item("&Perfect", 431)}),
      submenu("&Brain", {submenu("Openings", {item("by Difficulty Level (default)", 1200),
                                              item("Small Randomness always", 1201),
                                              item("Medium Randomness always", 1202),
                                              item("Book off after 4 moves", 1203)}),
                         submenu("Transposition Table",
                                 {item("4 MB", 1210), item("8 MB", 1211), item("16 MB", 1212),
                                  item("32 MB", 1213), item("64 MB", 1214), item("128 MB", 1215),
                                  item("256 MB", 1216), item("512 MB", 1217), separator(),
                                  item("Clear Table", 1219)}),
                         submenu("Search Threads", {item("1", ids::kSearchThreadsFirst),
                                                    item("2", ids::kSearchThreadsFirst + 1),
                                                    item("4", ids::kSearchThreadsFirst + 2),
                                                    item("8", ids::kSearchThreadsFirst + 3),
                                                    item("All Cores", ids::kSearchThreadsLast)}),
                         separator(), item("Vantel", 1220), item("Greedy (middle)", 1221),
                         item("Random Max (easiest)", 1222), separator(),
                         submenu("Evaluation", {item("Classic Tables", ids::kEvaluationFirst),
                                                item("Phased Patterns", ids::kEvaluationLast)}),
                         item("Selective Search", ids::kSelectiveSearch)}),
      submenu("&Time", {item("1 Minute", 61), item("2 Minutes", 62), item("3 Minutes", 67),
                        item("5 Minutes", 63), item("10 Minutes", 68), item("15 Minutes", 64),
                        item("30 Minutes", 65), item("&Unlimited", 66), separator(),
                        item("&Reset Clock", 69), item("Pause Time", 679)}),
      submenu("&Options",
              {item("Replay &Last Move (r)", 77), separator(), item("&Show Available Moves", 71),
               separator(), item("No Animation", 675), item("Fast Flipping", 676),
               item("Medium Flipping", 677), separator(), item("&Board Orientation", 76),
               submenu("Board Si&ze",
                       {item("100%", ids::kBoardSizeFirst), item("150%", ids::kBoardSizeFirst + 1),
                        item("200%", ids::kBoardSizeFirst + 2),
                        item("250%", ids::kBoardSizeFirst + 3)}),
               separator(), item("Display Search &Info", 73),
               item("Show Score &Graph", ids::kShowScoreGraph),
               item("Show &Move Values (h)", ids::kShowMoveValues), separator(),
               submenu("&Names", {item("Set Player Name(s)", 93), separator(),
                                  item("Set Player's Name to Default", 95),
                                  item("&Swap Black/White Names", 94)})}),
      submenu("Develop", {item("Read o-x position from clipboard", 2955),
                          separator(),
                          item("&Evaluate Board (e)", 89),
                          item("&Transposition Table Info (t)", 2977),
                          item("&Perft", 2956),
                          separator(),
                          item("&File System Game", 2958, available.fileGame),
                          separator(),
                          item("&Use Transposition Table", 111),
                          item("&Clear Transposition Table", 112),
                          separator(),
                          item("Stop T&hinking", 255),
                          item("Stop Pla&ying", 256),
                          separator(),
                          item("Computer Plays &On (one ply less each move)", 78),
                          item("&Next Opening Record", 30),
                          separator(),
                          item("Self-Play Tourn&ament", 223, available.devTools),
                          item("&Solve Sampled Positions", 345, available.devTools),
                          item("Gradient Descent &Learning", 344, available.devTools),
                          item("E&xport Learned Weights", 346, available.devTools)}),
      submenu("&Help", {item("&About Vantel...", 1, {keys::kF1, false})}),
  };
}

DialogTemplate panelTemplate() {
  DialogTemplate t;
  t.name = "CLIENT";
  // Dialog units are derived from the dialog's font, so another font or point size rescales every
  // position and size below.
  t.fontName = "Helv";
  t.fontPoints = 8;
  // The controls reach 135 across (118 + 17) and 245 down (231 + 14), which leaves margins of 7
  // and 5 units.
  t.width = 142;
  t.height = 250;
  using K = ControlKind;
  // Each row gives id, kind, x, y, width, height and the initial text. The bottom row is tightly
  // packed: Forward ends at 94 + 22 = 116 and the next button starts at 118, so a wider button
  // means moving its neighbours. App::toggleSetup relabels "<<" and ">>" as "BL" and "WH" through
  // their ids, so both must have room for two capitals.
  t.controls = {
      {ids::kBlackName, K::StaticCentred, 24, 16, 93, 10, ""},
      {ids::kBlackDiscs, K::Static, 26, 37, 37, 8, "Discs: 2"},
      {ids::kBlackClock, K::Static, 77, 37, 39, 8, "Time- 0:00"},
      {ids::kWhiteName, K::StaticCentred, 24, 69, 93, 10, ""},
      {ids::kWhiteDiscs, K::Static, 26, 90, 37, 8, "Discs: 2"},
      {ids::kWhiteClock, K::Static, 77, 90, 39, 8, "Time- 0:00"},
      {ids::kInfoBox, K::MultiLineEdit, 9, 126, 125, 74, ""},
      {ids::kMoveCounter, K::Static, 51, 212, 56, 10, "Move 0 of 0"},
      {ids::kGoButton, K::PushButton, 6, 231, 19, 14, "Go"},
      {ids::kAnalyzeButton, K::OwnerDrawButton, 26, 231, 21, 14, "An"},
      {ids::kToStartButton, K::PushButton, 51, 231, 18, 14, "<<"},
      {ids::kBackButton, K::PushButton, 71, 231, 22, 14, "<-"},
      {ids::kForwardButton, K::PushButton, 94, 231, 22, 14, "->"},
      {ids::kToEndButton, K::PushButton, 118, 231, 17, 14, ">>"},
  };
  // Comes after the list is assigned, because that assignment replaces the whole of t.controls.
  describePanelControls(t);
  return t;
}

DialogTemplate namesDialogTemplate() {
  DialogTemplate t;
  t.name = "PLAYER";
  t.title = "Name Set";
  t.fontName = "Helv";
  t.fontPoints = 8;
  t.width = 210;
  t.height = 92;
  using K = ControlKind;
  // Ids count only within their own dialog: 102 is a label here and a check box in the pause
  // dialog. White uses edit box 100 and button 3, Black 101 and 4, so swapping the rows on screen
  // must keep each pair together. 1 and 2 are the standard Windows ids for OK and Cancel.
  // kNameBoxBytes is passed for both edit boxes, so the two names share one limit.
  t.controls = {
      {102, K::Static, 7, 7, 103, 8, "White Name:"},
      {100, K::Edit, 9, 20, 104, 15, "", kNameBoxBytes},
      {3, K::PushButton, 123, 21, 78, 12, "Set as Default Name"},
      {103, K::Static, 5, 40, 103, 8, "Black Name:"},
      {101, K::Edit, 8, 52, 104, 15, "", kNameBoxBytes},
      {4, K::PushButton, 122, 53, 78, 12, "Set as Default Name"},
      {1, K::DefaultPushButton, 2, 73, 36, 12, "OK"},
      {2, K::PushButton, 43, 73, 36, 12, "Cancel"},
  };
  return t;
}

DialogTemplate pauseDialogTemplate() {
  DialogTemplate t;
  t.name = "TIMEBOX";
  t.title = "Pause before moving";
  t.fontName = "Helv";
  t.fontPoints = 8;
  t.width = 176;
  t.height = 90;
  using K = ControlKind;
  // The edit box takes tenths of a second, so 15 means a pause of 1.5 seconds. The label with id
  // -1 is fixed text that no code needs to find by number.
  t.controls = {
      {101, K::Static, 19, 10, 138, 8, "Computer won't move sooner than this:"},
      {100, K::Edit, 19, 27, 47, 12, ""},
      {-1, K::Static, 77, 28, 78, 8, "(in 10ths of a second)"},
      {102, K::CheckBox, 19, 49, 137, 10, "Only pause when the player must pass"},
      {1, K::DefaultPushButton, 49, 70, 36, 12, "Ok"},
      {2, K::DefaultPushButton, 91, 70, 36, 12, "Cancel"},
  };
  return t;
}

DialogTemplate aboutDialogTemplate() {
  DialogTemplate t;
  t.name = "ABOUTBOX";
  t.title = "About Vantel 3";
  t.fontName = "MS Sans Serif";
  t.fontPoints = 8;
  t.width = 182;
  // The OK button ends at 60 + 14 = 74, so another line of text needs a taller box and a lower
  // button.
  t.height = 76;
  using K = ControlKind;
  // For the icon the last field is a resource name, not text to show. The full-width lines are
  // centred on 10 + 162 / 2 = 91, half the box's width of 182; the upper ones start at 40 to clear
  // the icon, which ends at 30. The version line begins with a std::string because two C strings
  // can't be joined with +.
  t.controls = {
      {-1, K::Icon, 10, 6, 20, 20, "VantelIcon"},
      {-1, K::StaticCentred, 40, 6, 130, 8, "Vantel 3 Othello for Windows"},
      {-1, K::StaticCentred, 40, 16, 130, 8, std::string("Version ") + kVantelVersion},
      {-1, K::StaticCentred, 10, 32, 162, 8, "The Vantel developers"},
      {-1, K::StaticCentred, 10, 42, 162, 8, "Vantel \u2014 an Othello program"},
      {1, K::DefaultPushButton, 74, 60, 32, 14, "OK"},
  };
  return t;
}

}  // namespace vantel
