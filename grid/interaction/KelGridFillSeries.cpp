// The values a fill writes: copies of the source values, or a series that
// continues them (numbers and dates on a fitted straight line, the number
// inside a text, weekday names).
#include <cmath>
#include <vector>

#include "engines/curve/CurveUtils.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// The weekday cycle (Monday first) and the two families of names built on
// it: the single character, and the character after "星期".
constexpr char16_t kDays[7] = {u'一', u'二', u'三', u'四', u'五', u'六', u'日'};
constexpr char16_t kWeekPrefix[] = u"星期";

// 1 .. 7 for a weekday name of either family, else 0.
Integer WeekdayIndex(const WideString& V) {
  const WideString prefix(kWeekPrefix);
  const bool plain = V.size() == 1;
  const bool week = V.size() == prefix.size() + 1 && V.compare(0, prefix.size(), prefix) == 0;
  if (!plain && !week) return 0;
  for (Integer i = 0; i < 7; ++i)
    if (V.back() == kDays[i]) return i + 1;
  return 0;
}

Boolean IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// The last run of digits: the text before it, the run, the text after it.
Boolean SplitNumber(const WideString& V, WideString& Prefix, WideString& Digits, WideString& Suffix) {
  size_t end = V.size();
  while (end > 0 && !IsDigit(V[end - 1])) --end;
  if (end == 0) return false;
  size_t begin = end;
  while (begin > 0 && IsDigit(V[begin - 1])) --begin;
  Prefix = V.substr(0, begin);
  Digits = V.substr(begin, end - begin);
  Suffix = V.substr(end);
  return true;
}

// A digit run plus Add, as decimal text of any length: the run keeps its
// width (its leading zeros) and grows only when the sum needs more digits.
WideString AddToDigits(const WideString& Digits, uint64_t Add) {
  WideString r = Digits;
  for (size_t i = r.size(); i > 0 && Add > 0; --i) {
    const uint64_t d = static_cast<uint64_t>(r[i - 1] - u'0') + Add % 10;
    Add /= 10;
    r[i - 1] = static_cast<char16_t>(u'0' + d % 10);
    Add += d / 10;
  }
  while (Add > 0) {
    r.insert(r.begin(), static_cast<char16_t>(u'0' + Add % 10));
    Add /= 10;
  }
  return r;
}

// A number as the fill writes it: its shortest decimal text, at most six
// decimals, no trailing zeros and no trailing point.
WideString NumberText(double V) {
  if (V == 0) V = 0;  // no "-0"
  WideString s = FloatToStr(V);
  const size_t dot = s.find(u'.');
  if (dot == WideString::npos || s.find_first_of(u"Ee") != WideString::npos) return s;
  if (s.size() > dot + 7) s.resize(dot + 7);
  while (!s.empty() && s.back() == u'0') s.pop_back();
  if (!s.empty() && s.back() == u'.') s.pop_back();
  if (s == u"-0") s = u"0";
  return s;
}

// Only 0-9, "+", "-", "." and readable as a number.
Boolean IsNumberText(const WideString& V, double& Value) {
  if (V.empty()) return false;
  for (char16_t c : V)
    if (!IsDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
  return TryStrToFloat(V, Value);
}

// A date written exactly in the short date format (so that the series
// writes its dates the same way).
Boolean IsDateText(const WideString& V, double& Value) {
  if (V.find_first_of(u"-/.") == WideString::npos) return false;
  TDateTime d = 0;
  if (!TryStrToDate(V, d)) return false;
  if (FormatDateTime(FormatSettings().ShortDateFormat, d) != V) return false;
  Value = d;
  return true;
}

// The least-squares line through (1, Y1) .. (n, Yn): y = A * x + B.
void FitLine(const std::vector<double>& Y, double& A, double& B) {
  std::vector<double> x(Y.size());
  for (size_t i = 0; i < Y.size(); ++i) x[i] = static_cast<double>(i + 1);
  A = 0;
  B = Y.empty() ? 0 : Y.back();
  GetLineFun(A, B, x, Y);
}

// The text of a group's value: the fitted number, padded with zeros to
// the width of the group's first digit run when it is a whole number that
// is not negative.
WideString GroupNumber(double V, size_t Width) {
  WideString s = NumberText(V);
  if (!s.empty() && s.find_first_not_of(u"0123456789") == WideString::npos && s.size() < Width)
    s.insert(0, Width - s.size(), u'0');
  return s;
}

}  // namespace

