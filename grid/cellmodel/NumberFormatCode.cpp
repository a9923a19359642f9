// Showing a value through a spreadsheet's number format code. A code is
// read into sections of tokens each time it is used: cells that carry one
// are few, and a code is short.
#include "grid/cellmodel/NumberFormatCode.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

enum TTokenKind : uint8_t {
  tkLiteral,  // text shown as it is
  tkDigit,    // a digit placeholder: Ch is 0, # or ?
  tkPoint,
  tkComma,
  tkPercent,
  tkExp,  // E+ or E-: Ch is the sign
  tkSlash,
  tkDate,     // Ch y, m, d, h or s (lower case), Count letters; m may be minutes
  tkElapsed,  // [h], [m] or [s]: Ch and Count
  tkAmPm,     // Text as written: AM/PM or A/P
  tkText,     // @
  tkGeneral
};

struct TToken {
  TTokenKind Kind;
  char16_t Ch = 0;
  int Count = 0;
  String Text;
};

enum TCondition : uint8_t { cnNone, cnLess, cnLessEqual, cnGreater, cnGreaterEqual, cnEqual, cnNotEqual };

struct TSection {
  std::vector<TToken> Tokens;
  TCondition Condition = cnNone;
  double Limit = 0;
  bool Date = false;  // it names a part of a date or a time
  bool HasColor = false;
  uint32_t Color = 0;  // the colour it draws in, as 0xRRGGBB
};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithNoCase(const String& S, size_t At, std::u16string_view Word) {
  if (S.size() - At < Word.size()) return false;
  for (size_t i = 0; i < Word.size(); ++i)
    if (Lower(S[At + i]) != Lower(Word[i])) return false;
  return true;
}

void AddLiteral(TSection& S, std::u16string_view Text) {
  if (Text.empty()) return;
  if (!S.Tokens.empty() && S.Tokens.back().Kind == tkLiteral) {
    S.Tokens.back().Text.append(Text);
    return;
  }
  S.Tokens.push_back({tkLiteral, 0, 0, String(Text)});
}

// The colours a code names in a bracket, and the palette [ColorN] picks
// from (N from 1 to 56), as 0xRRGGBB.
constexpr std::pair<std::u16string_view, uint32_t> NamedColors[] = {
    {u"black", 0x000000},   {u"blue", 0x0000FF}, {u"cyan", 0x00FFFF},  {u"green", 0x00FF00},
    {u"magenta", 0xFF00FF}, {u"red", 0xFF0000},  {u"white", 0xFFFFFF}, {u"yellow", 0xFFFF00}};
constexpr uint32_t Palette[56] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
                                  0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
                                  0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
                                  0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
                                  0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
                                  0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
                                  0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// A colour's bracket ([Red], [Color10]) read into S; false for another.
bool ReadColor(const String& Inner, TSection& S) {
  for (const auto& [name, rgb] : NamedColors)
    if (Inner.size() == name.size() && StartsWithNoCase(Inner, 0, name)) {
      S.HasColor = true;
      S.Color = rgb;
      return true;
    }
  if (Inner.size() < 6 || Inner.size() > 7 || !StartsWithNoCase(Inner, 0, u"color")) return false;
  int n = 0;
  for (size_t i = 5; i < Inner.size(); ++i) {
    if (Inner[i] < u'0' || Inner[i] > u'9') return false;
    n = n * 10 + (Inner[i] - u'0');
  }
  if (n < 1 || n > 56) return false;
  S.HasColor = true;
  S.Color = Palette[n - 1];
  return true;
}

// The contents of a bracket: a currency symbol ([$€-407] shows €), a
// condition, an elapsed time, a colour; locales show nothing.
void ReadBracket(const String& Inner, TSection& S) {
  if (Inner.empty() || ReadColor(Inner, S)) return;
  if (Inner[0] == u'$') {
    const size_t dash = Inner.find(u'-', 1);
    AddLiteral(S, std::u16string_view(Inner).substr(1, dash == String::npos ? String::npos : dash - 1));
    return;
  }
  if (Inner[0] == u'<' || Inner[0] == u'>' || Inner[0] == u'=') {
    const char16_t second = Inner.size() > 1 ? Inner[1] : u' ';
    size_t i = 2;
    if (Inner[0] == u'<' && second == u'=') S.Condition = cnLessEqual;
    else if (Inner[0] == u'<' && second == u'>') S.Condition = cnNotEqual;
    else if (Inner[0] == u'>' && second == u'=') S.Condition = cnGreaterEqual;
    else {
      S.Condition = Inner[0] == u'<' ? cnLess : Inner[0] == u'>' ? cnGreater : cnEqual;
      i = 1;
    }
    double limit = 0;
    if (!TryStrToFloat(Trim(Inner.substr(i)), limit)) S.Condition = cnNone;
    S.Limit = limit;
    return;
  }
  const char16_t c = Lower(Inner[0]);
  if (c == u'h' || c == u'm' || c == u's') {
    for (const char16_t x : Inner)
      if (Lower(x) != c) return;
    S.Tokens.push_back({tkElapsed, c, static_cast<int>(Inner.size()), String()});
    S.Date = true;
  }
}

