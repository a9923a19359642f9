/*
 * Implements the conversions, arithmetic and ordering of the tagged value. FType says which field
 * holds the payload, FInt, FDouble or FStr, so each conversion switches on it first; text goes
 * through the small parsing helpers, and a value that cannot be read ends in ConvertFailed. The
 * binary operators all enter Arith, which reduces both operands to a Num and then takes an
 * integer, money or real path, falling back to a real when 64 bits overflow. Compare does the same
 * job for equality and order, staying with exact integers where both sides allow it.
 */
#include "platform/rtl/Variant.h"

#include <cmath>
#include <limits>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Being [[noreturn]], it can end a case or a function that returns a value with no return after
// it.
[[noreturn]] void ConvertFailed(TVarType from, TVarType to) {
  throw EVariantError(u"Could not convert variant of type (" + VarTypeName(from) + u") into type (" +
                      VarTypeName(to) + u")");
}

bool IsIntegerType(TVarType t) { return t == varSmallint || t == varInteger || t == varInt64; }

bool StrToBool(const String& text, bool& value) {
  String s = Trim(text);
  if (SameText(s, u"True")) { value = true; return true; }
  if (SameText(s, u"False")) { value = false; return true; }
  return false;
}

// A string read as a real: a number under the process settings, or a
// boolean word (True is -1).
bool StrToReal(const String& text, double& value) {
  String s = Trim(text);
  int64_t i = 0;
  // Whole-number text is tried first and needs no format settings. Above 2^53 the cast to double
  // may lose the lowest digits, which is why AsInt64 parses integers itself before it comes here.
  if (TryStrToInt64(s, i)) { value = static_cast<double>(i); return true; }
  if (TryStrToFloat(s, value, FormatSettings())) return true;
  bool b = false;
  if (StrToBool(s, b)) { value = b ? -1.0 : 0.0; return true; }
  return false;
}

// Rounds halves to even into an int64 when the value is in range.
bool RealToInt64(double v, int64_t& out) {
  if (!std::isfinite(v)) return false;
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(v);
  // Both bounds are powers of two that a double holds exactly. The upper one is excluded because
  // 2^63 is one more than int64_t can hold, and a cast out of range is undefined.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
  out = static_cast<int64_t>(r);
  return true;
}

}  // namespace

String VarTypeName(TVarType type) {
  switch (type) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varOleStr: return u"OleStr";
    case varBoolean: return u"Boolean";
    case varInt64: return u"Int64";
    case varString: return u"String";
    case varUString: return u"UnicodeString";
  }
  return u"Unknown";
}

Variant::Variant(const AnsiString& v) : FType(varString), FStr(AnsiToString(v)) {}

Variant Variant::FromString(String s, TVarType type) {
  Variant v(std::move(s));
  // Any other code is ignored, and the value keeps the varString set by the constructor.
  if (type == varOleStr || type == varUString) v.FType = type;
  return v;
}

bool Variant::IsNumeric() const {
  switch (FType) {
    case varSmallint:
    case varInteger:
    case varInt64:
    case varDouble:
    case varCurrency:
    case varDate:
    case varBoolean:
      return true;
    default:
      return false;
  }
}

// Null has no case of its own here, so it reaches the default and raises, while Empty reads as 0.
int64_t Variant::AsInt64() const {
  switch (FType) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varInt64: return FInt;
    // Booleans are stored as 0 or 1 but read as 0 or -1, so FInt must not be returned directly.
    case varBoolean: return FInt ? -1 : 0;
    case varCurrency: {
      int64_t r = 0;
      // raw / 10000 rounded, halves to even, without going through a double
      int64_t q = FInt / 10000, rem = FInt % 10000;
      r = q;
      if (rem > 5000 || (rem == 5000 && (q & 1))) r = q + 1;
      else if (rem < -5000 || (rem == -5000 && (q & 1))) r = q - 1;
      return r;
    }
    case varDouble:
    case varDate: {
      int64_t r = 0;
      if (!RealToInt64(FDouble, r)) ConvertFailed(FType, varInt64);
      return r;
    }
    case varString:
    case varOleStr:
    case varUString: {
      int64_t r = 0;
      // Integers are read directly so that large ones keep every digit; 9007199254740993 would
      // lose its last digit in a double. Only then is the text taken as a real or a boolean word,
      // so "True" gives -1.
      if (TryStrToInt64(Trim(FStr), r)) return r;
      double d = 0;
      if (StrToReal(FStr, d) && RealToInt64(d, r)) return r;
      ConvertFailed(FType, varInt64);
    }
    default: ConvertFailed(FType, varInt64);
  }
}

