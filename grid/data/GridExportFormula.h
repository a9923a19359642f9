// A cell's formula in a spreadsheet's own syntax, where the spreadsheet has
// functions and operators that compute what the grid computes: the grid's
// names become the spreadsheet's (AVG is AVERAGE, POS is FIND, the postfix
// "!" is FACT), texts joined with "+" are joined with "&", and the grid's
// own order of operations is kept with parentheses where the spreadsheet's
// differs. A formula that would compute something else there, or fail
// where the grid does not, has no spreadsheet form: its cell goes out as
// the value the grid computed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {
class TCustomKelGrid;
}

namespace kelbox::xlsxexport {

// A cell a formula reads, as the grid gives it to the formula and as the
// sheet holds it.
struct TFormulaCell {
  enum TKind : uint8_t {
    Unusable,  // the sheet holds something else there, or the grid reads it in a way the sheet cannot
    Skip,      // neither counted by the grid nor on the sheet (a hidden line left out)
    Covered,   // inside a merged block: empty alone, not counted in a range, blank on the sheet
    Empty,
    Number,
    Text,
    Error,  // an error value on the sheet (Str), which every formula reading it gives
  };
  TFormulaCell() = default;
  explicit TFormulaCell(TKind K, double V = 0, String S = String(), bool C = false)
      : Kind(K), Value(V), Str(std::move(S)), Computed(C) {}
  TKind Kind = Unusable;
  double Value = 0;  // a number's
  String Str;        // a text's
  // The value of a formula cell: a text there leaves the grid's empty
  // cells numbers, a text typed into a cell makes them empty texts.
  bool Computed = false;
};

// Where the cells of the grid land on the sheet, and what a formula reads
// from each.
struct TFormulaSheet {
  const std::vector<int64_t>* RowMap = nullptr;  // sheet row of each grid row, -1 when left out
  const std::vector<int64_t>* ColMap = nullptr;
  std::function<TFormulaCell(Integer Row, Integer Col)> Cell;
};

// The spreadsheet form (UTF-8, without "=") of Formula (the grid's text,
// with its "="), whose value in the grid is a text when TextResult; false
// when the formula has none and its value goes out instead. SheetError,
// when given, gets the error value the spreadsheet surely computes for the
// formula (a division by zero, a function outside its domain, a cell
// holding an error), found before anything else stopped the reading;
// empty when none is known.
bool SpreadsheetFormula(TCustomKelGrid& Grid, const String& Formula, Boolean TextResult, const TFormulaSheet& Sheet,
                        std::string& Out, std::string* SheetError = nullptr);

}  // namespace kelbox::xlsxexport
