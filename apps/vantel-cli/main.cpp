// vantel-cli: the engine and records on the command line. Dispatches to the
// registered sub-commands.
#include <cstdio>
#include <iostream>

#include "apps/vantel-cli/cli.h"
#include "engine/eval/weight_archive.h"

namespace vantel::cli {

std::vector<CliCommand>& commandRegistry() {
  static std::vector<CliCommand> commands;
  return commands;
}

static void printUsage(std::FILE* out) {
  std::fprintf(out, "usage: vantel-cli COMMAND [ARGS]\ncommands:\n");
  for (const CliCommand& c : commandRegistry()) std::fprintf(out, "  vantel-cli %s\n", c.usage.c_str());
}

int usageError(const std::string& commandName, const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "vantel-cli: %s\n", why.c_str());
  for (const CliCommand& c : commandRegistry())
    if (c.name == commandName) std::fprintf(stderr, "usage: vantel-cli %s\n", c.usage.c_str());
  return kExitUsage;
}

int runtimeError(const std::string& message) {
  std::fprintf(stderr, "vantel-cli: %s\n", message.c_str());
  return kExitRuntime;
}

}  // namespace vantel::cli

int main(int argc, char** argv) {
  using namespace vantel::cli;
  std::ios::sync_with_stdio(true);
  // The weight reader's own messages (progress dots, a missing archive) go to
  // stderr: stdout carries only machine-readable results and protocol text.
  vantel::setArchiveReportStream(stderr);
  if (argc < 2) {
    printUsage(stderr);
    return kExitUsage;
  }
  std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    printUsage(stdout);
    return kExitOk;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const CliCommand& c : commandRegistry())
    if (c.name == name) return c.run(args);
  std::fprintf(stderr, "vantel-cli: unknown command '%s'\n", name.c_str());
  printUsage(stderr);
  return kExitUsage;
}
