// Settings file: built-in values without a file, exact bytes with the
// text-mode line ends, save -> load round trips, short and damaged files.
#include "records/settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

// The tests pin down the layout of the settings file and how tolerant its reader is. Byte strings
// built by hand are compared with the encoder's output, or damaged and given to the decoder, while
// the save and load tests go through a scratch directory. Two layers are covered: the bare field
// bytes, and the file form in which a byte 10 becomes 13, 10. Results are mostly judged by
// comparing ten saved fields against either the built-in values or one fixed set of changed
// values.
std::string i32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
  return s;
}

// Takes the bytes as a list so that zeros inside the data are kept; a plain C string would end at
// the first one. Values above 127, such as 200, keep their low eight bits.
std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// The saved fields compared one by one (Settings has no comparison).
void expectSameSaved(const Settings& a, const Settings& b) {
  // Uses EXPECT rather than ASSERT, so one run reports every field that differs.
  EXPECT_EQ(a.levelDepth, b.levelDepth);
  EXPECT_EQ(a.timeLimitMinutes, b.timeLimitMinutes);
  EXPECT_EQ(a.showAvailableMoves, b.showAvailableMoves);
  EXPECT_EQ(a.showSearchInfo, b.showSearchInfo);
  EXPECT_EQ(a.animationSpeed, b.animationSpeed);
  EXPECT_EQ(a.ttSizeIndex, b.ttSizeIndex);
  EXPECT_EQ(a.BookMode, b.BookMode);
  EXPECT_EQ(a.EngineKind, b.EngineKind);
  EXPECT_EQ(a.pauseTenths, b.pauseTenths);
  EXPECT_EQ(a.pauseOnlyOnPass, b.pauseOnlyOnPass);
}

// Each of the ten values differs from the built-in one (18 against 16, 30 against 15 and so on).
// Keep it that way: a field the reader skips would otherwise look as if it had been read.
Settings changedSettings() {
  Settings s;
  s.levelDepth = 18;  // "Time Dependent"
  s.timeLimitMinutes = 30;
  s.showAvailableMoves = 1;
  s.showSearchInfo = 1;
  s.animationSpeed = 2;
  s.ttSizeIndex = 5;
  s.BookMode = 2;
  s.EngineKind = 1;
  s.pauseTenths = 12;
  s.pauseOnlyOnPass = 0;
  return s;
}

TEST(SettingsFile, BuiltInValues) {
  Settings s;
  EXPECT_EQ(s.levelDepth, 16);
  EXPECT_EQ(s.timeLimitMinutes, 15);
  EXPECT_EQ(s.showAvailableMoves, 0);
  EXPECT_EQ(s.showSearchInfo, 0);
  EXPECT_EQ(s.animationSpeed, 1);
  EXPECT_EQ(s.ttSizeIndex, 3);
  EXPECT_EQ(s.BookMode, 0);
  EXPECT_EQ(s.EngineKind, 0);
  EXPECT_EQ(s.pauseTenths, 5);
  EXPECT_EQ(s.pauseOnlyOnPass, 1);
}

TEST(SettingsFile, MissingFileChangesNothing) {
  testing_records::ScratchDir dir("settings_missing");
  Settings s = changedSettings();
  std::string name = "unchanged";
  EXPECT_FALSE(loadSettings(s, name, dir.file("defaults.dat")));
  expectSameSaved(s, changedSettings());
  EXPECT_EQ(name, "unchanged");
}

TEST(SettingsFile, ExactBytes) {
  // Five single bytes come first, then six four-byte numbers with the low byte first, the last
  // being the name length, then the name without a terminator.
  std::string expected =
      bytesOf({16, 15, 0, 0, 1}) + i32(3) + i32(0) + i32(0) + i32(5) + i32(1) + i32(3) + "Ann";
  EXPECT_EQ(encodeSettingsFile(Settings{}, "Ann"), expected);
  // 5 + 6 * 4 = 29 bytes with an empty name. No built-in value contains a byte 10, so the line-end
  // translation adds nothing here.
  EXPECT_EQ(encodeSettingsFile(Settings{}, "").size(), 29u);
}

