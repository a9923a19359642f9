// Pictures and faces the cell printing lays under or beside a cell's text.
#pragma once

#include <functional>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Export.h"

namespace kelbox {

class TGraphic;

// The part Src (picture pixels) of the grid's background picture painted
// into Dest (device pixels), repeated every TileW x TileH when Tile.
KELBOX_API void DrawBackGroundTiles(Boolean Tile, TCanvas* Canvas, TGraphic* Graphic, Integer TileW, Integer TileH,
                                    const TRect& Src, const TRect& Dest);
// DrawBackGroundTiles at the print scale: Src and the TileW x TileH tiles
// are in print pixels, and ToDevice places a rectangle of print pixels on
// the device as it places the cells (Dest is ToDevice(Src)). The picture so
// keeps on paper the size it has on the screen, and the pictures of
// neighbouring cells meet. Only the part in the canvas's clip is drawn.
KELBOX_API void DrawBackGroundScaled(Boolean Tile, TCanvas* Canvas, TGraphic* Graphic, Integer TileW, Integer TileH,
                                     const TRect& Src, const TRect& Dest,
                                     const std::function<TRect(const TRect&)>& ToDevice);
// R filled with Color, lit on the top and left, shaded on the bottom and
// right.
KELBOX_API void DrawCtl3DFace(TCanvas* Canvas, const TRect& R, TColor Color);
// Whether vertical text turns the character on its side (brackets and
// dashes that would otherwise lie across the column).
KELBOX_API Boolean IsRotatedChar(Char C);
// A check-box mark (State 0 unchecked, 1 checked, 2 greyed) in the largest
// square centred in R.
KELBOX_API void DrawCheckBox(HDC DC, const TRect& R, Integer State, Boolean Enabled, Boolean Flat, Boolean Pushed,
                             Boolean FrameFace);
// R (print pixels less the origin) filled with repeats of Graphic, made
// through a bitmap or through a metafile, then stretched onto the device.
KELBOX_API void TileGraphicBitmap(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, Integer DestLeft, Integer DestTop,
                                  double ScaleX, double ScaleY, Integer TileW, Integer TileH);
KELBOX_API void TileGraphicMetafile(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, Integer DestLeft,
                                    Integer DestTop, double ScaleX, double ScaleY, Integer TileW, Integer TileH);

}  // namespace kelbox
