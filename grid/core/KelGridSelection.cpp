// The selection look: colours of selected cells, which grid owns the focus,
// the tinted background copy, the drag of a multi-cell selection that
// repaints only the cells whose state changed, the moving line of row and
// column sizing, and the cell-format dialog entry points.
#include <algorithm>
#include <cmath>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridRich.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/MemoEditor.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

// Rounds to the nearest integer, halves to even, and holds the result in a
// colour channel.
Byte RoundChannel(double V) {
  const double r = std::nearbyint(V);
  return static_cast<Byte>(std::clamp(r, 0.0, 255.0));
}

Boolean IsWindowOf(TObject* Control, HWND Wnd) {
  auto* w = dynamic_cast<TWinControl*>(Control);
  return w != nullptr && w->HandleAllocated() && w->GetHandle() == Wnd;
}

// Depth first through the controls of Container: a grid other than Self
// whose window has the focus.
Boolean FindActiveGrid(TWinControl* Container, const TCustomKelGrid* Self, HWND Focus) {
  for (Integer i = 0; i < Container->GetControlCount(); ++i) {
    TControl* c = Container->GetControls(i);
    if (c == Self) continue;
    if (dynamic_cast<TCustomKelGrid*>(c) != nullptr && IsWindowOf(c, Focus)) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (FindActiveGrid(w, Self, Focus)) return true;
    }
  }
  return false;
}

// Inclusive index ranges; empty when Last < First.
struct TSpan {
  Integer First, Last;
};

TSpan Cut(TSpan A, TSpan B) { return {std::max(A.First, B.First), std::min(A.Last, B.Last)}; }

Boolean Inside(Integer Row, Integer Col, const TRowCol& Min, const TRowCol& Max) {
  return Row >= Min.Row && Row <= Max.Row && Col >= Min.Col && Col <= Max.Col;
}

}  // namespace

TColor TCustomKelGrid::LightenColor(TColor Color, TColor Base, Boolean Strong) {
  const COLORREF c = ColorToRGB(Color);
  const COLORREF b = ColorToRGB(Base);
  Byte out[3];
  for (int i = 0; i < 3; ++i) {
    const double cv = static_cast<double>((c >> (8 * i)) & 0xFF);
    const double bv = static_cast<double>((b >> (8 * i)) & 0xFF);
    const double m = cv + (bv - cv) * 0.5;
    double v = m + (225.0 - m) * 0.6;
    if (Strong) v = v - (122.0 - v) * 0.25;
    out[i] = RoundChannel(v);
  }
  return static_cast<TColor>(RGB(out[0], out[1], out[2]));
}

TColor TCustomKelGrid::BrushColor(TColor Color, Boolean Selected) {
  if (Selected && IsOtherGridActive()) Selected = false;
  if (!Selected) return Color;
  const Boolean active = IsSelectionActive();
  if (FView.MultiSelBegin().Row != -1)
    return active ? LightenColor(Color, FColours.Focus, true)
                  : LightenColor(Color, static_cast<TColor>(0x808080), false);
  return active ? FColours.Focus : LightenColor(Color, static_cast<TColor>(0x808080), false);
}

Boolean TCustomKelGrid::IsSelectionActive() {
  const HWND focus = GetFocus();
  if (focus == nullptr) return false;
  if (HandleAllocated() && GetHandle() == focus) return true;
  for (TObject* editor :
       std::initializer_list<TObject*>{FEditors.Edit(), FEditors.RichEdit(), FEditors.MemoEdit(), FLastFill.Panel()})
    if (IsWindowOf(editor, focus)) return true;
  return false;
}

Boolean TCustomKelGrid::IsOtherGridActive() {
  const HWND focus = GetFocus();
  if (focus == nullptr) return false;
  if (auto* parentGrid = dynamic_cast<TCustomKelGrid*>(GetParent())) {
    if (IsWindowOf(parentGrid, focus)) return true;
    if (FindActiveGrid(parentGrid, this, focus)) return true;
  }
  return FindActiveGrid(this, this, focus);
}

void TCustomKelGrid::AlphaBlendColor(TBitmap* Bitmap) const {
  if (Bitmap == nullptr || Bitmap->GetEmpty()) return;
  // The blend walks three bytes per pixel; any other layout is brought to
  // it first rather than read with the wrong stride.
  if (Bitmap->GetPixelFormat() != pf24bit) Bitmap->SetPixelFormat(pf24bit);
  const double focus[3] = {static_cast<double>(FColours.FocusB), static_cast<double>(FColours.FocusG),
                           static_cast<double>(FColours.FocusR)};
  const Integer w = Bitmap->GetWidth();
  for (Integer y = 0; y < Bitmap->GetHeight(); ++y) {
    auto* line = static_cast<Byte*>(Bitmap->GetScanLine(y));
    for (Integer x = 0; x < w * 3; ++x) line[x] = RoundChannel(line[x] * 0.4 + focus[x % 3] * 0.6);
  }
}

void TCustomKelGrid::DrawMovingLine(const TPoint& P1, const TPoint& P2) {
  TCanvas* canvas = GetCanvas();
  TPen saved;
  saved.Assign(*canvas->GetPen());
  canvas->GetBrush()->SetStyle(bsSolid);
  TPen* pen = canvas->GetPen();
  pen->SetStyle(psDot);
  pen->SetMode(pmXor);
  pen->SetWidth(1);
  pen->SetColor(clBlack);
  canvas->MoveTo(P1.X, P1.Y);
  canvas->LineTo(P2.X, P2.Y);
  pen->Assign(saved);
}

