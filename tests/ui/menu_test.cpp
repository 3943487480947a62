// The menu bar as the person sees it and the dispatcher behind it: the
// exact tree of texts and identifiers, every identifier reaching its
// handler, the check-mark groups and toggles, the Develop and Help menus for
// the commands without an item of their own, the file dialogs' requests, the
// About dialog, and the saved game opened by the window's start-up.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "base/file_io.h"
#include "records/preferences.h"
#include "records/saved_game.h"
#include "tests/ui/ui_harness.h"
#include "ui/layout.h"
#include "ui/search_threads.h"

namespace vantel::testing {
namespace {

namespace fs = std::filesystem;

// One line per entry: "text|id", "-" for a separator, "[text" ... "]" around
// a submenu.
void flatten(const std::vector<MenuEntry>& entries, std::vector<std::string>& out) {
  // The walk is depth first and appends to one shared vector, so a submenu's lines stand between
  // its opening and closing lines. A submenu "&Names" holding one item gives "[&Names", "Set
  // Player Name(s)|93", "]". Whether an entry is enabled does not show in the output.
  for (const MenuEntry& e : entries) {
    switch (e.kind) {
      case MenuEntry::Kind::Item:
        out.push_back(e.text + "|" + std::to_string(e.id));
        break;
      case MenuEntry::Kind::Separator:
        out.push_back("-");
        break;
      case MenuEntry::Kind::Submenu:
        out.push_back("[" + e.text);
        flatten(e.children, out);
        // The closing line keeps an item after a submenu apart from the submenu's last item.
        // Without it "Selective Search|3230" would read as part of "[Evaluation".
        out.push_back("]");
        break;
    }
  }
}

// Lists what is under the top-level submenu whose text equals the title, "&" included; the title
// itself gets no line. An unknown title gives an empty list, so a renamed menu shows up as a
// failed comparison in the tests.
std::vector<std::string> flatMenu(const std::vector<MenuEntry>& bar, const std::string& title) {
  std::vector<std::string> out;
  for (const MenuEntry& top : bar)
    if (top.kind == MenuEntry::Kind::Submenu && top.text == title) flatten(top.children, out);
  return out;
}

// Gathers pointers to the items in menu order, going down into submenus and passing over
// separators. The pointers lead into the caller's tree; nothing is copied.
void collect(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& out) {
  for (const MenuEntry& e : entries) {
    if (e.kind == MenuEntry::Kind::Item) out.push_back(&e);
    if (e.kind == MenuEntry::Kind::Submenu) collect(e.children, out);
  }
}

// The result points into bar, so bar has to outlive it and must not be changed meanwhile. An
// identifier that stands in two menus, such as 21 in File and Game, comes back twice.
std::vector<const MenuEntry*> allItems(const std::vector<MenuEntry>& bar) {
  std::vector<const MenuEntry*> out;
  collect(bar, out);
  return out;
}

TEST(MenuBar, GameMenusHoldTheirItemsInOrder) {
  const std::vector<MenuEntry> bar = menuBar();
  std::vector<std::string> titles;
  for (const MenuEntry& top : bar) titles.push_back(top.text);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Game", "&Edit", "&Level", "&Brain",
                                              "&Time", "&Options", "Develop", "&Help"}));

  // Each list is compared whole, so an item that is added, dropped, moved, renamed or renumbered
  // fails the test. The map sorts by title and says nothing about the order of the menus; the
  // titles vector above checks that.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"&File",
       {"&New...|21", "&Load...|22", "Open Game &Database...|3001", "&Restore Last Session|3021",
        "&Save as...|23", "-", "&Export Transcript...|25", "&Import Transcript...|26",
        "&Clipboard Paste Transcript...|27", "Next &Transcript|28", "-", "E&xit...|24"}},
      {"&Game",
       {"&New Game|21", "-", "Computer Plays &Black|41", "Computer Plays &White|40", "-",
        "&Computer Off|42", "&Computer Analyzes|44", "-", "&Self Play this game|43", "-",
         "&Suggest Move (m)|48", "-", "&Review Game|3130", "E&xplorer|3150"}},
      {"&Edit",
       {"&Copy Game State|101", "&Paste Game State|102", "&Undo Paste Game State|103",
        "Restore &Replaced Game|3020", "-", "Paste from Last Changed Move (v)|109",
        "Paste from &Last Game Loaded|104", "-", "Copy Transcript to Clipboard (ctrl + c)  |523",
        "&Paste Transcript from Clipboard (ctrl + v)|927", "Paste &Move List|3141",
        "Next &Transcript|928", "-", "Set&up Board (b)|46"}},
      {"&Level",
       {"&1 ply (easiest)|51", "&2 ply,  6 ply end|52", "&3 ply,  8 ply end|53",
        "&4 ply,  10 ply end|54", "&6 ply,  12 ply end|55", "&8 ply,  16 ply end|56",
        "1&0 ply, 18 ply end|57", "12 ply, 20 ply end|58", "16 ply, 22 ply end|59",
        "&Time Dependent|60", "-", "&Win/Loss|432", "&Perfect|431"}},
      {"&Brain",
       {"[Openings",
        "by Difficulty Level (default)|1200",
        "Small Randomness always|1201",
        "Medium Randomness always|1202",
        "Book off after 4 moves|1203",
        "]",
        "[Transposition Table",
        "4 MB|1210",
        "8 MB|1211",
        "16 MB|1212",
        "32 MB|1213",
        "64 MB|1214",
        "128 MB|1215",
        "256 MB|1216",
        "512 MB|1217",
        "-",
        "Clear Table|1219",
        "]",
        "[Search Threads",
        "1|3210",
        "2|3211",
        "4|3212",
        "8|3213",
        "All Cores|3214",
        "]",
        "-",
        "Vantel|1220",
        "Greedy (middle)|1221",
        "Random Max (easiest)|1222",
        "-",
        "[Evaluation",
        "Classic Tables|3220",
        "Phased Patterns|3221",
        "]",
        "Selective Search|3230"}},
      {"&Time",
       {"1 Minute|61", "2 Minutes|62", "3 Minutes|67", "5 Minutes|63", "10 Minutes|68",
        "15 Minutes|64", "30 Minutes|65", "&Unlimited|66", "-", "&Reset Clock|69",
        "Pause Time|679"}},
      {"&Options",
       {"Replay &Last Move (r)|77",
        "-",
        "&Show Available Moves|71",
        "-",
        "No Animation|675",
        "Fast Flipping|676",
        "Medium Flipping|677",
        "-",
        "&Board Orientation|76",
        "[Board Si&ze",
        "100%|3100",
        "150%|3101",
        "200%|3102",
        "250%|3103",
        "]",
        "-",
        "Display Search &Info|73",
        "Show Score &Graph|3110",
        "Show &Move Values (h)|3111",
        "-",
        "[&Names",
        "Set Player Name(s)|93",
        "-",
        "Set Player's Name to Default|95",
        "&Swap Black/White Names|94",
        "]"}},
  };
  for (const auto& [title, items] : expected) EXPECT_EQ(flatMenu(bar, title), items) << title;

  // Develop starts with its own items; the commands without an item of their
  // own follow. About is in Help.
  const std::vector<std::string> develop = flatMenu(bar, "Develop");
  // This is a prefix of the Develop menu, not its full content. Items may be appended after it
  // without touching this list.
  const std::vector<std::string> developStart = {"Read o-x position from clipboard|2955",
                                                 "-",
                                                 "&Evaluate Board (e)|89",
                                                 "&Transposition Table Info (t)|2977",
                                                 "&Perft|2956",
                                                 "-",
                                                 "&File System Game|2958"};
  // The three-iterator std::equal below reads as many entries from develop as developStart has, so
  // a shorter menu must stop the test here before it reads past the end.
  ASSERT_GE(develop.size(), developStart.size());
  EXPECT_TRUE(std::equal(developStart.begin(), developStart.end(), develop.begin()));
  // A set holds an identifier once however many items carry it, so the count of 1 below means
  // "present somewhere in the bar", not "present in one place".
  std::set<int> ids;
  for (const MenuEntry* e : allItems(bar)) ids.insert(e->id);
  for (int id : {1, 30, 78, 111, 112, 223, 255, 256, 344, 345, 346})
    EXPECT_EQ(ids.count(id), 1u) << id;
  EXPECT_EQ(flatMenu(bar, "&Help"), (std::vector<std::string>{"&About Vantel...|1"}));
}

