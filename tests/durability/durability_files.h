// The two versions of every file that the sudden-death writer saves again
// and again, shared by the writer and the test that kills it: a saved game,
// the settings, the opening book, game-log entries and training records.
// After a kill each file must hold one of its two versions, and the
// append-only files a sequence of whole records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/board/game_board.h"
#include "engine/book/book.h"
#include "engine/game/current_game.h"
#include "records/saved_game.h"
#include "records/settings_file.h"
#include "tools/train/records.h"
#include "ui/game_log_commands.h"
#include "ui/saved_game_commands.h"

namespace vantel::durability {

inline constexpr const char* kGameFile = "game.vt3";
inline constexpr const char* kSettingsFile = "defaults.dat";
inline constexpr const char* kBookFile = "bookn3.vtl";
inline constexpr const char* kLogFile = "gamelog.txt";
inline constexpr const char* kTrainFile = "records.bin";

// Version v (0 or 1) of the game: a few moves from the start, more in v 1.
inline std::unique_ptr<CurrentGame> gameVersion(int v) {
  auto game = std::make_unique<CurrentGame>();
  game->board = initialBoard();
  game->startBoard = game->board;
  // Squares tried in turn; the legal ones are played.
  const int squares[] = {37, 43, 34, 19, 26, 29, 45, 21, 44, 20, 42, 18};
  int n = 0;
  for (int sq : squares) {
    if (n >= (v == 0 ? 3 : 8)) break;
    if (applyMove(sq % 8, sq / 8, game->board, &game->moves) == 1) ++n;
  }
  game->blackName.set(v == 0 ? "Black A" : "Black B");
  return game;
}

inline Settings settingsVersion(int v) {
  Settings s;
  s.levelDepth = static_cast<uint8_t>(v == 0 ? 4 : 8);
  s.endgameDepth = static_cast<uint8_t>(v == 0 ? 10 : 16);
  return s;
}

// The book: a small book of five entries (the bytes of the book fixture),
// and the same without its last entry.
inline OpeningBook bookVersion(int v) {
  static const char kFiveEntries[] = "\x84\x32\x85\x31\x5e\x85\x86\x33\x53\x87\x52";
  OpeningBook book;
  readBook(std::string_view(kFiveEntries, sizeof kFiveEntries - 1), book);
  if (v == 0 && !book.entries.empty()) book.entries.pop_back();
  return book;
}

inline std::string logEntryVersion(int v) {
  auto game = gameVersion(v);
  return gameLogEntry(game->board, game->moves, PlayMode::ComputerWhite);
}

inline train::TrainRecord trainRecordVersion(int v) {
  train::TrainRecord r;
  r.black = v == 0 ? 0x0000000810000000ULL : 0x0000001818000000ULL;
  r.white = v == 0 ? 0x0000001008000000ULL : 0x0000000000100000ULL;
  r.margin = static_cast<int8_t>(v == 0 ? 4 : -6);
  r.gameId = 1000u + static_cast<uint32_t>(v);
  return r;
}

}  // namespace vantel::durability
