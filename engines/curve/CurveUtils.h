// Least-squares curve fits over paired samples (x, y), a normal-equation
// builder and a Gaussian-elimination solver. The loops run over the entries
// of X; Y must hold at least as many.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <span>

namespace kelbox {

// y = A*x + B. When a division fails (fewer than two distinct x, all x 0)
// the routine returns quietly: B is written only when its division
// succeeds, A only when both do.
KELBOX_API void GetLineFun(double& A, double& B, std::span<const double> X, std::span<const double> Y);

// y = A + B*x + C*x^2. B and C stay as they were when their divisions
// fail; no samples at all raise EZeroDivide.
KELBOX_API void GetMultinomial(double& A, double& B, double& C, std::span<const double> X, std::span<const double> Y);

// y = A + B/x + C/x^2; an x of 0 raises EZeroDivide.
KELBOX_API void GetInverse(double& A, double& B, double& C, std::span<const double> X, std::span<const double> Y);

// y = A*e^(B*x), fitted on ln|y|; A takes the sign of the first y.
KELBOX_API void GetPower(double& A, double& B, std::span<const double> X, std::span<const double> Y);

// y = A*x^B, fitted on ln|x| and ln|y|.
KELBOX_API void GetExp(double& A, double& B, std::span<const double> X, std::span<const double> Y);

// From the N x M matrix A (row-major) and the N-vector B builds C = A'A
// (M x M) and D = A'B (M entries).
KELBOX_API void Mul(int32_t N, int32_t M, std::span<const double> A, std::span<const double> B, std::span<double> C,
                    std::span<double> D);

// Solves the N x N system A*X = B with partial pivoting. False when the
// matrix is singular or the solution overflows. A and B are left as they
// were.
KELBOX_API bool gs(int32_t N, std::span<const double> A, std::span<const double> B, std::span<double> X);

}  // namespace kelbox