// The sections of Code split at the semicolons outside quotes, brackets
// and escapes, each read into tokens.
std::vector<TSection> ReadCode(const String& Code) {
  std::vector<TSection> out(1);
  const size_t n = std::min(Code.size(), MaxNumberFormatCodeLength);
  for (size_t i = 0; i < n; ++i) {
    TSection& s = out.back();
    const char16_t c = Code[i];
    switch (c) {
      case u';': out.emplace_back(); break;
      case u'"': {
        const size_t end = Code.find(u'"', i + 1);
        const size_t stop = end == String::npos || end > n ? n : end;
        AddLiteral(s, std::u16string_view(Code).substr(i + 1, stop - i - 1));
        i = stop;
        break;
      }
      case u'\\':
      case u'!':
        if (i + 1 < n) AddLiteral(s, std::u16string_view(Code).substr(++i, 1));
        break;
      case u'_':
      case u'*':
        // Room as wide as the character after it, and that character
        // repeated to fill the cell: both line numbers up in a cell whose
        // width is not known here, and show nothing of their own.
        if (i + 1 < n) ++i;
        break;
      case u'[': {
        const size_t end = Code.find(u']', i + 1);
        const size_t stop = end == String::npos || end > n ? n : end;
        ReadBracket(Code.substr(i + 1, stop - i - 1), s);
        i = stop;
        break;
      }
      case u'0':
      case u'#':
      case u'?': s.Tokens.push_back({tkDigit, c, 1, String()}); break;
      case u'.': s.Tokens.push_back({tkPoint, c, 1, String()}); break;
      case u',': s.Tokens.push_back({tkComma, c, 1, String()}); break;
      case u'%': s.Tokens.push_back({tkPercent, c, 1, String()}); break;
      case u'/': s.Tokens.push_back({tkSlash, c, 1, String()}); break;
      case u'@': s.Tokens.push_back({tkText, c, 1, String()}); break;
      default: {
        const char16_t l = Lower(c);
        if ((l == u'e') && i + 1 < n && (Code[i + 1] == u'+' || Code[i + 1] == u'-')) {
          s.Tokens.push_back({tkExp, Code[i + 1], 1, String()});
          ++i;
        } else if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
          int count = 1;
          for (; i + 1 < n && Lower(Code[i + 1]) == l; ++i) ++count;
          s.Tokens.push_back({tkDate, l, count, String()});
          s.Date = true;
        } else if (StartsWithNoCase(Code, i, u"am/pm") && i + 5 <= n) {
          s.Tokens.push_back({tkAmPm, 0, 5, Code.substr(i, 5)});
          s.Date = true;
          i += 4;
        } else if (StartsWithNoCase(Code, i, u"a/p") && i + 3 <= n) {
          s.Tokens.push_back({tkAmPm, 0, 3, Code.substr(i, 3)});
          s.Date = true;
          i += 2;
        } else if (StartsWithNoCase(Code, i, u"general") && i + 7 <= n) {
          s.Tokens.push_back({tkGeneral, 0, 0, String()});
          i += 6;
        } else {
          AddLiteral(s, std::u16string_view(Code).substr(i, 1));
        }
      }
    }
  }
  return out;
}

bool Holds(const TSection& S, double V) {
  switch (S.Condition) {
    case cnLess: return V < S.Limit;
    case cnLessEqual: return V <= S.Limit;
    case cnGreater: return V > S.Limit;
    case cnGreaterEqual: return V >= S.Limit;
    case cnEqual: return V == S.Limit;
    case cnNotEqual: return V != S.Limit;
    default: return true;
  }
}

