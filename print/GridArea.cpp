// A region of the linked grid put onto a canvas at a scale: the cells'
// contents first and their frames over them, a merged block once, the
// controls, charts and embedded objects placed over the cells, and the
// column-title row of a plain grid.
#include <algorithm>
#include <cstdint>
#include <exception>

#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/cellmodel/TextDraw.h"
#include "content/metafile/MetafileEn.h"
#include "grid/interaction/PlacedControls.h"
#include "print/KelPrint.h"
#include "print/SavedClip.h"

namespace kelbox {

void TKelPrint::CopyRect(TCanvas* Canvas, const TRect& Dest, const TRect& Src, Integer PageIndex, Boolean Last) {
  if (!Canvas || !FKelGrid) return;
  FCopyToRect = Dest;
  const Integer d = Delta(ScaleX);
  HDC dc = Canvas->GetHandle();
  TSavedClip saved(dc);
  const Integer across = std::max(HorzPages, 1), down = std::max(VertPages, 1);
  // Frames on the grid's outer edges print whole: the last page of a row
  // of pages keeps its right edge, the last row of pages its bottom edge;
  // inner edges are cut where the page ends.
  const Integer h = (PageIndex + 1) % across == 0 ? across : (PageIndex + 1) % across;
  const Boolean lastAcross = h == across;
  const Boolean lastDown = PageIndex / across + 1 == down;
  IntersectClipRect(dc, Dest.Left - d, Dest.Top - d, Dest.Right + d + (lastAcross ? 1 : 0),
                    Dest.Bottom + (Last ? d + (lastDown ? 1 : 0) : 0));
  DrawPrn(Canvas, Src.Right - Src.Left, Src.Bottom - Src.Top, Src.Left, Src.Top, Dest.Left, Dest.Top, ScaleX, ScaleY,
          !FColorPrinter);
}

TRect TKelPrint::CalPrintViewRegion(Integer Width, Integer Height, Integer Left, Integer Top) {
  if (!FKelGrid) return TRect{0, 0, -1, -1};
  const TCustomKelGrid& g = *FKelGrid;
  const Integer rows = g.GetRows(), cols = g.GetCols();
  TRect area{0, 0, rows - 1, cols - 1};
  if (rows <= 0 || cols <= 0) return area;
  // Positions are taken relative to the region's corner; the ends of rows
  // and columns never decrease, so the one holding the region's edge is
  // found by halving. Without a hit (a region past the grid's end) the
  // first row or column is 0.
  auto firstAt = [](Integer Count, Integer Edge, auto Start, auto End) {
    Integer lo = 0, hi = Count - 1;
    while (lo <= hi) {
      const Integer mid = lo + (hi - lo) / 2;
      if (int64_t{Start(mid)} - Edge > 0) {
        hi = mid - 1;
        continue;
      }
      const int64_t end = int64_t{End(mid)} - Edge;
      if (end > 0) return mid;
      if (end < 0) {
        lo = mid + 1;
        continue;
      }
      // A row ending exactly at the edge lies wholly before the region.
      // The first one shown after it starts the region: a hidden one there
      // would leave the region's edge line broken at every junction.
      Integer first = mid + 1, last = Count - 1;
      while (first < last) {
        const Integer m = first + (last - first) / 2;
        if (End(m) > Edge) {
          last = m;
        } else {
          first = m + 1;
        }
      }
      return std::min(first, Count - 1);
    }
    return 0;
  };
  auto rowTop = [&](Integer r) { return g.GetCellPrintRect(r, 0).Top; };
  auto rowBottom = [&](Integer r) { return g.GetCellPrintRect(r, 0).Bottom; };
  auto colLeft = [&](Integer c) { return g.GetCellPrintRect(0, c).Left; };
  auto colRight = [&](Integer c) { return g.GetCellPrintRect(0, c).Right; };
  area.Left = firstAt(rows, Top, rowTop, rowBottom);
  area.Top = firstAt(cols, Left, colLeft, colRight);
  // The last row is the first from there that holds the region's bottom
  // edge. A region of no height, or one ending before the grid starts,
  // holds no edge and runs to the grid's end; the clip keeps those rows
  // off the page.
  auto firstHolding = [](Integer From, Integer Count, int64_t Edge, auto Start, auto End) {
    for (Integer i = From; i < Count; ++i)
      if (Start(i) < Edge && End(i) >= Edge) return i;
    return Count - 1;
  };
  area.Right = firstHolding(area.Left, rows, int64_t{Top} + Height, rowTop, rowBottom);
  area.Bottom = firstHolding(area.Top, cols, int64_t{Left} + Width, colLeft, colRight);
  return area;
}

std::vector<TPoint> TKelPrint::CellsToDraw(const TRect& Area) {
  std::vector<TPoint> cells;
  if (!FKelGrid) return cells;
  const Integer firstRow = Area.Left, firstCol = Area.Top, lastRow = Area.Right, lastCol = Area.Bottom;
  for (Integer r = firstRow; r <= lastRow; ++r)
    for (Integer c = firstCol; c <= lastCol; ++c) {
      TCellInfo* cell = CellObject(r, c);
      if (cell && !cell->GetNeedDraw()) {
        // A covered position is drawn only when it is the block's top-left
        // position inside the area (its origin may lie outside it); the
        // block's rectangle then comes from the origin.
        const Integer mr = cell->GetMergeRow(), mc = cell->GetMergeCol();
        if (c > mc && c - 1 >= firstCol) continue;
        if (r > mr && r - 1 >= firstRow) continue;
      }
      cells.push_back(TPoint{c, r});
    }
  return cells;
}

void TKelPrint::DrawPrn(TCanvas* Canvas, Integer Width, Integer Height, Integer SrcLeft, Integer SrcTop,
                        Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY, Boolean Mono) {
  if (!Canvas || !FKelGrid) return;
  Canvas->GetPen()->SetMode(pmCopy);
  const TRect area = CalPrintViewRegion(Width, Height, SrcLeft, SrcTop);
  if (OnPrintCell) OnPrintCell(this, TRect{area.Top, area.Left, area.Bottom, area.Right});
  FPrintCellArea = area;
  const std::vector<TPoint> cells = CellsToDraw(area);
  const TColor line = FKelGrid->GetLineColor();
  const Integer penWidth = static_cast<Integer>(RoundHalfAway(ScaleX));
  auto penUp = [&] {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetPen()->SetColor(line);
    Canvas->GetPen()->SetWidth(penWidth);
  };
  // Contents first, then every frame over them, so that no cell's fill
  // covers a neighbour's frame line.
  for (const TPoint& p : cells) {
    penUp();
    if (TCellInfo* cell = CellObject(p.Y, p.X)) {
      DrawCell(Canvas, cell, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
    } else {
      DrawEmptyCell(Canvas, p.Y, p.X, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
    }
  }
  BeginFrameLines(Canvas);
  struct TFramesEnd {
    TKelPrint* P;
    ~TFramesEnd() {
      // Only after a failure is anything left: it is dropped unseen.
      if (std::uncaught_exceptions() > 0) P->DropFrameLines();
    }
  } framesEnd{this};
  for (const TPoint& p : cells) {
    penUp();
    if (TCellInfo* cell = CellObject(p.Y, p.X)) {
      DrawCellFrame(Canvas, cell, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
    } else {
      DrawEmptyCellFrame(Canvas, p.Y, p.X, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
    }
  }
  EndFrameLines();
  DrawPlacedObjects(Canvas, Width, Height, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY);
}

TRect TKelPrint::PlacedPrintRect(TWinControl* Control, const TCellAnchor& Anchor) const {
  const TCustomKelGrid& g = *FKelGrid;
  const Integer width = ZoomValue(Control->GetWidth()), height = ZoomValue(Control->GetHeight());
  TRect cell;
  Integer dx = 0, dy = 0;
  if (Anchor.Row >= 0 && Anchor.Col >= 0 && Anchor.Row < g.GetRows() && Anchor.Col < g.GetCols()) {
    // At its anchor: the cell where it prints plus the offset at the zoom,
    // wherever the window is scrolled.
    cell = g.GetCellPrintRect(Anchor.Row, Anchor.Col);
    dx = Anchor.X;
    dy = Anchor.Y;
  } else {
    // Over no cell: where it stands from the sheet's first cell.
    if (g.GetRows() == 0 || g.GetCols() == 0) return TRect{};
    cell = g.GetCellPrintRect(0, 0);
    const TRect screen = g.GetCellRect(0, 0);
    dx = Control->GetLeft() - screen.Left;
    dy = Control->GetTop() - screen.Top;
  }
  const Integer left = cell.Left + ZoomValue(dx), top = cell.Top + ZoomValue(dy);
  return TRect{left, top, left + width, top + height};
}

void TKelPrint::DrawPlacedObjects(TCanvas* Canvas, Integer Width, Integer Height, Integer SrcLeft, Integer SrcTop,
                                  Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY) {
  TCustomKelGrid& g = *FKelGrid;
  const TRect region{0, 0, Width, Height};
  auto draw = [&](TWinControl* Control, const TCellAnchor& Anchor, bool AskApplication) {
    if (!Control || !Control->GetVisible() || Control->GetWidth() <= 0 || Control->GetHeight() <= 0) return;
    if (AskApplication && OnPrintUserControl) {
      Boolean need = true;
      OnPrintUserControl(this, Control, need);
      if (!need) return;
    }
    TRect r = PlacedPrintRect(Control, Anchor);
    r = TRect{r.Left - SrcLeft, r.Top - SrcTop, r.Right - SrcLeft, r.Bottom - SrcTop};
    if (r.Right <= region.Left || r.Left >= region.Right || r.Bottom <= region.Top || r.Top >= region.Bottom) return;
    // The object paints itself at its screen size into a picture of
    // vectors, which is then laid onto the page at the printer's scale.
    TMetafileEn picture;
    picture.SetEnhanced(true);
    picture.SetWidth(Control->GetWidth());
    picture.SetHeight(Control->GetHeight());
    {
      TMetafileCanvasEn mc(&picture, nullptr);
      PaintPlacedControl(Control, &mc);
    }
    auto x = [&](Integer V) { return DestLeft + static_cast<Integer>(RoundHalfAway(V * ScaleX)); };
    auto y = [&](Integer V) { return DestTop + static_cast<Integer>(RoundHalfAway(V * ScaleY)); };
    Canvas->StretchDraw(TRect{x(r.Left), y(r.Top), x(r.Right), y(r.Bottom)}, &picture);
  };
  for (Integer i = 0; i < g.GetUserControlCount(); ++i) {
    TInnerControl* h = static_cast<TInnerControl*>(g.GetControlList()->Get(i));
    draw(h->GetControl(), h->GetAnchor(), true);
  }
  for (Integer i = 0; i < g.GetKelChartCount(); ++i) {
    TInnerControl* h = g.GetChartHolder(i);
    draw(h->GetControl(), h->GetAnchor(), true);
  }
  // Embedded objects always print.
  for (Integer i = 0; i < g.GetOleObjectCount(); ++i) {
    TKelOleContainer* o = g.GetOleObject(i);
    draw(o, o->GetAnchor(), false);
  }
}

void TKelPrint::DrawColumnTitles(TCanvas* Canvas, const TRect& Rect, Integer GridLeft) {
  if (!Canvas || !FKelGrid) return;
  TCustomKelGrid& g = *FKelGrid;
  const Boolean mono = !FColorPrinter;
  // The row is as high as the band page composition leaves for it: at the
  // print zoom, like the columns.
  const Integer height = static_cast<Integer>(RoundHalfAway(g.GetPrintTitleHeight() * ScaleY));
  const Integer inset = static_cast<Integer>(RoundHalfAway(2 * ScaleX));
  auto x = [&](Integer Pos) { return Rect.Left + static_cast<Integer>(RoundHalfAway((Pos - GridLeft) * ScaleX)); };
  // Black and white: every line and caption prints black, except those
  // meant to be invisible on white paper.
  auto monoColor = [](TColor C) { return ColorToRGB(C) == 0xFFFFFF ? TColor(0xFFFFFF) : TColor(0); };
  for (Integer c = 0; c < g.GetCols(); ++c) {
    TKelColumn* column = g.Columns(c);
    TKelColumnTitle* title = column ? column->GetTitle() : nullptr;
    if (!title) continue;
    const TRect cell = g.GetCellPrintRect(0, c);
    TRect r{x(cell.Left), Rect.Top, x(cell.Right), Rect.Top + height};
    Canvas->GetBrush()->SetStyle(bsSolid);
    TPen* pen = Canvas->GetPen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    Canvas->GetBrush()->SetColor(title->GetColor());
    if (!mono) Canvas->FillRect(r);
    const TColor lineColor = g.GetTitleLineColor();
    pen->SetColor(mono ? monoColor(lineColor) : lineColor);
    Canvas->MoveTo(r.Left, r.Bottom);
    Canvas->LineTo(r.Left, r.Top);
    Canvas->LineTo(r.Right, r.Top);
    Canvas->LineTo(r.Right, r.Bottom);
    Canvas->LineTo(r.Left, r.Bottom);
    const String caption = title->GetCaption();
    if (caption.empty() || r.Right - r.Left < 1 || r.Bottom - r.Top < 1) continue;
    Canvas->GetBrush()->SetStyle(bsClear);
    AssignFont(Canvas, title->GetFont(), nullptr);
    if (mono) Canvas->GetFont()->SetColor(monoColor(Canvas->GetFont()->GetColor()));
    UINT flags = DT_VCENTER | DT_SINGLELINE;
    switch (title->GetAlignment()) {
      case taLeftJustify: r.Left += inset; break;
      case taRightJustify:
        flags |= DT_RIGHT;
        r.Right -= inset;
        break;
      case taCenter: flags |= DT_CENTER; break;
    }
    KelDrawText(Canvas->GetHandle(), caption.c_str(), static_cast<Integer>(caption.size()), r, flags);
  }
}

}  // namespace kelbox
