// Cell frames: after a cell's background and content are painted, each of
// its four edges gets a thin grid line, a frame of its own colour, style and
// width, or, where the cell has no line, a one-pixel line in the colour of
// the cell or its neighbour that paints over whatever line was there. Line
// ends move by the corner offsets so lines of different widths join cleanly.
#include <algorithm>
#include <cmath>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridPaintUtil.h"
#include "grid/core/KelGridCorners.h"
#include "grid/core/KelGridTouchUps.h"
#include "grid/core/RowKinds.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/LinesWithPen.h"

namespace kelbox {

// ---- colours

TColor TCustomKelGrid::GetTransColor(TColor Color) const {
  // The stored bytes are mixed as they stand: a system colour mixes its index.
  const uint32_t c = static_cast<uint32_t>(Color);
  auto mix = [](uint32_t own, Byte focus) {
    return static_cast<uint32_t>(std::lround(own * 0.4 + focus * 0.6)) & 0xFF;
  };
  const uint32_t r = mix(c & 0xFF, FColours.FocusR), g = mix((c >> 8) & 0xFF, FColours.FocusG),
                 b = mix((c >> 16) & 0xFF, FColours.FocusB);
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

TColor TCustomKelGrid::GetCellBackColor(Integer ARow, Integer ACol) const {
  if (ErrorRowCol(ARow, ACol)) return GetColor();
  if (const TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol)) return cell->GetBackColor();
  const TKelColumn* column = Columns(ACol);
  return column ? column->GetBackColor() : GetColor();
}

namespace {
Integer RowTypeOf(const TCustomKelGrid* g, Integer Row) {
  return Row >= 0 && Row < static_cast<Integer>(g->GetRowHeights().size()) ? g->GetRowHeights()[Row].RowType : 0;
}
}  // namespace

TColor TCustomKelGrid::GetCellDrawColor(TCellInfo* Cell) {
  if (Cell == nullptr) return GetCanvas()->GetBrush()->GetColor();
  const Integer row = Cell->GetRow(), col = Cell->GetCol();
  TColor c = Cell->GetBackColor();
  if (FOnDrawCellColor && RowKindTraits(RowTypeOf(this, row)).Data) FOnDrawCellColor(this, row, col, c);
  if (FOnGetCellData) {
    // The second scratch record: a cell paint keeps its own overrides in
    // the paint record meanwhile.
    FRenderCaches.TempCellData()->Init();
    FOnGetCellData(this, row, col, FRenderCaches.TempCellData());
    if (FRenderCaches.TempCellData()->TestSet(cdBackColor)) c = FRenderCaches.TempCellData()->GetBackColor();
  }
  return c;
}

namespace {

// The colour of a neighbour position for an edge without a grid line:
// a cell object (its block's origin when covered) paints in its draw
// colour, an empty position in its stored colour with OnDrawCellColor's
// say. Answers false outside the grid.
bool NeighbourColor(TCustomKelGrid* g, Integer Row, Integer Col, TColor& Color) {
  if (g->ErrorRowCol(Row, Col)) return false;
  if (TCellInfo* cell = g->GetCellList()->Get(Row * g->GetCols() + Col)) {
    if (!cell->GetNeedDraw()) {
      if (TCellInfo* origin = g->ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())
                                  ? nullptr
                                  : g->GetCellList()->Get(cell->GetMergeRow() * g->GetCols() + cell->GetMergeCol()))
        cell = origin;
    }
    Color = g->GetCellDrawColor(cell);
    return true;
  }
  Color = g->GetCellBackColor(Row, Col);
  if (g->GetOnDrawCellColor() && RowKindTraits(RowTypeOf(g, Row)).Data) g->GetOnDrawCellColor()(g, Row, Col, Color);
  return true;
}

struct TPenState {
  TColor Color;
  TPenStyle Style;
  Integer Width;
  static TPenState Of(TPen* p) { return {p->GetColor(), p->GetStyle(), p->GetWidth()}; }
};

struct TSideLook {
  Boolean Line = true, Frame = false;
  TColor FrameColor = 0;
  TPenStyle FrameStyle = psSolid;
  Integer FrameWidth = 1;
};

// Overrides what the painting scratch record assigns.
void ApplyCellData(const TCellData* d, Integer Side, TSideLook& s) {
  if (d == nullptr) return;
  switch (Side) {
    case 1:
      if (d->TestSet(cdLeftLine)) s.Line = d->GetLeftLine();
      if (d->TestSet(cdLeftFrame)) s.Frame = d->GetLeftFrame();
      if (d->TestSet(cdLeftFrameColor)) s.FrameColor = d->GetLeftFrameColor();
      if (d->TestSet(cdLeftFrameStyle)) s.FrameStyle = d->GetLeftFrameStyle();
      if (d->TestSet(cdLeftFrameWidth)) s.FrameWidth = d->GetLeftFrameWidth();
      break;
    case 2:
      if (d->TestSet(cdTopLine)) s.Line = d->GetTopLine();
      if (d->TestSet(cdTopFrame)) s.Frame = d->GetTopFrame();
      if (d->TestSet(cdTopFrameColor)) s.FrameColor = d->GetTopFrameColor();
      if (d->TestSet(cdTopFrameStyle)) s.FrameStyle = d->GetTopFrameStyle();
      if (d->TestSet(cdTopFrameWidth)) s.FrameWidth = d->GetTopFrameWidth();
      break;
    case 3:
      if (d->TestSet(cdRightLine)) s.Line = d->GetRightLine();
      if (d->TestSet(cdRightFrame)) s.Frame = d->GetRightFrame();
      if (d->TestSet(cdRightFrameColor)) s.FrameColor = d->GetRightFrameColor();
      if (d->TestSet(cdRightFrameStyle)) s.FrameStyle = d->GetRightFrameStyle();
      if (d->TestSet(cdRightFrameWidth)) s.FrameWidth = d->GetRightFrameWidth();
      break;
    default:
      if (d->TestSet(cdBottomLine)) s.Line = d->GetBottomLine();
      if (d->TestSet(cdBottomFrame)) s.Frame = d->GetBottomFrame();
      if (d->TestSet(cdBottomFrameColor)) s.FrameColor = d->GetBottomFrameColor();
      if (d->TestSet(cdBottomFrameStyle)) s.FrameStyle = d->GetBottomFrameStyle();
      if (d->TestSet(cdBottomFrameWidth)) s.FrameWidth = d->GetBottomFrameWidth();
      break;
  }
}

TSideLook CellSideLook(const TCellInfo* c, Integer Side) {
  TSideLook s;
  if (c == nullptr) return s;
  switch (Side) {
    case 1: s = {c->GetLeftLine(), c->GetLeftFrame(), c->GetLeftFrameColor(), c->GetLeftFrameStyle(), c->GetLeftFrameWidth()}; break;
    case 2: s = {c->GetTopLine(), c->GetTopFrame(), c->GetTopFrameColor(), c->GetTopFrameStyle(), c->GetTopFrameWidth()}; break;
    case 3:
      s = {c->GetRightLine(), c->GetRightFrame(), c->GetRightFrameColor(), c->GetRightFrameStyle(), c->GetRightFrameWidth()};
      break;
    default:
      s = {c->GetBottomLine(), c->GetBottomFrame(), c->GetBottomFrameColor(), c->GetBottomFrameStyle(),
           c->GetBottomFrameWidth()};
      break;
  }
  return s;
}

// A record with no assigned attribute says nothing.
const TCellData* AssignedOnly(const TCellData* d) {
  return d != nullptr && (d->GetAssignedLow() != 0 || d->GetAssignedHigh() != 0) ? d : nullptr;
}

// The look of a frame: its colour (tinted inside a selection), style and
// width; a clear frame is drawn as a solid grid-line-coloured line. A width
// below 0 counts as 0, as the pen takes it.
void FramePen(TCustomKelGrid* g, TPenState& pen, const TSideLook& s, Boolean OnlyDrawText, Boolean Selected) {
  if (!OnlyDrawText) pen.Color = Selected ? g->GetTransColor(s.FrameColor) : s.FrameColor;
  pen.Style = s.FrameStyle;
  pen.Width = std::max<Integer>(s.FrameWidth, 0);
  if (s.FrameStyle == psClear) {
    pen.Style = psSolid;
    pen.Color = g->GetLineColor();
  }
}

// The working line of a side of R.
void SideLine(const TRect& R, Integer Side, TPoint& P1, TPoint& P2) {
  switch (Side) {
    case 1: P1 = {R.Left, R.Top}; P2 = {R.Left, R.Bottom}; break;
    case 2: P1 = {R.Left, R.Top}; P2 = {R.Right, R.Top}; break;
    case 3: P1 = {R.Right, R.Top}; P2 = {R.Right, R.Bottom}; break;
    default: P1 = {R.Left, R.Bottom}; P2 = {R.Right, R.Bottom}; break;
  }
}

// Moves the line's ends by the corner offsets of (Row, Col); Abs1/Abs2
// receive their sizes. Known, when given, holds all four sides' offsets.
void ApplyOffsets(TCustomKelGrid* g, Integer Row, Integer Col, TCellData* d, const paint::TSideOffsets* Known,
                  Integer Side, TPoint& P1, TPoint& P2, Integer& Abs1, Integer& Abs2) {
  if (Side < 1 || Side > 4) Side = 4;
  Integer o1 = 0, o2 = 0;
  if (Known != nullptr) {
    o1 = Known->First[Side];
    o2 = Known->Last[Side];
  } else if (Side == 1) {
    o1 = g->LeftLine_TopOff(Row, Col, d);
    o2 = g->LeftLine_BottomOff(Row, Col, d);
  } else if (Side == 2) {
    o1 = g->TopLine_LeftOff(Row, Col, d);
    o2 = g->TopLine_RightOff(Row, Col, d);
  } else if (Side == 3) {
    o1 = g->RightLine_TopOff(Row, Col, d);
    o2 = g->RightLine_BottomOff(Row, Col, d);
  } else {
    o1 = g->BottomLine_LeftOff(Row, Col, d);
    o2 = g->BottomLine_RightOff(Row, Col, d);
  }
  if (Side == 1 || Side == 3) {
    P1.Y += o1;
    P2.Y += o2;
  } else {
    P1.X += o1;
    P2.X += o2;
  }
  Abs1 = std::abs(o1);
  Abs2 = std::abs(o2);
}

// Where two heavy lines meet, the pixel diagonally inside the corner takes
// the corner's colour. Abs[side][end] are the sizes of the line-end offsets.
void TouchUpCorners(TCanvas* Canvas, const TRect& R, const Integer Abs[5][2]) {
  auto fill = [Canvas](Integer X, Integer Y, Integer ToX, Integer ToY) {
    paint::TTouchUpPass::TouchUp(Canvas, TPoint{X, Y}, TPoint{ToX, ToY});
  };
  if (Abs[1][0] >= 2 && Abs[2][0] >= 2) fill(R.Left, R.Top, R.Left + 1, R.Top + 1);
  if (Abs[3][0] >= 2 && Abs[2][1] >= 2) fill(R.Right, R.Top, R.Right - 1, R.Top + 1);
  if (Abs[3][1] >= 2 && Abs[4][1] >= 2) fill(R.Right, R.Bottom, R.Right - 1, R.Bottom - 1);
  if (Abs[1][1] >= 2 && Abs[4][0] >= 2) fill(R.Left, R.Bottom, R.Left + 1, R.Bottom - 1);
}

}  // namespace

