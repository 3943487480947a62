// POSIX and Windows implementations of the system calls in portable_io.h.
// This file and the window layer are the only places that tell the two
// systems apart.
#include "base/portable_io.h"

#include <cerrno>
#include <filesystem>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantel::portable {

#ifdef _WIN32

namespace {

// A path from a wide Windows call in the narrow form the rest of the program
// uses; empty when it has no narrow form.
std::string narrowPath(const std::wstring& wide) {
  try {
    return std::filesystem::path(wide).string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

bool utcTime(std::time_t t, std::tm& out) { return ::gmtime_s(&out, &t) == 0; }

bool syncToDisk(std::FILE* file) { return ::_commit(::_fileno(file)) == 0; }

// A rename on NTFS is journalled with the folder; there is no handle to
// flush.
void syncFolder(const std::string&) {}

int openForAppend(const std::string& path) {
  int handle = -1;
  const std::wstring wide = std::filesystem::path(path).wstring();
  if (::_wsopen_s(&handle, wide.c_str(),
                  _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0)
    return -1;
  return handle;
}

bool closeHandle(int handle) { return ::_close(handle) == 0; }

long long writeSome(int handle, const void* data, size_t size) {
  // _write takes an unsigned int count; larger writes go in pieces.
  const unsigned int count = size > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(size);
  return ::_write(handle, data, count);
}

int64_t fileLength(int handle) { return ::_filelengthi64(handle); }

bool truncateTo(int handle, int64_t length) { return ::_chsize_s(handle, length) == 0; }

std::string executablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    // Cut short: the path is longer than the buffer.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
  return narrowPath(buffer);
}

std::string appDataFolder() {
  const wchar_t* value = ::_wgetenv(L"APPDATA");
  if (value == nullptr || *value == L'\0') return {};
  return narrowPath(value);
}

#else

long processId() { return static_cast<long>(::getpid()); }

bool utcTime(std::time_t t, std::tm& out) { return ::gmtime_r(&t, &out) != nullptr; }

bool syncToDisk(std::FILE* file) { return ::fsync(::fileno(file)) == 0; }

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

int openForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

bool closeHandle(int handle) { return ::close(handle) == 0; }

long long writeSome(int handle, const void* data, size_t size) {
  for (;;) {
    const ssize_t n = ::write(handle, data, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t fileLength(int handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool truncateTo(int handle, int64_t length) {
  return ::ftruncate(handle, static_cast<off_t>(length)) == 0;
}

std::string executablePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string appDataFolder() { return {}; }

#endif

}  // namespace vantel::portable
