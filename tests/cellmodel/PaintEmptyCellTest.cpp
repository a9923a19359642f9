// Painting cells without a cell object and repainting single cells: colour
// precedence, tinting, owner drawing, the cases that draw no text, the
// text-only export mode, the clipping that keeps a repaint off the frozen
// part, and the copy of a cell's graphic.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "platform/controls/Application.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "platform/windows/Paint.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Recalculates the view before painting, because tests move offsets and change columns directly.
// UpdateWindow paints at once instead of waiting for the message loop, and the copy keeps later
// drawing out of the returned image.
QImage PaintNow(TCustomKelGrid& g) {
  g.CalViewRegion();
  InvalidateRect(g.GetHandle(), nullptr, 0);
  UpdateWindow(g.GetHandle());
  return GetWindowImage(g.GetHandle())->copy();
}

// Reads the window's image without asking for a paint, so what a test drew directly with
// DrawEmptyCell or UpdateEmptyCell is seen as it stands; PaintNow would draw over it.
QImage Image(TCustomKelGrid& g) { return GetWindowImage(g.GetHandle())->copy(); }

// TColor keeps red in the low byte, the reverse of QRgb, so 0x0000C0 in these tests is red and
// 0xC00000 is blue.
TColor At(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

TColor MidOf(const QImage& img, const TRect& r) { return At(img, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// Whether any pixel inside R (2 pixels in from its edges) is dark: text.
bool HasInk(const QImage& img, const TRect& r) {
  // The inset keeps the cell's border lines from counting as text. A rectangle 4 pixels high or
  // less has no rows left to scan and reports no ink.
  for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
    for (int x = r.Left + 2; x < r.Right - 2; ++x)
      if (qGray(img.pixel(x, y)) < 100) return true;
  return false;
}

// Starts with no current cell (row and column -1), so focus drawing cannot colour a result, and
// gives every column the same light grey, so a different colour in a cell's middle comes from what
// the test did.
struct EmptyCellPaint : ::testing::Test {
  TKelGrid g;
  void SetUp() override {
    g.SetBounds(0, 0, 500, 300);
    GridAccess::Row(g) = -1;
    GridAccess::Col(g) = -1;
    for (Integer c = 0; c < g.GetCols(); ++c) g.Columns(c)->SetBackColor(0xF0F0F0);
  }
};

TEST_F(EmptyCellPaint, CellDataBeatsDrawCellColorWhichSkipsGroupRows) {
  GridAccess::RowHeights(g)[2].RowType = 1;
  // This handler would turn every cell green. Cell (1,1) also gets a colour from OnGetCellData,
  // which must win, and row 2 must keep the column's grey.
  g.SetOnDrawCellColor([](TObject*, Integer, Integer, TColor& c) { c = 0x00C000; });
  g.SetOnGetCellData([](TObject*, Integer r, Integer c, TCellData* d) {
    if (r == 1 && c == 1) d->SetBackColor(0xC00000);
  });
  const QImage img = PaintNow(g);
  EXPECT_EQ(MidOf(img, g.GetCellRect(0, 0)), 0x00C000);
  EXPECT_EQ(MidOf(img, g.GetCellRect(1, 1)), 0xC00000);
  EXPECT_EQ(MidOf(img, g.GetCellRect(2, 0)), 0xF0F0F0) << "a group row never asks OnDrawCellColor";
}

TEST_F(EmptyCellPaint, SelectedCellsAreTintedTheFocusedOneOnlyUnderOwnerDrawing) {
  PaintNow(g);
  TCanvas* own = g.GetCanvas();
  // Makes (0,0) the focused cell by setting the fields directly. The cells are then drawn one by
  // one on the window's canvas over the finished paint.
  GridAccess::Row(g) = 0;
  GridAccess::Col(g) = 0;
  g.DrawEmptyCell(own, 1, 1, 0, 0, true, false);
  g.DrawEmptyCell(own, 0, 0, 0, 0, false, false);
  QImage img = Image(g);
  EXPECT_NE(MidOf(img, g.GetCellRect(1, 1)), 0xF0F0F0) << "selected: tinted";
  EXPECT_EQ(MidOf(img, g.GetCellRect(0, 0)), 0xF0F0F0) << "focused: its own colour";
  // The handler does nothing and leaves the cell unhandled; its mere presence is what changes the
  // tint of the focused cell.
  g.SetOnDrawCell([](TObject*, Integer, Integer, TCanvas*, const TRect&, Boolean&) {});
  g.DrawEmptyCell(own, 0, 0, 0, 0, false, false);
  img = Image(g);
  EXPECT_NE(MidOf(img, g.GetCellRect(0, 0)), 0xF0F0F0) << "with an owner-drawing handler the focused cell is tinted";
}

TEST_F(EmptyCellPaint, CasesThatDrawNoText) {
  Integer asked = 0;
  GridAccess::OnGetText(g) = [&](TObject*, Integer, Integer, WideString& t) {
    ++asked;
    t = u"WWWWWW";
  };
  struct Case {
    const char* name;
    std::function<void(TKelGrid&)> setup;
    bool textAsked;
  };
  const Case cases[] = {
      {"plain", [](TKelGrid&) {}, true},
      {"radio buttons", [](TKelGrid& k) { k.Columns(1)->SetCellType(ctRadioButton); }, false},
      {"grouped body row",
       [](TKelGrid& k) {
         // Row 1 lies between the header in row 0 and the footer in row 3, which makes the tested
         // cell part of the group's body.
         GridAccess::SetColGrouped(k.Columns(1), true);
         GridAccess::GroupHeaderRow(k) = 0;
         GridAccess::GroupFooterRow(k) = 3;
       },
       false},
      {"no room for text",
       [](TKelGrid& k) {
         // The two margins add up to the width less one: for a width of 65 they are 32 and 32,
         // leaving 1 pixel. The text is still asked for, but none of it can show.
         const Integer w = k.GetCellRect(1, 1).Width();
         k.Columns(1)->SetTextLMargin(static_cast<Word>(w / 2));
         k.Columns(1)->SetTextRMargin(static_cast<Word>(w - w / 2 - 1));
       },
       true},
      {"handled by the host",
       [](TKelGrid& k) {
         k.SetOnDrawCell([](TObject*, Integer, Integer, TCanvas*, const TRect&, Boolean& h) { h = true; });
       },
       false},
  };
  for (const Case& c : cases) {
    // Each case gets its own grid, so no setup carries over to the next. The copied handler still
    // counts in the same variable.
    TKelGrid k;
    k.SetBounds(0, 0, 500, 300);
    GridAccess::OnGetText(k) = GridAccess::OnGetText(g);
    c.setup(k);
    PaintNow(k);
    // The full paint asks for texts too, so the count restarts here and covers just the single
    // cell drawn next.
    asked = 0;
    k.DrawEmptyCell(k.GetCanvas(), 1, 1, 0, 0, false, false);
    EXPECT_EQ(asked > 0, c.textAsked) << c.name;
    EXPECT_EQ(HasInk(Image(k), k.GetCellRect(1, 1)), std::string(c.name) == "plain") << c.name;
  }
}

TEST_F(EmptyCellPaint, BarcodeCellsShowBarsAndSurviveTextTheyCannotEncode) {
  String text = u"5901234123457";
  // The handler holds the text by reference, so assigning a new text below is enough for the next
  // paint to use it.
  GridAccess::OnGetText(g) = [&](TObject*, Integer, Integer, WideString& t) { t = text; };
  g.Columns(1)->SetWidth(160);
  g.SetRowHeight(1, 60);
  g.Columns(1)->SetValueType(vtBarCode);
  PaintNow(g);
  EXPECT_TRUE(HasInk(Image(g), g.GetCellRect(1, 1)));
  text = u"not a number";
  EXPECT_NO_THROW(PaintNow(g));
  // The bars of the first paint must be gone as well: the cell is repainted, not left as it was.
  EXPECT_FALSE(HasInk(Image(g), g.GetCellRect(1, 1)));
}

TEST_F(EmptyCellPaint, TextOnlyExportLeavesThePictureBackground) {
  GridAccess::OnGetText(g) = [](TObject*, Integer, Integer, WideString& t) { t = u"WWWW"; };
  TBitmap bmp;
  bmp.SetSize(300, 200);
  bmp.GetCanvas()->GetBrush()->SetColor(0xFF00FF);
  bmp.GetCanvas()->FillRect(Rect(0, 0, 300, 200));
  g.DrawEmptyCell(bmp.GetCanvas(), 0, 0, 0, 0, false, true);
  // On another canvas the cell sits at its place on the sheet.
  TRect r = g.GetCellRect(0, 0);
  // GetCellRect includes the sheet margins, which drawing to a foreign canvas leaves out, so they
  // are subtracted to find the cell on the bitmap.
  r = Rect(r.Left - g.GetLeftMargin(), r.Top - g.GetTopMargin(), r.Right - g.GetLeftMargin(),
           r.Bottom - g.GetTopMargin());
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(r.Right - 3, r.Bottom - 3), 0xFF00FF) << "no background";
  bool ink = false;
  // Looks for exact black, so softened glyph edges do not count; one fully black pixel is enough.
  for (int y = r.Top + 2; y < r.Bottom - 2 && !ink; ++y)
    for (int x = r.Left + 2; x < r.Right - 2 && !ink; ++x) ink = bmp.GetCanvas()->GetPixel(x, y) == clBlack;
  EXPECT_TRUE(ink) << "black text";
}

TEST_F(EmptyCellPaint, SingleCellRepaintTouchesOnlyThatCell) {
  const QImage before = PaintNow(g);
  // Set after the first picture is taken, so the new colour can reach the image through the
  // single-cell repaint alone.
  g.SetOnGetCellData([](TObject*, Integer r, Integer c, TCellData* d) {
    if (r == 1 && c == 1) d->SetBackColor(0x0000C0);
  });
  GridAccess::UpdateEmptyCell(g, g.GetCanvas(), 1, 1, 0, 0, false, false);
  const QImage after = Image(g);
  const TRect cell = g.GetCellRect(1, 1);
  EXPECT_EQ(MidOf(after, cell), 0x0000C0);
  // The cell's Right and Bottom lines count as its own: with Right at 100, a change in column 100
  // is allowed and one in column 101 is not.
  int changedOutside = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if (after.pixel(x, y) != before.pixel(x, y) &&
          (x < cell.Left || x > cell.Right || y < cell.Top || y > cell.Bottom))
        ++changedOutside;
  EXPECT_EQ(changedOutside, 0);
}

TEST_F(EmptyCellPaint, RepaintNeedsTheCellWithinThreePixelsOfTheClientArea) {
  Integer painted = 0;
  g.SetOnDrawCell([&](TObject*, Integer, Integer, TCanvas*, const TRect&, Boolean& h) {
    ++painted;
    h = true;
  });
  const Integer clientW = g.GetClientWidth();
  // The cell's left edge is LeftOff plus the left margin, so this puts it 2 pixels past the client
  // area. The later step of 1 makes it 3, and the count must stay at 1.
  GridAccess::LeftOff(g) = clientW + 2 - g.GetLeftMargin();
  ASSERT_EQ(g.GetCellRect(0, 0).Left, clientW + 2);
  GridAccess::UpdateEmptyCell(g, g.GetCanvas(), 0, 0, 0, 0, false, false);
  EXPECT_EQ(painted, 1);
  GridAccess::LeftOff(g) += 1;
  GridAccess::UpdateEmptyCell(g, g.GetCanvas(), 0, 0, 0, 0, false, false);
  EXPECT_EQ(painted, 1) << "3 pixels away: out of reach";
}

TEST_F(EmptyCellPaint, RepaintUnderFrozenRowsLeavesThemAlone) {
  g.SetGridType(gtExcel);
  g.SetFixRowCount(2);
  g.SetFixColCount(1);
  // Scroll the body up 10 pixels: row 2 lies half under the frozen rows.
  GridAccess::TopOff(g) -= 10;
  const QImage before = PaintNow(g);
  const TRect frozen = g.GetCellRect(1, 1);
  const TRect body = g.GetCellRect(2, 1);
  // Without this overlap the comparison below would pass whatever the clipping did.
  ASSERT_LT(body.Top, frozen.Bottom);
  g.SetOnGetCellData([](TObject*, Integer r, Integer c, TCellData* d) {
    if (r == 2 && c == 1) d->SetBackColor(0x0000C0);
  });
  GridAccess::UpdateEmptyCell(g, g.GetCanvas(), 2, 1, 0, 0, false, false);
  const QImage after = Image(g);
  for (int y = frozen.Top; y < frozen.Bottom; ++y)
    for (int x = frozen.Left; x < frozen.Right; ++x)
      ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
  // Sampled near the bottom edge, because the upper part of the row is hidden under the frozen
  // rows.
  EXPECT_EQ(At(after, (body.Left + body.Right) / 2, body.Bottom - 3), 0x0000C0);

  // Which repaints narrow the clipping: none of a frozen corner cell, none
  // on an invoice grid.
  struct Case {
    TGridType type;
    Integer row, col;
    bool narrows;
  };
  // With two frozen rows and one frozen column, (0,0) is in the corner, (3,0) in the frozen
  // column, (0,3) in a frozen row and (3,2) in the body.
  for (const Case& c : {Case{gtExcel, 3, 2, true}, Case{gtExcel, 0, 0, false}, Case{gtExcel, 3, 0, true},
                        Case{gtExcel, 0, 3, true}, Case{gtInvoice, 3, 2, false}}) {
    g.SetGridType(c.type);
    if (c.type == gtExcel) {
      g.SetFixRowCount(2);
      g.SetFixColCount(1);
    }
    HRGN rgn = nullptr;
    // A value the check below rejects, so a successful call must have written the previous state
    // itself.
    Integer prev = -2;
    const Boolean narrowed = GridAccess::SaveUpdateRegion(g, c.row, c.col, rgn, prev);
    EXPECT_EQ(narrowed, c.narrows) << c.row << "," << c.col;
    if (narrowed) {
      EXPECT_GE(prev, 0);
      // Undoes the narrowing before the next case, which would otherwise start with this one's
      // clipping.
      GridAccess::RestoreUpdateRegion(g, rgn, prev);
    }
  }
}

TEST_F(EmptyCellPaint, GraphicCopyOfACell) {
  TBitmap out;
  // Starting at -1 shows that a failed call leaves x untouched.
  double x = -1, y = -1;
  EXPECT_FALSE(g.GetDrawBmpOfCell(0, 1, &out, x, y)) << "no picture";
  EXPECT_EQ(x, -1);
  EXPECT_FALSE(g.GetDrawBmpOfCell(-1, 1, &out, x, y));

  g.Columns(1)->SetWidth(100);
  TBitmap red;
  red.SetSize(20, 10);
  red.GetCanvas()->GetBrush()->SetColor(clRed);
  red.GetCanvas()->FillRect(Rect(0, 0, 20, 10));
  TPicture pic;
  pic.SetGraphic(&red);
  g.Columns(1)->SetGraphic(&pic);
  g.Columns(1)->SetGraphicHorAlignment(taLeftJustify);
  g.Columns(1)->SetGraphicLMargin(10);
  ASSERT_EQ(g.GetCellRect(0, 1).Width(), 100);
  ASSERT_TRUE(g.GetDrawBmpOfCell(0, 1, &out, x, y));
  // The position is a fraction of the cell's size: a left margin of 10 in a width of 100 gives
  // 0.1.
  EXPECT_DOUBLE_EQ(x, 0.1);
  EXPECT_GT(y, 0.0);
  // The copy has the picture's own size of 20 by 10, not the cell's.
  EXPECT_EQ(out.GetWidth(), 20);
  EXPECT_EQ(out.GetHeight(), 10);
  EXPECT_EQ(out.GetCanvas()->GetPixel(10, 5), clRed);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
