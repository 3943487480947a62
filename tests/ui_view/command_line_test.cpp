// The window program's command line: options, the saved-game path with or
// without quotes, and the default working directory.
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantel {
namespace {

// Arguments that are not options are joined with one space, and then one surrounding pair of
// quotes is taken off. A bare "--" ends the options, so a name that itself begins with dashes can
// still be given.
TEST(CommandLine, GamePathQuotedUnquotedAndSplit) {
  struct Case {
    std::vector<std::string> args;
    std::string gamePath;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"game.vt3"}, "game.vt3"},
      {{"\"/home/me/my games/g.vt3\""}, "/home/me/my games/g.vt3"},
      // A launcher that splits an unquoted path with spaces.
      {{"/home/me/my", "games/g.vt3"}, "/home/me/my games/g.vt3"},
      {{"\"\""}, ""},
      // A lone quote is not a quoted path.
      {{"\""}, "\""},
      {{"--workdir", "/tmp/w", "g.vt3"}, "g.vt3"},
      {{"--", "--odd name.vt3"}, "--odd name.vt3"},
  };
  // No row may set an error or a warning, not even the rows that end with an empty path: starting
  // without a game is normal use.
  for (const Case& c : cases) {
    ProgramOptions o = parseProgramOptions(c.args);
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.gamePath, c.gamePath);
    EXPECT_TRUE(o.warning.empty());
  }
}

// The limit counts the path after its quotes are removed: the quoted argument is two characters
// longer than the limit and still passes. One character more drops the whole path instead of
// cutting it, and it is reported as a warning, not as a usage error.
TEST(CommandLine, PathTooLongForTheBufferIsNotOpened) {
  const std::string fits(kCommandLinePathLimit, 'a');
  EXPECT_EQ(parseProgramOptions({fits}).gamePath, fits);
  EXPECT_EQ(parseProgramOptions({"\"" + fits + "\""}).gamePath, fits);
  ProgramOptions tooLong = parseProgramOptions({fits + "a"});
  EXPECT_TRUE(tooLong.gamePath.empty());
  EXPECT_FALSE(tooLong.warning.empty());
  EXPECT_TRUE(tooLong.error.empty());
}

// A value may follow its option after "=" or as the next argument. A value that is missing or
// empty is a usage error, as is an unknown option.
TEST(CommandLine, OptionsAndUsageErrors) {
  ProgramOptions o = parseProgramOptions({"--workdir=/tmp/a", "--state-file", "/tmp/s"});
  EXPECT_EQ(o.workDir, "/tmp/a");
  EXPECT_EQ(o.stateFile, "/tmp/s");
  EXPECT_TRUE(o.error.empty());
  EXPECT_TRUE(parseProgramOptions({"--help"}).help);
  EXPECT_TRUE(parseProgramOptions({"--version"}).version);
  EXPECT_FALSE(parseProgramOptions({"--help"}).version);
  EXPECT_FALSE(parseProgramOptions({"--workdir"}).error.empty());
  EXPECT_FALSE(parseProgramOptions({"--workdir="}).error.empty());
  EXPECT_FALSE(parseProgramOptions({"--frobnicate"}).error.empty());
}

// The text must match a board size exactly. "0150", " 150" and "150%" are refused although a
// lenient number parser would read 150 from them, and the twenty-digit value must be refused
// rather than overflow into some number.
TEST(CommandLine, ScaleIsOneOfTheBoardSizes) {
  struct Case {
    std::vector<std::string> args;
    int scale;  // 0: a usage error
  };
  const std::vector<Case> cases = {
      {{"--scale", "100"}, 100}, {{"--scale", "150"}, 150},
      {{"--scale=200"}, 200},    {{"--scale", "250", "g.vt3"}, 250},
      {{"--scale", "120"}, 0},   {{"--scale", "0"}, 0},
      {{"--scale", "300"}, 0},   {{"--scale", "0150"}, 0},
      {{"--scale", "150%"}, 0},  {{"--scale", " 150"}, 0},
      {{"--scale", "-150"}, 0},  {{"--scale", "99999999999999999999"}, 0},
      {{"--scale"}, 0},          {{"--scale="}, 0},
  };
  for (const Case& c : cases) {
    ProgramOptions o = parseProgramOptions(c.args);
    if (c.scale == 0) {
      EXPECT_FALSE(o.error.empty()) << c.args.back();
    } else {
      EXPECT_TRUE(o.error.empty()) << o.error;
      EXPECT_EQ(o.scalePercent, c.scale);
    }
  }
  EXPECT_EQ(parseProgramOptions({"--scale", "250", "g.vt3"}).gamePath, "g.vt3");
  // Without --scale the field stays 0, which is no board size, so the caller can tell that nothing
  // was chosen.
  EXPECT_EQ(parseProgramOptions({"g.vt3"}).scalePercent, 0);
  EXPECT_NE(std::string(kProgramUsage).find("--scale"), std::string::npos);
}

// The two-argument form takes the data folder and then the home folder; the three-argument form
// puts the application data folder before them. With none of them usable the result is empty.
TEST(CommandLine, DefaultWorkingDirectory) {
  EXPECT_EQ(defaultWorkDir("/data", "/home/me"), "/data/vantel");
  EXPECT_EQ(defaultWorkDir(nullptr, "/home/me"), "/home/me/.local/share/vantel");
  // A relative or empty XDG_DATA_HOME is ignored.
  EXPECT_EQ(defaultWorkDir("relative", "/home/me"), "/home/me/.local/share/vantel");
  EXPECT_EQ(defaultWorkDir("", "/home/me"), "/home/me/.local/share/vantel");
  EXPECT_EQ(defaultWorkDir(nullptr, nullptr), "");
  // Windows' application data folder comes first; elsewhere it is empty.
  EXPECT_EQ(defaultWorkDir("C:\\Users\\me\\AppData\\Roaming", "/data", "/home/me"),
            "C:\\Users\\me\\AppData\\Roaming\\Vantel");
  // The root already ends in a backslash, so no second one is put in.
  EXPECT_EQ(defaultWorkDir("D:\\", nullptr, nullptr), "D:\\Vantel");
  EXPECT_EQ(defaultWorkDir("", "/data", "/home/me"), "/data/vantel");
  EXPECT_EQ(defaultWorkDir("", nullptr, nullptr), "");
}

}  // namespace
}  // namespace vantel
