/*
 * Fits curves to sample pairs by least squares, and builds and solves systems of linear equations.
 * GetLineFun and GetMultinomial sum powers and products of the samples in one pass, then solve the
 * normal equations in closed form. The other fits transform the samples first: GetInverse hands
 * 1/x to GetMultinomial, while GetPower and GetExp hand logarithms to GetLineFun and turn the line
 * back into a curve. Mul and gs are separate from the fits; the C and D that Mul fills have the
 * shape gs takes as its A and B, with N equal to Mul's M.
 */
#include "engines/curve/CurveUtils.h"

#include <cmath>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace kelbox {

namespace {

// A division that the fits treat as failed: by zero, or one whose result is
// not a finite number (overflow, or an operand that already was not).
bool TryDivide(double num, double den, double& result) {
  if (den == 0) return false;
  double q = num / den;
  if (!std::isfinite(q)) return false;
  result = q;
  return true;
}

double Divide(double num, double den) {
  if (den == 0) throw EZeroDivide("Floating point division by zero");
  return num / den;
}

void CheckSamples(std::span<const double> X, std::span<const double> Y) {
  if (Y.size() < X.size()) throw EInvalidArgument("Fewer y samples than x samples");
}

void CheckLength(std::span<const double> a, int64_t need) {
  if (need < 0 || static_cast<int64_t>(a.size()) < need) throw EInvalidArgument("Array too short for the dimensions");
}

}  // namespace

void GetLineFun(double& A, double& B, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  double n = static_cast<double>(X.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < X.size(); ++i) {
    sx += X[i];
    sy += Y[i];
    sxx += X[i] * X[i];
    sxy += X[i] * Y[i];
  }
  // The intercept comes first because the slope is derived from it. For (1,3) and (2,5) the sums
  // are sx=3, sy=8, sxx=5, sxy=13, so b = (39-40)/(9-10) = 1 and a = (13-3)/5 = 2.
  double b;
  if (!TryDivide(sxy * sx - sy * sxx, sx * sx - n * sxx, b)) return;
  B = b;
  double a;
  if (!TryDivide(sxy - sx * b, sxx, a)) return;
  A = a;
}

void GetMultinomial(double& A, double& B, double& C, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  double n = static_cast<double>(X.size());
  double sx = 0, sx2 = 0, sx3 = 0, sx4 = 0, sy = 0, sxy = 0, sx2y = 0;
  for (size_t i = 0; i < X.size(); ++i) {
    double x = X[i], x2 = x * x;
    sx += x;
    sx2 += x2;
    sx3 += x2 * x;
    sx4 += x2 * x2;
    sy += Y[i];
    sxy += x * Y[i];
    sx2y += x2 * Y[i];
  }
  // Eliminating A from the three normal equations leaves p1*B + p2*C = p3 and p4*B + p5*C = p6,
  // which are solved for C, then B.
  double p1 = sx * sx3 - sx2 * sx2, p2 = sx * sx4 - sx2 * sx3, p3 = sx2y * sx - sxy * sx2;
  double p4 = n * sx2 - sx * sx, p5 = n * sx3 - sx2 * sx, p6 = n * sxy - sy * sx;
  double c, b;
  if (TryDivide(p1 * p6 - p3 * p4, p1 * p5 - p2 * p4, c)) {
    C = c;
    if (TryDivide(p3 - p2 * c, p1, b)) B = b;
  }
  // Uses the parameters, not c and b: after a failed division the caller's incoming B or C enters
  // A, so both must be initialised before the call.
  A = Divide(sy - sx2 * C - sx * B, n);
}

void GetInverse(double& A, double& B, double& C, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  std::vector<double> inv(X.size());
  // All reciprocals are taken before the fit, so an x of 0 raises with A, B and C untouched.
  for (size_t i = 0; i < X.size(); ++i) inv[i] = Divide(1.0, X[i]);
  GetMultinomial(A, B, C, inv, Y);
}

