// Random sheets of formulas under random row and column insertions and
// deletions (fixed seeds, the fuzz target's property): after every edit each
// formula's value equals a fresh evaluation of its rewritten text, and it
// shows an error exactly when that evaluation fails.
#include <random>

#include "tests/formulas/FormulaFixture.h"

namespace kelbox::test {

namespace {
namespace KELBOX_UNITY_ID {

// Every choice for a sheet comes from the one generator seeded in Rng, so each draw shifts all
// later ones. Adding, removing or reordering a draw turns every seed into a different case.
struct TRandomSheet {
  std::mt19937 Rng;
  // Gives 0 to N-1. An N of zero or less gives 0 without drawing from Rng, which also avoids a
  // remainder by zero.
  Integer Below(Integer N) { return N <= 0 ? 0 : static_cast<Integer>(Rng() % static_cast<uint32_t>(N)); }

  // Both bounds reach one past the sheet on purpose: with Rows = 2 the row is 1, 2 or 3, and row 3
  // does not exist. The optional dollar sign marks only the column.
  String Ref(Integer Rows, Integer Cols) {
    String s = Below(4) == 0 ? u"$" : u"";
    return s + ColToColText(Below(Cols + 1)) + IntToStr(Below(Rows + 1) + 1);
  }
  String Term(Integer Rows, Integer Cols, int Depth) {
    // From depth 3 on only a number or a reference can be chosen, which ends the recursion.
    switch (Depth > 2 ? Below(2) : Below(6)) {
      case 0: return IntToStr(Below(20));
      case 1: return Ref(Rows, Cols);
      // The corners are drawn independently, so a range may run backwards or include the formula's
      // own cell.
      case 2: return u"SUM(" + Ref(Rows, Cols) + u":" + Ref(Rows, Cols) + u")";
      case 3: return u"(" + Term(Rows, Cols, Depth + 1) + u")";
      case 4: return u"ABS(" + Term(Rows, Cols, Depth + 1) + u")";
      default: {
        static const char16_t ops[] = u"+-*/";
        return Term(Rows, Cols, Depth + 1) + ops[Below(4)] + Term(Rows, Cols, Depth + 1);
      }
    }
  }
};

// The first mismatch or broken invariant, empty when every formula agrees.
std::string Mismatch(TKelGrid& G) {
  if (std::string broken = G.CheckInvariants(); !broken.empty()) return broken;
  for (TCellInfo* cell : G.FormulaCells()) {
    const String text = cell->GetText();
    // This check comes before the evaluation below, which drops the first character as the formula
    // sign.
    if (!IsFormulaText(text))
      return StringToUtf8(CellLabelText(cell->GetRow(), cell->GetCol()) + u" lost its formula: " + text);
    bool failed = false;
    Variant fresh;
    try {
      fresh = G.Evaluate(text.substr(1));
    } catch (const Exception&) {
      failed = true;
    }
    const bool error = G.FormulaHasError(cell->GetRow(), cell->GetCol());
    // Values are compared, as text, only when the fresh evaluation succeeded; after a failure the
    // error flag alone has to agree.
    if (failed != error || (!failed && VarToStr(fresh) != VarToStr(cell->GetFormulaValue())))
      return StringToUtf8(CellLabelText(cell->GetRow(), cell->GetCol()) + u" " + text + u" shows " +
                          VarToStr(cell->GetFormulaValue()));
  }
  return {};
}

TEST(FormulaStructureRandomTest, ValuesMatchAFreshEvaluationAfterEveryEdit) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    TRandomSheet r{std::mt19937(seed)};
    const Integer rows = 2 + r.Below(7), cols = 2 + r.Below(5);
    TKelGrid g;
    g.SetRows(rows);
    g.SetCols(cols);
    g.SetDelayFireEvent(false);
    const Integer cells = r.Below(rows * cols + 1);
    // The same cell may be picked twice; the later text replaces the earlier one.
    for (Integer k = 0; k < cells; ++k)
      g.Cells(r.Below(rows), r.Below(cols))
          ->SetText(r.Below(3) == 0 ? IntToStr(r.Below(100)) : u"=" + r.Term(rows, cols, 0));
    ASSERT_EQ(Mismatch(g), "");
    for (int step = 0; step < 12; ++step) {
      const Integer kind = r.Below(4), n = g.GetRows(), m = g.GetCols();
      // Insertion may also append, since n itself is a possible position. The guards keep 1 to 13
      // rows and 1 to 11 columns; a kind whose guard fails edits nothing, and the sheet is checked
      // all the same.
      if (kind == 0 && n < 12) g.InsertRow(r.Below(n + 1), 1 + r.Below(2), false);
      else if (kind == 1 && m < 10) g.InsertCol(r.Below(m + 1), 1 + r.Below(2));
      else if (kind == 2 && n > 1) g.DeleteRow(r.Below(n));
      else if (kind == 3 && m > 1) g.DeleteCol(r.Below(m));
      ASSERT_EQ(Mismatch(g), "") << "after step " << step << " kind " << kind;
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
