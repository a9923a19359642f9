// Column auto width: plain, multi-line, rotated, vertical and wrapped texts,
// the heading as the floor, cells spanning columns, and a wrapped text in a
// row lower than one line (the widening search must end).
#include <gtest/gtest.h>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// Text widths in a given font, measured the way the column measures them.
struct Measure {
  TBitmap Bmp;
  explicit Measure(const TFont& Font) {
    Bmp.SetWidth(1);
    Bmp.SetHeight(1);
    Bmp.GetCanvas()->SetFont(Font);
  }
  Integer Width(const String& S) { return CanvasTextWidth(Bmp.GetCanvas(), S); }
  Integer Height(const String& S) { return CanvasTextHeight(Bmp.GetCanvas(), S); }
};

// Default text margins of a column: 3 left, 4 right.
constexpr Integer Margins = 7;

TEST(ColumnAutoWidth, WidestUnwrappedTextPlusMargins) {
  TKelGrid g;
  g.SetGridType(gtGrid);
  g.SetRows(4);
  g.SetCols(3);
  g.Columns(1)->GetTitle()->SetCaption(u"H");
  Measure m(*g.GetFont());
  struct Case {
    const char* Name;
    String Short, Long;
    String Widest;
  } cases[] = {
      {"single lines", u"ab", u"a much longer text here", u"a much longer text here"},
      {"lines split at CR LF", u"x", u"first line\r\nthe widest second line\r\nend", u"the widest second line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    g.Cells(0, 1)->SetText(c.Short);
    g.Cells(2, 1)->SetText(c.Long);
    g.AutoWidthColumn(1);
    EXPECT_EQ(g.GetColWidth(1), m.Width(c.Widest) + Margins);
  }
  // Out of range columns are ignored.
  g.AutoWidthColumn(-1);
  g.AutoWidthColumn(3);
}

TEST(ColumnAutoWidth, HeadingIsTheFloorAndSpanningCellsDoNotCount) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(3);
  Measure m(*g.Columns(0)->GetTitle()->GetFont());
  g.SetColWidth(0, 300);
  // An empty column of an invoice grid takes the width of its index number.
  g.AutoWidthColumn(0);
  EXPECT_EQ(g.GetColWidth(0), m.Width(u"0") + 4);

  g.SetGridType(gtGrid);
  g.Columns(1)->GetTitle()->SetCaption(u"A rather wide heading");
  g.Cells(0, 1)->SetText(u"much too wide a text for the heading to win against it");
  g.Cells(1, 1)->SetText(u"wider still: a text that spans two columns and so is not counted at all");
  g.MergeCells(0, 1, 0, 2);
  g.MergeCells(1, 1, 1, 2);
  g.AutoWidthColumn(1);
  EXPECT_EQ(g.GetColWidth(1), m.Width(u"A rather wide heading") + 4);
}

TEST(ColumnAutoWidth, VerticalAndRotatedTexts) {
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  Measure m(*g.GetFont());
  TCellInfo* cell = g.Cells(0, 0);
  cell->SetText(u"some long vertical text");
  cell->SetVerticalText(true);
  g.AutoWidthColumn(0);
  EXPECT_EQ(g.GetColWidth(0), m.Width(u"W1") + Margins);

  cell->SetVerticalText(false);
  cell->SetFontAngle(90);
  g.AutoWidthColumn(0);
  // Turned upright the box is as wide as the text is high.
  EXPECT_NEAR(g.GetColWidth(0), m.Height(u"some long vertical text") + Margins, 1);
}

TEST(ColumnAutoWidth, WrappedTextWidensUntilItFitsTheRow) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(2);
  Measure m(*g.GetFont());
  const String text = u"one two three four five six seven eight nine ten";
  const Integer line = m.Height(text), full = m.Width(text);
  g.SetColWidth(0, 40);
  g.Columns(0)->SetWordWrap(true);
  g.Cells(0, 0)->SetText(text);

  // Room for two lines: the width grows to about half the text, not to all of it.
  g.SetRowHeight(0, 2 * line);
  g.AutoWidthColumn(0);
  const Integer twoLines = g.GetColWidth(0);
  EXPECT_GT(twoLines, full / 2);
  EXPECT_LT(twoLines, full);

  // A text that fits at once keeps the column's width.
  g.AutoWidthColumn(0);
  EXPECT_EQ(g.GetColWidth(0), twoLines);

  // A row lower than one line: widening never makes the text fit, so the
  // search stops once the text stands on one line.
  g.SetColWidth(0, 40);
  g.SetRowHeight(0, line / 2);
  g.AutoWidthColumn(0);
  EXPECT_GE(g.GetColWidth(0), full);
  EXPECT_LE(g.GetColWidth(0), full + 3 + Margins + 3);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