void TCustomKelGrid::GetRealRowCol(Integer& Row, Integer& Col) const {
  if (ErrorRowCol(Row, Col)) return;
  const TCellInfo* cell = FSheet.CellList()->Get(Row * GetCols() + Col);
  if (cell != nullptr && !cell->GetNeedDraw()) {
    Row = cell->GetMergeRow();
    Col = cell->GetMergeCol();
  }
}

void TCustomKelGrid::CellSetting(Integer Row, Integer Col) {
  HideCustomCopyPanel();
  ShowCellFormatDialog(Row, Col, nullptr);
}

void TCustomKelGrid::ColumnSetting(Integer Col) {
  HideCustomCopyPanel();
  ShowCellFormatDialog(-1, Col, Columns(Col));
}

void TCustomKelGrid::DrawSelection(TCellInfo* Cell, Integer Row, Integer Col) {
  if (ErrorRowCol(Row, Col)) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  const Boolean ctrlDown = GetKeyState(VK_CONTROL) < 0;
  FView.SetOldSelectionEnd(TRowCol{Row, Col});

  Integer endRow = Row, endCol = Col;
  if (Cell != nullptr) {
    endRow = Row + std::max<Integer>(Cell->GetRows(), 1) - 1;
    endCol = Col + std::max<Integer>(Cell->GetCols(), 1) - 1;
  }
  // A drag always starts from an anchor; without a valid one the drag
  // starts here instead of walking positions outside the sheet.
  TRowCol anchor = FPointer.AnchorRowCol();
  if (ErrorRowCol(anchor.Row, anchor.Col)) anchor = TRowCol{Row, Col};
  Integer r1 = std::min(anchor.Row, endRow), r2 = std::max(anchor.Row, endRow);
  Integer c1 = std::min(anchor.Col, endCol), c2 = std::max(anchor.Col, endCol);
  if (const TCellInfo* a = FSheet.CellList()->Get(anchor.Row * GetCols() + anchor.Col)) {
    r2 = std::max(r2, anchor.Row + std::max<Integer>(a->GetRows(), 1) - 1);
    c2 = std::max(c2, anchor.Col + std::max<Integer>(a->GetCols(), 1) - 1);
  }
  const TCellArea area = InternalGetSelection(r1, c1, r2, c2);
  const TRowCol newMin{area.Row1, area.Col1}, newMax{area.Row2, area.Col2};
  FPointer.SetDragBlock(newMin, newMax);
  FView.Select(newMin, newMax);

  const TRowCol oldMin = FPointer.PaintedMin(), oldMax = FPointer.PaintedMax();
  auto finish = [&] { FPointer.SetPainted(newMin, newMax); };

  // The areas of the paint loop: frozen corner, frozen rows, frozen
  // columns, then the scrolling part; an area without frozen rows or
  // columns is empty.
  const TSpan fixRows = CheckFixRowCount() ? TSpan{0, FView.FixRightBottom().Row} : TSpan{0, -1};
  const TSpan fixCols = CheckFixColCount() ? TSpan{0, FView.FixRightBottom().Col} : TSpan{0, -1};
  const TSpan viewRows{FView.LeftTop().Row, FView.RightBottom().Row};
  const TSpan viewCols{FView.LeftTop().Col, FView.RightBottom().Col};
  struct TArea {
    TSpan Rows, Cols;
    Boolean Last;
  };
  const Boolean frozen = CheckFixRowCount() || CheckFixColCount();
  std::vector<TArea> areas;
  if (frozen) {
    areas.push_back({fixRows, fixCols, false});
    areas.push_back({fixRows, viewCols, false});
    areas.push_back({viewRows, fixCols, false});
  }
  areas.push_back({viewRows, viewCols, true});

  TCanvas* canvas = GetCanvas();
  // Repaints one position; True when a row height changed.
  auto paint = [&](Integer r, Integer c, Boolean selected) {
    if (ErrorRowCol(r, c)) return false;
    if (TCellInfo* cell = FSheet.CellList()->Get(r * GetCols() + c))
      return DrawFocusSelectCell(canvas, cell, selected, 0, 0);
    return DrawEmptyCell(canvas, r, c, 0, 0, selected, false);
  };

  if (oldMin != newMin || oldMax != newMax) {
    for (const TArea& a : areas) {
      const TSpan rows = Cut(a.Rows, {oldMin.Row, oldMax.Row});
      const TSpan cols = Cut(a.Cols, {oldMin.Col, oldMax.Col});
      for (Integer r = rows.First; r <= rows.Last; ++r)
        for (Integer c = cols.First; c <= cols.Last; ++c) {
          if (Inside(r, c, newMin, newMax)) continue;
          if (paint(r, c, false)) return finish();
        }
    }
  }
  for (const TArea& a : areas) {
    const TSpan rows = Cut(a.Rows, {newMin.Row, newMax.Row});
    const TSpan cols = Cut(a.Cols, {newMin.Col, newMax.Col});
    for (Integer r = rows.First; r <= rows.Last; ++r)
      for (Integer c = cols.First; c <= cols.Last; ++c) {
        const Boolean current = r == FView.Row() && c == FView.Col();
        const Boolean skip = !(a.Last && ctrlDown) && !current && Inside(r, c, oldMin, oldMax);
        if (skip) continue;
        if (paint(r, c, true)) return finish();
      }
  }
  finish();
}

}  // namespace kelbox
