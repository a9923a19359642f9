// A dynamically typed value: empty, null, integers, reals, money, dates,
// booleans and strings, with the conversions and arithmetic that formulas,
// data fields and property editors rely on.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Type codes; their numbers are the ones stored data and callers compare.
enum TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,  // wide string
  varBoolean = 0x000B,
  varInt64 = 0x0014,
  varString = 0x0100,  // narrow (code-page) string
  varUString = 0x0102,  // Unicode string
};

class Variant;
// Declared before the class so that the library exports them: a friend
// first declared inside an exported class is not.
KELBOX_API Variant operator+(const Variant& a, const Variant& b);
KELBOX_API Variant operator-(const Variant& a, const Variant& b);
KELBOX_API Variant operator*(const Variant& a, const Variant& b);
KELBOX_API Variant operator/(const Variant& a, const Variant& b);
KELBOX_API bool operator==(const Variant& a, const Variant& b);
KELBOX_API bool operator<(const Variant& a, const Variant& b);

class KELBOX_API Variant {
 public:
  Variant() = default;  // varEmpty
  Variant(bool v) : FType(varBoolean), FInt(v ? 1 : 0) {}
  Variant(int16_t v) : FType(varSmallint), FInt(v) {}
  Variant(int v) : FType(varInteger), FInt(v) {}
  Variant(unsigned v) : FType(varInt64), FInt(v) {}
  Variant(long v) : FType(varInt64), FInt(v) {}
  Variant(long long v) : FType(varInt64), FInt(v) {}
  Variant(unsigned long v) : FType(varInt64), FInt(static_cast<int64_t>(v)) {}
  Variant(unsigned long long v) : FType(varInt64), FInt(static_cast<int64_t>(v)) {}
  Variant(double v) : FType(varDouble), FDouble(v) {}
  Variant(Currency v) : FType(varCurrency), FInt(v.Raw) {}
  // A String becomes varString; FromString picks another string code.
  Variant(const String& v) : FType(varString), FStr(v) {}
  Variant(String&& v) : FType(varString), FStr(std::move(v)) {}
  Variant(const char16_t* v) : FType(varString), FStr(v) {}
  // Narrow text in the process ANSI code page.
  explicit Variant(const AnsiString& v);
  // A plain char pointer would silently become a bool.
  Variant(const char*) = delete;

  static Variant Null() { Variant v; v.FType = varNull; return v; }
  static Variant FromDate(TDateTime d) { Variant v; v.FType = varDate; v.FDouble = d; return v; }
  // type must be varString, varOleStr or varUString
  static Variant FromString(String s, TVarType type);

  TVarType Type() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsString() const { return FType == varString || FType == varOleStr || FType == varUString; }
  // integers, reals, money, dates and booleans
  bool IsNumeric() const;

  // Conversions; a value that does not convert raises EVariantError
  // "Could not convert variant of type (X) into type (Y)". Strings are read
  // under the process-wide format settings; Empty reads as 0, "" or False.
  // True reads as the number -1 and as the text "True"; a string reads as a
  // boolean from "True"/"False" (any case) or from a number (non-zero: True).
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  String AsString() const;
  AnsiString AsAnsiString() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;

  // Arithmetic: Null in, Null out; Empty counts as 0; a string operand is
  // read as a number, except that + of two strings concatenates. Integers
  // stay integers while the result fits; "/" always gives a real.
  friend Variant operator+(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a, const Variant& b);
  friend Variant operator*(const Variant& a, const Variant& b);
  friend Variant operator/(const Variant& a, const Variant& b);
  Variant operator-() const;
  Variant& operator+=(const Variant& b) { return *this = *this + b; }
  Variant& operator-=(const Variant& b) { return *this = *this - b; }
  Variant& operator*=(const Variant& b) { return *this = *this * b; }
  Variant& operator/=(const Variant& b) { return *this = *this / b; }

  // Comparison: numbers numerically, two strings as text (case-sensitive);
  // a string against a number is read as a number. Null equals only Null
  // and orders below every other value.
  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
  friend bool operator<(const Variant& a, const Variant& b);
  friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
  friend bool operator<=(const Variant& a, const Variant& b) { return !(b < a); }
  friend bool operator>=(const Variant& a, const Variant& b) { return !(a < b); }

 private:
  TVarType FType = varEmpty;
  int64_t FInt = 0;      // integers, booleans (0/1), currency raw
  double FDouble = 0.0;  // double, date
  String FStr;
};

inline Variant Null() { return Variant::Null(); }
inline Variant Unassigned() { return Variant(); }

inline TVarType VarType(const Variant& v) { return v.Type(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsNumeric(const Variant& v) { return v.IsNumeric(); }
inline bool VarIsStr(const Variant& v) { return v.IsString(); }
// The text of the value; Null gives "".
KELBOX_API String VarToStr(const Variant& v);
// The name used in conversion messages: "Integer", "String", ...
KELBOX_API String VarTypeName(TVarType type);

}  // namespace kelbox
