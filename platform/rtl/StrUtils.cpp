// Substrings with 1-based positions, trimming, case, comparison, quoting and
// replacement.
#include <QChar>
#include <QString>

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Positions count from 1, and the part that lies past the end is cut off. Copy of "hello" from 4
// for 10 has len 5, so n is min(10, 5 - 4 + 1) = 2 and the result is "lo". An index of 0 or less
// is moved to 1 without shortening count.
template <typename Str>
Str CopyImpl(const Str& s, int32_t index, int32_t count) {
  // An index before the start counts from the first character; a count past
  // the end stops at the end.
  if (index < 1) index = 1;
  // Worked out in 64 bits, so a huge count from a caller that means "the rest" cannot overflow the
  // sums below.
  int64_t len = static_cast<int64_t>(s.size());
  if (count <= 0 || index > len) return Str();
  int64_t n = std::min<int64_t>(count, len - index + 1);
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(n));
}

// Answers a 1-based position, which leaves 0 free to mean "not found". An empty sub, or an offset
// outside 1..size, is also not found. Looking for "lo" in "lolo" from offset 2 searches from unit
// 1, finds unit 2 and answers 3.
template <typename Str>
int32_t PosExImpl(const Str& sub, const Str& s, int32_t offset) {
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == Str::npos ? 0 : static_cast<int32_t>(p + 1);
}

// Unlike CopyImpl, an index below 1 is not moved to the start: it leaves s as it was. A count past
// the end removes the rest.
template <typename Str>
void DeleteImpl(Str& s, int32_t index, int32_t count) {
  int64_t len = static_cast<int64_t>(s.size());
  if (index < 1 || index > len || count <= 0) return;
  int64_t n = std::min<int64_t>(count, len - index + 1);
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(n));
}

// The index is held to the text at both ends, so no call with a text to insert is dropped: 9 in a
// text of 2 units gives at = min(8, 2) = 2 and appends.
template <typename Str>
void InsertImpl(const Str& sub, Str& s, int32_t index) {
  if (sub.empty()) return;
  if (index < 1) index = 1;
  size_t at = std::min<size_t>(static_cast<size_t>(index - 1), s.size());
  s.insert(at, sub);
}

// Blank means any code unit up to 0x20, so tabs, line ends and other control characters go too,
// while a no-break space (0xA0) stays. The right-hand loop stops at b, so a text of blanks alone
// ends with e equal to b and gives an empty result.
template <typename Str>
Str TrimImpl(const Str& s, bool left, bool right) {
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename Str::value_type>>(s[b])) <= 0x20) ++b;
  if (right)
    while (e > b && static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename Str::value_type>>(s[e - 1])) <= 0x20) --e;
  return s.substr(b, e - b);
}

// Units outside a..z pass through unchanged, so folding never alters the length or a non-ASCII
// byte.
template <typename C>
C AsciiUpper(C c) {
  return (c >= 'a' && c <= 'z') ? static_cast<C>(c - 32) : c;
}

template <typename C>
C AsciiLower(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c + 32) : c;
}

// Answers a difference, not just -1, 0 or 1, so callers should test its sign. Folding to upper
// case decides where signs between the two alphabets fall: "a_" against "ab" compares 0x5F with
// 0x42 and gives 29, so "_" sorts after the letters.
template <typename Str>
int32_t CompareTextImpl(const Str& a, const Str& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int32_t ca = static_cast<std::make_unsigned_t<typename Str::value_type>>(AsciiUpper(a[i]));
    // The unsigned type makes bytes from 0x80 up sort after ASCII, even where char is signed.
    int32_t cb = static_cast<std::make_unsigned_t<typename Str::value_type>>(AsciiUpper(b[i]));
    if (ca != cb) return ca - cb;
  }
  return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

// The length goes along, so a zero unit inside the text does not end it.
QString ToQ(const String& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

String FromQ(const QString& q) { return String(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size())); }

int32_t Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// One code unit folded to upper case, so that positions stay aligned with the
// original text (used for case-blind searching).
Char FoldUnit(Char c) {
  if (c < 0x80) return AsciiUpper(c);
  // Half of a surrogate pair has no case of its own, and changing it would break the pair.
  if (c >= 0xD800 && c < 0xE000) return c;
  char32_t u = QChar::toUpper(static_cast<char32_t>(c));
  // A result that needs more than 16 bits would not fit in one unit, so the original is kept.
  return u <= 0xFFFF ? static_cast<Char>(u) : c;
}

}  // namespace

// Positions and counts are UTF-16 units for String and bytes for AnsiString, so a character stored
// in several of them can be split by a careless index.
String Copy(const String& s, int32_t index, int32_t count) { return CopyImpl(s, index, count); }
AnsiString Copy(const AnsiString& s, int32_t index, int32_t count) { return CopyImpl(s, index, count); }
int32_t Pos(const String& sub, const String& s) { return PosExImpl(sub, s, 1); }
int32_t Pos(const AnsiString& sub, const AnsiString& s) { return PosExImpl(sub, s, 1); }
int32_t PosEx(const String& sub, const String& s, int32_t offset) { return PosExImpl(sub, s, offset); }
int32_t PosEx(const AnsiString& sub, const AnsiString& s, int32_t offset) { return PosExImpl(sub, s, offset); }
void Delete(String& s, int32_t index, int32_t count) { DeleteImpl(s, index, count); }
void Delete(AnsiString& s, int32_t index, int32_t count) { DeleteImpl(s, index, count); }
void Insert(const String& sub, String& s, int32_t index) { InsertImpl(sub, s, index); }
void Insert(const AnsiString& sub, AnsiString& s, int32_t index) { InsertImpl(sub, s, index); }

