// FormatFloat: up to three sections (positive;negative;zero), digit
// placeholders 0 and #, the decimal point, thousands grouping by ",",
// scientific notation by E+ E- e+ e-, and quoted literals. Halves are rounded
// away from zero.
#include <algorithm>
#include <vector>

#include "platform/rtl/FloatDecimal.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

using detail::TDecimal;

std::vector<String> SplitSections(const String& format) {
  std::vector<String> sections(1);
  Char quote = 0;
  for (Char c : format) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      if (sections.size() == 3) break;
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(c);
  }
  return sections;
}

// What one section asks for.
struct TSectionInfo {
  int IntCount = 0;      // placeholders before the point
  int FirstIntZero = -1; // index among them of the first "0"
  int DecCount = 0;      // placeholders after the point
  int LastDecZero = 0;   // 1-based position of the last "0" after the point
  bool Thousands = false;
  bool Scientific = false;
  int ExpDigits = 0;
};

// Appends the literal quoted at s[i] to r, without its quotes; answers the
// index of the closing quote (s.size() where it is missing).
size_t AppendQuoted(const String& s, size_t i, String& r) {
  size_t close = s.find(s[i], i + 1);
  if (close == String::npos) close = s.size();
  r.append(s, i + 1, close - i - 1);
  return close;
}

bool IsExponentAt(const String& s, size_t i) {
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

TSectionInfo Analyse(const String& s) {
  TSectionInfo info;
  bool point = false;
  for (size_t i = 0; i < s.size(); ++i) {
    Char c = s[i];
    if (c == u'"' || c == u'\'') {
      size_t close = s.find(c, i + 1);
      if (close == String::npos) break;
      i = close;
    } else if (c == u'0' || c == u'#') {
      if (point) {
        ++info.DecCount;
        if (c == u'0') info.LastDecZero = info.DecCount;
      } else {
        if (c == u'0' && info.FirstIntZero < 0) info.FirstIntZero = info.IntCount;
        ++info.IntCount;
      }
    } else if (c == u'.') {
      point = true;
    } else if (c == u',') {
      info.Thousands = true;
    } else if (IsExponentAt(s, i)) {
      info.Scientific = true;
      size_t j = i + 2;
      while (j < s.size() && s[j] == u'0') {
        ++info.ExpDigits;
        ++j;
      }
      break;
    }
  }
  return info;
}

// Writes one section with the (already rounded) digits of the value.
class TSectionWriter {
 public:
  TSectionWriter(const String& section, const TSectionInfo& info, const TDecimal& d, int digitsRef, int exponent,
                 const TFormatSettings& fs)
      : FSection(section), FInfo(info), FDec(d), FRef(digitsRef), FExponent(exponent), FFs(fs) {
    int n = d.Digits.empty() ? 0 : std::max(digitsRef, 0);
    int forced = info.FirstIntZero >= 0 ? info.IntCount - info.FirstIntZero : 0;
    FShownInt = std::max(n, forced);
    int lastNonZero = 0;
    for (int j = 1; j <= info.DecCount; ++j)
      if (Digit(FRef + j - 1) != '0') lastNonZero = j;
    FShownDec = std::max(info.LastDecZero, lastNonZero);
  }

  String Write(bool minus) {
    String r = minus ? u"-" : u"";
    int intIndex = 0, decIndex = 0;
    bool point = false;
    for (size_t i = 0; i < FSection.size(); ++i) {
      Char c = FSection[i];
      if (c == u'"' || c == u'\'') {
        i = AppendQuoted(FSection, i, r);
      } else if (c == u'0' || c == u'#') {
        if (point) {
          ++decIndex;
          if (decIndex <= FShownDec) r.push_back(static_cast<Char>(Digit(FRef + decIndex - 1)));
        } else {
          LeadingDigits(r);
          int p = FInfo.IntCount - intIndex++;
          if (p <= FShownInt) IntDigit(r, p);
        }
      } else if (c == u'.') {
        if (!point) {
          LeadingDigits(r);
          point = true;
          if (FShownDec > 0) r.push_back(FFs.DecimalSeparator);
        }
      } else if (c == u',') {
        // grouping is a property of the whole section
      } else if (IsExponentAt(FSection, i)) {
        LeadingDigits(r);
        r.push_back(c);
        if (FExponent < 0) r.push_back(u'-');
        else if (FSection[i + 1] == u'+') r.push_back(u'+');
        String e = IntToStr(FExponent < 0 ? -FExponent : FExponent);
        int want = std::max(FInfo.ExpDigits, 1);
        if (static_cast<int>(e.size()) < want) r.append(static_cast<size_t>(want) - e.size(), u'0');
        r += e;
        size_t j = i + 2;
        while (j < FSection.size() && FSection[j] == u'0') ++j;
        i = j - 1;
        // the rest of the section is literal text
        r += Literals(FSection.substr(j));
        break;
      } else {
        r.push_back(c);
      }
    }
    LeadingDigits(r);
    return r;
  }

 private:
  char Digit(int k) const {
    return k >= 0 && k < static_cast<int>(FDec.Digits.size()) ? FDec.Digits[static_cast<size_t>(k)] : '0';
  }

  void IntDigit(String& r, int p) {
    r.push_back(static_cast<Char>(Digit(FRef - p)));
    if (FInfo.Thousands && !FInfo.Scientific && p > 1 && (p - 1) % 3 == 0) r.push_back(FFs.ThousandSeparator);
  }

  // Integer digits beyond the placeholders go where the first of them is.
  void LeadingDigits(String& r) {
    if (FLeadDone) return;
    FLeadDone = true;
    for (int p = FShownInt; p > FInfo.IntCount; --p) IntDigit(r, p);
  }

  static String Literals(const String& s) {
    String r;
    for (size_t i = 0; i < s.size(); ++i) {
      Char c = s[i];
      if (c == u'"' || c == u'\'') {
        i = AppendQuoted(s, i, r);
      } else {
        r.push_back(c);
      }
    }
    return r;
  }

  const String& FSection;
  const TSectionInfo& FInfo;
  const TDecimal& FDec;
  int FRef;
  int FExponent;
  const TFormatSettings& FFs;
  int FShownInt = 0;
  int FShownDec = 0;
  bool FLeadDone = false;
};

// Rounds for the section; false when the value does not fit fixed notation.
bool Prepare(const TSectionInfo& info, const TDecimal& value, TDecimal& d, int& ref, int& exponent) {
  d = value;
  exponent = 0;
  if (info.Scientific) {
    int digits = std::max(info.IntCount + info.DecCount, 1);
    detail::RoundDecimal(d, std::min(digits, 18), 9999);
    ref = info.IntCount;
    if (!d.Digits.empty()) exponent = d.Exponent - info.IntCount;
    return true;
  }
  detail::RoundDecimal(d, 15, info.DecCount);
  ref = d.Exponent;
  return d.Digits.empty() || d.Exponent <= 18;
}

}  // namespace

