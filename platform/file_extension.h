// The extension a save dialog gives a typed name: the person picks a file
// type from the dialog's list and types a name without an extension; the
// file gets the extension of the type chosen ("*.vt3" gives ".vt3"). A name
// with an extension of its own, a type without one ("*", "*.*") or a
// pattern that is not a plain "*.ext" leaves the name as typed. The name the
// dialog was preset with follows the type chosen.
#pragma once

#include <string>
#include <string_view>

namespace vantel {

// The extension (without the dot) of the first "*.ext" in a filter pattern
// such as "*.vt3" or "*.txt;*.trn"; empty when there is none.
inline std::string filterExtension(std::string_view pattern) {
  const size_t end = pattern.find(';');
  std::string_view first = pattern.substr(0, end);
  while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
  while (!first.empty() && first.back() == ' ') first.remove_suffix(1);
  if (first.size() < 3 || first[0] != '*' || first[1] != '.') return {};
  const std::string_view ext = first.substr(2);
  for (char c : ext)
    if (c == '*' || c == '?' || c == '.' || c == '/' || c == '\\' || c == ' ') return {};
  return std::string(ext);
}

// `path` with the filter's extension added when its file name has none. A
// name ending in a dot keeps the dot as the person's choice of no extension.
inline std::string withFilterExtension(const std::string& path, std::string_view pattern) {
  const std::string ext = filterExtension(pattern);
  if (ext.empty()) return path;
  const size_t slash = path.find_last_of("/\\");
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (nameStart >= path.size()) return path;  // a folder, not a name
  const std::string_view name = std::string_view(path).substr(nameStart);
  if (name == "." || name == "..") return path;
  // A leading dot makes a hidden file, not an extension.
  if (name.find('.', 1) != std::string_view::npos) return path;
  return path + "." + ext;
}

// `path` with the chosen type's extension in place of its own when its file
// name is still the name the dialog was preset with: "game.txt" kept while
// the type "*.ggf" was chosen becomes "game.ggf". A name the person typed is
// left as it is.
inline std::string withPresetNameOfType(const std::string& path, std::string_view presetName,
                                        std::string_view pattern) {
  const std::string ext = filterExtension(pattern);
  const size_t slash = path.find_last_of("/\\");
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(path).substr(nameStart);
  const size_t dot = name.rfind('.');
  if (ext.empty() || presetName.empty() || name != presetName || dot == std::string_view::npos ||
      dot == 0)
    return path;
  return path.substr(0, nameStart + dot + 1) + ext;
}

}  // namespace vantel