TEST(MenuBar, ToolItemsAreDisabledUntilSomethingHandlesThem) {
  const std::set<int> tools = {223, 344, 345, 346};
  struct Case {
    MenuAvailability available;
    std::set<int> disabled;
  };
  // The first flag governs the four tool items and the second governs 2958, independently of each
  // other: with both off, the disabled set is the union of the two single cases.
  const Case cases[] = {{{true, true}, {}},
                        {{false, true}, tools},
                        {{true, false}, {2958}},
                        {{false, false}, {223, 344, 345, 346, 2958}}};
  for (const Case& c : cases) {
    std::set<int> disabled;
    const std::vector<MenuEntry> bar = menuBar(c.available);
    for (const MenuEntry* e : allItems(bar))
      if (!e->enabled) disabled.insert(e->id);
    EXPECT_EQ(disabled, c.disabled);
  }

  // The window offers the tools only when the program has wired them in.
  HeadlessPlatform bare;
  // No hook is set on this App, so its menus must match the last case of the table above. The
  // platform is declared before the App built on it and is therefore destroyed after it.
  App plain(bare);
  ASSERT_TRUE(plain.openWindow());
  std::set<int> disabled;
  for (const MenuEntry* e : allItems(bare.menus()))
    if (!e->enabled) disabled.insert(e->id);
  EXPECT_EQ(disabled, (std::set<int>{223, 344, 345, 346, 2958}));

  HeadlessPlatform wired;
  App tooled(wired);
  // Both hooks are in place before openWindow, since the test reads the menus as they stand once
  // the window has opened. What the hooks would do is of no matter here, only that they are set.
  tooled.hooks.command = [](int) { return true; };
  tooled.hooks.fileGameStep = [] {};
  ASSERT_TRUE(tooled.openWindow());
  for (const MenuEntry* e : allItems(wired.menus())) EXPECT_TRUE(e->enabled) << e->id;
}

