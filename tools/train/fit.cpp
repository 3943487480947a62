// Conjugate-gradient least squares over the sparse design matrix.
#include "tools/train/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/board/position.h"
#include "tools/train/bitboard.h"

namespace vantel::train {

// Builds the sparse design matrix row by row and solves for the parameters that best reproduce the
// labels. addRecord appends a row's references, its end offset and its target together, so
// rowStart always has one entry more than there are rows. fitParameters prepares the right-hand
// side and the preconditioner, then alternates conjugate gradient solves with pinning of
// parameters that exceed their limits. Targets are in evaluation points, 3.2 per disc, and
// rmsErrorDiscs divides by the same factor to report discs.
void addRecord(const ParameterSpace& space, const TrainRecord& record, DesignMatrix& m) {
  const Position p = positionOfRecord(record);
  space.features(p, m.refs);
  m.rowStart.push_back(m.refs.size());
  m.target.push_back(3.2f * static_cast<float>(record.margin));
}

namespace {

// out = (A^T A + lambda I) v
void normalProduct(const DesignMatrix& m, const std::vector<double>& v, double lambda,
                   std::vector<double>& out) {
  // `out` must already have the size of `v` and be a different vector, because it is overwritten
  // before `v` is read again.
  for (size_t j = 0; j < v.size(); ++j) out[j] = lambda * v[j];
  for (size_t r = 0; r < m.rows(); ++r) {
    // Each row is first multiplied by v, and the result is then spread back over the same columns.
    // A^T A is never formed, so the cost grows with the number of references, not with the square
    // of the parameter count.
    double t = 0;
    for (uint64_t k = m.rowStart[r]; k < m.rowStart[r + 1]; ++k)
      t += m.refs[k].coefficient * v[m.refs[k].param];
    for (uint64_t k = m.rowStart[r]; k < m.rowStart[r + 1]; ++k)
      out[m.refs[k].param] += m.refs[k].coefficient * t;
  }
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

namespace {

// Conjugate gradients on the normal equations over the parameters that are
// not pinned; pinned ones keep their value in `w`.
void conjugateGradients(const DesignMatrix& m, const FitOptions& options,
                        const std::vector<double>& aty, const std::vector<double>& diag,
                        const std::vector<bool>& pinned, std::vector<double>& w) {
  size_t n = w.size();
  std::vector<double> q(n);
  // The starting residual uses the whole of `w`, pinned values included, so the free parameters
  // are solved around what the pinned ones already contribute. Residual and direction stay zero at
  // pinned places, which keeps those values fixed.
  normalProduct(m, w, options.lambda, q);
  std::vector<double> res(n, 0.0), z(n, 0.0), dir(n);
  for (size_t i = 0; i < n; ++i) {
    if (pinned[i]) continue;
    res[i] = aty[i] - q[i];
    z[i] = res[i] / diag[i];
  }
  dir = z;
  double rz = dot(res, z);
  // rz is the preconditioned squared residual. Stopping once it is tiny also avoids dividing by
  // zero when the start is already the solution.
  for (int it = 0; it < options.iterations && rz > 1e-12; ++it) {
    normalProduct(m, dir, options.lambda, q);
    for (size_t i = 0; i < n; ++i)
      if (pinned[i]) q[i] = 0;
    double alpha = rz / dot(dir, q);
    for (size_t i = 0; i < n; ++i) {
      if (pinned[i]) continue;
      w[i] += alpha * dir[i];
      res[i] -= alpha * q[i];
      z[i] = res[i] / diag[i];
    }
    double rzNew = dot(res, z);
    double beta = rzNew / rz;
    rz = rzNew;
    for (size_t i = 0; i < n; ++i) dir[i] = pinned[i] ? 0.0 : z[i] + beta * dir[i];
    if (options.verbose && (it % 20 == 19)) {
      std::vector<float> wf(w.begin(), w.end());
      std::fprintf(stderr, "  iteration %d: rms %.3f discs\n", it + 1, rmsErrorDiscs(m, wf));
    }
  }
}

}  // namespace

std::vector<float> fitParameters(const ParameterSpace& space, const DesignMatrix& m,
                                 const FitOptions& options, const std::vector<float>& initial) {
  size_t n = space.parameterCount();
  std::vector<double> w(n, 0.0);
  // A vector of another size is silently ignored and the fit starts from zero.
  if (initial.size() == n)
    for (size_t i = 0; i < n; ++i) w[i] = initial[i];
  std::vector<double> aty(n, 0.0);
  for (size_t r = 0; r < m.rows(); ++r)
    for (uint64_t k = m.rowStart[r]; k < m.rowStart[r + 1]; ++k)
      aty[m.refs[k].param] += m.refs[k].coefficient * static_cast<double>(m.target[r]);
  // Jacobi preconditioner: the diagonal of A^T A + lambda. Pattern entries
  // are seen with very different frequencies, which plain conjugate
  // gradients converge on slowly.
  std::vector<double> diag(n, options.lambda);
  for (size_t r = 0; r < m.rows(); ++r)
    for (uint64_t k = m.rowStart[r]; k < m.rowStart[r + 1]; ++k)
      diag[m.refs[k].param] += static_cast<double>(m.refs[k].coefficient) * m.refs[k].coefficient;
  for (double& d : diag)
    if (d <= 0) d = 1;  // a parameter no position uses and no regularisation
  std::vector<bool> pinned(n, false);
  const bool bounded = options.bounds.size() == n;
  // Each pass continues from the current `w`, and a pinned parameter is not released again. With
  // boundPasses = 4 there are at most five solves, since the check for the last pass comes after
  // the solve; with 0 there is one solve followed by the clamp.
  for (int pass = 0;; ++pass) {
    conjugateGradients(m, options, aty, diag, pinned, w);
    if (!bounded || pass >= options.boundPasses) break;
    size_t newlyPinned = 0;
    for (size_t i = 0; i < n; ++i) {
      double limit = options.bounds[i];
      if (!pinned[i] && std::fabs(w[i]) > limit) {
        // The parameter moves to the limit on its own side before the next solve, so that solve
        // sees the value the byte can hold. Infinite limits never trigger this.
        w[i] = w[i] > 0 ? limit : -limit;
        pinned[i] = true;
        ++newlyPinned;
      }
    }
    if (options.verbose)
      std::fprintf(stderr, "  pass %d: %zu parameters pinned at their limit\n", pass + 1,
                   newlyPinned);
    if (newlyPinned == 0) break;
  }
  // Whatever is still outside its limit after the last pass is clamped, as
  // the byte image would.
  if (bounded)
    for (size_t i = 0; i < n; ++i)
      w[i] = std::clamp(w[i], -static_cast<double>(options.bounds[i]),
                        static_cast<double>(options.bounds[i]));
  return std::vector<float>(w.begin(), w.end());
}

double rmsErrorDiscs(const DesignMatrix& m, const std::vector<float>& params) {
  // An empty matrix gives 0, so a zero error can also mean that there was nothing to measure.
  if (m.rows() == 0) return 0;
  double sum = 0;
  for (size_t r = 0; r < m.rows(); ++r) {
    double t = 0;
    for (uint64_t k = m.rowStart[r]; k < m.rowStart[r + 1]; ++k)
      t += m.refs[k].coefficient * params[m.refs[k].param];
    double e = (t - m.target[r]) / 3.2;
    sum += e * e;
  }
  return std::sqrt(sum / static_cast<double>(m.rows()));
}

}  // namespace vantel::train
