// The installed program: `cmake --install` into a temporary DESTDIR, then the
// installed programs run from another folder find their shipped data by
// their own location; the desktop entry and metainfo validate; the icons
// are there at every size; and every program and sub-command answers --help
// and --version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/search/cli_run.h"

namespace {

namespace fs = std::filesystem;
using vantel::test::CommandRun;
using vantel::test::runShell;

const std::string kBuild = VANTEL_BINARY_DIR;
const std::string kVersion = VANTEL_VERSION;
// An opening position with White to move, as OBF.
const std::string kPosition =
    "'---------------------------XXX------XXX------O------------------ O'";

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// One installation for the whole suite, into a fresh temporary DESTDIR.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("vantel-install-" + std::to_string(getpid()));
    fs::remove_all(root_);
    elsewhere_ = root_ / "elsewhere";
    fs::create_directories(elsewhere_);
    const CommandRun install = runShell("DESTDIR=" + quoted((root_ / "dest").string()) + " " +
                                        quoted(VANTEL_CMAKE_COMMAND) + " --install " +
                                        quoted(kBuild) + " --prefix /opt/vantel-test 2>&1");
    installOutput_ = install.out;
    installed_ = install.exitCode == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static fs::path prefix() { return root_ / "dest" / "opt" / "vantel-test"; }
  static std::string bin(const std::string& program) {
    return (prefix() / VANTEL_INSTALL_BINDIR / program).string();
  }
  // Runs an installed program from a folder of its own, with no hint where
  // the data is; its messages on stderr join the output when `withErrors`.
  static CommandRun runInstalled(const std::string& arguments, bool withErrors = false) {
    return runShell("cd " + quoted(elsewhere_.string()) + " && env -u VANTEL_DATA_DIR " +
                    arguments + (withErrors ? " 2>&1" : " 2>/dev/null"));
  }

  void SetUp() override { ASSERT_TRUE(installed_) << installOutput_; }

  static inline fs::path root_;
  static inline fs::path elsewhere_;
  static inline std::string installOutput_;
  static inline bool installed_ = false;
};

