// Built-ins on texts and conversions. Texts are single-byte, so lengths and
// positions count the bytes of the code-page form.
#include <algorithm>

#include "engines/kelexp/ExpBuiltins.h"
#include "engines/kelexp/ExpSupport.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::kelexp {

namespace {

using Args = std::vector<Variant>;

// Doubles take the RealText form here, because NarrowText treats them apart from other values.
AnsiString Str(const Variant& v) { return NarrowText(v); }
AnsiString Upper(const AnsiString& s) { return StringToAnsi(WideUpperCase(AnsiToString(s))); }
AnsiString Lower(const AnsiString& s) { return StringToAnsi(WideLowerCase(AnsiToString(s))); }

// An argument that does not read as a number adds 0, so a 2 and the text x sum to 2. The result is
// a double even for whole numbers.
Variant Sum(const Args& a) {
  double sum = 0;
  for (const Variant& v : a) sum += Num(v);
  return Variant(sum);
}

// Arguments that count as 0 in Sum still count in the divisor: 4 and the text x average 2. The
// list must not be empty; the table's minimum of 1, checked by EvaluateBuiltin, sees to that.
Variant Avg(const Args& a) { return Variant(Sum(a).AsDouble() / static_cast<double>(a.size())); }

Variant Concatenate(const Args& a) {
  AnsiString s;
  for (const Variant& v : a) s += Str(v);
  return TextValue(s);
}

Variant Len(const Args& a) { return Variant(static_cast<int32_t>(Str(a[0]).size())); }

// A start below 1 searches from the first byte.
Variant PosIn(const AnsiString& sub, const AnsiString& s, const Args& a) {
  // The third argument is optional and lies beyond the table's minimum of 2, so its presence is
  // tested before it is read.
  int32_t start = a.size() > 2 ? a[2].AsInteger() : 1;
  if (start < 1) start = 1;
  // An empty sub is never found, although the string search itself would match it at once. An
  // empty s also ends here, since start is at least 1.
  if (sub.empty() || static_cast<size_t>(start) > s.size()) return Variant(0);
  size_t at = s.find(sub, static_cast<size_t>(start - 1));
  // The search counts from 0 and the result from 1, which leaves 0 free to mean not found. Looking
  // for b in abcb from 3 searches from index 2, hits index 3 and gives 4.
  return Variant(at == AnsiString::npos ? 0 : static_cast<int32_t>(at + 1));
}

Variant Find(const Args& a) { return PosIn(Str(a[0]), Str(a[1]), a); }
Variant Search(const Args& a) { return PosIn(Upper(Str(a[0])), Upper(Str(a[1])), a); }

// 1-based substring; a start below 1 counts from 1, a count below 1 is empty.
AnsiString Sub(const AnsiString& s, int64_t start, int64_t count) {
  // Moving the start does not shorten the count: start -1 with count 3 on abcdef gives abc.
  if (start < 1) start = 1;
  // A start past the end must leave here, because substr throws for a position beyond the text.
  if (count <= 0 || start > static_cast<int64_t>(s.size())) return AnsiString();
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::min<int64_t>(count, s.size())));
}

Variant Left(const Args& a) { return TextValue(Sub(Str(a[0]), 1, a[1].AsInteger())); }
Variant Mid(const Args& a) { return TextValue(Sub(Str(a[0]), a[1].AsInteger(), a[2].AsInteger())); }
// For abcdef and n = 2 the start is 6 - 2 + 1 = 5, giving ef. An n above the length makes the
// start fall below 1, which Sub raises to 1, so the whole text comes back. The 64-bit sum cannot
// overflow for a 32-bit n.
Variant Right(const Args& a) {
  AnsiString s = Str(a[0]);
  int64_t n = a[1].AsInteger();
  return TextValue(Sub(s, static_cast<int64_t>(s.size()) - n + 1, n));
}
Variant LowerFn(const Args& a) { return TextValue(Lower(Str(a[0]))); }
Variant UpperFn(const Args& a) { return TextValue(Upper(Str(a[0]))); }
Variant Text(const Args& a) { return TextValue(RealText(a[0].AsDouble())); }
Variant IntText(const Args& a) { return TextValue(StringToAnsi(IntToStr(a[0].AsInt64()))); }
Variant TrimFn(const Args& a) { return TextValue(Trim(Str(a[0]))); }
// Text that does not read gives 0 and raises no error, so a caller cannot tell it from a real 0.
Variant Value(const Args& a) {
  double d = 0;
  return Variant(TextToReal(Str(a[0]), d) ? d : 0.0);
}
Variant StrToIntFn(const Args& a) {
  int32_t i = 0;
  return Variant(TryStrToInt(AnsiToString(Str(a[0])), i) ? i : 0);
}

// The minimum counts protect the functions, which index their arguments without a check: raise the
// count when a function starts to read one more. Names that share a function are plain aliases.
const TBuiltinEntry kText[] = {
    {"SUM", 1, Sum},
    {"AVG", 1, Avg},
    {"CONCATENATE", 1, Concatenate},
    {"LEN", 1, Len},
    {"LENGTH", 1, Len},
    {"POS", 2, Find},
    {"FIND", 2, Find},
    {"SEARCH", 2, Search},
    {"LEFT", 2, Left},
    {"LOWER", 1, LowerFn},
    {"UPPER", 1, UpperFn},
    {"MID", 3, Mid},
    {"COPY", 3, Mid},
    {"RIGHT", 2, Right},
    {"TEXT", 1, Text},
    {"FLOATTOSTR", 1, Text},
    {"INTTOSTR", 1, IntText},
    {"TRIM", 1, TrimFn},
    {"VALUE", 1, Value},
    {"STRTOFLOAT", 1, Value},
    {"STRTOINT", 1, StrToIntFn},
    {nullptr, 0, nullptr},
};

}  // namespace

const TBuiltinEntry* TextBuiltins() { return kText; }

}  // namespace kelbox::kelexp