int32_t Variant::AsInteger() const {
  int64_t r = 0;
  try {
    r = AsInt64();
  } catch (const EVariantError&) {
    // Raised again so that the message names Integer, the type asked for, and not Int64.
    ConvertFailed(FType, varInteger);
  }
  // The range is checked on the 64-bit value, before the narrowing cast could drop the high bits.
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
    ConvertFailed(FType, varInteger);
  return static_cast<int32_t>(r);
}

double Variant::AsDouble() const {
  switch (FType) {
    case varEmpty: return 0.0;
    case varSmallint:
    case varInteger:
    case varInt64: return static_cast<double>(FInt);
    case varBoolean: return FInt ? -1.0 : 0.0;
    // FInt holds ten-thousandths here, so it goes through Currency and is not cast like the
    // integers: raw 15000 is 1.5.
    case varCurrency: return Currency::FromRaw(FInt).ToDouble();
    case varDouble:
    case varDate: return FDouble;
    case varString:
    case varOleStr:
    case varUString: {
      double d = 0;
      if (StrToReal(FStr, d)) return d;
      ConvertFailed(FType, varDouble);
    }
    default: ConvertFailed(FType, varDouble);
  }
}

bool Variant::AsBoolean() const {
  switch (FType) {
    case varEmpty: return false;
    case varSmallint:
    case varInteger:
    case varInt64:
    case varBoolean:
    // The raw money value needs no scaling for a test against zero; even raw 1, which is 0.0001,
    // is True.
    case varCurrency: return FInt != 0;
    case varDouble:
    case varDate: return FDouble != 0.0;
    case varString:
    case varOleStr:
    case varUString: {
      bool b = false;
      // The words are tried first, then numbers: "0" gives False and "12" gives True. Text that is
      // neither raises, and so does an empty string unless one of the parsers accepts it.
      if (StrToBool(FStr, b)) return b;
      double d = 0;
      if (StrToReal(FStr, d)) return d != 0.0;
      ConvertFailed(FType, varBoolean);
    }
    default: ConvertFailed(FType, varBoolean);
  }
}

String Variant::AsString() const {
  switch (FType) {
    case varEmpty: return String();
    case varSmallint:
    case varInteger:
    case varInt64: return IntToStr(FInt);
    case varBoolean: return FInt ? u"True" : u"False";
    case varCurrency: return CurrToStr(Currency::FromRaw(FInt));
    case varDouble: return FloatToStr(FDouble);
    case varDate: return DateTimeToStr(FDouble);
    case varString:
    case varOleStr:
    case varUString: return FStr;
    default: ConvertFailed(FType, varString);
  }
}

AnsiString Variant::AsAnsiString() const { return StringToAnsi(AsString()); }

Currency Variant::AsCurrency() const {
  // The largest count of whole units whose raw value still fits, 922337203685477; checking against
  // it keeps the multiplication by 10000 from overflowing.
  constexpr int64_t kMaxUnits = std::numeric_limits<int64_t>::max() / 10000;
  switch (FType) {
    case varEmpty: return Currency();
    case varSmallint:
    case varInteger:
    case varInt64:
    case varBoolean: {
      // Read through AsInt64 so that True becomes -1, giving the raw value -10000.
      int64_t i = AsInt64();
      if (i > kMaxUnits || i < -kMaxUnits) ConvertFailed(FType, varCurrency);
      return Currency::FromRaw(i * 10000);
    }
    case varCurrency: return Currency::FromRaw(FInt);
    case varDouble:
    case varDate:
    case varString:
    case varOleStr:
    case varUString: {
      if (IsString()) {
        Currency c;
        // Text is parsed as money first, so decimal digits need not pass through a double. What
        // that rejects, such as "True", gets a second chance through AsDouble.
        if (TryStrToCurr(Trim(FStr), c)) return c;
      }
      double d = 0;
      try {
        d = AsDouble();
        return Currency::FromDouble(d);
      } catch (const Exception&) {
        ConvertFailed(FType, varCurrency);
      }
    }
    default: ConvertFailed(FType, varCurrency);
  }
}

TDateTime Variant::AsDateTime() const {
  switch (FType) {
    case varString:
    case varOleStr:
    case varUString: {
      TDateTime dt = 0;
      // Date text has priority; a string that is not a date but reads as a number is taken as the
      // date's numeric value.
      if (TryStrToDateTime(Trim(FStr), dt)) return dt;
      double d = 0;
      if (StrToReal(FStr, d)) return d;
      ConvertFailed(FType, varDate);
    }
    // Caught here only for the message: AsDouble would raise too, but would name Double as the
    // target.
    case varNull: ConvertFailed(FType, varDate);
    default: return AsDouble();
  }
}

