// Reading WTHOR game files and their name files.
//
// The game file's size is compared with its header before any allocation:
// the records present are (size - 16) / 68, and the header's count must
// match them exactly. A record is damaged when a move byte is not a square,
// move bytes follow the 0 that ends the game, a move is not legal in the
// replay, or a disc count or score exceeds 64.
#include "records/wthor.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/ascii_text.h"
#include "base/portable_io.h"
#include "engine/board/game_board.h"
#include "records/record_common.h"

namespace vantel {

namespace {

unsigned byteAt(std::string_view bytes, size_t i) { return static_cast<unsigned char>(bytes[i]); }

unsigned uint16At(std::string_view bytes, size_t i) {
  return byteAt(bytes, i) | (byteAt(bytes, i + 1) << 8);
}

uint32_t uint32At(std::string_view bytes, size_t i) {
  return static_cast<uint32_t>(uint16At(bytes, i)) |
         (static_cast<uint32_t>(uint16At(bytes, i + 2)) << 16);
}

std::string recordError(std::string_view fileName, size_t record, const std::string& what) {
  return std::string(fileName) + ": record " + std::to_string(record) + ": " + what;
}

WthorHeader headerOf(std::string_view bytes) {
  WthorHeader h;
  h.createdYear = static_cast<int>(byteAt(bytes, 0) * 100 + byteAt(bytes, 1));
  h.createdMonth = static_cast<int>(byteAt(bytes, 2));
  h.createdDay = static_cast<int>(byteAt(bytes, 3));
  h.gameCount = uint32At(bytes, 4);
  h.nameCount = static_cast<uint16_t>(uint16At(bytes, 8));
  h.year = static_cast<int>(uint16At(bytes, 10));
  h.boardSize = byteAt(bytes, 12) == 0 ? 8 : static_cast<int>(byteAt(bytes, 12));
  h.gameType = static_cast<int>(byteAt(bytes, 13));
  h.depth = static_cast<int>(byteAt(bytes, 14));
  return h;
}

// Decodes and replays one 68-byte record; an empty string when it is good,
// else what is wrong with it.
std::string decodeGame(std::string_view record, int year, WthorGame& game) {
  game.year = year;
  game.tournamentId = static_cast<int>(uint16At(record, 0));
  game.blackId = static_cast<int>(uint16At(record, 2));
  game.whiteId = static_cast<int>(uint16At(record, 4));
  game.blackDiscs = static_cast<int>(byteAt(record, 6));
  game.theoreticalScore = static_cast<int>(byteAt(record, 7));
  if (game.blackDiscs > 64)
    return "Black's disc count " + std::to_string(game.blackDiscs) + " exceeds 64";
  if (game.theoreticalScore > 64)
    return "theoretical score " + std::to_string(game.theoreticalScore) + " exceeds 64";
  game.moves.clear();
  GameBoard board = initialBoard();
  bool ended = false;
  for (int i = 0; i < kWthorMoveBytes; ++i) {
    unsigned b = byteAt(record, 8 + static_cast<size_t>(i));
    std::string number = "move " + std::to_string(i + 1);
    if (b == 0) {
      ended = true;
      continue;
    }
    if (ended) return number + ": a move after the end of the game";
    unsigned row = b / 10;
    unsigned column = b % 10;
    if (row < 1 || row > 8 || column < 1 || column > 8)
      return number + ": byte " + std::to_string(b) + " is not a square";
    int sq = squareOf(static_cast<int>(column - 1), static_cast<int>(row - 1));
    // applyMove plays for the side to move, which it leaves with the side
    // that has a move, so a pass needs nothing here.
    if (applyMove(static_cast<int>(column - 1), static_cast<int>(row - 1), board, nullptr) != 1)
      return number + " (" + squareName(sq) + ") is not legal";
    game.moves.push_back(sq);
  }
  return {};
}

// Latin-1 text up to the first zero byte, trailing blanks dropped, as UTF-8.
std::string nameText(std::string_view field) {
  size_t end = field.find('\0');
  if (end == std::string_view::npos) end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\t')) --end;
  std::string out;
  for (size_t i = 0; i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const std::string& nameOrEmpty(const std::vector<std::string>& names, int id) {
  static const std::string kNone;
  return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : kNone;
}

// Names from the name file `name` beside the game file; no names and no
// error when there is no such file.
std::vector<std::string> namesBeside(const std::string& gamePath, std::string_view name,
                                     size_t recordBytes, std::string& error) {
  std::string path = wthorFileBeside(gamePath, name);
  if (path.empty()) return {};
  std::string bytes;
  FileReadStatus status = readFileBounded(path, kWthorFileLimit, bytes);
  if (status != FileReadStatus::Ok) {
    if (error.empty())
      error = path + (status == FileReadStatus::TooLarge ? ": too large for a name file"
                                                         : ": cannot be read");
    return {};
  }
  WthorNames names = parseWthorNames(bytes, recordBytes, path);
  if (error.empty()) error = names.error;
  return std::move(names.names);
}

}  // namespace

WthorReading parseWthorGames(std::string_view bytes, std::string_view fileName) {
  WthorReading reading;
  if (bytes.size() < kWthorHeaderBytes) {
    reading.error = std::string(fileName) + ": shorter than the 16-byte header";
    return reading;
  }
  reading.header = headerOf(bytes);
  const WthorHeader& h = reading.header;
  if (h.boardSize != 8) {
    reading.error = std::string(fileName) + ": board size " + std::to_string(h.boardSize) +
                    " is not supported (only 8)";
    return reading;
  }
  if (h.gameType != 0) {
    reading.error = std::string(fileName) + ": game type " + std::to_string(h.gameType) +
                    " is not supported (only 0, normal games)";
    return reading;
  }
  size_t body = bytes.size() - kWthorHeaderBytes;
  size_t whole = body / kWthorGameBytes;
  size_t counted = h.gameCount;
  size_t readable = std::min(whole, counted);
  // The games lost to damage are those the header counts past the good
  // ones, unless the count itself is beyond any file this reader takes.
  const size_t claimed =
      counted <= (kWthorFileLimit - kWthorHeaderBytes) / kWthorGameBytes ? counted : whole;
  reading.games.reserve(readable);
  for (size_t i = 0; i < readable; ++i) {
    std::string_view record =
        bytes.substr(kWthorHeaderBytes + i * kWthorGameBytes, kWthorGameBytes);
    WthorGame game;
    std::string what = decodeGame(record, h.year, game);
    if (!what.empty()) {
      reading.error = recordError(fileName, i + 1, what);
      reading.damagedGames = claimed - i;
      return reading;
    }
    reading.games.push_back(std::move(game));
  }
  if (counted > whole) {
    reading.damagedGames = claimed - whole;
    reading.error = recordError(fileName, whole + 1,
                                "the file ends inside or before it (the header counts " +
                                    std::to_string(counted) + " games, the file holds " +
                                    std::to_string(whole) + ")");
  } else if (body > counted * kWthorGameBytes) {
    reading.error =
        recordError(fileName, counted + 1,
                    "data beyond the " + std::to_string(counted) + " games the header counts (" +
                        std::to_string(body - counted * kWthorGameBytes) + " bytes)");
  }
  return reading;
}

WthorNames parseWthorNames(std::string_view bytes, size_t recordBytes, std::string_view fileName) {
  WthorNames result;
  if (recordBytes == 0) return result;
  if (bytes.size() < kWthorHeaderBytes) {
    result.error = std::string(fileName) + ": shorter than the 16-byte header";
    return result;
  }
  size_t counted = uint16At(bytes, 8);
  size_t whole = (bytes.size() - kWthorHeaderBytes) / recordBytes;
  size_t readable = std::min(whole, counted);
  result.names.reserve(readable);
  for (size_t i = 0; i < readable; ++i)
    result.names.push_back(
        nameText(bytes.substr(kWthorHeaderBytes + i * recordBytes, recordBytes)));
  if (counted > whole)
    result.error = recordError(fileName, whole + 1,
                               "the file ends inside or before it (the header counts " +
                                   std::to_string(counted) + " names, the file holds " +
                                   std::to_string(whole) + ")");
  return result;
}

void attachWthorNames(std::vector<WthorGame>& games, const std::vector<std::string>& players,
                      const std::vector<std::string>& tournaments) {
  for (WthorGame& g : games) {
    g.tournament = nameOrEmpty(tournaments, g.tournamentId);
    g.blackName = nameOrEmpty(players, g.blackId);
    g.whiteName = nameOrEmpty(players, g.whiteId);
  }
}

std::string wthorFileBeside(const std::string& gamePath, std::string_view name) {
  namespace fs = std::filesystem;
  fs::path dir = portable::pathOf(gamePath).parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {};
  std::string found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string entry = portable::utf8Of(it->path().filename());
    if (!equalsIgnoringAsciiCase(entry, name)) continue;
    // Several spellings in one folder: take the first in name order, so the
    // choice does not depend on the directory's order.
    const std::string path = portable::utf8Of(it->path());
    if (found.empty() || path < found) found = path;
  }
  return found;
}

WthorReading readWthorFile(const std::string& path) {
  std::string bytes;
  FileReadStatus status = readFileBounded(path, kWthorFileLimit, bytes);
  if (status != FileReadStatus::Ok) {
    WthorReading reading;
    reading.error = path + (status == FileReadStatus::TooLarge ? ": too large for a WTHOR file"
                                                               : ": cannot be read");
    return reading;
  }
  WthorReading reading = parseWthorGames(bytes, path);
  std::vector<std::string> players =
      namesBeside(path, "WTHOR.JOU", kWthorPlayerNameBytes, reading.namesError);
  std::vector<std::string> tournaments =
      namesBeside(path, "WTHOR.TRN", kWthorTournamentNameBytes, reading.namesError);
  attachWthorNames(reading.games, players, tournaments);
  return reading;
}

}  // namespace vantel
