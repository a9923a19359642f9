// A sheet of random formulas under random structure edits (rows and
// columns inserted, deleted and moved). After every step each formula's value must
// equal a fresh evaluation of its rewritten text, and a formula shows an
// error exactly when that evaluation fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzGrid.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include "fuzz/FuzzBytes.h"

using namespace kelbox;

namespace {

using TBytes = fuzz::TFuzzBytes;

// The row and the column may each lie one past the sheet's edge: with 2 rows the row number runs
// from 1 to 3, so some formulas refer outside the grid. The dollar sign goes before the column
// letters only, never before the row.
String Ref(TBytes& In, Integer Rows, Integer Cols) {
  String s = In.Below(4) == 0 ? u"$" : u"";
  s += ColToColText(In.Below(Cols + 1));
  return s + IntToStr(In.Below(Rows + 1) + 1);
}

// Nesting ends by depth, not by running out of input: from Depth 3 on only a number or a single
// reference is picked, so a formula holds at most eight operands.
String Term(TBytes& In, Integer Rows, Integer Cols, int Depth) {
  switch (Depth > 2 ? In.Below(2) : In.Below(6)) {
    case 0: return IntToStr(In.Below(20));
    case 1: return Ref(In, Rows, Cols);
    case 2: return u"SUM(" + Ref(In, Rows, Cols) + u":" + Ref(In, Rows, Cols) + u")";
    case 3: return u"(" + Term(In, Rows, Cols, Depth + 1) + u")";
    case 4: return u"ABS(" + Term(In, Rows, Cols, Depth + 1) + u")";
    default: {
      static const char16_t ops[] = u"+-*/";
      return Term(In, Rows, Cols, Depth + 1) + ops[In.Below(4)] + Term(In, Rows, Cols, Depth + 1);
    }
  }
}

void Check(TKelGrid& G) {
  for (TCellInfo* cell : G.FormulaCells()) {
    const String text = cell->GetText();
    bool failed = false;
    Variant fresh;
    try {
      // The evaluator gets the text without its leading equals sign.
      fresh = G.Evaluate(text.substr(1));
    } catch (const Exception&) {
      failed = true;
    }
    const bool error = G.FormulaHasError(cell->GetRow(), cell->GetCol());
    // Both directions count: an error shown for text that evaluates, and a value shown for text
    // that does not.
    if (failed != error) std::abort();
    if (!failed && VarToStr(fresh) != VarToStr(cell->GetFormulaValue())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes in(data, size);
  const Integer rows = 2 + in.Below(7), cols = 2 + in.Below(5);
  TKelGrid g;
  g.SetRows(rows);
  g.SetCols(cols);
  g.SetDelayFireEvent(false);
  const Integer cells = in.Below(rows * cols + 1);
  for (Integer k = 0; k < cells && !in.Empty(); ++k) {
    // A cell may be picked twice, the later text replacing the earlier, and a formula may refer to
    // its own cell.
    TCellInfo* cell = g.Cells(in.Below(rows), in.Below(cols));
    cell->SetText(in.Below(3) == 0 ? IntToStr(in.Below(100)) : u"=" + Term(in, rows, cols, 0));
  }
  // Checked before any edit, so a mismatch here comes from filling the cells.
  Check(g);
  for (int step = 0; step < 16 && !in.Empty(); ++step) {
    const Integer kind = in.Below(6);
    const Integer r = g.GetRows(), c = g.GetCols();
    // The size limits keep the sheet between 1 and 13 rows and 1 and 11 columns; a step whose
    // limit is not met edits nothing.
    if (kind == 0 && r < 12) g.InsertRow(in.Below(r + 1), 1 + in.Below(2), false);
    else if (kind == 1 && c < 10) g.InsertCol(in.Below(c + 1), 1 + in.Below(2));
    else if (kind == 2 && r > 1) g.DeleteRow(in.Below(r));
    else if (kind == 3 && c > 1) g.DeleteCol(in.Below(c));
    else if (kind == 4) g.MoveRow(in.Below(r), 1 + in.Below(2), in.Below(r));  // refusals are fine
    else if (kind == 5) g.MoveCol(in.Below(c), 1 + in.Below(2), in.Below(c));
    Check(g);
  }
  return 0;
}
