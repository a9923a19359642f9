// Graphics in cells: where the check box and the picture go (as tables of
// reported rectangles), which picture a cell shows, tiling, transparency,
// and the check glyph by its pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <ostream>

#include "content/metafile/MetafileEn.h"
#include "grid/core/KelGridGraphics.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Picture.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {

// Rectangles in failure messages as (left, top, right, bottom).
static void PrintTo(const TRect& R, std::ostream* Os) {
  *Os << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}

namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// A W x H bitmap of one colour with a different top-left pixel.
std::unique_ptr<TBitmap> Solid(Integer W, Integer H, TColor Color, TColor Corner) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(W, H);
  b->GetCanvas()->GetBrush()->SetColor(Color);
  b->GetCanvas()->FillRect(Rect(0, 0, W, H));
  // The corner is set after the fill, which would otherwise cover it. With a contrasting colour it
  // marks where each copy of the bitmap starts; callers that want a plain bitmap pass the same
  // colour twice.
  b->GetCanvas()->SetPixel(0, 0, Corner);
  return b;
}

// The TPicture lives only for this call, while the tests draw after it returns, so what the cell
// shows must not depend on p still existing.
void SetPicture(TCellInfo* Cell, TBitmap* B) {
  TPicture p;
  p.SetGraphic(B);
  Cell->SetGraphic(&p);
}

// A grid whose picture field hands out a green picture and counts the asks.
class BlobGrid : public TKelGrid {
 public:
  std::unique_ptr<TGraphic> GetDBCellGraphic(Integer, Integer) override {
    // Counted before the throw and the null result, so an ask that yields no picture counts too.
    ++Asked;
    if (Throw) throw Exception(u"broken field");
    return Blob ? std::unique_ptr<TGraphic>(Solid(20, 10, clLime, clLime).release()) : nullptr;
  }
  int Asked = 0;
  bool Blob = true, Throw = false;
};

// Draws one cell's graphic onto an off-screen 300 x 200 bitmap. The tests pass the area to draw in
// themselves, so the result does not depend on where cell (1, 1) lies in the grid. They check both
// the rectangle reported by DrawGraphic and the pixels, with white meaning that nothing was drawn.
class CellGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(4);
    g.SetCols(4);
    bmp.SetSize(300, 200);
    Clear();
    // Needs the row and column counts set above, since the cell at (1, 1) must lie inside the
    // grid.
    cell = CellAt(g, 1, 1);
  }
  // Style and colour are both set again before filling, so the background comes out solid white
  // whatever brush was left on the canvas.
  void Clear() {
    C()->GetBrush()->SetStyle(bsSolid);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 300, 200));
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  void Margins(TCellInfo* Cell, Word L, Word T, Word R, Word B) {
    Cell->SetGraphicLMargin(L);
    Cell->SetGraphicTMargin(T);
    Cell->SetGraphicRMargin(R);
    Cell->SetGraphicBMargin(B);
  }
  // DrawGraphic's report; (-9, -9, -9, -9) when it left DrawRect alone.
  TRect Drawn(const TRect& Area, Integer Button = 0, Boolean* Result = nullptr) {
    // The reported rectangle is relative to the area's top left, and its Right and Bottom hold
    // width and height: {14, 4, 11, 11} is an 11 x 11 box at offset (14, 4). A width of -9
    // therefore cannot be mistaken for a real report.
    TRect r{-9, -9, -9, -9};
    const Boolean res = g.DrawGraphic(C(), cell, Area, r, Button, 0, 0);
    if (Result) *Result = res;
    return r;
  }
  BlobGrid g;
  TBitmap bmp;
  TCellInfo* cell = nullptr;
};

// Must equal the value Drawn starts from, or the checks for an unchanged rectangle lose their
// meaning.
const TRect kUntouched{-9, -9, -9, -9};

