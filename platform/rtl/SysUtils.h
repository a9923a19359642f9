// Text, number and date routines with the runtime library's semantics:
// 1-based positions, Format's directives, halves-to-even Round, and one
// process-wide set of format settings that no routine takes from the C locale.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// ---- process ANSI code page ----
// The code page AnsiString holds (936 by default). Conversions go through
// iconv; a character without a form in the target becomes "?".
int GetACP();
void SetACP(int codePage);
AnsiString StringToAnsi(const String& s);
String AnsiToString(const AnsiString& s);
AnsiString StringToAnsi(const String& s, int codePage);
String AnsiToString(const AnsiString& s, int codePage);

// ---- substrings, 1-based ----
String Copy(const String& s, int32_t index, int32_t count);
AnsiString Copy(const AnsiString& s, int32_t index, int32_t count);
int32_t Pos(const String& sub, const String& s);
int32_t Pos(const AnsiString& sub, const AnsiString& s);
int32_t PosEx(const String& sub, const String& s, int32_t offset = 1);
int32_t PosEx(const AnsiString& sub, const AnsiString& s, int32_t offset = 1);
void Delete(String& s, int32_t index, int32_t count);
void Delete(AnsiString& s, int32_t index, int32_t count);
void Insert(const String& sub, String& s, int32_t index);
void Insert(const AnsiString& sub, AnsiString& s, int32_t index);
String StringOfChar(Char c, int32_t count);

