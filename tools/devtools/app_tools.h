// The development tools wired into the program's App: the self-play
// tournament (command 223), solving the sampled positions (345), the
// learning command (344), applying the learned weights (346), the reviewer
// of solved positions (key N) and the file-system game (the tick's step and
// the computer's moves while it runs).
//
// The tournament, the solver and the learning command run as jobs, one slice
// per 40 ms tick, so the window keeps painting and shows the progress in the
// move counter; the tick starts no computer move while a job runs. A stop
// request — key S, the stop commands, or anything else that stops a search —
// ends the job at the next tick, keeping what it has finished. Jobs do not
// start while the computer thinks or the file-system game runs, nor while
// another job runs.
//
// The program creates one DevTools after its App; its destructor removes the
// hooks again.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tools/devtools/file_game.h"
#include "tools/devtools/tool_job.h"

namespace vantel {

class App;

class DevTools {
 public:
  struct Options {
    std::string directory;  // where the tools' files are; empty: the working directory
    std::chrono::milliseconds slice{30};
    int tournamentPairs = 820;
    FileGame::Options fileGame;
  };

  explicit DevTools(App& app);
  DevTools(App& app, Options options);
  ~DevTools();
  DevTools(const DevTools&) = delete;
  DevTools& operator=(const DevTools&) = delete;

  // The hooks.
  bool command(int id);
  bool key(int key);
  bool toolStep();

  bool jobRunning() const { return job_ != nullptr; }
  FileGame& fileGame() { return fileGame_; }
  int reviewCounter() const { return reviewCounter_; }

 private:
  bool refuseStart();
  void start(std::unique_ptr<ToolJob> job, std::function<void(bool interrupted)> done);
  void finishJob(bool interrupted);
  ToolDisplay display();
  // Shows `text` in the info box and keeps it through the next refresh.
  void showKept(const std::string& text);
  // Makes `board` the game's board and start board, with no moves.
  void takeBoard(const GameBoard& board);
  std::string path(const char* name) const;

  void startTournament();
  void startSolving();
  void startLearning();
  void applyLearned();
  void reviewNext();

  App& app_;
  Options options_;
  FileGame fileGame_;
  std::unique_ptr<ToolJob> job_;
  std::function<void(bool interrupted)> done_;
  int reviewCounter_ = 0;
};

}  // namespace vantel