// ---- one edge line

namespace {
// The square-capped pens of the edge lines, kept from cell to cell: a sheet
// draws its lines with a handful of pens, and making one per edge cost more
// than the line. The few kept last are reused; the oldest makes room.
HPEN EdgePen(DWORD Style, DWORD Width, COLORREF Color) {
  struct TKept {
    DWORD Style = 0, Width = 0;
    COLORREF Color = 0;
    HPEN Pen = nullptr;
  };
  static TKept kept[8];
  static size_t next = 0;
  for (const TKept& k : kept)
    if (k.Pen && k.Style == Style && k.Width == Width && k.Color == Color) return k.Pen;
  LOGBRUSH lb{BS_SOLID, Color, 0};
  HPEN pen = ExtCreatePen(Style, Width, &lb, 0, nullptr);
  if (!pen) return nullptr;
  TKept& slot = kept[next];
  next = (next + 1) % std::size(kept);
  if (slot.Pen) DeleteObject(slot.Pen);
  slot = TKept{Style, Width, Color, pen};
  return pen;
}
}  // namespace

// A frame taken off an outer edge of the sheet leaves its outer half in the
// band just outside the cells; a line of the sheet's colour, three pixels
// wide, covers it.
void TCustomKelGrid::DrawSheetEdge(const TPoint& From, const TPoint& To) {
  if (!HandleAllocated()) return;
  TCanvas* canvas = GetCanvas();
  TPen* pen = canvas->GetPen();
  pen->SetStyle(psSolid);
  pen->SetColor(GetColor());
  pen->SetWidth(3);
  LineTo(canvas, From, To, 0);
  pen->SetWidth(1);
}