void GetPower(double& A, double& B, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  std::vector<double> lny(X.size());
  for (size_t i = 0; i < X.size(); ++i) lny[i] = std::log(std::fabs(Y[i]));
  // ln|y| = B*x + ln A, so the slope is B and e^intercept is A. A fit that fails outright leaves
  // both 0, giving B = 0 and A = 1.
  double s = 0, t = 0;
  GetLineFun(s, t, X, lny);
  B = s;
  A = std::exp(t);
  if (!X.empty() && Y[0] < 0) A = -A;
}

void GetExp(double& A, double& B, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  std::vector<double> lnx(X.size()), lny(X.size());
  for (size_t i = 0; i < X.size(); ++i) {
    lnx[i] = std::log(std::fabs(X[i]));
    lny[i] = std::log(std::fabs(Y[i]));
  }
  double s = 0, t = 0;
  GetLineFun(s, t, lnx, lny);
  B = s;
  A = std::exp(t);
}

void Mul(int32_t N, int32_t M, std::span<const double> A, std::span<const double> B, std::span<double> C,
         std::span<double> D) {
  if (N < 0 || M < 0) throw EInvalidArgument("Negative matrix dimension");
  CheckLength(A, int64_t{N} * M);
  CheckLength(B, N);
  if (static_cast<int64_t>(C.size()) < int64_t{M} * M || static_cast<int64_t>(D.size()) < M)
    throw EInvalidArgument("Array too short for the dimensions");
  for (int32_t i = 0; i < M; ++i) {
    for (int32_t j = 0; j < M; ++j) {
      double sum = 0;
      // Inputs are still being read while C and D are filled, so the outputs must not overlap A or
      // B.
      for (int32_t k = 0; k < N; ++k) sum += A[size_t(k) * M + i] * A[size_t(k) * M + j];
      C[size_t(i) * M + j] = sum;
    }
    double sum = 0;
    for (int32_t k = 0; k < N; ++k) sum += A[size_t(k) * M + i] * B[k];
    D[i] = sum;
  }
}

bool gs(int32_t N, std::span<const double> A, std::span<const double> B, std::span<double> X) {
  if (N < 0) return false;
  CheckLength(A, int64_t{N} * N);
  CheckLength(B, N);
  if (static_cast<int64_t>(X.size()) < N) throw EInvalidArgument("Array too short for the dimensions");
  if (N == 0) return true;
  // Work on copies: the caller's system stays as it was.
  std::vector<double> a(A.begin(), A.begin() + size_t(N) * N), b(B.begin(), B.begin() + N);
  // Pivoting swaps entries of this index instead of moving matrix rows; a and b must therefore
  // always be reached through row[].
  std::vector<int32_t> row(N);
  for (int32_t i = 0; i < N; ++i) row[i] = i;
  auto at = [&](int32_t r, int32_t c) -> double& { return a[size_t(r) * N + c]; };

  for (int32_t k = 0; k < N; ++k) {
    int32_t best = k;
    for (int32_t i = k + 1; i < N; ++i)
      if (std::fabs(at(row[i], k)) > std::fabs(at(row[best], k))) best = i;
    // A zero pivot leaves a division by zero ahead: the system is singular.
    if (at(row[best], k) == 0 || !std::isfinite(at(row[best], k))) return false;
    std::swap(row[k], row[best]);
    int32_t p = row[k];
    for (int32_t r = k + 1; r < N; ++r) {
      int32_t q = row[r];
      double f = -at(q, k) / at(p, k);
      // This column is finished for row q, and back substitution reads only the diagonal and the
      // entries right of it.
      at(q, k) = f;
      for (int32_t j = k + 1; j < N; ++j) at(q, j) += f * at(p, j);
      b[q] += f * b[p];
    }
  }
  for (int32_t i = N - 1; i >= 0; --i) {
    int32_t p = row[i];
    double sum = b[p];
    for (int32_t j = i + 1; j < N; ++j) sum -= at(p, j) * X[j];
    double x;
    // Solved from the last unknown up, so on failure here X already holds the later entries.
    if (!TryDivide(sum, at(p, i), x)) return false;
    X[i] = x;
  }
  return true;
}

}  // namespace kelbox