// Runs each test in a fresh directory of its own that is also the working directory, so files
// saved under a relative name land there and vanish with it.
class Menus : public UiHarness {
 protected:
  // The order matters: the working directory is changed before the harness starts, so relative
  // paths used during its set-up already resolve inside dir_, and app is touched only after the
  // base class's SetUp has run.
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the test's name does the
    // same for tests within one program.
    dir_ = fs::temp_directory_path() /
           ("vantel-menus-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended early may have left a directory of this name.
    // Removing a path that does not exist is no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    oldDir_ = fs::current_path();
    fs::current_path(dir_);
    UiHarness::SetUp();
    app->settingsPath = (dir_ / "defaults.dat").string();
  }
  // The harness shuts down while its directory still exists. The process then steps out before the
  // directory is removed; otherwise it would be left in a deleted working directory, and the
  // current_path() call in the next SetUp could fail.
  void TearDown() override {
    UiHarness::TearDown();
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }
  // The items of a group that carry a mark.
  std::vector<int> marked(int first, int last) {
    // Both ends are included and the result is in ascending order. It is empty when no item of the
    // range is marked, so comparing it with a one-element vector checks both that the right item
    // is marked and that no other is.
    std::vector<int> out;
    for (int id = first; id <= last; ++id)
      if (platform.menuChecked(id)) out.push_back(id);
    return out;
  }

  fs::path dir_;
  fs::path oldDir_;
};

