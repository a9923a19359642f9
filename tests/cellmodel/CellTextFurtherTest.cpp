/*
 * Checks how a cell's setters and getters behave around the record that a cell gets only once
 * something is really written to it. Without a record the cell answers defaults or, for the char
 * case, the value of its column; after the first effective write the record answers. The order of
 * calls therefore matters: a test first looks at the cell without a record, then writes and reads
 * the record, the repaint count or other grid state through GridAccess.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/cellmodel/CellTextFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;
using test::TextGrid;

TEST(CellTextFurtherTest, SettersActOnlyOnChangeAndRepaintAsListed) {
  // One row per property. SetSame has to run before SetNew, on a cell without a record, because
  // the first check is that SetSame leaves it without one. For the properties that SetNew toggles,
  // Stored returns true, so those rows rest on the record and the repaint alone.
  struct Case {
    const char* Name;
    std::function<void(TCellInfo*)> SetSame;  // the value the cell shows already
    std::function<void(TCellInfo*)> SetNew;
    std::function<bool(TCellInfo*)> Stored;
    // Whether SetNew must raise the grid's repaint count; false means the count must not grow, as
    // for Printable or DropDownCount.
    bool Repaints;
  };
  const Case cases[] = {
      {"BrushStyle", [](TCellInfo* c) { c->SetBrushStyle(c->GetBrushStyle()); },
       [](TCellInfo* c) { c->SetBrushStyle(bsCross); }, [](TCellInfo* c) { return c->GetBrushStyle() == bsCross; }, true},
      {"TrimZero", [](TCellInfo* c) { c->SetTrimZero(c->GetTrimZero()); },
       [](TCellInfo* c) { c->SetTrimZero(!c->GetTrimZero()); }, [](TCellInfo*) { return true; }, true},
      {"ShrinkToFit", [](TCellInfo* c) { c->SetShrinkToFit(false); },
       [](TCellInfo* c) { c->SetShrinkToFit(true); }, [](TCellInfo* c) { return c->GetShrinkToFit(); }, true},
      {"Printable", [](TCellInfo* c) { c->SetPrintable(c->GetPrintable()); },
       [](TCellInfo* c) { c->SetPrintable(!c->GetPrintable()); }, [](TCellInfo*) { return true; }, false},
      {"PrintCurrencyLine", [](TCellInfo* c) { c->SetPrintCurrencyLine(c->GetPrintCurrencyLine()); },
       [](TCellInfo* c) { c->SetPrintCurrencyLine(!c->GetPrintCurrencyLine()); }, [](TCellInfo*) { return true; }, false},
      {"ShowCurrencyLine", [](TCellInfo* c) { c->SetShowCurrencyLine(c->GetShowCurrencyLine()); },
       [](TCellInfo* c) { c->SetShowCurrencyLine(!c->GetShowCurrencyLine()); }, [](TCellInfo*) { return true; }, true},
      {"CharCase", [](TCellInfo* c) { c->SetCharCase(ecNormal); },
       [](TCellInfo* c) { c->SetCharCase(ecUpperCase); }, [](TCellInfo* c) { return c->GetCharCase() == ecUpperCase; }, false},
      {"VerticalTextSpace", [](TCellInfo* c) { c->SetVerticalTextSpace(c->GetVerticalTextSpace()); },
       [](TCellInfo* c) { c->SetVerticalTextSpace(9); }, [](TCellInfo* c) { return c->GetVerticalTextSpace() == 9; }, true},
      {"DropDownCount", [](TCellInfo* c) { c->SetDropDownCount(c->GetDropDownCount()); },
       [](TCellInfo* c) { c->SetDropDownCount(77); }, [](TCellInfo* c) { return c->GetDropDownCount() == 77; }, false},
      {"FieldName", [](TCellInfo* c) { c->SetFieldName(u""); },
       [](TCellInfo* c) { c->SetFieldName(u"PRICE"); }, [](TCellInfo* c) { return c->GetFieldName() == u"PRICE"; }, true},
      {"BarCode_Modul", [](TCellInfo* c) { c->SetBarCode_Modul(c->GetBarCode_Modul()); },
       [](TCellInfo* c) { c->SetBarCode_Modul(5); }, [](TCellInfo* c) { return c->GetBarCode_Modul() == 5; }, true},
      {"BarCode_Ratio", [](TCellInfo* c) { c->SetBarCode_Ratio(c->GetBarCode_Ratio()); },
       [](TCellInfo* c) { c->SetBarCode_Ratio(2.75); }, [](TCellInfo* c) { return c->GetBarCode_Ratio() == 2.75; }, true},
      {"BarCode_Typ", [](TCellInfo* c) { c->SetBarCode_Typ(c->GetBarCode_Typ()); },
       [](TCellInfo* c) { c->SetBarCode_Typ(bcCode39); }, [](TCellInfo* c) { return c->GetBarCode_Typ() == bcCode39; }, true},
      {"BarCode_Checksum", [](TCellInfo* c) { c->SetBarCode_Checksum(c->GetBarCode_Checksum()); },
       [](TCellInfo* c) { c->SetBarCode_Checksum(!c->GetBarCode_Checksum()); }, [](TCellInfo*) { return true; }, true},
      {"BarCode_CheckSumMethod", [](TCellInfo* c) { c->SetBarCode_CheckSumMethod(c->GetBarCode_CheckSumMethod()); },
       [](TCellInfo* c) { c->SetBarCode_CheckSumMethod(c->GetBarCode_CheckSumMethod() == csmNone ? csmModulo10 : csmNone); },
       [](TCellInfo*) { return true; }, true},
      {"BarCode_Angle", [](TCellInfo* c) { c->SetBarCode_Angle(c->GetBarCode_Angle()); },
       [](TCellInfo* c) { c->SetBarCode_Angle(90.0); }, [](TCellInfo* c) { return c->GetBarCode_Angle() == 90.0; }, true},
      {"BarCode_Color", [](TCellInfo* c) { c->SetBarCode_Color(c->GetBarCode_Color()); },
       [](TCellInfo* c) { c->SetBarCode_Color(0x123456); }, [](TCellInfo* c) { return c->GetBarCode_Color() == 0x123456; }, true},
      {"BarCode_ColorBar", [](TCellInfo* c) { c->SetBarCode_ColorBar(c->GetBarCode_ColorBar()); },
       [](TCellInfo* c) { c->SetBarCode_ColorBar(0x654321); }, [](TCellInfo* c) { return c->GetBarCode_ColorBar() == 0x654321; }, true},
      {"BarCode_ShowText", [](TCellInfo* c) { c->SetBarCode_ShowText(c->GetBarCode_ShowText()); },
       [](TCellInfo* c) { c->SetBarCode_ShowText(!c->GetBarCode_ShowText()); }, [](TCellInfo*) { return true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new grid for each row keeps one setter's record or repaint out of the next row's checks.
    TextGrid g;
    TCellInfo* cell = CellAt(g, 1, 1);
    c.SetSame(cell);
    EXPECT_EQ(GridAccess::Record(cell), nullptr) << "the value already shown creates no record";
    // Read after SetSame, so the comparison below counts only what SetNew causes.
    const Integer repaints = GridAccess::InvalidateCount(g);
    c.SetNew(cell);
    ASSERT_NE(GridAccess::Record(cell), nullptr);
    EXPECT_TRUE(c.Stored(cell));
    EXPECT_EQ(GridAccess::InvalidateCount(g) > repaints, c.Repaints);
  }
}

// The column's ecLowerCase is answered as long as the cell has no record. SetTag then creates one,
// and the record's own ecNormal wins although no char case was ever set on the cell. Creating a
// record for an unrelated property thus cuts the column off here.
TEST(CellTextFurtherTest, CharCaseComesFromTheColumnOnlyWithoutRecordAndClosesTheEditor) {
  TextGrid g;
  g.Columns(0)->SetCharCase(ecLowerCase);
  TCellInfo* cell = CellAt(g, 2, 0);
  EXPECT_EQ(cell->GetCharCase(), ecLowerCase);
  cell->SetTag(u"t");  // a record for another reason
  EXPECT_EQ(cell->GetCharCase(), ecNormal);

  // The editor is opened and placed on row 2, column 0, the cell under test, so the setter meets
  // the case that its own cell is being edited.
  GridAccess::SetEditorMode(g, true);
  GridAccess::Row(g) = 2;
  GridAccess::Col(g) = 0;
  cell->SetCharCase(ecUpperCase);
  EXPECT_FALSE(GridAccess::EditorMode(g)) << "the editor of this cell is closed";
  EXPECT_EQ(cell->GetCharCase(), ecUpperCase);
}

// Unlike the char case, the field name of a cell without a record stays empty even when its column
// has one.
TEST(CellTextFurtherTest, FieldNameHasNoColumnFallback) {
  TextGrid g;
  g.Columns(0)->SetFieldName(u"NAME");
  EXPECT_EQ(CellAt(g, 0, 0)->GetFieldName(), u"");
}

TEST(CellTextFurtherTest, FontAngleMakesTheRowHeightBeComputedAgain) {
  TextGrid g;
  // Marked as computed by hand, so a false seen later can only come from the setter. Writing the
  // angle already shown must keep the mark; writing 45 must drop it for row 1.
  GridAccess::RowHeights(g)[1].Caled = true;
  TCellInfo* cell = CellAt(g, 1, 0);
  cell->SetFontAngle(cell->GetFontAngle());
  EXPECT_TRUE(GridAccess::RowHeights(g)[1].Caled);
  cell->SetFontAngle(45);
  EXPECT_EQ(cell->GetFontAngle(), 45);
  EXPECT_FALSE(GridAccess::RowHeights(g)[1].Caled);
}

// A cast can carry a number outside the enum into a setter. Such a value must be ignored
// completely, without even creating a record for it.
TEST(CellTextFurtherTest, UnknownOrdinalsAreRefused) {
  TextGrid g;
  TCellInfo* cell = CellAt(g, 0, 0);
  cell->SetBrushStyle(static_cast<TBrushStyle>(12));
  cell->SetCharCase(static_cast<TEditCharCase>(3));
  cell->SetBarCode_Typ(static_cast<TKelBarcodeType>(200));
  cell->SetBarCode_CheckSumMethod(static_cast<TKelCheckSumMethod>(7));
  EXPECT_EQ(GridAccess::Record(cell), nullptr);
  // Creates the record first, so the second refused char case meets existing packed storage, where
  // a stray write could also change the flag set here.
  cell->SetShowCurrencyLine(true);
  cell->SetCharCase(static_cast<TEditCharCase>(3));
  EXPECT_TRUE(cell->GetShowCurrencyLine()) << "neighbouring packed fields are untouched";
  EXPECT_EQ(cell->GetCharCase(), ecNormal);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
