// Reading the window program's command line.
#include "ui/command_line.h"

#include "platform/board_scale.h"

namespace vantel {

// Turns the program's arguments into a ProgramOptions and works out the default working folder.
// parseProgramOptions makes one pass over the arguments and returns at the first usage error;
// words that are not options are gathered and go through gamePathFromCommandLine at the end. The
// defaultWorkDir functions stand apart from that pass: they take the environment's values as
// arguments, and without --workdir the parser just leaves workDir empty.
const char* const kProgramUsage =
    "usage: vantel [--workdir DIR] [--scale PERCENT] [GAME.vt3]\n"
    "  --workdir DIR   use DIR as the working directory (default: $XDG_DATA_HOME/vantel,\n"
    "                  or ~/.local/share/vantel; %APPDATA%\\Vantel on Windows)\n"
    "  --scale PERCENT show the board at 100, 150, 200 or 250 percent for this run\n"
    "  GAME.vt3        a saved game to open at start-up\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n";

std::optional<std::string> gamePathFromCommandLine(const std::string& text) {
  std::string path = text;
  // The quotes go before the length is checked, so a quoted path of 999 characters passes although
  // the text has 1001. The size test keeps a lone quote from counting as both ends.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  if (path.size() > kCommandLinePathLimit) return std::nullopt;
  return path;
}

std::string defaultWorkDir(const char* xdgDataHome, const char* home) {
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/vantel";
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/vantel";
  return {};
}

int scalePercentFromText(const std::string& text) {
  // Plain decimal digits only: no sign, blanks or "%".
  if (text.empty() || text.size() > 3) return 0;
  // At most three characters get here, so the value stays below 1000 and cannot overflow: "150"
  // gives 1, 15, 150.
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return isBoardScale(value) ? value : 0;
}

std::string defaultWorkDir(const std::string& appData, const char* xdgDataHome, const char* home) {
  if (!appData.empty()) {
    const char last = appData.back();
    return appData + (last == '\\' || last == '/' ? "" : "\\") + "Vantel";
  }
  return defaultWorkDir(xdgDataHome, home);
}

ProgramOptions parseProgramOptions(const std::vector<std::string>& args) {
  ProgramOptions options;
  std::string positional;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns true when the argument is this option, even if its value is missing, so that the
    // chain below does not go on to call it unknown; the failure is left in options.error. The
    // two-word form also moves i past the value.
    auto value = [&](const std::string& name, std::string& out) {
      if (a == name) {
        if (i + 1 >= args.size()) {
          options.error = name + " needs a value";
          return true;
        }
        // The next word is taken whatever it looks like: after --workdir, even --help is a folder
        // name.
        out = args[++i];
        if (out.empty()) options.error = name + " needs a value";
        return true;
      }
      if (a.rfind(name + "=", 0) == 0) {
        out = a.substr(name.size() + 1);
        if (out.empty()) options.error = name + " needs a value";
        return true;
      }
      return false;
    };
    // A lone "-" counts as part of the path, and so does everything after "--", which lets a path
    // begin with a dash.
    if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        optionsEnded = true;
      } else if (a == "--help" || a == "-h") {
        options.help = true;
      } else if (a == "--version") {
        options.version = true;
      } else if (value("--workdir", options.workDir) || value("--state-file", options.stateFile)) {
      } else if (std::string scale; value("--scale", scale)) {
        // Keeps the "needs a value" message from being replaced by the one about sizes.
        if (options.error.empty()) {
          options.scalePercent = scalePercentFromText(scale);
          if (options.scalePercent == 0)
            options.error = "--scale must be 100, 150, 200 or 250, not " + scale;
        }
      } else {
        options.error = "unknown option " + a;
      }
      if (!options.error.empty()) return options;
      continue;
    }
    if (!positional.empty()) positional += ' ';
    positional += a;
  }
  // Without path words this is an empty path, not nullopt, so no warning appears. A path that is
  // too long is only a warning, and the other options still hold.
  if (std::optional<std::string> path = gamePathFromCommandLine(positional)) {
    options.gamePath = *path;
  } else {
    options.warning = "the game path is longer than " + std::to_string(kCommandLinePathLimit) +
                      " characters; not opened";
  }
  return options;
}

}  // namespace vantel
