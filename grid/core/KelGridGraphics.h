// The grid unit's glyph and picture routines used by the cell painters: the
// flat check box of check-box cells and a picture repeated in tiles.
#pragma once

#include "platform/controls/CheckBoxState.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Export.h"

namespace kelbox {

// A check box in the largest square centred in Rect. Flat: the sunken
// border is left out and a 1-pixel frame drawn instead, in the button-face
// colour with FaceFrame, else in the button-shadow colour. The DC's clip
// region is as it was afterwards.
KELBOX_API void DrawCheckGlyph(HDC DC, const TRect& Rect, TCheckBoxState State, Boolean Enabled, Boolean Flat,
                               Boolean Pushed, Boolean FaceFrame);
// The same routine under the name the painters of cells without a cell
// object use.
inline void DrawCheckBoxGlyph(HDC DC, const TRect& Rect, TCheckBoxState State, Boolean Enabled, Boolean Flat,
                              Boolean Pushed, Boolean FaceFrame) {
  DrawCheckGlyph(DC, Rect, State, Enabled, Flat, Pushed, FaceFrame);
}

// Covers R with copies of Graphic, each stretched to TileW x TileH, rows
// from the top and columns from the left, the last ones cut by R; the
// result is copied onto the canvas with its copy mode, only where the
// canvas's clipping lets it show. Nothing for an empty graphic, an empty R
// or a tile size below 1.
KELBOX_API void DrawGraphicTiles(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, Integer TileW, Integer TileH);

}  // namespace kelbox
