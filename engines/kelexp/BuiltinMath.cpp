// Numeric built-ins. Arguments are read with num(); out-of-range arguments
// give 0 as each function states, while integer work that cannot be done
// (a divisor of 0, a result too large) raises.
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <random>

#include "engines/kelexp/ExpBuiltins.h"
#include "engines/kelexp/ExpSupport.h"
#include "platform/rtl/DivByZero.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::kelexp {

namespace {

using Args = std::vector<Variant>;
constexpr double kPi = std::numbers::pi;

double N0(const Args& a) { return Num(a[0]); }
Variant Real(double v) { return Variant(v); }
// An integer result as a 32-bit integer while it fits, else as a real.
Variant Whole(double v) {
  // The range is tested before the cast, since casting a double that does not fit is undefined.
  // 12! = 479001600 comes back as an integer, 13! = 6227020800 as a real; NaN fails the test and
  // stays real.
  if (v >= -2147483648.0 && v <= 2147483647.0) return Variant(static_cast<int32_t>(v));
  return Variant(v);
}
// False for NaN, so the functions guarded by it answer 0 for NaN as well as for values outside the
// range.
bool Within(double x, double lo, double hi) { return x >= lo && x <= hi; }

// n! for n = trunc(x) in floating point; 1 for n <= 1; nullopt when n!
// does not fit a double.
std::optional<double> FactOf(double x) {
  if (!(x >= 2)) return 1.0;  // NaN included
  // 170! is the largest factorial a double holds. Testing x before truncation still lets 170.9
  // through as 170.
  if (x >= 171) return std::nullopt;
  double n = std::trunc(x), r = 1;
  for (double i = 2; i <= n; ++i) r *= i;
  return r;
}

// Draws from 0 to n-1, with one engine seeded on first use and shared by RAND and RANDBETWEEN.
int32_t RandomBelow(int64_t n) {
  static std::mt19937_64 engine{std::random_device{}()};
  if (n <= 0) return 0;
  return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(0, n - 1)(engine));
}

Variant Pi(const Args&) { return Real(kPi); }
Variant Abs(const Args& a) { return Real(std::fabs(N0(a))); }
Variant Power(const Args& a) { return Real(std::pow(N0(a), Num(a[1]))); }
Variant Ceiling(const Args& a) {
  double x = N0(a);
  // The bounds apply to x before rounding: -2147483648.5 passes because it rounds up to
  // -2147483648, which still fits. NaN fails both comparisons and gives 0.
  if (x < 2147483647.0 && x > -2147483649.0) return Variant(static_cast<int32_t>(std::ceil(x)));
  return Variant(0);
}
Variant Floor(const Args& a) {
  double x = N0(a);
  if (std::fabs(x) <= 2147483647.0) return Variant(static_cast<int32_t>(std::floor(x)));
  return Variant(0);
}

Variant Fact(const Args& a) {
  auto r = FactOf(N0(a));
  // OutOfRange has to leave by throwing, because *r is read right after it.
  if (!r) OutOfRange("FACT");
  return Whole(*r);
}

Variant FactDouble(const Args& a) {
  double x = N0(a);
  if (!(x >= 2)) return Variant(1);
  double n = std::trunc(x), r = 1;
  // Multiplies every second number down: 7 gives 7*5*3 = 105, 8 gives 8*6*4*2 = 384. The overflow
  // test must stay inside the loop: for a huge n, subtracting 2 no longer changes i, and only the
  // raise ends the loop.
  for (double i = n; i > 1; i -= 2) {
    r *= i;
    if (!std::isfinite(r)) OutOfRange("FACTDOUBLE");
  }
  return Whole(r);
}

Variant Combin(const Args& a) {
  double n = N0(a), k = Num(a[1]);
  auto fn = FactOf(n), fk = FactOf(k), fnk = FactOf(n - k);
  if (fn && fk && fnk) return Real(*fn / (*fk * *fnk));
  // Past 170! the factorials do not fit, but n over k may: multiply it out.
  int64_t tn = TruncInt64(n, "COMBIN"), tk = TruncInt64(k, "COMBIN"), tnk = TruncInt64(n - k, "COMBIN");
  // The three values were truncated separately and may disagree: n = 200.5 and k = 1.7 give 200, 1
  // and 198, which do not add up, so the call is refused. A negative k or a k above n is refused
  // here too.
  if (tk < 0 || tnk < 0 || tk + tnk != tn) OutOfRange("COMBIN");
  // n over k equals n over n-k, so the smaller one sets the number of steps.
  int64_t m = std::min(tk, tnk);
  double r = 1;
  for (int64_t i = 1; i <= m; ++i) {
    // Multiplying before dividing makes r a binomial coefficient after each step, whole apart from
    // rounding, which the final round removes. For 200 over 2, r goes 199/1 = 199, then 199*200/2
    // = 19900.
    r = r * static_cast<double>(tn - m + i) / static_cast<double>(i);
    if (!std::isfinite(r)) OutOfRange("COMBIN");
  }
  return Real(std::round(r));
}

