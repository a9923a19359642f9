// Text, number and date routines with the runtime library's semantics:
// 1-based positions, Format's directives, halves-to-even Round, and one
// process-wide set of format settings that no routine takes from the C locale.
#pragma once

#include "platform/rtl/Export.h"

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
KELBOX_API int GetACP();
KELBOX_API void SetACP(int codePage);
KELBOX_API AnsiString StringToAnsi(const String& s);
KELBOX_API String AnsiToString(const AnsiString& s);
KELBOX_API AnsiString StringToAnsi(const String& s, int codePage);
KELBOX_API String AnsiToString(const AnsiString& s, int codePage);

// ---- substrings, 1-based ----
KELBOX_API String Copy(const String& s, int32_t index, int32_t count);
KELBOX_API AnsiString Copy(const AnsiString& s, int32_t index, int32_t count);
KELBOX_API int32_t Pos(const String& sub, const String& s);
KELBOX_API int32_t Pos(const AnsiString& sub, const AnsiString& s);
KELBOX_API int32_t PosEx(const String& sub, const String& s, int32_t offset = 1);
KELBOX_API int32_t PosEx(const AnsiString& sub, const AnsiString& s, int32_t offset = 1);
KELBOX_API void Delete(String& s, int32_t index, int32_t count);
KELBOX_API void Delete(AnsiString& s, int32_t index, int32_t count);
KELBOX_API void Insert(const String& sub, String& s, int32_t index);
KELBOX_API void Insert(const AnsiString& sub, AnsiString& s, int32_t index);
KELBOX_API String StringOfChar(Char c, int32_t count);

// ---- case and trimming ----
KELBOX_API String Trim(const String& s);
KELBOX_API String TrimLeft(const String& s);
KELBOX_API String TrimRight(const String& s);
KELBOX_API AnsiString Trim(const AnsiString& s);
KELBOX_API AnsiString TrimLeft(const AnsiString& s);
KELBOX_API AnsiString TrimRight(const AnsiString& s);
// ASCII letters only
KELBOX_API String UpperCase(const String& s);
KELBOX_API String LowerCase(const String& s);
KELBOX_API AnsiString UpperCase(const AnsiString& s);
KELBOX_API AnsiString LowerCase(const AnsiString& s);
// every letter the system knows
KELBOX_API String AnsiUpperCase(const String& s);
KELBOX_API String AnsiLowerCase(const String& s);
KELBOX_API String WideUpperCase(const String& s);
KELBOX_API String WideLowerCase(const String& s);
// ASCII case-insensitive; <0, 0, >0
KELBOX_API int32_t CompareText(const String& a, const String& b);
KELBOX_API int32_t CompareText(const AnsiString& a, const AnsiString& b);
KELBOX_API bool SameText(const String& a, const String& b);
KELBOX_API int32_t CompareStr(const String& a, const String& b);
KELBOX_API int32_t AnsiCompareText(const String& a, const String& b);
KELBOX_API int32_t AnsiCompareStr(const String& a, const String& b);
KELBOX_API bool AnsiSameText(const String& a, const String& b);
KELBOX_API String QuotedStr(const String& s);
KELBOX_API String AnsiQuotedStr(const String& s, Char quote);
KELBOX_API String AnsiDequotedStr(const String& s, Char quote);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
KELBOX_API String StringReplace(const String& s, const String& oldPattern, const String& newPattern, unsigned flags);

// ---- integers ----
KELBOX_API String IntToStr(int64_t v);
// A negative value shows its two's complement in the width of its type:
// IntToHex(-1, 2) is "FFFFFFFF" for a 32-bit value.
KELBOX_API String IntToHex(int64_t v, int32_t digits);
KELBOX_API String IntToHex(int32_t v, int32_t digits);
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
KELBOX_API int32_t StrToInt(const String& s);
KELBOX_API int32_t StrToIntDef(const String& s, int32_t def);
KELBOX_API bool TryStrToInt(const String& s, int32_t& value);
KELBOX_API int64_t StrToInt64(const String& s);
KELBOX_API int64_t StrToInt64Def(const String& s, int64_t def);
KELBOX_API bool TryStrToInt64(const String& s, int64_t& value);