bool HasToken(const TSection& S, TTokenKind K) {
  for (const TToken& t : S.Tokens)
    if (t.Kind == K) return true;
  return false;
}

// The shortest decimal digits that read back as V (not negative): Digits
// without a point, V being 0.Digits x 10^Exponent. Digits is empty for 0.
void ShortestDigits(double V, std::string& Digits, int& Exponent) {
  Digits.clear();
  Exponent = 0;
  if (V == 0) return;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::scientific);
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') Digits += *p;
  int e = 0;
  if (p < res.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, e);
  Exponent = e + 1;
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
}

// Digits (of 0.Digits x 10^Exponent) kept to Keep digits, a half rounded
// up: a carry past the first digit raises Exponent.
void RoundDigits(std::string& Digits, int& Exponent, int Keep) {
  if (Keep < 0) {
    Digits.clear();
    return;
  }
  if (static_cast<int>(Digits.size()) <= Keep) return;
  const bool up = Digits[static_cast<size_t>(Keep)] >= '5';
  Digits.resize(static_cast<size_t>(Keep));
  if (!up) return;
  int i = Keep;
  while (i > 0 && Digits[static_cast<size_t>(i - 1)] == '9') Digits[static_cast<size_t>(--i)] = '0';
  if (i > 0) {
    ++Digits[static_cast<size_t>(i - 1)];
  } else {
    Digits.insert(Digits.begin(), '1');
    ++Exponent;
  }
}

// V (not negative) with Decimals places, a half rounded away from zero
// from V's shortest decimal form (so 2.675, held as 2.67499..., shows
// 2.68): the whole digits (empty for none) and exactly Decimals places.
void FixedParts(double V, int Decimals, std::string& Whole, std::string& Part) {
  std::string digits;
  int exponent = 0;
  ShortestDigits(V, digits, exponent);
  RoundDigits(digits, exponent, exponent + Decimals);
  Whole.clear();
  Part.clear();
  for (int i = 0; i < exponent; ++i)
    Whole += i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  for (int i = exponent; i < exponent + Decimals; ++i)
    Part += i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  const size_t lead = Whole.find_first_not_of('0');
  Whole.erase(0, lead == std::string::npos ? Whole.size() : lead);
}

// Writes placeholders' digits: Digits right-aligned in the placeholders
// Marks (a digit past the first placeholder goes in front of it), grouped
// by threes when Group. Answers what each placeholder shows, in order.
std::vector<String> RightAligned(const std::string& Digits, const std::u16string& Marks, bool Group) {
  std::vector<String> out(Marks.size());
  const size_t n = Marks.size();
  const String sep(1, FormatSettings().ThousandSeparator);
  const auto grouped = [&](size_t FromRight, char16_t C) {
    String s(1, C);
    if (Group && FromRight > 0 && FromRight % 3 == 0) s += sep;
    return s;
  };
  for (size_t i = 0; i < n; ++i) {
    const size_t fromRight = n - 1 - i;
    if (i == 0)
      for (size_t k = 0; k + n < Digits.size(); ++k)
        out[i] += grouped(Digits.size() - 1 - k, static_cast<char16_t>(Digits[k]));
    if (fromRight < Digits.size())
      out[i] += grouped(fromRight, static_cast<char16_t>(Digits[Digits.size() - 1 - fromRight]));
    else if (Marks[i] == u'0') out[i] += grouped(fromRight, u'0');
    else if (Marks[i] == u'?') out[i] += u' ';
  }
  return out;
}

String AsciiText(const std::string& S) { return String(S.begin(), S.end()); }

String GeneralText(double V) { return FloatToStr(V); }