namespace {
bool BrokenStyle(TPenStyle Style) { return Style != psSolid && Style != psClear && Style != psInsideFrame; }

// An edge line from P1 to P2 in the look Pen gives, drawn with a pen of its
// own; the canvas pen is left as it is. The frame painters work out each
// side's look apart, so no pen changes (and no pen handles come and go)
// from side to side and cell to cell.
void StrokeEdge(TCanvas* Canvas, const TPoint& P1, const TPoint& P2, Integer Side, const TPenState& Pen) {
  const Integer w = Pen.Width;
  const TColor color = Pen.Color;
  const TPenStyle style = Pen.Style;
  TPoint a = P1, b = P2;
  // Square caps reach half a width past each point: pull the points in.
  if (w > 1) {
    const Integer head = w / 2, tail = (w % 2 != 0) ? w / 2 : w / 2 - 1;
    if (Side == 1 || Side == 3) {
      a.Y += head;
      b.Y -= tail;
    } else if (Side == 2 || Side == 4) {
      a.X += head;
      b.X -= tail;
    }
  }
  // A one-pixel pen draws like a cosmetic one, which leaves out the end
  // point; the corner offsets count on a line that covers both its points,
  // as a square-capped wide line does. An axis-parallel line (or a single
  // point) is lengthened by that pixel; a slanted one gets it as a step of
  // its own, so its slope stays.
  TPoint end = b, tip = b;
  if (w <= 1) {
    const Integer dx = b.X - a.X, dy = b.Y - a.Y;
    auto sign = [](Integer v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    if (dx == 0 && dy == 0) {
      if (Side == 1 || Side == 3) ++end.Y;
      else ++end.X;
      tip = end;
    } else if (dx == 0 || dy == 0) {
      end = TPoint{b.X + sign(dx), b.Y + sign(dy)};
      tip = end;
    } else if (std::abs(dx) >= std::abs(dy)) {
      tip.X += sign(dx);
    } else {
      tip.Y += sign(dy);
    }
  }
  auto stroke = [&](TColor c, TPenStyle s) {
    if (w > 1 && a == b) {
      // A wide line pulled in to a single point is the square its caps make;
      // the DC draws nothing for a line without length.
      const TRect square{a.X - w / 2, a.Y - w / 2, a.X - w / 2 + w, a.Y - w / 2 + w};
      HBRUSH brush = CreateSolidBrush(ColorToRGB(c));
      Canvas->Changing();
      FillRect(Canvas->GetHandle(), &square, brush);
      DeleteObject(brush);
      Canvas->SetPenPos(b);
      Canvas->Changed();
      return;
    }
    HPEN geo = EdgePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | static_cast<DWORD>(s), static_cast<DWORD>(w < 1 ? 1 : w),
                       ColorToRGB(c));
    if (!geo) return;
    Canvas->Changing();
    // The gaps of a broken line keep what lies beneath (the white underlay),
    // not the background colour: the lines go on in the transparent mode.
    const TPoint points[3] = {a, end, tip};
    LinesWithPen(Canvas->GetHandle(), geo, points, tip != end ? 3 : 2);
    Canvas->SetPenPos(b);
    Canvas->Changed();
  };
  // A broken line shows white in its gaps, whatever lay beneath.
  if (BrokenStyle(style)) stroke(clWhite, psSolid);
  stroke(color, style);
}
}  // namespace

