// Radio-button cells: the item list drawn as radio buttons with captions,
// and the hit test that finds the item under a point. Both walk one layout
// routine, so a click always lands on the item that is drawn there.
#include <algorithm>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridGraphicsRoad.h"

namespace kelbox {

namespace {

// Where one item goes: the 12 x 12 glyph, the caption's origin and the area
// a click on the item hits.
struct TRadioPlace {
  TRect Glyph;
  TPoint Text;
  TRect Hit;
};

// Lays the items out in Rect with the canvas font and calls Visit(index,
// place) for each in list order until it answers true. Answers the width
// taken from Rect.Left (at most Rect's width).
template <class F>
Integer WalkRadioLayout(TCanvas* Canvas, const TRect& Rect, const TKelStrings* Items, F&& Visit) {
  const Integer count = Items->GetCount();
  if (count <= 0) return 0;
  const Integer th = CanvasTextHeight(Canvas, u"Wg");
  const Integer lift = (th - 11) / 2;  // centres the glyph on the text line
  std::vector<Integer> widths(static_cast<size_t>(count));
  int64_t total = -6;
  for (Integer i = 0; i < count; ++i) {
    widths[static_cast<size_t>(i)] = CanvasTextWidth(Canvas, Items->Get(i));
    total += widths[static_cast<size_t>(i)] + 18;
  }
  const Integer limit = Rect.Width();
  Integer used = 0;
  if (Rect.Width() >= total) {
    // All on one line.
    Integer left = Rect.Left;
    for (Integer i = 0; i < count; ++i) {
      const Integer tw = widths[static_cast<size_t>(i)];
      const TRadioPlace place{TRect{left, Rect.Top + lift, left + 12, Rect.Top + lift + 12},
                              TPoint{left + 15, Rect.Top}, TRect{left, Rect.Top, left + 15 + tw, Rect.Bottom}};
      used = std::min(left + 15 + tw - Rect.Left, limit);
      if (Visit(i, place)) return used;
      left += 18 + tw;
    }
    return used;
  }
  // In columns, top to bottom, a new column right of the widest caption
  // so far when the next item would not fit.
  Integer left = Rect.Left, top = Rect.Top, maxW = 0;
  for (Integer i = 0; i < count; ++i) {
    maxW = std::max(maxW, widths[static_cast<size_t>(i)]);
    const TRadioPlace place{TRect{left, top + lift, left + 12, top + lift + 12}, TPoint{left + 15, top},
                            TRect{left, top, left + 15 + maxW, top + th + 3}};
    used = std::min(left + 15 + maxW - Rect.Left, limit);
    if (Visit(i, place)) return used;
    if (top + th + 3 - lift + th >= Rect.Bottom) {
      top = Rect.Top;
      left += maxW + 18;
      maxW = 0;
    } else {
      top += th + 3;
    }
  }
  return used;
}

Boolean Holds(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

}  // namespace

Integer TCustomKelGrid::DrawRadioButton(TCanvas* Canvas, const TRect& Rect, TKelStrings* Items, Integer ItemIndex) {
  if (Canvas == nullptr || Items == nullptr) return 0;
  return WalkRadioLayout(Canvas, Rect, Items, [&](Integer Index, const TRadioPlace& Place) {
    TRect glyph = Place.Glyph;
    DrawFrameControl(Canvas->GetHandle(), &glyph, DFC_BUTTON,
                     DFCS_BUTTONRADIO | (Index == ItemIndex ? DFCS_CHECKED : 0u));
    Canvas->GetBrush()->SetStyle(bsClear);
    CanvasTextOut(Canvas, Place.Text.X, Place.Text.Y, Items->Get(Index));
    return false;
  });
}

Integer TCustomKelGrid::GetRadioButton(Integer ARow, Integer ACol, const TPoint& Pt) {
  if (ErrorRowCol(ARow, ACol)) return -1;
  GetRealRowCol(ARow, ACol);
  TCanvas* canvas = GetCanvas();
  TKelColumn* column = Columns(ACol);
  if (canvas == nullptr || column == nullptr) return -1;
  TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  TRect rect;
  const TKelStrings* items = nullptr;
  TFont* font = canvas->GetFont();
  if (cell != nullptr) {
    rect = cell->GetRect();
    items = cell->ItemsIfAny() ? cell->ItemsIfAny() : column->GetItems();
    font->Assign(cell->FontIfAny() ? *cell->FontIfAny() : *GetFont());
  } else {
    rect = GetCellRect(ARow, ACol);
    items = column->GetItems();
    font->Assign(*GetFont());
  }
  if (items == nullptr || items->GetCount() == 0) return -1;

  TCellData* data = FRenderCaches.CellData();
  data->Init();
  if (FOnGetCellData) FOnGetCellData(this, ARow, ACol, data);
  cellgraphics::ApplyFontOverrides(font, data);
  auto margin = [&](Byte Bit, Word Assigned, Word CellValue, Word ColumnValue) {
    return data->TestSet(Bit) ? Assigned : cell != nullptr ? CellValue : ColumnValue;
  };
  const Integer l = margin(cdGraphicLMargin, data->GetGraphicLMargin(), cell ? cell->GetGraphicLMargin() : 0,
                           column->GetGraphicLMargin());
  const Integer t = margin(cdGraphicTMargin, data->GetGraphicTMargin(), cell ? cell->GetGraphicTMargin() : 0,
                           column->GetGraphicTMargin());
  const Integer r = margin(cdGraphicRMargin, data->GetGraphicRMargin(), cell ? cell->GetGraphicRMargin() : 0,
                           column->GetGraphicRMargin());
  const Integer b = margin(cdGraphicBMargin, data->GetGraphicBMargin(), cell ? cell->GetGraphicBMargin() : 0,
                           column->GetGraphicBMargin());
  const TRect area{rect.Left + l, rect.Top + t, rect.Right - r, rect.Bottom - b};

  Integer hit = -1;
  WalkRadioLayout(canvas, area, items, [&](Integer Index, const TRadioPlace& Place) {
    if (!Holds(Place.Hit, Pt)) return false;
    hit = Index;
    return true;
  });
  return hit;
}

}  // namespace kelbox
