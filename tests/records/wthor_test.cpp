// WTHOR reader: the first, last and irregular games of a real sample with
// their names, name files found in any letter case or missing, damaged game
// and name files (the good games before the damage kept, one message naming
// the file and the record), random legal games through a record encoder, and
// random damage that must never crash or keep a game past the damage.
#include "records/wthor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/board/board_text.h"
#include "tests/records/records_test_util.h"

namespace vantel {
namespace {

using testing_records::randomGame;
using testing_records::readBytes;
using testing_records::ScratchDir;
using testing_records::writeBytes;

const std::string kFixtures = std::string(VANTEL_FIXTURES_DIR) + "/wthor";
const std::string kSample = kFixtures + "/sample_2017.wtb";
constexpr size_t kSampleGames = 49;

std::string movesOf(const WthorGame& g) {
  std::string s;
  for (int sq : g.moves) s += squareName(sq);
  return s;
}

void putUint32(std::string& bytes, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

size_t recordAt(size_t game) { return kWthorHeaderBytes + game * kWthorGameBytes; }

TEST(WthorReader, SampleFirstLastAndIrregularGames) {
  WthorReading r = readWthorFile(kSample);
  ASSERT_TRUE(r.ok()) << r.error << r.namesError;
  EXPECT_EQ(r.header.gameCount, kSampleGames);
  EXPECT_EQ(r.header.year, 2017);
  EXPECT_EQ(r.header.depth, 24);
  ASSERT_EQ(r.games.size(), kSampleGames);

  const WthorGame& first = r.games.front();
  EXPECT_EQ(first.year, 2017);
  EXPECT_EQ(first.tournament, "Antwerpen Open");
  EXPECT_EQ(first.blackName, "Schotte Tom");
  EXPECT_EQ(first.whiteName, "Reunes Nick");
  EXPECT_EQ(first.blackDiscs, 40);
  EXPECT_EQ(first.theoreticalScore, 34);
  EXPECT_EQ(movesOf(first),
            "f5d6c3d3c4f4e3f3g4g5f6d2e6b5h4e7f7g6h5c5d8h3f2e2d7g3c1f1d1h6c2c8b8e8f8g7b6c6a5g2c7"
            "b7b4a7g8h8a8h7a6b3a4e1h1h2g1a3a2b1b2a1");

  const WthorGame& last = r.games.back();
  EXPECT_EQ(last.tournament, "Zottegem Open");
  EXPECT_EQ(last.blackName, "Leenaert Tom");
  EXPECT_EQ(last.whiteName, "Schotte Tom");
  EXPECT_EQ(last.whiteId, first.blackId);  // the same player, the same number
  EXPECT_EQ(last.blackDiscs, 7);
  EXPECT_EQ(last.theoreticalScore, 15);
  EXPECT_EQ(movesOf(last),
            "f5f6d3g5e6d6c7c6c5f4e7d7g4f3g3e3h5g6h6c4c3b4a3d2e1c1d8c2b3h3h4h7d1f1g7a4a5h8b5f7"
            "f8g8b1a1b2a2e2f2b6a7a6b7a8b8c8e8g1g2h2h1");

  // A game that ends after 43 moves, with passes in it: White is wiped out.
  auto wipeOut = std::find_if(r.games.begin(), r.games.end(),
                              [](const WthorGame& g) { return g.moves.size() == 43; });
  ASSERT_NE(wipeOut, r.games.end());
  EXPECT_EQ(wipeOut->tournament, "World Championship");
  EXPECT_EQ(wipeOut->blackName, "Rose Brian");
  EXPECT_EQ(movesOf(*wipeOut),
            "f5f4e3f2e2d6f3g3g4d3d2e1f1g5d1c1b1g2e6f7g1f6h1h2h3h4c2c3b3b2b4b5a1h5h6g6c4g7h7h8g8"
            "d7b6");
  GameBoard board = initialBoard();
  for (int sq : wipeOut->moves) {
    ASSERT_EQ(applyMove(sq % 8, sq / 8, board, nullptr), 1);
  }
  EXPECT_EQ(countDiscs(board).white, 0);

  for (const WthorGame& g : r.games) {
    EXPECT_FALSE(g.blackName.empty());
    EXPECT_FALSE(g.whiteName.empty());
    EXPECT_FALSE(g.tournament.empty());
    EXPECT_LE(g.moves.size(), 60u);
  }
}

TEST(WthorReader, NameFilesAreOptionalAndFoundInAnyCase) {
  // Compared as paths: the folder separator is the system's own.
  EXPECT_EQ(std::filesystem::path(wthorFileBeside(kSample, "WTHOR.JOU")),
            std::filesystem::path(kFixtures) / "wthor.jou");
  EXPECT_EQ(std::filesystem::path(wthorFileBeside(kSample, "WTHOR.TRN")),
            std::filesystem::path(kFixtures) / "Wthor.Trn");
  EXPECT_EQ(wthorFileBeside(kSample, "WTHOR.XYZ"), "");

  ScratchDir dir("wthor_names");
  std::string alone = dir.file("games.WTB");
  writeBytes(alone, readBytes(kSample));
  WthorReading r = readWthorFile(alone);
  ASSERT_TRUE(r.ok()) << r.error << r.namesError;
  ASSERT_EQ(r.games.size(), kSampleGames);
  EXPECT_EQ(r.games[0].blackName, "");
  EXPECT_EQ(r.games[0].tournament, "");
  WthorReading named = readWthorFile(kSample);
  for (size_t i = 0; i < kSampleGames; ++i) {
    EXPECT_EQ(r.games[i].blackId, named.games[i].blackId);
    EXPECT_EQ(r.games[i].moves, named.games[i].moves);
  }

  // Player names with upper-case spelling and a number beyond the file.
  std::string jou = readBytes(kFixtures + "/wthor.jou");
  jou.resize(kWthorHeaderBytes + 2 * kWthorPlayerNameBytes);  // the first two names only
  jou[8] = 2;
  jou[9] = 0;
  writeBytes(dir.file("WTHOR.JOU"), jou);
  WthorReading two = readWthorFile(alone);
  EXPECT_TRUE(two.ok()) << two.namesError;
  EXPECT_EQ(two.games[0].blackName, "Schotte Tom");
  EXPECT_EQ(two.games[0].whiteName, "Reunes Nick");
  EXPECT_EQ(two.games.back().blackName, "");  // number 2 or above: unknown

  EXPECT_FALSE(readWthorFile(dir.file("missing.wtb")).error.empty());
}

TEST(WthorReader, DamagedGameFiles) {
  const std::string good = readBytes(kSample);
  ASSERT_EQ(good.size(), recordAt(kSampleGames));
  auto withMove = [&](size_t game, size_t move, uint8_t b) {
    std::string s = good;
    s[recordAt(game) + 8 + move] = static_cast<char>(b);
    return s;
  };
  auto withCount = [&](uint32_t count) {
    std::string s = good;
    putUint32(s, 4, count);
    return s;
  };
  std::string swapped = good;  // moves 1 and 2 of game 2 swapped: f6 before f5
  std::swap(swapped[recordAt(1) + 8], swapped[recordAt(1) + 9]);
  std::string overfull = good;
  overfull[recordAt(3) + 6] = 65;
  std::string boardSize = good;
  boardSize[12] = 10;

  struct Case {
    const char* name;
    std::string bytes;
    size_t games;       // good games kept
    std::string error;  // expected in the message, after "<file>: "
    size_t damaged;     // games counted by the header and not read
  };
  std::vector<Case> cases = {
      {"empty file", "", 0, "shorter than the 16-byte header", 0},
      {"header cut", good.substr(0, 10), 0, "shorter than the 16-byte header", 0},
      {"cut inside game 11", good.substr(0, recordAt(10) + 30), 10,
       "record 11: the file ends inside or before it (the header counts 49 games, the file "
       "holds 10)",
       39},
      {"count above the records", withCount(60), 49, "record 50: the file ends inside", 11},
      // A count no readable file could hold is no count of lost games.
      {"count near 2^32", withCount(0xFFFFFFFFu), 49, "record 50: the file ends inside", 0},
      {"count below the records", withCount(5), 5, "record 6: data beyond the 5 games", 0},
      {"stray bytes at the end", good + "xy", 49, "record 50: data beyond the 49 games", 0},
      {"byte that is no square", withMove(6, 9, 99), 6,
       "record 7: move 10: byte 99 is not a square", 43},
      {"column 0", withMove(6, 9, 40), 6, "record 7: move 10: byte 40 is not a square", 43},
      {"illegal first move", withMove(2, 0, 11), 2, "record 3: move 1 (a1) is not legal", 47},
      {"moves out of order", swapped, 1, "record 2: move 1 (f6) is not legal", 48},
      {"move after the end", withMove(3, 49, 0), 3, "record 4: move 51: a move after the end", 46},
      {"disc count above 64", overfull, 3, "record 4: Black's disc count 65 exceeds 64", 46},
      {"board size 10", boardSize, 0, "board size 10 is not supported", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WthorReading r = parseWthorGames(c.bytes, "x.wtb");
    EXPECT_EQ(r.games.size(), c.games);
    EXPECT_EQ(r.error.rfind("x.wtb: " + c.error, 0), 0u) << r.error;
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.damagedGames, c.damaged);
  }
  // Through a file: the message names the path.
  ScratchDir dir("wthor_damaged");
  writeBytes(dir.file("cut.wtb"), good.substr(0, recordAt(20) + 1));
  WthorReading r = readWthorFile(dir.file("cut.wtb"));
  EXPECT_EQ(r.games.size(), 20u);
  EXPECT_EQ(r.error.rfind(dir.file("cut.wtb") + ": record 21: ", 0), 0u) << r.error;
}

TEST(WthorReader, DamagedNameFiles) {
  std::string jou = readBytes(kFixtures + "/wthor.jou");
  WthorNames all = parseWthorNames(jou, kWthorPlayerNameBytes, "p.jou");
  ASSERT_TRUE(all.error.empty());
  ASSERT_EQ(all.names.size(), 50u);
  EXPECT_EQ(all.names[0], "Schotte Tom");

  WthorNames cut = parseWthorNames(jou.substr(0, kWthorHeaderBytes + 7 * 20 + 5), 20, "p.jou");
  EXPECT_EQ(cut.names.size(), 7u);
  EXPECT_EQ(cut.error.rfind("p.jou: record 8: the file ends", 0), 0u) << cut.error;
  EXPECT_FALSE(parseWthorNames("short", 20, "p.jou").error.empty());

  // Latin-1 letters become UTF-8, control bytes '?', a name filling its
  // whole record has no terminator, trailing blanks go.
  std::string bytes(kWthorHeaderBytes, '\0');
  bytes[8] = 3;
  bytes += std::string("Ren\xE9 L\x01", 7) + std::string(13, '\0');
  bytes += std::string(20, 'x');
  bytes += std::string("Ann   ") + std::string(14, '\0');
  WthorNames odd = parseWthorNames(bytes, 20, "p.jou");
  ASSERT_EQ(odd.names.size(), 3u);
  EXPECT_EQ(odd.names[0], "Ren\xC3\xA9 L?");
  EXPECT_EQ(odd.names[1], std::string(20, 'x'));
  EXPECT_EQ(odd.names[2], "Ann");

  // A damaged name file is reported apart from the games, which all load.
  ScratchDir dir("wthor_bad_names");
  writeBytes(dir.file("g.wtb"), readBytes(kSample));
  writeBytes(dir.file("WTHOR.JOU"), jou.substr(0, kWthorHeaderBytes + 3 * 20));
  WthorReading r = readWthorFile(dir.file("g.wtb"));
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(r.games.size(), kSampleGames);
  EXPECT_EQ(r.namesError.rfind(dir.file("WTHOR.JOU") + ": record 4: ", 0), 0u) << r.namesError;
  EXPECT_EQ(r.games[0].blackName, "Schotte Tom");
}

// A game record as WTHOR stores it: the moves as 10 * row + column.
std::string encodeRecord(const std::vector<int>& moves, int black, int white) {
  std::string r(kWthorGameBytes, '\0');
  r[2] = static_cast<char>(black);
  r[4] = static_cast<char>(white);
  r[6] = 32;
  r[7] = 32;
  for (size_t i = 0; i < moves.size(); ++i)
    r[8 + i] = static_cast<char>(10 * (moves[i] / 8 + 1) + moves[i] % 8 + 1);
  return r;
}

TEST(WthorReader, RandomLegalGamesReadBackThroughTheRecordFormat) {
  // Random games hold passes and early ends; WTHOR leaves passes out, so the
  // reader must find them itself.
  std::string file(kWthorHeaderBytes, '\0');
  std::vector<std::vector<int>> games;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    games.push_back(randomGame(seed));
    file += encodeRecord(games.back(), static_cast<int>(seed % 7), 3);
  }
  putUint32(file, 4, static_cast<uint32_t>(games.size()));
  WthorReading r = parseWthorGames(file, "random.wtb");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.games.size(), games.size());
  for (size_t i = 0; i < games.size(); ++i) {
    EXPECT_EQ(r.games[i].moves, games[i]) << "game " << i + 1;
    EXPECT_EQ(r.games[i].blackId, static_cast<int>((i + 1) % 7));
  }
}

TEST(WthorReader, RandomDamageKeepsOnlyGamesBeforeIt) {
  const std::string good = readBytes(kSample);
  const WthorReading clean = parseWthorGames(good, "s.wtb");
  std::mt19937 rng(17);
  for (int trial = 0; trial < 120; ++trial) {
    std::string bytes = good;
    int changes = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < changes; ++c) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
    WthorReading r = parseWthorGames(bytes, "s.wtb");
    ASSERT_LE(r.games.size(), kSampleGames);
    // Every game read is legal; and a game whose record is unchanged reads
    // as before.
    for (size_t i = 0; i < r.games.size(); ++i) {
      GameBoard board = initialBoard();
      for (int sq : r.games[i].moves) {
        ASSERT_EQ(applyMove(sq % 8, sq / 8, board, nullptr), 1);
      }
      if (bytes.size() >= recordAt(i + 1) &&
          std::memcmp(bytes.data() + recordAt(i), good.data() + recordAt(i), kWthorGameBytes) ==
              0) {
        EXPECT_EQ(r.games[i].moves, clean.games[i].moves);
      }
    }
    if (r.games.size() < kSampleGames && r.header.gameCount >= kSampleGames) {
      EXPECT_FALSE(r.error.empty());
    }
  }
}

}  // namespace
}  // namespace vantel