// Right and bottom alignment count back from the inner edge: in the 40 x 20 area with margins 4,
// 2, 4, 2 the box is at 40 - 4 - 11 = 25 and 20 - 2 - 11 = 7. A button of 10 moves it left to 15.
// Centred in the same margins it is at 4 + (32 - 11) / 2 = 14.
TEST_F(CellGraphics, CheckBoxPlacedByAlignmentsMarginsAndButton) {
  struct Case {
    TAlignment Hor;
    TVerAlignment Ver;
    Word L, T, R, B;
    TRect Area;
    Integer Button;
    TRect Expected;
  } cases[] = {
      {taCenter, vtaCenter, 0, 0, 0, 0, Rect(10, 10, 50, 30), 0, {14, 4, 11, 11}},
      {taCenter, vtaCenter, 4, 2, 4, 2, Rect(10, 10, 50, 30), 0, {14, 4, 11, 11}},
      {taLeftJustify, vtaTop, 4, 2, 4, 2, Rect(10, 10, 50, 30), 0, {4, 2, 11, 11}},
      {taRightJustify, vtaBottom, 4, 2, 4, 2, Rect(10, 10, 50, 30), 0, {25, 7, 11, 11}},
      {taRightJustify, vtaBottom, 4, 2, 4, 2, Rect(10, 10, 50, 30), 10, {15, 7, 11, 11}},
      // Narrower than the glyph: still 11 wide, centring truncates toward zero.
      {taCenter, vtaCenter, 0, 0, 0, 0, Rect(0, 0, 8, 20), 0, {-1, 4, 11, 11}},
  };
  cell->SetCellType(ctCheckBox);
  for (const Case& k : cases) {
    cell->SetGraphicHorAlignment(k.Hor);
    cell->SetGraphicVerAlignment(k.Ver);
    Margins(cell, k.L, k.T, k.R, k.B);
    Boolean res = true;
    EXPECT_EQ(Drawn(k.Area, k.Button, &res), k.Expected) << k.Area.Left << "," << k.Area.Right << " " << k.Hor;
    EXPECT_FALSE(res);
  }
  // Empty area: nothing.
  EXPECT_EQ(Drawn(Rect(5, 5, 5, 20)), kUntouched);
}

TEST_F(CellGraphics, MetafilePictureFromAnEmfFileIsDrawnInTheCell) {
  TMetafileEn mf;
  mf.SetSize(20, 10);
  {
    // The recording canvas has its own scope, so it is destroyed and the recording finished before
    // the metafile is saved.
    TMetafileCanvasEn rec(&mf, nullptr);
    rec.GetBrush()->SetColor(clBlue);
    rec.FillRect(Rect(0, 0, 20, 10));
  }
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kelbox_cell_picture_" + std::to_string(getpid()) + ".emf");
  mf.SaveToFile(String(file.u16string()));
  TPicture p;
  p.LoadFromFile(String(file.u16string()));  // the grid unit knows ".emf"
  // Removed before the assertion below, which may leave the test early. The later drawing
  // therefore has to work from what was loaded, not from the file.
  std::filesystem::remove(file);
  ASSERT_NE(dynamic_cast<TMetafileEn*>(p.GetGraphic()), nullptr);
  cell->SetGraphic(&p);
  Margins(cell, 0, 0, 0, 0);
  cell->SetGraphicHorAlignment(taLeftJustify);
  cell->SetGraphicVerAlignment(vtaTop);
  EXPECT_EQ(Drawn(Rect(10, 10, 60, 40)), (TRect{0, 0, 20, 10}));
  EXPECT_EQ(C()->GetPixel(10, 10), clBlue);
  // The 20 x 10 picture starts at (10, 10), so (29, 19) is its last pixel; x = 30 and y = 20 are
  // the first ones outside.
  EXPECT_EQ(C()->GetPixel(29, 19), clBlue);
  EXPECT_EQ(C()->GetPixel(30, 10), clWhite);
  EXPECT_EQ(C()->GetPixel(10, 20), clWhite);
}