String FormatFloat(const String& format, double v) { return FormatFloat(format, v, FormatSettings()); }

String FormatFloat(const String& format, double v, const TFormatSettings& fs) {
  TDecimal value = detail::DoubleDecimal(v);
  if (format.empty() || value.Special != TDecimal::dkNumber) return FloatToStr(v, fs);
  std::vector<String> sections = SplitSections(format);
  auto has = [&](size_t i) { return sections.size() > i && !sections[i].empty(); };

  size_t which = 0;
  if (value.IsZero() && has(2)) which = 2;
  else if (value.Negative && has(1)) which = 1;

  TSectionInfo info = Analyse(sections[which]);
  TDecimal d;
  int ref = 0, exponent = 0;
  if (!Prepare(info, value, d, ref, exponent)) return FloatToStr(v, fs);
  if (d.IsZero() && which != 2) {
    // The value rounds to zero: the zero section if there is one, otherwise
    // the first section, so no "-0" appears.
    size_t zero = has(2) ? 2 : 0;
    if (zero != which) {
      which = zero;
      info = Analyse(sections[which]);
      Prepare(info, value, d, ref, exponent);
      d.Digits.clear();
      d.Negative = false;
      ref = info.Scientific ? info.IntCount : 0;
      exponent = 0;
    }
  }
  bool minus = which == 0 && value.Negative && !d.IsZero();
  return TSectionWriter(sections[which], info, d, ref, exponent, fs).Write(minus);
}

}  // namespace kelbox
