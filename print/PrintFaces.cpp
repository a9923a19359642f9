// What the cell printing lays under or beside a cell's text: the grid's
// background picture, the raised face of a three-dimensional cell, and
// which characters vertical text turns on their side.
#include <algorithm>

#include "grid/cellmodel/CellDrawing.h"
#include "grid/core/SidewaysChars.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "print/PrintDraw.h"

namespace kelbox {

void DrawBackGroundTiles(Boolean Tile, TCanvas* Canvas, TGraphic* Graphic, Integer TileW, Integer TileH,
                         const TRect& Src, const TRect& Dest) {
  if (!Canvas) return;
  if (!Graphic || Graphic->GetEmpty() || TileW <= 0 || TileH <= 0) {
    // No picture to lay: the cell shows the brush, as it does beside a
    // picture that is not tiled.
    Canvas->FillRect(Dest);
    return;
  }
  TRect src = Src;
  if (Tile) {
    // Tiles repeat, so whole tiles can be taken off or added: a source left
    // of or above the picture's origin starts inside the first tile (its
    // index is then counted the right way), and no more of the source is
    // walked than Dest can show.
    const auto wrap = [](Integer& Lo, Integer& Hi, Integer Size) {
      if (Lo >= 0) return;
      const int64_t shift = (-int64_t{Lo} + Size - 1) / Size * Size;
      Lo = SaturateInt32(Lo + shift);
      Hi = SaturateInt32(Hi + shift);
    };
    wrap(src.Left, src.Right, TileW);
    wrap(src.Top, src.Bottom, TileH);
    src.Right = SaturateInt32(std::min<int64_t>(src.Right, int64_t{src.Left} + Dest.Width()));
    src.Bottom = SaturateInt32(std::min<int64_t>(src.Bottom, int64_t{src.Top} + Dest.Height()));
  }
  DrawTiledGraphic(Tile, Canvas, Graphic, TileW, TileH, src, Dest);
}

void DrawBackGroundScaled(Boolean Tile, TCanvas* Canvas, TGraphic* Graphic, Integer TileW, Integer TileH,
                          const TRect& Src, const TRect& Dest, const std::function<TRect(const TRect&)>& ToDevice) {
  if (!Canvas || Src.Left >= Src.Right || Src.Top >= Src.Bottom) return;
  // The part of the cell in view; all of it on a device that cannot tell
  // (a recording without an extent).
  TRect view = Dest, clip;
  if (GetClipBox(Canvas->GetHandle(), &clip) > NULLREGION) {
    view = TRect{std::max(view.Left, clip.Left), std::max(view.Top, clip.Top), std::min(view.Right, clip.Right),
                 std::min(view.Bottom, clip.Bottom)};
    if (view.Left >= view.Right || view.Top >= view.Bottom) return;
  }
  // The cell's part of the picture is laid out in print pixels, on a white
  // scratch picture with the canvas's brush beyond the picture, and that
  // is stretched onto the device once: one picture per cell, not one per
  // tile, as a device takes a picture at its own resolution. A large cell
  // goes in blocks, and only the blocks in view.
  constexpr Integer kBlock = 256;
  TBitmap scratch;
  scratch.SetPixelFormat(pf32bit);
  for (int64_t top = Src.Top; top < Src.Bottom; top += kBlock)
    for (int64_t left = Src.Left; left < Src.Right; left += kBlock) {
      const TRect block{static_cast<Integer>(left), static_cast<Integer>(top),
                        static_cast<Integer>(std::min<int64_t>(left + kBlock, Src.Right)),
                        static_cast<Integer>(std::min<int64_t>(top + kBlock, Src.Bottom))};
      const TRect device = ToDevice(block);
      if (device.Right <= view.Left || device.Left >= view.Right || device.Bottom <= view.Top ||
          device.Top >= view.Bottom)
        continue;
      const TRect local{0, 0, block.Width(), block.Height()};
      scratch.SetSize(local.Right, local.Bottom);
      TCanvas* c = scratch.GetCanvas();
      c->GetBrush()->SetStyle(bsSolid);
      c->GetBrush()->SetColor(clWhite);
      c->FillRect(local);
      c->GetBrush()->Assign(Canvas->GetBrush());
      DrawBackGroundTiles(Tile, c, Graphic, TileW, TileH, block, local);
      Canvas->StretchDraw(device, &scratch);
    }
}

void DrawCtl3DFace(TCanvas* Canvas, const TRect& R, TColor Color) { DrawButtonFace(Canvas, R, Color); }

Boolean IsRotatedChar(Char C) { return IsSidewaysChar(C); }

}  // namespace kelbox