// ---- case and trimming ----
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
// ASCII letters only
String UpperCase(const String& s);
String LowerCase(const String& s);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
// every letter the system knows
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
String WideUpperCase(const String& s);
String WideLowerCase(const String& s);
// ASCII case-insensitive; <0, 0, >0
int32_t CompareText(const String& a, const String& b);
int32_t CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const String& a, const String& b);
int32_t CompareStr(const String& a, const String& b);
int32_t AnsiCompareText(const String& a, const String& b);
int32_t AnsiCompareStr(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
String QuotedStr(const String& s);
String AnsiQuotedStr(const String& s, Char quote);
String AnsiDequotedStr(const String& s, Char quote);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
String StringReplace(const String& s, const String& oldPattern, const String& newPattern, unsigned flags);

// ---- integers ----
String IntToStr(int64_t v);
// A negative value shows its two's complement in the width of its type:
// IntToHex(-1, 2) is "FFFFFFFF" for a 32-bit value.
String IntToHex(int64_t v, int32_t digits);
String IntToHex(int32_t v, int32_t digits);
template <std::integral T>
  requires(!std::same_as<T, int64_t> && !std::same_as<T, int32_t>)
String IntToHex(T v, int32_t digits) {
  if constexpr (sizeof(T) <= 4)
    return IntToHex(static_cast<int32_t>(v), digits);
  else
    return IntToHex(static_cast<int64_t>(v), digits);
}
// Accepts decimal and $hex (also 0x), an optional sign and leading blanks;
// raises EConvertError with "'x' is not a valid integer value".
int32_t StrToInt(const String& s);
int32_t StrToIntDef(const String& s, int32_t def);
bool TryStrToInt(const String& s, int32_t& value);
int64_t StrToInt64(const String& s);
int64_t StrToInt64Def(const String& s, int64_t def);
bool TryStrToInt64(const String& s, int64_t& value);

// ---- format settings ----
struct TFormatSettings {
  Char DecimalSeparator = u'.';
  Char ThousandSeparator = u',';
  Char DateSeparator = u'-';
  Char TimeSeparator = u':';
  Char ListSeparator = u',';
  String ShortDateFormat = u"yyyy-MM-dd";
  String LongDateFormat = u"yyyy'年'M'月'd'日'";
  String ShortTimeFormat = u"hh:mm:ss";
  String LongTimeFormat = u"hh:mm:ss";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  String CurrencyString = u"¥";
  uint8_t CurrencyFormat = 0;
  uint8_t NegCurrFormat = 1;
  uint8_t CurrencyDecimals = 2;
  String ShortMonthNames[12];
  String LongMonthNames[12];
  String ShortDayNames[7];
  String LongDayNames[7];
  int32_t TwoDigitYearCenturyWindow = 50;
  TFormatSettings();
};

// The one process-wide instance every routine without an explicit
// settings argument uses.
TFormatSettings& FormatSettings();

// ---- floating point ----
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// halves to even, as the runtime's Round; raises EInvalidOperation out of range
int64_t Round(double v);
int64_t Trunc(double v);
double Frac(double v);
double Int(double v);
// Numbers are written from the shortest digits that read back as the same
// double (so 1.005 is taken as 1.005), rounded half away from zero.
// General format: 15 significant digits; scientific ("1E15", "1E-5") when
// the integer digits exceed the precision or the value is below 0.0001.
String FloatToStr(double v);
String FloatToStr(double v, const TFormatSettings& fs);
String FloatToStrF(double v, TFloatFormat format, int32_t precision, int32_t digits);
String FloatToStrF(double v, TFloatFormat format, int32_t precision, int32_t digits, const TFormatSettings& fs);
// sections "positive;negative;zero", placeholders 0 # . , E+ E- e+ e- and
// quoted literals; a value that rounds to zero takes the zero section (or the
// first, without a minus sign).
String FormatFloat(const String& format, double v);
String FormatFloat(const String& format, double v, const TFormatSettings& fs);
String CurrToStr(Currency v);
String CurrToStrF(Currency v, TFloatFormat format, int32_t digits);
// Blanks around the number, a sign, the settings' decimal separator and an
// exponent; no thousands separators. EConvertError when invalid.
double StrToFloat(const String& s);
double StrToFloatDef(const String& s, double def);
bool TryStrToFloat(const String& s, double& value);
bool TryStrToFloat(const String& s, double& value, const TFormatSettings& fs);
Currency StrToCurr(const String& s);
Currency StrToCurrDef(const String& s, Currency def);
bool TryStrToCurr(const String& s, Currency& value);

// ---- Format ----
// One argument of Format: integer, floating point, string or pointer.
class TVarRec {
 public:
  enum Kind { vkInteger, vkInt64, vkExtended, vkCurrency, vkString, vkPointer };
  TVarRec(int v) : FKind(vkInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(vkInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(long v) : FKind(vkInt64), FInt(v) {}
  TVarRec(long long v) : FKind(vkInt64), FInt(v) {}
  TVarRec(unsigned long v) : FKind(vkInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(double v) : FKind(vkExtended), FFloat(v) {}
  TVarRec(Currency v) : FKind(vkCurrency), FFloat(v.ToDouble()) {}
  TVarRec(const String& v) : FKind(vkString), FStr(v) {}
  TVarRec(const char16_t* v) : FKind(vkString), FStr(v) {}
  TVarRec(const AnsiString& v) : FKind(vkString), FStr(AnsiToString(v)) {}
  TVarRec(const char* v) : FKind(vkString), FStr(AnsiToString(AnsiString(v))) {}
  TVarRec(const void* v) : FKind(vkPointer), FInt(static_cast<int64_t>(reinterpret_cast<uintptr_t>(v))) {}
  Kind GetKind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  double AsFloat() const { return FFloat; }
  const String& AsString() const { return FStr; }

 private:
  Kind FKind;
  int64_t FInt = 0;
  double FFloat = 0;
  String FStr;
};

// %d %u %s %f %n %m %e %g %x %p with [index:][-][width][.precision] and *;
// a wrong argument raises EConvertError ("Format '%s' invalid or incompatible with argument").
String Format(const String& format, std::initializer_list<TVarRec> args);
String Format(const String& format, const std::vector<TVarRec>& args);
String Format(const String& format, const std::vector<TVarRec>& args, const TFormatSettings& fs);

// ---- dates and times ----
// Days since 1899-12-30; before it the value is negative while the fraction
// is still the time of day counted forward (-1.25 is 1899-12-29 06:00).
// Decoding rounds to the whole millisecond first.
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);  // EConvertError when invalid
TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec);
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& date);
bool TryEncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec, TDateTime& time);
void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
int32_t DayOfWeek(TDateTime date);  // 1 = Sunday
bool IsLeapYear(uint16_t year);
TDateTime Now();
TDateTime Date();
TDateTime Time();
// y yy yyyy m mm mmm mmmm d dd ddd dddd ddddd dddddd h hh n nn s ss z zzz
// am/pm a/p ampm c t tt / : and quoted literals; "m" after an hour is minutes.
String FormatDateTime(const String& format, TDateTime dt);
String FormatDateTime(const String& format, TDateTime dt, const TFormatSettings& fs);
String DateToStr(TDateTime d);
String TimeToStr(TDateTime t);
String DateTimeToStr(TDateTime dt);
// Dates: numbers joined by the date separator in the order of the short date
// format; two numbers are month and day (or day and month) of this year; a
// one- or two-digit year falls in the century window. Times:
// h:n[:s[.fraction]] with an optional AM/PM (or the settings' strings).
// EConvertError when invalid.
TDateTime StrToDate(const String& s);
TDateTime StrToDateDef(const String& s, TDateTime def);
bool TryStrToDate(const String& s, TDateTime& value);
TDateTime StrToTime(const String& s);
bool TryStrToTime(const String& s, TDateTime& value);
TDateTime StrToDateTime(const String& s);
TDateTime StrToDateTimeDef(const String& s, TDateTime def);
bool TryStrToDateTime(const String& s, TDateTime& value);

// ---- files and system ----
String GetTempDirectory();  // ends in a path delimiter
String CreateGUIDString();  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};
};
int32_t CreateGUID(TGUID& guid);  // 0 on success
String GUIDToString(const TGUID& guid);
bool DeleteFile(const String& fileName);
bool FileExists(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);
String ExtractFileExt(const String& fileName);
String ExtractFileName(const String& fileName);
String ExtractFilePath(const String& fileName);
String ChangeFileExt(const String& fileName, const String& ext);
String IncludeTrailingPathDelimiter(const String& s);

}  // namespace kelbox
