// The writer that the sudden-death test kills: in a loop it saves the game,
// the settings and the book through the program's own save paths, appends a
// game-log entry and a training record, alternating between the two
// versions of each file. It runs until it is killed (or for N rounds when
// given a count).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "durability_files.h"
#include "engine/engine.h"

using namespace vantel;
using namespace vantel::durability;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sudden-death-writer DIR [ROUNDS]\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
  initBoardTables();
  std::unique_ptr<CurrentGame> games[2] = {gameVersion(0), gameVersion(1)};
  const Settings settings[2] = {settingsVersion(0), settingsVersion(1)};
  const OpeningBook books[2] = {bookVersion(0), bookVersion(1)};
  RecordUi ui;
  for (long i = 0; rounds < 0 || i < rounds; ++i) {
    const int v = static_cast<int>(i % 2);
    if (!saveGame(*games[v], dir + kGameFile, ui).saved) return 1;
    if (!saveSettings(settings[v], "Name", dir + kSettingsFile)) return 1;
    if (!saveBook(books[v], dir + kBookFile)) return 1;
    if (!logGame(*games[v], PlayMode::ComputerWhite, ui, dir + kLogFile)) return 1;
    if (!train::appendRecords(dir + kTrainFile, {trainRecordVersion(v)})) return 1;
  }
  return 0;
}
