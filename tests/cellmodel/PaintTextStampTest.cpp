// A grid repainted from remembered text pixels shows what it shows with
// every glyph drawn: a sheet holding a table of cell kinds (texts, numbers
// with separators, bold, coloured, framed, merged, selected, the current
// cell, text cut by its cell, right-to-left and other scripts, turned
// text) is painted with the memory off and then repainted with it on, and
// the images match pixel for pixel; after a scroll too.
#include "platform/graphics/GlyphStamps.h"
#include "platform/graphics/TextStamps.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;
using test::ScrollSheet;

void StampSheetContent(TKelGrid& G) {
  G.SetDefaultColWidth(90);
  G.SetDefaultRowHeight(22);
  TKelColumn* numbers = G.Columns(1);
  numbers->SetValueType(vtFloat);
  numbers->SetDigits(2);
  numbers->SetThousandSeparators(true);
  numbers->SetAlignment(taRightJustify);
  G.Columns(2)->SetAlignment(taCenter);
  // Positions without a cell object: their text from the host, their look
  // from the column and the host's overrides.
  G.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    if (Col == 0) return;
    static const char16_t* const kWords[] = {u"plain", u"合计 1,000 元", u"مرحبا 12", u"שלום", u"Ärger fi"};
    if (Col == 1) {
      const std::string s = std::to_string(Row * 98765 + 4321) + "." + std::to_string(10 + Row % 90);
      Text.assign(s.begin(), s.end());
    } else {
      Text = kWords[(Row + Col) % 5];
    }
  });
  G.SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* D) {
    if (Row % 4 == 0) D->SetFontBold(true);
    if ((Row + Col) % 5 == 0) D->SetBackColor(0xCCF2FF);
    if (Row % 3 == 1) {
      D->SetLeftFrame(true);
      D->SetTopFrame(true);
      D->SetRightFrame(true);
      D->SetBottomFrame(true);
    }
  });
  // Cell objects in the first column: plain, cut by its cell, framed in
  // two pixels, coloured, turned, merged over two rows and columns.
  CellAt(G, 1, 0)->SetText(u"object text");
  CellAt(G, 2, 0)->SetText(u"a text far longer than its cell can show");
  TCellInfo* framed = CellAt(G, 3, 0);
  framed->SetText(u"12,345.60");
  test::FrameAround(framed, 2, clRed);
  TCellInfo* coloured = CellAt(G, 4, 0);
  coloured->SetText(u"coloured");
  coloured->SetBackColor(0x99FF99);
  TCellInfo* turned = CellAt(G, 5, 0);
  turned->SetText(u"turned");
  turned->SetFontAngle(90);
  G.SetCellText(7, 0, u"merged block");
  G.MergeCells(7, 0, 8, 1);
}

TEST(PaintTextStamp, RememberedTextPaintsAsDrawnGlyphs) {
  ScrollSheet s(gtExcel, 60, 6, 520, 330);
  StampSheetContent(*s.G);
  s.G->SelectCells(9, 1, 11, 3);
  s.G->SetRow(10);
  s.G->SetCol(2);
  s.G->UpdateScrollRange();

  SetTextStampsEnabled(false);
  s.G->Invalidate();
  const QImage drawn = s.Painted();
  s.V(SB_LINEDOWN);
  const QImage drawnScrolled = s.Painted();
  s.V(SB_LINEUP);

  SetTextStampsEnabled(true);
  ForgetTextStamps();
  const uint64_t before = TextStampsUsed();
  for (int i = 0; i < 3; ++i) {
    s.G->Invalidate();
    EXPECT_EQ(s.Painted(), drawn) << "repaint " << i;
  }
  EXPECT_GT(TextStampsUsed(), before);
  s.V(SB_LINEDOWN);
  EXPECT_EQ(s.Painted(), drawnScrolled);
  s.V(SB_LINEUP);
  EXPECT_EQ(s.Painted(), drawn);
}

// Cells whose values change at every repaint of them are put together
// from their glyphs' remembered pixels and show what a full repaint with
// every glyph drawn shows: numbers right-aligned, centred and left-aligned,
// bold and plain, on white and coloured backs, framed or not.
TEST(PaintTextStamp, ChangingValuesPaintAsDrawnGlyphs) {
  static long long bump = 0;
  ScrollSheet s(gtExcel, 30, 5, 520, 330);
  TKelGrid& g = *s.G;
  g.SetDefaultColWidth(100);
  g.SetDefaultRowHeight(22);
  const TAlignment aligns[] = {taRightJustify, taCenter, taLeftJustify};
  for (Integer c = 1; c <= 3; ++c) {
    TKelColumn* column = g.Columns(c);
    column->SetValueType(vtFloat);
    column->SetDigits(2);
    column->SetThousandSeparators(true);
    column->SetAlignment(aligns[c - 1]);
  }
  g.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    const bool changing = Row >= 2 && Row <= 8 && Row % 2 == 0 && Col >= 1 && Col <= 3;
    const long long cents = Row * 9876543LL + Col * 1301 + (changing ? bump : 0);
    const std::string v = std::to_string(cents / 100) + "." + std::to_string(10 + cents % 90);
    Text.assign(v.begin(), v.end());
  });
  g.SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* D) {
    if (Row % 4 == 0) D->SetFontBold(true);
    if ((Row + Col) % 3 == 0) D->SetBackColor(0xCCF2FF);
    if (Row % 3 == 1) {
      D->SetLeftFrame(true);
      D->SetTopFrame(true);
      D->SetRightFrame(true);
      D->SetBottomFrame(true);
    }
  });
  g.UpdateScrollRange();
  SetTextStampsEnabled(true);
  ForgetTextStamps();
  g.Invalidate();
  s.Painted();
  const uint64_t before = GlyphStampLinesUsed();
  for (int i = 0; i < 30; ++i) {
    bump += 7 + i * 13;
    for (Integer row = 2; row <= 8; row += 2)
      for (Integer col = 1; col <= 3; ++col) g.RefreshCell(row, col);
    const QImage changed = s.Painted();
    SetTextStampsEnabled(false);
    g.Invalidate();
    const QImage drawn = s.Painted();
    SetTextStampsEnabled(true);
    ASSERT_EQ(changed, drawn) << "change " << i;
  }
  EXPECT_GT(GlyphStampLinesUsed(), before);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
