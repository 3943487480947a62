// The terminal game: ticks the App until it waits for the person, prints
// what happened, reads the next move.
#include "apps/vantel-cli/terminal_game.h"

#include <cctype>
#include <chrono>
#include <istream>
#include <ostream>
#include <string>
#include <thread>

#include "base/ascii_text.h"
#include "engine/board/board_text.h"
#include "platform/headless/headless_platform.h"
#include "ui/app.h"
#include "ui/eval_model_choice.h"
#include "ui/ids.h"
#include "ui/selective_search.h"

namespace vantel {

namespace {

const char* colourName(int side) { return side == kWhite ? "White" : "Black"; }

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A report of the info box as terminal lines, without the box's pass notice
// (the game's own lines say who passed).
std::string reportLines(std::string text) {
  for (const char* notice : {kBlackPassesText, kWhitePassesText}) {
    const size_t at = text.find(notice);
    if (at != std::string::npos) text.erase(at);
  }
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class TerminalGame {
 public:
  TerminalGame(const TerminalGameOptions& options, std::istream& in, std::ostream& out,
               std::ostream& err)
      : options_(options), in_(in), out_(out), err_(err) {
    platform_.setRealTime(options.realTime);
    app_ = std::make_unique<App>(platform_);
  }

  int run() {
    App& app = *app_;
    app.engine().table.allocateTable(app.settings.ttSizeIndex);
    // Chosen for this game only: the terminal game keeps no preferences file.
    setEvalModelChoice(app.preferences, options_.evalModel);
    setSelectiveSearchChoice(app.preferences, options_.selective);
    if (!app.openWindow()) {
      err_ << "vantel-cli: the game could not start\n";
      return 1;
    }
    platform_.command(options_.levelItem);
    platform_.command(ids::kDisplaySearchInfo);  // the computer reports its search
    platform_.command(ids::kComputerWhite - 1 + static_cast<int>(options_.mode));
    out_ << "Black: " << app.game.blackName.str() << "   White: " << app.game.whiteName.str()
         << "\n\n"
         << boardDiagram(app.game.board) << std::flush;

    for (;;) {
      settle();
      reportNewMoves();
      if (app.game.gameOver) {
        DiscCount d = countDiscs(app.game.board);
        out_ << "Result: " << trimmed(platform_.panelText(ids::kInfoBox)) << " " << d.black << "-"
             << d.white << "\n";
        return 0;
      }
      if (!readPersonMove()) return 0;
    }
  }

 private:
  // Ticks until no thread runs, no animation is left, and a further tick
  // starts nothing: the game then waits for the person (or has ended).
  void settle() {
    App& app = *app_;
    for (;;) {
      bool quiet = app.game.thinking == 0 && app.game.animationFrame == -1;
      int threads = platform_.threadsStarted();
      platform_.tick();
      if (quiet && app.game.thinking == 0 && app.game.animationFrame == -1 &&
          platform_.threadsStarted() == threads)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(app.game.thinking ? 2 : 0));
    }
  }

  void reportNewMoves() {
    App& app = *app_;
    const MoveList& moves = app.game.moves;
    int count = moves.recordedLength();
    if (count == shownMoves_) return;
    // Replay to learn who made each new move (passes keep the turn).
    GameBoard b = app.game.startBoard;
    std::vector<int> movers;
    for (int k = 1; k <= count; ++k) {
      int s = moves.squareAt(k);
      movers.push_back(b.sideToMove());
      if (s >= 0) applyMove(s % 8, s / 8, b, nullptr);
    }
    for (int k = shownMoves_ + 1; k <= count; ++k) {
      int side = movers[static_cast<size_t>(k - 1)];
      bool byComputer =
          options_.mode == PlayMode::SelfPlay || static_cast<int>(options_.mode) == side;
      out_ << k << ". " << colourName(side) << (byComputer ? " (computer)" : "") << " plays "
           << squareName(moves.squareAt(k)) << "\n";
      int next = k < count ? movers[static_cast<size_t>(k)] : b.sideToMove();
      bool over = k == count && countLegalMoves(b, next) == 0;
      if (next == side && !over) out_ << colourName(3 - side) << " has no move and passes.\n";
    }
    // The latest search report of the computer's moves.
    auto texts = platform_.panelTextsOf(ids::kInfoBox);
    for (size_t i = texts.size(); i > shownTexts_; --i) {
      const std::string& t = texts[i - 1];
      if (t.find("Eval") != std::string::npos) {
        out_ << reportLines(t) << "\n";
        break;
      }
    }
    shownTexts_ = texts.size();
    shownMoves_ = count;
    out_ << "\n" << boardDiagram(app.game.board) << std::flush;
  }

  // Reads lines until a legal move was played; false at the end of the input
  // or on "quit".
  bool readPersonMove() {
    App& app = *app_;
    for (;;) {
      int side = app.game.board.sideToMove();
      out_ << colourName(side) << " to move> " << std::flush;
      std::string line;
      if (!std::getline(in_, line)) {
        out_ << "\n";
        err_ << "vantel-cli: end of input, game left unfinished\n";
        return false;
      }
      const std::string text = asciiLower(trimmed(line));
      if (text.empty()) continue;
      if (text == "quit" || text == "q" || text == "exit") return false;
      int square = parseSquare(text);
      if (square < 0) {
        err_ << "not a move: \"" << text << "\" (type a square such as f5, or quit)\n";
        continue;
      }
      if (isLegalMove(square % 8, square / 8, app.game.board, side) == 0) {
        err_ << "illegal move for " << colourName(side) << ": " << text << "\n";
        continue;
      }
      int x = 64 + 32 * (square % 8) + 16, y = 56 + 32 * (square / 8) + 12;
      platform_.mouse(MouseAction::LeftDown, x, y);
      platform_.mouse(MouseAction::LeftUp, x, y);
      return true;
    }
  }

  TerminalGameOptions options_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  HeadlessPlatform platform_;
  std::unique_ptr<App> app_;
  int shownMoves_ = 0;
  size_t shownTexts_ = 0;
};

}  // namespace

int runTerminalGame(const TerminalGameOptions& options, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  TerminalGame game(options, in, out, err);
  return game.run();
}

}  // namespace vantel
