// The game in progress, the program's settings and the flags through which the
// window thread and the thinking thread talk. Plain records shared by the
// engine, the records and the user interface; the behaviour that drives the
// game lives in ui/.
//
// Thread rules: `thinking` goes 0 -> 1 only when the window thread starts a
// thinking thread and back to 0 only as that thread's last step; `stopRequest`
// is raised by the window thread and lowered by the thinking thread at its
// start; while `thinking` is 1 the window thread leaves `board`, `moves` and
// the engine's tables alone. The flags are atomics, the information text is
// handed over under a small mutex.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/utf8_text.h"
#include "engine/board/game_board.h"

namespace vantel {

enum class PlayMode : int32_t {
  ComputerWhite = 1,
  ComputerBlack = 2,
  ComputerOff = 3,
  SelfPlay = 4,
  ComputerAnalyzes = 5,
};

enum class ThinkKind : int32_t {
  None = 0,
  PlayMove = 1,
  SuggestMove = 2,
  AnalyzePosition = 3,
  SolvePerfect = 4,
  SolveWinLoss = 5,
  ReviewGame = 6,  // the Game menu's "Review Game": every move of the game valued
  MoveValues = 7,  // Options "Show Move Values": every legal move of the position valued
};

// The thinking thread resets the reference and the driver reads the used
// times while the window thread runs the clock, so the fields are atomics.
struct ClockState {
  std::atomic<int32_t> whiteUsedSeconds{0};
  std::atomic<int32_t> blackUsedSeconds{0};
  std::atomic<int32_t> clockReferenceMs{0};
  std::atomic<uint8_t> lostOnTime{0};
};

// Global settings, set by the menus and dialogs; the saved ones persist in
// the settings file.
struct Settings {
  uint8_t levelDepth = 16;
  uint8_t endgameDepth = 1;
  uint8_t timeDependent = 0;
  uint8_t timeLimitMinutes = 15;
  uint8_t animationSpeed = 1;
  uint8_t showAvailableMoves = 0;
  uint8_t showSearchInfo = 0;
  int32_t ttSizeIndex = 3;
  int32_t BookMode = 0;
  int32_t EngineKind = 0;
  int32_t useTranspositionTable = 1;
  int32_t boardOrientation = 0;
  int32_t pauseTenths = 5;
  int32_t pauseOnlyOnPass = 1;
};

constexpr int kCommentCount = 64;
constexpr int kCommentSize = 1000;  // characters including the terminator
constexpr int kPlayerNameSize = 200;
constexpr int kHumanNameSize = 39;
constexpr int kInfoTextSize = 4192;

// Fixed-size, always terminated character buffer.
template <size_t N>
struct FixedText {
  std::array<char, N> chars{};

  // Keeps at most N - 1 bytes, never a part of a UTF-8 character.
  void set(const std::string& s) {
    const std::string_view kept = utf8Prefix(s, N - 1);
    const size_t n = kept.size();
    for (size_t i = 0; i < n; ++i) chars[i] = kept[i];
    chars[n] = '\0';
  }
  std::string str() const {
    size_t n = 0;
    while (n < N && chars[n] != '\0') ++n;
    return std::string(chars.data(), n);
  }
  const char* c_str() const { return chars.data(); }
  bool empty() const { return chars[0] == '\0'; }
  static constexpr size_t capacity() { return N - 1; }
};

struct CurrentGame {
  GameBoard board = initialBoard();
  GameBoard startBoard = initialBoard();
  GameBoard previousBoard = initialBoard();
  GameBoard newGameBoard = initialBoard();
  MoveList moves{};
  std::array<FixedText<kCommentSize>, kCommentCount> comments{};
  FixedText<kPlayerNameSize> whiteName{};
  FixedText<kPlayerNameSize> blackName{};
  FixedText<kHumanNameSize> humanName{};
  FixedText<kHumanNameSize> defaultName{};
  std::atomic<PlayMode> playMode{PlayMode::ComputerWhite};
  std::atomic<ThinkKind> thinkKind{ThinkKind::None};
  std::atomic<int32_t> thinking{0};
  std::atomic<int32_t> stopRequest{0};
  std::atomic<int32_t> setupState{0};
  std::atomic<uint8_t> gameOver{0};
  std::atomic<int32_t> animationFrame{-1};
  std::atomic<int32_t> markedSquare{-1};
  std::atomic<int32_t> searchInfoKept{0};
  std::atomic<int32_t> keepInfoOnce{0};
  std::atomic<int32_t> fileGameActive{0};
  ClockState clock{};

  // Information text hand-over from any thread to the next tick.
  void postInfoText(const std::string& text);
  // Takes the pending text, if any; returns false when none is pending.
  bool takeInfoText(std::string& out);
  bool infoTextPending() const { return infoPending_.load(); }

 private:
  mutable std::mutex infoMutex_;
  FixedText<kInfoTextSize> infoText_{};
  std::atomic<uint8_t> infoPending_{0};
};

}  // namespace vantel
