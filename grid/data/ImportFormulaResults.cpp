#include "grid/data/ImportFormulaResults.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/ValueText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

bool SheetErrorText(const String& Text) {
  static constexpr std::u16string_view errors[] = {u"#DIV/0!", u"#N/A",  u"#NAME?", u"#NULL!",
                                                   u"#NUM!",   u"#REF!", u"#VALUE!"};
  return std::find(std::begin(errors), std::end(errors), Text) != std::end(errors);
}

}  // namespace

TUnstoredFormulas::TUnstoredFormulas(TCustomKelGrid& Grid)
    : G(Grid), FRows(static_cast<size_t>(Grid.GetRows())), FCols(static_cast<size_t>(Grid.GetCols())) {
  std::iota(FRows.begin(), FRows.end(), int64_t{0});
  std::iota(FCols.begin(), FCols.end(), int64_t{0});
  FSheet.RowMap = &FRows;
  FSheet.ColMap = &FCols;
  FSheet.Cell = [this](Integer Row, Integer Col) { return Cell(Row, Col); };
}

// What the sheet held at a cell, as the grid holds it after the import.
xlsxexport::TFormulaCell TUnstoredFormulas::Cell(Integer Row, Integer Col) const {
  using K = xlsxexport::TFormulaCell;
  if (!G.PeekCell(Row, Col)) return K{K::Empty};
  const TCellInfo* cell = G.GetCellList()->Get(Row * G.GetCols() + Col);
  if (!cell->GetNeedDraw()) return K{K::Covered};
  // A truth value, and a date the grid reads as its text.
  if (cell->GetCellType() != ctEdit) return K{};
  const String text = cell->GetText();
  if (IsFormulaText(text)) {
    if (G.FormulaHasError(Row, Col)) return K{};
    const Variant value = cell->GetFormulaValue();
    if (value.IsString()) return K{K::Text, 0, value.AsString(), true};
    return K{K::Number, value.AsDouble(), String(), true};
  }
  if (text.empty()) return K{K::Empty};
  if (SheetErrorText(text)) return K{K::Error, 0, text};
  // A text kept from reading as a formula, and one the sheet held as a
  // text though it reads as a number.
  if (ConvertCellText(text) != text || NumberCodeIsText(cell->GetNumberFormat())) return K{};
  double v = 0;
  const std::string* format = nullptr;
  if (TextAsTime(text, v, format)) return K{K::Number, v};
  if (TextAsNumber(text, v) && !NumberShowsOtherwise(text)) return K{K::Number, v};
  // A text the grid's formulas would read as a number.
  String digits = text;
  std::erase(digits, u',');
  if (TryStrToFloat(digits, v)) return K{};
  return K{K::Text, 0, text};
}

TUnstoredFormulas::TVerdict TUnstoredFormulas::Judge(Integer Row, Integer Col, String& Error) {
  Error.clear();
  const TCellInfo* cell = G.GetCellList()->Get(Row * G.GetCols() + Col);
  if (!cell) return vdEmpty;
  const Boolean failed = G.FormulaHasError(Row, Col);
  const Variant value = cell->GetFormulaValue();
  std::string form, error;
  // The export's reading keeps a formula's form only where the spreadsheet
  // computes what the grid does, which is what an import needs to know.
  const bool same =
      xlsxexport::SpreadsheetFormula(G, cell->GetText(), !failed && value.IsString(), FSheet, form, &error);
  if (!error.empty()) {
    Error = Utf8ToString(error);
    return vdError;
  }
  return same && !failed ? vdKeep : vdEmpty;
}

}  // namespace kelbox::gridimport