void TCustomKelGrid::LineTo(TCanvas* Canvas, const TPoint& P1, const TPoint& P2, Integer Side) {
  if (Canvas == nullptr) return;
  TPen* pen = Canvas->GetPen();
  const TPenState look = TPenState::Of(pen);
  // The white underlay of a broken line leaves the canvas pen white.
  if (BrokenStyle(look.Style)) pen->SetColor(clWhite);
  StrokeEdge(Canvas, P1, P2, Side, look);
}

// ---- a cell without a cell object

void TCustomKelGrid::RectangleEmptyCell(TCanvas* Canvas, const TRect& Rect, Integer ARow, Integer ACol,
                                        Boolean BottomLine, Boolean TopLine, Integer, Integer, Boolean,
                                        Boolean OnlyDrawText, Boolean Selected, Boolean, TColor) {
  if (Canvas == nullptr || Rect.IsEmpty()) return;
  const TPenState incoming = TPenState::Of(Canvas->GetPen());
  const TCellData* data = AssignedOnly(FRenderCaches.CellData());
  TCellInfo* own = ErrorRowCol(ARow, ACol) ? nullptr : FSheet.CellList()->Get(ARow * GetCols() + ACol);
  Integer abs[5][2] = {};
  bool shortenBottom = false;
  const paint::TSideOffsets offsets = paint::SideOffsets(this, ARow, ACol, FRenderCaches.CellData());
  for (Integer side = 1; side <= 4; ++side) {
    TSideLook s;  // a cell without an object: lines, no frames
    ApplyCellData(data, side, s);
    s.Frame = s.Frame && s.Line;
    TPoint p1, p2;
    SideLine(Rect, side, p1, p2);
    // Each side starts from the pen the cell came with.
    TPenState pen = incoming;
    if (s.Frame) FramePen(this, pen, s, OnlyDrawText, Selected);
    if (s.Line) {
      if ((side == 2 && !TopLine) || (side == 4 && !BottomLine)) {
        pen.Color = Canvas->GetBrush()->GetColor();
      } else if (OnlyDrawText) {
        pen.Color = clBlack;
      }
    } else if (Selected) {
      pen.Color = Canvas->GetBrush()->GetColor();
    } else {
      TColor c = 0;
      switch (side) {
        case 1: c = data && data->TestSet(cdBackColor) ? data->GetBackColor() : GetCellDrawColor(own); break;
        case 2: c = GetCellDrawColor(own); break;
        case 3:
          if (NeighbourColor(this, ARow, ACol + 1, c)) shortenBottom = true;
          else c = GetCellDrawColor(own);
          break;
        default:
          if (!NeighbourColor(this, ARow + 1, ACol, c)) c = GetCellDrawColor(own);
          break;
      }
      pen.Color = c;
    }
    ApplyOffsets(this, ARow, ACol, FRenderCaches.CellData(), &offsets, side, p1, p2, abs[side][0], abs[side][1]);
    if (side == 4 && shortenBottom) --p2.X;
    StrokeEdge(Canvas, p1, p2, side, pen);
  }
  TouchUpCorners(Canvas, Rect, abs);
}

