// The program's own preferences: settings that the classic settings file
// "defaults.dat" has no room for (board size, search threads, evaluation
// model, score graph), kept in "preferences.txt" beside it so that
// defaults.dat keeps its exact format.
//
// The file is text, one "key=value" per line. Lines without '=' and lines
// starting with '#' are ignored, as are keys this version doesn't know; the
// unknown ones are kept and written back, so a newer version's keys survive
// an older one. Keys and values are trimmed of blanks and CR. A value that
// doesn't parse or lies outside its range reads as the caller's fallback.
// The file is at most kMaxPreferencesBytes long and lines longer than
// kMaxPreferenceLine bytes are skipped; a larger file reads as empty. A file
// that is there but cannot be read (too large, unreadable, a folder) is never
// written over: it may hold the keys it promised to keep.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace vantel {

inline constexpr const char* kPreferencesFileName = "preferences.txt";
inline constexpr size_t kMaxPreferencesBytes = 64 * 1024;
inline constexpr size_t kMaxPreferenceLine = 1024;

class Preferences {
 public:
  // Replaces the values with those of `text`.
  void parse(std::string_view text);
  std::string format() const;

  // Reads the file; false when it is missing, unreadable or too large (the
  // values are then empty and every getter returns its fallback).
  bool load(const std::string& path);
  // Why the last load failed on a file that is there; empty when it loaded
  // or there was no file.
  const std::string& loadError() const { return loadError_; }
  // Writes the file atomically; false with a one-line reason in `error`.
  // Refuses to replace the file that the last load could not read.
  bool save(const std::string& path, std::string* error = nullptr) const;

  int getInt(std::string_view key, int fallback, int minValue, int maxValue) const;
  void setInt(std::string_view key, int value);
  bool getBool(std::string_view key, bool fallback) const;
  void setBool(std::string_view key, bool value);
  // The raw text of a key, or empty when it is absent.
  std::string get(std::string_view key) const;
  // Sets a key; keys may not hold '=', line ends or leading '#', and values
  // no line ends (such a call is ignored).
  void set(std::string_view key, std::string_view value);

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::string unreadPath_;
  std::string loadError_;
};

// The preferences file beside a settings file path ("defaults.dat" gives
// "preferences.txt", "/a/b/defaults.dat" gives "/a/b/preferences.txt").
std::string preferencesPathBeside(const std::string& settingsPath);

}  // namespace vantel
