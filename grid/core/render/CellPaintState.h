// What the renderer's cell-object painting works with: the look asked for,
// the state of one call, and a clip kept for a step. Inside the grid only.
#pragma once

#include "platform/rtl/Export.h"

#include "grid/core/KelGrid.h"
#include "grid/core/render/CellAttributes.h"

namespace kelbox {

struct TCellPaintMode {
  // DrawFocusSelectCell's rules: the caller's Selected, any canvas, no
  // editor tracking, no plain look.
  Boolean FocusSelect = false;
  Boolean Selected = false;
  Boolean OnlyDrawText = false;
  // A page or a picture of the sheet: no selection, focus or editor
  // tracking, whatever the grid's state.
  Boolean Page = false;
};

// What one call works with (nothing of it outlives the call).
struct TCellPaintState {
  TCustomKelGrid* Grid = nullptr;
  TCanvas* Canvas = nullptr;
  TCellInfo* Origin = nullptr;
  TCellData* CD = nullptr;  // the grid's paint record, refilled for this cell
  TCellAttributes Attr;     // resolved from the origin and CD
  Integer Row = 0, Col = 0, Offx = 0, Offy = 0;
  Boolean OwnCanvas = false, Focused = false, Selected = false;
  // Whether colours take the selection tint.
  Boolean Tint = false;
  TRect R0, R1, R2, FrameRect, TextRect;
  TColor SavedBrush = 0;

  // The override of an attribute when OnGetCellData assigned it, else the
  // cell's own value.
  template <typename T>
  T Ov(Byte Bit, T Assigned, T Own) const {
    return CD->TestSet(Bit) ? Assigned : Own;
  }
};

// The text part (two labels, rich text, display text in its forms). Result
// is the cell's paint result; Buttons tells whether the in-cell buttons
// follow.
struct TCellTextResult {
  Boolean Result = false;
  Boolean Buttons = false;
};

// Saves the canvas clip region, narrows it to a rectangle and puts it back
// (removing the clipping when there was none) when it goes out of scope.
class KELBOX_API TCellClip {
 public:
  TCellClip(TCanvas* Canvas, const TRect& R);
  ~TCellClip();
  TCellClip(const TCellClip&) = delete;
  TCellClip& operator=(const TCellClip&) = delete;

 private:
  HDC FDC;
  HRGN FSaved;
  int FHad;
};

}  // namespace kelbox