// A number section (no date, no fraction): V is not negative.
String NumberSection(const TSection& S, double V, bool& AllZero) {
  const std::vector<TToken>& t = S.Tokens;
  // Where the mantissa ends (the exponent, or the end).
  size_t expAt = t.size();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].Kind == tkExp) {
      expAt = i;
      break;
    }
  size_t pointAt = expAt;
  for (size_t i = 0; i < expAt; ++i)
    if (t[i].Kind == tkPoint) {
      pointAt = i;
      break;
    }
  std::u16string intMarks, decMarks, expMarks;
  size_t lastDigit = String::npos;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].Kind != tkDigit) continue;
    if (i < pointAt) intMarks += t[i].Ch;
    else if (i < expAt) decMarks += t[i].Ch;
    else expMarks += t[i].Ch;
    if (i < expAt) lastDigit = i;
  }
  // Commas right after the mantissa's last placeholder divide by a
  // thousand each; one between whole placeholders groups by threes; any
  // other shows as it is.
  std::vector<bool> commaShown(t.size(), false);
  bool group = false;
  int scale = 0;
  for (size_t i = 0; i < expAt; ++i) {
    if (t[i].Kind != tkComma) continue;
    bool digitBefore = false, digitAfterInWhole = false, digitAfter = false;
    for (size_t k = 0; k < i; ++k) digitBefore |= t[k].Kind == tkDigit;
    for (size_t k = i + 1; k < expAt; ++k) {
      digitAfter |= t[k].Kind == tkDigit;
      digitAfterInWhole |= t[k].Kind == tkDigit && k < pointAt;
    }
    if (digitBefore && i < pointAt && digitAfterInWhole) {
      group = true;
    } else if (digitBefore && !digitAfter && lastDigit != String::npos && i > lastDigit) {
      bool onlyCommas = true;
      for (size_t k = lastDigit + 1; k < i; ++k) onlyCommas &= t[k].Kind == tkComma;
      if (onlyCommas) ++scale;
      else commaShown[i] = true;
    } else {
      commaShown[i] = true;
    }
  }
  for (const TToken& k : t)
    if (k.Kind == tkPercent) V *= 100;
  for (int i = 0; i < scale; ++i) V /= 1000;
  if (decMarks.size() > 30) decMarks.resize(30);

  std::string whole, part, expText;
  bool expNegative = false;
  if (expAt < t.size()) {
    // Scientific: the mantissa has as many whole digits as its
    // placeholders, or (###0.0E+0) an exponent that is a multiple of them.
    const int n = std::max<int>(static_cast<int>(intMarks.size()), 1);
    std::string digits;
    int exponent = 0;
    ShortestDigits(V, digits, exponent);
    int e = 0, wholeDigits = n;
    for (int pass = 0; pass < 2 && !digits.empty(); ++pass) {
      const int e0 = exponent - 1;  // the power of the first digit
      if (n > 1 && intMarks[0] == u'#') e = static_cast<int>(std::floor(e0 / static_cast<double>(n))) * n;
      else e = e0 - (n - 1);
      wholeDigits = e0 - e + 1;
      const int before = exponent;
      RoundDigits(digits, exponent, wholeDigits + static_cast<int>(decMarks.size()));
      if (exponent == before) break;
    }
    for (int i = 0; i < wholeDigits; ++i)
      whole += i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
    for (size_t i = 0; i < decMarks.size(); ++i) {
      const size_t at = static_cast<size_t>(wholeDigits) + i;
      part += at < digits.size() ? digits[at] : '0';
    }
    const size_t lead = whole.find_first_not_of('0');
    whole.erase(0, lead == std::string::npos ? whole.size() : lead);
    expNegative = e < 0;
    expText = std::to_string(std::abs(e));
    size_t zeros = 0;
    for (const char16_t m : expMarks) zeros += m == u'0';
    if (expText.size() < zeros) expText.insert(0, zeros - expText.size(), '0');
  } else {
    FixedParts(V, static_cast<int>(decMarks.size()), whole, part);
  }
  AllZero = whole.empty() && part.find_first_not_of('0') == std::string::npos;

  const std::vector<String> wholeShown = RightAligned(whole, intMarks, group);
  // Trailing zeros that # drops and ? blanks.
  size_t cut = part.size();
  while (cut > 0 && part[cut - 1] == '0' && decMarks[cut - 1] != u'0') --cut;
  String out;
  size_t wi = 0, di = 0;
  bool pointDone = false, expDone = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const TToken& k = t[i];
    switch (k.Kind) {
      case tkLiteral: out += k.Text; break;
      case tkDigit:
        if (i < pointAt) {
          out += wholeShown[wi++];
        } else if (i < expAt) {
          if (di < cut) out += static_cast<char16_t>(part[di]);
          else if (decMarks[di] == u'?') out += u' ';
          ++di;
        } else if (!expDone) {
          out += AsciiText(expText);
          expDone = true;
        }
        break;
      case tkPoint:
        if (i == pointAt && !pointDone) {
          // No whole placeholder: the whole digits stand before the point.
          if (intMarks.empty()) out += AsciiText(whole);
          out += FormatSettings().DecimalSeparator;
          pointDone = true;
        } else {
          out += u'.';
        }
        break;
      case tkComma:
        if (commaShown[i]) out += u',';
        break;
      case tkPercent: out += u'%'; break;
      case tkExp:
        out += u'E';
        if (expNegative) out += u'-';
        else if (k.Ch == u'+') out += u'+';
        break;
      case tkSlash: out += u'/'; break;
      case tkGeneral:
      case tkText:
        // A number in a section for texts shows as it is.
        out += GeneralText(V);
        break;
      default: break;
    }
  }
  if (intMarks.empty() && pointAt == expAt && !whole.empty() && !HasToken(S, tkGeneral) && HasToken(S, tkDigit)) {
    // Only decimal placeholders and no point: nothing else shows the
    // whole digits.
    out = AsciiText(whole) + out;
  }
  return out;
}

