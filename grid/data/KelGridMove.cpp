// Moving a block of adjacent columns or rows to another place: the cells,
// the column objects or row records, merged blocks, frames, the sort mark
// and the formulas that refer to the moved cells all follow.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/FormulaCode.h"
#include "platform/data/DataSource.h"

namespace kelbox {

namespace {

// Where Index (before the move) is after it.
Integer MovedIndex(Integer FromIndex, Integer Count, Integer ToIndex, Integer Index) {
  if (FromIndex >= ToIndex) {
    if (Index >= FromIndex && Index <= FromIndex + Count - 1) return Index + ToIndex - FromIndex;
    if (Index >= ToIndex && Index <= FromIndex - 1) return Index + Count;
    return Index;
  }
  if (Index >= FromIndex && Index <= FromIndex + Count - 1) return ToIndex - Count + 1 + (Index - FromIndex);
  if (Index >= FromIndex + Count && Index <= ToIndex) return Index - Count;
  return Index;
}

// True when resetting the cell's frame would change nothing: every line
// drawn and no frame, as a cell without a record of edges has it.
// ResetCellFrame only acts on a side that differs from that. Read from the
// record's flags directly, since a move asks it of every edge cell.
bool PlainEdges(const TCellInfo* c) {
  const TCellRec* r = c->Rec();
  return r == nullptr || (r->GetFlag(cfTopLine) && r->GetFlag(cfLeftLine) && r->GetFlag(cfBottomLine) &&
                          r->GetFlag(cfRightLine) && !r->GetFlag(cfTopFrame) && !r->GetFlag(cfLeftFrame) &&
                          !r->GetFlag(cfRightFrame) && !r->GetFlag(cfBottomFrame));
}

// The slots [Lo, Hi] after the move, as a rotation: toward lower indexes
// the block [From, From + Count) goes before [To, From); toward higher ones
// [From + Count, To] goes before the block.
struct TSpan {
  Integer Lo, Mid, End;  // rotate [Lo, End) so that Mid comes first
};
TSpan Rotation(Integer FromIndex, Integer Count, Integer ToIndex) {
  if (FromIndex > ToIndex) return TSpan{ToIndex, FromIndex, FromIndex + Count};
  return TSpan{FromIndex, FromIndex + Count, ToIndex + 1};
}

// The cells of a large sheet lie far beyond the caches, and a move writes
// every moved cell's position: asking for the cells a few rows ahead keeps
// many fetches in flight instead of waiting for each in turn.
constexpr Integer kAhead = 8;
void PrefetchCells(void* const* Slots, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    if (Slots[i] != nullptr) __builtin_prefetch(Slots[i], 1);
}

// Rotates the rows [Lo, End) of a row-major slot table of W slots a row so
// that row Mid comes first, in one sweep: the shorter side of the rotation
// waits in a buffer, the other slides over it row by row, and
// Place(Row, Dest, Source) copies each row's W slots to their place (Dest,
// the slots of row Row) and handles them there, so the sheet is walked
// once, not once to rotate and again to renumber.
template <class F>
void RotateRows(void** Slots, size_t W, Integer Lo, Integer Mid, Integer End, F&& Place) {
  const Integer n = End - Lo, k = Mid - Lo;
  auto row = [&](Integer R) { return Slots + static_cast<size_t>(R) * W; };
  std::vector<void*> buf;
  if (k <= n - k) {
    // The head goes to the end: the rest slides up from the top down.
    buf.assign(row(Lo), row(Mid));
    for (Integer d = Lo; d < End - k; ++d) {
      if (d + k + kAhead < End) PrefetchCells(row(d + k + kAhead), W);
      Place(d, row(d), row(d + k));
    }
    for (Integer j = 0; j < k; ++j) Place(End - k + j, row(End - k + j), buf.data() + static_cast<size_t>(j) * W);
  } else {
    // The tail goes to the top: the rest slides down from the bottom up.
    buf.assign(row(Mid), row(End));
    for (Integer d = End - 1; d >= Lo + n - k; --d) {
      if (d - (n - k) - kAhead >= Lo) PrefetchCells(row(d - (n - k) - kAhead), W);
      Place(d, row(d), row(d - (n - k)));
    }
    for (Integer i = 0; i < n - k; ++i) Place(Lo + i, row(Lo + i), buf.data() + static_cast<size_t>(i) * W);
  }
}

// Rotates [First, Last) so that Mid comes first: the shorter side waits in
// a buffer while the longer one slides over in one block copy (a record
// per row of a large sheet, where swapping element by element would read
// and write each record several times).
template <class T>
void RotateThroughBuffer(T* First, T* Mid, T* Last) {
  if (First == Mid || Mid == Last) return;
  if (Mid - First <= Last - Mid) {
    const std::vector<T> head(First, Mid);
    std::move(Mid, Last, First);
    std::copy(head.begin(), head.end(), Last - head.size());
  } else {
    const std::vector<T> tail(Mid, Last);
    std::move_backward(First, Mid, Last);
    std::copy(tail.begin(), tail.end(), First);
  }
}

}  // namespace

void TCustomKelGrid::GetToNewCol(Integer FromIndex, Integer Count, Integer ToIndex, Integer& Index) {
  Index = MovedIndex(FromIndex, Count, ToIndex, Index);
}

void TCustomKelGrid::GetToNewRow(Integer FromIndex, Integer Count, Integer ToIndex, Integer& Index) {
  Index = MovedIndex(FromIndex, Count, ToIndex, Index);
}

String TCustomKelGrid::RewriteMovedReferences(const String& Formula, Boolean Columns, Integer FromIndex, Integer Count,
                                              Integer ToIndex) {
  if (!IsFormulaText(Formula)) return Formula;
  // The formula language's own reading: names before "(" are functions and
  // text in quotes is text, so only real references move.
  return u"=" + RewriteFormulaMapped(Formula.substr(1), Columns,
                                     [&](Integer V) { return MovedIndex(FromIndex, Count, ToIndex, V); });
}

void TCustomKelGrid::RewriteFormulasAfterMove(Boolean Columns, Integer FromIndex, Integer Count, Integer ToIndex) {
  const TSpan moved = Rotation(FromIndex, Count, ToIndex);
  for (TCellInfo* cell : FormulaCells()) {
    if (CellKind(cell->GetCellType()).RichText) continue;
    const String text = cell->FText.Get();
    const String next = RewriteMovedReferences(text, Columns, FromIndex, Count, ToIndex);
    if (next == text) {
      // A formula that changed place reads what lies around it now (Above,
      // Below): it is registered again at its new place.
      const Integer at = Columns ? cell->GetCol() : cell->GetRow();
      if (at >= moved.Lo && at < moved.End) AddFormulaCellList(cell->GetRow(), cell->GetCol(), text);
      continue;
    }
    DeleteFormulaCellList(cell->GetRow(), cell->GetCol(), text, false);
    cell->SetText(next);
    AddFormulaCellList(cell->GetRow(), cell->GetCol(), next);
  }
}

void TCustomKelGrid::ResetColOfMergeCell(Integer ACol, Integer ACount) { SplitMergesAt(ACol, ACount, false); }
void TCustomKelGrid::ResetRowOfMergeCell(Integer ARow, Integer ACount) { SplitMergesAt(ARow, ACount, true); }

// A block that starts before Index and reaches it keeps its extent: what is
// moved in lands inside it, and as many of its last lines as come in (at
// most those from Index on) leave it, each line a block of its own as deep
// as the block.
void TCustomKelGrid::SplitMergesAt(Integer Index, Integer Count, Boolean Rows) {
  for (Integer i = FSheet.MergeCells()->GetCount() - 1; i >= 0; --i) {
    auto* m = static_cast<TCellInfo*>(FSheet.MergeCells()->Get(i));
    const Integer start = Rows ? m->GetRow() : m->GetCol();
    const Integer extent = Rows ? m->GetRows() : m->GetCols();
    if (extent < 2 || start >= Index || start + extent <= Index) continue;
    const Integer depth = Rows ? m->GetCols() : m->GetRows();
    const Integer n = std::min(Count, start + extent - Index);
    for (Integer k = start + extent - n; k < start + extent; ++k) {
      TCellInfo* c = Rows ? PeekCellAt(*this, k, m->GetCol()) : PeekCellAt(*this, m->GetRow(), k);
      if (c == nullptr) continue;
      c->CheckNil();
      TCellRec* d = c->FData();
      (Rows ? d->FCols : d->FRows) = static_cast<uint32_t>(depth);
      (Rows ? d->FRows : d->FCols) = 1;
      d->SetFlag(cfNeedDraw, true);
      d->FMergeRow = d->FMergeCol = -1;
      if (depth > 1) AddMergeCell(c);
    }
  }
}

namespace {

// The cells the merged blocks cover before a move.
std::vector<TCellInfo*> CoveredCells(TCustomKelGrid& G) {
  std::vector<TCellInfo*> cells;
  TObjList* list = G.GetMergeCells();
  for (Integer i = 0; i < list->GetCount(); ++i) {
    const auto* m = static_cast<const TCellInfo*>(list->Get(i));
    const Integer lastRow = std::min(m->GetRow() + m->GetRows(), G.GetRows());
    const Integer lastCol = std::min(m->GetCol() + m->GetCols(), G.GetCols());
    for (Integer r = m->GetRow(); r < lastRow; ++r)
      for (Integer c = m->GetCol(); c < lastCol; ++c)
        if (TCellInfo* cell = PeekCellAt(G, r, c); cell != nullptr && !cell->GetNeedDraw()) cells.push_back(cell);
  }
  return cells;
}

// After a move no cell stays covered by a block that does not hold it (its
// content would never be drawn), and no two blocks share a cell: every
// covered mark is made again from the blocks, and a block that would take a
// cell of another (a block carried into one that takes in what is moved
// in) is a block no more, its cells shown on their own.
void SettleBlocks(TCustomKelGrid& G, const std::vector<TCellInfo*>& Covered) {
  auto show = [](TCellInfo* Cell) {
    Cell->CheckNil();
    TCellRec* d = Cell->FData();
    d->SetFlag(cfNeedDraw, true);
    d->FMergeRow = d->FMergeCol = -1;
  };
  TObjList* list = G.GetMergeCells();
  struct TBlock {
    TCellInfo* Origin;
    Integer Row, Col, LastRow, LastCol;  // LastRow, LastCol: one past the block, within the sheet
  };
  std::vector<TBlock> blocks;
  std::unordered_set<const TCellInfo*> origins;
  for (Integer i = list->GetCount() - 1; i >= 0; --i) {
    auto* m = static_cast<TCellInfo*>(list->Get(i));
    const Integer r = m->GetRow(), c = m->GetCol();
    blocks.push_back(TBlock{m, r, c, std::min(r + m->GetRows(), G.GetRows()), std::min(c + m->GetCols(), G.GetCols())});
    if (m->GetRows() > 1 || m->GetCols() > 1) origins.insert(m);
  }
  for (TCellInfo* cell : Covered) show(cell);
  for (const TBlock& b : blocks)
    for (Integer r = b.Row; r < b.LastRow; ++r)
      for (Integer c = b.Col; c < b.LastCol; ++c)
        if (TCellInfo* cell = PeekCellAt(G, r, c); cell != nullptr && !cell->GetNeedDraw()) show(cell);
  for (const TBlock& b : blocks) {
    TCellInfo* m = b.Origin;
    bool whole = origins.count(m) > 0 && m->GetNeedDraw();
    for (Integer r = b.Row; whole && r < b.LastRow; ++r)
      for (Integer c = b.Col; whole && c < b.LastCol; ++c) {
        const TCellInfo* cell = PeekCellAt(G, r, c);
        whole = cell == nullptr || cell == m || (cell->GetNeedDraw() && origins.count(cell) == 0);
      }
    if (!whole) {
      origins.erase(m);
      G.DeleteMergeCell(m);
      m->CheckNil();
      TCellRec* d = m->FData();
      d->FRows = d->FCols = 1;
      continue;
    }
    m->CalNeedDraw();
  }
}
}  // namespace

Boolean TCustomKelGrid::MoveCol(Integer FromIndex, Integer Count, Integer ToIndex) {
  // The sheet is checked once the whole move is done, not between its steps.
  const TStructureOp op(*this);
  if (FromIndex == ToIndex) return true;
  if (Count < 1) return false;
  if (ToIndex >= FromIndex && ToIndex <= FromIndex + Count - 1) return false;
  if (ErrorCol(FromIndex) || ErrorCol(FromIndex + Count - 1) || ErrorCol(ToIndex)) return false;
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  const Integer oldSortCol = FRanges.SortCol();
  {
    TUpdateBatch batch(*this);
    const std::vector<TCellInfo*> covered = CoveredCells(*this);
    DelColOfMergeCell(FromIndex, Count);
    ResetColOfMergeCell(ToIndex + 1, Count);
    const TSpan s = Rotation(FromIndex, Count, ToIndex);
    const Integer hi = s.End - 1, farEdge = FromIndex > ToIndex ? ToIndex + Count - 1 : ToIndex - Count + 1;
    void** slots = FSheet.CellList()->GetList();
    // Each row's slots rotate and each moved cell takes its new column in
    // one pass. The frames are reset below only when a cell to reset has
    // edges of its own; whether one has is seen here, while the row is at
    // hand (a second pass over a large sheet would fetch every cell again).
    bool edges = false;
    const Integer lastRow = GetRows() - 1;
    const size_t w = static_cast<size_t>(GetCols());
    auto plain = [](void* p) { return p == nullptr || PlainEdges(static_cast<TCellInfo*>(p)); };
    // A row's moved span goes through a buffer: the rotation and the new
    // columns are written in one sweep, without a library call per row.
    const size_t n = static_cast<size_t>(s.End - s.Lo), k = static_cast<size_t>(s.Mid - s.Lo);
    std::vector<void*> span(n);
    for (Integer r = 0; r <= lastRow; ++r) {
      void** row = slots + static_cast<size_t>(r) * w + s.Lo;
      if (r + kAhead <= lastRow) PrefetchCells(row + static_cast<size_t>(kAhead) * w, n);
      std::copy(row, row + n, span.begin());
      for (size_t i = 0, from = k; i < n; ++i, from = from + 1 == n ? 0 : from + 1) {
        void* p = span[from];
        row[i] = p;
        if (p != nullptr) static_cast<TCellInfo*>(p)->SetCol(s.Lo + static_cast<Integer>(i));
      }
      if (!edges) edges = !plain(row[0]) || !plain(row[hi - s.Lo]) || !plain(row[farEdge - s.Lo]);
    }
    for (Integer r : {Integer{0}, lastRow})
      for (Integer c = s.Lo; c < s.End && !edges; ++c) edges = !plain(slots[static_cast<size_t>(r) * w + c]);
    void** cols = FSheet.ColumnList()->GetList();
    std::rotate(cols + s.Lo, cols + s.Mid, cols + s.End);
    for (Integer c = s.Lo; c < s.End; ++c) static_cast<TKelColumn*>(cols[c])->FIndex = c;
    CalTotalWH(2, s.Lo);
    SetPosition(0, sbHorizontal);
    FView.SetOffset(false, FMargins.LeftSpace());
    CalViewRegion();
    if (FShowPagesLine) GetPages();
    if (oldSortCol >= 0) FRanges.SortCol() = MovedIndex(FromIndex, Count, ToIndex, oldSortCol);
    InvalidateTopPanel();
    if (edges) {
      for (Integer r = 0; r < GetRows(); ++r)
        for (Integer c : {s.Lo, hi, farEdge})
          if (auto* cell = static_cast<TCellInfo*>(FSheet.CellList()->Get(r * GetCols() + c))) ResetCellFrame(cell);
      for (Integer c = s.Lo; c <= hi; ++c)
        for (Integer r : {Integer{0}, GetRows() - 1})
          if (auto* cell = static_cast<TCellInfo*>(FSheet.CellList()->Get(r * GetCols() + c))) ResetCellFrame(cell);
    }
    CalMergeCell();
    SettleBlocks(*this, covered);
    RewriteFormulasAfterMove(true, FromIndex, Count, ToIndex);
    UpdateFormula(false);
  }
  if (FOnColMoved) FOnColMoved(this, FromIndex);
  // A column moved in design over a dataset, open or not, makes the layout
  // the user's: opening the dataset must not lay it out again.
  if (FPhase.Designing() && FDataSource != nullptr && FDataSource->GetDataSet() != nullptr) FColumnUserDefined = true;
  return true;
}

Boolean TCustomKelGrid::MoveRow(Integer FromIndex, Integer Count, Integer ToIndex) {
  // The sheet is checked once the whole move is done, not between its steps.
  const TStructureOp op(*this);
  if (FromIndex == ToIndex) return true;
  if (Count < 1) return false;
  if (ToIndex >= FromIndex && ToIndex <= FromIndex + Count - 1) return false;
  if (ErrorRow(FromIndex) || ErrorRow(FromIndex + Count - 1) || ErrorRow(ToIndex)) return false;
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  if (DataLinkActive() && DataSetRecordCount()) {
    // Record numbers travel with their rows from now on.
    if (!FRanges.Sorted())
      for (Integer r = FTitleRows; r <= GetRows() - FFooterRows - 1; ++r)
        FSheet.RowRecords()[r].DBRecNo = r - FTitleRows + 1;
    FRanges.Sorted() = true;
    if (FromIndex < FTitleRows || ToIndex < FTitleRows) FTitleRows = 0;
    if (FromIndex >= GetRows() - FFooterRows || ToIndex >= GetRows() - FFooterRows) FFooterRows = 0;
  }
  {
    TUpdateBatch batch(*this);
    const std::vector<TCellInfo*> covered = CoveredCells(*this);
    DelRowOfMergeCell(FromIndex, Count);
    ResetRowOfMergeCell(ToIndex + 1, Count);
    const TSpan s = Rotation(FromIndex, Count, ToIndex);
    void** slots = FSheet.CellList()->GetList();
    const size_t w = static_cast<size_t>(GetCols());
    TRowInfo* records = FSheet.RowRecords().data();
    RotateThroughBuffer(records + s.Lo, records + s.Mid, records + s.End);
    const Integer hi = s.End - 1, farEdge = FromIndex > ToIndex ? ToIndex + Count - 1 : ToIndex - Count + 1;
    const Integer lastCol = GetCols() - 1;
    // As in MoveCol: the frames are reset only when a cell to reset has
    // edges of its own, seen while each row is at hand.
    bool edges = false;
    auto plain = [](void* p) { return p == nullptr || PlainEdges(static_cast<TCellInfo*>(p)); };
    RotateRows(slots, w, s.Lo, s.Mid, s.End, [&](Integer r, void** Dest, void* const* Source) {
      for (size_t c = 0; c < w; ++c) {
        void* p = Source[c];
        Dest[c] = p;
        if (p != nullptr) static_cast<TCellInfo*>(p)->SetRow(r);
      }
      if (!edges && lastCol >= 0) edges = !plain(Dest[0]) || !plain(Dest[lastCol]);
    });
    for (Integer r : {s.Lo, hi, farEdge})
      for (size_t c = 0; c < w && !edges; ++c) edges = !plain(slots[static_cast<size_t>(r) * w + c]);
    if (edges) {
      for (Integer r : {s.Lo, hi, farEdge})
        for (Integer c = 0; c < GetCols(); ++c)
          if (auto* cell = static_cast<TCellInfo*>(slots[r * w + c])) ResetCellFrame(cell);
      for (Integer r = s.Lo; r <= hi; ++r)
        for (Integer c : {Integer{0}, GetCols() - 1})
          if (auto* cell = static_cast<TCellInfo*>(slots[r * w + c])) ResetCellFrame(cell);
    }
    CalMergeCell();
    SettleBlocks(*this, covered);
    CalTotalWH(1, s.Lo);
    SetPosition(0, sbVertical);
    FView.SetOffset(true, FMargins.TopSpace());
    CalViewRegion();
    if (FShowPagesLine) GetPages();
    RewriteFormulasAfterMove(false, FromIndex, Count, ToIndex);
    UpdateFormula(false);
    // The rows are no longer in sorted order.
    FRanges.SortCol() = -1;
    InvalidateTopPanel();
  }
  if (FOnRowMoved) FOnRowMoved(this, FromIndex);
  return true;
}

}  // namespace kelbox
