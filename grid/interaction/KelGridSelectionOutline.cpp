// The outlines drawn over the cells: the thick selection outline with the
// fill handle's gap at its bottom-right corner (and, inside a block, a
// dotted frame on the focus cell, which is tinted like the rest of the
// block), and the dotted fill-area outline. They invert what is under
// them, so drawing one again erases it.
//
// The view keeps the rectangle each outline is on the screen with, empty
// while it is not. Outlines are always inverted
// whole, outside any clipping: the paint pass erases them before it paints
// and draws them again after, so the pixels outside the painted region
// never disagree with the stored rectangles.
#include <algorithm>

#include "grid/core/KelGrid.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"

namespace kelbox {

namespace {

constexpr Integer OutlineWidth = 3;
// The gap of the fill handle at the bottom-right corner.
constexpr Integer HandleGap = 4;

// One pixel, inverted.
void Dot(TCanvas* Canvas, Integer X, Integer Y) {
  Canvas->MoveTo(X, Y);
  Canvas->LineTo(X + 1, Y);
}

// Inverts the bands of the outline: OutlineWidth pixels inside R's edges,
// the bands not overlapping (an overlap would be inverted twice). Only what
// lies in Visible is drawn, each band by lines along its length, so a block
// of any size costs what its visible edges cost.
void InvertBands(TCanvas* Canvas, const TRect& R, Boolean Gap, Boolean Dotted, const TRect& Visible) {
  const Integer w = std::min<Integer>(OutlineWidth, std::max<Integer>(1, std::min(R.Width(), R.Height()) / 2));
  const Integer gap =
      Gap ? std::min<Integer>(HandleGap, std::max<Integer>(0, std::min(R.Width(), R.Height()) - 2 * w)) : 0;
  const TRect bands[4] = {
      {R.Left, R.Top, R.Right, R.Top + w},
      {R.Left, R.Bottom - w, R.Right - gap, R.Bottom},
      {R.Left, R.Top + w, R.Left + w, R.Bottom - w},
      {R.Right - w, R.Top + w, R.Right, R.Bottom - w - gap},
  };
  for (const TRect& whole : bands) {
    const TRect b{std::max(whole.Left, Visible.Left), std::max(whole.Top, Visible.Top),
                  std::min(whole.Right, Visible.Right), std::min(whole.Bottom, Visible.Bottom)};
    if (b.IsEmpty()) continue;
    const Boolean across = b.Width() >= b.Height();
    if (Dotted) {
      // Every other pixel, by the pixel's own position: a pattern whatever
      // part of it is drawn.
      for (Integer y = b.Top; y < b.Bottom; ++y)
        for (Integer x = b.Left + ((b.Left + y) & 1); x < b.Right; x += 2) Dot(Canvas, x, y);
    } else if (across) {
      for (Integer y = b.Top; y < b.Bottom; ++y) {
        Canvas->MoveTo(b.Left, y);
        Canvas->LineTo(b.Right, y);
      }
    } else {
      for (Integer x = b.Left; x < b.Right; ++x) {
        Canvas->MoveTo(x, b.Top);
        Canvas->LineTo(x, b.Bottom);
      }
    }
  }
}

// The focus cell's frame inside a block: one pixel, inset so that it never
// meets the outline's bands; empty when the cell is too small or is the
// whole block.
TRect FocusFrame(const TRect& Block, const TRect& Cell) {
  if (Block.IsEmpty() || Cell.IsEmpty() || Block == Cell) return TRect{};
  const TRect r{Cell.Left + OutlineWidth + 1, Cell.Top + OutlineWidth + 1, Cell.Right - OutlineWidth - 1,
                Cell.Bottom - OutlineWidth - 1};
  if (r.Width() < 3 || r.Height() < 3) return TRect{};
  return r;
}

// Each pixel of the ring once, every other one inverted.
void InvertFrame(TCanvas* Canvas, const TRect& R) {
  if (R.IsEmpty()) return;
  for (Integer x = R.Left; x < R.Right; ++x) {
    if (((x + R.Top) & 1) == 0) Dot(Canvas, x, R.Top);
    if (((x + R.Bottom - 1) & 1) == 0) Dot(Canvas, x, R.Bottom - 1);
  }
  for (Integer y = R.Top + 1; y < R.Bottom - 1; ++y) {
    if (((R.Left + y) & 1) == 0) Dot(Canvas, R.Left, y);
    if (((R.Right - 1 + y) & 1) == 0) Dot(Canvas, R.Right - 1, y);
  }
}

// The canvas set up for inverting, without clipping, for one scope.
class TInverting {
 public:
  explicit TInverting(TCanvas* Canvas) : FCanvas(Canvas), FDC(Canvas->GetHandle()) {
    FSavedPen.Assign(*Canvas->GetPen());
    TPen* pen = Canvas->GetPen();
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetColor(clBlack);
    pen->SetMode(pmNotXor);
    if (FDC != nullptr) {
      FSavedClip = CreateRectRgn(0, 0, 0, 0);
      FHadClip = GetClipRgn(FDC, FSavedClip);
      SelectClipRgn(FDC, nullptr);
    }
  }
  ~TInverting() {
    if (FDC != nullptr) {
      SelectClipRgn(FDC, FHadClip > 0 ? FSavedClip : nullptr);
      DeleteObject(FSavedClip);
    }
    FCanvas->GetPen()->Assign(FSavedPen);
    // The device's mix mode follows the pen only when the pen is next
    // used; fills in between must not invert.
    if (FDC != nullptr) SetROP2(FDC, PenModeToRop2(FSavedPen.GetMode()));
  }
  TInverting(const TInverting&) = delete;
  TInverting& operator=(const TInverting&) = delete;