// The fraction nearest to F (0 <= F) whose denominator is at most MaxDen;
// of equally near ones the smallest denominator.
void NearestFraction(double F, int64_t MaxDen, int64_t& Num, int64_t& Den) {
  Num = static_cast<int64_t>(std::llround(F));
  Den = 1;
  double best = std::fabs(F - static_cast<double>(Num));
  for (int64_t d = 2; d <= MaxDen && best > 0; ++d) {
    const auto n = static_cast<int64_t>(std::llround(F * static_cast<double>(d)));
    const double err = std::fabs(F - static_cast<double>(n) / static_cast<double>(d));
    if (err < best) {
      best = err;
      Num = n;
      Den = d;
    }
  }
}

// A fraction section (# ?/?, ?/4): V is not negative.
String FractionSection(const TSection& S, double V, bool& AllZero) {
  const std::vector<TToken>& t = S.Tokens;
  size_t slash = 0;
  while (t[slash].Kind != tkSlash) ++slash;
  // The numerator: the placeholders just before the slash.
  size_t numFrom = slash;
  while (numFrom > 0 && t[numFrom - 1].Kind == tkDigit) --numFrom;
  std::u16string wholeMarks, numMarks, denMarks;
  for (size_t i = 0; i < numFrom; ++i)
    if (t[i].Kind == tkDigit) wholeMarks += t[i].Ch;
  for (size_t i = numFrom; i < slash; ++i) numMarks += t[i].Ch;
  // The denominator: placeholders, or a fixed number written out.
  size_t denTo = slash + 1;
  int64_t fixedDen = 0;
  while (denTo < t.size() && t[denTo].Kind == tkDigit) denMarks += t[denTo++].Ch;
  if (denMarks.empty() && denTo < t.size() && t[denTo].Kind == tkLiteral) {
    const String& lit = t[denTo].Text;
    size_t k = 0;
    while (k < lit.size() && k < 9 && lit[k] >= u'0' && lit[k] <= u'9') fixedDen = fixedDen * 10 + (lit[k++] - u'0');
  }
  const bool hasWhole = !wholeMarks.empty();
  // Past these a numerator no longer fits the integers it is counted in.
  if (!std::isfinite(V) || V >= 1e15 || (!hasWhole && V >= 1e9)) return GeneralText(V);
  double w = hasWhole ? std::floor(V) : 0;
  const double f = V - w;
  int64_t num = 0, den = 1;
  if (fixedDen > 0) {
    num = static_cast<int64_t>(std::floor(f * static_cast<double>(fixedDen) + 0.5));
    den = fixedDen;
  } else {
    const int places = std::clamp<int>(static_cast<int>(denMarks.size()), 1, 4);
    int64_t maxDen = 1;
    for (int i = 0; i < places; ++i) maxDen *= 10;
    NearestFraction(f, maxDen - 1, num, den);
  }
  if (hasWhole && num >= den) {
    w += 1;
    num = 0;
  }
  AllZero = w == 0 && num == 0;
  // Without a fraction the whole number stands alone, blanks where the
  // fraction would go; nothing at all shows a 0.
  const bool noFraction = hasWhole && num == 0;
  std::string wholeDigits = w == 0 ? std::string() : std::to_string(static_cast<int64_t>(w));
  if (noFraction && wholeDigits.empty()) wholeDigits = "0";
  const std::vector<String> wholeShown = RightAligned(wholeDigits, wholeMarks, false);
  const std::vector<String> numShown = RightAligned(std::to_string(num), numMarks, false);
  const std::string denText = std::to_string(den);
  String out;
  size_t wi = 0, ni = 0;
  const auto blankOr = [&](const String& Piece) { return noFraction ? String(Piece.size(), u' ') : Piece; };
  for (size_t i = 0; i < t.size(); ++i) {
    const TToken& k = t[i];
    if (i >= numFrom && i < slash) {
      out += blankOr(numShown[ni++]);
    } else if (i == slash) {
      out += blankOr(u"/");
    } else if (i > slash && i < denTo) {
      // The denominator stands left-aligned in its placeholders.
      const size_t di = i - slash - 1;
      String piece;
      if (di == 0) piece = AsciiText(denText);
      else if (di >= denText.size() && denMarks[di] == u'?') piece = u" ";
      out += blankOr(piece);
    } else if (i == denTo && fixedDen > 0) {
      size_t digits = 0;
      while (digits < k.Text.size() && k.Text[digits] >= u'0' && k.Text[digits] <= u'9') ++digits;
      out += blankOr(k.Text.substr(0, digits)) + k.Text.substr(digits);
    } else {
      switch (k.Kind) {
        case tkLiteral: out += k.Text; break;
        case tkDigit:
          if (wi < wholeShown.size()) out += wholeShown[wi++];
          break;
        case tkPoint: out += FormatSettings().DecimalSeparator; break;
        case tkPercent: out += u'%'; break;
        case tkComma: out += u','; break;
        default: break;
      }
    }
  }
  return out;
}

