/*
 * Pairs grid functions with their spreadsheet counterparts in one constant table, and tells for
 * which argument values the two agree. A caller finds an entry by the grid's name or by the
 * spreadsheet's, then can run the entry's domain predicate over the evaluated arguments and the
 * call's own result. Where a predicate refuses, SheetErrorOutsideDomain says whether the
 * spreadsheet's answer is a known error value. The predicates read arguments by index without a
 * bounds check, so the argument count has to fit the entry's Min and Max first. Entries are handed
 * out as pointers into the table and are not to be freed.
 */
#include "grid/data/SheetFunctions.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engines/kelexp/ExpSupport.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::sheetfunctions {

// The finiteness test is needed because trunc of an infinity is that infinity, which would
// otherwise pass as a whole number.
bool Integral(double V) { return std::isfinite(V) && std::trunc(V) == V; }

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
// below 0x80. An empty text passes.
bool Ascii(const AnsiString& S) {
  return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// A negative base needs a whole exponent: (-8)^2 passes, (-8)^0.5 does not. A zero base needs a
// positive one, so 0^0 and 0^-1 are both refused.
bool Powers(double Base, double Exponent) {
  return Base > 0 || (Base < 0 && Integral(Exponent)) || (Base == 0 && Exponent > 0);
}

namespace {

double Arg(const TValues& A, size_t I) { return kelexp::Num(A[I]); }
AnsiString TextArg(const TValues& A, size_t I) { return kelexp::NarrowText(A[I]); }

bool PowerDomain(const TValues& A, const Variant&) { return Powers(Arg(A, 0), Arg(A, 1)); }
// Staying strictly below 2^31 - 1 leaves room for rounding away from zero: 2147483646.5 goes up to
// 2147483647, still a signed 32-bit value.
bool Int32Domain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) < 2147483647.0; }
bool BillionDomain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) <= 1e9; }
bool NotNegativeDomain(const TValues& A, const Variant&) { return Arg(A, 0) >= 0; }
bool PositiveDomain(const TValues& A, const Variant&) { return Arg(A, 0) > 0; }
// The two counts are compared without their fractions, so 5.2 and 5.9 pass as 5 and 5. The sign is
// tested on the raw values: -0.5 is refused although it truncates to zero.
bool CombinDomain(const TValues& A, const Variant&) {
  return Arg(A, 0) >= 0 && Arg(A, 1) >= 0 && std::trunc(Arg(A, 0)) >= std::trunc(Arg(A, 1));
}
// The upper bound is 2^53, below which a double holds every whole number exactly. Zero is refused,
// and so is a NaN, since both comparisons are false for it.
bool AllCountingDomain(const TValues& A, const Variant&) {
  return std::all_of(A.begin(), A.end(), [](const Variant& V) {
    const double d = kelexp::Num(V);
    return d >= 1 && d < 9007199254740992.0;
  });
}
// The base is optional. A base of 1 is refused because its logarithm is 0, which leaves nothing to
// divide by.
bool LogDomain(const TValues& A, const Variant&) {
  return Arg(A, 0) > 0 && (A.size() < 2 || (Arg(A, 1) > 0 && Arg(A, 1) != 1));
}
// MOD(-7, 3) is -1 with the dividend's sign and 2 with the divisor's, so operands of different
// signs are refused unless the remainder is 0, as in MOD(-6, 3). The zero divisor has to be turned
// away before fmod, which gives a NaN for it.
bool ModDomain(const TValues& A, const Variant&) {
  const double x = Arg(A, 0), y = Arg(A, 1);
  if (!Integral(x) || !Integral(y) || y == 0 || std::fabs(x) >= 9007199254740992.0 ||
      std::fabs(y) >= 9007199254740992.0)
    return false;
  // The grid keeps the dividend's sign, the spreadsheet the divisor's.
  return std::fmod(x, y) == 0 || (x > 0) == (y > 0);
}
bool TrigDomain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) < 134217728.0; }
// Two zeros give no direction and so no angle. The test treats both arguments alike, so it holds
// for the Swapped form too.
bool Atan2Domain(const TValues& A, const Variant&) { return Arg(A, 0) != 0 || Arg(A, 1) != 0; }
// The ends are left out because the inverse hyperbolic tangent is infinite at -1 and 1; UnitDomain
// keeps them, as arc sine and arc cosine are defined there.
bool OpenUnitDomain(const TValues& A, const Variant&) { return Arg(A, 0) > -1 && Arg(A, 0) < 1; }
bool UnitDomain(const TValues& A, const Variant&) { return Arg(A, 0) >= -1 && Arg(A, 0) <= 1; }
// exp(709) is about 8.2e307 and still fits a double, exp(710) does not. There is no lower bound,
// as large negative arguments only run towards 0.
bool ExpDomain(const TValues& A, const Variant&) { return Arg(A, 0) <= 709; }
bool HyperDomain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) <= 709; }
bool AcoshDomain(const TValues& A, const Variant&) { return Arg(A, 0) >= 1; }
// The grid counts the bytes of the code-page form, the spreadsheet the
// characters: the same for plain ASCII.
bool AsciiDomain(const TValues& A, const Variant&) { return Ascii(TextArg(A, 0)); }
// Passes only when the grid's own call found a position above 0, which is why the entries using it
// set NeedsResult. A start position, if given, must be whole and at least 1. Both texts must be
// ASCII so that a byte position is also a character position.
bool FindDomain(const TValues& A, const Variant& Result) {
  if (A.size() > 2 && !(Integral(Arg(A, 2)) && Arg(A, 2) >= 1)) return false;
  return kelexp::Num(Result) > 0 && Ascii(TextArg(A, 0)) && Ascii(TextArg(A, 1));
}
// Only the text looked for is checked for pattern characters; the text searched may contain them.
bool SearchDomain(const TValues& A, const Variant& Result) {
  // Wildcards and the pattern characters some spreadsheets read in it.
  return FindDomain(A, Result) && TextArg(A, 0).find_first_of("*?~.[]()^$+{}|\\") == AnsiString::npos;
}
// A count of 0 passes, a negative or fractional one does not. The count is not compared with the
// length of the text.
bool LeftRightDomain(const TValues& A, const Variant&) {
  return Integral(Arg(A, 1)) && Arg(A, 1) >= 0 && Ascii(TextArg(A, 0));
}
bool MidDomain(const TValues& A, const Variant&) {
  return Integral(Arg(A, 1)) && Arg(A, 1) >= 1 && Integral(Arg(A, 2)) && Arg(A, 2) >= 0 && Ascii(TextArg(A, 0));
}
// The grid takes every control character off the ends; the spreadsheet
// takes spaces off and also closes up runs of spaces inside.
bool TrimDomain(const TValues& A, const Variant&) {
  const AnsiString s = TextArg(A, 0);
  // A control character is refused anywhere in the text, so the only thing left for Trim to take
  // off is spaces.
  if (std::any_of(s.begin(), s.end(), [](char C) { return static_cast<unsigned char>(C) < 0x20; })) return false;
  // Runs of spaces are looked for after trimming: "  a b  " passes, "a  b" does not.
  return Trim(s).find("  ") == AnsiString::npos;
}
// A plain decimal, which the grid and the spreadsheet read alike.
bool ValueDomain(const TValues& A, const Variant&) {
  const AnsiString s = TextArg(A, 0);
  // One leading sign is skipped. The digits on both sides of the point are counted together, so
  // ".5" and "5." pass, while "-", "." and an empty text end with a count of 0 and fail.
  size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0, digits = 0;
  bool point = false;
  // Anything but a digit or the first point refuses the text, so "1e3", "1,000" and " 5" do not
  // pass.
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if (s[i] == '.' && !point) point = true;
    else return false;
  }
  return digits > 0;
}

