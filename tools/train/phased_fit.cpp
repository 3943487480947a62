/*
 * Turns training records into sparse rows of active parameter indices and fits one weight vector
 * per phase, stored as 16-bit integers in units of 1/64 disc. fitPhased builds the rows once; its
 * threads then only read them while each walks a run of consecutive phases through fitPhase,
 * carrying the solution along as the next starting point. The rows must be complete before that
 * starts, which the joins in buildRows ensure. phasedErrors stands apart: it scores records with a
 * finished model and sums the errors by number of empty squares.
 */
#include "tools/train/phased_fit.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/board/position.h"

namespace vantel::train {

namespace {

// A sparse design matrix: row k has ones at the `stride` indices that begin at active[k * stride],
// so multiplying it by a vector is just a sum of looked-up entries.
struct Rows {
  int stride = 0;
  std::vector<uint32_t> active;  // stride per row
  std::vector<float> target;     // discs, mover's view
  std::vector<float> weight;
  std::array<std::vector<uint32_t>, 61> byEmpties;
};

// The row length is the same for all records of one feature set, which lets the rows lie in one
// flat array. It has to match what phasedActiveParameters writes, because buildRows copies exactly
// this many entries.
int activeCount(uint32_t features) {
  return kPhasedInstanceCount + ((features & kPhasedFeatureMobility) ? 2 : 0) +
         ((features & kPhasedFeatureDiscs) ? 1 : 0) + ((features & kPhasedFeatureBias) ? 1 : 0);
}

Rows buildRows(const std::vector<TrainRecord>& records, const PhasedFitOptions& options) {
  Rows rows;
  rows.stride = activeCount(options.features);
  rows.active.resize(records.size() * static_cast<size_t>(rows.stride));
  rows.target.resize(records.size());
  rows.weight.resize(records.size());
  std::atomic<size_t> next{0};
  // Threads claim blocks of 4096 records from the shared counter and write only to the slots of
  // those records, so the presized vectors need no lock. With 10000 records the claims start at 0,
  // 4096 and 8192, and the last one is cut to 1808 records.
  auto work = [&] {
    std::array<uint32_t, kPhasedMaxActive> active{};
    for (size_t i; (i = next.fetch_add(4096)) < records.size();) {
      for (size_t k = i; k < std::min(records.size(), i + 4096); ++k) {
        const TrainRecord& r = records[k];
        const bool white = r.sideToMove == kWhite;
        const uint64_t own = white ? r.white : r.black;
        const uint64_t opp = white ? r.black : r.white;
        phasedActiveParameters(own, opp, options.features, active);
        std::copy_n(active.begin(), rows.stride, rows.active.begin() + static_cast<ptrdiff_t>(k * static_cast<size_t>(rows.stride)));
        // The label is White's margin, while own and opp are the mover's view, so it is negated
        // for Black: +6 becomes -6.
        rows.target[k] = static_cast<float>(white ? r.margin : -r.margin);
        rows.weight[k] = static_cast<float>(r.exact ? options.exactWeight : 1.0);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < std::max(1, options.threads); ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  // The buckets grow by push_back, which threads could not share, so this waits for the joins. Row
  // numbers end up ascending in each bucket whatever the thread count.
  for (size_t k = 0; k < records.size(); ++k) {
    const int empties = 64 - std::popcount(records[k].black | records[k].white);
    // Rows with more than 60 empties get no bucket and therefore take no part in a fit.
    if (empties >= 0 && empties <= 60) rows.byEmpties[static_cast<size_t>(empties)].push_back(static_cast<uint32_t>(k));
  }
  return rows;
}

// One phase: rows of empties [lo, hi] and their neighbours.
// `x` holds the starting point (a neighbouring phase's solution, which is
// close) and receives the solution.
void fitPhase(const Rows& rows, const PhasedFitOptions& options, int lo, int hi, std::vector<double>& x,
              int16_t* out, double& rms) {
  const size_t n = phasedParameterCount();
  struct Row {
    uint32_t index;
    float weight;
  };
  std::vector<Row> used;
  // Three weights give a reach of 2, so a phase of 20 empties also draws on 18, 19, 21 and 22. At
  // least one weight is required, since distance 0 reads the first.
  const int reach = static_cast<int>(options.neighbourWeights.size()) - 1;
  for (int e = std::max(0, lo - reach); e <= std::min(60, hi + reach); ++e) {
    const int distance = e < lo ? lo - e : e > hi ? e - hi : 0;
    const float w = static_cast<float>(options.neighbourWeights[static_cast<size_t>(distance)]);
    if (w <= 0) continue;
    for (uint32_t k : rows.byEmpties[static_cast<size_t>(e)]) used.push_back({k, w * rows.weight[k]});
  }
  const int stride = rows.stride;
  auto rowParams = [&](uint32_t k) { return rows.active.data() + static_cast<size_t>(k) * static_cast<size_t>(stride); };

  // r = b - (A'WA + lambda I) x for the starting x.
  std::vector<double> r(n, 0.0), z(n), p(n), q(n), diag(n, options.lambda);
  // The starting residual is built in two parts: the ridge term here, then A'W(target - Ax) in the
  // loop below. Both matter because x is usually not zero on entry.
  for (size_t i = 0; i < n; ++i) r[i] = -options.lambda * x[i];
  for (const Row& row : used) {
    const uint32_t* a = rowParams(row.index);
    double v = 0;
    for (int j = 0; j < stride; ++j) v += x[a[j]];
    const double wResidual = row.weight * (rows.target[row.index] - v);
    for (int j = 0; j < stride; ++j) {
      r[a[j]] += wResidual;
      // The entries of A are ones, so a row adds just its weight to the diagonal. For a parameter
      // that no row touches, lambda is the whole diagonal, so it must be positive for the
      // divisions by diag.
      diag[a[j]] += row.weight;
    }
  }
  for (size_t i = 0; i < n; ++i) z[i] = r[i] / diag[i];
  p = z;
  double rz = 0;
  for (size_t i = 0; i < n; ++i) rz += r[i] * z[i];
  // The bound on rz also keeps the later division rzNew / rz away from zero.
  for (int iteration = 0; iteration < options.iterations && rz > 1e-12; ++iteration) {
    std::fill(q.begin(), q.end(), 0.0);
    // Computes q = A'W(Ap) row by row without ever forming the n by n matrix: gather the dot
    // product, then scatter it back to the same indices.
    for (const Row& row : used) {
      const uint32_t* a = rowParams(row.index);
      double dot = 0;
      for (int j = 0; j < stride; ++j) dot += p[a[j]];
      dot *= row.weight;
      for (int j = 0; j < stride; ++j) q[a[j]] += dot;
    }
    double pq = 0;
    for (size_t i = 0; i < n; ++i) {
      q[i] += options.lambda * p[i];
      pq += p[i] * q[i];
    }
    // With a positive definite matrix this happens only when p has vanished; stopping keeps x at
    // its last value and avoids dividing by zero.
    if (pq <= 0) break;
    const double alpha = rz / pq;
    double rzNew = 0;
    for (size_t i = 0; i < n; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * q[i];
      z[i] = r[i] / diag[i];
      rzNew += r[i] * z[i];
    }
    const double beta = rzNew / rz;
    rz = rzNew;
    for (size_t i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
  }
  // A weight of 1.5 discs is stored as 96, and the clamp limits weights to about 512 discs either
  // way. x itself stays unrounded for the next phase.
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<int16_t>(std::clamp(std::lround(x[i] * 64.0), -32767L, 32767L));
  // Training rms of the phase's own rows, with the rounded weights.
  double sq = 0;
  long count = 0;
  for (int e = lo; e <= hi; ++e)
    for (uint32_t k : rows.byEmpties[static_cast<size_t>(e)]) {
      const uint32_t* a = rowParams(k);
      double v = 0;
      for (int j = 0; j < stride; ++j) v += out[a[j]];
      const double d = v / 64.0 - rows.target[k];
      sq += d * d;
      ++count;
    }
  rms = count ? std::sqrt(sq / static_cast<double>(count)) : 0;
}

}  // namespace

PhasedWeights fitPhased(const std::vector<TrainRecord>& records, const PhasedFitOptions& options) {
  PhasedWeights w;
  w.phaseWidth = options.phaseWidth;
  // Rounds 61 / phaseWidth up: width 1 gives 61 phases, width 4 gives 16, the last holding only 60
  // empties.
  w.phaseCount = (60 + options.phaseWidth) / options.phaseWidth;  // phases cover empties 0..60
  w.features = options.features;
  w.parameters.assign(static_cast<size_t>(w.phaseCount) * phasedParameterCount(), 0);
  const Rows rows = buildRows(records, options);
  std::mutex printMutex;
  // Each thread fits a run of consecutive phases, each phase starting from
  // the solution of the one before it.
  const int threads = std::clamp(options.threads, 1, w.phaseCount);
  auto work = [&](int first, int last) {
    // The first phase of each run starts from zero, so the thread count decides which phases start
    // cold and, with limited iterations, can shift the weights slightly.
    std::vector<double> x(phasedParameterCount(), 0.0);
    for (int phase = first; phase <= last; ++phase) {
      const int lo = phase * w.phaseWidth;
      const int hi = phase == w.phaseCount - 1 ? 60 : lo + w.phaseWidth - 1;
      double rms = 0;
      fitPhase(rows, options, lo, hi, x, w.phase(phase), rms);
      if (options.verbose) {
        std::lock_guard<std::mutex> lock(printMutex);
        std::fprintf(stderr, "phase %d (empties %d-%d): training rms %.3f discs\n", phase, lo, hi, rms);
      }
    }
  };
  std::vector<std::thread> pool;
  // Splits the phases into adjoining runs: 61 phases on 2 threads become 0..29 and 30..60. The
  // clamp above keeps a run from being empty.
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(work, t * w.phaseCount / threads, (t + 1) * w.phaseCount / threads - 1);
  for (auto& t : pool) t.join();
  return w;
}

std::vector<EmptiesError> phasedErrors(const PhasedModel& model, const std::vector<TrainRecord>& records) {
  std::vector<EmptiesError> out(61);
  for (const TrainRecord& r : records) {
    const Position p = positionOfRecord(r);
    // 0.3125 is 5/16, so a score of 32 points reads as 10 discs. It is compared with the margin
    // unflipped, that is, from White's side.
    const double discs = phasedScore(model, p) * 0.3125;
    EmptiesError& e = out[static_cast<size_t>(64 - p.discs)];
    e.count += 1;
    e.absSum += std::fabs(discs - r.margin);
    // Predictions within half a disc of zero count as a draw: 0.4 agrees with a margin of 0 but
    // not with 2.
    const int s1 = discs > 0.5 ? 1 : discs < -0.5 ? -1 : 0;
    const int s2 = r.margin > 0 ? 1 : r.margin < 0 ? -1 : 0;
    if (s1 == s2) e.signAgree += 1;
  }
  return out;
}

}  // namespace vantel::train
