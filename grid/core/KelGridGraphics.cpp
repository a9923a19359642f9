// The check-box glyph, tiled pictures and the picture road shared by the
// painters of cells with and without a cell object.
#include <QImage>  // completes the image list's inline members

#include "grid/core/KelGridGraphics.h"

#include <cstdint>

#include "grid/core/KelGridGraphicsRoad.h"
#include "grid/core/KelGridPaintUtil.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void DrawCheckGlyph(HDC DC, const TRect& Rect, TCheckBoxState State, Boolean Enabled, Boolean Flat, Boolean Pushed,
                    Boolean FaceFrame) {
  TRect r = Rect;
  const Integer w = r.Width(), h = r.Height();
  if (h > w) {
    r.Top += (h - w) / 2;
    r.Bottom = r.Top + w;
  } else if (w > h) {
    r.Left += (w - h) / 2;
    r.Right = r.Left + h;
  }
  UINT style = DFCS_BUTTONCHECK;
  if (State == cbChecked) style |= DFCS_CHECKED;
  else if (State == cbGrayed) style |= DFCS_CHECKED | DFCS_BUTTON3STATE;
  if (!Enabled) style |= DFCS_INACTIVE;
  if (Pushed) style |= DFCS_PUSHED;
  if (!Flat) {
    DrawFrameControl(DC, &r, DFC_BUTTON, style);
    return;
  }
  // The well and the mark without a sunken border, then the one-pixel
  // frame: nothing is drawn to be clipped away again, which on a page of
  // vectors would leave the clip's edge as a hairline.
  TRect box = r;
  DrawFrameControl(DC, &box, DFC_BUTTON, style | DFCS_FLAT);
  FrameRect(DC, &r, GetSysColorBrush(FaceFrame ? COLOR_BTNFACE : COLOR_BTNSHADOW));
}

void DrawGraphicTiles(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, Integer TileW, Integer TileH) {
  if (Canvas == nullptr || Graphic == nullptr || Graphic->GetEmpty()) return;
  if (Graphic->GetWidth() <= 0 || Graphic->GetHeight() <= 0) return;
  // A tile below one pixel would never cover the area (and cannot be
  // counted into it).
  if (TileW < 1 || TileH < 1 || R.Width() <= 0 || R.Height() <= 0) return;
  // Only the part of R the canvas can show is tiled (a cell far larger than
  // the window costs no more than the window); the tiles stay anchored at
  // R's top left corner.
  TRect area = R;
  const TRect clip = Canvas->GetClipRect();
  if (!clip.IsEmpty()) area = paint::Intersect(R, clip);
  if (area.IsEmpty()) return;
  const Integer skipX = static_cast<Integer>((static_cast<int64_t>(area.Left) - R.Left) % TileW);
  const Integer skipY = static_cast<Integer>((static_cast<int64_t>(area.Top) - R.Top) % TileH);
  const int64_t w = area.Width(), h = area.Height();
  TBitmap tiles;
  tiles.SetSize(area.Width(), area.Height());
  const int64_t rows = (h + skipY + TileH - 1) / TileH;
  const int64_t cols = (w + skipX + TileW - 1) / TileW;
  TCanvas* tc = tiles.GetCanvas();
  for (int64_t row = 0; row < rows; ++row) {
    for (int64_t col = 0; col < cols; ++col) {
      const Integer x = static_cast<Integer>(col * TileW - skipX), y = static_cast<Integer>(row * TileH - skipY);
      tc->StretchDraw(TRect{x, y, x + TileW, y + TileH}, Graphic);
    }
  }
  Canvas->CopyRect(area, tc, TRect{0, 0, area.Width(), area.Height()});
}

namespace cellgraphics {

TRect GraphicArea(const TRect& R, const TGraphicLook& Look, Integer ButtonWidth) {
  return TRect{R.Left + Look.LMargin, R.Top + Look.TMargin, R.Right - Look.RMargin - ButtonWidth,
               R.Bottom - Look.BMargin};
}

TPoint PlaceBox(const TRect& Area, Integer W, Integer H, TAlignment HorAlign, TVerAlignment VerAlign) {
  TPoint p{Area.Left, Area.Top};
  if (HorAlign == taRightJustify) p.X = Area.Right - W;
  else if (HorAlign == taCenter) p.X = Area.Left + (Area.Width() - W) / 2;
  if (VerAlign == vtaBottom) p.Y = Area.Bottom - H;
  else if (VerAlign == vtaCenter) p.Y = Area.Top + (Area.Height() - H) / 2;
  return p;
}

namespace {

// Raises the grid's Assigning flag while a bitmap's transparency is set, so
// the change notifications of the cell and column pictures repaint nothing.
class TAssigningFlag {
 public:
  explicit TAssigningFlag(TCustomKelGrid* Grid) : FGrid(Grid) { FGrid->SetAssigning(true); }
  ~TAssigningFlag() { FGrid->SetAssigning(false); }
  TAssigningFlag(const TAssigningFlag&) = delete;
  TAssigningFlag& operator=(const TAssigningFlag&) = delete;