const char16_t* const MonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                        u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* const DayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};

String Padded(int64_t V, int Width) {
  std::string s = std::to_string(V);
  if (static_cast<int>(s.size()) < Width) s.insert(0, static_cast<size_t>(Width) - s.size(), '0');
  return AsciiText(s);
}

// A date and time section: V counts days from 1899-12-30.
String DateSection(const TSection& S, double V) {
  if (!std::isfinite(V) || V < 0 || V > 2958465.99999) return GeneralText(V);
  const std::vector<TToken>& t = S.Tokens;
  bool twelve = false;
  int fraction = 0;  // decimals of the seconds
  for (size_t i = 0; i < t.size(); ++i) {
    twelve |= t[i].Kind == tkAmPm;
    if (t[i].Kind == tkPoint && i > 0 && (t[i - 1].Kind == tkDate || t[i - 1].Kind == tkElapsed) &&
        t[i - 1].Ch == u's') {
      int n = 0;
      for (size_t k = i + 1; k < t.size() && t[k].Kind == tkDigit && t[k].Ch == u'0'; ++k) ++n;
      fraction = std::min(n, 3);
    }
  }
  int64_t units = 1;
  for (int i = 0; i < fraction; ++i) units *= 10;
  // The time rounds to what is shown of the seconds; minutes and hours are
  // cut, not rounded.
  const auto total = static_cast<int64_t>(std::llround(V * 86400.0 * static_cast<double>(units)));
  const int64_t perDay = 86400 * units;
  const int64_t days = total / perDay, inDay = total % perDay;
  const int64_t hour = inDay / (3600 * units), minute = inDay / (60 * units) % 60, second = inDay / units % 60;
  const int64_t below = inDay % units;
  uint16_t year = 0, month = 0, day = 0;
  DecodeDate(static_cast<double>(days), year, month, day);
  const int weekDay = static_cast<int>((days + 6) % 7);  // 1899-12-30 was a Saturday

  // An m is minutes right after hours or right before seconds.
  const auto minutesAt = [&](size_t i) {
    for (size_t k = i; k-- > 0;) {
      if (t[k].Kind == tkDate || t[k].Kind == tkElapsed) return t[k].Ch == u'h';
      if (t[k].Kind != tkLiteral) break;
    }
    for (size_t k = i + 1; k < t.size(); ++k) {
      if (t[k].Kind == tkDate || t[k].Kind == tkElapsed) return t[k].Ch == u's';
      if (t[k].Kind != tkLiteral && t[k].Kind != tkPoint) break;
    }
    return false;
  };
  String out;
  bool skipDigits = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const TToken& k = t[i];
    if (skipDigits && k.Kind == tkDigit) continue;
    skipDigits = false;
    switch (k.Kind) {
      case tkLiteral: out += k.Text; break;
      case tkDate:
        switch (k.Ch) {
          case u'y': out += k.Count <= 2 ? Padded(year % 100, 2) : Padded(year, 4); break;
          case u'd':
            if (k.Count <= 2) out += Padded(day, k.Count);
            else out += k.Count == 3 ? String(DayNames[weekDay]).substr(0, 3) : String(DayNames[weekDay]);
            break;
          case u'h': out += Padded(twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(k.Count, 2)); break;
          case u's': out += Padded(second, std::min(k.Count, 2)); break;
          case u'm':
            if (minutesAt(i)) out += Padded(minute, std::min(k.Count, 2));
            else if (k.Count <= 2) out += Padded(month, k.Count);
            else if (k.Count == 3) out += String(MonthNames[month - 1]).substr(0, 3);
            else if (k.Count == 5) out += String(MonthNames[month - 1]).substr(0, 1);
            else out += MonthNames[month - 1];
            break;
          default: break;
        }
        break;
      case tkElapsed: {
        const int64_t seconds = total / units;
        const int64_t v = k.Ch == u'h' ? seconds / 3600 : k.Ch == u'm' ? seconds / 60 : seconds;
        // The largest unit counts past a day; a smaller one after it wraps.
        out += Padded(v, std::min(k.Count, 2));
        break;
      }
      case tkAmPm: {
        const bool pm = hour >= 12;
        const bool lower = k.Text[0] == u'a' || k.Text[0] == u'A' ? k.Text[0] == u'a' : false;
        if (k.Count == 5) out += lower ? (pm ? u"pm" : u"am") : (pm ? u"PM" : u"AM");
        else out += lower ? (pm ? u"p" : u"a") : (pm ? u"P" : u"A");
        break;
      }
      case tkPoint:
        if (fraction > 0 && i > 0 && t[i - 1].Ch == u's') {
          out += FormatSettings().DecimalSeparator;
          out += Padded(below, fraction);
          skipDigits = true;
        } else {
          out += u'.';
        }
        break;
      case tkDigit: out += k.Ch == u'0' ? String(u"0") : String(); break;
      case tkSlash: out += u'/'; break;
      case tkComma: out += u','; break;
      case tkPercent: out += u'%'; break;
      default: break;
    }
  }
  return out;
}

