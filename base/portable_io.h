// The few operating-system calls behind the file helpers, with one
// implementation for POSIX systems and one for Windows, so that the rest of
// the program stays free of system headers.
//
// A "file handle" here is a C runtime descriptor opened in binary mode: the
// bytes written are the bytes on disk on every system (Windows' text mode
// would turn each line feed into a carriage return and line feed).
//
// Paths are UTF-8 strings everywhere in the program: the window layer hands
// over UTF-8, and command lines and environment variables are read as UTF-8
// here. Windows' narrow file calls would take them in the system's code
// page, where a folder named with letters outside it cannot be reached, so
// every file is opened, renamed and listed through a std::filesystem::path
// made by pathOf (wide on Windows).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantel::portable {

// The system's path for a UTF-8 path, and the UTF-8 form of a system path.
std::filesystem::path pathOf(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

// std::fopen for a UTF-8 path (binary modes: "rb", "wb", ...).
std::FILE* openFile(const std::string& path, const char* mode);

// The value of an environment variable in UTF-8; empty when it is unset.
std::string environmentValue(const char* name);

// The program's arguments after its name, in UTF-8: on Windows from the
// wide command line (argv there is in the code page), elsewhere argv itself.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The running process's id, for names of temporary files.
long processId();
// Whether a process with id `pid` is running (one of another user counts);
// false only when the system says there is none.
bool processRunning(long pid);

// The calendar time `t` in UTC, thread-safe. False when it has none.
bool utcTime(std::time_t t, std::tm& out);

// Pushes a flushed stdio stream's data to the disk. True on success.
bool syncToDisk(std::FILE* file);

// Gives the open `file` the access permissions of the file at `model`, so a
// file that replaces another keeps who may read and write it. Nothing to do
// when `model` is missing, and on Windows (whose only permission, read-only,
// would forbid the replacing anyway).
void copyPermissions(const std::string& model, std::FILE* file);

// Makes a rename inside `folder` durable where the system allows it (POSIX
// syncs the folder's entry; Windows has nothing to do).
void syncFolder(const std::string& folder);

// Opens `path` for appending in binary mode, creating it when missing and
// keeping it from child processes. Returns -1 on failure.
int openForAppend(const std::string& path);
bool closeHandle(int handle);
// Writes up to `size` bytes; the count written, or -1 on an error (with
// errno). EINTR is retried inside.
long long writeSome(int handle, const void* data, size_t size);
// The file's length, or -1 on an error.
int64_t fileLength(int handle);
bool truncateTo(int handle, int64_t length);

// The full path of the running program; empty when the system does not say.
std::string executablePath();

// Windows' folder for programs' per-user data (%APPDATA%, the roaming
// application data); empty on other systems or when it is not set.
std::string appDataFolder();

// The per-user folder for files that can be made again (the opening
// explorer's index): Windows' local application data folder + "\Vantel";
// elsewhere $XDG_CACHE_HOME/vantel when XDG_CACHE_HOME is an absolute path,
// else ~/.cache/vantel. Empty when none of them is known. Not created here.
std::string cacheFolder();

}  // namespace vantel::portable