Variant Gcd(const Args& a) {
  std::vector<int64_t> v;
  for (const Variant& x : a) {
    double d = Num(x);
    // The first argument below 1, or NaN, settles the result as 0, and the later ones are not
    // read.
    if (!(d >= 1)) return Real(0);
    v.push_back(TruncInt64(d, "GCD"));
  }
  int64_t g = v[0];
  for (size_t i = 1; i < v.size(); ++i) g = std::gcd(g, v[i]);
  return Real(static_cast<double>(g));
}

// The least multiple of the first argument that every later one divides.
Variant Lcm(const Args& a) {
  const double first = std::trunc(N0(a));
  const int64_t m0 = TruncInt64(first, "LCM");
  int64_t factor = 1;  // how many times m0
  const int64_t base = m0 < 0 ? -m0 : m0;
  for (size_t i = 1; i < a.size(); ++i) {
    int64_t d = TruncInt64(Num(a[i]), "LCM");
    // Comes before the test of base, so a divisor of 0 raises even when the first argument is 0.
    if (d == 0) RaiseDivByZero();
    if (base == 0) continue;
    // Widened before negating, so the lowest int64 also gets its positive counterpart.
    unsigned __int128 ad = d < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(d)) : d;
    // m0 * factor must be a multiple of |d|
    unsigned __int128 need = ad / std::gcd(static_cast<uint64_t>(ad), static_cast<uint64_t>(base));
    // Sets factor to the least common multiple of factor and need. For 4, 6, 8: 6 needs 6/2 = 3,
    // so factor is 3; 8 needs 8/4 = 2, so factor becomes 6 and the result is 4*6 = 24.
    unsigned __int128 f = static_cast<unsigned __int128>(factor) / std::gcd(static_cast<uint64_t>(factor),
                                                                            static_cast<uint64_t>(need)) * need;
    const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 53;  // exact in a real
    // f is tested alone first, which keeps f * base within 128 bits.
    if (f > limit || f * base > limit) OutOfRange("LCM");
    factor = static_cast<int64_t>(f);
  }
  return Real(static_cast<double>(m0) * static_cast<double>(factor));
}

