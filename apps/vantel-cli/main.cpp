// vantel-cli: the engine and records on the command line. Dispatches to the
// registered sub-commands.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "apps/vantel-cli/cli.h"
#include "base/portable_io.h"
#include "engine/eval/weight_archive.h"
#include "engine/search/parallel_search.h"
#include "vantel_version.h"

namespace vantel::cli {

std::vector<CliCommand>& commandRegistry() {
  static std::vector<CliCommand> commands;
  return commands;
}

static void printVersion() { std::printf("vantel-cli %s\n", vantel::kVantelVersion); }

// --help, -h or --version among a sub-command's arguments (before a "--"
// that ends the options) asks for its usage or the version instead.
static const char* helpOrVersionRequest(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return "help";
    if (a == "--version") return "version";
  }
  return nullptr;
}

static void printUsage(std::FILE* out) {
  std::fprintf(out, "usage: vantel-cli COMMAND [ARGS]\ncommands:\n");
  for (const CliCommand& c : commandRegistry())
    std::fprintf(out, "  vantel-cli %s\n", c.usage.c_str());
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
  // UTF-8 on every system, like every path in the program.
  const std::vector<std::string> arguments = vantel::portable::commandLineArguments(argc, argv);
  if (arguments.empty()) {
    printUsage(stderr);
    return kExitUsage;
  }
  const std::string name = arguments[0];
  if (name == "help" || name == "--help" || name == "-h") {
    printUsage(stdout);
    return kExitOk;
  }
  if (name == "--version") {
    printVersion();
    return kExitOk;
  }
  std::vector<std::string> args(arguments.begin() + 1, arguments.end());
  for (const CliCommand& c : commandRegistry()) {
    if (c.name != name) continue;
    if (const char* request = helpOrVersionRequest(args)) {
      if (std::string(request) == "version") {
        printVersion();
      } else {
        std::printf("usage: vantel-cli %s\n", c.usage.c_str());
      }
      return kExitOk;
    }
    return c.run(args);
  }
  std::fprintf(stderr, "vantel-cli: unknown command '%s'\n", name.c_str());
  printUsage(stderr);
  return kExitUsage;
}