TEST_F(Menus, EveryItemAndHiddenCommandReachesAHandler) {
  platform.command(ids::kComputerOff);
  std::vector<int> forwarded;
  // Answering true makes dispatchCommand report the tool items as handled, so the expectation in
  // the loop holds for them too, while the list shows which identifiers came this way.
  app->hooks.command = [&](int id) {
    forwarded.push_back(id);
    return true;
  };
  // Dialogs are cancelled (no script, no file chosen); Exit comes last.
  std::set<int> seen;
  const std::vector<MenuEntry> bar = menuBar();
  for (const MenuEntry* e : allItems(bar)) {
    // Exit would close the window under the remaining items. The insert fails for an identifier
    // met before, so "&New Game|21" in the Game menu is skipped after "&New...|21" in File.
    if (e->id == ids::kExit || !seen.insert(e->id).second) continue;
    SCOPED_TRACE(e->text);
    // The computer playing on alone searches at the level's depth.
    if (e->id == ids::kComputerPlaysOn) platform.command(ids::kLevelFirst);
    EXPECT_TRUE(app->dispatchCommand(e->id));
    // Whatever started thinking is stopped, and the computer switched off.
    platform.command(ids::kStopPlaying);
    // Set-up and the file game are switched on and off by the same command, so it is sent again
    // only if the item has left the mode on. Otherwise the following items would run inside that
    // mode.
    if (app->game.setupState != 0) platform.command(ids::kSetupBoard);
    if (app->game.fileGameActive) platform.command(ids::kFileSystemGame);
    // The move values would go on valuing every position at every level.
    if (app->moveValuesShown()) platform.command(ids::kShowMoveValues);
    // Each item has to start from an idle program; a search still running would spill over into
    // the next item's result.
    ASSERT_TRUE(settle());
  }
  // Only the development tools go past the dispatcher to the program's hook.
  EXPECT_EQ(std::set<int>(forwarded.begin(), forwarded.end()), (std::set<int>{223, 344, 345, 346}));
  // An identifier without a command is ignored by the dispatcher and offered
  // to the hook.
  forwarded.clear();
  // This hook declines, so the false expected from dispatchCommand is the hook's own answer passed
  // on. With the earlier hook, 4242 would have counted as handled.
  app->hooks.command = [&](int id) {
    forwarded.push_back(id);
    return false;
  };
  EXPECT_FALSE(app->dispatchCommand(4242));
  EXPECT_EQ(forwarded, std::vector<int>{4242});
  EXPECT_TRUE(platform.windowOpen());
  EXPECT_TRUE(app->dispatchCommand(ids::kExit));
  EXPECT_FALSE(platform.windowOpen());
}

TEST_F(Menus, TimeItemsSetTheirMinutesAndOneMarkPerGroup) {
  // The time items' identifiers are not in the order of the items.
  const std::map<int, int> minutes = {{61, 1},  {62, 2},  {67, 3},  {63, 5},
                                      {68, 10}, {64, 15}, {65, 30}, {66, 0}};
  // The map runs through the identifiers in ascending order, so the limits come as 1, 2, 5, 15,
  // 30, 0, 3 and 10 minutes. Unlimited is stored as 0.
  for (const auto& [id, m] : minutes) {
    platform.command(id);
    EXPECT_EQ(app->settings.timeLimitMinutes, m) << id;
    EXPECT_EQ(marked(61, 68), std::vector<int>{id});
  }
  struct Group {
    int first, last;
    std::function<int()> setting;  // the setting's value, as an item
  };
  // Each setting counts from 0 in the order of its items, so adding the first identifier turns it
  // into the item to be marked: "Medium Flipping" stores 2, and 675 + 2 is 677. The lambdas
  // capture by reference and read the setting afresh on every call.
  const Group groups[] = {
      {675, 677, [&] { return 675 + app->settings.animationSpeed; }},
      {1200, 1203, [&] { return 1200 + app->settings.BookMode; }},
      {1220, 1222, [&] { return 1220 + app->settings.EngineKind; }},
      {1210, 1212, [&] { return 1210 + app->settings.ttSizeIndex; }},
  };
  for (const Group& g : groups) {
    // Going last, first, second, last makes every press after the first a real change. The final
    // press also fixes the state left behind: the table size group ends on 1212, which the entry
    // count after the loops relies on.
    for (int id : {g.last, g.first, g.first + 1, g.last}) {
      platform.command(id);
      EXPECT_EQ(g.setting(), id);
      EXPECT_EQ(marked(g.first, g.last), std::vector<int>{id});
    }
  }
  // The setting alone would not show that the table was really resized. 16 MB are 2^24 bytes, so
  // 2^20 entries come to 16 bytes for each.
  EXPECT_EQ(app->engine().table.entryCount(), size_t{1} << 20);  // 16 MB
}

