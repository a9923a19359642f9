// The check-box mark of a printed cell and a picture repeated in tiles over
// a printed area: the tiles are laid out in grid print pixels, through a
// bitmap (pixels) or a metafile (drawing records kept as records), which is
// then stretched onto the device.
#include "platform/graphics/Bitmap.h"

#include "content/metafile/MetafileEn.h"
#include "grid/core/KelGridGraphics.h"
#include "platform/printing/PageUnits.h"
#include "print/PrintDraw.h"

namespace kelbox {

namespace {

TRect TilesToDevice(const TRect& R, Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY) {
  const auto x = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleX) + DestLeft); };
  const auto y = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleY) + DestTop); };
  return TRect{x(R.Left), y(R.Top), x(R.Right), y(R.Bottom)};
}

// Nothing to tile: no picture, no area, or a tile side below a pixel (which
// would never cover the area).
bool NoTiles(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, Integer TileW, Integer TileH) {
  return !Canvas || !Graphic || Graphic->GetEmpty() || Graphic->GetWidth() <= 0 || Graphic->GetHeight() <= 0 ||
         R.Width() <= 0 || R.Height() <= 0 || TileW < 1 || TileH < 1;
}

// Copies of Graphic, each TileW x TileH, from Canvas's top-left corner over
// a W x H area, the last ones cut at its edge.
void LayTiles(TCanvas* Canvas, TGraphic* Graphic, Integer W, Integer H, Integer TileW, Integer TileH) {
  IntersectClipRect(Canvas->GetHandle(), 0, 0, W, H);
  const int64_t rows = (int64_t{H} + TileH - 1) / TileH, cols = (int64_t{W} + TileW - 1) / TileW;
  for (int64_t i = 0; i < rows; ++i)
    for (int64_t j = 0; j < cols; ++j) {
      const auto x = static_cast<Integer>(j * TileW), y = static_cast<Integer>(i * TileH);
      Canvas->StretchDraw(TRect{x, y, x + TileW, y + TileH}, Graphic);
    }
}

}  // namespace

void DrawCheckBox(HDC DC, const TRect& R, Integer State, Boolean Enabled, Boolean Flat, Boolean Pushed,
                  Boolean FrameFace) {
  const TCheckBoxState state = State == 1 ? cbChecked : State == 2 ? cbGrayed : cbUnchecked;
  DrawCheckGlyph(DC, R, state, Enabled, Flat, Pushed, FrameFace);
}

void TileGraphicBitmap(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, Integer DestLeft, Integer DestTop,
                       double ScaleX, double ScaleY, Integer TileW, Integer TileH) {
  if (NoTiles(Canvas, Graphic, R, TileW, TileH)) return;
  const Integer w = R.Width(), h = R.Height();
  if (w > MaxGraphicSide || h > MaxGraphicSide || int64_t{w} * h > MaxGraphicPixels) {
    // An area too large for one image keeps its tiles as records.
    TileGraphicMetafile(Canvas, Graphic, R, DestLeft, DestTop, ScaleX, ScaleY, TileW, TileH);
    return;
  }
  TBitmap tiles;
  tiles.SetPixelFormat(pf32bit);
  tiles.SetSize(w, h);
  TCanvas* c = tiles.GetCanvas();
  // A transparent picture leaves its transparent colour between its
  // pixels, and the tiled image is drawn transparent in that colour too.
  const bool clear = Graphic->GetTransparent() && dynamic_cast<TBitmap*>(Graphic);
  const TColor background = clear ? static_cast<TBitmap*>(Graphic)->GetTransparentColor() : clWhite;
  c->GetBrush()->SetColor(background);
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(TRect{0, 0, w, h});
  // Drawn straight onto the filled image, so that a transparent picture's
  // gaps keep the fill.
  LayTiles(c, Graphic, w, h, TileW, TileH);
  if (clear) {
    tiles.SetTransparentColor(background);
    tiles.SetTransparent(true);
  }
  Canvas->StretchDraw(TilesToDevice(R, DestLeft, DestTop, ScaleX, ScaleY), &tiles);
}

void TileGraphicMetafile(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, Integer DestLeft, Integer DestTop,
                         double ScaleX, double ScaleY, Integer TileW, Integer TileH) {
  if (NoTiles(Canvas, Graphic, R, TileW, TileH)) return;
  const Integer w = R.Width(), h = R.Height();
  TMetafileEn tiles;
  tiles.SetSize(w, h);
  {
    TMetafileCanvasEn recording(&tiles, nullptr);
    LayTiles(&recording, Graphic, w, h, TileW, TileH);
  }
  Canvas->StretchDraw(TilesToDevice(R, DestLeft, DestTop, ScaleX, ScaleY), &tiles);
}

}  // namespace kelbox
