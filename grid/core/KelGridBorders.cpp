// Shared borders: whether one side of one cell has a grid line and a frame
// and how wide, and how far each end of a side moves where four line arms
// meet at a corner, so that the heaviest line runs through and the others
// stop against it. Also the upkeep that re-mirrors a cell's sides onto its
// neighbours.
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "grid/core/KelGridCorners.h"
#include "grid/core/KelGridShown.h"

namespace kelbox {

namespace {

// The record that overrides a cell's attributes: only with OnGetCellData
// assigned; a caller's record then stands in for the event.
TCellData* SideOverride(TCustomKelGrid* g, Integer Row, Integer Col, TCellData* Given) {
  if (!g->GetOnGetCellData()) return nullptr;
  if (Given != nullptr) return Given;
  g->GetCellDataGet()->Init();
  g->GetOnGetCellData()(g, Row, Col, g->GetCellDataGet());
  return g->GetCellDataGet();
}

TCellInfo* PeekCellObject(const TCustomKelGrid* g, Integer Row, Integer Col) {
  return g->ErrorRowCol(Row, Col) ? nullptr : g->GetCellList()->Get(Row * g->GetCols() + Col);
}

enum TSideKind : uint8_t { skTop, skBottom, skLeft, skRight };

// False when the side lies inside the merged block the cell belongs to.
bool OnBlockOutline(const TCustomKelGrid* g, const TCellInfo* Cell, Integer Row, Integer Col, TSideKind Side) {
  const TCellInfo* origin = Cell;
  if (!Cell->GetNeedDraw()) {
    if (const TCellInfo* o = PeekCellObject(g, Cell->GetMergeRow(), Cell->GetMergeCol())) origin = o;
  }
  switch (Side) {
    case skTop: return origin->GetRow() == Row;
    case skBottom: return origin->GetRow() + origin->GetRows() - 1 == Row;
    case skLeft: return origin->GetCol() == Col;
    case skRight: return origin->GetCol() + origin->GetCols() - 1 == Col;
  }
  return true;
}

template <class T, class CellGetter>
T SideQuery(TCustomKelGrid* g, Integer Row, Integer Col, TCellData* Given, TCellDataBit Bit, T (TCellData::*FromData)() const,
            CellGetter FromCell, T NoObject) {
  if (TCellData* d = SideOverride(g, Row, Col, Given); d != nullptr && d->TestSet(Bit)) return (d->*FromData)();
  const TCellInfo* cell = PeekCellObject(g, Row, Col);
  return cell ? FromCell(cell) : NoObject;
}

Boolean LineQuery(TCustomKelGrid* g, Integer Row, Integer Col, TCellData* Given, TSideKind Side, TCellDataBit Bit,
                  Boolean (TCellData::*FromData)() const, Boolean (TCellInfo::*FromCell)() const) {
  if (const TCellInfo* cell = PeekCellObject(g, Row, Col); cell && !OnBlockOutline(g, cell, Row, Col, Side)) return false;
  return SideQuery<Boolean>(g, Row, Col, Given, Bit, FromData, [FromCell](const TCellInfo* c) { return (c->*FromCell)(); },
                            true);
}

}  // namespace

// ---- side queries

Boolean TCustomKelGrid::CellTopLine(Integer Row, Integer Col, TCellData* CellData) {
  return LineQuery(this, Row, Col, CellData, skTop, cdTopLine, &TCellData::GetTopLine, &TCellInfo::GetTopLine);
}
Boolean TCustomKelGrid::CellBottomLine(Integer Row, Integer Col, TCellData* CellData) {
  return LineQuery(this, Row, Col, CellData, skBottom, cdBottomLine, &TCellData::GetBottomLine, &TCellInfo::GetBottomLine);
}
Boolean TCustomKelGrid::CellLeftLine(Integer Row, Integer Col, TCellData* CellData) {
  return LineQuery(this, Row, Col, CellData, skLeft, cdLeftLine, &TCellData::GetLeftLine, &TCellInfo::GetLeftLine);
}
Boolean TCustomKelGrid::CellRightLine(Integer Row, Integer Col, TCellData* CellData) {
  return LineQuery(this, Row, Col, CellData, skRight, cdRightLine, &TCellData::GetRightLine, &TCellInfo::GetRightLine);
}

#define KELBOX_SIDE_QUERY(Type, Name, Bit, NoObject)                                                   \
  Type TCustomKelGrid::Cell##Name(Integer Row, Integer Col, TCellData* CellData) {                     \
    return SideQuery<Type>(this, Row, Col, CellData, Bit, &TCellData::Get##Name,                       \
                           [](const TCellInfo* c) { return c->Get##Name(); }, NoObject);               \
  }
KELBOX_SIDE_QUERY(Boolean, TopFrame, cdTopFrame, false)
KELBOX_SIDE_QUERY(Boolean, BottomFrame, cdBottomFrame, false)
KELBOX_SIDE_QUERY(Boolean, LeftFrame, cdLeftFrame, false)
KELBOX_SIDE_QUERY(Boolean, RightFrame, cdRightFrame, false)
KELBOX_SIDE_QUERY(Integer, TopFrameWidth, cdTopFrameWidth, 1)
KELBOX_SIDE_QUERY(Integer, BottomFrameWidth, cdBottomFrameWidth, 1)
KELBOX_SIDE_QUERY(Integer, LeftFrameWidth, cdLeftFrameWidth, 1)
KELBOX_SIDE_QUERY(Integer, RightFrameWidth, cdRightFrameWidth, 1)
#undef KELBOX_SIDE_QUERY

// ---- corner decision

namespace {

struct TArm {
  Boolean Line = false, Frame = false;
  Integer Width = -2;
};

// -2 no cell beyond the grid's edge, -1 no line, 0 a grid line, else the
// frame's width.
Integer Weight(Boolean Line, Boolean Frame, Integer Width) {
  if (!Line) return Width == -2 ? -2 : -1;
  return Frame ? Width : 0;
}

// Arm indexes: 0 west, 1 north, 2 east, 3 south.
struct TCorner {
  Integer W[4];
  Integer Dominant;
};

TCorner Decide(Boolean L1, Boolean F1, Integer W1, Boolean L2, Boolean F2, Integer W2, Boolean L3, Boolean F3,
               Integer W3, Boolean L4, Boolean F4, Integer W4) {
  TCorner c{{Weight(L1, F1, W1), Weight(L2, F2, W2), Weight(L3, F3, W3), Weight(L4, F4, W4)}, 0};
  // On equal weights the earlier arm wins.
  for (Integer i = 1; i < 4; ++i)
    if (c.W[i] > c.W[c.Dominant]) c.Dominant = i;
  return c;
}

// For a line ending at the corner (west, north).
Integer EndOffset(const TCorner& c, Integer Arm) {
  const Integer p1 = c.W[(Arm + 1) % 4], p2 = c.W[(Arm + 3) % 4];
  if (c.Dominant == Arm) return (p1 == 3 || p2 == 3) ? 1 : 0;
  return (p1 >= 2 || p2 >= 2) ? -2 : -1;
}

// For a line starting at the corner (east, south).
Integer StartOffset(const TCorner& c, Integer Arm) {
  const Integer p1 = c.W[(Arm + 1) % 4], p2 = c.W[(Arm + 3) % 4];
  if (c.Dominant == Arm) return (p1 >= 2 || p2 >= 2) ? -1 : 0;
  return (p1 == 3 || p2 == 3) ? 2 : 1;
}

}  // namespace

#define KELBOX_CROSS_ARGS                                                                                    \
  Boolean Line1, Boolean Frame1, Integer Width1, Boolean Line2, Boolean Frame2, Integer Width2, Boolean Line3, \
      Boolean Frame3, Integer Width3, Boolean Line4, Boolean Frame4, Integer Width4
#define KELBOX_CROSS_DECIDE \
  Decide(Line1, Frame1, Width1, Line2, Frame2, Width2, Line3, Frame3, Width3, Line4, Frame4, Width4)

Integer TCustomKelGrid::Cross_LeftOff(KELBOX_CROSS_ARGS) { return EndOffset(KELBOX_CROSS_DECIDE, 0); }
Integer TCustomKelGrid::Cross_TopOff(KELBOX_CROSS_ARGS) { return EndOffset(KELBOX_CROSS_DECIDE, 1); }
Integer TCustomKelGrid::Cross_RightOff(KELBOX_CROSS_ARGS) { return StartOffset(KELBOX_CROSS_DECIDE, 2); }
Integer TCustomKelGrid::Cross_BottomOff(KELBOX_CROSS_ARGS) { return StartOffset(KELBOX_CROSS_DECIDE, 3); }

#undef KELBOX_CROSS_ARGS
#undef KELBOX_CROSS_DECIDE

// ---- line-end offsets

namespace {

enum TArmSide : uint8_t { asTop, asBottom, asLeft, asRight };

// One arm: a side of (Row, Col); the missing triple outside the grid.
TArm ArmOf(TCustomKelGrid* g, Integer Row, Integer Col, TArmSide Side, TCellData* CellData) {
  if (g->ErrorRowCol(Row, Col)) return TArm{};
  // Without a record each of the three queries asks the host itself: a
  // host may answer differently from one call to the next.
  switch (Side) {
    case asTop: return {g->CellTopLine(Row, Col, CellData), g->CellTopFrame(Row, Col, CellData), g->CellTopFrameWidth(Row, Col, CellData)};
    case asBottom:
      return {g->CellBottomLine(Row, Col, CellData), g->CellBottomFrame(Row, Col, CellData),
              g->CellBottomFrameWidth(Row, Col, CellData)};
    case asLeft:
      return {g->CellLeftLine(Row, Col, CellData), g->CellLeftFrame(Row, Col, CellData), g->CellLeftFrameWidth(Row, Col, CellData)};
    case asRight:
      return {g->CellRightLine(Row, Col, CellData), g->CellRightFrame(Row, Col, CellData),
              g->CellRightFrameWidth(Row, Col, CellData)};
  }
  return TArm{};
}

TCorner CornerOf(const TArm& W, const TArm& N, const TArm& E, const TArm& S) {
  return Decide(W.Line, W.Frame, W.Width, N.Line, N.Frame, N.Width, E.Line, E.Frame, E.Width, S.Line, S.Frame, S.Width);
}

// Across a corner the neighbours are the next shown row and column: a hidden
// one has no lines on screen, and its frames must not make shown lines give
// way.
TCorner BottomRight(TCustomKelGrid* g, Integer R, Integer C, TCellData* D) {
  return CornerOf(ArmOf(g, R, C, asBottom, D), ArmOf(g, R, C, asRight, D),
                  ArmOf(g, R, paint::NextShown(*g, false, C), asBottom, nullptr),
                  ArmOf(g, paint::NextShown(*g, true, R), C, asRight, nullptr));
}
TCorner BottomLeft(TCustomKelGrid* g, Integer R, Integer C, TCellData* D) {
  return CornerOf(ArmOf(g, R, paint::PrevShown(*g, false, C), asBottom, nullptr), ArmOf(g, R, C, asLeft, D),
                  ArmOf(g, R, C, asBottom, D), ArmOf(g, paint::NextShown(*g, true, R), C, asLeft, nullptr));
}
TCorner TopLeft(TCustomKelGrid* g, Integer R, Integer C, TCellData* D) {
  return CornerOf(ArmOf(g, R, paint::PrevShown(*g, false, C), asTop, nullptr),
                  ArmOf(g, paint::PrevShown(*g, true, R), C, asLeft, nullptr), ArmOf(g, R, C, asTop, D),
                  ArmOf(g, R, C, asLeft, D));
}
TCorner TopRight(TCustomKelGrid* g, Integer R, Integer C, TCellData* D) {
  return CornerOf(ArmOf(g, R, C, asTop, D), ArmOf(g, paint::PrevShown(*g, true, R), C, asRight, nullptr),
                  ArmOf(g, R, paint::NextShown(*g, false, C), asTop, nullptr), ArmOf(g, R, C, asRight, D));
}

}  // namespace

Integer TCustomKelGrid::BottomLine_RightOff(Integer R, Integer C, TCellData* D) { return EndOffset(BottomRight(this, R, C, D), 0); }
Integer TCustomKelGrid::RightLine_BottomOff(Integer R, Integer C, TCellData* D) { return EndOffset(BottomRight(this, R, C, D), 1); }
Integer TCustomKelGrid::BottomLine_LeftOff(Integer R, Integer C, TCellData* D) { return StartOffset(BottomLeft(this, R, C, D), 2); }
Integer TCustomKelGrid::LeftLine_BottomOff(Integer R, Integer C, TCellData* D) { return EndOffset(BottomLeft(this, R, C, D), 1); }
Integer TCustomKelGrid::TopLine_LeftOff(Integer R, Integer C, TCellData* D) { return StartOffset(TopLeft(this, R, C, D), 2); }
Integer TCustomKelGrid::LeftLine_TopOff(Integer R, Integer C, TCellData* D) { return StartOffset(TopLeft(this, R, C, D), 3); }
Integer TCustomKelGrid::TopLine_RightOff(Integer R, Integer C, TCellData* D) { return EndOffset(TopRight(this, R, C, D), 0); }
Integer TCustomKelGrid::RightLine_TopOff(Integer R, Integer C, TCellData* D) { return StartOffset(TopRight(this, R, C, D), 3); }

namespace paint {

TSideOffsets SideOffsets(TCustomKelGrid* G, Integer Row, Integer Col, TCellData* CellData) {
  TSideOffsets o;
  o.First[1] = G->LeftLine_TopOff(Row, Col, CellData);
  o.Last[1] = G->LeftLine_BottomOff(Row, Col, CellData);
  o.First[2] = G->TopLine_LeftOff(Row, Col, CellData);
  o.Last[2] = G->TopLine_RightOff(Row, Col, CellData);
  o.First[3] = G->RightLine_TopOff(Row, Col, CellData);
  o.Last[3] = G->RightLine_BottomOff(Row, Col, CellData);
  o.First[4] = G->BottomLine_LeftOff(Row, Col, CellData);
  o.Last[4] = G->BottomLine_RightOff(Row, Col, CellData);
  return o;
}

}  // namespace paint

// ---- upkeep

void TCustomKelGrid::ResetCellFrame(TCellInfo* Cell) {
  if (Cell == nullptr) return;
  // Setting a side to its own value again mirrors it onto the neighbour
  // across it (creating the neighbour where needed).
  TUpdateBatch batch(*this, TBatchEnd::Quiet);
  if (!Cell->InternalTopLine()) { Cell->SetTopLine(true); Cell->SetTopLine(false); }
  if (!Cell->GetLeftLine()) { Cell->SetLeftLine(true); Cell->SetLeftLine(false); }
  if (!Cell->InternalBottomLine()) { Cell->SetBottomLine(true); Cell->SetBottomLine(false); }
  if (!Cell->GetRightLine()) { Cell->SetRightLine(true); Cell->SetRightLine(false); }
  if (Cell->GetTopFrame()) { Cell->SetTopFrame(false); Cell->SetTopFrame(true); }
  if (Cell->GetLeftFrame()) { Cell->SetLeftFrame(false); Cell->SetLeftFrame(true); }
  if (Cell->GetRightFrame()) { Cell->SetRightFrame(false); Cell->SetRightFrame(true); }
  // The last pair repaints the cell.
  batch.Close();
  if (Cell->GetBottomFrame()) { Cell->SetBottomFrame(false); Cell->SetBottomFrame(true); }
}

}  // namespace kelbox