// The test is needed because AsString raises on Null.
String VarToStr(const Variant& v) { return v.IsNull() ? String() : v.AsString(); }

// ---- arithmetic ----

namespace {

enum class Op { Add, Sub, Mul, Div };

// An operand brought to one numeric form.
struct Num {
  enum Kind { Int, Cur, Flt, Date } kind = Int;
  bool wide = false;  // an Int64 took part
  int64_t i = 0;      // Int; Cur raw
  double d = 0;       // Real, Date
  double Real() const {
    switch (kind) {
      case Int: return static_cast<double>(i);
      case Cur: return Currency::FromRaw(i).ToDouble();
      default: return d;
    }
  }
};

// Arith handles Null before calling this; here it would land in the default case and raise, as
// does a string that is not a number.
Num ToNum(const Variant& v) {
  Num n;
  switch (v.Type()) {
    // Empty keeps the defaults of Num, an integer 0.
    case varEmpty: break;
    case varSmallint:
    case varInteger:
    // AsInt64 turns True into -1, so True + 1 is 0.
    case varBoolean: n.i = v.AsInt64(); break;
    case varInt64: n.i = v.AsInt64(); n.wide = true; break;
    case varCurrency: n.kind = Num::Cur; n.i = v.AsCurrency().Raw; break;
    case varDate: n.kind = Num::Date; n.d = v.AsDouble(); break;
    default: n.kind = Num::Flt; n.d = v.AsDouble(); break;  // reals and strings
  }
  return n;
}

// Small operands give an Integer when the result fits 32 bits, so 2147483647 + 1 becomes an Int64.
// Once an Int64 took part the result stays Int64, however small it is.
Variant IntResult(int64_t r, bool wide) {
  if (!wide && r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int>(r));
  return Variant(static_cast<long long>(r));
}

double RealOp(Op op, double a, double b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div:
      // A zero divisor raises here and never yields an infinity or NaN. 0/0 and NaN/0 count as
      // invalid operations, any other dividend as division by zero.
      if (b == 0.0) {
        if (a == 0.0 || std::isnan(a)) throw EInvalidOperation("Invalid floating point operation");
        throw EZeroDivide("Floating point division by zero");
      }
      return a / b;
  }
  return 0;
}

