// Helpers shared by the evaluator's files: its error texts, the argument
// conversions of the built-ins and checked real-to-integer conversions.
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace kelbox::kelexp {

// Raises the platform's general Exception with Message.
[[noreturn]] void Fail(const String& Message);
// "Floating point division by zero "<Dividend> / 0" 。"
[[noreturn]] void DivisionByZero(const String& Dividend);
// A result or argument beyond what the function can represent.
[[noreturn]] void OutOfRange(const char* Function);
// The error of operator Op written without an operand it needs (1+, --1,
// 2*-3, !5), or, Extra, with one after it that it does not take (5!3):
// the syntax tree fault, the same for every operator.
String OperandFaultText(char Op, bool Extra);

// Operand text in the evaluator's single-byte form.
AnsiString NarrowText(const Variant& v);
// A Variant holding single-byte text.
Variant TextValue(const AnsiString& s);

// The real value of a number token: digits with at most one ".", an
// optional exponent "E" with an optional "-"; false for anything else.
bool TokenToReal(const AnsiString& text, double& value);
// num(x): the argument's text form read as a real; 0 when it does not read.
double Num(const Variant& v);
// The text of a real as the platform writes it (15 significant digits),
// without the process locale.
AnsiString RealText(double v);
// Text read as a real under the platform's rules; false when it does not.
bool TextToReal(const AnsiString& s, double& value);

// Truncation toward zero into the integer width; raises OutOfRange(Function)
// when the value (or NaN) does not fit.
int64_t TruncInt64(double v, const char* Function);
int32_t TruncInt32(double v, const char* Function);

// Halves away from zero, through the four-decimal fixed-point text.
double RoundHalfAway(double x);

}  // namespace kelbox::kelexp
