// Fitting the Multi-ProbCut error model (see probcut_fit.h).
#include "tools/train/probcut_fit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "engine/board/bitboard_moves.h"
#include "engine/eval/phased_model.h"
#include "engine/search/phased_search.h"

namespace vantel::train {

namespace {

// Produces the pairs of one position, either endgame or midgame, never both. The caller's thread
// owns `search` and `out`, so nothing here locks.
void samplePosition(PhasedSearch& search, const ProbCutPosition& p, const ProbCutFitOptions& o,
                    std::vector<ProbCutSample>& out) {
  const int empties = 64 - bits::discCount(p.own | p.opp);
  if (bits::movesOf(p.own, p.opp) == 0) return;  // keep to positions with a move
  // Entries left by an earlier position must not influence this one; otherwise the samples would
  // depend on which thread took which position.
  search.clearTable();
  if (empties <= o.endgameMax) {
    // The solved margin is converted to evaluation points so that it can be subtracted from the
    // shallow values.
    const int exact = pointsOfMargin(search.solve(p.own, p.opp).score);
    // Depth 0 is the static evaluation. The cap at empties - 1 keeps the shallow search short of a
    // full solve: with 6 empties d goes no further than 5.
    for (int d = 0; d <= std::min(std::min(o.maxShallow, kEndgameFittedShallow), empties - 1); ++d) {
      const int v = d == 0 ? search.evaluate(p.own, p.opp)
                           : search.search(p.own, p.opp, d, kNoSelectivity, -kSearchInfinity, kSearchInfinity).score;
      out.push_back({empties, d, empties, v, exact, true});
    }
    return;
  }
  std::vector<int> values;
  int hint = -1;
  values.push_back(search.evaluate(p.own, p.opp));
  // values[d] must be the value at depth d, so depths are pushed in order without gaps, after the
  // static evaluation at index 0. Each search gets the previous depth's best move as a hint.
  for (int d = 1; d <= std::min(o.maxDepth, empties - 1); ++d) {
    const PhasedSearch::Result r =
        search.search(p.own, p.opp, d, kNoSelectivity, -kSearchInfinity, kSearchInfinity, hint);
    hint = r.move;
    values.push_back(r.score);
  }
  // Both halves of a pair come from the searches already made. With 30 empties and maxDepth 10,
  // values has 11 entries and deep runs from 3 to 10, giving eight pairs.
  for (int deep = 3; deep < static_cast<int>(values.size()); ++deep) {
    const int shallow = probCutShallowDepth(deep);
    out.push_back({empties, shallow, deep, values[static_cast<size_t>(shallow)],
                   values[static_cast<size_t>(deep)], false});
  }
}

// Solves the normal equations of a weighted least-squares fit of y on the
// columns of x (a constant column included by the caller).
template <size_t N>
std::array<double, N> leastSquares(const std::vector<std::array<double, N>>& x,
                                   const std::vector<double>& y, const std::vector<double>& w) {
  // The augmented matrix: X'WX in the first N columns and X'Wy in the last, reduced together
  // below.
  std::array<std::array<double, N + 1>, N> a{};
  for (size_t r = 0; r < x.size(); ++r) {
    for (size_t i = 0; i < N; ++i) {
      for (size_t j = 0; j < N; ++j) a[i][j] += w[r] * x[r][i] * x[r][j];
      a[i][N] += w[r] * x[r][i] * y[r];
    }
  }
  for (size_t i = 0; i < N; ++i) a[i][i] += 1e-9;  // a column that never varies stays solvable
  for (size_t c = 0; c < N; ++c) {
    // Taking the largest remaining entry as pivot keeps the factors at most 1 in size for the rows
    // below, which limits rounding error.
    size_t pivot = c;
    for (size_t r = c + 1; r < N; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    // Clears the column above the pivot as well as below it, so no back substitution is needed and
    // each unknown is a single division at the end.
    for (size_t r = 0; r < N; ++r) {
      if (r == c || a[c][c] == 0) continue;
      const double f = a[r][c] / a[c][c];
      for (size_t k = c; k <= N; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::array<double, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = a[i][i] != 0 ? a[i][N] / a[i][i] : 0;
  return out;
}

}  // namespace

std::vector<ProbCutSample> probCutSamples(const std::vector<ProbCutPosition>& positions,
                                          const ProbCutFitOptions& options) {
  std::vector<ProbCutSample> all;
  std::mutex mutex;
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  // Each thread has its own search and collects into its own vector, so the lock is taken only
  // once, for the final merge.
  auto worker = [&] {
    PhasedSearch search(18);
    search.setModel(phasedModel());
    std::vector<ProbCutSample> mine;
    for (size_t i = next++; i < positions.size(); i = next++) {
      samplePosition(search, positions[i], options, mine);
      const size_t d = ++done;
      if (d % 20 == 0) std::fprintf(stderr, "%zu of %zu positions\n", d, positions.size());
    }
    std::lock_guard lock(mutex);
    all.insert(all.end(), mine.begin(), mine.end());
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < std::max(1, options.jobs); ++j) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  // Threads finish in any order: sort for a reproducible fit.
  std::sort(all.begin(), all.end(), [](const ProbCutSample& a, const ProbCutSample& b) {
    // The comparison covers all six fields, so samples that tie are identical and their order
    // cannot matter.
    return std::tie(a.endgame, a.empties, a.deep, a.shallow, a.shallowValue, a.deepValue) <
           std::tie(b.endgame, b.empties, b.deep, b.shallow, b.shallowValue, b.deepValue);
  });
  return all;
}

ProbCutFit fitProbCut(const std::vector<ProbCutSample>& samples) {
  // Groups: (endgame, empties bucket of 2, shallow, deep).
  struct Group {
    // Running sums are enough to get the mean and deviation of a group in one pass, without
    // keeping its samples.
    double sum2 = 0;
    double sum = 0;
    int n = 0;
    double empties = 0;
  };
  std::map<std::tuple<bool, int, int, int>, Group> groups;
  for (const ProbCutSample& s : samples) {
    // An endgame pair's deep depth equals its empties, which would split the bucket again. Using 0
    // keeps positions with 14 and 15 empties together in bucket 7.
    Group& g = groups[{s.endgame, s.empties / 2, s.shallow, s.endgame ? 0 : s.deep}];
    const double r = s.deepValue - s.shallowValue;
    g.sum2 += r * r;
    g.sum += r;
    g.n += 1;
    g.empties += s.empties;
  }
  std::vector<std::array<double, 4>> midX;
  std::vector<double> midY, midW;
  std::vector<std::array<double, 3>> endX;
  std::vector<double> endY, endW;
  ProbCutFit fit;
  char line[160];
  for (const auto& [key, g] : groups) {
    // Too few samples give an unreliable deviation, so such a group is left out of both the table
    // and the fit.
    if (g.n < 8) continue;
    const auto& [endgame, bucket, shallow, deep] = key;
    const double mean = g.sum / g.n;
    // Mean square minus squared mean: differences of 2 and 6 give 20 - 16 = 4, so sigma is 2.
    // Rounding can push a zero variance slightly negative, hence the max.
    const double sigma = std::sqrt(std::max(0.0, g.sum2 / g.n - mean * mean));
    const double empties = g.empties / g.n;
    std::snprintf(line, sizeof line, "%s empties %5.1f shallow %2d deep %2d: n %5d bias %+6.2f sigma %6.2f\n",
                  endgame ? "endgame" : "midgame", empties, shallow, endgame ? static_cast<int>(empties) : deep, g.n, mean,
                  sigma);
    fit.table += line;
    if (endgame) {
      // The column order fixes the order of the fitted coefficients: empties, shallow, constant,
      // with deep before the constant in the midgame rows. Groups weigh in by their sample count.
      endX.push_back({empties, static_cast<double>(shallow), 1.0});
      endY.push_back(sigma);
      endW.push_back(g.n);
    } else {
      midX.push_back({empties, static_cast<double>(shallow), static_cast<double>(deep), 1.0});
      midY.push_back(sigma);
      midW.push_back(g.n);
    }
  }
  // The defaults remain for a stage that has no group large enough to fit.
  fit.errors = defaultProbCutErrors();
  if (!midX.empty()) fit.errors.midgame = leastSquares<4>(midX, midY, midW);
  if (!endX.empty()) fit.errors.endgame = leastSquares<3>(endX, endY, endW);
  return fit;
}

}  // namespace vantel::train
