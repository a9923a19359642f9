// The example program's sheet: its totals are formulas that follow the
// values, and it shows the parts it is there to show.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <string>

#include "content/chart/KelChart.h"
#include "examples/demo/DemoSheet.h"
#include "examples/demo/ReportSheet.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PlacedControls.h"
#include "grid/interaction/PopupList.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;
using namespace demo;

namespace {
namespace KELBOX_UNITY_ID {

// The calculated value as text. GetText on the same cell would return the formula, starting with
// "=".
String Shown(TKelGrid& g, Integer Row, Integer Col) { return VarToStr(g.Cells(Row, Col)->GetFormulaValue()); }

double Number(TKelGrid& g, Integer Row, Integer Col) { return g.Cells(Row, Col)->GetFormulaValue().AsDouble(); }

TEST(DemoSheet, TotalsAreFormulasThatFollowTheValues) {
  TKelGrid g;
  BuildSheet(&g, u"Orders");
  // One formula per item for its total, and two in the last row, for the quantities and the
  // totals.
  EXPECT_EQ(g.FormulaCells().size(), static_cast<size_t>(ItemCount + 2));
  double qty = 0, total = 0;
  for (Integer r = FirstItemRow; r < TotalRow; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g.Cells(r, ColTotal)->GetText().substr(0, 1), u"=");
    EXPECT_FALSE(g.FormulaHasError(r, ColTotal));
    double q = 0, p = 0;
    // The expected figures are worked out from the typed quantity and price, not from any formula,
    // so a wrong formula cannot confirm itself.
    ASSERT_TRUE(TryStrToFloat(g.Cells(r, ColQty)->GetText(), q));
    ASSERT_TRUE(TryStrToFloat(g.Cells(r, ColPrice)->GetText(), p));
    EXPECT_NEAR(Number(g, r, ColTotal), q * p, 1e-9);
    qty += q;
    total += q * p;
  }
  for (Integer c : {ColQty, ColTotal}) {
    EXPECT_EQ(g.Cells(TotalRow, c)->GetText().substr(0, 1), u"=");
    EXPECT_FALSE(g.FormulaHasError(TotalRow, c));
  }
  EXPECT_NEAR(Number(g, TotalRow, ColQty), qty, 1e-9);
  EXPECT_NEAR(Number(g, TotalRow, ColTotal), total, 1e-9);

