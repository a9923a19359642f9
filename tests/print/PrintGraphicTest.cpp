// Pictures, check boxes, radio groups and tiles on a printed page.
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Picture.h"
#include "print/PrintDraw.h"
#include "tests/print/PrintPage.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A W x H picture, its left half red and its right half blue.
std::unique_ptr<TBitmap> Halves(Integer W, Integer H) {
  // Brush fills cover the two halves exactly. W / 2 rounds down, so an odd width gives blue the
  // extra column: 5 wide is 2 red and 3 blue. The caller owns the bitmap.
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf32bit);
  b->SetSize(W, H);
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clRed);
  c->FillRect(TRect{0, 0, W / 2, H});
  c->GetBrush()->SetColor(clBlue);
  c->FillRect(TRect{W / 2, 0, W, H});
  return b;
}

// Fixture that prints the graphic of one cell onto a white 200 x 200 page and then reads pixels
// back. The column's settings or the cell's own picture are set first, one of the two draw helpers
// runs, and the checks measure from (Dest, Dest). A test that draws more than once calls Blank in
// between, or the marks of the earlier drawing would be counted too.
class PrintGraphic : public test::PrintPage {
 protected:
  // Cell (1, 1) is 40 x 40 (at zoom 100) and lands at (Dest, Dest) on the page.
  static constexpr Integer Dest = 10;
  void SetUp() override {
    // The base set-up goes first, before the page is blanked and the grid is sized.
    PrintPage::SetUp();
    Blank(200, 200);
    for (Integer i = 0; i < 4; ++i) {
      grid.SetColWidth(i, 40);
      grid.SetRowHeight(i, 40);
    }
    TKelColumn* c = grid.Columns(1);
    // With no margins the graphic's area is the whole 40 x 40 cell, which the pixel offsets in the
    // tests count on.
    c->SetGraphicLMargin(0);
    c->SetGraphicTMargin(0);
    c->SetGraphicRMargin(0);
    c->SetGraphicBMargin(0);
  }
  TRect Cell() { return grid.GetCellPrintRect(1, 1); }
  // Goes through the cell's object, so a picture or cell type set on the cell itself is used. The
  // result says whether a graphic was drawn.
  Boolean DrawCellGraphic(double Scale = 1.0) {
    const TRect p = Cell();
    return print.DrawGraphic(Canvas(), grid.Cells(1, 1), p.Left, p.Top, Dest, Dest, Scale, Scale);
  }
  // Names the cell only by its position, without handing over a cell object, so the picture comes
  // from the column or the image list. Found reports a picture read from a bound field, not one of
  // these.
  TCellType DrawPositionGraphic(Boolean& Found) {
    const TRect p = Cell();
    return print.DrawEmptyCellGraphic(Canvas(), 1, 1, p.Left, p.Top, Dest, Dest, 1.0, 1.0, Found);
  }
  // Counts on a page that Blank has left white; a result of 0 means that nothing was drawn in R.
  Integer NotWhite(const TRect& R) {
    return Count(R, [](TColor p) { return p != clWhite; });
  }
};

