// The self-play tournament: the engine plays pairs of games against itself
// from the 12-move openings of "outBoards.txt", each opening twice with the
// colours of the two players P1 and P2 exchanged, at 6 plies with sampling
// mode on, so that the evaluation adds its noise and samples training
// positions. Every finished pair and the final tally go to "tourney.txt".
//
// Both players are the same computer-move driver; P1 and P2 only label the
// colours: P1 plays black in a pair's first game and white in its second.
// Because of the noise the two games of a pair can differ; a pair is
// distinct unless both games ended with the same disc counts per colour.
#pragma once

#include <string>

#include "engine/board/game_board.h"
#include "engine/engine_context.h"
#include "engine/eval/sampling.h"
#include "engine/game/current_game.h"
#include "engine/search/search_state.h"
#include "tools/devtools/tool_job.h"

namespace vantel {

inline constexpr const char* kTourneyFileName = "tourney.txt";
constexpr int kTournamentPairs = 820;

struct TournamentTally {
  int pairsPlayed = 0;
  int p1Wins = 0;
  int p2Wins = 0;
  int distinctPairs = 0;
  int p1Discs = 0;
  int p2Discs = 0;
  int ties() const { return 2 * pairsPlayed - p1Wins - p2Wins; }
};

// The outcome of one pair from its two final boards' disc counts (first
// game: P1 black; second game: P1 white).
struct PairOutcome {
  int p1Wins = 0;  // 0..2
  int p2Wins = 0;
  bool distinct = false;
};
PairOutcome scorePair(const DiscCount& first, const DiscCount& second);
void addPair(TournamentTally& tally, const DiscCount& first, const DiscCount& second);

// The texts of the file and of the info box.
std::string moveField(const MoveList& moves);  // 120 bytes: pairs, then zero bytes
std::string firstGameLine(const DiscCount& first);
std::string secondGameLine(const DiscCount& first, const DiscCount& second);
std::string tournamentSummary(const TournamentTally& tally);
std::string tournamentInfoText(const TournamentTally& tally);

class TournamentJob : public ToolJob {
 public:
  struct Options {
    std::string directory;  // empty: the working directory
    int pairs = kTournamentPairs;
    int levelDepth = 6;
    int endgameDepth = 6;
  };
  enum class Outcome {
    Running,
    Finished,         // all pairs played, summary written
    Interrupted,      // stopped early, summary of the finished pairs written
    ListEnded,        // the opening list had no record for the next pair, summary written
    OpeningsMissing,  // "outBoards.txt" can't be read: no summary
    EngineFailed,     // the engine gave no playable move: summary of the finished pairs written
    WriteFailed,      // "tourney.txt" can't be created
  };

  // `settings` are the program's; the job plays with a copy at the
  // tournament's level (not timed).
  TournamentJob(EngineContext& ctx, const Settings& settings, Options options, ToolDisplay display);
  ~TournamentJob() override;

  bool step(std::chrono::milliseconds slice) override;
  void interrupt() override;

  Outcome outcome() const { return outcome_; }
  const TournamentTally& tally() const { return tally_; }
  // Why the run stopped early, for the info box; empty after a full run.
  const std::string& problem() const { return problem_; }
  bool writeFailed() const { return writeFailed_; }

 private:
  enum class Phase { StartPair, FirstGame, SecondGame, Done };

  bool startGame(bool first);
  bool playOneMove();
  void endGame();
  void finish(Outcome outcome, bool withSummary);
  bool append(const std::string& text);

  EngineContext& ctx_;
  Options options_;
  ToolDisplay display_;
  Settings settings_;
  CurrentGame work_;
  SearchHost host_;
  PositionSampler sampler_;
  Phase phase_ = Phase::StartPair;
  Outcome outcome_ = Outcome::Running;
  int pair_ = 0;  // the pair being played (1-based)
  DiscCount firstGame_{};
  std::string pairText_;
  TournamentTally tally_;
  std::string problem_;
  bool writeFailed_ = false;
};

}  // namespace vantel
