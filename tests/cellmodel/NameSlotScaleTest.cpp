// Setting many cells through the API: the grid's name tables (cell names and
// its formula scratch tables) are probed a few slots per cell, never walked
// whole on each edit, so the work per cell does not depend on how large the
// tables are.
#include <gtest/gtest.h>

#include <string>

#include "grid/core/KelGrid.h"
#include "grid/cellmodel/NameList.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kNameScaleCols = 10;

struct NameScaleCase {
  const char* What;
  bool Formulas;  // a formula in every tenth cell
  bool Names;     // every cell given a name
  // Slots visited per cell at most. Names that differ only in their last
  // digits hash into long probing runs, but far below a walk over a table
  // of thousands of slots.
  uint64_t PerCell;
};

// Slots visited while setting every cell of a Rows x 10 sheet as a user
// would: texts and numbers, one cell in ten formatted.
uint64_t NameSlotsForSheet(Integer Rows, const NameScaleCase& Case) {
  TKelGrid g;
  g.SetCols(kNameScaleCols);
  g.SetRows(Rows);
  const uint64_t at = NameSlotSteps();
  for (Integer r = 0; r < Rows; ++r) {
    for (Integer c = 0; c < kNameScaleCols; ++c) {
      TCellInfo* cell = g.Cells(r, c);
      const Integer n = r * kNameScaleCols + c;
      if (Case.Formulas && n % 10 == 9) cell->SetText(u"=A" + IntToStr(r + 1) + u"+1");
      else if (c % 2 == 0) cell->SetText(u"Item " + IntToStr(r) + u"-" + IntToStr(c));
      else cell->SetText(IntToStr(n * 7919 % 1000000) + u".25");
      if (n % 20 == 3) cell->SetBackColor(clYellow);
      if (n % 20 == 13) cell->GetFont()->SetStyle(TFontStyles{fsBold});
      if (Case.Names) cell->SetName(u"N" + IntToStr(n));
    }
  }
  const uint64_t steps = NameSlotSteps() - at;
  // The cells hold what was set.
  EXPECT_EQ(g.Cells(Rows - 1, 0)->GetText(), u"Item " + IntToStr(Rows - 1) + u"-0") << Case.What;
  if (Case.Names) {
    EXPECT_EQ(g.Cells(Rows - 1, 3)->GetName(), u"N" + IntToStr((Rows - 1) * kNameScaleCols + 3)) << Case.What;
  }
  return steps;
}

TEST(NameSlotScale, SettingCellsVisitsAFewSlotsPerCell) {
  const NameScaleCase cases[] = {
      {"texts and formats", false, false, 8},
      {"with formulas", true, false, 8},
      {"with a name on every cell", false, true, 400},
  };
  for (const NameScaleCase& c : cases) {
    const Integer rows = 200;
    const uint64_t cells = static_cast<uint64_t>(rows) * kNameScaleCols;
    const uint64_t small = NameSlotsForSheet(rows, c), large = NameSlotsForSheet(4 * rows, c);
    // Clearing a scratch table of a thousand slots on every edit made
    // thousands of slot visits per cell.
    EXPECT_LE(small, c.PerCell * cells) << c.What;
    EXPECT_LE(large, c.PerCell * 4 * cells) << c.What;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
