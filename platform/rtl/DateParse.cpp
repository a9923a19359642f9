// Text to dates and times. Dates are numbers joined by the settings' date
// separator in the order of the short date format; two numbers are a month
// and day of the current year; a year of one or two digits falls in the
// century window. Times are hours[:minutes[:seconds[.fraction]]] with an
// optional AM/PM.
#include <cmath>

#include "platform/rtl/DateTimeInternal.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Reads dates and times from text with a scanner that moves one position forward through the
// string. Its small readers skip blanks and take a number, a symbol or a word; Date and Time
// combine them and put the position back when they fail, so another reading can start from the
// same place. The Try functions also require that nothing but blanks is left, and they set the
// caller's value only on success. The other conversions wrap them and either raise EConvertError
// or answer a default.
enum TDateOrder { doMDY, doDMY, doYMD };

Char Upper(Char c) { return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c; }

// The first unquoted year, month or day letter settles the order: "dd.mm.yyyy" gives doDMY.
// Without any such letter the month comes first.
TDateOrder DateOrder(const String& format) {
  Char quote = 0;
  for (Char c : format) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
      continue;
    }
    switch (Upper(c)) {
      case u'Y':
      case u'E': return doYMD;
      case u'M': return doMDY;
      case u'D': return doDMY;
      default: break;
    }
  }
  return doMDY;
}

class TScanner {
 public:
  TScanner(const String& s, const TFormatSettings& fs) : FText(s), FFs(fs) {}

  void Blanks() {
    while (FPos < FText.size() && FText[FPos] == u' ') ++FPos;
  }

  bool AtEnd() {
    Blanks();
    return FPos >= FText.size();
  }

  bool Number(int& value, int& digits) {
    Blanks();
    value = 0;
    digits = 0;
    while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
      // Nine digits at most keep the value within an int; a tenth makes the number fail.
      if (digits >= 9) return false;
      value = value * 10 + (FText[FPos++] - u'0');
      ++digits;
    }
    return digits > 0;
  }

  bool Sym(char16_t c) {
    Blanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }

  // Matches `word` case-insensitively; the text must not go on with a letter.
  bool Word(const String& word) {
    Blanks();
    // An empty word never matches, so an empty AM or PM text in the settings cannot pass for a
    // marker.
    if (word.empty() || FPos + word.size() > FText.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
      if (Upper(FText[FPos + k]) != Upper(word[k])) return false;
    FPos += word.size();
    return true;
  }

  bool Date(TDateTime& date) {
    size_t start = FPos;
    int n1, n2, n3 = 0, l1, l2, l3 = 0;
    bool ok = Number(n1, l1) && Sym(FFs.DateSeparator) && Number(n2, l2);
    if (!ok) {
      FPos = start;
      return false;
    }
    bool three = false;
    size_t afterTwo = FPos;
    if (Sym(FFs.DateSeparator)) {
      // A second separator with no number after it is given back. "3/4/" is read as two numbers,
      // and the leftover separator then makes TryStrToDate fail.
      if (Number(n3, l3)) three = true;
      else FPos = afterTwo;
    }
    TDateOrder order = DateOrder(FFs.ShortDateFormat);
    int y, m, d, yearDigits;
    if (!three) {
      uint16_t cy, cm, cd;
      DecodeDate(kelbox::Date(), cy, cm, cd);
      y = cy;
      // Four digits are claimed so that the century rule below leaves the current year alone.
      yearDigits = 4;
      if (order == doDMY) {
        d = n1;
        m = n2;
      } else {
        m = n1;
        d = n2;
      }
    } else if (order == doYMD) {
      y = n1, yearDigits = l1, m = n2, d = n3;
    } else if (order == doDMY) {
      d = n1, m = n2, y = n3, yearDigits = l3;
    } else {
      m = n1, d = n2, y = n3, yearDigits = l3;
    }
    if (yearDigits <= 2 && y < 100) {
      uint16_t cy, cm, cd;
      DecodeDate(kelbox::Date(), cy, cm, cd);
      // The window starts this many years before the current one. In 2024 with a window of 50,
      // base is 1974: 80 becomes 1980, while 30 first becomes 1930, lies before base and moves to
      // 2030. With a window of 0 the year stays in the current century.
      int base = cy - FFs.TwoDigitYearCenturyWindow;
      y += base / 100 * 100;
      if (FFs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    // The ranges are tested before the casts, since a value such as 65537 would wrap to 1 in 16
    // bits.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 ||
        !TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d), date)) {
      FPos = start;
      return false;
    }
    return true;
  }

  bool Time(TDateTime& time) {
    size_t start = FPos;
    int h, m = 0, s = 0, ms = 0, len;
    bool fail = !Number(h, len);
    bool minutes = false;
    if (!fail && Sym(FFs.TimeSeparator)) {
      fail = !Number(m, len);
      minutes = true;
      if (!fail && Sym(FFs.TimeSeparator)) {
        fail = !Number(s, len);
        if (!fail && Sym(FFs.DecimalSeparator)) {
          // a fraction of a second, to the millisecond
          int frac;
          fail = !Number(frac, len);
          if (!fail) {
            // The digit count gives the scale: "5" is 500 ms and "050" is 50 ms. A fraction such
            // as .9996 rounds to 1000 and is held at 999 instead of carrying into the seconds.
            double f = frac / std::pow(10.0, len);
            ms = static_cast<int>(std::lround(f * 1000));
            if (ms > 999) ms = 999;
          }
        }
      }
    }
    if (!fail) {
      // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
      // 13.
      int ampm = AmPm();
      if (ampm != 0) {
        if (h < 1 || h > 12) fail = true;
        else if (ampm < 0 && h == 12) h = 0;
        else if (ampm > 0 && h < 12) h += 12;
      } else if (!minutes) {
        // A bare number is no time: "7" fails, while "7 PM" and "7:00" are accepted.
        fail = true;
      }
    }
    if (fail || h > 23 || m > 59 || s > 59 ||
        !TryEncodeTime(static_cast<uint16_t>(h), static_cast<uint16_t>(m), static_cast<uint16_t>(s),
                       static_cast<uint16_t>(ms), time)) {
      FPos = start;
      return false;
    }
    return true;
  }

 private:
  // -1 for AM, +1 for PM, 0 for neither.
  int AmPm() {
    // The single letters come last. Tried earlier, "A" would match the start of "AM" and leave the
    // "M" unread.
    if (Word(FFs.TimeAMString) || Word(u"AM")) return -1;
    if (Word(FFs.TimePMString) || Word(u"PM")) return 1;
    if (Word(u"A")) return -1;
    if (Word(u"P")) return 1;
    return 0;
  }

  const String& FText;
  const TFormatSettings& FFs;
  size_t FPos = 0;
};

}  // namespace