Boolean TCustomKelGrid::GetAutoCellValueList(std::vector<WideString>& S, Integer Count) {
  const Integer n = static_cast<Integer>(S.size());
  if (n == 0 || n >= Count) return false;
  Integer option = FLastFill.Option();
  const Integer remembered = option;
  if (option == ccNew) FLastFill.SetOption(option = ccFillSeries);
  if (option == ccCopyCells) {
    for (Integer i = n; i < Count; ++i) S.push_back(S[i % n]);
    return true;
  }
  if (option == ccFormatsOnly) return true;
  auto repeated = [&] {
    if (remembered != ccWithoutFormats) FLastFill.SetOption(ccCopyCells);
  };

  if (n == 1) {
    const WideString v = Trim(S[0]);
    WideString prefix, digits, suffix;
    double number = 0;
    if (Integer idx = WeekdayIndex(v)) {
      const WideString head = v.substr(0, v.size() - 1);
      for (Integer i = n; i < Count; ++i) {
        idx = idx % 7 + 1;
        S.push_back(head + kDays[idx - 1]);
      }
    } else if (IsDateText(v, number)) {
      for (Integer i = n; i < Count; ++i)
        S.push_back(FormatDateTime(FormatSettings().ShortDateFormat, number + (i + 1 - n)));
    } else if (!IsNumberText(v, number) && !TryStrToFloat(v, number) && SplitNumber(v, prefix, digits, suffix)) {
      for (Integer i = n; i < Count; ++i) S.push_back(prefix + AddToDigits(digits, i + 1 - n) + suffix);
    } else if (remembered == ccFillSeries && TryStrToFloat(v, number)) {
      for (Integer i = n; i < Count; ++i) S.push_back(NumberText(number + (i + 1 - n)));
    } else {
      for (Integer i = n; i < Count; ++i) S.push_back(S[0]);
      repeated();
    }
    return true;
  }

  // Several values: classify them.
  std::vector<WideString> t(n);
  std::vector<double> nums(n), dates(n);
  Boolean allNumbers = true, allDates = true, allDays = true;
  for (Integer i = 0; i < n; ++i) {
    t[i] = Trim(S[i]);
    if (!IsNumberText(t[i], nums[i])) allNumbers = false;
    if (!IsDateText(t[i], dates[i])) allDates = false;
    if (WeekdayIndex(t[i]) == 0) allDays = false;
  }
  if (allNumbers || allDates) {
    double a = 0, b = 0;
    FitLine(allNumbers ? nums : dates, a, b);
    for (Integer i = n; i < Count; ++i) {
      const double y = a * (i + 1) + b;
      S.push_back(allNumbers ? NumberText(y) : FormatDateTime(FormatSettings().ShortDateFormat, std::round(y)));
    }
    return true;
  }
  if (allDays) {
    // Consecutive days of one family continue from the last one.
    Boolean consecutive = true;
    for (Integer i = 1; i < n && consecutive; ++i)
      consecutive = t[i].size() == t[0].size() && WeekdayIndex(t[i]) == WeekdayIndex(t[i - 1]) % 7 + 1;
    if (consecutive) {
      const WideString head = t[n - 1].substr(0, t[n - 1].size() - 1);
      Integer idx = WeekdayIndex(t[n - 1]);
      for (Integer i = n; i < Count; ++i) {
        idx = idx % 7 + 1;
        S.push_back(head + kDays[idx - 1]);
      }
      return true;
    }
  }

  // The mixed rule: values with a number after a prefix continue it, runs
  // of such values with the same prefix and suffix continue as a group on
  // their fitted line, the rest repeat.
  struct TPart {
    Boolean HasNumber = false;
    WideString Prefix, Digits, Suffix;
  };
  std::vector<TPart> parts(n);
  for (Integer i = 0; i < n; ++i) {
    TPart& p = parts[i];
    p.HasNumber = SplitNumber(t[i], p.Prefix, p.Digits, p.Suffix) && !p.Prefix.empty();
  }
  struct TGroup {
    Integer First, Count;
    double Slope = 0, Intercept = 0;
    Boolean Whole = false;
  };
  std::vector<TGroup> groups;
  for (Integer i = 0; i < n;) {
    Integer j = i + 1;
    if (parts[i].HasNumber)
      while (j < n && parts[j].HasNumber && parts[j].Prefix == parts[i].Prefix && parts[j].Suffix == parts[i].Suffix)
        ++j;
    TGroup g{i, j - i};
    if (parts[i].HasNumber && g.Count > 1) {
      std::vector<double> y(g.Count);
      for (Integer k = 0; k < g.Count; ++k) {
        double v = 0;
        y[k] = TryStrToFloat(parts[i + k].Digits, v) ? v : 0;
      }
      FitLine(y, g.Slope, g.Intercept);
      g.Whole =
          NumberText(g.Slope).find(u'.') == WideString::npos && NumberText(g.Intercept).find(u'.') == WideString::npos;
    }
    groups.push_back(g);
    i = j;
  }
  for (Integer r = 1; static_cast<Integer>(S.size()) < Count; ++r) {
    for (const TGroup& g : groups) {
      if (static_cast<Integer>(S.size()) >= Count) break;
      const TPart& first = parts[g.First];
      if (!first.HasNumber) {
        S.push_back(S[g.First]);
        repeated();
      } else if (g.Count == 1) {
        S.push_back(first.Prefix + AddToDigits(first.Digits, r) + first.Suffix);
      } else if (!g.Whole) {
        for (Integer k = 0; k < g.Count; ++k) S.push_back(S[g.First + k]);
        repeated();
      } else {
        for (Integer k = 1; k <= g.Count; ++k)
          S.push_back(first.Prefix + GroupNumber((g.Count * r + k) * g.Slope + g.Intercept, first.Digits.size()) +
                      first.Suffix);
      }
    }
  }
  return true;
}

}  // namespace kelbox
