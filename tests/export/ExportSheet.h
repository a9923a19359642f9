// A small sheet that uses what an export carries: texts and numbers of
// several value types, a formula, a date, fonts, fills, alignment, wrapped
// and vertical text, frames, a split cell with its diagonal, a hint, a
// merged block, sizes, a hidden row and a frozen row.
#pragma once

#include <QFile>
#include <QString>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Types.h"

namespace kelbox::test {

// Fills the caller's grid in place, a row at a time, so that one sheet carries many kinds of
// content and formatting; a second helper returns a file's raw bytes. The size is set first
// because the cells below reach row 5 and column 3. Cells takes a zero-based row, then column,
// while the formulas use sheet addresses, so Cells(1, 1) is their B2.
inline void FormattedSheet(TKelGrid& G) {
  G.SetGridType(gtExcel);
  G.SetRows(6);
  G.SetCols(4);
  G.SetColWidth(0, 75);
  G.SetColWidth(1, 96);
  G.SetRowHeight(1, 30);
  G.SetFixRowCount(1);
  G.SetCurrencySymbol(u"$");

  TCellInfo* title = G.Cells(0, 0);
  title->SetText(u"Orders");
  title->GetFont()->SetName(u"DejaVu Sans");
  title->GetFont()->SetSize(14);
  title->GetFont()->SetStyle(TFontStyles{fsBold});
  title->SetAlignment(taCenter);
  title->SetVerAlignment(vtaCenter);
  title->SetBackColor(clYellow);
  G.MergeCells(0, 0, 0, 2);

  G.Cells(1, 0)->SetText(u"Apples");
  TCellInfo* amount = G.Cells(1, 1);
  amount->SetValueType(vtFloat);
  amount->SetDigits(2);
  amount->SetThousandSeparators(true);
  amount->SetText(u"1234.5");
  TCellInfo* share = G.Cells(1, 2);
  share->SetValueType(vtPercent);
  share->SetDigits(3);
  share->SetText(u"0.125");
  // B2 is the amount in Cells(1, 1), so this comes to 1234.5 * 2 = 2469; moving that cell means
  // changing the formula too.
  G.Cells(1, 3)->SetText(u"=B2*2");

  // Seventeen digits: as an odd number above 2^53 it has no exact double, while the fifteen-digit
  // one beside it does.
  G.Cells(2, 0)->SetText(u"12345678901234567");
  G.Cells(2, 1)->SetText(u"123456789012345");
  TCellInfo* money = G.Cells(2, 2);
  money->SetValueType(vtCurrency);
  money->SetDigits(2);
  money->SetText(u"19.9");
  TCellInfo* day = G.Cells(2, 3);
  day->SetCellType(ctDate);
  day->SetText(u"2026-12-13");

  TCellInfo* framed = G.Cells(3, 0);
  framed->SetText(u"framed and wrapped");
  framed->SetWordWrap(true);
  framed->SetLeftLine(true);
  // The three framed sides differ in width (2, 1, 3) and colour, so a mix-up between them shows;
  // the right side is left unset.
  framed->SetLeftFrame(true);
  framed->SetLeftFrameWidth(2);
  framed->SetLeftFrameColor(clRed);
  framed->SetTopLine(true);
  framed->SetTopFrame(true);
  framed->SetTopFrameWidth(1);
  framed->SetTopFrameStyle(psDash);
  framed->SetTopFrameColor(clBlue);
  framed->SetBottomLine(true);
  framed->SetBottomFrame(true);
  framed->SetBottomFrameWidth(3);
  framed->SetBottomFrameColor(clGreen);
  TCellInfo* upright = G.Cells(3, 1);
  upright->SetText(u"up");
  upright->SetVerticalText(true);
  upright->GetFont()->SetStyle(TFontStyles{fsItalic, fsUnderline});
  upright->GetFont()->SetColor(clRed);
  G.Cells(3, 2)->SetText(u"noted");
  G.Cells(3, 2)->SetHint(u"a hint");
  TCellInfo* split = G.Cells(3, 3);
  split->SetLeftText(u"row");
  split->SetRightText(u"col");

  G.Cells(4, 0)->SetText(u"hidden row");
  G.SetRowVisible(4, false);
  G.Cells(5, 0)->SetText(u"last");
  // The range covers rows 1 and 2 of column 1, the amount and the fifteen-digit entry.
  G.Cells(5, 1)->SetText(u"=SUM(B2:B3)");
}

// An empty result means either an empty file or one that could not be opened.
inline QByteArray FileBytes(const QString& Path) {
  QFile f(Path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace kelbox::test
