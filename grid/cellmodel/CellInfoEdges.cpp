// The edge setters of a cell. The right edge of a cell and the left edge of
// the cell to its right are one border, stored twice (once in each record),
// so every edge setter writes its value along that side of the cell's block
// and onto the neighbours across it. A neighbour without an object is only
// created when the value differs from what such a cell shows anyway.
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {

enum TSide : uint8_t { sdLeft, sdTop, sdRight, sdBottom };
enum TEdgeKind : uint8_t { ekLine, ekFrame, ekWidth, ekColor, ekStyle };

struct TSideFields {
  TCellFlag Line, Frame, Mark;
  TCellByte Width;
  TColor TCellRec::*Color;
  TPackedField Style;
  Integer dRow, dCol;  // the step to the neighbour across the side
};

const TSideFields kSides[4] = {
    {cfLeftLine, cfLeftFrame, cfLeftLineR, cbLeftFrameWidth, &TCellRec::FLeftFrameColor, pf::LeftFrameStyle, 0, -1},
    {cfTopLine, cfTopFrame, cfTopLineR, cbTopFrameWidth, &TCellRec::FTopFrameColor, pf::TopFrameStyle, -1, 0},
    {cfRightLine, cfRightFrame, cfRightLineR, cbRightFrameWidth, &TCellRec::FRightFrameColor, pf::RightFrameStyle, 0, 1},
    {cfBottomLine, cfBottomFrame, cfBottomLineR, cbBottomFrameWidth, &TCellRec::FBottomFrameColor, pf::BottomFrameStyle, 1, 0},
};

TSide Opposite(TSide S) { return static_cast<TSide>((S + 2) % 4); }

// What a cell without a record shows for each kind of edge attribute.
int64_t NoRecordValue(TEdgeKind K) { return K == ekLine || K == ekWidth ? 1 : 0; }

int64_t ReadEdge(const TCellRec& r, TSide S, TEdgeKind K) {
  const TSideFields& f = kSides[S];
  switch (K) {
    case ekLine: return r.GetFlag(f.Line);
    case ekFrame: return r.GetFlag(f.Frame);
    case ekWidth: return r.GetByte(f.Width);
    case ekColor: return r.*f.Color;
    case ekStyle: return r.GetPacked(f.Style);
  }
  return 0;
}

void WriteEdge(TCellRec& r, TSide S, TEdgeKind K, int64_t V) {
  const TSideFields& f = kSides[S];
  switch (K) {
    case ekLine: r.SetFlag(f.Line, V != 0); break;
    case ekFrame: r.SetFlag(f.Frame, V != 0); break;
    case ekWidth: r.SetByte(f.Width, static_cast<uint8_t>(V)); break;
    case ekColor: r.*f.Color = static_cast<TColor>(V); break;
    case ekStyle: r.SetPacked(f.Style, static_cast<uint32_t>(V)); break;
  }
}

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
  if (K == ekWidth) value = Raw < 1 ? 1 : (Raw > 3 ? 3 : Raw);
  if (K == ekLine || K == ekFrame) value = value != 0;

  const TSideFields& f = kSides[S];
  const int64_t old = ReadEdge(*Self->Rec(), S, K);
  if (old != value) {
    TCellRec* rec = Self->FData();
    // A wide frame taken away leaves paint outside the cell: mark that edge
    // so the strip beyond it is repainted once.
    if (K == ekLine || K == ekFrame) {
      rec->SetFlag(f.Mark, rec->GetFlag(f.Line) && rec->GetFlag(f.Frame) && rec->GetByte(f.Width) == 3);
    } else if (K == ekWidth) {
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
  const bool createNeighbour = value != NoRecordValue(K) || (K == ekWidth && Raw != 1);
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
    StoreEdge(neighbour, Opposite(S), K, value);
  }
  Self->DrawSelf();
}

}  // namespace

void TCellInfo::SetLeftLine(Boolean Value) { SetEdge(this, sdLeft, ekLine, Value); }
void TCellInfo::SetTopLine(Boolean Value) { SetEdge(this, sdTop, ekLine, Value); }
void TCellInfo::SetRightLine(Boolean Value) { SetEdge(this, sdRight, ekLine, Value); }
void TCellInfo::SetBottomLine(Boolean Value) { SetEdge(this, sdBottom, ekLine, Value); }
void TCellInfo::SetLeftFrame(Boolean Value) { SetEdge(this, sdLeft, ekFrame, Value); }
void TCellInfo::SetTopFrame(Boolean Value) { SetEdge(this, sdTop, ekFrame, Value); }
void TCellInfo::SetRightFrame(Boolean Value) { SetEdge(this, sdRight, ekFrame, Value); }
void TCellInfo::SetBottomFrame(Boolean Value) { SetEdge(this, sdBottom, ekFrame, Value); }
void TCellInfo::SetLeftFrameWidth(Integer Value) { SetEdge(this, sdLeft, ekWidth, Value); }
void TCellInfo::SetTopFrameWidth(Integer Value) { SetEdge(this, sdTop, ekWidth, Value); }
void TCellInfo::SetRightFrameWidth(Integer Value) { SetEdge(this, sdRight, ekWidth, Value); }
void TCellInfo::SetBottomFrameWidth(Integer Value) { SetEdge(this, sdBottom, ekWidth, Value); }
void TCellInfo::SetLeftFrameColor(TColor Value) { SetEdge(this, sdLeft, ekColor, Value); }
void TCellInfo::SetTopFrameColor(TColor Value) { SetEdge(this, sdTop, ekColor, Value); }
void TCellInfo::SetRightFrameColor(TColor Value) { SetEdge(this, sdRight, ekColor, Value); }
void TCellInfo::SetBottomFrameColor(TColor Value) { SetEdge(this, sdBottom, ekColor, Value); }
void TCellInfo::SetLeftFrameStyle(TPenStyle Value) { SetEdge(this, sdLeft, ekStyle, Value); }
void TCellInfo::SetTopFrameStyle(TPenStyle Value) { SetEdge(this, sdTop, ekStyle, Value); }
void TCellInfo::SetRightFrameStyle(TPenStyle Value) { SetEdge(this, sdRight, ekStyle, Value); }
void TCellInfo::SetBottomFrameStyle(TPenStyle Value) { SetEdge(this, sdBottom, ekStyle, Value); }

}  // namespace kelbox