 private:
  TCanvas* FCanvas;
  HDC FDC;
  TPen FSavedPen;
  HRGN FSavedClip = nullptr;
  int FHadClip = 0;
};

}  // namespace

void TCustomKelGrid::DrawSelectionFocusRect() {
  if (!HandleAllocated()) return;
  // Every move of the current cell or the selection ends here.
  MarkCurrentTitles();
  if (FCounters.UpdateCount() > 0) return;
  if (FOptions.Contains(kgoAlwaysShowEditor) || FEditors.EditorMode()) return;
  if (FView.MultiSelBegin().Row == -1) {
    if (ErrorRowCol(FView.Row(), FView.Col())) return;
    if (CellFixed(FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col()))) return;
  }
  const TRect r = GetSelRect();
  if (r.IsEmpty()) return;
  const TRect frame = FView.MultiSelBegin().Row != -1 ? FocusFrame(r, CellRect(FView.Row(), FView.Col())) : TRect{};
  if (FView.FocusOutline() == r && FView.FocusCellFrame() == frame) return;
  TCanvas* canvas = GetCanvas();
  TInverting inverting(canvas);
  if (FView.FocusOutlineShown()) {
    InvertBands(canvas, FView.FocusOutline(), true, false, GetClientRect());
    InvertFrame(canvas, FView.FocusCellFrame());
  }
  InvertBands(canvas, r, true, false, GetClientRect());
  InvertFrame(canvas, frame);
  FView.SetFocusOutline(r, frame);
}

void TCustomKelGrid::RestoreSelectionFocusRect() {
  if (FView.FocusOutlineShown() && HandleAllocated()) {
    TCanvas* canvas = GetCanvas();
    TInverting inverting(canvas);
    InvertBands(canvas, FView.FocusOutline(), true, false, GetClientRect());
    InvertFrame(canvas, FView.FocusCellFrame());
  }
  FView.ClearFocusOutline();
}

void TCustomKelGrid::DrawSelectionHotRect(Integer Row1, Integer Col1, Integer Row2, Integer Col2) {
  if (!HandleAllocated() || FCounters.UpdateCount() > 0) return;
  if (FOptions.Contains(kgoAlwaysShowEditor) || FEditors.EditorMode()) return;
  FPointer.OutlineFill(TCellArea{Row1, Col1, Row2, Col2});
  if (FView.HotOutlineShown()) return;
  // An area reaching from the frozen part into the scrolled one starts at
  // the first scrolling row (column) shown.
  if (CheckFixRowCount() && Row1 >= 0 && Row1 < FView.FixRowCount() && Row1 < FView.LeftTop().Row &&
      Row2 >= FView.FixRowCount())
    Row1 = std::max(Row1, FView.LeftTop().Row);
  if (CheckFixColCount() && Col1 >= 0 && Col1 < FView.FixColCount() && Col1 < FView.LeftTop().Col &&
      Col2 >= FView.FixColCount())
    Col1 = std::max(Col1, FView.LeftTop().Col);
  const TRect r = RegionRect(Row1, Col1, Row2, Col2);
  if (r.IsEmpty()) return;
  TInverting inverting(GetCanvas());
  InvertBands(GetCanvas(), r, false, true, GetClientRect());
  FView.SetHotOutline(r);
}

void TCustomKelGrid::RestoreSelectionHotRect() {
  if (FView.HotOutlineShown() && HandleAllocated()) {
    TInverting inverting(GetCanvas());
    InvertBands(GetCanvas(), FView.HotOutline(), false, true, GetClientRect());
  }
  FView.ClearHotOutline();
}

}  // namespace kelbox
