// vantel: the window program. Reads the command line, moves into the
// working directory (creating it on first run), starts the window system and
// runs the start-up: named openings, settings, transposition table, the
// main window with its menu marks and side panel, a new game or the saved
// game named on the command line, then the engine's tables (a missing book
// or weight archive is reported in a message box and the program carries
// on; a phased model that cannot be loaded is reported in the information
// box, and the classic tables serve). The message loop runs until the window
// closes; the settings are saved on the way out, and the game goes to the
// session file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "apps/vantel/state_file.h"
#include "base/file_io.h"
#include "base/portable_io.h"
#include "engine/book/openings.h"
#include "engine/engine.h"
#include "engine/search/transposition_table.h"
#include "platform/wx/wx_platform.h"
#include "records/settings_file.h"
#include "tools/devtools/app_tools.h"
#include "ui/app.h"
#include "ui/command_line.h"
#include "ui/ids.h"
#include "vantel_version.h"

namespace vantel {
namespace {

// A path from the command line, made absolute before the program changes
// its working directory.
std::string absolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(portable::pathOf(path), ec);
  return ec ? path : portable::utf8Of(absolute);
}

bool enterWorkDir(const std::string& chosen, std::string& error) {
  std::string dir = chosen.empty()
                        ? defaultWorkDir(portable::appDataFolder(), std::getenv("XDG_DATA_HOME"),
                                         std::getenv("HOME"))
                        : chosen;
  if (dir.empty()) return true;  // nowhere better known: stay where we are
  std::error_code ec;
  std::filesystem::create_directories(portable::pathOf(dir), ec);
  if (ec) {
    error = "cannot create the working directory " + dir + ": " + ec.message();
    return false;
  }
  std::filesystem::current_path(portable::pathOf(dir), ec);
  if (ec) {
    error = "cannot use the working directory " + dir + ": " + ec.message();
    return false;
  }
  return true;
}

int runProgram(const ProgramOptions& options, const std::string& programName) {
  const std::string gamePath = absolutePath(options.gamePath);
  const std::string stateFilePath = absolutePath(options.stateFile);
  std::string error;
  if (!enterWorkDir(options.workDir, error)) {
    std::fprintf(stderr, "vantel: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<WxPlatform> platform = WxPlatform::create(programName, error);
  if (!platform) {
    std::fprintf(stderr, "vantel: %s\n", error.c_str());
    return 1;
  }

  int exitCode = 0;
  {
    App app(*platform);
    // Tournament, solving, learning and the file-system game.
    DevTools devTools(app);
    std::unique_ptr<StateFile> stateFile;
    if (!stateFilePath.empty()) {
      stateFile = std::make_unique<StateFile>(stateFilePath, app, *platform);
      platform->setAfterEventHook([&stateFile] { stateFile->update(); });
    }
    // The hook goes before the state file it writes.
    struct HookReset {
      WxPlatform& platform;
      ~HookReset() { platform.setAfterEventHook({}); }
    } hookReset{*platform};

    loadOpenings(openingNames(), resolveDataFile(kOpeningsFileName));
    if (loadSettings(app.settings, app.game) && !app.game.defaultName.empty())
      app.game.humanName = app.game.defaultName;
    app.preferencesPath = preferencesPathBeside(app.settingsPath);
    // The game of the last run, and the game kept for the next one.
    app.sessionPath = kSessionFileName;
    app.preferences.load(app.preferencesPath);
    // --scale holds for this run only: it is not written to the preferences.
    app.scalePercent = app.startScale(
        options.scalePercent != 0 ? std::optional<int>(options.scalePercent) : std::nullopt);
    const bool tableAllocated = app.engine().table.allocateTable(app.settings.ttSizeIndex);

    if (!app.openWindow(gamePath)) return 0;
    // Reported once the window shows, so that the box stands over it.
    if (!tableAllocated)
      platform->messageBox(kTableAllocationErrorText, "Error", MessageBoxButtons::Ok);

    // The tables are built once the window shows; the timer's ticks are
    // handled only from the message loop on, so the computer cannot start
    // before they are complete.
    EngineInitResult init = initEngine();
    for (const std::string& message : init.errors)
      platform->messageBox(message, "Error", MessageBoxButtons::Ok);
    // A phased model that did not load leaves the classic tables in force;
    // the information box says so.
    app.reportPhasedModel(init.phasedModelError);

    if (stateFile) stateFile->update();
    exitCode = platform->runMessageLoop();

    if (!app.sessionExitError().empty())
      std::fprintf(stderr, "vantel: the game was not kept for the next start: %s\n",
                   app.sessionExitError().c_str());
    std::string saveError;
    if (!saveSettings(app.settings, app.game, kSettingsFileName, &saveError))
      std::fprintf(stderr, "vantel: settings not saved: %s\n", saveError.c_str());
    if (!app.writePreferences(saveError))
      std::fprintf(stderr, "vantel: preferences not saved: %s\n", saveError.c_str());
  }
  return exitCode;
}

}  // namespace
}  // namespace vantel

int main(int argc, char** argv) {
  // UTF-8 on every system, like every path in the program.
  const std::vector<std::string> args = vantel::portable::commandLineArguments(argc, argv);
  vantel::ProgramOptions options = vantel::parseProgramOptions(args);
  if (options.help) {
    std::fputs(vantel::kProgramUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("vantel %s\n", vantel::kVantelVersion);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "vantel: %s\n%s", options.error.c_str(), vantel::kProgramUsage);
    return 2;
  }
  if (!options.warning.empty()) std::fprintf(stderr, "vantel: %s\n", options.warning.c_str());
  return vantel::runProgram(options, argc > 0 ? argv[0] : "vantel");
}
