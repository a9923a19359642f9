// The edges of printed cells: grid lines, the cells' own frames, and the
// erase lines that paint a side without a grid line in a background
// colour. Each side is its own segment, trimmed where it meets the others
// so that the widest line runs through each corner.
#include <algorithm>

#include "print/KelPrint.h"

namespace kelbox {

namespace {
// The origin of the merged block covering Cell, or Cell itself.
TCellInfo* FrameBlockOrigin(TCustomKelGrid* Grid, TCellInfo* Cell) {
  // A cell that is not drawn itself is covered by a merged block, and its merge row and column
  // lead to the block's origin. Null passes straight through.
  if (!Cell || Cell->GetNeedDraw()) return Cell;
  const Integer row = Cell->GetMergeRow(), col = Cell->GetMergeCol();
  // The result is null when the origin has no cell object. DrawCellFrame then draws nothing, while
  // the colour lookups fall back to the cell they started from.
  return Grid->PeekCell(row, col) ? Grid->Cells(row, col) : nullptr;
}

// Dx and Dy are subtracted, so a Left of 500 with a Dx of 480 becomes 20. The difference is taken
// in 64 bits and held to the 32-bit range, so far-off rectangles cannot wrap round.
TRect FrameShifted(const TRect& R, Integer Dx, Integer Dy) {
  return TRect{SaturateInt32(int64_t{R.Left} - Dx), SaturateInt32(int64_t{R.Top} - Dy),
               SaturateInt32(int64_t{R.Right} - Dx), SaturateInt32(int64_t{R.Bottom} - Dy)};
}
}  // namespace

// ---- the two entry points of the frame pass

Boolean TKelPrint::BeginCellFrame(TCanvas* Canvas, Integer Row, Integer Col, TColor Background, Boolean Mono) {
  // DrawFrameSides counts on this pen: a plain grid line sets no width or style of its own, and
  // takes its colour from here unless printing is Mono.
  TPen* pen = Canvas->GetPen();
  TBrush* brush = Canvas->GetBrush();
  brush->SetStyle(bsSolid);
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  pen->SetColor(Mono ? clBlack : FKelGrid->GetLineColor());
  pen->SetWidth(1);
  // RectangleEmptyCell reads this colour back from the brush for sides whose line the grid hides,
  // so it must be set before the sides are drawn.
  brush->SetColor(Mono ? clWhite : Background);
  // A printable raised cell shows its face in place of edges.
  return !(CellCtl3D(Row, Col, FCellData.get()) && !Mono && CellPrintable(Row, Col, FCellData.get()));
}

// A covered cell is exchanged for its block's origin first, so passing any cell of a block draws
// the outline of the whole block with the origin's data and background.
void TKelPrint::DrawCellFrame(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                              Integer DestTop, double ScaleX, double ScaleY, Boolean Mono) {
  if (!Canvas || !FKelGrid) return;
  Cell = FrameBlockOrigin(FKelGrid, Cell);
  if (!Cell) return;
  const Integer row = Cell->GetRow(), col = Cell->GetCol();
  // FCellData must hold the origin's data before the calls below: BeginCellFrame tests it for a
  // raised face, and Rectangle hands it on as the line data.
  FillCellData(FCellData.get(), row, col);
  TColor background = Cell->GetBackColor();
  // The handler starts from the cell's own colour, and a back colour present in the cell data then
  // replaces whatever the handler chose.
  if (FKelGrid->GetOnDrawCellColor()) FKelGrid->GetOnDrawCellColor()(FKelGrid, row, col, background);
  if (FCellData->TestSet(cdBackColor)) background = FCellData->GetBackColor();
  if (!BeginCellFrame(Canvas, row, col, background, Mono)) return;
  Rectangle(Canvas, Cell->GetPrintRect(), row, col, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
}

void TKelPrint::DrawEmptyCellFrame(TCanvas* Canvas, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop,
                                   Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY, Boolean Mono) {
  // ErrorRowCol is also true when there is no grid, so FKelGrid can be used below without a test
  // of its own.
  if (!Canvas || ErrorRowCol(Row, Col)) return;
  FillCellData(FCellData.get(), Row, Col);
  const TRect rect = FKelGrid->GetCellPrintRect(Row, Col);
  TColor background = CellBackColor(Row, Col, FCellData.get());
  if (FKelGrid->GetOnDrawCellColor()) FKelGrid->GetOnDrawCellColor()(FKelGrid, Row, Col, background);
  const Boolean bottomLine = FKelGrid->GetCellBottomLine(Row, Col);
  const Boolean topLine = FKelGrid->GetCellTopLine(Row, Col);
  if (!BeginCellFrame(Canvas, Row, Col, background, Mono)) return;
  RectangleEmptyCell(Canvas, rect, Row, Col, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono, topLine,
                     bottomLine);
}

// ---- the edges of a cell or a merged block

void TKelPrint::Rectangle(TCanvas* Canvas, const TRect& Rect, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop,
                          Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY, Boolean Mono) {
  // With grid-line printing off neither grid lines nor frames print.
  if (!Canvas || !FDrawGridLine || Rect.IsEmpty() || ErrorRowCol(Row, Col)) return;
  // Coordinates are now relative to the source origin but still in print pixels; the scale and the
  // destination offset are applied later, in LineTo.
  const TRect outer = FrameShifted(Rect, SrcLeft, SrcTop);
  Integer r0 = Row, c0 = Col, lastRow = Row, lastCol = Col;
  // A position without a cell object keeps the one-cell range set above.
  if (TCellInfo* origin = CellObject(Row, Col)) {
    r0 = origin->GetRow();
    c0 = origin->GetCol();
    // The block as far as the grid reaches.
    lastRow = static_cast<Integer>(std::min<int64_t>(int64_t{r0} + origin->GetRows() - 1, FKelGrid->GetRows() - 1));
    // A block at column 8 that spans 5 columns of a 10-column grid gives min(12, 9) = 9, so no
    // column off the grid is visited.
    lastCol = static_cast<Integer>(std::min<int64_t>(int64_t{c0} + origin->GetCols() - 1, FKelGrid->GetCols() - 1));
  }
  const Boolean titleAbove = FKelGrid->GetGridType() == gtGrid && FKelGrid->GetTitleHeight() != 0;
  // Each covered cell on the block's border draws the piece of the outline
  // along its own row or column, with its own attributes and corners.
  for (Integer r = r0; r <= lastRow; ++r) {
    for (Integer c = c0; c <= lastCol; ++c) {
      // Cells strictly inside the block touch no outline: of a 3 by 3 block only the middle one is
      // skipped.
      if (r != r0 && r != lastRow && c != c0 && c != lastCol) continue;
      TRect cr = FrameShifted(FKelGrid->GetCellPrintRect(r, c), SrcLeft, SrcTop);
      // No piece may reach past the block's own rectangle, so a covered cell that sticks out of it
      // is cut back to the block's edge.
      cr.Left = std::clamp(cr.Left, outer.Left, outer.Right);
      cr.Right = std::clamp(cr.Right, outer.Left, outer.Right);
      cr.Top = std::clamp(cr.Top, outer.Top, outer.Bottom);
      cr.Bottom = std::clamp(cr.Bottom, outer.Top, outer.Bottom);
      TFrameSides s;
      s.Row = r;
      s.Col = c;
      // Whether a line shows is decided with the origin's data for every covered cell, while
      // DrawFrameSides asks for the frame attributes of each cell separately.
      s.LineData = FCellData.get();
      // FCellData describes the origin alone. The other cells pass null, which makes FrameCorner
      // ask the grid's handler, if there is one, for their own data.
      TPrintCellData* corners = r == r0 && c == c0 ? FCellData.get() : nullptr;
      for (auto& d : s.CornerData) d = corners;
      // In a 2 by 2 block at row 3, column 4, the cell at row 3, column 5 draws its top and right
      // sides only.
      s.Draw[0] = c == c0;
      s.Draw[1] = r == r0 && !(titleAbove && r == 0);
      s.Draw[2] = c == lastCol;
      s.Draw[3] = r == lastRow;
      s.Place(cr, outer.Left, outer.Top, outer.Right, outer.Bottom);
      // A side without a line is painted over: left and top in the neighbour's colour, right and
      // bottom in the block's own.
      s.Erase[0] = feLeft;
      s.Erase[1] = feTop;
      s.Erase[2] = s.Erase[3] = feOwnBlock;
      s.EraseWidthOne = true;
      DrawFrameSides(Canvas, s, DestLeft, DestTop, ScaleX, ScaleY, Mono);
    }
  }
}

void TKelPrint::RectangleEmptyCell(TCanvas* Canvas, const TRect& Rect, Integer Row, Integer Col, Integer SrcLeft,
                                   Integer SrcTop, Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY,
                                   Boolean Mono, Boolean TopLine, Boolean BottomLine) {
  if (!Canvas || !FDrawGridLine || Rect.IsEmpty() || ErrorRowCol(Row, Col)) return;
  const TRect outer = FrameShifted(Rect, SrcLeft, SrcTop);
  const TRect cr = FrameShifted(FKelGrid->GetCellPrintRect(Row, Col), SrcLeft, SrcTop);
  TFrameSides s;
  s.Row = Row;
  s.Col = Col;
  s.LineData = FCellData.get();
  // Only the left and top sides get the filled data for their corners; the right and bottom sides
  // keep the default of TFrameSides.
  s.CornerData[0] = s.CornerData[1] = FCellData.get();
  s.Draw[0] = s.Draw[2] = s.Draw[3] = true;
  s.Draw[1] = !(FKelGrid->GetGridType() == gtGrid && FKelGrid->GetTitleHeight() != 0 && Row == 0);
  s.Place(cr, outer.Left, outer.Top, cr.Right, cr.Bottom);
  s.Erase[0] = feOwnData;
  s.Erase[1] = feOwn;
  s.Erase[2] = feRight;
  s.Erase[3] = feBottom;
  // Where the grid shows no line above or below, the side takes the
  // cell's background, frame or not.
  const TColor brush = Canvas->GetBrush()->GetColor();
  // A forced colour replaces even a frame's colour, but the frame's width and style stay.
  if (!TopLine) s.Forced[1] = brush;
  if (!BottomLine) s.Forced[3] = brush;
  DrawFrameSides(Canvas, s, DestLeft, DestTop, ScaleX, ScaleY, Mono);
}

// ---- one cell's sides

void TKelPrint::DrawFrameSides(TCanvas* Canvas, const TFrameSides& Sides, Integer DestLeft, Integer DestTop,
                               double ScaleX, double ScaleY, Boolean Mono) {
  const Integer row = Sides.Row, col = Sides.Col;
  TPen* pen = Canvas->GetPen();
  TPen saved;
  saved.Assign(*pen);
  TPrintCellData* lines = Sides.LineData;
  // The handler's data of the cell itself, asked once for every attribute
  // of its four frames.
  TPrintCellData* own = FKelGrid->GetOnGetCellData() ? FillCellData(FFrameCellData.get(), row, col) : nullptr;
  // These flags come from the line data passed in. The cell's own data was filled into
  // FFrameCellData, a separate buffer, so FCellData, which the line and corner data may point to,
  // is left as it was.
  const Boolean edge[4] = {CellLeftLine(row, col, lines), CellTopLine(row, col, lines), CellRightLine(row, col, lines),
                           CellBottomLine(row, col, lines)};
  // Side numbers run one ahead of the array index: 1 left, 2 top, 3 right, 4 bottom. LineTo relies
  // on the same numbers to tell vertical sides from horizontal ones.
  for (Integer i = 0; i < 4; ++i) {
    if (!Sides.Draw[i]) continue;
    const Integer side = i + 1;
    Boolean frame = false;
    // A frame counts only where the side has its line; with the line off, the side is erased even
    // if a frame is set.
    if (edge[i]) {
      switch (side) {
        case 1: frame = CellLeftFrame(row, col, own); break;
        case 2: frame = CellTopFrame(row, col, own); break;
        case 3: frame = CellRightFrame(row, col, own); break;
        default: frame = CellBottomFrame(row, col, own); break;
      }
    }
    const Integer width = pen->GetWidth();
    if (frame) {
      TColor color = 0;
      TPenStyle style = psSolid;
      Integer frameWidth = 1;
      switch (side) {
        case 1:
          color = CellLeftFrameColor(row, col, own);
          style = CellLeftFrameStyle(row, col, own);
          frameWidth = CellLeftFrameWidth(row, col, own);
          break;
        case 2:
          color = CellTopFrameColor(row, col, own);
          style = CellTopFrameStyle(row, col, own);
          frameWidth = CellTopFrameWidth(row, col, own);
          break;
        case 3:
          color = CellRightFrameColor(row, col, own);
          style = CellRightFrameStyle(row, col, own);
          frameWidth = CellRightFrameWidth(row, col, own);
          break;
        default:
          color = CellBottomFrameColor(row, col, own);
          style = CellBottomFrameStyle(row, col, own);
          frameWidth = CellBottomFrameWidth(row, col, own);
          break;
      }
      // In Mono the frame's colour is ignored and the pen keeps the black that BeginCellFrame gave
      // it.
      if (!Mono) pen->SetColor(color);
      pen->SetStyle(style);
      pen->SetWidth(frameWidth);
      // A frame set to no style still prints, as a solid grid-coloured line.
      if (style == psClear) {
        pen->SetStyle(psSolid);
        pen->SetColor(Mono ? clBlack : FKelGrid->GetLineColor());
      }
    } else if (!edge[i]) {
      pen->SetColor(FrameEraseColor(Sides.Erase[i], row, col, Mono));
      if (Sides.EraseWidthOne) pen->SetWidth(1);
    } else if (Mono) {
      pen->SetColor(clBlack);
    }
    // This comes after the frame, erase and grid-line choices so that it overrides all of them.
    if (Sides.Forced[i]) pen->SetColor(*Sides.Forced[i]);
    // The offsets move the two ends along the line, in device pixels. Where the crossing line is 3
    // device pixels thick, a left side that wins its top corner starts 1 pixel earlier (-(3 / 2) =
    // -1), and one that loses starts 2 pixels later ((3 + 1) / 2 = 2).
    TPrintCellData* d = Sides.CornerData[i];
    Integer off1 = 0, off2 = 0;
    switch (side) {
      case 1:
        off1 = LeftLine_TopOff(row, col, d, ScaleY);
        off2 = LeftLine_BottomOff(row, col, d, ScaleY);
        break;
      case 2:
        off1 = TopLine_LeftOff(row, col, d, ScaleX);
        off2 = TopLine_RightOff(row, col, d, ScaleX);
        break;
      case 3:
        off1 = RightLine_TopOff(row, col, d, ScaleY);
        off2 = RightLine_BottomOff(row, col, d, ScaleY);
        break;
      default:
        off1 = BottomLine_LeftOff(row, col, d, ScaleX);
        off2 = BottomLine_RightOff(row, col, d, ScaleX);
        break;
    }
    const bool vertical = side == 1 || side == 3;
    LineTo(Canvas, Sides.P1[i], Sides.P2[i], side, DestLeft, DestTop, ScaleX, ScaleY, vertical ? 0 : off1,
           vertical ? off1 : 0, vertical ? 0 : off2, vertical ? off2 : 0);
    // Each side must start from the pen as it came in, or a grid line after a coloured, wide frame
    // would print with that frame's colour and width.
    pen->SetColor(saved.GetColor());
    pen->SetWidth(width);
    pen->SetStyle(saved.GetStyle());
  }
  pen->Assign(saved);
}

// ---- erase colours

TColor TKelPrint::NeighbourDrawColor(TCellInfo* Cell, Integer Index, Integer Row, Integer Col) {
  // Row and Col are the cell asking, not the neighbour. A covered neighbour answers with its
  // origin's colour, or with its own if the origin has no object.
  if (Cell) {
    if (TCellInfo* origin = FrameBlockOrigin(FKelGrid, Cell)) Cell = origin;
    return GetCellDrawColor(Cell->GetRow(), Cell->GetCol(), nullptr);
  }
  // A negative index means the neighbour lies off the grid, so the asking cell's own colour is
  // used.
  if (Index < 0) return GetCellDrawColor(Row, Col, nullptr);
  const Integer row = GetRowByIndex(Index), col = GetColByIndex(Index);
  TColor color = FKelGrid->GetCellBackColor(row, col);
  Integer state = 0, group = 0;
  if (FKelGrid->GetOnDrawCellColor() && FKelGrid->RowType(row, state, group) == 0)
    FKelGrid->GetOnDrawCellColor()(FKelGrid, row, col, color);
  // The neighbour's data goes into FTempCellData, as FCellData still serves the cell being drawn.
  // Its back colour has the last word.
  if (FKelGrid->GetOnGetCellData() && FillCellData(FTempCellData.get(), row, col)->TestSet(cdBackColor))
    color = FTempCellData->GetBackColor();
  return color;
}

TColor TKelPrint::FrameEraseColor(TFrameErase Erase, Integer Row, Integer Col, Boolean Mono) {
  // Black-and-white printing leaves every background white.
  if (Mono) return clWhite;
  switch (Erase) {
    case feOwn: return GetCellDrawColor(Row, Col, nullptr);
    // This relies on FCellData still holding the data of this very cell, as DrawEmptyCellFrame
    // filled it.
    case feOwnData: return GetCellDrawColor(Row, Col, FCellData.get());
    case feOwnBlock: {
      TCellInfo* origin = FrameBlockOrigin(FKelGrid, CellObject(Row, Col));
      return origin ? GetCellDrawColor(origin->GetRow(), origin->GetCol(), nullptr)
                    : GetCellDrawColor(Row, Col, nullptr);
    }
    // The cell pointer is null both off the grid and for a position without an object; the index
    // passed with it tells the two apart.
    case feLeft: return NeighbourDrawColor(GetLeftCell(Row, Col), LeftCellIndex(Row, Col), Row, Col);
    case feTop: return NeighbourDrawColor(GetTopCell(Row, Col), TopCellIndex(Row, Col), Row, Col);
    case feRight: return NeighbourDrawColor(GetRightCell(Row, Col), RightCellIndex(Row, Col), Row, Col);
    default: return NeighbourDrawColor(GetBottomCell(Row, Col), BottomCellIndex(Row, Col), Row, Col);
  }
}

}  // namespace kelbox