bool TryStrToDate(const String& s, TDateTime& value) {
  TScanner sc(s, FormatSettings());
  TDateTime d;
  if (!sc.Date(d) || !sc.AtEnd()) return false;
  value = d;
  return true;
}

TDateTime StrToDate(const String& s) {
  TDateTime d;
  if (!TryStrToDate(s, d)) throw EConvertError(u"'" + s + u"' is not a valid date");
  return d;
}

TDateTime StrToDateDef(const String& s, TDateTime def) {
  TDateTime d;
  return TryStrToDate(s, d) ? d : def;
}

bool TryStrToTime(const String& s, TDateTime& value) {
  TScanner sc(s, FormatSettings());
  TDateTime t;
  if (!sc.Time(t) || !sc.AtEnd()) return false;
  value = t;
  return true;
}

TDateTime StrToTime(const String& s) {
  TDateTime t;
  if (!TryStrToTime(s, t)) throw EConvertError(u"'" + s + u"' is not a valid time");
  return t;
}

bool TryStrToDateTime(const String& s, TDateTime& value) {
  {
    TScanner sc(s, FormatSettings());
    // The time starts at 0, so a date alone means midnight.
    TDateTime d, t = 0;
    if (sc.Date(d)) {
      if (sc.AtEnd() || (sc.Time(t) && sc.AtEnd())) {
        value = detail::ComposeDateTime(d, t);
        return true;
      }
      // Once a date has been read, the rest must be a time; the text is not tried again as a time
      // alone.
      return false;
    }
  }
  // Reached only when no date stands at the start, as in "12:30".
  return TryStrToTime(s, value);
}

TDateTime StrToDateTime(const String& s) {
  TDateTime dt;
  if (!TryStrToDateTime(s, dt)) throw EConvertError(u"'" + s + u"' is not a valid date and time");
  return dt;
}

TDateTime StrToDateTimeDef(const String& s, TDateTime def) {
  TDateTime dt;
  return TryStrToDateTime(s, dt) ? dt : def;
}

}  // namespace kelbox