// ---- format settings ----
struct KELBOX_API TFormatSettings {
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
KELBOX_API TFormatSettings& FormatSettings();

// ---- floating point ----
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// halves to even, as the runtime's Round; raises EInvalidOperation out of range
KELBOX_API int64_t Round(double v);
KELBOX_API int64_t Trunc(double v);
KELBOX_API double Frac(double v);
KELBOX_API double Int(double v);
// Numbers are written from the shortest digits that read back as the same
// double (so 1.005 is taken as 1.005), rounded half away from zero.
// General format: 15 significant digits; scientific ("1E15", "1E-5") when
// the integer digits exceed the precision or the value is below 0.0001.
KELBOX_API String FloatToStr(double v);
KELBOX_API String FloatToStr(double v, const TFormatSettings& fs);
KELBOX_API String FloatToStrF(double v, TFloatFormat format, int32_t precision, int32_t digits);
KELBOX_API String FloatToStrF(double v, TFloatFormat format, int32_t precision, int32_t digits,
                              const TFormatSettings& fs);
// sections "positive;negative;zero", placeholders 0 # . , E+ E- e+ e- and
// quoted literals; a value that rounds to zero takes the zero section (or the
// first, without a minus sign).
KELBOX_API String FormatFloat(const String& format, double v);
KELBOX_API String FormatFloat(const String& format, double v, const TFormatSettings& fs);
KELBOX_API String CurrToStr(Currency v);
KELBOX_API String CurrToStrF(Currency v, TFloatFormat format, int32_t digits);
// Blanks around the number, a sign, the settings' decimal separator and an
// exponent; no thousands separators. EConvertError when invalid.
KELBOX_API double StrToFloat(const String& s);
KELBOX_API double StrToFloatDef(const String& s, double def);
KELBOX_API bool TryStrToFloat(const String& s, double& value);
KELBOX_API bool TryStrToFloat(const String& s, double& value, const TFormatSettings& fs);
KELBOX_API Currency StrToCurr(const String& s);
KELBOX_API Currency StrToCurrDef(const String& s, Currency def);
KELBOX_API bool TryStrToCurr(const String& s, Currency& value);

// ---- Format ----
// One argument of Format: integer, floating point, string or pointer.
class KELBOX_API TVarRec {
 public:
  enum Kind { vkInteger, vkInt64, vkExtended, vkCurrency, vkString, vkPointer };
  TVarRec(int v) : FKind(vkInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(vkInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(long v) : FKind(vkInt64), FInt(v) {}
  TVarRec(long long v) : FKind(vkInt64), FInt(v) {}
  TVarRec(unsigned long v) : FKind(vkInt64), FInt(static_cast<int64_t>(v)) {}
  TVarRec(double v) : FKind(vkExtended), FFloat(v) {}
  TVarRec(Currency v) : FKind(vkCurrency), FInt(v.Raw), FFloat(v.ToDouble()) {}
  TVarRec(const String& v) : FKind(vkString), FStr(v) {}
  TVarRec(const char16_t* v) : FKind(vkString), FStr(v) {}
  TVarRec(const AnsiString& v) : FKind(vkString), FStr(AnsiToString(v)) {}
  TVarRec(const char* v) : FKind(vkString), FStr(AnsiToString(AnsiString(v))) {}
  TVarRec(const void* v) : FKind(vkPointer), FInt(static_cast<int64_t>(reinterpret_cast<uintptr_t>(v))) {}
  Kind GetKind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  double AsFloat() const { return FFloat; }
  Currency AsCurrency() const { return Currency::FromRaw(FInt); }  // vkCurrency only
  const String& AsString() const { return FStr; }

 private:
  Kind FKind;
  int64_t FInt = 0;
  double FFloat = 0;
  String FStr;
};

// %d %u %s %f %n %m %e %g %x %p with [index:][-][width][.precision] and *;
// a wrong argument raises EConvertError ("Format '%s' invalid or incompatible with argument").
KELBOX_API String Format(const String& format, std::initializer_list<TVarRec> args);
KELBOX_API String Format(const String& format, const std::vector<TVarRec>& args);
KELBOX_API String Format(const String& format, const std::vector<TVarRec>& args, const TFormatSettings& fs);

// ---- dates and times ----
// Days since 1899-12-30; before it the value is negative while the fraction
// is still the time of day counted forward (-1.25 is 1899-12-29 06:00).
// Decoding rounds to the whole millisecond first.
KELBOX_API TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);  // EConvertError when invalid
KELBOX_API TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec);
KELBOX_API bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& date);
KELBOX_API bool TryEncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec, TDateTime& time);
KELBOX_API void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day);
KELBOX_API void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
KELBOX_API int32_t DayOfWeek(TDateTime date);  // 1 = Sunday
KELBOX_API bool IsLeapYear(uint16_t year);
KELBOX_API TDateTime Now();
KELBOX_API TDateTime Date();
KELBOX_API TDateTime Time();
// y yy yyyy m mm mmm mmmm d dd ddd dddd ddddd dddddd h hh n nn s ss z zzz
// am/pm a/p ampm c t tt / : and quoted literals; "m" after an hour is minutes.
KELBOX_API String FormatDateTime(const String& format, TDateTime dt);
KELBOX_API String FormatDateTime(const String& format, TDateTime dt, const TFormatSettings& fs);
KELBOX_API String DateToStr(TDateTime d);
KELBOX_API String TimeToStr(TDateTime t);
KELBOX_API String DateTimeToStr(TDateTime dt);
// Dates: numbers joined by the date separator in the order of the short date
// format; two numbers are month and day (or day and month) of this year; a
// one- or two-digit year falls in the century window. Times:
// h:n[:s[.fraction]] with an optional AM/PM (or the settings' strings).
// EConvertError when invalid.
KELBOX_API TDateTime StrToDate(const String& s);
KELBOX_API TDateTime StrToDateDef(const String& s, TDateTime def);
KELBOX_API bool TryStrToDate(const String& s, TDateTime& value);
KELBOX_API TDateTime StrToTime(const String& s);
KELBOX_API bool TryStrToTime(const String& s, TDateTime& value);
KELBOX_API TDateTime StrToDateTime(const String& s);
KELBOX_API TDateTime StrToDateTimeDef(const String& s, TDateTime def);
KELBOX_API bool TryStrToDateTime(const String& s, TDateTime& value);

// ---- files and system ----
String GetTempDirectory();  // ends in a path delimiter
String CreateGUIDString();  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
struct KELBOX_API TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};
};
KELBOX_API int32_t CreateGUID(TGUID& guid);  // 0 on success
KELBOX_API String GUIDToString(const TGUID& guid);
KELBOX_API bool DeleteFile(const String& fileName);
KELBOX_API bool FileExists(const String& fileName);
KELBOX_API bool RenameFile(const String& oldName, const String& newName);
KELBOX_API String ExtractFileExt(const String& fileName);
KELBOX_API String ExtractFileName(const String& fileName);
KELBOX_API String ExtractFilePath(const String& fileName);
KELBOX_API String ChangeFileExt(const String& fileName, const String& ext);
KELBOX_API String IncludeTrailingPathDelimiter(const String& s);

}  // namespace kelbox
