// The self-play tournament as a job: one driver move per unit of work, a
// pair's text appended to "tourney.txt" when its second game ends.
#include "tools/devtools/tournament.h"

#include <cstdio>

#include "base/file_io.h"
#include "base/portable_io.h"
#include "engine/book/book.h"
#include "engine/book/book_use.h"
#include "engine/search/driver.h"
#include "records/position_inputs.h"
#include "records/record_common.h"
#include "tools/devtools/learned_weights.h"
#include "ui/position_commands.h"

namespace vantel {

namespace {

// Plays pairs of engine games from listed openings, scores them and writes their text. Each step
// drives a small state machine: a pair loads its opening, a game runs until the side to move has
// no legal move, and its end either starts the second game from the same opening or tallies and
// writes the pair. Both games are played in turn on work_, while pairText_ gathers the pair's text
// until it can be appended in one piece. The engine context is switched to sampling for the length
// of a step and put back before it returns.
constexpr size_t kMoveFieldBytes = 120;

void resetWorkGame(CurrentGame& g) {
  g.board = initialBoard();
  g.startBoard = g.board;
  g.newGameBoard = g.board;
  g.moves.setCurrent(0);
  g.moves.setMove(1, 0, 0);
}

// Rebuilds the board from startBoard and the move list. The list itself is not passed to
// applyMove, since the replayed moves are already in it. Entries with a negative square are
// skipped; square 19 is column 3, row 2.
void replayWorkGame(CurrentGame& g) {
  g.board = g.startBoard;
  const int n = g.moves.current();
  for (int i = 1; i <= n && i <= 64; ++i) {
    const int square = g.moves.squareAt(i);
    if (square >= 0) applyMove(square % 8, square / 8, g.board, nullptr);
  }
}

}  // namespace

// P1 is black in the first game and white in the second. Black winning 40-24 and then losing 30-34
// gives P1 both wins; a drawn game adds to neither side.
PairOutcome scorePair(const DiscCount& first, const DiscCount& second) {
  PairOutcome o;
  if (first.black > first.white) o.p1Wins += 1;
  if (first.white > first.black) o.p2Wins += 1;
  if (second.white > second.black) o.p1Wins += 1;
  if (second.black > second.white) o.p2Wins += 1;
  // Compared by colour, not by player: if black wins 40-24 in both games, each player has one win
  // and the pair is not distinct.
  o.distinct = !(first.black == second.black && first.white == second.white);
  return o;
}

void addPair(TournamentTally& tally, const DiscCount& first, const DiscCount& second) {
  const PairOutcome o = scorePair(first, second);
  tally.pairsPlayed += 1;
  tally.p1Wins += o.p1Wins;
  tally.p2Wins += o.p2Wins;
  if (o.distinct) tally.distinctPairs += 1;
  tally.p1Discs += first.black + second.white;
  tally.p2Discs += first.white + second.black;
}

std::string moveField(const MoveList& moves) {
  std::string field = moveListText(moves);
  // Pads with zero bytes or cuts to the fixed width. The zeros are part of the string, so later
  // code must go by its length and not treat it as a C string.
  field.resize(kMoveFieldBytes, '\0');
  return field;
}

std::string firstGameLine(const DiscCount& first) {
  char text[80];
  std::snprintf(text, sizeof text, "P1Black: %d P2White: %d \n", first.black, first.white);
  return text;
}

std::string secondGameLine(const DiscCount& first, const DiscCount& second) {
  const PairOutcome o = scorePair(first, second);
  char text[96];
  if (!o.distinct)
    std::snprintf(text, sizeof text, "P1White: %d P2Black: %d  \n", second.white, second.black);
  else
    std::snprintf(text, sizeof text, "P1White: %d P2Black: %d  (Distinct %d-%d)\n", second.white,
                  second.black, o.p1Wins, o.p2Wins);
  return text;
}

// Wins and ties count games, not pairs: 3 pairs with 3 wins for P1 and 2 for P2 leave 6 - 3 - 2 =
// 1 tie.
std::string tournamentSummary(const TournamentTally& t) {
  char text[320];
  std::snprintf(text, sizeof text,
                "-------- \n\nP1 Nodes: %d P2 Nodes: %d\n\nDistinct Pairs: %d \nTotal Discs P1: %d "
                "Total Discs P2: %d \nP1Wins: %d P2Wins: %d Ties: %d \n",
                0, 0, t.distinctPairs, t.p1Discs, t.p2Discs, t.p1Wins, t.p2Wins, t.ties());
  return text;
}

std::string tournamentInfoText(const TournamentTally& t) {
  char text[256];
  std::snprintf(text, sizeof text,
                "Total Pairs: %d Distinct Pairs: %d \r\nDiscs P1: %d Discs P2: %d \r\nP1Wins: %d "
                "P2Wins: %d Ties: %d ",
                t.pairsPlayed, t.distinctPairs, t.p1Discs, t.p2Discs, t.p1Wins, t.p2Wins, t.ties());
  return text;
}

// ---------------------------------------------------------------------- job

TournamentJob::TournamentJob(EngineContext& ctx, const Settings& settings, Options options,
                             ToolDisplay display)
    : ctx_(ctx),
      options_(std::move(options)),
      display_(std::move(display)),
      settings_(settings),
      sampler_(options_.directory) {
  // These overrides touch only the job's own copy and must come before it is copied into
  // host_.settings below.
  settings_.levelDepth = static_cast<uint8_t>(options_.levelDepth);
  settings_.endgameDepth = static_cast<uint8_t>(options_.endgameDepth);
  settings_.timeDependent = 0;
  work_.thinkKind = ThinkKind::PlayMove;
  work_.playMode = PlayMode::SelfPlay;
  host_.settings = settings_;
  // host_ points at work_ and the book callback captures this, so the job has to stay at one
  // address while it is in use.
  host_.game = &work_;
  host_.bookStep = [this](int colour, const GameBoard& root, int depthLimit) {
    Settings copy = settings_;
    return toBookStep(
        consultBook(openingBook(), work_, copy, colour, root, depthLimit, ctx_.eval.random));
  };
  // A new, empty "tourney.txt".
  std::FILE* f = portable::openFile(toolFilePath(options_.directory, kTourneyFileName), "wb");
  // On failure the job is already Done when constructed, so the first step returns false without
  // playing.
  if (f == nullptr || std::fclose(f) != 0) {
    writeFailed_ = true;
    problem_ = std::string("Cannot create ") + kTourneyFileName;
    outcome_ = Outcome::WriteFailed;
    phase_ = Phase::Done;
  }
}

TournamentJob::~TournamentJob() = default;

// A failed write does not stop the run; it is remembered in writeFailed_, which later successful
// writes do not clear.
bool TournamentJob::append(const std::string& text) {
  const bool ok = appendWhole(toolFilePath(options_.directory, kTourneyFileName), text);
  if (!ok) writeFailed_ = true;
  return ok;
}

// Both games of a pair load the record numbered pair_. On false, finish has already been called
// and the phase is Done.
bool TournamentJob::startGame(bool first) {
  RecordUi ui;
  ui.resetGame = [this] { resetWorkGame(work_); };
  const OpeningRecordStatus status =
      loadOpeningRecord(work_, pair_, ui, toolFilePath(options_.directory, kOpeningListFileName));
  if (status == OpeningRecordStatus::FileMissing) {
    // The pair's header (and a first game already played) stays on disk;
    // the run ends without a summary.
    append(pairText_);
    problem_ = std::string("Cannot read ") + kOpeningListFileName;
    finish(Outcome::OpeningsMissing, false);
    return false;
  }
  if (status != OpeningRecordStatus::Loaded) {
    problem_ = (status == OpeningRecordStatus::NoSuchRecord ? "No opening record "
                                                            : "Damaged opening record ") +
               std::to_string(pair_) + " in " + kOpeningListFileName;
    // Before the second game the text holds a complete first game worth keeping, though the pair
    // is not tallied. Before the first game it is only a header and is dropped.
    if (!first) append(pairText_);
    finish(Outcome::ListEnded, true);
    return false;
  }
  replayWorkGame(work_);
  phase_ = first ? Phase::FirstGame : Phase::SecondGame;
  return true;
}

bool TournamentJob::playOneMove() {
  const int side = work_.board.sideToMove();
  // Cleared before every search, so that a stop request left from earlier does not carry over into
  // this one.
  work_.stopRequest = 0;
  const int square = computerMove(ctx_, host_, side, work_.board, 0).move;
  // The range test comes first, so applyMove is never given a column or row worked out from a
  // square off the board.
  if (square < 0 || square > 63 ||
      applyMove(square % 8, square / 8, work_.board, &work_.moves) != 1) {
    problem_ = "The engine found no move in pair " + std::to_string(pair_);
    finish(Outcome::EngineFailed, true);
    return false;
  }
  return true;
}

void TournamentJob::endGame() {
  const DiscCount discs = countDiscs(work_.board);
  pairText_ += moveField(work_.moves);
  pairText_ += "\n";
  if (phase_ == Phase::FirstGame) {
    firstGame_ = discs;
    pairText_ += firstGameLine(discs);
    // The result can be ignored: a failed start sets the phase to Done, which the loop in step
    // tests.
    startGame(false);
    return;
  }
  // The pair has to be tallied before finish is called below, because the summary is written from
  // tally_.
  addPair(tally_, firstGame_, discs);
  pairText_ += secondGameLine(firstGame_, discs);
  pairText_ += "\n";
  append(pairText_);
  pairText_.clear();
  display_.counter(pair_);
  phase_ = Phase::StartPair;
  if (pair_ >= options_.pairs) finish(Outcome::Finished, true);
}

bool TournamentJob::step(std::chrono::milliseconds slice) {
  if (phase_ == Phase::Done) return false;
  const auto deadline = Clock::now() + slice;
  // Sampling mode only while the tournament's own games are searched.
  const bool keepSampling = ctx_.eval.samplingMode;
  PositionSampler* keepSampler = ctx_.eval.sampler;
  ctx_.eval.samplingMode = true;
  ctx_.eval.sampler = &sampler_;
  // The body runs before the clock is read, so each step does at least one unit of work. Failures
  // leave by break, not return, so that the context is restored below.
  do {
    if (phase_ == Phase::StartPair) {
      ++pair_;
      pairText_ = "Game # " + std::to_string(pair_) + " \n";
      if (!startGame(true)) break;
    }
    if (countLegalMoves(work_.board, work_.board.sideToMove()) == 0) {
      endGame();
    } else if (!playOneMove()) {
      break;
    }
  } while (phase_ != Phase::Done && Clock::now() < deadline);
  ctx_.eval.samplingMode = keepSampling;
  ctx_.eval.sampler = keepSampler;
  sampler_.close();
  display_.board(work_.board);
  return phase_ != Phase::Done;
}

// An unfinished pair is neither tallied nor written: stopping during pair 5 reports 4 pairs, and
// the text gathered for pair 5 is left out of the file.
void TournamentJob::interrupt() {
  if (phase_ == Phase::Done) return;
  problem_ = "Tournament stopped after " + std::to_string(tally_.pairsPlayed) + " pairs";
  finish(Outcome::Interrupted, true);
}

// Setting Done makes later calls of step and interrupt return at once, which keeps the summary
// from being written twice.
void TournamentJob::finish(Outcome outcome, bool withSummary) {
  phase_ = Phase::Done;
  outcome_ = outcome;
  if (withSummary) append(tournamentSummary(tally_));
}

}  // namespace vantel