TEST_F(Installed, ProgramsAndDataAreInTheirPlaces) {
  const fs::path data = prefix() / VANTEL_INSTALL_DATADIR / "vantel";
  for (const char* name :
       {"Pattern.pwa", "phased.vpe", "bookn3.vtl", "openings.txt", "outBoards.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(data / name)) << name;
    EXPECT_GT(fs::file_size(data / name), 0u) << name;
  }
  for (const char* program : {"vantel-cli", "vantel-pwa"}) EXPECT_TRUE(fs::exists(bin(program)));
  const fs::path man = prefix() / VANTEL_INSTALL_MANDIR / "man6";
  EXPECT_TRUE(fs::exists(man / "vantel.6"));
  EXPECT_TRUE(fs::exists(man / "vantel-cli.6"));
  std::ifstream page(man / "vantel-cli.6");
  std::stringstream text;
  text << page.rdbuf();
  EXPECT_NE(text.str().find("Vantel " + kVersion), std::string::npos);
}

TEST_F(Installed, EvaluationFromAnotherFolderUsesTheInstalledWeights) {
  // Both models: the classic weights and the phased model's file.
  for (const std::string model : {" --eval classic", " --eval phased"}) {
    const std::string eval = " eval" + model + " " + kPosition;
    const CommandRun installed = runInstalled(quoted(bin("vantel-cli")) + eval);
    ASSERT_EQ(installed.exitCode, 0) << model;
    // The same evaluation as the build tree's program with the source tree's data.
    const CommandRun tree = runShell(quoted(kBuild + "/apps/vantel-cli") + eval + " 2>/dev/null");
    ASSERT_EQ(tree.exitCode, 0) << model;
    EXPECT_EQ(installed.out, tree.out) << model;
    // Without any data the classic evaluation differs (the installed weights
    // were read), and the phased one is refused.
    const fs::path empty = root_ / "no-data";
    fs::create_directories(empty);
    const CommandRun without = runShell("cd " + quoted(elsewhere_.string()) +
                                        " && VANTEL_DATA_DIR=" + quoted(empty.string()) + " " +
                                        quoted(bin("vantel-cli")) + eval + " 2>/dev/null");
    EXPECT_NE(without.out, installed.out) << model;
    EXPECT_EQ(without.exitCode, model == " --eval classic" ? 0 : 1) << model;
  }
}

// The installed tree copied to a folder of its own, for tests that damage it.
fs::path copyOfInstallation(const fs::path& root, const std::string& name) {
  const fs::path copy = root / name;
  fs::remove_all(copy);
  fs::copy(root / "dest", copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  return copy / "opt" / "vantel-test";
}

// An installed program reads the data installed with it and nothing of the
// build machine: a damaged installed weights file is reported (the source
// tree's good one is not read in its place), a removed data folder leaves
// the program without weights, and no installed program holds the path of
// the source tree.
TEST_F(Installed, InstalledProgramsNeverReadTheSourceTree) {
  const std::string eval = " eval " + kPosition;
  const fs::path damaged = copyOfInstallation(root_, "damaged");
  const fs::path weights = damaged / VANTEL_INSTALL_DATADIR / "vantel" / "Pattern.pwa";
  fs::resize_file(weights, fs::file_size(weights) / 2);
  const std::string damagedCli = (damaged / VANTEL_INSTALL_BINDIR / "vantel-cli").string();
  const CommandRun broken = runInstalled(quoted(damagedCli) + eval, true);
  EXPECT_NE(broken.out.find("cannot load pattern weights from " + weights.string()),
            std::string::npos)
      << broken.out;

  fs::remove_all(damaged / VANTEL_INSTALL_DATADIR / "vantel");
  const CommandRun without = runInstalled(quoted(damagedCli) + eval, true);
  EXPECT_NE(without.out.find("cannot load pattern weights"), std::string::npos) << without.out;

  // (A short path may be built from immediate values and never appear as
  // one string; the removed data folder above is the check that counts.)
  const std::string source = VANTEL_SOURCE_DIR;
  std::vector<std::string> programs = {"vantel-cli", "vantel-pwa"};
  if (VANTEL_HAS_GUI) programs.push_back("vantel");
  for (const std::string& program : programs) {
    std::ifstream in(bin(program), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_GT(bytes.str().size(), 0u) << program;
    EXPECT_EQ(bytes.str().find(source + "/data"), std::string::npos) << program;
  }
  // The build's marker that names the source tree's data stays in the build.
  for (const auto& entry : fs::recursive_directory_iterator(prefix()))
    EXPECT_NE(entry.path().filename(), "vantel-source-data.txt") << entry.path();
}

TEST_F(Installed, InstalledProgramsTellTheirVersion) {
  std::vector<std::string> programs = {"vantel-cli", "vantel-pwa"};
  if (VANTEL_HAS_GUI) programs.push_back("vantel");
  for (const std::string& program : programs) {
    const CommandRun run = runInstalled(quoted(bin(program)) + " --version");
    EXPECT_EQ(run.exitCode, 0) << program;
    EXPECT_EQ(run.out, program + " " + kVersion + "\n");
  }
}

// PNG width and height from the image header.
std::pair<int, int> pngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.gcount() != sizeof header) return {0, 0};
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST_F(Installed, DesktopEntryMetainfoAndIconsValidate) {
  if (!VANTEL_HAS_GUI) GTEST_SKIP() << "no window program in this build";
  const fs::path share = prefix() / VANTEL_INSTALL_DATADIR;
  const fs::path desktop = share / "applications" / (std::string(VANTEL_APP_ID) + ".desktop");
  const fs::path metainfo = share / "metainfo" / (std::string(VANTEL_APP_ID) + ".metainfo.xml");
  ASSERT_TRUE(fs::exists(desktop));
  ASSERT_TRUE(fs::exists(metainfo));
  const CommandRun desktopCheck =
      runShell("desktop-file-validate " + quoted(desktop.string()) + " 2>&1");
  EXPECT_EQ(desktopCheck.exitCode, 0) << desktopCheck.out;
  EXPECT_EQ(desktopCheck.out, "");
  const CommandRun metaCheck =
      runShell("appstreamcli validate --no-net " + quoted(metainfo.string()) + " 2>&1");
  EXPECT_EQ(metaCheck.exitCode, 0) << metaCheck.out;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string side = std::to_string(size);
    const fs::path icon = share / "icons" / "hicolor" / (side + "x" + side) / "apps" / "vantel.png";
    EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
  }
}

// Every program and sub-command: --help prints its usage on stdout and exits
// 0, --version prints the version; an unknown option still exits 2 with the
// usage on stderr.
TEST(CommandLineManners, EveryProgramAndSubCommandAnswersHelpAndVersion) {
  const std::string cli = quoted(kBuild + "/apps/vantel-cli");
  const CommandRun list = runShell(cli + " help");
  ASSERT_EQ(list.exitCode, 0);
  std::vector<std::string> commands;
  std::istringstream lines(list.out);
  for (std::string line; std::getline(lines, line);) {
    const std::string lead = "  vantel-cli ";
    if (line.rfind(lead, 0) != 0) continue;
    std::string name = line.substr(lead.size());
    name = name.substr(0, name.find(' '));
    if (commands.empty() || commands.back() != name) commands.push_back(name);
  }
  ASSERT_GE(commands.size(), 10u) << list.out;
  for (const std::string& name : commands) {
    const CommandRun help = runShell(cli + " " + name + " --help 2>/dev/null");
    EXPECT_EQ(help.exitCode, 0) << name;
    EXPECT_EQ(help.out.rfind("usage: vantel-cli " + name, 0), 0u) << name << ": " << help.out;
    const CommandRun version = runShell(cli + " " + name + " --version 2>/dev/null");
    EXPECT_EQ(version.exitCode, 0) << name;
    EXPECT_EQ(version.out, "vantel-cli " + kVersion + "\n") << name;
    const CommandRun unknown = runShell(cli + " " + name + " --no-such-option 2>&1 >/dev/null");
    EXPECT_EQ(unknown.exitCode, 2) << name;
    EXPECT_NE(unknown.out.find("usage: vantel-cli " + name), std::string::npos)
        << name << ": " << unknown.out;
  }
  struct Program {
    std::string path;
    std::string name;
  };
  std::vector<Program> programs = {{kBuild + "/apps/vantel-cli", "vantel-cli"},
                                   {kBuild + "/tools/pwa/vantel-pwa", "vantel-pwa"}};
  if (VANTEL_HAS_GUI) programs.push_back({kBuild + "/apps/vantel/vantel", "vantel"});
  for (const Program& p : programs) {
    const CommandRun help = runShell(quoted(p.path) + " --help 2>/dev/null");
    EXPECT_EQ(help.exitCode, 0) << p.name;
    EXPECT_EQ(help.out.rfind("usage: " + p.name, 0), 0u) << p.name << ": " << help.out;
    const CommandRun version = runShell(quoted(p.path) + " --version 2>/dev/null");
    EXPECT_EQ(version.exitCode, 0) << p.name;
    EXPECT_EQ(version.out, p.name + " " + kVersion + "\n");
    const CommandRun unknown = runShell(quoted(p.path) + " --no-such-option 2>&1 >/dev/null");
    EXPECT_EQ(unknown.exitCode, 2) << p.name;
    EXPECT_NE(unknown.out.find("usage: " + p.name), std::string::npos)
        << p.name << ": " << unknown.out;
  }
}

}  // namespace
