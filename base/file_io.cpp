// Atomic writes, bounded whole-file reads and the shipped-data fallback.
#include "base/file_io.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/portable_io.h"

namespace vantel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryMark = ".tmp";

// The file a write of `path` lands in: `path` itself, or the file its chain
// of symbolic links ends at (which need not exist yet). Empty when the links
// go round in a loop.
fs::path writeTarget(const fs::path& path) {
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) return at;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return {};
}

// The process id in a temporary file's name "<target>.tmp<pid>.<counter>",
// or -1 when `name` is not one of `target`'s temporaries.
long temporaryWriter(std::string_view name, std::string_view target) {
  const std::string prefix = std::string(target) + kTemporaryMark;
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
  name.remove_prefix(prefix.size());
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 10 || dot + 1 == name.size()) return -1;
  long long pid = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == dot) continue;
    if (c < '0' || c > '9') return -1;
    if (i < dot) pid = pid * 10 + (c - '0');
  }
  if (name.size() - dot - 1 > 10 || pid > std::numeric_limits<long>::max()) return -1;
  return static_cast<long>(pid);
}

}  // namespace

void removeStaleTemporaries(const std::string& target) {
  const fs::path path = portable::pathOf(target);
  const std::string name = portable::utf8Of(path.filename());
  if (name.empty()) return;
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  const auto quiet = std::chrono::minutes(kStaleTemporaryMinutes);
  const auto abandoned = std::chrono::hours(24);
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& entry = it->path();
    const long writer = temporaryWriter(portable::utf8Of(entry.filename()), name);
    if (writer < 0) continue;
    std::error_code entryError;
    if (!fs::is_regular_file(fs::symlink_status(entry, entryError))) continue;
    const auto changed = fs::last_write_time(entry, entryError);
    if (entryError) continue;
    const auto age = now - changed;
    // A live writer keeps writing its file and renames it at once when done,
    // so a file that has not changed for minutes is no longer being written
    // once its writer is gone.
    if (age > abandoned || (age > quiet && !portable::processRunning(writer)))
      fs::remove(entry, entryError);
  }
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Through a symbolic link to the file it names: renaming over the link
  // would put a plain file in its place.
  const fs::path target = writeTarget(portable::pathOf(path));
  if (target.empty()) return fail("cannot write " + path + ": too many levels of symbolic links");
  removeStaleTemporaries(portable::utf8Of(target));
  fs::path temp = target;
  // The process and a counter name the temporary file, so two writers of
  // one target (two threads, two processes) never share it.
  static std::atomic<unsigned> counter{0};
  temp += kTemporaryMark + std::to_string(portable::processId()) + "." +
          std::to_string(counter.fetch_add(1));
  std::FILE* f = portable::openFile(portable::utf8Of(temp), "wb");
  if (f == nullptr) return fail("cannot create " + portable::utf8Of(temp));
  // The old file's permissions, given before any byte is written.
  portable::copyPermissions(portable::utf8Of(target), f);
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = portable::syncToDisk(f) && ok;
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
  if (!ok) {
    fs::remove(temp, ec);
    return fail("cannot write " + path);
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return fail("cannot replace " + path);
  }
  // The rename itself reaches the disk with the folder's entry.
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  portable::syncFolder(portable::utf8Of(folder));
  return true;
}

bool appendWholeToFd(int fd, std::string_view bytes) {
  const int64_t before = portable::fileLength(fd);
  if (before < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const long long n = portable::writeSome(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      // Nothing of a partial record stays behind.
      if (done > 0 && !portable::truncateTo(fd, before)) return false;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool appendWhole(const std::string& path, std::string_view bytes, std::string* error) {
  const int fd = portable::openForAppend(path);
  if (fd < 0) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  bool ok = appendWholeToFd(fd, bytes);
  ok = portable::closeHandle(fd) && ok;
  if (!ok && error) *error = "cannot append to " + path;
  return ok;
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, size_t maxBytes,
                                                  FileReadError* error) {
  auto fail = [&](bool missing, const std::string& why) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = {missing, why};
    return std::nullopt;
  };
  std::error_code ec;
  // A folder opens on some systems and then fails to read; it is named as
  // what it is.
  if (fs::is_directory(portable::pathOf(path), ec))
    return fail(false, path + " is a folder, not a file");
  std::FILE* f = portable::openFile(path, "rb");
  if (f == nullptr) {
    const int code = errno;
    return fail(code == ENOENT,
                "cannot open " + path + ": " + std::generic_category().message(code));
  }
  std::vector<uint8_t> data;
  char buffer[65536];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, f);
    if (data.size() + got > maxBytes) {
      std::fclose(f);
      return fail(false, path + " is larger than " + std::to_string(maxBytes) + " bytes");
    }
    data.insert(data.end(), buffer, buffer + got);
    if (got < sizeof buffer) break;
  }
  // A short read is the end of the file only when the stream says so.
  const bool readError = std::ferror(f) != 0;
  const int code = errno;
  std::fclose(f);
  if (readError)
    return fail(false, "cannot read " + path + ": " + std::generic_category().message(code));
  return data;
}

namespace {

// The source tree's data folder named by the build tree's marker file in
// `folder`; empty when there is none.
std::string sourceDataOfBuild(const fs::path& folder) {
  const fs::path marker = folder / kBuildTreeDataMarker;
  std::error_code ec;
  if (!fs::is_regular_file(marker, ec)) return {};
  const auto bytes = readWholeFile(portable::utf8Of(marker), 4096);
  if (!bytes) return {};
  std::string dir(bytes->begin(), bytes->end());
  while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
  if (dir.empty() || !fs::is_directory(portable::pathOf(dir), ec)) return {};
  return dir;
}

}  // namespace

std::string shippedDataDir() {
  std::error_code ec;
  if (const std::string env = portable::environmentValue("VANTEL_DATA_DIR"); !env.empty()) {
    if (fs::is_directory(portable::pathOf(env), ec)) return env;
  }
  // An installed program keeps its data at a fixed place relative to its own
  // folder (../share/vantel under any prefix); a portable copy keeps it in a
  // "data" folder beside the program; a program in its build tree finds the
  // marker file that names the source tree's data folder.
  const std::string exe = portable::executablePath();
  if (exe.empty()) return {};
  const fs::path dir = portable::pathOf(exe).parent_path();
#ifdef VANTEL_INSTALL_DATA_RELATIVE
  const fs::path installed = (dir / VANTEL_INSTALL_DATA_RELATIVE).lexically_normal();
  if (fs::is_directory(installed, ec)) return portable::utf8Of(installed);
#endif
  if (fs::is_directory(dir / "data", ec)) return portable::utf8Of(dir / "data");
  return sourceDataOfBuild(dir);
}

std::string resolveDataFile(const std::string& name) {
  std::error_code ec;
  if (fs::exists(portable::pathOf(name), ec)) return name;
  std::string dir = shippedDataDir();
  if (!dir.empty()) {
    const fs::path shipped = portable::pathOf(dir) / portable::pathOf(name);
    if (fs::exists(shipped, ec)) return portable::utf8Of(shipped);
  }
  return name;
}

}  // namespace vantel
