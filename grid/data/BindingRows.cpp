// The rows of a bound grid: title rows, one row per record, footer rows;
// rebuilt around a new record count with the title and footer cells kept.
#include <algorithm>

#include "grid/core/GridLimits.h"
#include "grid/data/BindingLink.h"

namespace kelbox {

Integer TCustomKelGrid::DBRecordRows() const {
  TDataSet* ds = FDataLink ? FDataLink->GetDataSet() : nullptr;
  if (!ds || !ds->GetActive() || !const_cast<TCustomKelGrid*>(this)->HandleAllocated()) return 4;
  const Integer n = ds->GetRecordCount() + (ds->GetState() == dsInsert ? 1 : 0);
  return n == 0 ? 1 : n;
}

Boolean TCustomKelGrid::UpdateRows(Integer OldRowCount, Integer OldTitleRows, Integer OldFooterRows) {
  const Integer total = FTitleRows + DBRecordRows() + FFooterRows;
  if (total == OldRowCount) return false;
  // The title and footer cells go through cell blocks, as rebuilding the
  // rows frees every cell.
  TMemoryStream titles, footers;
  OldTitleRows = std::clamp(OldTitleRows, 0, GetRows());
  OldFooterRows = std::clamp(OldFooterRows, 0, GetRows() - OldTitleRows);
  if (OldTitleRows >= 1) SaveCellsToStream(0, 0, OldTitleRows, GetCols(), &titles);
  if (OldFooterRows >= 1) SaveCellsToStream(GetRows() - OldFooterRows, 0, OldFooterRows, GetCols(), &footers);
  const Integer oldRow = FView.Row(), oldCol = FView.Col();
  const Integer oldEnd = GetRows() - OldFooterRows;
  SaveBookmark();
  BeginUpdate();
  try {
    InterSetRows(total);
    FRanges.Sorted() = false;
    if (OldTitleRows >= 1) {
      titles.SetPosition(0);
      LoadCellsFromStream(&titles, 0, 0, true, false);
    }
    if (FOptions.Contains(kgoAutoMerge) && FTitleRows >= 1) {
      // Headings merged across columns in the last title row continue down
      // the records.
      for (Integer c = 0; c < GetCols(); ++c) {
        const TCellInfo* heading = FSheet.CellList()->Get((FTitleRows - 1) * GetCols() + c);
        if (!heading || !heading->GetNeedDraw() || heading->GetCols() <= 1) continue;
        for (Integer r = FTitleRows; r < GetRows() - FFooterRows; ++r) Cells(r, c)->SetCols(heading->GetCols());
      }
    }
    if (OldFooterRows >= 1) {
      footers.SetPosition(0);
      LoadCellsFromStream(&footers, GetRows() - OldFooterRows, 0, true, false);
    }
  } catch (...) {
    InternalEndUpdate();
    throw;
  }
  // The current cell stays where it was when it is still inside.
  if (oldRow >= 0 && oldRow < GetRows() && oldCol >= 0 && oldCol < GetCols()) FView.MoveTo(oldRow, oldCol);
  else FView.MoveTo(std::min(FView.Row(), GetRows() - 1), FView.Col());
  // References follow the record block from its old end to its new one:
  // a footer total keeps covering exactly the record rows however often
  // the rows are rebuilt.
  RestoreBookmark();
  ResetFormula(oldEnd, GetRows() - FFooterRows - oldEnd, 5, false, true);
  InternalEndUpdate();
  return true;
}

void TCustomKelGrid::SaveBookmark() {
  FOldVertBookmark = Position(sbVertical);
  FOldHorzBookmark = Position(sbHorizontal);
}

void TCustomKelGrid::RestoreBookmark() {
  if (!HandleAllocated()) return;
  // The view goes back to the kept positions as they are, without
  // snapping to a row edge. The scroll handlers are not used: they would
  // close the editor, whose record a rebuild must leave alone.
  SetPosition(FOldVertBookmark, sbVertical);
  SetPosition(FOldHorzBookmark, sbHorizontal);
  FView.SetOffsets(ClampToInt(static_cast<int64_t>(FMargins.LeftSpace()) - Position(sbHorizontal)),
                   ClampToInt(static_cast<int64_t>(FMargins.TopSpace()) - Position(sbVertical)));
  // The view region follows when the update batch ends.
  if (FCounters.UpdateCount() == 0) CalViewRegion();
}

}  // namespace kelbox
