// The extension a save dialog adds to a typed name: the chosen file type's,
// only when the name has none.
#include "platform/file_extension.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantel {
namespace {

TEST(FileExtension, TheChosenTypesExtensionIsAddedToANameWithout) {
  struct Case {
    const char* path;
    const char* pattern;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"/home/a/game", "*.vt3", "/home/a/game.vt3"},
      {"/home/a/game", "*.ggf", "/home/a/game.ggf"},
      {"game", "*.txt;*.trn", "game.txt"},                // the first extension of a list
      {"/home/a/game.vt3", "*.ggf", "/home/a/game.vt3"},  // the person's own extension
      {"/home/a/game.", "*.vt3", "/home/a/game."},        // a trailing dot: no extension wanted
      {"/home/a.b/game", "*.vt3", "/home/a.b/game.vt3"},  // a dot in a folder counts not
      {"/home/a/.hidden", "*.vt3", "/home/a/.hidden.vt3"},
      {"C:\\games\\mine", "*.vt3", "C:\\games\\mine.vt3"},
      {"/home/a/game", "*", "/home/a/game"},  // all files: nothing to add
      {"/home/a/game", "*.*", "/home/a/game"},
      {"/home/a/game", "", "/home/a/game"},
      {"/home/a/game", "game*.vt3", "/home/a/game"},  // not a plain "*.ext"
      {"/home/a/", "*.vt3", "/home/a/"},              // a folder, no name
      {"/home/a/..", "*.vt3", "/home/a/.."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(withFilterExtension(c.path, c.pattern), c.expected) << c.path << " " << c.pattern;
}

TEST(FileExtension, ThePresetNameFollowsTheChosenType) {
  struct Case {
    const char* path;
    const char* preset;
    const char* pattern;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"/home/a/game.txt", "game.txt", "*.ggf", "/home/a/game.ggf"},
      {"/home/a/game.txt", "game.txt", "*.txt", "/home/a/game.txt"},
      {"C:\\games\\game.txt", "game.txt", "*.ggf", "C:\\games\\game.ggf"},
      {"/home/a.b/game.txt", "game.txt", "*.ggf", "/home/a.b/game.ggf"},
      // A name the person typed keeps its extension.
      {"/home/a/mine.txt", "game.txt", "*.ggf", "/home/a/mine.txt"},
      {"/home/a/game.TXT", "game.txt", "*.ggf", "/home/a/game.TXT"},
      // Nothing to follow: no preset, a preset pattern, a type of all files.
      {"/home/a/game.txt", "", "*.ggf", "/home/a/game.txt"},
      {"/home/a/*.txt", "*.txt", "*.ggf", "/home/a/*.ggf"},
      {"/home/a/game.txt", "game.txt", "*", "/home/a/game.txt"},
      {"/home/a/.txt", ".txt", "*.ggf", "/home/a/.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(withPresetNameOfType(c.path, c.preset, c.pattern), c.expected)
        << c.path << " " << c.preset << " " << c.pattern;
}

TEST(FileExtension, ExtensionOfAFilterPattern) {
  EXPECT_EQ(filterExtension("*.vt3"), "vt3");
  EXPECT_EQ(filterExtension(" *.txt ; *.trn"), "txt");
  EXPECT_EQ(filterExtension("*.t?t"), "");
  EXPECT_EQ(filterExtension("*."), "");
  EXPECT_EQ(filterExtension("*"), "");
}

}  // namespace
}  // namespace vantel