// Proportional scaling uses the smaller ratio: 100 x 50 in 50 x 50 halves to 50 x 25, centred at
// (50 - 25) / 2 = 12, and 20 x 100 becomes 10 x 50, right-aligned at 40. Stretching without Fine
// fills the area, so alignment has no effect. Tiling reports the whole area, not the size of one
// tile.
TEST_F(CellGraphics, PictureLayoutPlainStretchedProportionalTiled) {
  struct Case {
    Integer W, H;
    bool Stretch, Fine, Tile;
    TAlignment Hor;
    TVerAlignment Ver;
    TRect Area;
    TRect Expected;
  } cases[] = {
      // A landscape picture scaled into a square keeps its proportions.
      {100, 50, true, true, false, taCenter, vtaCenter, Rect(0, 0, 50, 50), {0, 12, 50, 25}},
      {100, 50, true, true, false, taCenter, vtaTop, Rect(0, 0, 50, 50), {0, 0, 50, 25}},
      {100, 50, true, true, false, taCenter, vtaBottom, Rect(0, 0, 50, 50), {0, 25, 50, 25}},
      {100, 50, true, true, false, taCenter, vtaCenter, Rect(0, 0, 80, 80), {0, 20, 80, 40}},
      {20, 100, true, true, false, taRightJustify, vtaCenter, Rect(0, 0, 50, 50), {40, 0, 10, 50}},
      {100, 50, true, false, false, taRightJustify, vtaBottom, Rect(10, 10, 60, 60), {0, 0, 50, 50}},
      // Larger than the area and centred: shifted by half the excess.
      {100, 50, false, false, false, taCenter, vtaCenter, Rect(0, 0, 50, 50), {-25, 0, 100, 50}},
      {16, 16, false, false, false, taRightJustify, vtaBottom, Rect(0, 0, 50, 50), {34, 34, 16, 16}},
      {16, 16, false, false, true, taCenter, vtaCenter, Rect(0, 0, 40, 20), {0, 0, 40, 20}},
  };
  Margins(cell, 0, 0, 0, 0);
  for (const Case& k : cases) {
    auto b = Solid(k.W, k.H, clRed, clRed);
    SetPicture(cell, b.get());
    cell->SetStretch(k.Stretch);
    cell->SetStretchFine(k.Fine);
    cell->SetTileGraphic(k.Tile);
    cell->SetGraphicHorAlignment(k.Hor);
    cell->SetGraphicVerAlignment(k.Ver);
    // The three flags are printed as one run of digits: "stretch 110" means stretched,
    // proportional and not tiled.
    EXPECT_EQ(Drawn(k.Area), k.Expected) << k.W << "x" << k.H << " stretch " << k.Stretch << k.Fine << k.Tile;
  }
}

TEST_F(CellGraphics, PictureDrawnClippedToTheGraphicArea) {
  Margins(cell, 2, 2, 2, 2);
  auto b = Solid(100, 50, clRed, clRed);
  SetPicture(cell, b.get());
  // The picture's 100 x 50 pixels overhang this 46 x 46 area, so clipping is what keeps columns 21
  // and 68 white.
  Drawn(Rect(20, 20, 70, 70));  // area (22, 22)-(68, 68)
  EXPECT_EQ(C()->GetPixel(22, 40), clRed);
  EXPECT_EQ(C()->GetPixel(67, 40), clRed);
  EXPECT_EQ(C()->GetPixel(21, 40), clWhite);
  EXPECT_EQ(C()->GetPixel(68, 40), clWhite);
  // The canvas is not left clipped.
  C()->SetPixel(5, 5, clBlue);
  EXPECT_EQ(C()->GetPixel(5, 5), clBlue);
}

TEST_F(CellGraphics, TilesRepeatFromTheTopLeftAndAreCutByTheArea) {
  Margins(cell, 0, 0, 0, 0);
  cell->SetTileGraphic(true);
  auto b = Solid(16, 16, clRed, clBlue);
  SetPicture(cell, b.get());
  EXPECT_EQ(Drawn(Rect(10, 10, 50, 30)), (TRect{0, 0, 40, 20}));
  // Tiles start at x = 10, 26 and 42 and at y = 10 and 26. In the 40 x 20 area the last column is
  // cut to 8 pixels and the last row to 4, yet each still shows its blue corner.
  for (Integer row = 0; row < 2; ++row)
    for (Integer col = 0; col < 3; ++col) EXPECT_EQ(C()->GetPixel(10 + col * 16, 10 + row * 16), clBlue);
  EXPECT_EQ(C()->GetPixel(49, 29), clRed);
  EXPECT_EQ(C()->GetPixel(50, 20), clWhite);
  EXPECT_EQ(C()->GetPixel(20, 30), clWhite);
}

TEST_F(CellGraphics, DegenerateSizesDrawNothingAndDoNotFail) {
  // Proportional scaling of a 1 x 100 picture leaves a tile 0 pixels wide.
  Margins(cell, 0, 0, 0, 0);
  cell->SetStretch(true);
  cell->SetStretchFine(true);
  cell->SetTileGraphic(true);
  // Fitting a height of 100 into 50 halves the width of 1, which truncates to 0. A tiling loop
  // that advanced by that width would never end.
  auto thin = Solid(1, 100, clRed, clRed);
  SetPicture(cell, thin.get());
  Drawn(Rect(0, 0, 50, 50));
  EXPECT_EQ(C()->GetPixel(0, 10), clWhite);
  // Margins wider than the cell leave no room: nothing, DrawRect unchanged.
  cell->SetTileGraphic(false);
  cell->SetStretchFine(false);
  // The side margins take 60 of the 50 pixels, leaving a negative width.
  Margins(cell, 30, 0, 30, 0);
  EXPECT_EQ(Drawn(Rect(0, 0, 50, 50)), kUntouched);
  EXPECT_EQ(C()->GetPixel(25, 25), clWhite);
  // Calls the tiler directly with a tile size of 0 and 5, so its own handling of a zero size is
  // tested without the cell layout in front of it.
  DrawGraphicTiles(C(), thin.get(), Rect(0, 0, 20, 20), 0, 5);
  EXPECT_EQ(C()->GetPixel(0, 0), clWhite);
}