TEST_F(PrintGraphic, APictureIsPlacedStretchedOrCutByItsArea) {
  const struct {
    const char* Name;
    Integer Zoom;
    Boolean Stretch, Fine;
    TAlignment Hor;
    TVerAlignment Ver;
    Integer PicW, PicH;
    std::vector<std::pair<TPoint, TColor>> Pixels;  // device offsets from the cell's corner
  } cases[] = {
      {"fitted: 100 x 50 in 40 x 40 prints 40 x 20, centred",
       100,
       true,
       true,
       taCenter,
       vtaCenter,
       100,
       50,
       {{{5, 8}, clWhite}, {{5, 12}, clRed}, {{35, 28}, clBlue}, {{35, 32}, clWhite}}},
      {"fitted, at the bottom",
       100,
       true,
       true,
       taCenter,
       vtaBottom,
       100,
       50,
       {{{5, 18}, clWhite}, {{5, 22}, clRed}, {{35, 38}, clBlue}}},
      {"stretched: fills the area whatever its aspect",
       100,
       true,
       false,
       taCenter,
       vtaCenter,
       100,
       50,
       {{{1, 1}, clRed}, {{38, 38}, clBlue}}},
      {"natural size, centred: larger than its area, cut on both sides",
       100,
       false,
       false,
       taCenter,
       vtaCenter,
       100,
       50,
       {{{-2, 20}, clWhite}, {{2, 20}, clRed}, {{37, 20}, clBlue}, {{42, 20}, clWhite}, {{15, 2}, clRed}}},
      {"zoomed and right-aligned: the whole zoomed picture at the right edge",
       200,
       false,
       false,
       taRightJustify,
       vtaTop,
       20,
       10,
       {{{38, 2}, clWhite}, {{42, 2}, clRed}, {{78, 2}, clBlue}, {{78, 22}, clWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    print.SetPrintZoom(c.Zoom);
    Blank(200, 200);
    TKelColumn* col = grid.Columns(1);
    col->SetStretch(c.Stretch);
    col->SetStretchFine(c.Fine);
    col->SetGraphicHorAlignment(c.Hor);
    col->SetGraphicVerAlignment(c.Ver);
    // The temporary bitmap is destroyed at the end of this statement, so the drawing below cannot
    // lean on its pointer.
    col->GetGraphic()->SetBitmap(Halves(c.PicW, c.PicH).get());
    // Starts as true so that the check below proves the call writes it: a column's picture is not
    // a field's.
    Boolean found = true;
    EXPECT_EQ(DrawPositionGraphic(found), ctEdit);
    EXPECT_FALSE(found);
    // Fitted, 100 x 50 shrinks by 0.4 to 40 x 20 and starts (40 - 20) / 2 = 10 down, so row 8 is
    // white and row 12 red. At natural size it starts at (40 - 100) / 2 = -30 and turns blue at
    // 20, with -2 and 42 cut away. At zoom 200 the cell is 80 wide and the 20 x 10 picture 40 x
    // 20, so right-aligned it covers 40 to 80 and turns blue at 60.
    for (const auto& [at, color] : c.Pixels) {
      SCOPED_TRACE(testing::Message() << at.X << "," << at.Y);
      EXPECT_EQ(Pixel(Dest + at.X, Dest + at.Y), color);
    }
  }
}

TEST_F(PrintGraphic, APictureOfACellIsLeftOffABlackAndWhitePageButAColumnsIsNot) {
  grid.Columns(1)->GetGraphic()->SetBitmap(Halves(20, 20).get());
  print.SetColorPrinter(false);
  Boolean found = false;
  DrawPositionGraphic(found);
  EXPECT_GT(NotWhite(TRect{Dest, Dest, Dest + 40, Dest + 40}), 0);
  // Wipes the column's picture off the page, so that the count of 0 below speaks for the cell's
  // picture alone.
  Blank(200, 200);
  grid.Cells(1, 1)->GetGraphic()->SetBitmap(Halves(20, 20).get());
  EXPECT_FALSE(DrawCellGraphic());
  EXPECT_EQ(NotWhite(TRect{0, 0, 200, 200}), 0);
  // The same cell prints once colour is back, which shows that the setting, not the picture, kept
  // it off the page.
  print.SetColorPrinter(true);
  DrawCellGraphic();
  EXPECT_GT(NotWhite(TRect{Dest, Dest, Dest + 40, Dest + 40}), 0);
}

TEST_F(PrintGraphic, ATransparentColourLetsThePageShowPlainOrTiled) {
  TKelColumn* col = grid.Columns(1);
  col->GetGraphic()->SetBitmap(Halves(16, 16).get());
  col->SetTransparent(true);
  col->SetTransparentColor(clRed);
  for (const Boolean tiled : {false, true}) {
    SCOPED_TRACE(tiled);
    col->SetStretch(!tiled);
    col->SetTileGraphic(tiled);
    Blank(200, 200);
    // A lime page tells a pixel left out from one painted white, which a blank page could not.
    Canvas()->GetBrush()->SetStyle(bsSolid);
    Canvas()->GetBrush()->SetColor(clLime);
    Canvas()->FillRect(TRect{0, 0, 200, 200});
    Boolean found = false;
    DrawPositionGraphic(found);
    // The red halves are left out: the page shows through.
    EXPECT_EQ(Pixel(Dest + 4, Dest + 4), clLime);
    // Stretched to 40 wide, the picture's blue half starts at 20, so 36 is blue. Tiled, the first
    // 16-pixel tile is blue from 8 to 16, so 12 is.
    EXPECT_EQ(Pixel(Dest + (tiled ? 12 : 36), Dest + 4), clBlue);
    if (tiled) {
      // Column 20 is 4 pixels into the second tile and row 36 is 4 into the third, so this is a
      // red half again and must be left out there too.
      EXPECT_EQ(Pixel(Dest + 20, Dest + 36), clLime);
    }
    EXPECT_EQ(Count(TRect{0, 0, 200, 200}, [](TColor p) { return p == clRed; }), 0);
  }
  // The column's own picture is left as it was.
  EXPECT_FALSE(col->GetGraphic()->GetGraphic()->GetTransparent());
}

TEST_F(PrintGraphic, WithoutAPictureTheImageListImageIsPrintedWhenItsIndexIsInTheList) {
  TImageList images(16, 16);
  images.Add(Halves(16, 16).get(), nullptr);
  grid.SetImages(&images);
  TKelColumn* col = grid.Columns(1);
  col->SetStretch(true);
  // The list holds one image: 0 is in it, 1 is the first index past its end and -1 lies before it.
  // The last two must print nothing and raise no error.
  for (const Integer index : {0, 1, -1}) {
    SCOPED_TRACE(index);
    Blank(200, 200);
    col->SetImageIndex(index);
    Boolean found = false;
    DrawPositionGraphic(found);
    if (index == 0) {
      EXPECT_EQ(Pixel(Dest + 2, Dest + 20), clRed);
      EXPECT_EQ(Pixel(Dest + 37, Dest + 20), clBlue);
    } else {
      EXPECT_EQ(NotWhite(TRect{0, 0, 200, 200}), 0);
    }
  }
  // The list is a local of this test while the grid belongs to the fixture and outlives it, so the
  // grid has to let go of the pointer first.
  grid.SetImages(nullptr);
}

TEST_F(PrintGraphic, ACheckBoxIsElevenPixelsPlacedByTheGraphicAlignment) {
  // The row is as high as the box, so the box has no room to move vertically and its top is at
  // Dest.
  grid.SetRowHeight(1, 11);
  grid.SetColWidth(1, 30);
  TKelColumn* col = grid.Columns(1);
  col->SetGraphicHorAlignment(taCenter);
  col->SetCellType(ctCheckBox);
  for (const Boolean checked : {true, false}) {
    SCOPED_TRACE(checked);
    Blank(200, 200);
    TCellInfo* cell = grid.Cells(1, 1);
    cell->SetChecked(checked);
    DrawCellGraphic();
    // (30 - 11) div 2 = 9: the box spans 9 .. 20.
    const TRect box{Dest + 9, Dest, Dest + 20, Dest + 11};
    EXPECT_EQ(NotWhite(TRect{Dest - 5, Dest - 5, Dest + 9, Dest + 20}), 0);
    EXPECT_EQ(NotWhite(TRect{Dest + 20, Dest - 5, Dest + 40, Dest + 20}), 0);
    EXPECT_GT(NotWhite(box), 0);
    // Two pixels in from each side leaves out the box's frame, so ink found here can only be the
    // check mark.
    const TRect inside{box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2};
    if (checked) EXPECT_GT(Ink(inside), 0);
    else EXPECT_EQ(Ink(inside), 0);
  }
}

TEST_F(PrintGraphic, ARadioGroupThatDoesNotFitInARowWrapsIntoColumns) {
  TKelStrings items;
  items.Add(u"one");
  items.Add(u"three");
  items.Add(u"x");
  const Integer th = CanvasTextHeight(Canvas(), u"Wg");
  // Room for two items one below the other, not for the row.
  const TRect r{10, 10, 80, 10 + 2 * th + 3 + 2};
  print.DrawRadioButton(Canvas(), r, &items, 1, 1.0, 1.0);
  const Integer widest = std::max(CanvasTextWidth(Canvas(), u"one"), CanvasTextWidth(Canvas(), u"three"));
  // An item takes 18 pixels plus its caption, and a column is as wide as its widest caption. If
  // "three" were 30 pixels wide, the second column would start at 10 + 18 + 30 = 58 and the empty
  // band would run from 55 to 58.
  const Integer second = r.Left + 18 + widest;
  const Integer lift = (th - 11) / 2;
  const TRect band{r.Left + 15 + widest, r.Top + lift, second, r.Top + lift + 12};
  EXPECT_EQ(NotWhite(band), 0);  // between the captions of the first column and the second column
  // Items run down before they run across: "one" and "three" fill the first column and "x" heads
  // the second.
  EXPECT_GT(NotWhite(TRect{second, r.Top + lift, second + 12, r.Top + lift + 12}), 0);
  // The second item sits one line below the first, a text height plus 3 pixels further down.
  EXPECT_GT(NotWhite(TRect{r.Left, r.Top + th + 3 + lift, r.Left + 12, r.Top + th + 3 + lift + 12}), 0);

  // The same items on a row where they fit: the third right of the second.
  Blank(200, 200);
  const TRect wide{10, 10, 190, 40};
  print.DrawRadioButton(Canvas(), wide, &items, 0, 1.0, 1.0);
  const Integer third = wide.Left + 18 + CanvasTextWidth(Canvas(), u"one") + 18 + CanvasTextWidth(Canvas(), u"three");
  EXPECT_GT(NotWhite(TRect{third, wide.Top + lift, third + 12, wide.Top + lift + 12}), 0);
  // Nothing lies below the first line, so the group did not wrap.
  EXPECT_EQ(NotWhite(TRect{wide.Left, wide.Top + th + 2, wide.Right, 60}), 0);
}

TEST_F(PrintGraphic, TilesRepeatThePictureAndCutTheLastOnes) {
  const auto picture = Halves(16, 16);
  // Both ways of tiling take the same arguments and have to pass the same pixel checks.
  for (const bool throughMetafile : {false, true}) {
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << (throughMetafile ? "metafile" : "bitmap") << " at " << scale);
      Blank(200, 200);
      // A 40 x 20 area at (5, 5), the origin at (10, 10) on the page.
      const TRect area{5, 5, 45, 25};
      (throughMetafile ? TileGraphicMetafile : TileGraphicBitmap)(Canvas(), picture.get(), area, 10, 10, scale, scale,
                                                                  16, 16);
      // Maps an offset within the area to the page. The scale applies to the area's corner and the
      // offset but not to the origin: X = 4 at scale 2 gives 10 + (5 + 4) * 2 = 28.
      const auto at = [&](Integer X, Integer Y) {
        return Pixel(10 + Integer(RoundHalfAway((5 + X) * scale)), 10 + Integer(RoundHalfAway((5 + Y) * scale)));
      };
      // 3 x 2 tiles: red and blue halves every 16 pixels, cut at 40 and 20.
      for (const Integer y : {3, 12, 18}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(at(4, y), clRed);
        EXPECT_EQ(at(12, y), clBlue);
        EXPECT_EQ(at(20, y), clRed);
        EXPECT_EQ(at(28, y), clBlue);
        EXPECT_EQ(at(36, y), clRed);
        // The third tile would reach 48, but the area ends at 40, so its whole blue half is cut
        // off.
        EXPECT_EQ(at(42, y), clWhite);
      }
      // The second row of tiles would reach 32; the area ends at 20.
      EXPECT_EQ(at(20, 22), clWhite);
      // A tile side of 0 tiles nothing.
      Blank(200, 200);
      (throughMetafile ? TileGraphicMetafile : TileGraphicBitmap)(Canvas(), picture.get(), area, 10, 10, scale, scale,
                                                                  0, 16);
      EXPECT_EQ(NotWhite(TRect{0, 0, 200, 200}), 0);
    }
  }
}

// A grid whose bound picture field answers with Picture, or fails.
class TFieldGrid : public TKelGrid {
 public:
  // Answers alike for every position. The caller owns the new bitmap.
  std::unique_ptr<TGraphic> GetDBCellGraphic(Integer, Integer) override {
    if (Fail) throw Exception(u"the field cannot be read");
    return Halves(20, 20);
  }
  Boolean Fail = false;
};

TEST(PrintGraphicField, AFieldPictureIsReportedAndAFailingFieldIsSkippedOnlyWithoutACellObject) {
  // SetPrinter hands back the printer it replaces, which is the caller's to delete; deleting a
  // null pointer does nothing.
  delete SetPrinter(new TPrinter(tpkNone));
  TFieldGrid grid;
  TKelPrint print(nullptr);
  grid.SetRows(3);
  grid.SetCols(3);
  grid.SetAutoShowBlobField(true);
  print.SetKelGrid(&grid);
  TBitmap page;
  page.SetSize(100, 100);
  const TRect p = grid.GetCellPrintRect(1, 1);
  Boolean found = false;
  // Comes before the first call of grid.Cells(1, 1), while the test has not yet asked for an
  // object at that position.
  print.DrawEmptyCellGraphic(page.GetCanvas(), 1, 1, p.Left, p.Top, 0, 0, 1.0, 1.0, found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(print.DrawGraphic(page.GetCanvas(), grid.Cells(1, 1), p.Left, p.Top, 0, 0, 1.0, 1.0));
  grid.Fail = true;
  // Moves to (1, 2) because the object of (1, 1) was fetched above. Found is still true from the
  // first call, so the check that follows also proves it is reset.
  EXPECT_NO_THROW(print.DrawEmptyCellGraphic(page.GetCanvas(), 1, 2, p.Left, p.Top, 0, 0, 1.0, 1.0, found));
  EXPECT_FALSE(found);
  // Where the cell has an object the failure goes on to the job, which
  // ends and reports it.
  EXPECT_THROW(print.DrawGraphic(page.GetCanvas(), grid.Cells(1, 1), p.Left, p.Top, 0, 0, 1.0, 1.0), Exception);
  QTemporaryDir dir;
  Printer()->SetOutputFileName((dir.path() + "/field.pdf").toStdU16String());
  print.SetShowProgress(false);
  std::string events;
  print.OnPrintFinish = [&](TObject*) { events += "finish;"; };
  // The exception does not leave PrintReport: it ends up in the job's error text, and the finish
  // event still comes, once.
  print.PrintReport();
  EXPECT_EQ(events, "finish;");
  EXPECT_NE(print.GetJobError().find(u"the field cannot be read"), String::npos) << StringToUtf8(print.GetJobError());
  print.SetKelGrid(nullptr);
  // Takes the test's own printer out again and deletes it, so that none is left set for later
  // tests.
  delete SetPrinter(nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