// ---- a cell object and its merged block

void TCustomKelGrid::Rectangle(TCanvas* Canvas, const TRect& Rect, Integer Index, Integer OffX, Integer OffY, Boolean,
                               Boolean OnlyDrawText, Boolean Selected, Boolean UseColor, TColor Color) {
  TCellInfo* origin = FSheet.CellList() ? FSheet.CellList()->Get(Index) : nullptr;
  if (Canvas == nullptr || origin == nullptr || Rect.IsEmpty()) return;
  const TPenState incoming = TPenState::Of(Canvas->GetPen());
  const TCellData* data = AssignedOnly(FRenderCaches.CellData());
  const Integer row0 = origin->GetRow(), col0 = origin->GetCol();
  const Integer row1 = row0 + origin->GetRows() - 1, col1 = col0 + origin->GetCols() - 1;
  const bool ownCanvas = Canvas == GetCanvas();
  Integer abs[5][2] = {};
  bool first = true;
  for (Integer r = row0; r <= row1; ++r) {
    for (Integer c = col0; c <= col1; ++c) {
      if (ErrorRowCol(r, c)) continue;
      TCellInfo* cell = FSheet.CellList()->Get(r * GetCols() + c);
      TRect cr = cell ? cell->GetFR() : GetCellRect(r, c);
      cr = ownCanvas ? paint::Offset(cr, -int64_t{OffX}, -int64_t{OffY})
                     : paint::Offset(cr, -int64_t{OffX} - FMargins.Left(), -int64_t{OffY} - FMargins.Top());
      cr.Left = std::clamp(cr.Left, Rect.Left, Rect.Right);
      cr.Right = std::clamp(cr.Right, Rect.Left, Rect.Right);
      cr.Top = std::clamp(cr.Top, Rect.Top, Rect.Bottom);
      cr.Bottom = std::clamp(cr.Bottom, Rect.Top, Rect.Bottom);
      TCellData* offsetsData = first ? FRenderCaches.CellData() : nullptr;
      first = false;
      // A cell with all four sides on the outline (a plain cell) has its
      // corners decided at once.
      paint::TSideOffsets known;
      const bool whole = r == row0 && r == row1 && c == col0 && c == col1;
      if (whole) known = paint::SideOffsets(this, r, c, offsetsData);
      for (Integer side = 1; side <= 4; ++side) {
        const bool outline = (side == 1 && c == col0) || (side == 2 && r == row0) || (side == 3 && c == col1) ||
                             (side == 4 && r == row1);
        if (!outline) continue;
        TSideLook s = CellSideLook(cell, side);
        ApplyCellData(data, side, s);
        s.Frame = s.Frame && s.Line;
        TPoint p1, p2;
        SideLine(cr, side, p1, p2);
        // Each side starts from the pen the block came with.
        TPenState pen = incoming;
        if (s.Frame) FramePen(this, pen, s, OnlyDrawText, Selected);
        if (s.Line) {
          if (OnlyDrawText) pen.Color = clBlack;
        } else {
          pen.Width = 1;
          if (Selected || UseColor) {
            pen.Color = Color;
          } else if (side == 1 || side == 2) {
            TColor nc = 0;
            if (!NeighbourColor(this, side == 1 ? r : r - 1, side == 1 ? c - 1 : c, nc)) nc = GetCellDrawColor(cell);
            pen.Color = nc;
          } else {
            pen.Color = Canvas->GetBrush()->GetColor();
          }
        }
        Integer a1 = 0, a2 = 0;
        ApplyOffsets(this, r, c, offsetsData, whole ? &known : nullptr, side, p1, p2, a1, a2);
        // Remember the ends that reach the block's outer corners.
        if (side == 1 || side == 3) {
          if (r == row0) abs[side][0] = a1;
          if (r == row1) abs[side][1] = a2;
        } else {
          if (c == col0) abs[side][0] = a1;
          if (c == col1) abs[side][1] = a2;
        }
        StrokeEdge(Canvas, p1, p2, side, pen);
      }
    }
  }
  TouchUpCorners(Canvas, Rect, abs);
}

