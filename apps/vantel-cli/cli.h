// Sub-commands of vantel-cli. Each lives in its own file and registers itself
// with a static CliRegistration, so adding a command touches no other file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vantel::cli {

// Exit codes: 0 success, 1 runtime error, 2 usage error.
constexpr int kExitOk = 0;
constexpr int kExitRuntime = 1;
constexpr int kExitUsage = 2;

struct CliCommand {
  std::string name;
  std::string usage;  // one or more lines, shown by "vantel-cli help"
  std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<CliCommand>& commandRegistry();

struct CliRegistration {
  explicit CliRegistration(CliCommand command) { commandRegistry().push_back(std::move(command)); }
};

// What an option parser made of the argument it was offered: not one of its
// options, taken (with its value), or taken but wrong (the parser says why).
enum class OptionParse { NotMine, Taken, Bad };

// Prints "usage: vantel-cli <usage>" for the command to stderr; returns 2.
int usageError(const std::string& commandName, const std::string& why = {});
// Prints a one-line runtime error to stderr; returns 1.
int runtimeError(const std::string& message);

// The --threads option of the searching commands: a number of search
// threads 1..64 (all cores up to eight when the option is not given).
inline constexpr const char* kThreadsError = "--threads takes a number of search threads 1..64";
bool parseThreadCount(const std::string& text, int& threads);

}  // namespace vantel::cli
