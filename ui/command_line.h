// The window program's command line:
//
//   vantel [--workdir DIR] [--scale PERCENT] [--state-file FILE] [GAME]
//   vantel --help | --version
//
// GAME names a saved game to open at start-up, with or without quotes around
// it (a launcher may pass the quotes along); words of an unquoted path with
// spaces are joined again. --workdir chooses the working directory instead of
// the user's data folder ($XDG_DATA_HOME/vantel, by default
// ~/.local/share/vantel; %APPDATA%\Vantel on Windows). --scale shows the board
// at one of the sizes of Options > Board Size (100, 150, 200 or 250 percent)
// for this run only, without remembering it (a size whose window does not fit
// the screen gives way to the largest that does). --state-file makes the program
// write its state to FILE after every event, for the window tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantel {

// The path buffer of the start-up load holds 1000 characters with its end.
constexpr size_t kCommandLinePathLimit = 999;

struct ProgramOptions {
  std::string workDir;    // empty: the default folder
  std::string gamePath;   // empty: no game to open
  std::string stateFile;  // empty: no state file
  int scalePercent = 0;   // --scale; 0 when not given
  bool help = false;
  bool version = false;
  std::string error;    // a usage error; the other fields are then unreliable
  std::string warning;  // something ignored that the user should hear about
};

// A board size given as text: 100, 150, 200 or 250; 0 for anything else.
int scalePercentFromText(const std::string& text);

// `args` without the program name.
ProgramOptions parseProgramOptions(const std::vector<std::string>& args);

// The saved-game path in the command-line text: the text itself, or without
// its first and last characters when it is enclosed in double quotes;
// nullopt when it is too long for the path buffer.
std::optional<std::string> gamePathFromCommandLine(const std::string& text);

// $XDG_DATA_HOME/vantel when XDG_DATA_HOME is set to an absolute path, else
// $HOME/.local/share/vantel; empty when neither is known.
std::string defaultWorkDir(const char* xdgDataHome, const char* home);
// The same with Windows' application data folder first: `appData`\Vantel
// when `appData` (%APPDATA%, empty on other systems) is given.
std::string defaultWorkDir(const std::string& appData, const char* xdgDataHome, const char* home);

extern const char* const kProgramUsage;

}  // namespace vantel
