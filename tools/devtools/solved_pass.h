// A learning pass over the solved positions of "newSolvE.vtl", and the
// learning command built on it.
//
// For every record whose margin m (value byte - 128, White's side) lies
// within 42 discs either way, the pass evaluates the position over the
// learned weights, hands the error e + 0.5 - 3.2 m to the gradient learning
// and keeps statistics: how often the evaluation has the sign of a decided
// result, the largest error (and its record, whose position ends up on the
// board) and the mean absolute error. At the end the weights take their step,
// and the statistics are shown and appended as one line to "stats.txt".
//
// The learning command starts from all-zero weights, runs one pass and saves
// the weights in "gradienE.val".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/devtools/learn_tables.h"
#include "tools/devtools/sample_records.h"
#include "tools/devtools/tool_job.h"

namespace vantel {

inline constexpr const char* kStatsFileName = "stats.txt";
// Records with a larger margin either way are read but not learned from.
constexpr int kLearnMarginLimit = 42;

struct PassStatistics {
  int r = 0;          // records read (1-based numbering of the file)
  int n = 0;          // positions evaluated
  int nonZero = 0;    // evaluated positions with a decided result
  int agree = 0;      // of those, where the evaluation has the sign of the result
  int maxErr = 0;     // largest absolute error so far, truncated
  int maxRecord = 0;  // its record number
  float avgErr = 0;   // mean absolute error, evaluation points
  float avgVal = 0;   // mean evaluation, negated where the result is a loss for White
  int damaged = 0;    // unreadable records (counted in r, not evaluated)
  std::optional<GameBoard> worstBoard;
};

// "agree out of n (pct%)\r\nMax Error: ... at ... \r\n Average Err: ..." — the
// percentage shows as "n/a" when no evaluated position had a decided result.
std::string passInfoText(const PassStatistics& stats);
// The "stats.txt" line of pass `passNumber`, ending in a line feed.
std::string passStatsLine(int passNumber, const PassStatistics& stats);

// One pass, fed in batches so that it can run in slices.
class SolvedPass {
 public:
  // Resets the accumulators and opens the file.
  SolvedPass(LearnTables& tables, const std::string& path);

  bool fileFound() const { return found_; }
  // Learns from up to `maxRecords` further records; false once the file is
  // exhausted.
  bool learnSome(int maxRecords);
  // Closes the file and applies the gradients (only when the file was found).
  void finish();

  const PassStatistics& statistics() const { return stats_; }

 private:
  void learnRecord(const SampleRecord& record);

  LearnTables& tables_;
  SampleReader reader_;
  bool found_ = false;
  bool finished_ = false;
  PassStatistics stats_;
};

// The whole pass at once: reset, learn from every record, apply, and append
// the statistics line to `statsPath` (empty: no line). Returns nothing when
// the solved file is missing.
std::optional<PassStatistics> runSolvedPass(LearnTables& tables, const std::string& solvedPath,
                                            int passNumber, const std::string& statsPath);

// The learning command as a job: zero the learned weights, run `passes`
// passes (the program runs one), then save "gradienE.val". Interrupting it
// puts back the learned tables as they were before the command and writes
// nothing more.
class LearningJob : public ToolJob {
 public:
  struct Options {
    std::string directory;  // empty: the working directory
    int passes = 1;
  };

  LearningJob(LearnTables& tables, Options options, ToolDisplay display);

  bool step(std::chrono::milliseconds slice) override;
  void interrupt() override;

  bool interrupted() const { return interrupted_; }
  // False when "newSolvE.vtl" is missing (nothing learned, nothing saved).
  bool fileFound() const { return fileFound_; }
  bool saved() const { return saved_; }
  const std::string& saveError() const { return saveError_; }
  int passesDone() const { return passesDone_; }
  // The info text of the last finished pass.
  const std::string& infoText() const { return infoText_; }
  // The worst-evaluated position of the last finished pass.
  const std::optional<GameBoard>& worstBoard() const { return worstBoard_; }
  // Records read by the current (or last) pass.
  int recordsRead() const { return recordsRead_; }

 private:
  void endPass();
  void finish();

  LearnTables& tables_;
  Options options_;
  ToolDisplay display_;
  std::unique_ptr<LearnTables> before_;  // the tables as the command found them
  std::unique_ptr<SolvedPass> pass_;
  int passNumber_ = 0;
  int passesDone_ = 0;
  int recordsRead_ = 0;
  bool fileFound_ = true;
  bool saved_ = false;
  bool interrupted_ = false;
  bool done_ = false;
  std::string saveError_;
  std::string infoText_;
  std::optional<GameBoard> worstBoard_;
};

}  // namespace vantel