Variant Arith(Op op, const Variant& a, const Variant& b) {
  // Must come before ToNum, which raises on Null.
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  // The joined text takes the left operand's string code. Both sides must be strings: "1" + 2 goes
  // on to the real path and gives the Double 3.
  if (op == Op::Add && a.IsString() && b.IsString())
    return Variant::FromString(a.AsString() + b.AsString(), a.Type());
  Num x = ToNum(a), y = ToNum(b);
  bool wide = x.wide || y.wide;
  if (op != Op::Div && x.kind == Num::Int && y.kind == Num::Int) {
    int64_t r = 0;
    // The builtins report overflow, where plain signed arithmetic would be undefined. On overflow
    // the operation is repeated in reals and the result is a Double.
    bool overflow = op == Op::Add   ? __builtin_add_overflow(x.i, y.i, &r)
                    : op == Op::Sub ? __builtin_sub_overflow(x.i, y.i, &r)
                                    : __builtin_mul_overflow(x.i, y.i, &r);
    if (!overflow) return IntResult(r, wide);
    return Variant(RealOp(op, x.Real(), y.Real()));
  }
  // Two Int operands have already returned unless the operation is a division, so at least one
  // side is money in the block below.
  bool curInt = (x.kind == Num::Cur || x.kind == Num::Int) && (y.kind == Num::Cur || y.kind == Num::Int);
  if (curInt && op != Op::Div) {
    // money stays money; Int operands count as whole units
    int64_t xr = x.i, yr = y.i, r = 0;
    bool overflow = false;
    if (op == Op::Mul) {
      // The product of two raw values would carry the factor 10000 twice, so money times money is
      // computed in reals and scaled once by FromDouble. If that raises EConvertError, the product
      // is returned as a Double.
      if (x.kind == Num::Cur && y.kind == Num::Cur) {
        try {
          return Variant(Currency::FromDouble(x.Real() * y.Real()));
        } catch (const EConvertError&) {
          return Variant(x.Real() * y.Real());
        }
      }
      // Only one side is raw money here, so the product is already raw: 1.5 * 3 is 15000 * 3 =
      // 45000, or 4.5.
      overflow = __builtin_mul_overflow(xr, yr, &r);
    } else {
      // Addition and subtraction need both sides in ten-thousandths: 1.5 + 2 becomes 15000 + 20000
      // = 35000, or 3.5.
      if (x.kind == Num::Int) overflow = __builtin_mul_overflow(xr, int64_t{10000}, &xr);
      if (y.kind == Num::Int) overflow = overflow || __builtin_mul_overflow(yr, int64_t{10000}, &yr);
      overflow = overflow || (op == Op::Add ? __builtin_add_overflow(xr, yr, &r) : __builtin_sub_overflow(xr, yr, &r));
    }
    if (!overflow) return Variant(Currency::FromRaw(r));
    // Computed from x and y, which still hold the operands as given; xr and yr may have wrapped by
    // now.
    return Variant(RealOp(op, x.Real(), y.Real()));
  }
  // Every division arrives here, also that of two integers, so 4 / 2 is the Double 2. So does any
  // operation with a real, a date or a number read from a string.
  double r = RealOp(op, x.Real(), y.Real());
  // a date moved by a number stays a date; the distance of two dates is a number
  bool date = (op == Op::Add && (x.kind == Num::Date) != (y.kind == Num::Date)) ||
              (op == Op::Sub && x.kind == Num::Date && y.kind != Num::Date);
  // Date 45000 + 1 is the Date 45001, while Date 45001 - Date 45000 is the Double 1. The sum of
  // two dates and a number minus a date are plain numbers too.
  return date ? Variant::FromDate(r) : Variant(r);
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) { return Arith(Op::Add, a, b); }
Variant operator-(const Variant& a, const Variant& b) { return Arith(Op::Sub, a, b); }
Variant operator*(const Variant& a, const Variant& b) { return Arith(Op::Mul, a, b); }
Variant operator/(const Variant& a, const Variant& b) { return Arith(Op::Div, a, b); }

Variant Variant::operator-() const {
  switch (FType) {
    case varNull: return *this;
    case varEmpty: return Variant(0);
    // Dates need their own case, since 0 minus a date would come out of Arith as a plain number.
    case varDate: return FromDate(-FDouble);
    case varDouble: return Variant(-FDouble);
    default: break;
  }
  // Subtracting from 0 reuses the rules of Arith: money stays money, "5" becomes the Double -5,
  // True becomes 1, and the lowest Int64, whose negation does not fit, becomes a Double.
  return Arith(Op::Sub, Variant(0), *this);
}

// ---- comparison ----

namespace {

// <0, 0, >0
int Compare(const Variant& a, const Variant& b) {
  // Null counts as 0 and anything else as 1, so Null against a value gives -1 and two Nulls give
  // 0.
  if (a.IsNull() || b.IsNull()) return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
  // Empty beside a string is compared as the text "", not as 0, so it equals an empty string and
  // no number parsing takes place.
  bool as = a.IsString() || (a.IsEmpty() && b.IsString());
  bool bs = b.IsString() || (b.IsEmpty() && a.IsString());
  if (as && bs) {
    String x = a.AsString(), y = b.AsString();
    if (x == y) return 0;
    int c = AnsiCompareStr(x, y);
    // If AnsiCompareStr finds no difference between texts that do differ, CompareStr settles the
    // order, so that < and == do not contradict each other.
    if (c == 0) c = CompareStr(x, y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Integers, booleans and Empty are compared in 64 bits without rounding. True reads as -1 and
  // therefore orders below False.
  bool xi = IsIntegerType(a.Type()) || a.Type() == varBoolean || a.IsEmpty();
  bool yi = IsIntegerType(b.Type()) || b.Type() == varBoolean || b.IsEmpty();
  if (xi && yi) {
    int64_t x = a.AsInt64(), y = b.AsInt64();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Both raw values share one scale, so they compare exactly without a conversion.
  if (a.Type() == varCurrency && b.Type() == varCurrency) {
    int64_t x = a.AsCurrency().Raw, y = b.AsCurrency().Raw;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Mixed kinds meet as doubles, so integers beyond 2^53 may be rounded before the test. A string
  // that does not read as a number raises EVariantError here, even from ==.
  double x = a.AsDouble(), y = b.AsDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return Compare(a, b) == 0;
}

bool operator<(const Variant& a, const Variant& b) { return Compare(a, b) < 0; }

}  // namespace kelbox