 private:
  TCustomKelGrid* FGrid;
};

TRect Report(Integer X, Integer Y, const TRect& CellRect, Integer W, Integer H) {
  return TRect{X - CellRect.Left, Y - CellRect.Top, W, H};
}

}  // namespace

TPictureSize PictureTarget(Integer SW, Integer SH, const TRect& Area, const TGraphicLook& Look) {
  if (!Look.Stretch) return TPictureSize{SW, SH};
  const Integer w = Area.Width(), h = Area.Height();
  TPictureSize t{w, h};
  if (Look.StretchFine && SW > 0 && SH > 0) {
    // SW / W <= SH / H, compared exactly: the height limits the picture.
    if (static_cast<int64_t>(SW) * h <= static_cast<int64_t>(SH) * w)
      t.W = static_cast<Integer>(static_cast<int64_t>(SW) * h / SH);
    else t.H = static_cast<Integer>(static_cast<int64_t>(SH) * w / SW);
  }
  return t;
}

void DrawPicture(TCustomKelGrid* Grid, TCanvas* Canvas, TGraphic* Graphic, Integer SW, Integer SH,
                 const TRect& CellRect, const TRect& Area, const TGraphicLook& Look, TRect& DrawRect) {
  const Integer w = Area.Width(), h = Area.Height();
  // Margins (and a button) wider than the cell leave no room; a stretch
  // into a negative size would mirror the picture.
  if (Graphic == nullptr || SW <= 0 || SH <= 0 || w <= 0 || h <= 0) return;
  const TPictureSize target = PictureTarget(SW, SH, Area, Look);
  const Integer dw = target.W, dh = target.H;
  if (Look.Transparent) {
    if (auto* bmp = dynamic_cast<TBitmap*>(Graphic)) {
      TAssigningFlag quiet(Grid);
      bmp->SetTransparentColor(Look.TransparentColor);
      bmp->SetTransparent(true);
    }
  }
  if (Look.Tile) {
    DrawGraphicTiles(Canvas, Graphic, Area, dw, dh);
    DrawRect = Report(Area.Left, Area.Top, CellRect, w, h);
    return;
  }
  if (Look.Stretch && !Look.StretchFine) {
    Canvas->StretchDraw(TRect{Area.Left, Area.Top, Area.Left + dw, Area.Top + dh}, Graphic);
    DrawRect = Report(Area.Left, Area.Top, CellRect, dw, dh);
    return;
  }
  const TPoint p = PlaceBox(Area, dw, dh, Look.HorAlign, Look.VerAlign);
  {
    paint::TSavedClip keep(Canvas->GetHandle());
    IntersectClipRect(Canvas->GetHandle(), Area.Left, Area.Top, Area.Right, Area.Bottom);
    Canvas->StretchDraw(TRect{p.X, p.Y, p.X + dw, p.Y + dh}, Graphic);
  }
  DrawRect = Report(p.X, p.Y, CellRect, dw, dh);
}

void ApplyFontOverrides(TFont* Font, const TCellData* Data) {
  if (Font == nullptr || Data == nullptr) return;
  auto style = [Font](TFontStyle Style, Boolean On) {
    TFontStyles s = Font->GetStyle();
    if (On) s.Include(Style);
    else s.Exclude(Style);
    Font->SetStyle(s);
  };
  if (Data->TestSet(cdFontSize)) Font->SetSize(Data->GetFontSize());
  if (Data->TestSet(cdFontBold)) style(fsBold, Data->GetFontBold());
  if (Data->TestSet(cdFontItalic)) style(fsItalic, Data->GetFontItalic());
  if (Data->TestSet(cdFontStrikethrough)) style(fsStrikeOut, Data->GetFontStrikethrough());
  if (Data->TestSet(cdFontUnderline)) style(fsUnderline, Data->GetFontUnderline());
  if (Data->TestSet(cdFontCharset)) Font->SetCharset(static_cast<TFontCharset>(Data->GetFontCharset()));
  if (Data->TestSet(cdFontName)) Font->SetName(AnsiToString(Data->GetFontName()));
  if (Data->TestSet(cdFontColor)) Font->SetColor(Data->GetFontColor());
}

std::unique_ptr<TBitmap> ImageListBitmap(TCustomImageList* Images, Integer Index) {
  if (Images == nullptr || Index < 0 || Index >= Images->GetCount()) return nullptr;
  auto bmp = std::make_unique<TBitmap>();
  if (!Images->GetBitmap(Index, bmp.get())) return nullptr;
  return bmp;
}

}  // namespace cellgraphics
}  // namespace kelbox