// ---- the edges a cell repainted on its own shares

namespace {
bool SameLook(const TSideLook& A, const TSideLook& B) {
  return A.Line == B.Line && A.Frame == B.Frame &&
         (!A.Frame || (A.FrameColor == B.FrameColor && A.FrameStyle == B.FrameStyle && A.FrameWidth == B.FrameWidth));
}

// The look all four sides of a position share, when they share one that
// draws a one-pixel solid line on each side (a grid line or a thin frame)
// and the position is a cell of its own (no merged block, no grouped
// column); false otherwise. Widest receives the width of its widest frame.
bool UniformThinLook(TCustomKelGrid* g, Integer Row, Integer Col, TSideLook& Look, Integer& Widest) {
  Widest = 1;
  const TCellInfo* cell = g->GetCellList()->Get(Row * g->GetCols() + Col);
  const TCellData* data = nullptr;
  if (g->GetOnGetCellData()) {
    TCellData* d = g->GetTempCellData();
    d->Init();
    g->GetOnGetCellData()(g, Row, Col, d);
    data = AssignedOnly(d);
  }
  bool uniform = true;
  for (Integer side = 1; side <= 4; ++side) {
    TSideLook s = CellSideLook(cell, side);
    ApplyCellData(data, side, s);
    s.Frame = s.Frame && s.Line;
    if (s.Frame) Widest = std::max(Widest, s.FrameWidth);
    if (!s.Line || (s.Frame && (s.FrameWidth != 1 || s.FrameStyle != psSolid))) uniform = false;
    if (side == 1) Look = s;
    else if (!SameLook(Look, s)) uniform = false;
  }
  const TKelColumn* column = g->Columns(Col);
  if (column == nullptr || column->GetColGrouped()) return false;
  if (cell && (!cell->GetNeedDraw() || cell->GetRows() > 1 || cell->GetCols() > 1)) return false;
  return uniform;
}
}  // namespace

