// FormatDateTime and the short conversions built on it. Specifiers are
// case-insensitive; "m" right after an hour specifier means minutes.
#include <cmath>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Turns a date-time value into text by walking a format string and appending each piece to one
// output string. FormatDateTime builds a TDateWriter, which decodes the value once, then calls
// Write and returns the collected result. Write takes a run of equal letters as one specifier, and
// its length selects the form. Specifiers that stand for a whole date or time format call Write
// again with the format from the settings, adding to the same output. The short conversions at the
// end only pass fixed formats.
Char Upper(Char c) { return (c >= u'a' && c <= u'z') ? static_cast<Char>(c - 32) : c; }

String Pad(int v, int width) {
  String s = IntToStr(v);
  // Width is a minimum: Pad(7, 2) gives "07", while a longer number keeps all its digits.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), u'0');
  return s;
}

bool StartsWithNoCase(const String& s, size_t i, const char16_t* what) {
  for (size_t k = 0; what[k] != 0; ++k, ++i)
    if (i >= s.size() || Upper(s[i]) != Upper(what[k])) return false;
  return true;
}

class TDateWriter {
 public:
  // The settings are held by reference and must outlive the writer.
  TDateWriter(TDateTime dt, const TFormatSettings& fs) : FValue(dt), FFs(fs) {
    DecodeDate(dt, FYear, FMonth, FDay);
    DecodeTime(dt, FHour, FMin, FSec, FMSec);
  }

  void Write(const String& format, int depth) {
    // Formats in the settings may themselves contain "c", "t" or "ddddd", even naming themselves.
    // The limit ends such a cycle; a level deeper than 2 writes nothing.
    if (depth > 2) return;
    Char lastToken = 0;
    size_t i = 0, n = format.size();
    while (i < n) {
      Char c = format[i];
      Char token = Upper(c);
      size_t count = 1;
      while (i + count < n && Upper(format[i + count]) == token && token >= u'A' && token <= u'Z') ++count;
      if (token >= u'A' && token <= u'Z') {
        // Only letters update lastToken, so the colon in "hh:mm" does not separate the minutes
        // from their hour. The token is then stored as N, and a later "m" means the month again.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      switch (token) {
        case u'Y':
          FOut += count <= 2 ? Pad(FYear % 100, 2) : Pad(FYear, 4);
          break;
        case u'M':
          // Names are looked up from three letters on. A month of 0 writes no name, which keeps
          // the index from falling below the array.
          if (count == 1) FOut += IntToStr(FMonth);
          else if (count == 2) FOut += Pad(FMonth, 2);
          else if (FMonth >= 1) FOut += count == 3 ? FFs.ShortMonthNames[FMonth - 1] : FFs.LongMonthNames[FMonth - 1];
          break;
        case u'D':
          if (count == 1) FOut += IntToStr(FDay);
          else if (count == 2) FOut += Pad(FDay, 2);
          else if (count == 3) FOut += FFs.ShortDayNames[DayOfWeek(FValue) - 1];
          else if (count == 4) FOut += FFs.LongDayNames[DayOfWeek(FValue) - 1];
          else if (count == 5) Write(FFs.ShortDateFormat, depth + 1);
          else Write(FFs.LongDateFormat, depth + 1);
          break;
        case u'H': {
          int h = FHour;
          // The hour's form depends on text further on, so the rest of the format is searched
          // first. With a specifier there, 13 becomes 1 and 0 becomes 12.
          if (HasAmPm(format, i + count)) {
            h %= 12;
            if (h == 0) h = 12;
          }
          FOut += count == 1 ? IntToStr(h) : Pad(h, 2);
          // Letters beyond the second are left for the next pass as a new specifier: "hhh" at 9
          // o'clock gives "09" and then "9".
          if (count > 2) count = 2;
          break;
        }
        case u'N':
          FOut += count == 1 ? IntToStr(FMin) : Pad(FMin, 2);
          if (count > 2) count = 2;
          break;
        case u'S':
          FOut += count == 1 ? IntToStr(FSec) : Pad(FSec, 2);
          if (count > 2) count = 2;
          break;
        case u'Z':
          FOut += count == 1 ? IntToStr(FMSec) : Pad(FMSec, 3);
          if (count > 3) count = 3;
          break;
        case u'T':
          Write(count == 1 ? FFs.ShortTimeFormat : FFs.LongTimeFormat, depth + 1);
          if (count > 2) count = 2;
          break;
        case u'C':
          Write(FFs.ShortDateFormat, depth + 1);
          // At exactly midnight only the date is written.
          if (FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0) {
            FOut.push_back(u' ');
            Write(FFs.LongTimeFormat, depth + 1);
          }
          count = 1;
          break;
        case u'A':
          count = AmPm(format, i);
          break;
        case u'/':
          FOut.push_back(FFs.DateSeparator);
          break;
        case u':':
          FOut.push_back(FFs.TimeSeparator);
          break;
        case u'\'':
        case u'"': {
          size_t close = format.find(c, i + 1);
          // An unclosed quote takes the rest of the format as literal text. For a closed one such
          // as 'at', two characters are written and count is 4, so both quotes are skipped.
          if (close == String::npos) close = n;
          FOut.append(format, i + 1, close - i - 1);
          count = close < n ? close - i + 1 : n - i;
          break;
        }
        default:
          if (token >= u'A' && token <= u'Z') FOut.append(count, c);
          else FOut.push_back(c);
          break;
      }
      i += count;
    }
  }