TEST(SettingsFile, ByteTenIsStoredAsALineEnd) {
  Settings s;
  s.levelDepth = 10;
  s.timeLimitMinutes = 10;
  s.pauseTenths = 10;
  std::string fields =
      bytesOf({10, 10, 0, 0, 1}) + i32(3) + i32(0) + i32(0) + i32(10) + i32(1) + i32(0);
  EXPECT_EQ(encodeSettingsFields(s, ""), fields);
  // Three bytes longer than the bare fields: each of the two single bytes gains a 13, and the
  // pause, 10 0 0 0, becomes 13 10 0 0 0.
  std::string file = bytesOf({13, 10, 13, 10, 0, 0, 1}) + i32(3) + i32(0) + i32(0) +
                     bytesOf({13, 10, 0, 0, 0}) + i32(1) + i32(0);
  EXPECT_EQ(encodeSettingsFile(s, ""), file);

  // Both the translated file and the bare field bytes read back the same.
  for (const std::string& bytes : {file, fields}) {
    Settings loaded;
    std::string name = "x";
    // The 12 fields are the ten settings, the name length and the name; an empty name still counts
    // and replaces "x".
    EXPECT_EQ(decodeSettingsFile(bytes, loaded, name), 12);
    expectSameSaved(loaded, s);
    EXPECT_EQ(name, "");
  }
}

TEST(SettingsFile, SaveAndLoadRoundTrip) {
  testing_records::ScratchDir dir("settings_round_trip");
  std::string path = dir.file("defaults.dat");
  // 38 is the longest name the encoder keeps, so one more letter would be cut and the comparison
  // below would fail.
  std::string name38 = "A Name Of Exactly Thirty-Eight Letters";
  ASSERT_EQ(name38.size(), 38u);
  for (int level : {1, 2, 3, 4, 6, 8, 10, 12, 16, 18}) {
    Settings s = changedSettings();
    s.levelDepth = static_cast<uint8_t>(level);
    s.pauseTenths = level * 10;  // 10 gives a byte 10 inside a number
    ASSERT_TRUE(saveSettings(s, name38, path));
    Settings loaded;
    std::string name;
    ASSERT_TRUE(loadSettings(loaded, name, path));
    expectSameSaved(loaded, s);
    EXPECT_EQ(name, name38);
  }
  // Through the current game's default-name buffer.
  CurrentGame game;
  game.defaultName.set("Default Person");
  ASSERT_TRUE(saveSettings(changedSettings(), game, path));
  // A second game object, so the name can only have come from the file.
  CurrentGame other;
  Settings loaded;
  ASSERT_TRUE(loadSettings(loaded, other, path));
  EXPECT_EQ(other.defaultName.str(), "Default Person");
  expectSameSaved(loaded, changedSettings());
}

TEST(SettingsFile, ShortFilesKeepTheFieldsTheyDoNotHold) {
  Settings written = changedSettings();
  std::string full = encodeSettingsFields(written, "Zed");
  // Offset just past each field: five single bytes, six four-byte numbers, then the three letters
  // of "Zed" ending at 32.
  const size_t fieldEnds[] = {1, 2, 3, 4, 5, 9, 13, 17, 21, 25, 29, 32};
  for (size_t length = 0; length <= full.size(); ++length) {
    Settings s;  // built-in values
    std::string name = "before";
    int fields = decodeSettingsFields(full.substr(0, length), s, name);
    int complete = 0;
    while (complete < 12 && fieldEnds[complete] <= length) ++complete;
    if (complete == 11 && length > 29) complete = 12;  // a partial name is taken
    EXPECT_EQ(fields, complete) << length;
    Settings expected;
    if (complete > 0) expected.levelDepth = written.levelDepth;
    if (complete > 1) expected.timeLimitMinutes = written.timeLimitMinutes;
    if (complete > 2) expected.showAvailableMoves = written.showAvailableMoves;
    if (complete > 3) expected.showSearchInfo = written.showSearchInfo;
    if (complete > 4) expected.animationSpeed = written.animationSpeed;
    if (complete > 5) expected.ttSizeIndex = written.ttSizeIndex;
    if (complete > 6) expected.BookMode = written.BookMode;
    if (complete > 7) expected.EngineKind = written.EngineKind;
    if (complete > 8) expected.pauseTenths = written.pauseTenths;
    if (complete > 9) expected.pauseOnlyOnPass = written.pauseOnlyOnPass;
    expectSameSaved(s, expected);
    // With exactly 29 bytes the length 3 is known but no letter is present, so 11 fields count and
    // the old name stays. With 30 bytes the name becomes "Z".
    if (length <= 29) {
      EXPECT_EQ(name, "before");
    } else {
      EXPECT_EQ(name, std::string("Zed").substr(0, length - 29));
    }
  }
}

