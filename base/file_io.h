// File helpers shared by the engine, the records and the tools.
//
// Files the user cares about (book, settings, saved games, learned weights,
// coefficient image) are written through writeFileAtomically: the bytes go to
// a temporary file beside the target, which is flushed and then renamed over
// the target, so a crash or a full disk never leaves a half-written file. A
// target that is a symbolic link is written through the link, and the new
// file keeps the old one's permissions. Temporary files that a crashed writer
// left behind are removed by the next write of the same target.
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

// The temporary files of writeFileAtomically are named after their target:
// "<target>.tmp<process id>.<counter>". A temporary of `target` is stale when
// its writer process is gone and it has not changed for kStaleTemporaryMinutes,
// or it has not changed for a day (the process id may since have passed to
// another program). Removes the stale ones; a live writer's file is left
// alone. writeFileAtomically calls it on every write.
inline constexpr int kStaleTemporaryMinutes = 10;
void removeStaleTemporaries(const std::string& target);

// Appends `bytes` to `path` (created when missing) with one write. When the
// write comes up short (a full disk) the file is cut back to its previous
// length, so a file of fixed-size records or whole entries never holds a
// partial one. Returns false on any failure, with a reason in `error`.
bool appendWhole(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// The same on a descriptor opened for appending.
bool appendWholeToFd(int fd, std::string_view bytes);

// Why readWholeFile gave nothing: `missing` when there is no such file (so
// a caller can tell a first run from a damaged file), and a one-line reason
// that names the file.
struct FileReadError {
  bool missing = false;
  std::string message;
};

// Reads a whole file, refusing files larger than `maxBytes`. A folder, a
// file that cannot be opened and a read error all fail (never an empty or
// partial file), with the reason in `error`.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path,
                                                  size_t maxBytes = 64u << 20,
                                                  FileReadError* error = nullptr);

// The shipped data folder: $VANTEL_DATA_DIR, the install prefix's
// share/vantel relative to the executable, a "data" folder beside the
// executable, or, for a program in its build tree, the source tree's data
// folder that the marker file kBuildTreeDataMarker beside it names (the
// build writes one beside each of its programs and never installs it).
// Empty when there is none.
inline constexpr const char* kBuildTreeDataMarker = "vantel-source-data.txt";
std::string shippedDataDir();

// `name` itself when it exists in the working directory, else the shipped
// copy when that exists, else `name` unchanged (so opening it fails as usual).
std::string resolveDataFile(const std::string& name);

}  // namespace vantel