// Sources are added from the lowest priority to the highest and the earlier ones stay in place, so
// each step shows the new source beating those before it. Each picture has its own size and
// colour, which tells the source from the report alone. DrawGraphic returns true only in the step
// where the field supplies the picture.
TEST_F(CellGraphics, SourcesPictureBeforeFieldBeforeImageList) {
  Margins(cell, 0, 0, 0, 0);
  cell->SetGraphicHorAlignment(taLeftJustify);
  cell->SetGraphicVerAlignment(vtaTop);
  TImageList images(8, 8);
  auto img = Solid(8, 8, clBlue, clBlue);
  images.Add(img.get(), nullptr);
  g.SetImages(&images);
  cell->SetImageIndex(0);
  Boolean res = true;

  // The image list alone.
  EXPECT_EQ(Drawn(Rect(0, 0, 40, 40), 0, &res), (TRect{0, 0, 8, 8}));
  EXPECT_FALSE(res);
  EXPECT_EQ(C()->GetPixel(4, 4), clBlue);
  EXPECT_EQ(g.Asked, 0);  // the field is only asked with AutoShowBlobField

  // The bound picture field comes before the image list.
  GridAccess::AutoShowBlobField(g) = true;
  EXPECT_EQ(Drawn(Rect(0, 0, 40, 40), 0, &res), (TRect{0, 0, 20, 10}));
  EXPECT_TRUE(res);
  // This pixel lies outside the 8 x 8 list image, so lime here can only come from the field's
  // picture.
  EXPECT_EQ(C()->GetPixel(15, 5), clLime);

  // The column's picture comes before both; the field is not asked.
  auto red = Solid(30, 30, clRed, clRed);
  TPicture pic;
  pic.SetGraphic(red.get());
  g.Columns(1)->SetGraphic(&pic);
  // The previous step asked the field, so the count restarts to show that this draw does not.
  g.Asked = 0;
  EXPECT_EQ(Drawn(Rect(0, 0, 40, 40), 0, &res), (TRect{0, 0, 30, 30}));
  EXPECT_FALSE(res);
  EXPECT_EQ(g.Asked, 0);
  EXPECT_EQ(C()->GetPixel(25, 25), clRed);

  // The cell's own picture comes before the column's.
  auto own = Solid(12, 12, clYellow, clYellow);
  SetPicture(cell, own.get());
  EXPECT_EQ(Drawn(Rect(0, 0, 40, 40)), (TRect{0, 0, 12, 12}));
  // The list is local to the test and is destroyed before the fixture's grid, so the grid must let
  // go of it first.
  g.SetImages(nullptr);
}

TEST_F(CellGraphics, ImageIndexOutsideTheListShowsNothing) {
  TImageList images(8, 8);
  auto img = Solid(8, 8, clBlue, clBlue);
  images.Add(img.get(), nullptr);
  images.Add(img.get(), nullptr);
  g.SetImages(&images);
  cell->SetImageIndex(1);
  // Index 1 is the last valid one of two. Drawing it first shows that the empty results below come
  // from the index and not from the setup.
  EXPECT_NE(Drawn(Rect(0, 0, 40, 40)), kUntouched);
  for (Integer index : {2, -1}) {
    cell->SetImageIndex(index);
    EXPECT_EQ(Drawn(Rect(0, 0, 40, 40)), kUntouched) << index;
  }
  g.SetImages(nullptr);
}

TEST_F(CellGraphics, OverridesOfTheAttributeRecordWin) {
  Margins(cell, 0, 0, 0, 0);
  auto b = Solid(10, 10, clRed, clRed);
  SetPicture(cell, b.get());
  cell->SetGraphicHorAlignment(taLeftJustify);
  cell->SetGraphicVerAlignment(vtaTop);
  // Starts from a record with nothing assigned, so only the attributes set below override the
  // cell; the top alignment still comes from the cell itself.
  GridAccess::CellData(g)->Init();
  GridAccess::CellData(g)->SetGraphicHorAlignment(taRightJustify);
  GridAccess::CellData(g)->SetGraphicLMargin(5);
  // The left margin of 5 does not move a right-aligned picture: 40 - 10 = 30. Once stretched, the
  // picture starts at 5 and is 35 wide.
  EXPECT_EQ(Drawn(Rect(0, 0, 40, 40)), (TRect{30, 0, 10, 10}));
  GridAccess::CellData(g)->SetStretch(true);
  EXPECT_EQ(Drawn(Rect(0, 0, 40, 40)), (TRect{5, 0, 35, 40}));
  GridAccess::CellData(g)->Init();
}

