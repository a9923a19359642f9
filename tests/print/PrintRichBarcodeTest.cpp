// Rich text and barcodes in printed cells.
#include <string>

#include "platform/rtl/Classes.h"
#include "tests/print/PrintPage.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

void SetRich(TCellInfo* Cell, const std::string& Rtf) {
  TMemoryStream m;
  m.WriteBuffer(Rtf.data(), static_cast<int64_t>(Rtf.size()));
  Cell->LoadRichTextFromStream(&m);
}

bool Red(TColor C) {
  const auto c = static_cast<COLORREF>(C);
  return GetRValue(c) > 160 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

class PrintRich : public test::PrintPage {
 protected:
  void SetUp() override {
    PrintPage::SetUp();
    Blank(400, 200);
    for (Integer i = 0; i < 4; ++i) grid.SetRowHeight(i, 40);
    grid.SetColWidth(1, 120);
    TKelColumn* c = grid.Columns(1);
    c->SetTextLMargin(0);
    c->SetTextTMargin(0);
    c->SetTextRMargin(0);
    c->SetTextBMargin(0);
    c->SetGraphicLMargin(0);
    c->SetGraphicTMargin(0);
    c->SetGraphicRMargin(0);
    c->SetGraphicBMargin(0);
  }
  // The rich text of (Row, 1) printed at Scale with its corner at (10, 10);
  // answers the device text rectangle.
  TRect PrintRichCell(Integer Row, double Scale) {
    const TRect p = grid.GetCellPrintRect(Row, 1);
    const TRect t{0, 0, p.Width(), p.Height()};
    print.PrintRichText(Canvas(), Row, 1, Scale, Scale, p.Left, p.Top, 10, 10, t, p.Width(), clWhite, true,
                        grid.GetCellRect(Row, 1));
    return TRect{10, 10, 10 + Integer(RoundHalfAway(p.Width() * Scale)),
                 10 + Integer(RoundHalfAway(p.Height() * Scale))};
  }
  // The columns [first, last] holding red ink, or (-1, -1).
  std::pair<Integer, Integer> RedColumns() {
    Integer first = -1, last = -1;
    for (Integer x = 0; x < page.GetWidth(); ++x)
      if (Count(TRect{x, 0, x + 1, page.GetHeight()}, Red) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
};

TEST_F(PrintRich, RichTextIsDrawnInsideItsRectangleAtItsOwnSizeOrZoomed) {
  TCellInfo* cell = grid.Cells(1, 1);
  cell->SetCellType(ctRichEdit);
  SetRich(cell, "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\cf1 WWWW}\\par}");
  Canvas()->GetFont()->SetColor(clBlue);
  const TRect t = PrintRichCell(1, 1.0);
  EXPECT_EQ(Canvas()->GetFont()->GetColor(), clBlack);
  const auto [first, last] = RedColumns();
  ASSERT_GE(first, 0);
  EXPECT_GE(first, t.Left);
  EXPECT_LT(last, t.Right);
  const Integer at100 = last - first;

  // Through a metafile at zoom 200: the same layout, twice as large.
  print.SetPrintZoom(200);
  Blank(400, 200);
  const TRect z = PrintRichCell(1, 1.0);
  const auto [zfirst, zlast] = RedColumns();
  ASSERT_GE(zfirst, 0);
  EXPECT_GE(zfirst, z.Left);
  EXPECT_LT(zlast, z.Right);
  EXPECT_NEAR(double(zlast - zfirst) / at100, 2.0, 0.3);
  EXPECT_EQ(Count(TRect{0, z.Bottom, 400, 200}, [](TColor p) { return p != clWhite; }), 0);
}

TEST_F(PrintRich, ACellThatLoadsNothingPrintsNothingAfterARichOne) {
  TCellInfo* cell = grid.Cells(1, 1);
  cell->SetCellType(ctRichEdit);
  SetRich(cell, "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\cf1 WWWW}\\par}");
  PrintRichCell(1, 1.0);
  ASSERT_GE(RedColumns().first, 0);
  Blank(400, 200);
  grid.Cells(2, 1)->SetText(u"plain");  // not a rich cell: the control is emptied
  PrintRichCell(2, 1.0);
  EXPECT_EQ(Count(TRect{0, 0, 400, 200}, [](TColor p) { return p != clWhite; }), 0);
}

class PrintBarcode : public PrintRich {
 protected:
  // Row 1's barcode with Text printed at scale 1 from (10, 10).
  void PrintBars(const String& Text) {
    const TRect p = grid.GetCellPrintRect(1, 1);
    print.PrintBarCode(Canvas(), 1, 1, 1.0, 1.0, p.Left, p.Top, 10, 10, Text, grid.GetCellRect(1, 1), p);
  }
  // The ink's bounding box, empty without ink.
  TRect InkBox() {
    TRect box{page.GetWidth(), page.GetHeight(), 0, 0};
    for (Integer y = 0; y < page.GetHeight(); ++y)
      for (Integer x = 0; x < page.GetWidth(); ++x)
        if (Dark(Pixel(x, y)))
          box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                      std::max(box.Bottom, y + 1)};
    return box;
  }
};

TEST_F(PrintBarcode, BarsStartTwoPixelsInAndTakeTheirLengthFromTheCellsScreenSize) {
  TKelColumn* c = grid.Columns(1);
  c->SetBarCode_Typ(bcCode128B);
  c->SetBarCode_ShowText(false);
  c->SetGraphicHorAlignment(taRightJustify);  // does not move a barcode
  PrintBars(u"KELBOX");
  TRect box = InkBox();
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.Left, 12);
  EXPECT_EQ(box.Top, 12);
  EXPECT_EQ(box.Bottom, 50);  // 40 less the 2 in from the top
  EXPECT_LE(box.Right, 130);  // never beyond the cell
  // Several bars: ink and gaps alternate along a line through them.
  Integer changes = 0;
  for (Integer x = box.Left; x < box.Right; ++x) changes += Dark(Pixel(x, 30)) != Dark(Pixel(x + 1, 30)) ? 1 : 0;
  EXPECT_GT(changes, 10);

  // Turned by 90 degrees the bars run across the cell: their length is its
  // width less 2, and what does not fit below is cut.
  c->SetBarCode_Angle(90);
  Blank(400, 200);
  PrintBars(u"KELBOX");
  box = InkBox();
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.Left, 12);
  EXPECT_EQ(box.Top, 12);
  EXPECT_EQ(box.Right, 130);
  EXPECT_LE(box.Bottom, 50);
}

TEST_F(PrintBarcode, ATextTheSymbologyCannotEncodePrintsNoBars) {
  grid.Columns(1)->SetBarCode_Typ(bcCodeEAN13);
  EXPECT_NO_THROW(PrintBars(u"not digits"));
  EXPECT_TRUE(InkBox().IsEmpty());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