// Cuts toward zero, so -2.7 gives -2 where FLOOR gives -3.
Variant IntFn(const Args& a) { return Real(std::trunc(N0(a))); }
Variant FracFn(const Args& a) {
  double x = N0(a);
  return Real(x - std::trunc(x));
}
Variant Log(const Args& a) {
  double x = N0(a);
  if (!(x > 0)) return Real(0);
  if (a.size() < 2) return Real(std::log10(x));
  return Real(std::log(x) / std::log(Num(a[1])));
}
Variant Log10(const Args& a) {
  double x = N0(a);
  return Real(x > 0 ? std::log10(x) : 0);
}
Variant Mod(const Args& a) {
  int64_t x = TruncInt64(N0(a), "MOD"), y = TruncInt64(Num(a[1]), "MOD");
  if (y == 0) RaiseDivByZero();
  // The remainder is 0 anyway, and x % -1 overflows for the lowest int64. Otherwise the result
  // takes the sign of x: MOD(-7, 3) is -1.
  if (y == -1) return Real(0);
  return Real(static_cast<double>(x % y));
}
// Adding 1 makes the upper end inclusive: RAND(6) draws from 0 to 6.
Variant Rand(const Args& a) { return Variant(RandomBelow(TruncInt64(N0(a) + 1, "RAND"))); }
Variant RandBetween(const Args& a) {
  double x = N0(a), y = Num(a[1]);
  if (x > y) std::swap(x, y);
  // hi is exclusive: for 1 and 6, lo is 1 and hi is 7, so RandomBelow(6) adds 0 to 5.
  int64_t lo = TruncInt32(x, "RANDBETWEEN"), hi = TruncInt32(y + 1, "RANDBETWEEN");
  return Variant(static_cast<int32_t>(lo + RandomBelow(hi - lo)));
}
// Compares the Variants themselves rather than their Num values and returns the winning argument
// as it was passed; among equals the first one stays.
Variant Max(const Args& a) {
  Variant r = a[0];
  for (size_t i = 1; i < a.size(); ++i)
    if (a[i] > r) r = a[i];
  return r;
}
Variant Min(const Args& a) {
  Variant r = a[0];
  for (size_t i = 1; i < a.size(); ++i)
    if (a[i] < r) r = a[i];
  return r;
}
Variant Radians(const Args& a) { return Real(N0(a) * kPi / 180); }
Variant Degrees(const Args& a) { return Real(N0(a) * 180 / kPi); }
Variant Tan(const Args& a) { return Real(std::tan(N0(a))); }
Variant Tanh(const Args& a) { return Real(std::tanh(N0(a))); }
Variant Atan(const Args& a) { return Real(std::atan(N0(a))); }
// The first argument is the y side: ATAN2(1, 0) is pi/2.
Variant Atan2(const Args& a) { return Real(std::atan2(N0(a), Num(a[1]))); }
Variant Atanh(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -1, 1) ? std::atanh(x) : 0);
}
Variant Cos(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -9e18, 9e18) ? std::cos(x) : 0);
}
Variant Sin(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -9e18, 9e18) ? std::sin(x) : 0);
}
Variant Exp(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -11356, 11356) ? std::exp(x) : 0);
}
Variant Ln(const Args& a) {
  double x = N0(a);
  return Real(x > 0 ? std::log(x) : 0);
}
Variant Round(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -1e9, 1e9) ? RoundHalfAway(x) : 0);
}
Variant Sqrt(const Args& a) {
  double x = N0(a);
  return Real(x >= 0 ? std::sqrt(x) : 0);
}
Variant Sqr(const Args& a) {
  double x = N0(a);
  return Real(std::isfinite(x) ? x * x : 0);
}
// Unlike INT, limited to 1e9 either way: 2e9 gives 0 here but 2e9 from INT.
Variant Trunc(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -1e9, 1e9) ? std::trunc(x) : 0);
}
Variant Asin(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -1, 1) ? std::asin(x) : 0);
}
Variant Acos(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -1, 1) ? std::acos(x) : 0);
}
Variant Cosh(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -11356, 11356) ? std::cosh(x) : 0);
}
Variant Sinh(const Args& a) {
  double x = N0(a);
  return Real(Within(x, -11356, 11356) ? std::sinh(x) : 0);
}
Variant Acosh(const Args& a) {
  double x = N0(a);
  return Real(x >= 1 ? std::acosh(x) : 0);
}
Variant Asinh(const Args& a) { return Real(std::asinh(N0(a))); }

// The number in each row covers the arguments its function reads without looking at a.size(); keep
// the two in step. LOG, GCD, LCM, MAX and MIN use further arguments when given.
const TBuiltinEntry kMath[] = {
    {"PI", 0, Pi},           {"ABS", 1, Abs},         {"POWER", 2, Power},
    {"CEILING", 1, Ceiling}, {"COMBIN", 2, Combin},   {"GCD", 1, Gcd},
    {"LCM", 1, Lcm},         {"INT", 1, IntFn},       {"FRAC", 1, FracFn},
    {"FACT", 1, Fact},       {"FACTDOUBLE", 1, FactDouble},
    {"LOG", 1, Log},         {"LOG10", 1, Log10},     {"MOD", 2, Mod},
    {"RAND", 1, Rand},       {"RANDBETWEEN", 2, RandBetween},
    {"MAX", 1, Max},         {"MIN", 1, Min},         {"RADIANS", 1, Radians},
    {"DEGREES", 1, Degrees}, {"FLOOR", 1, Floor},     {"TAN", 1, Tan},
    {"TANH", 1, Tanh},       {"ATAN", 1, Atan},       {"ATAN2", 2, Atan2},
    {"ATANH", 1, Atanh},     {"COS", 1, Cos},         {"SIN", 1, Sin},
    {"EXP", 1, Exp},         {"LN", 1, Ln},           {"ROUND", 1, Round},
    {"SQRT", 1, Sqrt},       {"SQR", 1, Sqr},         {"TRUNC", 1, Trunc},
    {"ASIN", 1, Asin},       {"ACOS", 1, Acos},       {"COSH", 1, Cosh},
    {"SINH", 1, Sinh},       {"ACOSH", 1, Acosh},     {"ASINH", 1, Asinh},
    {nullptr, 0, nullptr},
};

}  // namespace

// Hands out no length, so a reader has to stop at the row with the null name, which must stay
// last.
const TBuiltinEntry* MathBuiltins() { return kMath; }

}  // namespace kelbox::kelexp