// Cells share their edge lines, and a full paint draws row by row, left to
// right, so where two cells draw on the same pixels the later one shows. A
// cell painted on its own draws over the edges of the neighbours a full
// paint draws after it; each of them whose edges may differ from the cell's
// own is painted again, clipped to the cell's pixels, so that only its
// strokes over the shared edges come back. A neighbour that draws the same
// thin lines as the cell on all sides would draw what is there already.
void TCustomKelGrid::RepaintLaterNeighbourEdges(TCanvas* Canvas, Integer ARow, Integer ACol) {
  if (Canvas == nullptr || ErrorRowCol(ARow, ACol)) return;
  HDC dc = Canvas->GetHandle();
  if (!dc) return;
  Integer row0 = ARow, col0 = ACol;
  TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  if (cell && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
    row0 = cell->GetMergeRow();
    col0 = cell->GetMergeCol();
    cell = FSheet.CellList()->Get(row0 * GetCols() + col0);
  }
  const Integer row1 = row0 + (cell ? std::max<Integer>(cell->GetRows(), 1) - 1 : 0);
  const Integer col1 = col0 + (cell ? std::max<Integer>(cell->GetCols(), 1) - 1 : 0);
  // The focus cell's look lies over its neighbours' edges, as the full
  // paint draws it after all cells: it is left as its repaint drew it.
  const Integer focusRow = FView.Row(), focusCol = FView.Col();
  if (focusRow >= row0 && focusRow <= row1 &&
      (FOptions.Contains(kgoRowSelect) || (focusCol >= col0 && focusCol <= col1)))
    return;
  const TRect own = cell ? cell->GetRect() : GetCellRect(row0, col0);
  if (own.IsEmpty()) return;
  const Integer origin = row0 * GetCols() + col0;
  const Boolean ownSelected = cell ? cell->GetSelected() : Selected(row0, col0);
  TSideLook ownLook;
  Integer ownWidest = 1;
  const bool ownUniform = UniformThinLook(this, row0, col0, ownLook, ownWidest);
  // A wide frame of the cell reaches half its width out of the cell, where
  // the full paint covers it with the later neighbours' backgrounds.
  const Integer reach = std::clamp<Integer>(ownWidest / 2, 0, 8);
  Integer done[8] = {};
  size_t doneCount = 0;
  // Once one neighbour is painted again, every one a full paint draws after
  // it is too: their line ends at the shared corners go over its strokes.
  bool following = false;
  auto touchUp = [&](Integer Row, Integer Col) {
    if (ErrorRowCol(Row, Col)) return;
    TCellInfo* n = FSheet.CellList()->Get(Row * GetCols() + Col);
    if (n && !n->GetNeedDraw() && !ErrorRowCol(n->GetMergeRow(), n->GetMergeCol())) {
      Row = n->GetMergeRow();
      Col = n->GetMergeCol();
      n = FSheet.CellList()->Get(Row * GetCols() + Col);
    }
    // A merged block begun above (or to the left in the same row) is drawn
    // before the cell by a full paint as well.
    if (Row < row0 || (Row == row0 && Col < col0)) return;
    const Integer index = Row * GetCols() + Col;
    if (index == origin) return;
    for (size_t i = 0; i < doneCount; ++i)
      if (done[i] == index) return;
    if (doneCount < std::size(done)) done[doneCount++] = index;
    const Boolean selected = n ? n->GetSelected() : Selected(Row, Col);
    TSideLook look;
    Integer widest = 1;
    if (!following && ownUniform && selected == ownSelected && UniformThinLook(this, Row, Col, look, widest) &&
        SameLook(look, ownLook))
      return;
    following = true;
    // The current cell keeps its focus look, which only its own repaint
    // puts back whole.
    if (Row == FView.Row() && Col == FView.Col()) return;
    paint::TSavedClip clip(dc);
    // The cell's pixels reach its right and bottom grid lines.
    IntersectClipRect(dc, own.Left - reach, own.Top - reach, own.Right + 1 + reach, own.Bottom + 1 + reach);
    if (n) UpdateCell(Canvas, n, 0, 0, false, false);
    else UpdateEmptyCell(Canvas, Row, Col, 0, 0, selected, false);
  };
  // In the order of the full paint.
  for (Integer r = row0; r <= row1; ++r) {
    if (r > row0) touchUp(r, col0 - 1);
    touchUp(r, col1 + 1);
  }
  for (Integer c = col0 - 1; c <= col1 + 1; ++c) touchUp(row1 + 1, c);
}

