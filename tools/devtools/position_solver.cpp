// The solver of sampled positions and the reviewer of solved ones.
//
// The solver searches each position from the root of the engine context's
// history with a fresh window and no hint. Apart from the mode and depth it
// also clears the time limit and the win/loss estimate that an earlier
// computer move may have left in the search state: a solve must neither stop
// on a clock nor return an estimate, or the stored byte would be wrong.
#include "tools/devtools/position_solver.h"

#include <cstdio>

#include "engine/board/move_gen.h"
#include "engine/board/position.h"
#include "engine/search/search.h"
#include "tools/devtools/learned_weights.h"

namespace vantel {

uint8_t scoreByteOf(int score) {
  int b = score / 3 + 128;  // division truncates toward zero
  if (b < 1) b = 1;
  if (b > 254) b = 254;
  return static_cast<uint8_t>(b);
}

SolvedPosition solvePosition(EngineContext& ctx, const SearchHost& host, const GameBoard& board) {
  attachHost(ctx, host);
  Position& root = ctx.history[0];
  buildPosition(root, board);
  const int discs = root.discs;
  SearchState& st = ctx.search;
  SolvedPosition solved;
  if (discs >= kExactSolveDiscs) {
    setSearchMode(ctx, kModeEndgame);
    st.depthLimit = static_cast<uint32_t>(65 - discs);
    solved.exact = true;
  } else {
    setSearchMode(ctx, kModeMidgame);
    st.depthLimit = 6;
  }
  st.timeBudget = 0;
  st.extraTime = 0;
  st.winLossRequested = 0;
  st.selectiveWinLoss = 0;
  st.searchStart = nowMs(ctx);
  st.rootSide = board.sideToMove();
  int best = kNoMoveSquare;
  solved.score = searchNode(ctx, board.sideToMove(), 0, -3000, 3000, best);
  solved.bestMove = best;
  solved.aborted = solved.score == kAbortScore;
  solved.scoreByte = scoreByteOf(solved.score);
  return solved;
}

std::array<SampleRecord, 2> solvedRecords(const GameBoard& board, const SolvedPosition& solved) {
  Position position;
  buildPosition(position, board);
  std::array<SampleRecord, 2> records;
  records[0] = makeSampleRecord(position, solved.scoreByte);
  // Only a legal move of the side to move is made; otherwise the second
  // record repeats the first.
  const int move = solved.bestMove;
  if (move >= 0 && move < 64 && isLegalMove(move % 8, move / 8, board, board.sideToMove()) != 0)
    makeMoveAtSquare(position, move, position.sideToMove);
  records[1] = makeSampleRecord(position, solved.scoreByte);
  return records;
}

// ------------------------------------------------------------------ solver

SolveJob::SolveJob(EngineContext& ctx, const Settings& settings, Options options,
                   ToolDisplay display)
    : ctx_(ctx), options_(std::move(options)), display_(std::move(display)) {
  host_.settings = settings;
  host_.game = &work_;
  work_.thinkKind = ThinkKind::SolvePerfect;
  reader_.open(toolFilePath(options_.directory, kEndgameSampleFileName));
}

bool SolveJob::step(std::chrono::milliseconds slice) {
  if (done_) return false;
  const auto deadline = Clock::now() + slice;
  const std::string out = toolFilePath(options_.directory, kSolvedFileName);
  do {
    if (options_.limit > 0 && recordsRead_ >= options_.limit) {
      finish();
      return false;
    }
    SampleRecord record;
    if (!reader_.next(record)) {
      finish();
      return false;
    }
    ++recordsRead_;
    std::optional<GameBoard> board = decodeSampleBoard(record);
    if (!board) {
      ++damaged_;
      continue;
    }
    lastBoard_ = *board;
    work_.stopRequest = 0;
    SolvedPosition solved = solvePosition(ctx_, host_, *board);
    if (solved.aborted) continue;
    ++solved_;
    lastScore_ = solved.scoreByte - 128;
    std::array<SampleRecord, 2> records = solvedRecords(*board, solved);
    if (!appendRecords(out, records.data(), records.size())) lost_ += 2;
  } while (Clock::now() < deadline);
  if (lastBoard_) display_.board(*lastBoard_);
  display_.counter(recordsRead_);
  return true;
}

void SolveJob::interrupt() {
  interrupted_ = true;
  finish();
}

void SolveJob::finish() {
  if (done_) return;
  done_ = true;
  reader_.close();
}

std::string SolveJob::message() const {
  char text[64];
  std::snprintf(text, sizeof text, "#%d Solved at %d \n ", recordsRead_, lastScore_);
  return text;
}

// ---------------------------------------------------------------- reviewer

SolvedReview reviewSolvedPosition(const LearnTables& tables, const std::string& path, int k) {
  SolvedReview review;
  if (k <= 0) return review;
  SampleReader reader;
  if (!reader.open(path)) return review;
  SampleRecord record{};
  SampleRecord last{};
  int read = 0;
  while (read < k && reader.next(record)) {
    last = record;
    ++read;
  }
  if (read == 0) return review;
  review.record = read;
  std::optional<GameBoard> board = decodeSampleBoard(last);
  if (!board) {
    review.damaged = true;
    char text[96];
    std::snprintf(text, sizeof text, "#%d: record %d of %s is damaged", k, read, path.c_str());
    review.text = text;
    return review;
  }
  review.shown = true;
  review.board = *board;
  Position position;
  buildPosition(position, *board);
  const int eval = static_cast<int>(learnEvaluate(tables, position));
  char text[128];
  std::snprintf(text, sizeof text, "#%d (%d e) Solved at %d \r\n Eval: %.2f", k,
                64 - recordDiscs(last), recordValue(last) - 128, eval * 0.3125);
  review.text = text;
  return review;
}

}  // namespace vantel
