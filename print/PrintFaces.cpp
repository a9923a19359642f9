// What the cell printing lays under or beside a cell's text: the grid's
// background picture, the raised face of a three-dimensional cell, and
// which characters vertical text turns on their side.
#include <algorithm>

#include "grid/cellmodel/CellDrawing.h"
#include "grid/core/SidewaysChars.h"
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

void DrawCtl3DFace(TCanvas* Canvas, const TRect& R, TColor Color) { DrawButtonFace(Canvas, R, Color); }

Boolean IsRotatedChar(Char C) { return IsSidewaysChar(C); }

}  // namespace kelbox