// The test also keeps a negative count from turning into a huge size_t.
String StringOfChar(Char c, int32_t count) { return count > 0 ? String(static_cast<size_t>(count), c) : String(); }

String Trim(const String& s) { return TrimImpl(s, true, true); }
String TrimLeft(const String& s) { return TrimImpl(s, true, false); }
String TrimRight(const String& s) { return TrimImpl(s, false, true); }
AnsiString Trim(const AnsiString& s) { return TrimImpl(s, true, true); }
AnsiString TrimLeft(const AnsiString& s) { return TrimImpl(s, true, false); }
AnsiString TrimRight(const AnsiString& s) { return TrimImpl(s, false, true); }

// Folds ASCII letters alone: "é" stays as it is. AnsiUpperCase handles the other letters.
String UpperCase(const String& s) {
  String r(s);
  for (Char& c : r) c = AsciiUpper(c);
  return r;
}

String LowerCase(const String& s) {
  String r(s);
  for (Char& c : r) c = AsciiLower(c);
  return r;
}

AnsiString UpperCase(const AnsiString& s) {
  AnsiString r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

AnsiString LowerCase(const AnsiString& s) {
  AnsiString r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

// Qt's full case mapping may change the length ("ß" becomes "SS"), so positions found in the
// result need not fit the original text.
String AnsiUpperCase(const String& s) { return FromQ(ToQ(s).toUpper()); }
String AnsiLowerCase(const String& s) { return FromQ(ToQ(s).toLower()); }
String WideUpperCase(const String& s) { return AnsiUpperCase(s); }
String WideLowerCase(const String& s) { return AnsiLowerCase(s); }

int32_t CompareText(const String& a, const String& b) { return CompareTextImpl(a, b); }
int32_t CompareText(const AnsiString& a, const AnsiString& b) { return CompareTextImpl(a, b); }
// CompareText folds unit for unit, so texts of different lengths can never be equal and the size
// test settles them without a scan.
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Plain code unit order, with no folding: "B" (66) against "a" (97) gives -31, so capitals come
// before small letters.
int32_t CompareStr(const String& a, const String& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
  return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

// QString::compare does not consult the locale, so the order is the same for every user.
int32_t AnsiCompareText(const String& a, const String& b) {
  return Sign(ToQ(a).compare(ToQ(b), Qt::CaseInsensitive));
}

// Letters compare without regard to case first, so "apple" < "Banana" <
// "banana"; only texts that differ in case alone are ordered lower case first.
int32_t AnsiCompareStr(const String& a, const String& b) {
  QString qa = ToQ(a), qb = ToQ(b);
  int r = qa.compare(qb, Qt::CaseInsensitive);
  if (r != 0) return Sign(r);
  // By code unit "A" (65) precedes "a" (97); the minus sign turns that round. The result is 0 only
  // for identical texts.
  return -Sign(qa.compare(qb, Qt::CaseSensitive));
}

bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }

String QuotedStr(const String& s) { return AnsiQuotedStr(s, u'\''); }

// A quote inside the text is doubled, so that AnsiDequotedStr can tell it from the closing one:
// it's becomes 'it''s'.
String AnsiQuotedStr(const String& s, Char quote) {
  String r;
  r.reserve(s.size() + 2);
  r.push_back(quote);
  for (Char c : s) {
    r.push_back(c);
    if (c == quote) r.push_back(quote);
  }
  r.push_back(quote);
  return r;
}

String AnsiDequotedStr(const String& s, Char quote) {
  // Only a text that is quoted as a whole loses its quotes; anything else is
  // returned as it stands.
  if (s.size() < 2 || s.front() != quote) return s;
  String r;
  size_t i = 1;
  for (; i < s.size(); ++i) {
    // Two quotes in a row stand for one; a single one closes the text. In 'ab'' the last two form
    // a pair, so the scan runs off the end without a closing quote and the text comes back
    // unchanged.
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r.push_back(quote);
        ++i;
        continue;
      }
      break;
    }
    r.push_back(s[i]);
  }
  if (i >= s.size()) return s;  // no closing quote
  if (r.empty() && i + 1 < s.size()) return s;
  return r;
}

// Matches are looked for in hay but copied from s, which works because FoldUnit keeps each unit at
// its position. Inserted text is not searched again: replacing every "a" in "aba" by "aa" gives
// "aabaa".
String StringReplace(const String& s, const String& oldPattern, const String& newPattern, unsigned flags) {
  // An empty pattern would match without moving from, and replacing all would never end.
  if (oldPattern.empty()) return s;
  bool ignoreCase = (flags & rfIgnoreCase) != 0;
  bool all = (flags & rfReplaceAll) != 0;
  String hay = s, needle = oldPattern;
  if (ignoreCase) {
    for (Char& c : hay) c = FoldUnit(c);
    for (Char& c : needle) c = FoldUnit(c);
  }
  String r;
  size_t from = 0;
  while (from <= s.size()) {
    size_t p = hay.find(needle, from);
    if (p == String::npos) break;
    r.append(s, from, p - from);
    r.append(newPattern);
    // Going on behind the match means that matches do not overlap: "aaa" with "aa" replaced by "b"
    // gives "ba".
    from = p + needle.size();
    if (!all) break;
  }
  if (from < s.size()) r.append(s, from, String::npos);
  return r;
}

}  // namespace kelbox
