// Reading and writing the settings file.
#include "records/settings_file.h"

#include <algorithm>

#include "base/file_io.h"
#include "records/record_common.h"

namespace vantel {

namespace {

// The settings file is a few dozen bytes; anything much larger is damaged.
constexpr size_t kSettingsReadLimit = 1u << 20;

// The shifts work on the unsigned form, so negative values are written as their two's complement
// bytes, low byte first: 300 becomes 44, 1, 0, 0.
void putI32(std::string& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

// Sequential reader: every take fails once the bytes run out.
struct FieldReader {
  std::string_view bytes;
  size_t pos = 0;

  bool takeU8(uint8_t& v) {
    // pos stays at or below bytes.size(), so this unsigned subtraction can't wrap; a failed take
    // leaves pos where it was.
    if (bytes.size() - pos < 1) return false;
    v = static_cast<uint8_t>(bytes[pos++]);
    return true;
  }
  bool takeI32(int32_t& v) {
    if (bytes.size() - pos < 4) return false;
    uint32_t u = 0;
    // Going through uint8_t first keeps a byte of 128 or more from being sign-extended and setting
    // the higher bits of u.
    for (int i = 0; i < 4; ++i)
      u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + static_cast<size_t>(i)]))
           << (8 * i);
    pos += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
};

template <typename T>
bool inRange(T v, T lo, T hi) {
  return v >= lo && v <= hi;
}

}  // namespace

// The order and widths here must match decodeSettingsFields exactly, since the bytes carry no tags
// to tell fields apart.
std::string encodeSettingsFields(const Settings& s, std::string_view defaultName) {
  std::string out;
  out.push_back(static_cast<char>(s.levelDepth));
  out.push_back(static_cast<char>(s.timeLimitMinutes));
  out.push_back(static_cast<char>(s.showAvailableMoves));
  out.push_back(static_cast<char>(s.showSearchInfo));
  out.push_back(static_cast<char>(s.animationSpeed));
  putI32(out, s.ttSizeIndex);
  putI32(out, s.BookMode);
  putI32(out, s.EngineKind);
  putI32(out, s.pauseTenths);
  putI32(out, s.pauseOnlyOnPass);
  // The stored length is that of the cut name, so the reader finds exactly that many bytes after
  // it.
  std::string_view name = defaultName.substr(0, std::min(defaultName.size(), kDefaultNameLimit));
  putI32(out, static_cast<int32_t>(name.size()));
  out.append(name);
  return out;
}

int decodeSettingsFields(std::string_view bytes, Settings& s, std::string& defaultName) {
  FieldReader in{bytes};
  int fields = 0;
  uint8_t b = 0;
  int32_t v = 0;

  // A value out of range is still consumed and counted, which keeps the following fields aligned;
  // false means only that the bytes ran out.
  auto byteField = [&](uint8_t& target, uint8_t lo, uint8_t hi) {
    if (!in.takeU8(b)) return false;
    if (inRange<uint8_t>(b, lo, hi)) target = b;
    ++fields;
    return true;
  };
  auto intField = [&](int32_t& target, int32_t lo, int32_t hi) {
    if (!in.takeI32(v)) return false;
    if (inRange<int32_t>(v, lo, hi)) target = v;
    ++fields;
    return true;
  };

  // Fields are assigned as they are read, so a file that stops early still changes the fields
  // before its end. With 7 bytes, the five single bytes are taken, ttSizeIndex fails and the
  // result is 5.
  if (!byteField(s.levelDepth, 1, 18)) return fields;
  if (!byteField(s.timeLimitMinutes, 0, 255)) return fields;
  if (!byteField(s.showAvailableMoves, 0, 1)) return fields;
  if (!byteField(s.showSearchInfo, 0, 1)) return fields;
  if (!byteField(s.animationSpeed, 0, 2)) return fields;
  if (!intField(s.ttSizeIndex, 0, 8)) return fields;
  if (!intField(s.BookMode, 0, 3)) return fields;
  if (!intField(s.EngineKind, 0, 2)) return fields;
  if (!intField(s.pauseTenths, 0, kMaxPauseTenths)) return fields;
  if (!intField(s.pauseOnlyOnPass, 0, 1)) return fields;
  int32_t length = 0;
  if (!in.takeI32(length)) return fields;
  ++fields;
  // A rejected length still counts as a field, so this returns 11, against 12 once a name is
  // taken.
  if (length < 0 || length >= kSettingsNameBuffer) return fields;
  // A name cut short by the end of the bytes is taken as far as it goes: length 10 with 4 bytes
  // left gives 4 characters. Length 0 passes the next test and sets an empty name.
  size_t available = std::min(static_cast<size_t>(length), bytes.size() - in.pos);
  if (length > 0 && available == 0) return fields;  // the name itself is missing
  std::string_view name = bytes.substr(in.pos, available);
  // The explicit size 3 is needed because the set begins with NUL, which would otherwise end the
  // literal at once.
  size_t cut = name.find_first_of(std::string_view("\0\n\r", 3));
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  name = name.substr(0, std::min(name.size(), kDefaultNameLimit));
  defaultName.assign(name);
  ++fields;
  return fields;
}

std::string toTextModeBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char ch : bytes) {
    // Number bytes are translated too, not just the name. Field bytes 13 10 are stored as 13 13
    // 10; the reader drops only the 13 directly before the 10 and gets 13 10 back.
    if (ch == '\n') out.push_back('\r');
    out.push_back(ch);
  }
  return out;
}

std::string fromTextModeBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(bytes[i]);
  }
  return out;
}

std::string encodeSettingsFile(const Settings& settings, std::string_view defaultName) {
  return toTextModeBytes(encodeSettingsFields(settings, defaultName));
}

int decodeSettingsFile(std::string_view fileBytes, Settings& settings, std::string& defaultName) {
  return decodeSettingsFields(fromTextModeBytes(fileBytes), settings, defaultName);
}

bool loadSettings(Settings& settings, std::string& defaultName, const std::string& path) {
  std::string bytes;
  FileReadStatus status = readFilePrefix(path, kSettingsReadLimit, bytes);
  // Any other status goes on to decoding with whatever bytes were read; an empty file changes
  // nothing yet returns true.
  if (status == FileReadStatus::CannotOpen) return false;
  decodeSettingsFile(bytes, settings, defaultName);
  return true;
}

bool loadSettings(Settings& settings, CurrentGame& game, const std::string& path) {
  // The current name goes in as the value to keep, so setting it again below is harmless when the
  // file is missing or holds no usable name.
  std::string name = game.defaultName.str();
  bool found = loadSettings(settings, name, path);
  game.defaultName.set(name);
  return found;
}

bool saveSettings(const Settings& settings, std::string_view defaultName, const std::string& path,
                  std::string* error) {
  return writeFileAtomically(path, encodeSettingsFile(settings, defaultName), error);
}

bool saveSettings(const Settings& settings, const CurrentGame& game, const std::string& path,
                  std::string* error) {
  return saveSettings(settings, game.defaultName.str(), path, error);
}

}  // namespace vantel