TEST(SettingsFile, DamagedValuesKeepThePreviousOnes) {
  std::string good = encodeSettingsFields(changedSettings(), "Name");
  struct Case {
    const char* name;
    // Position in the untranslated field bytes, where the damage overwrites a whole field.
    size_t offset;
    std::string bytes;
    std::string expectedName;
  };
  std::vector<Case> cases = {
      {"level 0", 0, bytesOf({0}), "Name"},
      {"level 200", 0, bytesOf({200}), "Name"},
      {"flag 2", 2, bytesOf({2}), "Name"},
      {"animation 3", 4, bytesOf({3}), "Name"},
      {"table index 9", 5, i32(9), "Name"},
      {"table index -1", 5, i32(-1), "Name"},
      {"book mode 4", 9, i32(4), "Name"},
      {"engine 3", 13, i32(3), "Name"},
      {"pause negative", 17, i32(-5), "Name"},
      {"pause huge", 17, i32(1 << 30), "Name"},
      {"pass flag 7", 21, i32(7), "Name"},
      {"name length negative", 25, i32(-4), "previous"},
      {"name length 200", 25, i32(200), "previous"},
      {"name length huge", 25, i32(0x7fffffff), "previous"},
      {"name length 199 beyond the end", 25, i32(199), "Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    // The replacement is as long as the field it overwrites, so later fields stay in place and
    // must still be read.
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    Settings s;
    std::string name = "previous";
    decodeSettingsFields(bytes, s, name);
    Settings expected = changedSettings();
    // The target started with built-in values, so only the damaged field keeps its built-in value.
    // A bad name length at offset 25 affects no setting, just the name.
    if (c.offset == 0) expected.levelDepth = 16;
    if (c.offset == 2) expected.showAvailableMoves = 0;
    if (c.offset == 4) expected.animationSpeed = 1;
    if (c.offset == 5) expected.ttSizeIndex = 3;
    if (c.offset == 9) expected.BookMode = 0;
    if (c.offset == 13) expected.EngineKind = 0;
    if (c.offset == 17) expected.pauseTenths = 5;
    if (c.offset == 21) expected.pauseOnlyOnPass = 1;
    expectSameSaved(s, expected);
    EXPECT_EQ(name, c.expectedName);
  }
}

TEST(SettingsFile, LongNamesAreCutToTheDialogLimit) {
  std::string bytes = encodeSettingsFields(Settings{}, "");
  // Overwrites the length field with 150, which is below the refused 200, so the name is accepted
  // and then cut to 38 rather than ignored.
  bytes.replace(25, 4, i32(150));
  bytes += std::string(150, 'q');
  Settings s;
  std::string name;
  decodeSettingsFields(bytes, s, name);
  EXPECT_EQ(name, std::string(38, 'q'));
  // The encoder applies the same limit: 60 letters are written as 38.
  EXPECT_EQ(encodeSettingsFields(Settings{}, std::string(60, 'r')).size(), 29u + 38u);
}

}  // namespace
}  // namespace vantel