  const String& Result() const { return FOut; }

 private:
  // Whether an am/pm specifier follows, which turns hours to 12-hour form.
  static bool HasAmPm(const String& f, size_t from) {
    // Quoted text is passed over, so a literal "a/p" does not switch the hours to 12-hour form.
    Char quote = 0;
    for (size_t i = from; i < f.size(); ++i) {
      if (quote != 0) {
        if (f[i] == quote) quote = 0;
      } else if (f[i] == u'\'' || f[i] == u'"') {
        quote = f[i];
      } else if (StartsWithNoCase(f, i, u"am/pm") || StartsWithNoCase(f, i, u"a/p") || StartsWithNoCase(f, i, u"ampm")) {
        return true;
      }
    }
    return false;
  }

  // Writes an am/pm specifier at i; returns the characters it took.
  size_t AmPm(const String& f, size_t i) {
    bool pm = FHour >= 12;
    if (StartsWithNoCase(f, i, u"am/pm")) {
      // The case of the first letter decides the case of the output. The "ampm" form takes its
      // text from the settings instead.
      bool lower = f[i] == u'a';
      FOut += pm ? (lower ? u"pm" : u"PM") : (lower ? u"am" : u"AM");
      return 5;
    }
    if (StartsWithNoCase(f, i, u"a/p")) {
      bool lower = f[i] == u'a';
      FOut.push_back(pm ? (lower ? u'p' : u'P') : (lower ? u'a' : u'A'));
      return 3;
    }
    if (StartsWithNoCase(f, i, u"ampm")) {
      FOut += pm ? FFs.TimePMString : FFs.TimeAMString;
      return 4;
    }
    // A lone "a" is no specifier and is copied as it stands.
    FOut.push_back(f[i]);
    return 1;
  }

  TDateTime FValue;
  const TFormatSettings& FFs;
  uint16_t FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
  String FOut;
};

}  // namespace

String FormatDateTime(const String& format, TDateTime dt) { return FormatDateTime(format, dt, FormatSettings()); }

String FormatDateTime(const String& format, TDateTime dt, const TFormatSettings& fs) {
  TDateWriter w(dt, fs);
  w.Write(format.empty() ? String(u"c") : format, 0);
  return w.Result();
}

String DateToStr(TDateTime d) { return FormatDateTime(u"ddddd", d); }

String TimeToStr(TDateTime t) { return FormatDateTime(u"tt", t); }

String DateTimeToStr(TDateTime dt) { return FormatDateTime(u"c", dt); }

}  // namespace kelbox
