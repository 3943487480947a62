// The settings file "defaults.dat": the saved settings, in this order, with
// no header (numbers little-endian, 4-byte numbers signed):
//    1 byte  levelDepth          16     6  4 bytes ttSizeIndex       3
//    1 byte  timeLimitMinutes    15     7  4 bytes BookMode          0
//    1 byte  showAvailableMoves   0     8  4 bytes EngineKind        0
//    1 byte  showSearchInfo       0     9  4 bytes pauseTenths       5
//    1 byte  animationSpeed       1    10  4 bytes pauseOnlyOnPass   1
//   11  4 bytes  length L of the default name, 12  L bytes of name
// (the second column is the built-in value).
//
// The file has always been a text-mode file, so where text files end lines
// with CR LF every byte 10 of it is stored as 13 10. We keep the files the
// same on every platform: the writer stores a byte 10 as 13 10 and the reader
// turns 13 10 back into 10, so files move freely between platforms and a
// file without that translation (no 13 10 pairs) reads the same.
//
// Reading keeps the previous value of every field that the file doesn't
// hold (short file) or that is out of its range (damaged file): levelDepth
// 1..18, flags 0..1, animationSpeed 0..2, ttSizeIndex 0..8, BookMode 0..3,
// EngineKind 0..2, pauseTenths 0..kMaxPauseTenths. A name length below 0 or
// of 200 or more leaves the default name alone; a name is cut to 38
// characters and at a line end or NUL.
//
// Entry points: at start-up loadSettings(settings, game) (missing file: the
// built-in values stay); saveSettings(settings, game) at the end of the
// program, after "Set as Default Name" and after the pause dialog's OK.
// Failures are silent for the user; the functions report them to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/game/current_game.h"

namespace vantel {

inline constexpr const char* kSettingsFileName = "defaults.dat";
// The longest pause the settings accept, in tenths of a second (one minute);
// the pause dialog should keep to it as well.
inline constexpr int32_t kMaxPauseTenths = 600;
inline constexpr int32_t kSettingsNameBuffer = 200;
inline constexpr size_t kDefaultNameLimit = kHumanNameSize - 1;  // 38 characters

// The field bytes of the file before the text-mode translation.
std::string encodeSettingsFields(const Settings& settings, std::string_view defaultName);
// Those bytes decoded over `settings` and `defaultName`; returns how many of
// the 12 fields the bytes held (a field out of range counts as read but
// keeps the previous value).
int decodeSettingsFields(std::string_view bytes, Settings& settings, std::string& defaultName);

// Text-mode translation: 10 -> 13 10 when writing, 13 10 -> 10 when reading.
std::string toTextModeBytes(std::string_view bytes);
std::string fromTextModeBytes(std::string_view bytes);

// The whole file: fields, then the translation.
std::string encodeSettingsFile(const Settings& settings, std::string_view defaultName);
int decodeSettingsFile(std::string_view fileBytes, Settings& settings, std::string& defaultName);

// Reads the settings file; false when it is missing (nothing changes).
bool loadSettings(Settings& settings, std::string& defaultName,
                  const std::string& path = kSettingsFileName);
bool loadSettings(Settings& settings, CurrentGame& game,
                  const std::string& path = kSettingsFileName);

// Replaces the settings file; false with a reason in `error` when it fails.
bool saveSettings(const Settings& settings, std::string_view defaultName,
                  const std::string& path = kSettingsFileName, std::string* error = nullptr);
bool saveSettings(const Settings& settings, const CurrentGame& game,
                  const std::string& path = kSettingsFileName, std::string* error = nullptr);

}  // namespace vantel
