// Reading and writing the key=value preferences file.
#include "records/preferences.h"

#include <charconv>

#include "base/file_io.h"

namespace vantel {
namespace {

// The result is a view into the caller's text and lives no longer than it. '\n' isn't stripped
// because parse has already split on it.
std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A key must come back unchanged from format and parse: '=' would move the split, a leading '#'
// would turn the line into a comment, and outer blanks would be trimmed away.
bool validKey(std::string_view key) {
  if (key.empty() || key.front() == '#') return false;
  for (char c : key)
    if (c == '=' || c == '\n' || c == '\r' || c == '\0') return false;
  return trim(key) == key;
}

// Unlike a key, a value may be empty or hold '=', because parse splits at the first one.
bool validValue(std::string_view value) {
  for (char c : value)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  return trim(value) == value;
}

}  // namespace

void Preferences::parse(std::string_view text) {
  values_.clear();
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without '\n' is still taken. The npos case needs its own branch: npos + 1 wraps
    // to 0, which would return the same text forever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Measured before trimming, so blanks and CR count towards the limit.
    if (line.size() > kMaxPreferenceLine) continue;
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    // "a=b=c" gives the key "a" and the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (!validKey(key) || !validValue(value)) continue;
    // When a key is repeated, the last valid line wins.
    values_.insert_or_assign(std::string(key), std::string(value));
  }
}

// Lines come out in key order. Comment lines of a file that was read are not stored, so they are
// not written back.
std::string Preferences::format() const {
  std::string text = "# Vantel preferences\n";
  for (const auto& [key, value] : values_) text += key + "=" + value + "\n";
  return text;
}

bool Preferences::load(const std::string& path) {
  values_.clear();
  unreadPath_.clear();
  loadError_.clear();
  FileReadError readError;
  const auto bytes = readWholeFile(path, kMaxPreferencesBytes, &readError);
  if (!bytes) {
    // A missing file leaves unreadPath_ empty, so save may create it; any other failure records
    // the path that save must refuse.
    if (!readError.missing) {
      unreadPath_ = path;
      loadError_ = readError.message;
    }
    return false;
  }
  parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

bool Preferences::save(const std::string& path, std::string* error) const {
  // The paths are compared as text, and the refusal lasts until another load clears unreadPath_.
  if (!unreadPath_.empty() && path == unreadPath_) {
    if (error) *error = path + " could not be read and is left as it is";
    return false;
  }
  return writeFileAtomically(path, format(), error);
}

std::string Preferences::get(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? std::string{} : found->second;
}

void Preferences::set(std::string_view key, std::string_view value) {
  // Bad input is rejected, not trimmed: setting " on" leaves the old value in place.
  if (!validKey(key) || !validValue(value)) return;
  values_.insert_or_assign(std::string(key), std::string(value));
}

int Preferences::getInt(std::string_view key, int fallback, int minValue, int maxValue) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  const std::string& text = found->second;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12px" stops early and an overflowing number sets the
  // error, so both give the fallback.
  if (error != std::errc{} || end != text.data() + text.size()) return fallback;
  // Both bounds are inclusive and nothing is clamped: with a range of 1 to 64, a stored 100 gives
  // the fallback, not 64.
  if (value < minValue || value > maxValue) return fallback;
  return value;
}

void Preferences::setInt(std::string_view key, int value) { set(key, std::to_string(value)); }

bool Preferences::getBool(std::string_view key, bool fallback) const {
  const std::string value = get(key);
  // The words are case-sensitive, so "True" gives the fallback, as does an absent or empty value.
  if (value == "1" || value == "true" || value == "yes" || value == "on") return true;
  if (value == "0" || value == "false" || value == "no" || value == "off") return false;
  return fallback;
}

void Preferences::setBool(std::string_view key, bool value) { set(key, value ? "1" : "0"); }

std::string preferencesPathBeside(const std::string& settingsPath) {
  const size_t slash = settingsPath.find_last_of('/');
  if (slash == std::string::npos) return kPreferencesFileName;
  // The slash is kept, so "/defaults.dat" gives "/preferences.txt".
  return settingsPath.substr(0, slash + 1) + kPreferencesFileName;
}

}  // namespace vantel
