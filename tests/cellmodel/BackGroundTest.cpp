// The background picture as the grid paints it in its host widget: tiled or
// at its own size, fixed to the window or scrolling with the sheet, tinted
// in the focused cell, and pictures without area or of a huge size.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "platform/controls/Application.h"
#include "platform/controls/ControlHost.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer PicW = 50, PicH = 40;
constexpr TColor CellColor = 0x123456;

// A colour of its own for every pixel of the picture.
TColor PicColor(Integer X, Integer Y) { return static_cast<TColor>((X * 5) | ((Y * 6) << 8) | (200 << 16)); }

std::unique_ptr<TBitmap> Pattern(Integer W = PicW, Integer H = PicH) {
  QImage img(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img.setPixel(x, y, qRgb(x * 5, y * 6, 200));
  auto b = std::make_unique<TBitmap>();
  b->SetImage(img);
  return b;
}

TColor At(const QImage& Img, int X, int Y) {
  const QRgb p = Img.pixel(X, Y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// Each channel moved 60 % of the way to the focus colour's.
TColor Tinted(TColor C, TColor Focus) {
  TColor out = 0;
  for (int shift : {0, 8, 16}) {
    const double c = (C >> shift) & 0xFF, f = (Focus >> shift) & 0xFF;
    out |= static_cast<TColor>(std::nearbyint(c * 0.4 + f * 0.6)) << shift;
  }
  return out;
}

// A grid in a Qt window through its host widget, no cell focused.
struct HostedGrid {
  QWidget Window;
  TKelGrid* G = new TKelGrid(nullptr);
  Integer W = PicW, H = PicH;  // the picture's size

  HostedGrid(TGridType Type, Integer Rows, Integer Cols) {
    G->SetBorderStyle(bsNone);
    G->SetGridType(Type);
    G->SetRows(Rows);
    G->SetCols(Cols);
    for (Integer c = 0; c < Cols; ++c) G->Columns(c)->SetBackColor(CellColor);
    auto* layout = new QHBoxLayout(&Window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TControlHost(G));
    Window.resize(400, 300);
    Window.show();
    QCoreApplication::processEvents();
    ProcessMessages();
    GridAccess::Row(*G) = -1;
    GridAccess::Col(*G) = -1;
  }

  QImage Paint() {
    G->CalViewRegion();
    InvalidateRect(G->GetHandle(), nullptr, 0);
    UpdateWindow(G->GetHandle());
    return GetWindowImage(G->GetHandle())->copy();
  }

  void SetPicture(TGraphic* Graphic) {
    TPicture p;
    p.SetGraphic(Graphic);
    G->SetBackGround(&p);
  }

  // Where picture pixel (0, 0) lies in the client area.
  TPoint Origin() const {
    if (G->GetGridType() != gtInvoice && G->GetLockBackGround()) return TPoint{G->GetTitleWidth(), G->GetTitleHeight()};
    const TRect first = G->GetCellRect(0, 0);
    return TPoint{first.Left, first.Top};
  }

  // What the screen shows at P under the present settings.
  TColor Expected(TPoint P) const {
    const TPoint o = Origin();
    Integer x = P.X - o.X, y = P.Y - o.Y;
    if (G->GetTileBackGround()) {
      x = ((x % W) + W) % W;
      y = ((y % H) + H) % H;
    } else if (x < 0 || y < 0 || x >= W || y >= H) {
      return CellColor;
    }
    return PicColor(x, y);
  }

  // Compares three points inside every cell wholly in view (Skip: a cell
  // left out); describes the first difference, empty when there is none.
  std::string Mismatch(const QImage& Img, TRowCol Skip = {-1, -1}) const {
    const TRect client = G->GetClientRect();
    for (Integer r = 0; r < G->GetRows(); ++r)
      for (Integer c = 0; c < G->GetCols(); ++c) {
        const TRect cell = G->GetCellRect(r, c);
        // Cells under the header strips or cut by the window's edge are left out.
        const Boolean strips = G->GetGridType() != gtInvoice;
        if ((r == Skip.Row && c == Skip.Col) || cell.Left < (strips ? G->GetTitleWidth() : 0) ||
            cell.Top < (strips ? G->GetTitleHeight() : 0) || cell.Right > client.Right || cell.Bottom > client.Bottom)
          continue;
        for (TPoint p :
             {TPoint{cell.Left + 3, cell.Top + 3}, TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2},
              TPoint{cell.Right - 3, cell.Bottom - 3}}) {
          if (At(Img, p.X, p.Y) == Expected(p)) continue;
          std::ostringstream s;
          s << "cell (" << r << ", " << c << ") at (" << p.X << ", " << p.Y << "): " << std::hex << At(Img, p.X, p.Y)
            << " instead of " << Expected(p);
          return s.str();
        }
      }
    return {};
  }
};

TEST(BackGroundTest, TiledItRepeatsUntiledItShowsOnceAtItsSize) {
  for (const Boolean tiled : {true, false}) {
    SCOPED_TRACE(tiled ? "tiled" : "at its size");
    HostedGrid h(gtExcel, 30, 10);
    const auto picture = Pattern();
    h.SetPicture(picture.get());
    h.G->SetTileBackGround(tiled);
    EXPECT_EQ(h.G->GetBackGround()->GetWidth(), PicW);
    const QImage img = h.Paint();
    EXPECT_EQ(h.Mismatch(img), "");
    // A cell beyond the picture's reach: the picture again, or its colour.
    const TRect far = h.G->GetCellRect(5, 3);
    const TPoint mid{(far.Left + far.Right) / 2, (far.Top + far.Bottom) / 2};
    EXPECT_EQ(At(img, mid.X, mid.Y) == CellColor, !tiled);
  }
}

// A picture of a few pixels tiles the same from a block of its copies.
TEST(BackGroundTest, ATinyPictureTilesPixelForPixel) {
  HostedGrid h(gtExcel, 30, 10);
  h.W = 3;
  h.H = 2;
  const auto picture = Pattern(h.W, h.H);
  h.G->SetTileBackGround(true);
  h.SetPicture(picture.get());
  EXPECT_EQ(h.Mismatch(h.Paint()), "");
  const TBitmap* drawn = GridAccess::BackBmp(*h.G);
  EXPECT_EQ(drawn->GetWidth() % 3, 0);
  EXPECT_EQ(drawn->GetHeight() % 2, 0);
  // Untiled it is drawn once, at its size.
  h.G->SetTileBackGround(false);
  EXPECT_EQ(GridAccess::BackBmp(*h.G)->GetWidth(), 3);
  EXPECT_EQ(h.Mismatch(h.Paint()), "");
}

// Scroll two rows and a column down and right, then compare the same
// client point before and after.
TEST(BackGroundTest, LockedItStaysWithTheWindowElseItScrollsWithTheSheet) {
  struct Case {
    const char* Name;
    TGridType Type;
    Boolean Lock;
    Boolean Moves;
  };
  for (const Case& k : {Case{"gtExcel locked", gtExcel, true, false}, Case{"gtExcel unlocked", gtExcel, false, true},
                        Case{"gtInvoice locked", gtInvoice, true, true}}) {
    SCOPED_TRACE(k.Name);
    HostedGrid h(k.Type, 60, 12);
    const auto picture = Pattern();
    h.SetPicture(picture.get());
    h.G->SetTileBackGround(true);
    h.G->SetLockBackGround(k.Lock);
    const QImage before = h.Paint();
    EXPECT_EQ(h.Mismatch(before), "");
    const TPoint origin = h.Origin();
    SendMessage(h.G->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    SendMessage(h.G->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    SendMessage(h.G->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    const QImage after = h.Paint();
    EXPECT_EQ(h.Mismatch(after), "");
    EXPECT_EQ(h.Origin() == origin, !k.Moves);
    const TRect cell = h.G->GetCellRect(h.G->GetLeftTop().Row + 1, h.G->GetLeftTop().Col + 1);
    const TPoint p{cell.Left + 7, cell.Top + 5};
    EXPECT_EQ(At(before, p.X, p.Y) == At(after, p.X, p.Y), !k.Moves);
  }
}

TEST(BackGroundTest, TheFocusedCellShowsThePictureTintedTowardsTheFocusColour) {
  HostedGrid h(gtExcel, 20, 8);
  const auto picture = Pattern();
  h.SetPicture(picture.get());
  h.G->SetTileBackGround(true);
  h.G->SetFocusColor(0x00FF00);
  GridAccess::Row(*h.G) = 1;
  GridAccess::Col(*h.G) = 1;
  QImage img = h.Paint();
  EXPECT_EQ(h.Mismatch(img, TRowCol{1, 1}), "") << "only the focused cell is tinted";
  const TRect cell = h.G->GetCellRect(1, 1);
  const TPoint mid{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
  EXPECT_EQ(At(img, mid.X, mid.Y), Tinted(h.Expected(mid), 0x00FF00));

  // A new focus colour tints the picture anew.
  h.G->SetFocusColor(0x0000FF);
  img = h.Paint();
  EXPECT_EQ(At(img, mid.X, mid.Y), Tinted(h.Expected(mid), 0x0000FF));
  EXPECT_EQ(GridAccess::BackFocusBmp(*h.G)->GetPixelFormat(), pf24bit);
}

// A graphic of any declared size that paints itself red wherever it is
// drawn (as a metafile may declare a size far beyond any bitmap).
class SizedGraphic : public TGraphic {
 public:
  bool GetEmpty() const override { return false; }
  Integer GetWidth() const override { return W; }
  Integer GetHeight() const override { return H; }
  void SetWidth(Integer Value) override { W = Value; }
  void SetHeight(Integer Value) override { H = Value; }
  void Draw(TCanvas* Canvas, const TRect& Rect) override {
    Canvas->GetBrush()->SetColor(clRed);
    Canvas->FillRect(Rect);
  }
  void LoadFromStream(TStream*) override {}
  void SaveToStream(TStream*) override {}
  void Assign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<SizedGraphic*>(Source)) {
      W = s->W;
      H = s->H;
    }
  }
  Integer W = 0, H = 0;
};

TEST(BackGroundTest, APictureWithoutAreaIsNoneAndAHugeOneIsScaledToTheBitmapLimits) {
  TPicture::RegisterFileFormat(u"sizedtest", u"Test", GraphicClassOf<SizedGraphic>());
  struct Case {
    Integer W, H;
    TSize Bitmap;  // 0 x 0: no background
  };
  for (const Case& k :
       {Case{0, 0, {0, 0}}, Case{0, 30, {0, 0}}, Case{30, 0, {0, 0}}, Case{200000, 1000, {MaxGraphicSide, 163}}}) {
    SCOPED_TRACE(std::to_string(k.W) + " x " + std::to_string(k.H));
    HostedGrid h(gtExcel, 20, 8);
    SizedGraphic g;
    g.W = k.W;
    g.H = k.H;
    h.SetPicture(&g);
    const QImage img = h.Paint();
    EXPECT_EQ(GridAccess::BackBmp(*h.G)->GetWidth(), k.Bitmap.cx);
    EXPECT_EQ(GridAccess::BackBmp(*h.G)->GetHeight(), k.Bitmap.cy);
    EXPECT_EQ(GridAccess::BackFocusBmp(*h.G)->GetWidth(), k.Bitmap.cx);
    const TRect cell = h.G->GetCellRect(0, 1);
    const TColor expected = k.Bitmap.cx == 0 ? CellColor : static_cast<TColor>(0x0000FF);
    EXPECT_EQ(At(img, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2), expected);
  }
  TPicture::UnregisterGraphicClass(GraphicClassOf<SizedGraphic>());
}

TEST(BackGroundTest, EmptyingThePictureGivesTheCellsTheirColourBack) {
  HostedGrid h(gtInvoice, 10, 5);
  const auto picture = Pattern();
  h.SetPicture(picture.get());
  const TRect cell = h.G->GetCellRect(0, 0);
  const TPoint mid{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
  EXPECT_EQ(At(h.Paint(), mid.X, mid.Y), h.Expected(mid));
  h.G->SetBackGround(nullptr);
  EXPECT_EQ(h.G->BackGroundGraphic(), nullptr);
  EXPECT_EQ(At(h.Paint(), mid.X, mid.Y), CellColor);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