TEST_F(CellGraphics, TransparentBitmapLeavesItsKeyColourOut) {
  Margins(cell, 0, 0, 0, 0);
  cell->SetGraphicHorAlignment(taLeftJustify);
  cell->SetGraphicVerAlignment(vtaTop);
  auto b = Solid(10, 10, clRed, clBlue);
  SetPicture(cell, b.get());
  cell->SetTransparentColor(clRed);
  cell->SetTransparent(true);
  Drawn(Rect(0, 0, 40, 40));
  // The blue corner differs from the key colour and is drawn; the red at (5, 5) matches it, so the
  // white background shows through.
  EXPECT_EQ(C()->GetPixel(0, 0), clBlue);
  EXPECT_EQ(C()->GetPixel(5, 5), clWhite);
  // The grid's assigning flag must be down again once the draw is over.
  EXPECT_FALSE(GridAccess::Assigning(g));
  EXPECT_TRUE(cell->GraphicIfAny()->GetGraphic()->GetTransparent());
}

// The flat check glyph by its pixels: a 1-pixel frame, the well, the mark.
TEST(CheckGlyph, FlatGlyphFrameWellAndMark) {
  TBitmap bmp;
  bmp.SetSize(60, 30);
  TCanvas* c = bmp.GetCanvas();
  // Lime differs from the frame and well colours, so a pixel the glyph did not touch can be
  // recognised.
  c->GetBrush()->SetColor(clLime);
  c->FillRect(Rect(0, 0, 60, 30));
  // System colours are resolved to plain RGB first, because the pixels read back are compared with
  // them directly.
  const TColor shadow = static_cast<TColor>(ColorToRGB(clBtnShadow));
  const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
  const TColor well = static_cast<TColor>(ColorToRGB(clWindow));
  // Counts pixels that differ from the well colour in the 9 x 9 inside of an 11 x 11 glyph,
  // leaving out its 1-pixel frame.
  auto ink = [&](Integer L, Integer T) {
    int n = 0;
    for (Integer y = T + 1; y < T + 10; ++y)
      for (Integer x = L + 1; x < L + 10; ++x) n += c->GetPixel(x, y) != well;
    return n;
  };

  // Right and bottom are exclusive: the glyph covers pixels 5 to 15, so (4, 4) and (16, 16) must
  // stay lime.
  DrawCheckGlyph(c->GetHandle(), Rect(5, 5, 16, 16), cbChecked, true, true, false, false);
  EXPECT_EQ(c->GetPixel(5, 5), shadow);
  EXPECT_EQ(c->GetPixel(15, 15), shadow);
  EXPECT_EQ(c->GetPixel(6, 6), well);
  EXPECT_EQ(c->GetPixel(4, 4), clLime);
  EXPECT_EQ(c->GetPixel(16, 16), clLime);
  EXPECT_GT(ink(5, 5), 0);

  // Unchecked: an empty well; the face-coloured frame on request.
  DrawCheckGlyph(c->GetHandle(), Rect(20, 5, 31, 16), cbUnchecked, true, true, false, true);
  EXPECT_EQ(c->GetPixel(20, 5), face);
  EXPECT_EQ(ink(20, 5), 0);

  // A wide rectangle gives a centred square.
  DrawCheckGlyph(c->GetHandle(), Rect(35, 0, 56, 11), cbUnchecked, true, true, false, false);
  // The rectangle is 21 wide and 11 high, so the square starts at 35 + (21 - 11) / 2 = 40 and ends
  // at 50, leaving 39 and 51 lime.
  EXPECT_EQ(c->GetPixel(40, 0), shadow);
  EXPECT_EQ(c->GetPixel(39, 5), clLime);
  EXPECT_EQ(c->GetPixel(51, 5), clLime);

  // The clipping is as it was.
  c->SetPixel(0, 29, clRed);
  // (0, 29) lies outside the three glyph rectangles, so a clip region left behind by the drawing
  // would have swallowed the pixel.
  EXPECT_EQ(c->GetPixel(0, 29), clRed);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
