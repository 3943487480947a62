// The few operating-system calls behind the file helpers, with one
// implementation for POSIX systems and one for Windows, so that the rest of
// the program stays free of system headers.
//
// A "file handle" here is a C runtime descriptor opened in binary mode: the
// bytes written are the bytes on disk on every system (Windows' text mode
// would turn each line feed into a carriage return and line feed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace vantel::portable {

// The running process's id, for names of temporary files.
long processId();

// The calendar time `t` in UTC, thread-safe. False when it has none.
bool utcTime(std::time_t t, std::tm& out);

// Pushes a flushed stdio stream's data to the disk. True on success.
bool syncToDisk(std::FILE* file);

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

}  // namespace vantel::portable
