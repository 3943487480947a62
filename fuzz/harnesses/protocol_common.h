// Shared by the protocol harnesses (GTP, NBoard): the command registry that
// vantel-cli's main file would provide, standard output sent nowhere, and
// the input split into command lines as the commands read them.
#pragma once

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "apps/vantel-cli/line_reader.h"
#include "fuzz_common.h"

namespace vantel::cli {

std::vector<CliCommand>& commandRegistry() {
  static std::vector<CliCommand> commands;
  return commands;
}
int usageError(const std::string&, const std::string&) { return kExitUsage; }
int runtimeError(const std::string&) { return kExitRuntime; }

}  // namespace vantel::cli

namespace vantel::fuzz {

// Standard output sent nowhere, once; the harnesses' own messages go to
// standard error. The stream discards in memory rather than writing to
// /dev/null: the commands flush after every reply, and a system call per
// reply took a fifth of the protocol harnesses' time.
inline void quietOutput() {
  static const bool quiet = [] {
    // The original stream goes to /dev/null for whatever kept hold of it
    // (std::cout writes through it).
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return false;
    cookie_io_functions_t discard{};
    discard.write = [](void*, const char*, size_t size) -> ssize_t {
      return static_cast<ssize_t>(size);
    };
    FILE* sink = fopencookie(nullptr, "w", discard);
    if (sink != nullptr) stdout = sink;
    return true;
  }();
  (void)quiet;
}

// The input's lines as a command reader sees them: bounded, with the reader
// of the program's standard input.
template <typename Handle>
void forEachLine(std::string_view input, size_t limit, Handle handle) {
  std::istringstream in{std::string(input)};
  std::string line;
  for (cli::LineRead read; (read = cli::readBoundedLine(in, line, limit)) != cli::LineRead::End;)
    if (read == cli::LineRead::Line && !handle(line)) break;
}

// The deepest search an input may ask for: deeper ones would only measure
// the search, not the protocol reader.
inline bool asksForDeepSearch(std::string_view input) {
  for (size_t at = input.find("depth"); at != std::string_view::npos;
       at = input.find("depth", at + 1)) {
    size_t i = at + 5;
    while (i < input.size() && (input[i] == ' ' || input[i] == '\t')) ++i;
    int value = 0;
    bool digits = false;
    while (i < input.size() && input[i] >= '0' && input[i] <= '9' && value < 1000) {
      value = value * 10 + (input[i++] - '0');
      digits = true;
    }
    if (digits && value > 4) return true;
  }
  return false;
}

}  // namespace vantel::fuzz