TEST_F(Menus, SearchThreadsCarryOneMarkAndAreRememberedInThePreferences) {
  // hardware_concurrency may return 0 when the number is not known; that counts as one core here.
  const int allCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Without a stored choice: all cores up to eight, marked as such.
  EXPECT_EQ(searchThreadsOfChoice(searchThreadsChoice(app->preferences)), std::min(allCores, 8));
  // With 4 cores the default is 4 threads and "All Cores" carries the mark, not "4". With 16 cores
  // the default stops at 8, which is no longer all of them, so the item "8" is marked.
  EXPECT_EQ(marked(3210, 3214), std::vector<int>{allCores <= 8 ? 3214 : 3213});
  const std::map<int, int> threads = {{3210, 1}, {3211, 2}, {3212, 4}, {3213, 8}};
  for (const auto& [id, n] : threads) {
    platform.command(id);
    EXPECT_EQ(marked(3210, 3214), std::vector<int>{id});
    EXPECT_EQ(searchThreadsOfChoice(searchThreadsChoice(app->preferences)), n);
    // A second Preferences object reads the file back, which shows that the choice was written at
    // once and not merely kept in memory. The fallback of -1 equals no expected count, so a
    // missing entry fails.
    Preferences saved;
    ASSERT_TRUE(saved.load(app->preferencesPath));
    EXPECT_EQ(saved.getInt("search_threads", -1, -1, 64), n);
  }
  // Chosen explicitly, "All Cores" is not held to eight as the default is: on 16 cores it gives 16
  // threads.
  platform.command(3214);
  EXPECT_EQ(marked(3210, 3214), std::vector<int>{3214});
  EXPECT_EQ(searchThreadsOfChoice(searchThreadsChoice(app->preferences)), allCores);

  // The stored choice is marked when the window opens; a count without an
  // item of its own (written by hand) marks none but is used; one out of
  // range falls back to the default.
  for (const auto& [text, item, count] :
       {std::tuple{"search_threads=4\n", 3212, 4}, std::tuple{"search_threads=3\n", 0, 3},
        std::tuple{"search_threads=999\n", allCores <= 8 ? 3214 : 3213, std::min(allCores, 8)}}) {
    HeadlessPlatform other;
    App reopened(other);
    // The text is parsed before the window opens, because it is the marks set at opening that are
    // under test.
    reopened.preferences.parse(text);
    ASSERT_TRUE(reopened.openWindow());
    std::vector<int> marks;
    for (int id = 3210; id <= 3214; ++id)
      if (other.menuChecked(id)) marks.push_back(id);
    // An item of 0 in the table stands for "no mark at all". For "search_threads=3" the marks must
    // be empty while the count is still 3.
    EXPECT_EQ(marks, item == 0 ? std::vector<int>{} : std::vector<int>{item}) << text;
    EXPECT_EQ(searchThreadsOfChoice(searchThreadsChoice(reopened.preferences)), count) << text;
  }
}