// Every grid function that keeps its formula in a workbook; the README
// lists the same.
constexpr TFunction kFunctions[] = {
    {"ABS", "ABS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"ACOS", "ACOS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, UnitDomain, false},
    {"ACOSH", "ACOSH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, AcoshDomain, false},
    {"ASIN", "ASIN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, UnitDomain, false},
    {"ASINH", "ASINH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"ATAN", "ATAN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"ATAN2", "ATAN2", 2, 2, TType::Num, TArgs::Numbers, TForm::Swapped, Atan2Domain, false},
    {"ATANH", "ATANH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, OpenUnitDomain, false},
    {"AVG", "AVERAGE", 1, 255, TType::Num, TArgs::NumberRanges, TForm::Call, nullptr, false},
    {"CEILING", "INT", 1, 1, TType::Num, TArgs::Numbers, TForm::Ceiling, Int32Domain, false},
    {"COMBIN", "COMBIN", 2, 2, TType::Num, TArgs::Numbers, TForm::Call, CombinDomain, false},
    {"CONCATENATE", "CONCATENATE", 1, 255, TType::Text, TArgs::Texts, TForm::Call, nullptr, false},
    {"COPY", "MID", 3, 3, TType::Text, TArgs::Texts, TForm::Call, MidDomain, false},
    {"COS", "COS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, TrigDomain, false},
    {"COSH", "COSH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, HyperDomain, false},
    {"DEGREES", "DEGREES", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"EXP", "EXP", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, ExpDomain, false},
    {"FACT", "FACT", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, NotNegativeDomain, false},
    {"FACTDOUBLE", "FACTDOUBLE", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, NotNegativeDomain, false},
    {"FIND", "FIND", 2, 3, TType::Num, TArgs::Texts, TForm::Call, FindDomain, true},
    {"FLOOR", "INT", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, Int32Domain, false},
    {"GCD", "GCD", 1, 255, TType::Num, TArgs::Numbers, TForm::Call, AllCountingDomain, false},
    {"INT", "TRUNC", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"LCM", "LCM", 1, 255, TType::Num, TArgs::Numbers, TForm::Call, AllCountingDomain, false},
    {"LEFT", "LEFT", 2, 2, TType::Text, TArgs::Texts, TForm::Call, LeftRightDomain, false},
    {"LEN", "LEN", 1, 1, TType::Num, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"LENGTH", "LEN", 1, 1, TType::Num, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"LN", "LN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, PositiveDomain, false},
    {"LOG", "LOG", 1, 2, TType::Num, TArgs::Numbers, TForm::Call, LogDomain, false},
    {"LOG10", "LOG10", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, PositiveDomain, false},
    {"LOWER", "LOWER", 1, 1, TType::Text, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"MAX", "MAX", 1, 255, TType::Num, TArgs::NumberRanges, TForm::Call, nullptr, false},
    {"MID", "MID", 3, 3, TType::Text, TArgs::Texts, TForm::Call, MidDomain, false},
    {"MIN", "MIN", 1, 255, TType::Num, TArgs::NumberRanges, TForm::Call, nullptr, false},
    {"MOD", "MOD", 2, 2, TType::Num, TArgs::Numbers, TForm::Call, ModDomain, false},
    {"PI", "PI", 0, 0, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"POS", "FIND", 2, 3, TType::Num, TArgs::Texts, TForm::Call, FindDomain, true},
    {"POWER", "POWER", 2, 2, TType::Num, TArgs::Numbers, TForm::Call, PowerDomain, false},
    {"RADIANS", "RADIANS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"RIGHT", "RIGHT", 2, 2, TType::Text, TArgs::Texts, TForm::Call, LeftRightDomain, false},
    {"ROUND", "ROUND", 1, 1, TType::Num, TArgs::Numbers, TForm::Round0, BillionDomain, false},
    {"SEARCH", "SEARCH", 2, 3, TType::Num, TArgs::Texts, TForm::Call, SearchDomain, true},
    {"SIN", "SIN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, TrigDomain, false},
    {"SINH", "SINH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, HyperDomain, false},
    {"SQR", "", 1, 1, TType::Num, TArgs::Numbers, TForm::Square, nullptr, false},
    {"SQRT", "SQRT", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, NotNegativeDomain, false},
    {"STRTOFLOAT", "VALUE", 1, 1, TType::Num, TArgs::Texts, TForm::Call, ValueDomain, false},
    {"SUM", "SUM", 1, 255, TType::Num, TArgs::Sum, TForm::Call, nullptr, false},
    {"TAN", "TAN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, TrigDomain, false},
    {"TANH", "TANH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"TRIM", "TRIM", 1, 1, TType::Text, TArgs::Texts, TForm::Call, TrimDomain, false},
    {"TRUNC", "TRUNC", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, BillionDomain, false},
    {"UPPER", "UPPER", 1, 1, TType::Text, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"VALUE", "VALUE", 1, 1, TType::Num, TArgs::Texts, TForm::Call, ValueDomain, false},
};

}  // namespace

// Does not run F.Domain itself: the caller must already know that A lies outside it, since even
// SQRT of 4 would be answered with an error here. Entries are told apart by the grid's name, not
// the spreadsheet's.
const char* SheetErrorOutsideDomain(const TFunction& F, const TValues& A) {
  const std::string_view name = F.Name;
  // Outside these functions' domains the spreadsheet has no number: it
  // names the failure as LibreOffice does (some others name the first
  // ones #NUM!).
  for (const std::string_view f : {"SQRT", "LN", "LOG10", "ACOSH", "ATANH", "FACT", "FACTDOUBLE", "COMBIN"})
    if (name == f) return "#VALUE!";
  for (const std::string_view f : {"ACOS", "ASIN", "EXP"})
    if (name == f) return "#NUM!";
  // Of the calls ModDomain refuses, only a zero divisor is a sure error; the others fall through
  // to nullptr. The size test guards the indexed read.
  if (name == "MOD" && A.size() == 2 && Arg(A, 1) == 0) return "#DIV/0!";
  // A text without a digit is no number in any reading.
  if ((name == "VALUE" || name == "STRTOFLOAT") && A.size() == 1) {
    // "abc" is a sure error, but "12 abc" or "1/2" holds a digit and gets nullptr, as a
    // spreadsheet might still read such a text as a number.
    const AnsiString s = TextArg(A, 0);
    if (std::none_of(s.begin(), s.end(), [](char C) { return C >= '0' && C <= '9'; })) return "#VALUE!";
  }
  return nullptr;
}

// The table's names are in upper case, so upper-casing Name is what makes the lookup ignore case.
const TFunction* FindFunction(const String& Name) {
  const AnsiString upper = UpperCase(StringToAnsi(Name));
  for (const TFunction& f : kFunctions)
    if (upper == f.Name) return &f;
  return nullptr;
}

// For "AVERAGE" there is no namesake and the answer is AVG. For "INT" it is FLOOR: CEILING is
// passed over for its form, and the grid's own INT is written as TRUNC.
const TFunction* FunctionOfSheet(std::string_view Name) {
  const TFunction* first = nullptr;
  for (const TFunction& f : kFunctions) {
    // The other forms wrap or replace the call, so the function's name alone does not lead back to
    // them.
    if (Name != f.Sheet || (f.Form != TForm::Call && f.Form != TForm::Round0 && f.Form != TForm::Swapped)) continue;
    if (Name == f.Name) return &f;
    // Remembered rather than returned, because a namesake may stand further down: "MID" meets COPY
    // before MID.
    if (!first) first = &f;
  }
  return first;
}

}  // namespace kelbox::sheetfunctions