// ---- grid lines as printed

namespace {
// The row record of a grouped row of a grouped column, else nil.
const TRowInfo* GroupedRowInfo(const TCustomKelGrid* g, Integer Row, Integer Col) {
  const TKelColumn* c = g->Columns(Col);
  if (c == nullptr || !c->GetColGrouped()) return nullptr;
  if (Row < g->GetGroupHeaderRow() || Row > g->GetGroupFooterRow()) return nullptr;
  if (Row < 0 || Row >= static_cast<Integer>(g->GetRowHeights().size())) return nullptr;
  return &g->GetRowHeights()[Row];
}
}  // namespace

Boolean TCustomKelGrid::GetCellTopLine(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return true;
  if (const TRowInfo* ri = GroupedRowInfo(this, ARow, ACol)) {
    const Integer gc = ri->GroupedCol - 1;
    if (!LevelSpanCovers(RowKindTraits(*ri).TopLine, ACol, gc)) return false;
  }
  const TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  Boolean line = cell ? cell->GetTopLine() : true;
  if (FOnGetCellData) {
    FRenderCaches.TempCellData()->Init();
    FOnGetCellData(this, ARow, ACol, FRenderCaches.TempCellData());
    if (FRenderCaches.TempCellData()->TestSet(cdTopLine)) line = FRenderCaches.TempCellData()->GetTopLine();
  }
  return line;
}

Boolean TCustomKelGrid::GetCellBottomLine(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return true;
  if (const TRowInfo* ri = GroupedRowInfo(this, ARow, ACol); ri && !(ri->Reserved > 0 && ri->Reserved - 1 <= ACol)) {
    const Integer gc = ri->GroupedCol - 1;
    if (!LevelSpanCovers(RowKindTraits(*ri).BottomLine, ACol, gc, (ri->State & 1) == 0)) return false;
  }
  const TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  Boolean line = cell ? cell->GetBottomLine() : true;
  if (FOnGetCellData) {
    FRenderCaches.TempCellData()->Init();
    FOnGetCellData(this, ARow, ACol, FRenderCaches.TempCellData());
    if (FRenderCaches.TempCellData()->TestSet(cdBottomLine)) line = FRenderCaches.TempCellData()->GetBottomLine();
  }
  return line;
}

}  // namespace kelbox
