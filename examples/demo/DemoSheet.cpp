/*
 * Fills a grid with a small order list whose totals are formulas, then measures it and hangs a bar
 * chart beside the items. The item table and the layout constants of the header drive everything:
 * cells, formulas, footer sums and the filter range all take their rows from them. The order of
 * the work matters, because row heights depend on the fonts already set, and the chart depends on
 * final row heights, column widths and calculated totals. The category column's drop-down list is
 * painted by two handlers installed on the grid.
 */
#include "DemoSheet.h"

#include <algorithm>

#include "content/chart/KelChart.h"
#include "platform/graphics/Bitmap.h"
#include "platform/controls/ListBox.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace demo {

namespace {

// Quantities are numbers, but dates and prices are kept as text because they go into their cells
// through SetText as they stand.
struct Item {
  const char16_t* Name;
  const char16_t* Category;
  const char16_t* Ordered;
  bool Paid;
  int Qty;
  const char16_t* Price;
};

// ItemCount sizes this table and also places the footer row, so the two change together. Raising
// it without adding an entry here leaves a zeroed item whose Name is null.
const Item kItems[ItemCount] = {
    {u"Apples", u"Fruit", u"2026-03-02", true, 12, u"1.20"},
    {u"Carrots", u"Vegetables", u"2026-03-03", false, 30, u"0.45"},
    {u"Cherries", u"Fruit", u"2026-03-05", true, 4, u"6.80"},
    {u"Basil", u"Herbs", u"2026-03-05", false, 8, u"1.95"},
    {u"Leeks", u"Vegetables", u"2026-03-09", true, 15, u"0.90"},
    {u"Quinces", u"Fruit", u"2026-03-11", false, 6, u"2.35"},
};

// A bar per item, its height the item's total, over the chart column from
// the first item's row down to the footer.
void PlaceTotalsChart(TKelGrid* Grid) {
  TKelChart* chart = Grid->InsertChart(u"TotalsChart", FirstItemRow, ColChart, true);
  if (!chart) return;
  Integer height = 0;
  // The height runs through the footer row, rows 1 to 7, so the rows must have their final heights
  // before this is called.
  for (Integer r = FirstItemRow; r <= TotalRow; ++r) height += Grid->GetRowHeight(r);
  chart->SetView3D(false);
  chart->SetLegendVisible(false);
  chart->GetTitle()->SetText(u"Totals");
  chart->SetWidth(Grid->GetColWidth(ColChart) - 6);
  chart->SetHeight(height - 4);
  TKelSeries* bars = chart->AddSeries(stVertBar);
  // Colour values hold blue, green and red from the high byte to the low one: 0x3C8C2E is red 2E,
  // green 8C, blue 3C.
  bars->GetSeries()->SetSeriesColor(static_cast<TColor>(0x3C8C2E));  // a leaf green
  for (Integer i = 0; i < ItemCount; ++i) {
    // Item i is taken to stand on row FirstItemRow + i, which holds while the sheet is freshly
    // built and unsorted. Apples give 12 * 1.20 = 14.40, labelled "Ap".
    const double total = Grid->Cells(FirstItemRow + i, ColTotal)->GetFormulaValue().AsDouble();
    bars->Add(total, String(kItems[i].Name).substr(0, 2));
  }
  // The offsets of 3 and 2 are half of the 6 and 4 pixels taken off the size above, so the margin
  // is even on all sides.
  const TRect cell = Grid->GetCellRect(FirstItemRow, ColChart);
  Grid->SetChartPos(chart, cell.Left + 3, cell.Top + 2);
}

// Each category's colour in its drop-down list.
TColor CategoryColor(const String& Category) {
  if (Category == u"Fruit") return static_cast<TColor>(0x3030D0);       // red
  if (Category == u"Vegetables") return static_cast<TColor>(0x20A0E0);  // orange
  // Herbs end here, and so does any text that is not one of the two names above.
  return static_cast<TColor>(0x3C8C2E);                                 // a leaf green
}

// The category list shows a swatch of the category's colour before its
// name, on items tall enough for the swatch to read.
void DrawCategory(TWinControl* Control, Integer Index, const TRect& R, TOwnerDrawState State) {
  auto* list = static_cast<TCustomListBox*>(Control);
  TCanvas* c = list->GetCanvas();
  const Boolean selected = (State & odSelected) != 0;
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(selected ? clHighlight : clWindow);
  c->FillRect(R);
  const String name = list->GetItems()->Get(Index);
  // The swatch is centred in the item's height. An item 18 high gives a side of 12, from 3 to 15
  // below its top; the minimum of 4 keeps a very low item from getting an empty or inverted
  // rectangle.
  const Integer side = std::max<Integer>(R.Height() - 6, 4);
  c->GetBrush()->SetColor(CategoryColor(name));
  c->FillRect(TRect{R.Left + 3, R.Top + (R.Height() - side) / 2, R.Left + 3 + side, R.Top + (R.Height() + side) / 2});
  // With a clear brush the text is drawn over the row's fill without a background box of its own.
  // It begins 5 pixels right of the swatch, which ends at side + 3.
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetColor(selected ? clHighlightText : clWindowText);
  c->TextOut(R.Left + side + 8, R.Top + (R.Height() - c->TextHeight(name)) / 2, name);
}

// Height arrives with a proposed value and is only ever raised, so a larger font keeps its taller
// items.
void MeasureCategory(TWinControl*, Integer, Integer& Height) { Height = std::max<Integer>(Height, 18); }

}  // namespace

