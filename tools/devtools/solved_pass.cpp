// The learning pass over solved positions and the learning command.
#include "tools/devtools/solved_pass.h"

#include <cmath>
#include <cstdio>

#include "base/file_io.h"
#include "engine/board/position.h"
#include "tools/devtools/learned_weights.h"

namespace vantel {

namespace {

// Records learned per batch between clock checks.
constexpr int kRecordsPerBatch = 256;

// Callers must rule out nonZero == 0 first, since it is the divisor. With 3 agreeing of 4 decided
// this gives 75.
float percentAgreeing(const PassStatistics& s) {
  return static_cast<float>(s.agree * 100) / static_cast<float>(s.nonZero);
}

bool appendText(const std::string& path, const std::string& text) {
  return appendWhole(path, text);
}

}  // namespace

// The percentage is taken of the decided positions, while the count before it is out of all
// evaluated ones: 30 agreeing, 40 decided and 50 evaluated read "30 out of 50 (75.00%)".
std::string passInfoText(const PassStatistics& s) {
  char pct[32];
  if (s.nonZero == 0)
    std::snprintf(pct, sizeof pct, "n/a");
  else
    std::snprintf(pct, sizeof pct, "%.2f%%", static_cast<double>(percentAgreeing(s)));
  char text[256];
  std::snprintf(text, sizeof text, "%d out of %d (%s)\r\nMax Error: %d at %d \r\n Average Err: %f",
                s.agree, s.n, pct, s.maxErr, s.maxRecord, static_cast<double>(s.avgErr));
  return text;
}

// The factor 0.3125 is 1 / 3.2, the inverse of the scale in learnRecord, so the averages print in
// discs: an avgErr of 16 shows as 5.000. The maximum error stays in evaluation points.
std::string passStatsLine(int passNumber, const PassStatistics& s) {
  char pct[32];
  if (s.nonZero == 0)
    std::snprintf(pct, sizeof pct, "n/a");
  else
    std::snprintf(pct, sizeof pct, "%.03f", static_cast<double>(percentAgreeing(s)));
  char text[256];
  std::snprintf(text, sizeof text,
                "%d: \tAvg Val: %.03f \tAvg.Err %.03f W/L (0ply) %%= %s Max Error: %d (%d) Sample "
                "Size: %d \n",
                passNumber, static_cast<double>(s.avgVal) * 0.3125,
                static_cast<double>(s.avgErr) * 0.3125, pct, s.maxErr, s.maxRecord, s.n);
  return text;
}

// ---------------------------------------------------------------- the pass

SolvedPass::SolvedPass(LearnTables& tables, const std::string& path) : tables_(tables) {
  resetAccumulators(tables_);
  found_ = reader_.open(path);
}

// Skipped and damaged records use up the batch too. With 300 records and batches of 256, the
// second call learns the last 44 and returns false, so false does not mean that the call learned
// nothing.
bool SolvedPass::learnSome(int maxRecords) {
  if (!found_ || finished_) return false;
  SampleRecord record;
  for (int i = 0; i < maxRecords; ++i) {
    if (!reader_.next(record)) return false;
    learnRecord(record);
  }
  return true;
}

void SolvedPass::learnRecord(const SampleRecord& record) {
  PassStatistics& s = stats_;
  // Counted before any record is skipped, so that r, and maxRecord taken from it, give the
  // position in the file.
  s.r += 1;
  const int m = recordValue(record) - 128;
  // This test comes before decoding, so a record with too large a margin is never counted as
  // damaged.
  if (m > kLearnMarginLimit || m < -kLearnMarginLimit) return;
  std::optional<GameBoard> board = decodeSampleBoard(record);
  if (!board) {
    s.damaged += 1;
    return;
  }
  Position position;
  buildPosition(position, *board);
  const float e = static_cast<float>(learnEvaluate(tables_, position));
  // A drawn result still feeds the gradient and the averages but not the agreement count. An
  // evaluation of exactly 0 for a decided result counts as not agreeing.
  if (m != 0) {
    s.nonZero += 1;
    if ((e < 0 && m < 0) || (e > 0 && m > 0)) s.agree += 1;
  }
  // The target is 3.2 evaluation points per disc: for m = 10 and e = 30 the error is 30.5 - 32 =
  // -1.5.
  const double error = static_cast<double>(e) + 0.5 - 3.2 * m;
  accumulateGradient(tables_, error, position);
  const double absError = std::fabs(error);
  if (absError > s.maxErr) {
    s.maxErr = static_cast<int>(absError);
    s.maxRecord = s.r;
    s.worstBoard = *board;
  }
  s.n += 1;
  const double n = s.n;
  // Running mean without a stored sum, which needs n already raised for this record: a mean of 4
  // over two records followed by an error of 10 gives (2 * 4 + 10) / 3 = 6.
  s.avgErr = static_cast<float>(((n - 1) * static_cast<double>(s.avgErr) + absError) / n);
  const double value = m < 0 ? -static_cast<double>(e) : static_cast<double>(e);
  s.avgVal = static_cast<float>(((n - 1) * static_cast<double>(s.avgVal) + value) / n);
}

// The flag makes a second call do nothing, so the gradients are applied at most once per pass, and
// learnSome refuses further records afterwards.
void SolvedPass::finish() {
  if (finished_) return;
  finished_ = true;
  if (!found_) return;
  reader_.close();
  applyGradients(tables_);
}

std::optional<PassStatistics> runSolvedPass(LearnTables& tables, const std::string& solvedPath,
                                            int passNumber, const std::string& statsPath) {
  SolvedPass pass(tables, solvedPath);
  if (!pass.fileFound()) return std::nullopt;
  while (pass.learnSome(kRecordsPerBatch)) {
  }
  pass.finish();
  if (!statsPath.empty()) appendText(statsPath, passStatsLine(passNumber, pass.statistics()));
  return pass.statistics();
}

// ------------------------------------------------------- learning command

LearningJob::LearningJob(LearnTables& tables, Options options, ToolDisplay display)
    : tables_(tables), options_(std::move(options)), display_(std::move(display)) {
  // The copy must be taken before the weights are zeroed, because a missing file or an interrupt
  // restores the tables from it.
  before_ = std::make_unique<LearnTables>(tables_);
  zeroLearnedWeights(tables_);
  passNumber_ = 0;
  pass_ = std::make_unique<SolvedPass>(tables_, toolFilePath(options_.directory, kSolvedFileName));
  fileFound_ = pass_->fileFound();
}

// The clock is read only after a batch, so even a zero slice makes progress. When a pass ends and
// another follows, the loop carries on with the new one in the same slice.
bool LearningJob::step(std::chrono::milliseconds slice) {
  if (done_) return false;
  const auto deadline = Clock::now() + slice;
  for (;;) {
    if (!pass_->learnSome(kRecordsPerBatch)) {
      endPass();
      if (done_) return false;
    }
    if (Clock::now() >= deadline) break;
  }
  recordsRead_ = pass_->statistics().r;
  display_.counter(recordsRead_);
  return true;
}

void LearningJob::endPass() {
  pass_->finish();
  if (!pass_->fileFound()) {
    // Nothing to learn from: the weights on disk stay as they are.
    fileFound_ = false;
    tables_ = *before_;
    finish();
    return;
  }
  // s refers into *pass_, so everything needed from it has to be taken before pass_ is replaced or
  // reset below.
  const PassStatistics& s = pass_->statistics();
  infoText_ = passInfoText(s);
  display_.info(infoText_);
  if (s.worstBoard) worstBoard_ = s.worstBoard;
  appendText(toolFilePath(options_.directory, kStatsFileName), passStatsLine(passNumber_, s));
  ++passNumber_;
  ++passesDone_;
  // A further pass continues from the weights the last one stepped; only the accumulators are
  // reset, by the SolvedPass constructor.
  if (passNumber_ < options_.passes) {
    pass_ =
        std::make_unique<SolvedPass>(tables_, toolFilePath(options_.directory, kSolvedFileName));
    return;
  }
  saved_ = saveLearnedWeights(tables_, toolFilePath(options_.directory, kLearnedWeightsFileName),
                              &saveError_);
  finish();
}

// Once the job is done this must do nothing: before_ has been released by then, and the learned
// weights are to stay.
void LearningJob::interrupt() {
  if (done_) return;
  interrupted_ = true;
  tables_ = *before_;
  finish();
}

void LearningJob::finish() {
  done_ = true;
  before_.reset();
  if (pass_) recordsRead_ = pass_->statistics().r;
  pass_.reset();  // closes the file; an unfinished pass applies nothing
}

}  // namespace vantel
