// Runs vantel-cli through the shell for the command-line tests of this suite.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vantel::test {

inline const std::string kCli = std::string(VANTEL_BINARY_DIR) + "/apps/vantel-cli";

struct CommandRun {
  int exitCode = -1;  // -1 when the command could not be started or was killed
  std::string out;    // standard output
};

inline CommandRun runShell(const std::string& command) {
  CommandRun r;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace vantel::test
