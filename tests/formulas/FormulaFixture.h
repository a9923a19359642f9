// A small sheet addressed by cell labels, for the formula tests.
#pragma once

#include <gtest/gtest.h>

#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace kelbox::test {

class Sheet : public TKelGrid {
 public:
  Sheet(Integer Rows = 8, Integer Cols = 6) {
    SetRows(Rows);
    SetCols(Cols);
    SetDelayFireEvent(false);
  }
  static TRowCol At(const char* Label) {
    Integer col = -1, row = -1;
    ParseColRow(Utf8ToString(Label), col, row);
    return TRowCol{row - 1, col};
  }
  TCellInfo* Cell(const char* Label) {
    const TRowCol rc = At(Label);
    return Cells(rc.Row, rc.Col);
  }
  void Put(const char* Label, const char* Text) { Cell(Label)->SetText(Utf8ToString(Text)); }
  // The formula value (or the text of a plain cell) as text.
  std::string Value(const char* Label) {
    TCellInfo* c = Cell(Label);
    if (!IsFormulaText(c->GetText())) return StringToUtf8(c->GetText());
    return StringToUtf8(VarToStr(c->GetFormulaValue()));
  }
  std::string Text(const char* Label) { return StringToUtf8(Cell(Label)->GetText()); }
  bool HasError(const char* Label) {
    const TRowCol rc = At(Label);
    return FormulaHasError(rc.Row, rc.Col);
  }
};

}  // namespace kelbox::test
