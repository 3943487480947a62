// File helpers shared by the engine, the records and the tools.
//
// Files the user cares about (book, settings, saved games, learned weights,
// coefficient image) are written through writeFileAtomically: the bytes go to
// a temporary file beside the target, which is flushed and then renamed over
// the target, so a crash or a full disk never leaves a half-written file.
//
// Data files are opened by bare name in the working directory; when one is
// missing there, resolveDataFile falls back to the shipped data folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantel {

// Writes `bytes` to `path` atomically. Returns false (target untouched) on
// any failure; `error` then holds a one-line reason.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// Appends `bytes` to `path` (created when missing) with one write. When the
// write comes up short (a full disk) the file is cut back to its previous
// length, so a file of fixed-size records or whole entries never holds a
// partial one. Returns false on any failure, with a reason in `error`.
bool appendWhole(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// The same on a descriptor opened for appending.
bool appendWholeToFd(int fd, std::string_view bytes);

// Reads a whole file, refusing files larger than `maxBytes`.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path,
                                                  size_t maxBytes = 64u << 20);

// The shipped data folder: $VANTEL_DATA_DIR, the install prefix's
// share/vantel relative to the executable, a "data" folder beside the
// executable, or the source tree's data folder for builds in the tree.
std::string shippedDataDir();

// `name` itself when it exists in the working directory, else the shipped
// copy when that exists, else `name` unchanged (so opening it fails as usual).
std::string resolveDataFile(const std::string& name);

}  // namespace vantel
