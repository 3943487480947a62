// POSIX and Windows implementations of the system calls in portable_io.h.
// This file and the window layer are the only places that tell the two
// systems apart.
#include "base/portable_io.h"

#include <cerrno>
#include <cstdlib>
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
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantel::portable {

#ifdef _WIN32

namespace {

// Wide text from Windows in UTF-8; empty when it is not valid UTF-16.
std::string utf8OfWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                        out.data(), size, nullptr, nullptr);
  return out;
}

// UTF-8 text as wide text for Windows; invalid sequences become U+FFFD.
std::wstring wideOfUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

}  // namespace

std::filesystem::path pathOf(std::string_view utf8) {
  return std::filesystem::path(wideOfUtf8(utf8));
}

std::string utf8Of(const std::filesystem::path& path) { return utf8OfWide(path.native()); }

std::FILE* openFile(const std::string& path, const char* mode) {
  return ::_wfopen(pathOf(path).c_str(), wideOfUtf8(mode).c_str());
}

std::string environmentValue(const char* name) {
  const wchar_t* value = ::_wgetenv(wideOfUtf8(name).c_str());
  return value == nullptr ? std::string() : utf8OfWide(value);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  std::vector<std::string> out;
  int count = 0;
  if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) out.push_back(utf8OfWide(wide[i]));
    ::LocalFree(wide);
    // The runtime's own split (argv) is the reference for the count: both
    // follow the same quoting rules.
    if (count == argc) return out;
    out.clear();
  }
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

bool processRunning(long pid) {
  if (pid <= 0) return false;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

bool utcTime(std::time_t t, std::tm& out) { return ::gmtime_s(&out, &t) == 0; }

bool syncToDisk(std::FILE* file) { return ::_commit(::_fileno(file)) == 0; }

void copyPermissions(const std::string&, std::FILE*) {}

// A rename on NTFS is journalled with the folder; there is no handle to
// flush.
void syncFolder(const std::string&) {}

int openForAppend(const std::string& path) {
  int handle = -1;
  const std::wstring wide = wideOfUtf8(path);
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
  return utf8OfWide(buffer);
}

std::string appDataFolder() { return environmentValue("APPDATA"); }

std::string cacheFolder() {
  const std::string local = environmentValue("LOCALAPPDATA");
  if (local.empty()) return {};
  const char last = local.back();
  return local + (last == '\\' || last == '/' ? "" : "\\") + "Vantel";
}

#else

std::filesystem::path pathOf(std::string_view utf8) { return std::filesystem::path(utf8); }

std::string utf8Of(const std::filesystem::path& path) { return path.string(); }

std::FILE* openFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

long processId() { return static_cast<long>(::getpid()); }

bool processRunning(long pid) {
  if (pid <= 0 || pid != static_cast<long>(static_cast<pid_t>(pid))) return false;
  // Signal 0 only checks: a process of another user answers EPERM.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool utcTime(std::time_t t, std::tm& out) { return ::gmtime_r(&t, &out) != nullptr; }

bool syncToDisk(std::FILE* file) { return ::fsync(::fileno(file)) == 0; }

void copyPermissions(const std::string& model, std::FILE* file) {
  struct stat st {};
  if (::stat(model.c_str(), &st) != 0) return;
  // Only the read, write and execute bits: set-id bits have no place on a
  // data file. A file system without modes refuses, and the file keeps the
  // default ones.
  ::fchmod(::fileno(file), st.st_mode & 0777);
}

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

std::string cacheFolder() {
  // The XDG rules ignore a relative XDG_CACHE_HOME.
  const std::string xdg = environmentValue("XDG_CACHE_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/vantel";
  const std::string home = environmentValue("HOME");
  if (!home.empty()) return home + "/.cache/vantel";
  return {};
}

#endif

}  // namespace vantel::portable