// Text is measured on the canvas of a one-pixel bitmap, as nothing is drawn and no window is
// needed.
void FitRowsToFonts(TKelGrid* Grid) {
  TBitmap scratch;
  scratch.SetSize(1, 1);
  TCanvas* canvas = scratch.GetCanvas();
  for (Integer r = 0; r < Grid->GetRows(); ++r) {
    Integer need = 0;
    for (Integer c = 0; c < Grid->GetCols(); ++c) {
      if (!Grid->PeekCell(r, c)) continue;
      TCellInfo* cell = Grid->Cells(r, c);
      // Empty cells and cells hidden under a merge show no text, and a cell spanning several rows
      // has more than this row's height to use, so none of them sets the row's need.
      if (cell->GetText().empty() || !cell->GetNeedDraw() || cell->GetRows() > 1) continue;
      canvas->GetFont()->Assign(*cell->GetFont());
      // the grid line below the cell takes one pixel of the row
      need = std::max<Integer>(need,
                               canvas->TextHeight(u"\u00C9g,") + cell->GetTextTMargin() + cell->GetTextBMargin() + 1);
    }
    // Rows are raised but not lowered, so a second call with the same fonts changes nothing.
    if (need > Grid->GetRowHeight(r)) Grid->SetRowHeight(r, need);
  }
}

// The column becomes a single letter, so Col must lie in 0 to 25. Row counts from 0 here and from
// 1 in the text: (1, 4) gives "E2".
String CellRef(Integer Row, Integer Col) { return String(1, static_cast<char16_t>(u'A' + Col)) + IntToStr(Row + 1); }

