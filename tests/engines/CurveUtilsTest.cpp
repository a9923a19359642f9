/*
 * Checks least-squares curve fits and the small matrix routines against samples whose coefficients
 * are known in advance. The fits take x and y samples and give their coefficients through
 * reference arguments. Mul and gs are then used together, one building the normal equations and
 * the other solving them. Bad input ends in one of three ways, depending on the routine: outputs
 * left alone, an exception, or false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engines/curve/CurveUtils.h"
#include "platform/rtl/Exceptions.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

constexpr double e = std::numbers::e;

TEST(CurveUtils, StraightLine) {
  struct Case {
    std::vector<double> X, Y;
    double A, B;
  };
  const Case cases[] = {
      {{1, 2, 3}, {2, 4, 6}, 2, 0},
      {{1, 2}, {5, 5}, 0, 5},
      {{0, 1, 2, 3}, {1, 3, 5, 7}, 2, 1},
  };
  for (const auto& c : cases) {
    // The start values match no expected result, so a fit that wrote nothing would fail.
    double A = -99, B = -99;
    GetLineFun(A, B, c.X, c.Y);
    EXPECT_NEAR(A, c.A, 1e-12);
    EXPECT_NEAR(B, c.B, 1e-12);
  }
  // a single sample, all x equal, all x zero, no samples: A and B stay
  const std::vector<std::vector<double>> degenerate = {{4}, {3, 3, 3}, {0, 0}, {}};
  for (const auto& x : degenerate) {
    double A = 7, B = 8;
    std::vector<double> y(x.size(), 1.0);
    GetLineFun(A, B, x, y);
    EXPECT_EQ(A, 7);
    EXPECT_EQ(B, 8);
  }
}

TEST(CurveUtils, QuadraticAndReciprocal) {
  double A = 0, B = 0, C = 0;
  // The samples are y = x^2 + 1. A belongs to the highest power here, but in GetInverse below A is
  // the constant.
  GetMultinomial(A, B, C, std::vector<double>{0, 1, 2}, std::vector<double>{1, 2, 5});
  EXPECT_NEAR(A, 1, 1e-12);
  EXPECT_NEAR(B, 0, 1e-12);
  EXPECT_NEAR(C, 1, 1e-12);

  // y = 2 + 3/x + 4/x^2
  std::vector<double> x = {1, 2, 4, 5}, y;
  for (double v : x) y.push_back(2 + 3 / v + 4 / (v * v));
  GetInverse(A, B, C, x, y);
  EXPECT_NEAR(A, 2, 1e-9);
  EXPECT_NEAR(B, 3, 1e-9);
  EXPECT_NEAR(C, 4, 1e-9);

  EXPECT_THROW(GetInverse(A, B, C, std::vector<double>{1, 0}, std::vector<double>{1, 2}), EZeroDivide);
  // No samples raise an error here, whereas GetLineFun returns quietly and keeps A and B.
  EXPECT_THROW(GetMultinomial(A, B, C, std::vector<double>{}, std::vector<double>{}), EZeroDivide);
  EXPECT_THROW(GetLineFun(A, B, std::vector<double>{1, 2}, std::vector<double>{1}), EInvalidArgument);
}

TEST(CurveUtils, ExponentialAndPower) {
  double A = 0, B = 0;
  // GetPower fits y = A*e^(B*x), and GetExp below fits y = A*x^B: 3*1^2 = 3 and 3*2^2 = 12.
  GetPower(A, B, std::vector<double>{0, 1}, std::vector<double>{1, e});
  EXPECT_NEAR(A, 1, 1e-12);
  EXPECT_NEAR(B, 1, 1e-12);
  // With all y negative the sign must end up in A, since a negative y has no real logarithm.
  GetPower(A, B, std::vector<double>{0, 1}, std::vector<double>{-1, -e});
  EXPECT_NEAR(A, -1, 1e-12);
  EXPECT_NEAR(B, 1, 1e-12);
  GetExp(A, B, std::vector<double>{1, 2}, std::vector<double>{3, 12});
  EXPECT_NEAR(A, 3, 1e-12);
  EXPECT_NEAR(B, 2, 1e-12);
}

TEST(CurveUtils, NormalEquationsAndElimination) {
  // fit y = 1 + 2x through exact samples by least squares
  const std::vector<double> a = {1, 0, 1, 1, 1, 2, 1, 3}, b = {1, 3, 5, 7};
  std::vector<double> c(4), d(2), x(2);
  // Each row of a is (1, x). c becomes a'a, with 4 samples, sum of x 6 and sum of x^2 14. d
  // becomes a'b, with 1+3+5+7 = 16 and 0+3+10+21 = 34.
  Mul(4, 2, a, b, c, d);
  EXPECT_EQ(c, (std::vector<double>{4, 6, 6, 14}));
  EXPECT_EQ(d, (std::vector<double>{16, 34}));
  EXPECT_TRUE(gs(2, c, d, x));
  EXPECT_NEAR(x[0], 1, 1e-12);
  EXPECT_NEAR(x[1], 2, 1e-12);
  EXPECT_EQ(c, (std::vector<double>{4, 6, 6, 14}));  // the caller's system is kept

  // pivoting: a zero in the first pivot position
  const std::vector<double> m = {0, 2, 1, 3, 1, 1, 2, 0, 4}, rhs = {5, 6, 12};
  std::vector<double> y(3);
  EXPECT_TRUE(gs(3, m, rhs, y));
  // The solution is not in whole numbers, so it is put back into each row and compared with rhs.
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[r * 3] * y[0] + m[r * 3 + 1] * y[1] + m[r * 3 + 2] * y[2], rhs[r], 1e-12);

  const std::vector<std::vector<double>> singular = {{1, 2, 2, 4}, {0, 0, 0, 0}, {1, 1, 0, 0}};
  for (const auto& s : singular) EXPECT_FALSE(gs(2, s, std::vector<double>{1, 2}, x));
  EXPECT_THROW(gs(3, std::vector<double>{1, 2}, rhs, y), EInvalidArgument);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
