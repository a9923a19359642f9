// The one painter of a grid's cells: the grid's own window paints through
// it at scale 1, and a picture or a printed page draws the same cells onto
// its own device context at its own resolution.
//
// The scale is device pixels per screen pixel (600 / 96 for a 600 dpi
// page). Every length the painting uses (cell rectangles, margins, line and
// frame widths, the font's height, picture sizes, check marks) is in screen
// pixels and is scaled by the device context's mapping, so each is
// multiplied once and rounded once, at the device, and strokes are drawn
// enlarged (EnlargedStrokes.h): the cell at 600 dpi is the 96 dpi cell
// enlarged. At scale 1 the device context is left as it is.
//
// What only the screen shows (the selection's tint, the focus cell, hint
// marks, the in-cell buttons) follows the grid's own canvas: a renderer on
// another device context leaves the selection and focus out and draws the
// buttons only when asked.
#pragma once

#include "platform/rtl/Export.h"

#include "grid/core/render/CellAttributes.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TCanvas;
class TCellInfo;
class TCustomKelGrid;
class TCellData;
class TKelColumn;
struct TCellPaintMode;
struct TCellPaintState;
struct TCellTextResult;

class KELBOX_API TCellRenderer {
 public:
  // Draws onto Canvas at Scale (greater than 0; values out of
  // [1/64, 64] are held there).
  TCellRenderer(TCustomKelGrid& Grid, TCanvas* Canvas, double Scale = 1.0);
  ~TCellRenderer();
  TCellRenderer(const TCellRenderer&) = delete;
  TCellRenderer& operator=(const TCellRenderer&) = delete;

  double GetScale() const { return FScale; }
  // Whether always-shown in-cell buttons are drawn (on by default: the
  // window and its pictures show them; a printed page does not).
  void SetCellButtons(Boolean On) { FCellButtons = On; }

  // The cells Row1..Row2 x Col1..Col2 as the sheet lays them out, their
  // top-left corner at device point (AtX, AtY); a merged block is drawn
  // whole from its origin. Positions outside the sheet are skipped. The
  // block's size on the device is BlockSize.
  void DrawBlock(Integer Row1, Integer Col1, Integer Row2, Integer Col2, Integer AtX = 0, Integer AtY = 0);
  TSize BlockSize(Integer Row1, Integer Col1, Integer Row2, Integer Col2) const;

  // One position without a cell object, its rectangle moved by (-OffX,
  // -OffY) screen pixels. OnlyDrawText is the plain black-on-white look of
  // picture export. True when the cell changed its row's height (a paint
  // pass then stops and a new one follows).
  Boolean DrawEmptyCell(Integer Row, Integer Col, Integer OffX, Integer OffY, Boolean Selected, Boolean OnlyDrawText);

  // A cell object (a covered cell paints its whole block from the merge
  // origin) in the look Mode asks for, its rectangle moved by (-OffX,
  // -OffY). True when a row height changed while the text was laid out.
  Boolean DrawCellObject(TCellInfo* Cell, Integer OffX, Integer OffY, const TCellPaintMode& Mode);

  // The attributes the painting of a cell object reads, from the merge
  // origin and Data (filled); Hints: hint marks are drawn.
  TCellAttributes ResolveCellObject(TCellInfo* Origin, TCellData* Data, Boolean Hints) const;
  // The attributes the painting of (Row, Col) without a cell object reads,
  // from its column and Data (the host's per-cell overrides, already
  // filled).
  TCellAttributes ResolveEmptyCell(Integer Row, Integer Col, TKelColumn* Column, TCellData* Data) const;

 private:
  // The screen look applies: the renderer draws on the grid's own canvas.
  Boolean Screen() const;
  Boolean EmptyCellText(Integer Row, Integer Col, Integer OffX, Integer OffY, Boolean GroupRow,
                        const TCellAttributes& A, const TRect& Rect, const TRect& ClientRect);
  void EmptyCellBarCode(TKelColumn* Column, const WideString& Text, const TRect& Rect);
  TCellTextResult CellObjectText(TCellPaintState& S);

  // Installs the scale's mapping on the device context while a draw runs.
  class TScaleScope;

  TCustomKelGrid& FGrid;
  TCanvas* FCanvas;
  double FScale;
  Boolean FCellButtons = true;
  // Depth of the draws under way: only the outermost installs the mapping.
  Integer FDepth = 0;
  // Where the block being drawn starts on the device.
  Integer FAtX = 0, FAtY = 0;
};

}  // namespace kelbox
