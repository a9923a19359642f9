// The edge setters of a cell. The right edge of a cell and the left edge of
// the cell to its right are one border, stored twice (once in each record),
// so every edge setter writes its value along that side of the cell's block
// and onto the neighbours across it. A neighbour without an object is only
// created when the value differs from what such a cell shows anyway.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRecSides.h"
#include "grid/cellmodel/StoredEnums.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {

using namespace cellsides;
using TEdgeKind = TEdgeAttr;

// What a cell without a record shows for each kind of edge attribute.
int64_t NoRecordValue(TEdgeKind K) { return K == eaLine || K == eaWidth ? 1 : 0; }

// The cell object in slot Index, created (without a record) when empty.
TCellInfo* CellAtIndex(TCustomKelGrid* g, Integer Index) {
  TCellInfo* cell = g->GetCellList()->Get(Index);
  if (cell == nullptr) {
    cell = new TCellInfo(g, g->GetRowByIndex(Index), g->GetColByIndex(Index));
    g->GetCellList()->Put(Index, cell);
  }
  return cell;
}

// Gives the cell a record and the value on that side; a record that holds
// it already is not written (a shared one stays shared).
void StoreEdge(TCellInfo* Cell, TSide S, TEdgeKind K, int64_t Value) {
  Cell->CheckNil();
  if (ReadEdge(*Cell->Rec(), S, K) != Value) WriteEdge(*Cell->FData(), S, K, Value);
}

// Raw is the value as passed (widths before clamping): it decides whether a
// neighbour without an object needs one.
void SetEdge(TCellInfo* Self, TSide S, TEdgeKind K, int64_t Raw) {
  TCustomKelGrid* g = Self->GetOwner();
  Self->CheckNil();
  int64_t value = Raw;
  if (K == eaWidth) value = Raw < 1 ? 1 : (Raw > 3 ? 3 : Raw);
  if (K == eaLine || K == eaFrame) value = value != 0;

  const TSideFields& f = kSides[S];
  const int64_t old = ReadEdge(*Self->Rec(), S, K);
  if (old != value) {
    TCellRec* rec = Self->FData();
    // A wide frame taken away leaves paint outside the cell: mark that edge
    // so the strip beyond it is repainted once.
    if (K == eaLine || K == eaFrame) {
      rec->SetFlag(f.Mark, rec->GetFlag(f.Line) && rec->GetFlag(f.Frame) && rec->GetByte(f.Width) == 3);
    } else if (K == eaWidth) {
      const int64_t limit = (S == sdLeft || S == sdTop) ? 2 : 3;
      rec->SetFlag(f.Mark, old >= limit && value < limit);
    }
    g->RestoreFocus();
    WriteEdge(*rec, S, K, value);
  }

  // The walk runs even when this cell already had the value, so a side that
  // went out of step with its neighbours is mended by setting it again.
  const Integer rows = Self->GetRows(), cols = Self->GetCols();
  const Integer count = (S == sdLeft || S == sdRight) ? rows : cols;
  const bool createNeighbour = value != NoRecordValue(K) || (K == eaWidth && Raw != 1);
  for (Integer i = 0; i < count; ++i) {
    Integer row = Self->GetRow(), col = Self->GetCol();
    switch (S) {
      case sdLeft: row += i; break;
      case sdRight: row += i; col += cols - 1; break;
      case sdTop: col += i; break;
      case sdBottom: row += rows - 1; col += i; break;
    }
    if (g->ErrorRowCol(row, col)) continue;
    TCellInfo* edge = CellAtIndex(g, row * g->GetCols() + col);
    StoreEdge(edge, S, K, value);

    const Integer nRow = row + f.dRow, nCol = col + f.dCol;
    if (g->ErrorRowCol(nRow, nCol)) continue;
    const Integer n = nRow * g->GetCols() + nCol;
    TCellInfo* neighbour = g->GetCellList()->Get(n);
    if (neighbour == nullptr && createNeighbour) neighbour = CellAtIndex(g, n);
    if (neighbour == nullptr) continue;
    // A merged block's first cell holds the block's right and bottom edges,
    // which lie beyond this one: an edge inside the block (a covered cell's,
    // read back from a file after the first cell's) leaves them alone.
    const TSide across = Opposite(S);
    if ((across == sdRight && neighbour->GetCols() > 1) || (across == sdBottom && neighbour->GetRows() > 1)) continue;
    StoreEdge(neighbour, across, K, value);
  }
  Self->DrawSelf();
}

}  // namespace

void TCellInfo::SetLeftLine(Boolean Value) { SetEdge(this, sdLeft, eaLine, Value); }
void TCellInfo::SetTopLine(Boolean Value) { SetEdge(this, sdTop, eaLine, Value); }
void TCellInfo::SetRightLine(Boolean Value) { SetEdge(this, sdRight, eaLine, Value); }
void TCellInfo::SetBottomLine(Boolean Value) { SetEdge(this, sdBottom, eaLine, Value); }
void TCellInfo::SetLeftFrame(Boolean Value) { SetEdge(this, sdLeft, eaFrame, Value); }
void TCellInfo::SetTopFrame(Boolean Value) { SetEdge(this, sdTop, eaFrame, Value); }
void TCellInfo::SetRightFrame(Boolean Value) { SetEdge(this, sdRight, eaFrame, Value); }
void TCellInfo::SetBottomFrame(Boolean Value) { SetEdge(this, sdBottom, eaFrame, Value); }
void TCellInfo::SetLeftFrameWidth(Integer Value) { SetEdge(this, sdLeft, eaWidth, Value); }
void TCellInfo::SetTopFrameWidth(Integer Value) { SetEdge(this, sdTop, eaWidth, Value); }
void TCellInfo::SetRightFrameWidth(Integer Value) { SetEdge(this, sdRight, eaWidth, Value); }
void TCellInfo::SetBottomFrameWidth(Integer Value) { SetEdge(this, sdBottom, eaWidth, Value); }
void TCellInfo::SetLeftFrameColor(TColor Value) { SetEdge(this, sdLeft, eaColor, Value); }
void TCellInfo::SetTopFrameColor(TColor Value) { SetEdge(this, sdTop, eaColor, Value); }
void TCellInfo::SetRightFrameColor(TColor Value) { SetEdge(this, sdRight, eaColor, Value); }
void TCellInfo::SetBottomFrameColor(TColor Value) { SetEdge(this, sdBottom, eaColor, Value); }
void TCellInfo::SetLeftFrameStyle(TPenStyle Value) {
  if (StoredValueOk(Value)) SetEdge(this, sdLeft, eaStyle, Value);
}
void TCellInfo::SetTopFrameStyle(TPenStyle Value) {
  if (StoredValueOk(Value)) SetEdge(this, sdTop, eaStyle, Value);
}
void TCellInfo::SetRightFrameStyle(TPenStyle Value) {
  if (StoredValueOk(Value)) SetEdge(this, sdRight, eaStyle, Value);
}
void TCellInfo::SetBottomFrameStyle(TPenStyle Value) {
  if (StoredValueOk(Value)) SetEdge(this, sdBottom, eaStyle, Value);
}

}  // namespace kelbox