// The section of Sections that shows V; Sections.size() when none does.
size_t NumberSectionAt(const std::vector<TSection>& Sections, double V) {
  // Only the first three sections are for numbers.
  const size_t count = std::min<size_t>(Sections.size(), 3);
  bool conditions = false;
  for (size_t i = 0; i < count; ++i) conditions |= Sections[i].Condition != cnNone;
  if (conditions) {
    // The first section whose condition holds; past them the next one.
    for (size_t i = 0; i < count; ++i)
      if (Sections[i].Condition != cnNone && Holds(Sections[i], V)) return i;
    for (size_t i = 0; i < count; ++i)
      if (Sections[i].Condition == cnNone) return i;
    return Sections.size();
  }
  if (V < 0 && count > 1) return 1;
  if (V == 0 && count > 2) return 2;
  return 0;
}

}  // namespace

String FormatNumberCode(const String& Code, double V) {
  if (!std::isfinite(V) || Code.empty()) return GeneralText(V);
  std::vector<TSection> sections = ReadCode(Code);
  const size_t at = NumberSectionAt(sections, V);
  if (at >= sections.size()) return GeneralText(V);
  const TSection& s = sections[at];
  // An empty section shows nothing; General alone the plain number.
  if (s.Tokens.empty()) return String();
  if (s.Tokens.size() == 1 && s.Tokens[0].Kind == tkGeneral) return GeneralText(at == 0 ? V : std::fabs(V));
  if (s.Date) return DateSection(s, V);
  // The section of all numbers shows a minus of its own; the others show
  // the size alone. A number that rounds to nothing shows no minus.
  const bool minus = V < 0 && at == 0;
  bool allZero = false;
  bool fraction = false;
  for (size_t i = 1; i < s.Tokens.size(); ++i)
    if (s.Tokens[i].Kind == tkSlash && s.Tokens[i - 1].Kind == tkDigit) fraction = true;
  String text = fraction ? FractionSection(s, std::fabs(V), allZero) : NumberSection(s, std::fabs(V), allZero);
  if (minus && !allZero) text.insert(0, 1, u'-');
  return text;
}

namespace {

// The section Sections show a text through, if any.
const TSection* TextSection(const std::vector<TSection>& Sections) {
  if (Sections.size() >= 4) return &Sections[3];
  if (Sections.size() == 1 && HasToken(Sections[0], tkText)) return &Sections[0];
  return nullptr;
}

}  // namespace

