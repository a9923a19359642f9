// Upkeep of rows and columns that does not insert or delete: index checks,
// hiding and showing, the walkers over hidden or zero-size entries, frozen
// counts, header sizes, title and footer rows, column titles and the default
// sizes.
#include <algorithm>

#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"

namespace kelbox {

// An empty grid, one without rows or without columns, makes each index an error, so a caller that
// passes this test may rely on at least one row and one column.
Boolean TCustomKelGrid::ErrorRow(Integer ARow) const {
  return GetRows() < 1 || GetCols() < 1 || ARow < 0 || ARow > GetRows() - 1;
}

Boolean TCustomKelGrid::ErrorCol(Integer ACol) const {
  return GetRows() < 1 || GetCols() < 1 || ACol < 0 || ACol > GetCols() - 1;
}

// ---- visibility

Boolean TCustomKelGrid::GetColVisible(Integer ACol) const {
  // An index out of range, or one without a column object, counts as visible; the loops in
  // GetPriorVisibleCol therefore stay within the column range.
  const TKelColumn* c = ErrorCol(ACol) ? nullptr : Columns(ACol);
  return c == nullptr || c->FVisible;
}

void TCustomKelGrid::SetColVisible(Integer ACol, Boolean Value) {
  const TStructureOp op(*this);
  if (ErrorCol(ACol)) return;
  if (TKelColumn* c = Columns(ACol)) c->SetVisible(Value);
}

Boolean TCustomKelGrid::GetRowVisible(Integer ARow) const {
  // A row that has no record yet has nothing to hide it and counts as visible. RowShown answers
  // the opposite for such a row.
  if (ErrorRow(ARow) || ARow >= static_cast<Integer>(FSheet.RowRecords().size())) return true;
  return FSheet.RowRecords()[ARow].Visible;
}

void TCustomKelGrid::SetRowVisible(Integer ARow, Boolean Value) {
  const TStructureOp op(*this);
  if (ErrorRow(ARow) || ARow >= static_cast<Integer>(FSheet.RowRecords().size())) return;
  TRowInfo& ri = FSheet.RowRecords()[ARow];
  if (ri.Visible == Value) return;
  HideCustomCopyPanel();
  // Must be read before the height changes below. Hiding a 20-pixel row turns this from false to
  // true, so the formulas are updated for its cells; a row whose height is zero both before and
  // after skips that loop.
  const bool wasZero = ri.Height == 0;
  if (FEditors.EditorMode()) HideEditor();
  ri.Visible = Value;
  // In pixel mode CloneHeight holds the height to return to. In the other units the physical
  // height is switched first and the pixel height derived from it.
  if (FUnitType == utPixel) {
    ri.Height = Value ? ri.CloneHeight : 0;
  } else {
    ri.PhyHeight = Value ? ri.PhyCloneHeight : 0.0;
    ri.Height = PhyToPixelY(ri.PhyHeight);
    // A hidden row keeps the height it comes back with.
    if (Value) ri.CloneHeight = ri.Height;
  }
  CalTotalWH(1, ARow);
  CalHeight(ARow);
  if (wasZero != (ri.Height == 0)) {
    for (Integer c = 0; c < GetCols(); ++c) UpdateFormulaFromCell(ARow, c);
  }
  if (!FPhase.Assigning() && FOnRowVisibleChanged) FOnRowVisibleChanged(this, ARow);
}

Boolean TCustomKelGrid::CanShowHidden() const {
  // Grouping alone is enough to refuse; otherwise a single column with a filter other than ftAll
  // does.
  if (FRanges.Grouped()) return false;
  for (Integer i = 0; i < FSheet.ColumnList()->GetCount(); ++i)
    if (Columns(i)->FilterType != ftAll) return false;
  return true;
}

Integer TCustomKelGrid::RealRows() const {
  // Ungrouped, each row counts. Grouped, rows whose DBRecNo is zero or less are left out.
  if (!FRanges.Grouped()) return GetRows();
  return static_cast<Integer>(std::count_if(FSheet.RowRecords().begin(), FSheet.RowRecords().end(),
                                            [](const TRowInfo& r) { return r.DBRecNo > 0; }));
}

// ---- walkers

namespace {
// A shown row or column that takes room.
bool RowShown(const TCustomKelGrid& g, Integer r) {
  return r >= 0 && r < static_cast<Integer>(g.GetRowHeights().size()) && g.GetRowHeights()[r].Visible &&
         g.GetRowHeight(r) > 0;
}
bool ColShown(const TCustomKelGrid& g, Integer c) {
  const TKelColumn* col = g.Columns(c);
  return col != nullptr && col->GetVisible() && g.GetColWidth(c) > 0;
}
}  // namespace

// Walks back over the unbroken run of hidden or zero-height rows just before ARow and returns its
// first index. With rows 3 and 4 hidden, 5 gives 3; if row 4 is shown, 5 comes back. ARow itself
// is not tested, and it may equal the row count.
Integer TCustomKelGrid::GetFirstNoHeightRow(Integer ARow) const {
  Integer r = ARow;
  while (r > 0 && r <= GetRows() && !RowShown(*this, r - 1)) --r;
  return r;
}

Integer TCustomKelGrid::GetFirstNoWidthCol(Integer ACol) const {
  Integer c = ACol;
  while (c > 0 && c <= GetCols() && !ColShown(*this, c - 1)) --c;
  return c;
}

// The mirror walk, forwards over the run just after ARow. Starting at -1 is allowed, to cover
// leading rows: with rows 0 and 1 hidden, -1 gives 1, and with row 0 shown it stays -1.
Integer TCustomKelGrid::GetLastNoHeightRow(Integer ARow) const {
  Integer r = ARow;
  while (r >= -1 && r < GetRows() - 1 && !RowShown(*this, r + 1)) ++r;
  return r;
}

Integer TCustomKelGrid::GetLastNoWidthCol(Integer ACol) const {
  Integer c = ACol;
  while (c >= -1 && c < GetCols() - 1 && !ColShown(*this, c + 1)) ++c;
  return c;
}

// The search tests visibility beside the size: a hidden entry remembers its
// size, and it must never be answered as the next visible one.
Integer TCustomKelGrid::GetNextVisibleCol(Integer ACol) const {
  if (ColShown(*this, ACol)) return ACol;
  // A negative index starts the search at column 0; one at or past the end starts at the count, so
  // the loop does not run.
  for (Integer c = ACol < 0 ? 0 : ACol < GetCols() ? ACol + 1 : GetCols(); c < GetCols(); ++c)
    if (ColShown(*this, c)) return c;
  // With no shown column to the right the index comes back unchanged, so getting ACol back does
  // not prove that it is shown.
  return ACol;
}

Integer TCustomKelGrid::GetNextVisibleRow(Integer ARow) const {
  if (RowShown(*this, ARow)) return ARow;
  for (Integer r = ARow < 0 ? 0 : ARow < GetRows() ? ARow + 1 : GetRows(); r < GetRows(); ++r)
    if (RowShown(*this, r)) return r;
  return ARow;
}

Integer TCustomKelGrid::GetPriorVisibleCol(Integer ACol) const {
  // Goes by the visible flag alone, unlike the forward search, so a visible column of zero width
  // can be the answer.
  if (ACol <= 0 || ACol > GetCols() || GetColVisible(ACol)) return ACol;
  for (Integer c = ACol - 1; c >= 0; --c)
    if (GetColVisible(c)) return c;
  return ACol;
}

Integer TCustomKelGrid::GetPriorVisibleRow(Integer ARow) const {
  if (ARow <= 0 || ARow > GetRows() || GetRowVisible(ARow)) return ARow;
  for (Integer r = ARow - 1; r >= 0; --r)
    if (GetRowVisible(r)) return r;
  return ARow;
}

// ---- frozen parts and header sizes

// Sets the frozen row (Rows) or column count; outside the page-like sheet the
// view goes back to its origin.
void TCustomKelGrid::SetFixCount(TCustomKelGrid& g, Boolean Rows, Integer Value) {
  if (Value < 0 || Value == g.FView.FixCount(Rows)) return;
  g.HideCustomCopyPanel();
  g.FView.SetFixCount(Rows, Value);
  if (g.FGridType == gtInvoice) return;
  // Bars and offsets must move together: CalPosition reads the position as margin minus offset, so
  // position 0 goes with an offset equal to the margin.
  g.SetPosition(0, sbHorizontal);
  g.SetPosition(0, sbVertical);
  g.FView.SetOffsets(g.FMargins.LeftSpace(), g.FMargins.TopSpace());
  g.CalViewRegion();
  g.Invalidate();
  g.UpdateControlPos();
}

void TCustomKelGrid::SetFixRowCount(Integer Value) { SetFixCount(*this, true, Value); }

void TCustomKelGrid::SetFixColCount(Integer Value) { SetFixCount(*this, false, Value); }

void TCustomKelGrid::SetTitleHeight(Integer Value) {
  Value = std::max(Value, 0);
  if (Value == FTitleHeight) return;
  FTitleHeight = Value;
  ChangeTitleWH();
}

void TCustomKelGrid::SetTitleWidth(Integer Value) {
  Value = std::max(Value, 0);
  if (Value == FTitleWidth) return;
  FTitleWidth = Value;
  ChangeTitleWH();
}

void TCustomKelGrid::ChangeTitleWH() {
  if (FGridType == gtInvoice) return;
  // The title sizes become the left and top margins. They are set before the offsets and the
  // scroll range, which are both worked out from them.
  FMargins.SetLeftSpace(FTitleWidth);
  FMargins.SetRightSpace(0);
  FMargins.SetTopSpace(FTitleHeight);
  FMargins.SetBottomSpace(0);
  FView.SetOffsets(FMargins.LeftSpace(), FMargins.TopSpace());
  SetPosition(0, sbHorizontal);
  SetPosition(0, sbVertical);
  // The strips themselves are placed by UpdateTitlePanelSize.
  {
    // While the grid counts as being in an update, UpdateScrollRange sets the ranges but does not
    // restore and snap the old position, which was just put to 0.
    const auto inUpdate = FCounters.Guard(TUpdateCounters::gkInUpdate);
    UpdateScrollRange();
  }
  UpdateTitlePanelSize();
  CalViewRegion();
  Invalidate();
}

// ---- title and footer rows of a bound grid

void TCustomKelGrid::SetTitleRows(Integer Value) {
  const Integer old = FTitleRows;
  // Title and footer rows together never exceed the rows there are: with 10 rows and 2 footer
  // rows, a request for 9 gives 8. The outer limit keeps the result from going negative.
  Value = std::max(0, std::min(Value, GetRows() - FFooterRows));
  FTitleRows = Value;
  // The field already holds the new count, so the old one is handed over; SetFooterRows does the
  // same in the second argument.
  if (DataLinkActive()) InternalDataChanged(old, FFooterRows);
  // This flag is only ever raised here; going back to 0 title rows does not clear it.
  FColumnUserDefined = FColumnUserDefined || FTitleRows >= 1;
}

void TCustomKelGrid::SetFooterRows(Integer Value) {
  const Integer old = FFooterRows;
  Value = std::max(0, std::min(Value, GetRows() - FTitleRows));
  FFooterRows = Value;
  if (DataLinkActive()) InternalDataChanged(FTitleRows, old);
  FColumnUserDefined = FColumnUserDefined || FFooterRows >= 1;
}

// ---- column titles

TKelStrings* TCustomKelGrid::GetColumnTitles() {
  // The grid owns the list and refills it from the captions on each call, so a caller that keeps
  // the pointer sees its content replaced by the next call.
  if (!FColumnTitles) FColumnTitles = std::make_unique<TKelStrings>();
  TUpdateBatch batch(*this, TBatchEnd::Quiet);
  FColumnTitles->Clear();
  bool allEmpty = true;
  for (Integer i = 0; i < FSheet.ColumnList()->GetCount(); ++i) {
    const WideString& caption = Columns(i)->GetTitle()->GetCaption();
    if (!caption.empty()) allEmpty = false;
    FColumnTitles->Add(caption);
  }
  // Captions "", "Qty", "" give three entries, but three blank captions give an empty list instead
  // of three blank lines.
  if (allEmpty) FColumnTitles->Clear();
  return FColumnTitles.get();
}

void TCustomKelGrid::SetColumnTitles(const TKelStrings& Value) {
  if (!FColumnTitles) FColumnTitles = std::make_unique<TKelStrings>();
  // The list may be the very one GetColumnTitles handed out; it then already holds the new titles
  // and is not assigned to itself.
  if (&Value != FColumnTitles.get()) FColumnTitles->Assign(const_cast<TKelStrings*>(&Value));
  UpdatePanel(2);
}

// ---- default sizes

void TCustomKelGrid::SetDefaultColWidth(Integer Value) {
  const TStructureOp op(*this);
  if (Value < 1 || Value == FDefaultColWidth) return;
  const Integer old = FDefaultColWidth;
  TUpdateBatch batch(*this);
  for (Integer i = 0; i < FSheet.ColumnList()->GetCount(); ++i) {
    TKelColumn* c = Columns(i);
    // Only columns still at the old default follow. Going from 64 to 80, a column of 64 becomes 80
    // and one of 100 stays, as does a width set by hand that happens to be 64.
    if (c->FWidth == old) {
      c->FWidth = c->CloneWidth = Value;
      c->FPhyWidth = c->FPhyCloneWidth = PixelToPhyX(Value);
    } else if (!c->FVisible) {
      // A hidden column comes back with the new default.
      c->CloneWidth = Value;
      c->FPhyCloneWidth = PixelToPhyX(Value);
    }
  }
  CalTotalWH(2, 0);
  CalWidth(0);
  FDefaultColWidth = Value;
}

void TCustomKelGrid::SetDefaultRowHeight(Integer Value) {
  const TStructureOp op(*this);
  if (Value < 1 || Value == FDefaultRowHeight) return;
  const Integer old = FDefaultRowHeight;
  TUpdateBatch batch(*this);
  bool changed = false;
  for (size_t i = 0; i < FSheet.RowRecords().size(); ++i) {
    // During assigning, rows marked custom keep their heights, and when the sheet has no custom
    // rows at all no row is touched; the default itself still changes.
    if (FPhase.Assigning() && (!FSheet.HasCustomRows() || FSheet.IsCustomRow(static_cast<Integer>(i)))) continue;
    TRowInfo& r = FSheet.RowRecords()[i];
    if (r.Height == old) {
      r.Height = r.CloneHeight = Value;
      r.PhyHeight = r.PhyCloneHeight = PixelToPhyY(Value);
      changed = true;
    } else if (!r.Visible) {
      // Only the height to come back with changes; Height is left alone so the row stays hidden.
      r.CloneHeight = Value;
      r.PhyCloneHeight = PixelToPhyY(Value);
      changed = true;
    }
  }
  if (changed) {
    CalTotalWH(1, 0);
    CalHeight(0);
  }
  FDefaultRowHeight = Value;
}

}  // namespace kelbox
