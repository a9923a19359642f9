// What the two cell graphic painters (cells with and without a cell object)
// share: the graphic area, the place of a box in it by the graphic
// alignments, the picture drawn plain, stretched, proportionally stretched,
// tiled or transparent, and the font overrides of an attribute record.
#pragma once

#include "grid/cellmodel/CellData.h"
#include "grid/core/KelGrid.h"

namespace kelbox::cellgraphics {

// The picture settings of one cell, overrides already applied.
struct TGraphicLook {
  Word LMargin = 0, TMargin = 0, RMargin = 0, BMargin = 0;
  TAlignment HorAlign = taCenter;
  TVerAlignment VerAlign = vtaCenter;
  Boolean Stretch = false, StretchFine = false, Tile = false, Transparent = false;
  TColor TransparentColor = 0;
};

// R narrowed by the margins, its right side also by ButtonWidth.
TRect GraphicArea(const TRect& R, const TGraphicLook& Look, Integer ButtonWidth);

// Top-left corner of a W x H box placed in Area; centring truncates toward
// zero, so a box larger than the area sticks out by half the excess.
TPoint PlaceBox(const TRect& Area, Integer W, Integer H, TAlignment HorAlign, TVerAlignment VerAlign);

// The size a picture of natural size SW x SH is drawn at in Area: its own,
// the area's when stretched, or as much of the area as it fills without
// distortion when stretched finely.
struct TPictureSize {
  Integer W = 0, H = 0;
};
TPictureSize PictureTarget(Integer SW, Integer SH, const TRect& Area, const TGraphicLook& Look);

// Draws Graphic (its natural size SW x SH) into Area as Look says and
// reports the place relative to CellRect's top-left corner in DrawRect
// (left, top, width, height). An area without room draws nothing.
void DrawPicture(TCustomKelGrid* Grid, TCanvas* Canvas, TGraphic* Graphic, Integer SW, Integer SH,
                 const TRect& CellRect, const TRect& Area, const TGraphicLook& Look, TRect& DrawRect);

// The assigned font attributes of Data applied to Font one by one (size,
// bold, italic, strike-out, underline, charset, name, colour).
void ApplyFontOverrides(TFont* Font, const TCellData* Data);

// The image Index of the list in a new bitmap of the list's image size.
std::unique_ptr<TBitmap> ImageListBitmap(TCustomImageList* Images, Integer Index);

}  // namespace kelbox::cellgraphics