void BuildSheet(TKelGrid* Grid, const char16_t* Title) {
  Grid->SetGridType(gtGrid);
  Grid->SetRows(TotalRow + 1);
  Grid->SetCols(ColCount);
  TKelGridOptions options = Grid->GetOptions();
  options.Include(kgoShowFilter);
  options.Include(kgoEditing);
  options.Include(kgoAutoCalFormula);
  Grid->SetOptions(options);

  const char16_t* heads[ColCount] = {u"Item", u"Category", u"Ordered", u"Paid", u"Qty", u"Price", u"Total", u"Chart"};
  const Integer widths[ColCount] = {100, 90, 90, 44, 50, 60, 70, 160};
  for (Integer c = 0; c < ColCount; ++c) {
    Grid->SetColWidth(c, widths[c]);
    TKelColumnTitle* title = Grid->Columns(c)->GetTitle();
    title->SetCaption(heads[c]);
    title->SetAlignment(taLeftJustify);  // the filter button sits at the right
  }

  // The title: one cell across the sheet, frozen above the items, and a
  // title row that sorting and filtering leave alone.
  TCellInfo* caption = Grid->Cells(TitleRow, 0);
  caption->SetText(Title);
  caption->GetFont()->SetStyle(TFontStyles{fsBold});
  caption->GetFont()->SetSize(11);
  caption->SetAlignment(taCenter);
  caption->SetBackColor(0xE8D8C0);
  // The merge covers columns 0 to 7, and the title's text and style sit in the leftmost of them.
  Grid->MergeCells(TitleRow, 0, TitleRow, ColCount - 1);
  Grid->SetTitleRows(1);
  Grid->SetFixRowCount(1);
  Grid->SetFooterRows(1);

  TKelStrings categories;
  for (const char16_t* s : {u"Fruit", u"Vegetables", u"Herbs"}) categories.Add(s);
  // The handlers belong to the grid and not to a cell, so they would serve any other combo column
  // added to this sheet as well.
  Grid->SetOnDrawComboItem(DrawCategory);
  Grid->SetOnMeasureComboItem(MeasureCategory);
  for (Integer i = 0; i < ItemCount; ++i) {
    const Item& it = kItems[i];
    const Integer row = FirstItemRow + i;
    Grid->Cells(row, ColItem)->SetText(it.Name);
    TCellInfo* category = Grid->Cells(row, ColCategory);
    category->SetCellType(ctCombo);
    category->SetItems(categories);
    category->SetText(it.Category);
    TCellInfo* ordered = Grid->Cells(row, ColOrdered);
    ordered->SetCellType(ctDate);
    ordered->SetText(it.Ordered);
    TCellInfo* paid = Grid->Cells(row, ColPaid);
    paid->SetCellType(ctCheckBox);
    paid->SetChecked(it.Paid);
    Grid->Cells(row, ColQty)->SetText(IntToStr(it.Qty));
    Grid->Cells(row, ColPrice)->SetText(it.Price);
    // For Apples on row 1 this is "=E2*F2". The references come from the column constants, so
    // reordering the columns keeps the formula right.
    Grid->Cells(row, ColTotal)->SetText(u"=" + CellRef(row, ColQty) + u"*" + CellRef(row, ColPrice));
    for (Integer c = ColQty; c <= ColTotal; ++c) Grid->Cells(row, c)->SetAlignment(taRightJustify);
    // Every second item gets a tinted background: Carrots, Basil and Quinces.
    if (i % 2 == 1)
      for (Integer c = 0; c < ColCount; ++c) Grid->Cells(row, c)->SetBackColor(0xF6F0EA);
  }

  // The footer: sums of the rows above, which a filter narrows to the rows
  // it shows.
  TCellInfo* label = Grid->Cells(TotalRow, ColItem);
  label->SetText(u"Total");
  label->GetFont()->SetStyle(TFontStyles{fsBold});
  // Only quantity and total are summed, since a sum of unit prices would mean nothing. With the
  // table above they come to 75 and 98.30.
  for (Integer c : {ColQty, ColTotal}) {
    TCellInfo* sum = Grid->Cells(TotalRow, c);
    sum->SetText(u"=SUM(Above)");
    sum->SetAlignment(taRightJustify);
    sum->GetFont()->SetStyle(TFontStyles{fsBold});
    sum->GetFont()->SetColor(0x0000B0);
    sum->SetBackColor(0xC8F0FF);
  }
  // This has to follow all the font changes, the bold footer and the larger title among them, and
  // precede the chart, which is sized from the row heights.
  FitRowsToFonts(Grid);
  // A filter sifts the items: the title above and the total below stay.
  Grid->SetFilterBeginRow(FirstItemRow);
  Grid->SetFilterEndRow(TotalRow - 1);
  Grid->CalViewRegion();
  PlaceTotalsChart(Grid);
}

}  // namespace demo
