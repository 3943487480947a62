// The file-system game: the engine plays a series of games against another
// program (the peer) through two small files in the working directory. The
// peer writes its move (or a line beginning with 'p' for a pass) to
// "inmoves.txt"; the program reads it, deletes the file and answers in
// "outmoves.txt" with its own move (two characters) or "pass". Each side
// deletes the file it has read; a file that holds nothing yet (or a column
// letter without its digit) is left for the peer to finish and read at a
// later tick. After every game the program logs it in "gamelog.txt" (once
// the game's last move has been handed to the peer), starts a new one and
// takes the other colour.
//
// The program never blocks the window waiting for the peer: a message is
// queued and handed over at the next tick at which "outmoves.txt" is gone
// (or once the peer has had five seconds to take the previous one). If the
// file cannot be written for ten seconds, the game stops with a message in
// the info box. Messages are written to a temporary file and renamed, so the
// peer never sees a half-written message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/devtools/file_game_line.h"

namespace vantel {

class App;

inline constexpr const char* kInMovesFileName = "inmoves.txt";
inline constexpr const char* kOutMovesFileName = "outmoves.txt";

class FileGame {
 public:
  struct Options {
    std::string directory;         // empty: the working directory
    int64_t peerWaitMs = 5000;     // how long the peer may keep the previous message
    int64_t writeRetryMs = 10000;  // how long a failing write is retried
    int readPauseMs = 25;          // pause before reading, for a peer still writing
  };

  explicit FileGame(App& app);
  FileGame(App& app, Options options);

  // The tick's step while the file-system game runs.
  void step();
  // Sends the computer's move (two characters) or "pass" to the peer.
  void writeMove(const std::string& text);
  // A message not yet handed to the peer.
  bool messagePending() const { return pending_.has_value(); }

 private:
  struct Pending {
    std::string text;
    uint64_t generation;
    int64_t queuedAt;
    std::optional<int64_t> firstFailure;
  };

  bool deliver();
  void stopWithMessage(const std::string& text);
  std::string path(const char* name) const;

  App& app_;
  Options options_;
  std::optional<Pending> pending_;
};

}  // namespace vantel
