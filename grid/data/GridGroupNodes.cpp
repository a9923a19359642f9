// Opening and closing the groups of a grouped grid: a header row's group
// shows or hides its records, sub-headers and footer; a sub-group keeps its
// own expanded flag, so its records stay hidden while it is collapsed.
#include <algorithm>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"
#include "grid/core/UpdateBatch.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

namespace kelbox {

namespace {

// Header and footer rows end a group walk; the grand-total row lies
// outside the block.
bool IsLevelRow(const TRowInfo& R) { return RowKindTraits(R).HasLevel; }

// CloneHeight and PhyCloneHeight stay untouched here, so ShowRow can give the row back the height
// it had.
void HideRow(TRowInfo& R) {
  R.Height = 0;
  R.PhyHeight = 0;
  R.Visible = false;
}

void ShowRow(TRowInfo& R) {
  R.Height = R.CloneHeight;
  R.PhyHeight = R.PhyCloneHeight;
  R.Visible = true;
}

}  // namespace

// The smallest of three limits, so a walk bounded by it can index the row records directly. With a
// footer row of -1, as CancelGroup leaves it, the result is negative and the walks do not run.
Integer TCustomKelGrid::GroupBlockEnd() const {
  return std::min({FGroupFooterRow, GetRows() - 1, static_cast<Integer>(FSheet.RowRecords().size()) - 1});
}

Boolean TCustomKelGrid::IsGroupHeader(Integer ARow) const {
  return FRanges.Grouped() && ARow >= 0 && ARow <= GroupBlockEnd() &&
         RowKindOf(FSheet.RowRecords()[ARow]) == TRowKind::GroupHeader;
}

// Returns how many rows below ARow belong to its group, its own footer included, whether or not
// they were shown. A header at row 2 with records at 3 and 4 and its footer at 5 gives 3. With
// Expand false nothing is hidden; the rows are only counted, so the caller can step over them.
Integer TCustomKelGrid::InternalExpandNode(Integer ARow, Boolean Expand) {
  if (!IsGroupHeader(ARow)) return 0;
  const Integer level = FSheet.RowRecords()[ARow].GroupedCol, last = GroupBlockEnd();
  Integer r = ARow + 1;
  while (r <= last) {
    TRowInfo& row = FSheet.RowRecords()[r];
    // A header or footer of the same or an outer level ends the group. Only the group's own footer
    // is still taken in; any other such row is left to the caller.
    if (IsLevelRow(row) && row.GroupedCol <= level) {
      if (RowKindOf(row) == TRowKind::GroupFooter && row.GroupedCol == level) {
        if (Expand) ShowRow(row);
        ++r;
      }
      break;
    }
    if (RowKindOf(row) == TRowKind::GroupHeader) {
      if (Expand) ShowRow(row);
      // The sub-header itself is already shown; its rows follow only if its own flag is set. The
      // step is the sub-header plus the count the call returns.
      r += 1 + InternalExpandNode(r, Expand && Expanded(r));
    } else {
      if (Expand) ShowRow(row);
      ++r;
    }
  }
  return r - ARow - 1;
}

// Rewrites Reserved for the group at ARow from the current row heights, so rows must be shown or
// hidden before this runs. The group's level goes on its footer, or without one on its last shown
// row, which is the header itself when the rest is hidden. Returns the same row count as
// InternalExpandNode.
Integer TCustomKelGrid::SetExpandNode(Integer ARow) {
  if (!IsGroupHeader(ARow)) return 0;
  const Integer level = FSheet.RowRecords()[ARow].GroupedCol, last = GroupBlockEnd();
  FSheet.RowRecords()[ARow].Reserved = 0;
  Integer lastShown = FSheet.RowRecords()[ARow].Height > 0 ? ARow : -1;
  Boolean footer = false;
  Integer r = ARow + 1;
  while (r <= last) {
    TRowInfo& row = FSheet.RowRecords()[r];
    if (IsLevelRow(row) && row.GroupedCol <= level) {
      if (RowKindOf(row) == TRowKind::GroupFooter && row.GroupedCol == level) {
        row.Reserved = level;
        footer = true;
        ++r;
      }
      break;
    }
    if (RowKindOf(row) == TRowKind::GroupHeader) {
      const Integer n = SetExpandNode(r);
      // The nested call returns only a count, so its rows are scanned again for the last one
      // shown.
      for (Integer i = r; i <= r + n; ++i)
        if (FSheet.RowRecords()[i].Height > 0) lastShown = i;
      r += 1 + n;
    } else {
      row.Reserved = 0;
      if (row.Height > 0) lastShown = r;
      ++r;
    }
  }
  // This runs after the nested calls, so an outer level replaces an inner one on a shared last
  // row: a 2 written by a sub-group becomes 1 when the level 1 group ends there too.
  if (!footer && lastShown >= 0) FSheet.RowRecords()[lastShown].Reserved = level;
  // The walk ran to the end of the block, so the last shown row of the whole block is marked with
  // level 1.
  if (r > last)
    for (Integer i = last; i >= FGroupHeaderRow && i >= 0; --i)
      if (FSheet.RowRecords()[i].Height > 0) {
        FSheet.RowRecords()[i].Reserved = 1;
        break;
      }
  return r - ARow - 1;
}

// The glyph sits in the column matching the level: level 1 in column 0, level 2 in column 1. A
// level of 0 gives -1 and is ignored.
void TCustomKelGrid::SetGroupGlyph(Integer ARow, const String& Name) {
  const Integer col = FSheet.RowRecords()[ARow].GroupedCol - 1;
  if (col < 0 || col >= GetCols()) return;
  Cells(ARow, col)->GetGraphic()->GetBitmap()->LoadFromResourceName(Name);
}

// The group lines of the outermost group around ARow follow what is shown.
void TCustomKelGrid::MarkOuterGroup(Integer ARow) {
  for (Integer t = ARow; t >= 0; --t)
    if (RowKindOf(FSheet.RowRecords()[t]) == TRowKind::GroupHeader && FSheet.RowRecords()[t].GroupedCol == 1) {
      SetExpandNode(t);
      return;
    }
}

// Hides every row down to the group's end but leaves the flags of sub-headers alone, so ExpandNode
// later brings back the same open and closed sub-groups.
void TCustomKelGrid::CloseNode(Integer ARow) {
  if (!IsGroupHeader(ARow) || !Expanded(ARow)) return;
  {
    TUpdateBatch quiet(*this, TBatchEnd::Quiet);
    const Integer level = FSheet.RowRecords()[ARow].GroupedCol, last = GroupBlockEnd();
    for (Integer r = ARow + 1; r <= last; ++r) {
      TRowInfo& row = FSheet.RowRecords()[r];
      if (IsLevelRow(row) && row.GroupedCol <= level) {
        if (RowKindOf(row) == TRowKind::GroupFooter && row.GroupedCol == level) HideRow(row);
        break;
      }
      HideRow(row);
    }
    MarkOuterGroup(ARow);
    SetRowState(ARow, false);
    SetGroupGlyph(ARow, u"GroupClose");
  }
  CalTotalWH(1, ARow);
  CalHeight(ARow);
}

void TCustomKelGrid::ExpandNode(Integer ARow) {
  if (!IsGroupHeader(ARow) || Expanded(ARow)) return;
  {
    TUpdateBatch quiet(*this, TBatchEnd::Quiet);
    SetRowState(ARow, true);
    ShowRow(FSheet.RowRecords()[ARow]);
    InternalExpandNode(ARow, true);
    MarkOuterGroup(ARow);
    SetGroupGlyph(ARow, u"GroupExpand");
  }
  CalTotalWH(1, ARow);
  CalHeight(ARow);
}

// Returns -1 when the block holds no header, which the callers take as nothing to do.
Integer TCustomKelGrid::FirstGroupHeader() const {
  for (Integer r = std::max(FGroupHeaderRow, 0); r <= GroupBlockEnd(); ++r)
    if (RowKindOf(FSheet.RowRecords()[r]) == TRowKind::GroupHeader) return r;
  return -1;
}

void TCustomKelGrid::ExpandAllNode() {
  const Integer first = FRanges.Grouped() ? FirstGroupHeader() : -1;
  if (first < 0) return;
  {
    TUpdateBatch quiet(*this, TBatchEnd::Quiet);
    for (Integer r = first; r <= GroupBlockEnd(); ++r) {
      ShowRow(FSheet.RowRecords()[r]);
      if (RowKindOf(FSheet.RowRecords()[r]) != TRowKind::GroupHeader) continue;
      SetRowState(r, true);
      SetGroupGlyph(r, u"GroupExpand");
    }
    // A second pass, because the marks depend on the final heights. Level 1 headers are enough,
    // since SetExpandNode descends into their sub-groups.
    for (Integer r = first; r <= GroupBlockEnd(); ++r)
      if (RowKindOf(FSheet.RowRecords()[r]) == TRowKind::GroupHeader && FSheet.RowRecords()[r].GroupedCol == 1)
        SetExpandNode(r);
  }
  CalTotalWH(1, first);
  CalHeight(first);
}

// Unlike CloseNode, this clears the flag of every header, so a group opened afterwards shows its
// sub-groups collapsed.
void TCustomKelGrid::CloseAllNode() {
  const Integer first = FRanges.Grouped() ? FirstGroupHeader() : -1;
  if (first < 0) return;
  {
    TUpdateBatch quiet(*this, TBatchEnd::Quiet);
    for (Integer r = first; r <= GroupBlockEnd(); ++r) {
      TRowInfo& row = FSheet.RowRecords()[r];
      row.Reserved = 0;
      if (RowKindOf(row) == TRowKind::GroupHeader && row.GroupedCol == 1) ShowRow(row);
      else HideRow(row);
      if (RowKindOf(row) != TRowKind::GroupHeader) continue;
      SetRowState(r, false);
      SetGroupGlyph(r, u"GroupClose");
    }
  }
  CalTotalWH(1, first);
  CalHeight(first);
}

void TCustomKelGrid::CancelGroup() {
  if (!FRanges.Grouped()) return;
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  // One row past the footer is included when there is one, to reach a grand-total row there.
  const Integer last = std::min(FGroupFooterRow + 1 < GetRows() ? FGroupFooterRow + 1 : FGroupFooterRow,
                                static_cast<Integer>(FSheet.RowRecords().size()) - 1);
  const Integer top = std::max(FGroupHeaderRow, 0);
  TUpdateBatch batch(*this);
  // Rows cannot be deleted from a grouped grid.
  SetGroupedFalse();
  Integer from = top;
  // Going upwards keeps the indexes of the rows still to be visited valid after a deletion. It
  // also leaves from at the topmost deleted row, whose index no other deletion shifts.
  for (Integer r = last; r >= top; --r) {
    TRowInfo& row = FSheet.RowRecords()[r];
    if (RowKindTraits(row).MadeByGrouping) {
      DeleteRow(r);
      from = r;
      continue;
    }
    row.GroupedCol = row.State = row.Reserved = 0;
    // Records hidden in collapsed groups come back; rows already shown keep their current height.
    if (row.Height == 0 || !row.Visible) ShowRow(row);
  }
  // Deleting rows at the bottom can leave from past the last row; a grid left without rows gives
  // -1 and skips the totals.
  from = std::min(from, GetRows() - 1);
  FGroupFooterRow = -1;
  FGroupHeaderRow = 0;
  if (from < 0) return;
  CalTotalWH(1, from);
  CalHeight(from);
}

void TCustomKelGrid::ClickGroupHeader() {
  if (!IsGroupHeader(FView.Row())) return;
  if (Expanded(FView.Row())) CloseNode(FView.Row());
  else ExpandNode(FView.Row());
}

}  // namespace kelbox
