// Atomic writes, bounded whole-file reads and the shipped-data fallback.
#include "base/file_io.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/portable_io.h"

namespace vantel {

namespace fs = std::filesystem;

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  fs::path target(path);
  fs::path temp = target;
  // The process and a counter name the temporary file, so two writers of
  // one target (two threads, two processes) never share it.
  static std::atomic<unsigned> counter{0};
  temp +=
      ".tmp" + std::to_string(portable::processId()) + "." + std::to_string(counter.fetch_add(1));
  std::FILE* f = std::fopen(temp.string().c_str(), "wb");
  if (f == nullptr) return fail("cannot create " + temp.string());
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
  portable::syncFolder(folder.string());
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

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> data;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (data.size() + static_cast<size_t>(got) > maxBytes) return std::nullopt;
    data.insert(data.end(), buffer, buffer + got);
  }
  return data;
}

std::string shippedDataDir() {
  std::error_code ec;
  if (const char* env = std::getenv("VANTEL_DATA_DIR"); env != nullptr && *env != '\0') {
    if (fs::is_directory(env, ec)) return env;
  }
  // An installed program keeps its data at a fixed place relative to its own
  // folder (../share/vantel under any prefix); a portable copy keeps it in a
  // "data" folder beside the program.
  if (const std::string exe = portable::executablePath(); !exe.empty()) {
    const fs::path dir = fs::path(exe).parent_path();
#ifdef VANTEL_INSTALL_DATA_RELATIVE
    const fs::path installed = (dir / VANTEL_INSTALL_DATA_RELATIVE).lexically_normal();
    if (fs::is_directory(installed, ec)) return installed.string();
#endif
    if (fs::is_directory(dir / "data", ec)) return (dir / "data").string();
  }
  // A program run from its build tree reads the source tree's data folder.
#ifdef VANTEL_SOURCE_DATA_DIR
  if (fs::is_directory(VANTEL_SOURCE_DATA_DIR, ec)) return VANTEL_SOURCE_DATA_DIR;
#endif
  return {};
}

std::string resolveDataFile(const std::string& name) {
  std::error_code ec;
  if (fs::exists(name, ec)) return name;
  std::string dir = shippedDataDir();
  if (!dir.empty()) {
    fs::path shipped = fs::path(dir) / name;
    if (fs::exists(shipped, ec)) return shipped.string();
  }
  return name;
}

}  // namespace vantel