TEST_F(Menus, TogglesFollowTheirSettingAndOrientationTurnsFourTimesRound) {
  struct Toggle {
    int id;
    std::function<int()> value;
  };
  const Toggle toggles[] = {{71, [&] { return int{app->settings.showAvailableMoves}; }},
                            {73, [&] { return int{app->settings.showSearchInfo}; }},
                            {111, [&] { return int{app->settings.useTranspositionTable}; }}};
  for (const Toggle& t : toggles) {
    // The test takes the setting's default as it finds it: before is 0 or 1, and 1 - before is the
    // other value. The second command must bring back both setting and mark, so later toggles
    // start undisturbed.
    const int before = t.value();
    EXPECT_EQ(platform.menuChecked(t.id), before != 0) << t.id;
    platform.command(t.id);
    EXPECT_EQ(t.value(), 1 - before) << t.id;
    EXPECT_EQ(platform.menuChecked(t.id), before == 0) << t.id;
    platform.command(t.id);
    EXPECT_EQ(t.value(), before) << t.id;
    EXPECT_EQ(platform.menuChecked(t.id), before != 0) << t.id;
  }
  // Orientation starts at 0 and each command adds one, with the step from 3 leading back to 0.
  std::vector<int> orientations;
  for (int k = 0; k < 4; ++k) {
    platform.command(ids::kBoardOrientation);
    orientations.push_back(app->settings.boardOrientation);
  }
  EXPECT_EQ(orientations, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_FALSE(platform.menuChecked(ids::kBoardOrientation));
}

TEST_F(Menus, FileDialogsAskForTheirKindOfFile) {
  struct Case {
    int id;
    const char* filterName;
    const char* pattern;
    const char* initialName;  // a save dialog offers a name of its type
  };
  const Case cases[] = {{ids::kLoadGame, "Vantel Othello (*.vt3)", "*.vt3", "*.vt3"},
                        {ids::kSaveGame, "Vantel Othello (*.vt3)", "*.vt3", "game.vt3"},
                        {ids::kExportTranscript, "Text Transcript", "*.txt", "game.txt"},
                        {ids::kImportTranscript, "Text Transcript", "*.txt", "*.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Exactly one new request must appear per command. The assertion on the count comes before
    // back(), so the fields checked below belong to this command's dialog and not to an earlier
    // one.
    const size_t before = platform.fileDialogs().size();
    platform.command(c.id);  // cancelled
    ASSERT_EQ(platform.fileDialogs().size(), before + 1);
    const FileDialogRequest& r = platform.fileDialogs().back();
    EXPECT_EQ(r.filterName, c.filterName);
    EXPECT_EQ(r.pattern, c.pattern);
    EXPECT_EQ(r.initialName, c.initialName);
    EXPECT_EQ(r.defaultExtension, "");
  }
  // Nothing changed: the start position, no title change, no message.
  EXPECT_EQ(app->game.board, initialBoard());
  EXPECT_EQ(platform.windowTitle(), "Vantel 3.5 Othello");
  EXPECT_TRUE(platform.messageBoxes().empty());
}

TEST_F(Menus, GameDialogsStartInTheFolderLastUsedElseTheDocumentsFolder) {
  const fs::path documents = dir_ / "Documents";
  fs::create_directories(documents);
  platform.setDocumentsFolder(documents.string());
  const int dialogs[] = {ids::kSaveGame, ids::kExportTranscript, ids::kLoadGame,
                         ids::kImportTranscript, ids::kOpenGameDatabase};
  // No answer is queued for these dialogs, so each is cancelled. As the helper runs all five in
  // turn against one folder, it also shows that a cancelled dialog does not move the remembered
  // folder.
  auto expectEveryDialogStartsIn = [&](const fs::path& folder) {
    for (int id : dialogs) {
      SCOPED_TRACE(id);
      platform.command(id);  // cancelled
      EXPECT_EQ(platform.fileDialogs().back().folder, folder.string());
    }
  };
  // Nothing used yet: the documents folder, not the program's working folder.
  expectEveryDialogStartsIn(documents);
  EXPECT_EQ(app->preferences.get(kGameFolderKey), "");

  // A game saved elsewhere: its folder from then on, kept in the preferences.
  const fs::path games = dir_ / "my games";
  fs::create_directories(games);
  // The answer must be queued before the command, since the dialog takes it while the command
  // runs. It is used up by this one save, and the dialogs opened by the helper afterwards are
  // cancelled again.
  platform.queueSaveFileAnswer((games / "first.vt3").string());
  platform.command(ids::kSaveGame);
  ASSERT_TRUE(fs::exists(games / "first.vt3"));
  expectEveryDialogStartsIn(games);
  Preferences saved;
  ASSERT_TRUE(saved.load(app->preferencesPath));
  EXPECT_EQ(saved.get(kGameFolderKey), games.string());
  {
    // The next start reads it.
    App next(platform);
    next.preferences.load(app->preferencesPath);
    EXPECT_EQ(next.gameFolder(), games.string());
  }

  // A file opened from another folder moves it there, whatever the file
  // held; a relative path counts from the working folder.
  const fs::path imports = dir_ / "imports";
  fs::create_directories(imports);
  // The text holds no transcript, so the import brings in no game, yet the folder must still
  // follow the file that was picked.
  ASSERT_TRUE(writeFileAtomically((imports / "notes.txt").string(), "no moves here\n"));
  platform.queueOpenFileAnswer((imports / "notes.txt").string());
  platform.command(ids::kImportTranscript);
  expectEveryDialogStartsIn(imports);
  // SetUp made dir_ the working directory, so the bare name is saved there. What is remembered
  // must be the absolute folder, or it would change its meaning with the working directory.
  platform.queueSaveFileAnswer("second.vt3");
  platform.command(ids::kSaveGame);
  ASSERT_TRUE(fs::exists(dir_ / "second.vt3"));
  EXPECT_EQ(fs::path(app->preferences.get(kGameFolderKey)), fs::absolute(dir_));

  // A folder that is gone: the documents folder again.
  platform.queueSaveFileAnswer((imports / "third.vt3").string());
  platform.command(ids::kSaveGame);
  // The preference still names the removed folder at this point, so the fallback to the documents
  // folder has to be decided when a dialog opens, not when the folder is stored.
  fs::remove_all(imports);
  expectEveryDialogStartsIn(documents);
}

TEST_F(Menus, AboutTellsWhoAndWhatWithoutAddresses) {
  // The expectations inside the script run only if the dialog does. The counter, checked after the
  // command, turns a dialog that was never opened into a failure.
  int presses = 0;
  platform.queueDialogScript([&](HeadlessDialog& d, DialogHandler& h) {
    const DialogTemplate& t = d.dialogTemplate();
    EXPECT_EQ(t.title, "About Vantel 3");
    std::vector<std::string> texts;
    for (const DialogControl& c : t.controls) texts.push_back(c.text);
    for (const char* line :
         {"Vantel 3 Othello for Windows", "Version 1.50", "The Vantel developers", "OK"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
    for (const std::string& text : texts) {
      EXPECT_EQ(text.find("http"), std::string::npos) << text;
      EXPECT_EQ(text.find("www."), std::string::npos) << text;
    }
    ++presses;
    // Pressing OK through the handler has to end the dialog itself; the script then checks that it
    // has ended and with which result.
    h.onCommand(d, dialog_ids::kOk);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), dialog_ids::kOk);
  });
  platform.command(ids::kAbout);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(platform.dialogsRun(), std::vector<std::string>{"ABOUTBOX"});
}

TEST_F(Menus, NamesAreCutToTheLimitWithoutSplittingACharacter) {
  platform.command(ids::kComputerOff);
  // 37 letters and a two-byte letter: 39 bytes, one too many.
  const std::string name = std::string(37, 'a') + "\xC3\xA9";
  platform.queueDialogScript([&](HeadlessDialog& d, DialogHandler& h) {
    d.setItemText(dialog_ids::kWhiteNameEdit, name);
    d.setItemText(dialog_ids::kBlackNameEdit, "Zo\xC3\xAB");
    // The default is taken from the edit field before OK, so the long name travels two ways, into
    // defaultName and onto the panel, and both are checked for the cut.
    h.onCommand(d, dialog_ids::kWhiteDefault);
    h.onCommand(d, dialog_ids::kOk);
  });
  platform.command(ids::kSetNames);
  // The limit is 38 bytes. Cutting there would keep the first byte of the two-byte letter alone,
  // which is not valid UTF-8, so the whole letter goes and 37 bytes remain. Black's name is 4
  // bytes long and keeps its last letter.
  EXPECT_EQ(app->game.defaultName.str(), std::string(37, 'a'));
  EXPECT_EQ(platform.panelText(ids::kWhiteName), std::string(37, 'a'));
  EXPECT_EQ(platform.panelText(ids::kBlackName), "Zo\xC3\xAB");
}

TEST(StartUpGame, SavedGameFromTheCommandLineOpensBeforeTheWindowShows) {
  const fs::path dir = fs::temp_directory_path() / ("vantel-startup-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  SavedGame saved;
  // Three moves are recorded but the current one is the second, so the test can tell opening at
  // the saved position from jumping to the end of the game.
  saved.moves.setCurrent(2);
  saved.moves.setMove(1, 'f', '5');
  saved.moves.setMove(2, 'd', '6');
  saved.moves.setMove(3, 'c', '3');
  saved.blackName = "Ann";
  saved.whiteName = "Bob";
  saved.comments[2] = "after d6";
  const std::string path = (dir / "start.vt3").string();
  ASSERT_TRUE(writeFileAtomically(path, encodeSavedGame(saved)));

  struct Case {
    std::string path;
    int moveNumber;
    std::string black;
    std::string info;
  };
  // The missing file is the quiet case: the window still opens, on a new game at move 0 with the
  // default name, and no message box appears.
  const Case cases[] = {{path, 2, "Ann", "after d6"},
                        {(dir / "missing.vt3").string(), 0, "Human Player", "The Game Begins."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HeadlessPlatform platform;
    platform.setNowMs(1000);
    App app(platform);
    ASSERT_TRUE(app.openWindow(c.path));
    EXPECT_EQ(app.game.moves.current(), c.moveNumber);
    EXPECT_EQ(platform.panelText(ids::kBlackName), c.black);
    // No title change at start-up, and the timer runs.
    EXPECT_EQ(platform.windowTitle(), "Vantel 3.5 Othello");
    EXPECT_EQ(platform.timers(), std::vector<int>{ids::kMainTimer});
    EXPECT_TRUE(platform.messageBoxes().empty());
    // The info box is read only after one tick of the timer. Comparing find with 0 is a test for
    // the beginning of the text, so more may follow the expected words.
    platform.tick();
    EXPECT_EQ(platform.panelText(ids::kInfoBox).find(c.info), 0u)
        << platform.panelText(ids::kInfoBox);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantel::testing
