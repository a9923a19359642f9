// The functions a grid formula shares with a spreadsheet, in one table
// read both ways: the export writes each grid function in the spreadsheet's
// spelling and form where it computes the same there, and the import reads
// a workbook's formula back into the grid's spelling by the same entries.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace kelbox::sheetfunctions {

// What a part of a formula gives in the grid. An empty cell is a number
// (0), or an empty text once the formula reads a text typed into a cell;
// either is 0 where numbers are computed.
enum class TType : uint8_t { Num, Text, Empty };

bool Integral(double V);
bool Ascii(const AnsiString& S);
// Base ^ Exponent is a real number the spreadsheet computes.
bool Powers(double Base, double Exponent);

using TValues = std::vector<Variant>;
// Where a function gives the spreadsheet's result (the grid gives 0, 1 or
// another fallback outside it, the spreadsheet an error); Result is the
// call's own value in the grid.
using TDomain = bool (*)(const TValues& A, const Variant& Result);

// What a function's arguments may be: numbers; numbers, and ranges whose
// empty and text cells count 0 (as the spreadsheet leaves them out of a
// sum); numbers and ranges of numbers only (an empty cell counts in the
// grid's average and maximum, not in the spreadsheet's); texts or numbers.
enum class TArgs : uint8_t { Numbers, Sum, NumberRanges, Texts };

// How the call is written: as the spreadsheet's function with the same
// arguments; or one of the forms that give the grid's result.
enum class TForm : uint8_t {
  Call,
  Ceiling,  // the grid's CEILING(x) is the whole number at or above x: -INT(-x)
  Swapped,  // the grid's ATAN2(y, x) is the spreadsheet's ATAN2(x, y)
  Round0,   // the grid rounds to a whole number: ROUND(x, 0)
  Square,   // SQR(x) is x^2
};

struct TFunction {
  const char* Name;   // the grid's
  const char* Sheet;  // the spreadsheet's
  int Min, Max;       // the arguments the grid's call takes
  TType Result;
  TArgs Args;
  TForm Form;
  TDomain Domain;
  bool NeedsResult;  // the domain reads the call's own value
};

// The error value the spreadsheet surely gives for a call of F whose
// arguments A lie outside F's domain (ACOS(2) is #NUM!, VALUE("x")
// #VALUE!); nil where it may give a number there instead (MOD(-7,3) is 2).
const char* SheetErrorOutsideDomain(const TFunction& F, const TValues& A);

// The entry of the grid's function Name (any case), or nil.
const TFunction* FindFunction(const String& Name);
// The entry a spreadsheet's function Name (upper case) is read back by:
// the one of the same name in both when there is one, else the first the
// export writes under that name in its plain form; nil for a function
// the table does not write that way.
const TFunction* FunctionOfSheet(std::string_view Name);

}  // namespace kelbox::sheetfunctions