bool NumberCodeHasTextSection(const String& Code) { return TextSection(ReadCode(Code)) != nullptr; }

String FormatTextCode(const String& Code, const String& Text) {
  const std::vector<TSection> sections = ReadCode(Code);
  const TSection* s = TextSection(sections);
  if (!s) return Text;
  String out;
  for (const TToken& k : s->Tokens) {
    if (k.Kind == tkLiteral) out += k.Text;
    else if (k.Kind == tkText) out += Text;
  }
  return out;
}

bool NumberCodeShowsDate(const String& Code) { return ReadCode(Code).front().Date; }

bool NumberCodeIsText(const String& Code) { return Trim(Code) == u"@"; }

namespace {

// A duration the grid writes for hours past a day: [-]h:nn:ss.
bool DurationText(const String& Text, double& Days) {
  size_t i = Text.starts_with(u'-') ? 1 : 0;
  int64_t parts[3] = {0, 0, 0};
  for (int p = 0; p < 3; ++p) {
    const size_t from = i;
    while (i < Text.size() && i - from < 9 && Text[i] >= u'0' && Text[i] <= u'9')
      parts[p] = parts[p] * 10 + (Text[i++] - u'0');
    if (i == from || (p > 0 && (i - from != 2 || parts[p] > 59))) return false;
    if (p < 2 && (i >= Text.size() || Text[i++] != u':')) return false;
  }
  if (i != Text.size()) return false;
  Days = static_cast<double>(parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400.0;
  if (Text.starts_with(u'-')) Days = -Days;
  return true;
}

}  // namespace

namespace {

// Whether Code shows Text through its sections for numbers, and the value.
bool CodeValue(const String& Code, const String& Text, double& V) {
  if (Code.empty() || Text.empty() || NumberCodeIsText(Code)) return false;
  if (TryStrToFloat(Text, V)) return true;
  return NumberCodeShowsDate(Code) &&
         (DurationText(Text, V) || TryStrToDateTime(Text, V) || TryStrToDate(Text, V) || TryStrToTime(Text, V));
}

}  // namespace

String ShowCellThroughCode(const String& Code, const String& Text) {
  double v = 0;
  if (CodeValue(Code, Text, v)) return FormatNumberCode(Code, v);
  if (Code.empty() || Text.empty() || NumberCodeIsText(Code)) return Text;
  return FormatTextCode(Code, Text);
}

bool NumberCodeColor(const String& Code, const String& Text, TColor& Color) {
  if (Code.empty() || Text.empty()) return false;
  const std::vector<TSection> sections = ReadCode(Code);
  const TSection* s = nullptr;
  double v = 0;
  if (CodeValue(Code, Text, v)) {
    if (!std::isfinite(v)) return false;
    const size_t at = NumberSectionAt(sections, v);
    if (at < sections.size()) s = &sections[at];
  } else if (!NumberCodeIsText(Code)) {
    s = TextSection(sections);
  }
  if (!s || !s->HasColor) return false;
  // The grid's colours run blue, green, red from the high byte down.
  Color = static_cast<TColor>(((s->Color & 0xFF) << 16) | (s->Color & 0xFF00) | ((s->Color >> 16) & 0xFF));
  return true;
}

namespace {

// A cell's number format code (nil when it has none) and the text the code
// shows: its text, or a formula's value.
const String* CellCodeAndText(const TCellInfo& Cell, String& Text) {
  const TCellRec* r = Cell.Rec();
  if (!r || !r->FStrings) return nullptr;
  const String& code = r->GetString(rsNumberFormat);
  if (code.empty()) return nullptr;
  Text = Cell.GetText();
  if (IsFormulaText(Text)) Text = VarToStr(Cell.GetFormulaValue());
  return &code;
}

}  // namespace

bool CellCodeColor(const TCellInfo& Cell, TColor& Color) {
  String text;
  const String* code = CellCodeAndText(Cell, text);
  return code && NumberCodeColor(*code, text, Color);
}

bool CellShowsValueThroughCode(const TCellInfo& Cell) {
  String text;
  const String* code = CellCodeAndText(Cell, text);
  double v = 0;
  return code && CodeValue(*code, text, v);
}

bool CellShowsGeneral(const TCellInfo& Cell) {
  String text;
  const String* code = CellCodeAndText(Cell, text);
  double v = 0;
  return code && CompareText(*code, u"General") == 0 && CodeValue(*code, text, v);
}

}  // namespace kelbox