  // A changed quantity and price reach the row's total and both sums.
  double q0 = 0;
  // The old quantity and row total have to be fetched before the cells are overwritten, since the
  // expected sums below are the old sums less these plus the new values.
  ASSERT_TRUE(TryStrToFloat(g.Cells(FirstItemRow, ColQty)->GetText(), q0));
  const double oldRow = Number(g, FirstItemRow, ColTotal);
  g.Cells(FirstItemRow, ColQty)->SetText(u"100");
  g.Cells(FirstItemRow, ColPrice)->SetText(u"2");
  // 100 * 2. No recalculation is asked for between SetText and this check: the change has to reach
  // the formulas by itself.
  EXPECT_EQ(Shown(g, FirstItemRow, ColTotal), u"200");
  EXPECT_NEAR(Number(g, TotalRow, ColQty), qty - q0 + 100, 1e-9);
  EXPECT_NEAR(Number(g, TotalRow, ColTotal), total - oldRow + 200, 1e-9);
}

TEST(DemoSheet, ShowsTheGridsParts) {
  TKelGrid g;
  BuildSheet(&g, u"Orders");
  EXPECT_EQ(g.GetGridType(), gtGrid);  // column titles in the top header strip
  EXPECT_TRUE(g.GetOptions().Contains(kgoShowFilter));
  EXPECT_EQ(g.Columns(ColQty)->GetTitle()->GetCaption(), u"Qty");
  EXPECT_EQ(g.GetFixRowCount(), 1);
  EXPECT_EQ(g.GetTitleRows(), 1);
  // The single footer row holds the totals.
  EXPECT_EQ(g.GetFooterRows(), 1);
  EXPECT_EQ(g.Cells(TitleRow, 0)->GetText(), u"Orders");
  // GetCols on a cell is the number of columns it spans, which here must be the full width.
  EXPECT_EQ(g.Cells(TitleRow, 0)->GetCols(), ColCount) << "the title is merged across the sheet";
  for (Integer r = FirstItemRow; r < TotalRow; ++r) {
    EXPECT_EQ(g.Cells(r, ColCategory)->GetCellType(), ctCombo);
    // A list with one entry would offer no choice.
    EXPECT_GT(g.Cells(r, ColCategory)->GetItems()->GetCount(), 1);
    EXPECT_EQ(g.Cells(r, ColOrdered)->GetCellType(), ctDate);
    EXPECT_EQ(g.Cells(r, ColPaid)->GetCellType(), ctCheckBox);
  }
}

TEST(DemoSheet, AChartOfTheTotalsStandsBesideTheItems) {
  TKelGrid g;
  g.SetBounds(0, 0, 800, 400);
  BuildSheet(&g, u"Orders");
  ASSERT_EQ(g.GetKelChartCount(), 1);
  TKelChart* chart = g.GetChart(0);
  EXPECT_EQ(g.GetChartHolder(0)->GetAnchor().Row, FirstItemRow);
  EXPECT_EQ(g.GetChartHolder(0)->GetAnchor().Col, ColChart);
  // Inside its column, from the first item down to the footer.
  const TRect first = g.GetCellRect(FirstItemRow, ColChart), last = g.GetCellRect(TotalRow, ColChart);
  EXPECT_GE(chart->GetLeft(), first.Left);
  EXPECT_LE(chart->GetLeft() + chart->GetWidth(), first.Right);
  EXPECT_GE(chart->GetTop(), first.Top);
  EXPECT_LE(chart->GetTop() + chart->GetHeight(), last.Bottom);
  // A bar per item, as high as its total.
  ASSERT_EQ(chart->SeriesCount(), 1);
  TKelSeries* bars = chart->Series(0);
  EXPECT_EQ(bars->GetSeriesType(), stVertBar);
  ASSERT_EQ(bars->Count(), ItemCount);
  // Bar i belongs to the row FirstItemRow + i, so a chart with its values in another order fails
  // too.
  for (Integer i = 0; i < ItemCount; ++i)
    EXPECT_NEAR(bars->YValueList()->Value(i), Number(g, FirstItemRow + i, ColTotal), 1e-9);
}

// Every shown cell's text fits its row: its font's full height (accents
// above, descenders and a comma's tail below) within the row less the
// cell's text margins and the grid line.
void ExpectRowsFitTheirFonts(TKelGrid& g) {
  // Serves only to lend a canvas with a font for measuring; its 8 by 8 pixels do not limit the
  // text.
  TBitmap bmp;
  bmp.SetSize(8, 8);
  for (Integer r = 0; r < g.GetRows(); ++r)
    for (Integer c = 0; c < g.GetCols(); ++c) {
      // Passes over places that hold no cell, so that Cells is asked only for those that do.
      if (!g.PeekCell(r, c)) continue;
      TCellInfo* cell = g.Cells(r, c);
      if (cell->GetText().empty() || !cell->GetNeedDraw()) continue;
      bmp.GetCanvas()->GetFont()->Assign(*cell->GetFont());
      const Integer text = bmp.GetCanvas()->TextHeight(u"\u00C9g,");
      Integer rows = 0;
      // A cell merged downwards has the height of all the rows it spans to itself.
      for (Integer i = r; i < r + cell->GetRows(); ++i) rows += g.GetRowHeight(i);
      // With a text height of 15 and margins of 1 above and below, for example, the rows need 15 +
      // 1 + 1 + 1 = 18 pixels.
      EXPECT_LE(text + cell->GetTextTMargin() + cell->GetTextBMargin() + 1, rows)
          << "row " << r << ", column " << c << ": " << StringToUtf8(cell->GetText());
    }
}

// Every number shows whole: no column is too narrow for its numbers, which
// would show as a row of '#'.
void ExpectNumbersFitTheirColumns(TKelGrid& g) {
  TBitmap bmp;
  bmp.SetSize(8, 8);
  for (Integer r = 0; r < g.GetRows(); ++r)
    for (Integer c = 0; c < g.GetCols(); ++c) {
      if (!g.PeekCell(r, c)) continue;
      TCellInfo* cell = g.Cells(r, c);
      // Text is left out here: the test is about numbers, dates and other values that are not
      // strings.
      if (!cell->GetNeedDraw() || cell->GetValueType() == vtString) continue;
      const String shown = g.CellDisplayText(r, c);
      // A value shown without a single digit, such as a word, has no number in it to measure.
      if (shown.find_first_of(u"0123456789") == String::npos) continue;
      // Must come before measuring, as the cells may differ in font and the width depends on it.
      bmp.GetCanvas()->GetFont()->Assign(*cell->GetFont());
      Integer width = 0;
      // Adds up the columns of a merged cell, just as the height check does with its rows.
      for (Integer i = c; i < c + cell->GetCols(); ++i) width += g.GetColWidth(i);
      EXPECT_LE(bmp.GetCanvas()->TextWidth(shown) + cell->GetTextLMargin() + cell->GetTextRMargin() + 1, width)
          << "row " << r << ", column " << c << ": " << StringToUtf8(shown) << " " << bmp.GetCanvas()->TextWidth(shown)
          << " in " << width;
    }
}

TEST(DemoSheet, NumbersFitTheirColumns) {
  TKelGrid orders;
  BuildSheet(&orders, u"Orders, March");
  ExpectNumbersFitTheirColumns(orders);
  // The example's second sheet is held to the same rule; a change to either builder's fonts,
  // formats or column widths can make this fail.
  TKelGrid report;
  BuildReport(&report);
  ExpectNumbersFitTheirColumns(report);
}

TEST(DemoSheet, RowsFitTheirFonts) {
  TKelGrid orders;
  BuildSheet(&orders, u"Orders, March");
  ExpectRowsFitTheirFonts(orders);
  TKelGrid report;
  BuildReport(&report);
  ExpectRowsFitTheirFonts(report);
}

// A filter sifts the items only: the frozen title above and the total
// below stay.
TEST(DemoSheet, AFilterKeepsTheTitleAndTheTotal) {
  TKelGrid g;
  BuildSheet(&g, u"Orders");
  // Only sets the condition; choosing the custom filter type and then calling DoFilter puts it to
  // work.
  g.Columns(ColCategory)->SetCustomFilter(fcEquals, u"Fruit", false);
  g.Columns(ColCategory)->SetFilterType(ftCustom);
  g.DoFilter();
  EXPECT_TRUE(g.GetRowVisible(TitleRow));
  EXPECT_TRUE(g.GetRowVisible(TotalRow));
  Integer shown = 0;
  for (Integer r = FirstItemRow; r < TotalRow; ++r) {
    // Visibility is compared with the category text of each row, so both a fruit row hidden and
    // another row left showing are caught.
    const bool fruit = g.Cells(r, ColCategory)->GetText() == u"Fruit";
    EXPECT_EQ(g.GetRowVisible(r), fruit) << r;
    // The bool counts as 0 or 1. The fixed count below guards against a sheet with no fruit at
    // all, for which the loop alone would pass.
    shown += fruit;
  }
  EXPECT_EQ(shown, 3);
  // The total sums the rows the filter shows.
  EXPECT_EQ(Shown(g, TotalRow, ColQty), u"22");
}

// The category column's list, dropped down from its editor by the keys a
// person presses, shows each category beside its colour.
TEST(DemoSheet, TheCategoryListShowsEachCategorysColour) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 900, 500);
  // Created with the form as its owner, and so not deleted here.
  auto* g = new TKelGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 880, 480);
  BuildSheet(g, u"Orders");
  // The window has to be shown, focused and its messages handled before keys are sent, since the
  // editor works on a live window.
  form.Show();
  g->SetFocus();
  ProcessMessages();
  // Sends press and release straight to the window's widget, then handles the messages they
  // caused, so the effect is there when the call returns.
  auto key = [](HWND To, Qt::Key K, Qt::KeyboardModifiers M) {
    QKeyEvent press(QEvent::KeyPress, K, M), release(QEvent::KeyRelease, K, M);
    QCoreApplication::sendEvent(GetWindowWidget(To), &press);
    QCoreApplication::sendEvent(GetWindowWidget(To), &release);
    ProcessMessages();
  };
  g->SetFocusCell(FirstItemRow, ColCategory);
  // F2 opens the editor of the focused cell, so the focus has to be on the category cell first.
  key(g->GetHandle(), Qt::Key_F2, Qt::NoModifier);
  // Gives null if the cell opened some other kind of editor, and the next line then ends the test
  // before the pointer is used.
  auto* editor = dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(g->GetInplaceEditor()));
  ASSERT_NE(editor, nullptr);
  // A click on the editor's button drops the list down.
  const TRect button = editor->ButtonRect();
  // The middle of the button in the editor's own coordinates; Bottom / 2 is the middle for a
  // button that starts at 0.
  const QPointF at((button.Left + button.Right) / 2, button.Bottom / 2);
  QWidget* ew = GetWindowWidget(editor->GetHandle());
  // Qt reports the buttons held after the event: the left one on the press, none on the release.
  QMouseEvent down(QEvent::MouseButtonPress, at, ew->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, at, ew->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(ew, &down);
  QCoreApplication::sendEvent(ew, &up);
  ProcessMessages();
  ASSERT_TRUE(editor->GetListVisible());
  TPopupEditListbox* list = editor->GetPickList();
  // Paints the list now, so that the image taken next holds its finished content.
  UpdateWindow(list->GetHandle());
  const QImage* shown = GetWindowImage(list->GetHandle());
  const std::pair<const char16_t*, QColor> swatches[] = {{u"Fruit", QColor(0xD0, 0x30, 0x30)},
                                                         {u"Vegetables", QColor(0xE0, 0xA0, 0x20)},
                                                         {u"Herbs", QColor(0x2E, 0x8C, 0x3C)}};
  for (const auto& [name, colour] : swatches) {
    // Looked up by name, so the test does not depend on the order of the list. A missing name
    // gives a negative index and stops the test.
    const Integer i = list->GetItems()->IndexOf(name);
    ASSERT_GE(i, 0);
    const TRect r = list->ItemRect(i);
    EXPECT_GE(r.Height(), 18) << "room for the swatch";
    // Samples one pixel 6 to the right of the item's edge, at half its height. The colour must
    // match exactly, so this point has to stay inside the plain area of the swatch if its size or
    // place changes.
    EXPECT_EQ(shown->pixelColor(r.Left + 6, (r.Top + r.Bottom) / 2), colour) << StringToUtf8(name);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
