// The development tools behind the App's hooks.
#include "tools/devtools/app_tools.h"

#include "tools/devtools/learned_weights.h"
#include "tools/devtools/position_solver.h"
#include "tools/devtools/solved_pass.h"
#include "tools/devtools/tournament.h"
#include "ui/app.h"
#include "ui/ids.h"

namespace vantel {

// Delegates with default options, so the tools' files are looked up in the working directory.
DevTools::DevTools(App& app) : DevTools(app, Options{}) {}

// The lambda reads options_ while fileGame_ is being built, which works because the class declares
// options_ before fileGame_; swapping the two members would break it.
DevTools::DevTools(App& app, Options options)
    : app_(app), options_(std::move(options)), fileGame_(app, [this] {
        FileGame::Options o = options_.fileGame;
        // The file game inherits the tools' directory only when it has none of its own: with
        // "tools" here and an empty fileGame.directory it uses "tools", while a fileGame.directory
        // of "peer" stays "peer".
        if (o.directory.empty()) o.directory = options_.directory;
        return o;
      }()) {
  // Each hook captures this, so the object must stay at one address for as long as the hooks are
  // set.
  app_.hooks.command = [this](int id) { return command(id); };
  app_.hooks.key = [this](int k) { return key(k); };
  app_.hooks.toolStep = [this] { return toolStep(); };
  app_.hooks.fileGameStep = [this] { fileGame_.step(); };
  app_.hooks.fileGameWriteMove = [this](const std::string& move) { fileGame_.writeMove(move); };
}

// The App has to outlive this object, since the hooks are cleared through app_; left in place they
// would call into a destroyed DevTools.
DevTools::~DevTools() {
  app_.hooks.command = nullptr;
  app_.hooks.key = nullptr;
  app_.hooks.toolStep = nullptr;
  app_.hooks.fileGameStep = nullptr;
  app_.hooks.fileGameWriteMove = nullptr;
}

std::string DevTools::path(const char* name) const {
  return toolFilePath(options_.directory, name);
}

// True means the id belongs to a tool, even when refuseStart then turned the request down; false
// means it is none of these commands.
bool DevTools::command(int id) {
  switch (id) {
    case ids::kTournament:
      startTournament();
      return true;
    case ids::kLearning:
      startLearning();
      return true;
    case ids::kSolvePositions:
      startSolving();
      return true;
    case ids::kExportLearned:
      applyLearned();
      return true;
    default:
      return false;
  }
}

bool DevTools::key(int k) {
  if (k != 'N') return false;
  reviewNext();
  return true;
}

// ------------------------------------------------------------------ jobs

bool DevTools::refuseStart() {
  // The engine's tables belong to the search while the computer thinks.
  if (app_.game.thinking) return true;
  if (job_) {
    app_.showInfoText("A development tool is running; press S to stop it.");
    return true;
  }
  if (app_.game.fileGameActive) {
    app_.showInfoText("Stop the File System Game first.");
    return true;
  }
  return false;
}

// The callbacks hold this and run during a job's slices; the job is owned by job_, so it does not
// outlive them.
ToolDisplay DevTools::display() {
  ToolDisplay d;
  d.showBoard = [this](const GameBoard& board) { app_.redrawBoard(board); };
  d.showInfoText = [this](const std::string& text) { app_.showInfoText(text); };
  d.showCounter = [this](int count) {
    app_.platform().setPanelText(ids::kMoveCounter, std::to_string(count));
  };
  return d;
}

// Callers go through refuseStart first, so no earlier job is replaced here. The callback runs
// once, from finishJob, and is told whether the job was stopped.
void DevTools::start(std::unique_ptr<ToolJob> job, std::function<void(bool)> done) {
  // Stop requests raised before the job (a replay raises one) are not meant
  // for it.
  app_.game.stopRequest = 0;
  job_ = std::move(job);
  done_ = std::move(done);
}

// Returns true as long as there was a job at the start of the tick, also when it only waited or
// has just ended.
bool DevTools::toolStep() {
  if (!job_) return false;
  // A suggestion or solve started meanwhile has the engine: wait for it.
  if (app_.game.thinking) return true;
  // The stop is looked at before the next slice, so a request takes effect at the following tick
  // and not in the middle of a slice.
  if (app_.game.stopRequest) {
    job_->interrupt();
    finishJob(true);
    return true;
  }
  // A false from step means the job has no more work, which is an ordinary end and not an
  // interruption.
  if (!job_->step(options_.slice)) finishJob(false);
  return true;
}

void DevTools::finishJob(bool interrupted) {
  // Moved out first, so that done_ is already empty while the callback runs.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(interrupted);
  // Destroyed only after the callback, which reads its results through a raw pointer to this job.
  job_.reset();
  // The clock did not run for the game while the tool worked.
  app_.game.clock.clockReferenceMs = static_cast<int32_t>(app_.platform().nowMs());
}

void DevTools::showKept(const std::string& text) {
  // The refresh first takes in the new board, so that the text is not
  // replaced by the board's own texts at the next tick.
  app_.refreshPanel();
  app_.showInfoText(text);
  app_.game.keepInfoOnce = 1;
}

// gameReplaced comes last, once the boards, the move list and the mark all describe the new
// position.
void DevTools::takeBoard(const GameBoard& board) {
  app_.game.board = board;
  app_.game.startBoard = board;
  app_.game.moves.setCurrent(0);
  app_.game.moves.setMove(1, 0, 0);
  app_.game.markedSquare = -1;
  app_.gameReplaced();
}

void DevTools::startTournament() {
  if (refuseStart()) return;
  Settings& s = app_.settings;
  const int32_t keepTable = s.useTranspositionTable;
  TournamentJob::Options o;
  o.directory = options_.directory;
  o.pairs = options_.tournamentPairs;
  s.levelDepth = static_cast<uint8_t>(o.levelDepth);
  s.endgameDepth = static_cast<uint8_t>(o.endgameDepth);
  s.timeDependent = 0;
  auto job = std::make_unique<TournamentJob>(app_.engine(), s, o, display());
  // Taken before the job is moved into start; the callback uses it ticks later, when job is long
  // gone from this scope.
  TournamentJob* t = job.get();
  // The interrupted flag is ignored: a stopped tournament shows the tally of the games so far in
  // the same way as a finished one.
  start(std::move(job), [this, t, keepTable](bool) {
    if (t->outcome() == TournamentJob::Outcome::OpeningsMissing ||
        t->outcome() == TournamentJob::Outcome::WriteFailed) {
      app_.showInfoText(t->problem());
      return;
    }
    app_.game.moves = MoveList{};
    app_.resetGame();
    std::string text;
    if (!t->problem().empty()) text = t->problem() + "\r\n";
    if (t->writeFailed()) text += "Some results could not be written to tourney.txt\r\n";
    showKept(text + tournamentInfoText(t->tally()));
    app_.settings.useTranspositionTable = keepTable;
    app_.settings.EngineKind = 0;
    app_.redrawBoard(app_.game.board);
  });
}

void DevTools::startSolving() {
  if (refuseStart()) return;
  app_.showInfoText("Solving Positions...");
  SolveJob::Options o;
  o.directory = options_.directory;
  auto job = std::make_unique<SolveJob>(app_.engine(), app_.settings, o, display());
  SolveJob* s = job.get();
  start(std::move(job), [this, s](bool interrupted) {
    // With no board from the solver the game's present board is used, so the game then starts from
    // that position without its moves.
    takeBoard(s->lastBoard() ? *s->lastBoard() : app_.game.board);
    app_.game.playMode = PlayMode::ComputerOff;
    std::string text = s->message();
    if (interrupted) text += "\r\nSolving stopped; the solved records are kept.";
    if (s->recordsLost() > 0)
      text += "\r\n" + std::to_string(s->recordsLost()) + " records could not be written.";
    showKept(text);
    app_.redrawBoard(app_.game.board);
  });
}

void DevTools::startLearning() {
  if (refuseStart()) return;
  app_.showInfoText("Gradient Descent Learning in Progress...");
  LearningJob::Options o;
  o.directory = options_.directory;
  o.passes = 1;
  auto job = std::make_unique<LearningJob>(ensureLearnTables(), o, display());
  LearningJob* l = job.get();
  start(std::move(job), [this, l](bool interrupted) {
    std::string text;
    // Tested first, because a stopped run shows neither a worst board nor a result text, and the
    // game's board stays as it is.
    if (interrupted) {
      text = "Learning stopped; the learned weights and gradienE.val are unchanged.";
    } else if (!l->fileFound()) {
      text = "No solved positions (newSolvE.vtl not found); gradienE.val is unchanged.";
    } else {
      // Without a worst board the current game keeps its board and moves.
      if (l->worstBoard()) takeBoard(*l->worstBoard());
      text = l->infoText();
      if (!l->saved()) text += "\r\nCannot save gradienE.val: " + l->saveError();
    }
    app_.game.playMode = PlayMode::ComputerOff;
    showKept(text);
    app_.redrawBoard(app_.game.board);
  });
}

// Runs to its end inside the command, not as a job. Success is silent: the info box changes only
// if there is something to report.
void DevTools::applyLearned() {
  if (refuseStart()) return;
  ApplyLearnedResult r = applyLearnedWeights(ensureLearnTables(), options_.directory);
  std::string text;
  if (r.load == LearnedLoadStatus::TooShort)
    text = "gradienE.val is too short; the learned weights in memory were applied.\r\n";
  // Appended, so a short file and a failed write are both reported in one text.
  if (!r.coefficientsWritten) text += "Cannot write newcoeff.dat: " + r.error;
  if (!text.empty()) app_.showInfoText(text);
}

void DevTools::reviewNext() {
  // Only a running job blocks the reviewer; unlike the commands it does not go through
  // refuseStart, and it shows no message.
  if (job_) return;
  LearnTables& tables = ensureLearnTables();
  // Raised before the lookup, so the first press of N passes 1, not 0.
  ++reviewCounter_;
  SolvedReview review = reviewSolvedPosition(tables, path(kSolvedFileName), reviewCounter_);
  if (review.shown) {
    takeBoard(review.board);
    showKept(review.text);
  } else if (review.damaged) {
    // A damaged record shows its text but leaves the game's board alone.
    showKept(review.text);
  }
  // Set here as well for the case where nothing was shown and showKept did not run.
  app_.game.keepInfoOnce = 1;
  app_.redrawBoard(app_.game.board);
}

}  // namespace vantel
