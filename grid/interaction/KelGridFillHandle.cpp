// The fill handle: the drag that outlines a fill area from the selection,
// the release that fills it, the fill itself with the saved copies of the
// cells it overwrites (so that another option, or an undo, can put them
// back), and the undo.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

Boolean PtIn(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// One cell as it was before the fill wrote it.
class TCustomCopyOldCell : public TObject {
 public:
  TCustomCopyOldCell(Integer ARow, Integer ACol) : Row(ARow), Col(ACol) {}
  Integer Row, Col;
  TMemoryStream Stream;
};

}  // namespace

TCellArea TCustomKelGrid::CustomCopySource() const {
  if (FView.MultiSelBegin().Row != -1 && FView.MultiSelEnd().Row != -1)
    return TCellArea{FView.MultiSelBegin().Row, FView.MultiSelBegin().Col, FView.MultiSelEnd().Row,
                     FView.MultiSelEnd().Col};
  return TCellArea{FView.Row(), FView.Col(), FView.Row(), FView.Col()};
}

Integer TCustomKelGrid::CustomCopyDirection(const TCellArea& S, const TCellArea& A) const {
  if (A.Row1 == S.Row1 && A.Col1 == S.Col1 && A.Col2 == S.Col2) return 0;
  if (A.Row1 == S.Row1 && A.Col1 == S.Col1 && A.Row2 == S.Row2) return 1;
  if (A.Row2 == S.Row2 && A.Col2 == S.Col2 && A.Col1 == S.Col1) return 2;
  return 3;
}

// ---- the drag

void TCustomKelGrid::SetCopyArea() {
  if (!HandleAllocated() || ::kelbox::GetFocus() != FHandle || FCounters.FillTimerUpdate() || GetRows() < 1 ||
      GetCols() < 1)
    return;
  const TCellArea src = CustomCopySource();
  if (ErrorRowCol(src.Row1, src.Col1) || ErrorRowCol(src.Row2, src.Col2)) return;
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  const auto stepping = FCounters.Guard(TUpdateCounters::gkFillTimerUpdate);
  Integer row = -1, col = -1;
  TCellInfo* cell = DragCellFromPoint(p, row, col);
  if (ErrorRowCol(row, col) || DragLeavesFrozenPart(p)) return;
  if (CellFixed(cell) && !FPhase.Designing()) return;
  if (TRowCol{row, col} != FPointer.MoveDownRowCol()) {
    const TRect a = CellRect(src.Row1, src.Col1), b = CellRect(src.Row2, src.Col2);
    FPointer.Fill().HandlePoint = TPoint{b.Right, b.Bottom};
    FPointer.MoveDownRowCol() = TRowCol{row, col};
    const Integer dx = p.X - FPointer.Fill().HandlePoint.X, dy = p.Y - FPointer.Fill().HandlePoint.Y;
    const Integer w = GetClientWidth(), h = GetClientHeight();
    // One direction only; the area never shrinks below the source block.
    TCellArea area = src;
    if (PtIn(TRect{a.Left, a.Top, b.Right, h + 100}, p) || (dy > 0 && std::abs(dy) >= std::abs(dx)))
      area.Row2 = std::max(row, src.Row2);
    else if (PtIn(TRect{a.Left, a.Top, w + 100, b.Bottom}, p) || (dx > 0 && std::abs(dx) > std::abs(dy)))
      area.Col2 = std::max(col, src.Col2);
    else if (PtIn(TRect{a.Left, 0, b.Right, a.Top}, p) || (dy < 0 && std::abs(dy) >= std::abs(dx)))
      area.Row1 = std::min(row, src.Row1);
    else area.Col1 = std::min(col, src.Col1);
    RestoreSelectionHotRect();
    DrawSelectionHotRect(area.Row1, area.Col1, area.Row2, area.Col2);
    FCopyCellArea = area;
  }
  AutoScrollToCell(cell, row, col, p);
}

void TCustomKelGrid::EndCopyArea(Boolean CopyCells) {
  RestoreSelectionHotRect();
  const TCellArea src = CustomCopySource();
  const TCellArea area = FCopyCellArea;
  FCopyCellArea.Row1 = -1;
  if (area.Row1 < 0 || ErrorRowCol(src.Row1, src.Col1) || ErrorRowCol(src.Row2, src.Col2)) return;
  // A release over the source block itself fills nothing.
  if (area.Row1 == src.Row1 && area.Col1 == src.Col1 && area.Row2 == src.Row2 && area.Col2 == src.Col2) return;
  FCustomCopyArea = area;
  const Integer dir = CustomCopyDirection(src, area);
  FCustomCopyRow1 = src.Row1;
  FCustomCopyCol1 = src.Col1;
  FCustomCopyRow2 = src.Row2;
  FCustomCopyCol2 = src.Col2;
  if (CopyCells) FCustomCopyType = ccCopyCells;
  else if (!CustomCopyPanelShowing() || dir != FCustomCopyDir) FCustomCopyType = ccNew;
  ClearCustomOldCellStream();
  DoCustomCopy();
  SelectCells(area.Row1, area.Col1, area.Row2, area.Col2);
  DrawSelectionFocusRect();
}

// ---- the fill

void TCustomKelGrid::DoCustomCopy() {
  if (FCustomCopyArea.Row1 < 0 || FCustomCopyRow1 < 0) return;
  const TCellArea src{FCustomCopyRow1, FCustomCopyCol1, FCustomCopyRow2, FCustomCopyCol2};
  const TCellArea& a = FCustomCopyArea;
  if (ErrorRowCol(a.Row1, a.Col1) || ErrorRowCol(a.Row2, a.Col2) || ErrorRowCol(src.Row1, src.Col1) ||
      ErrorRowCol(src.Row2, src.Col2))
    return;
  const Boolean firstPass = FCustomCopyOldCellStreamList->GetCount() == 0;
  {
    const auto copying = FCounters.Guard(TUpdateCounters::gkCustomCopying);
    FCustomCopyDir = CustomCopyDirection(src, a);
    // Every line starts from the option chosen; a new fill reports a series
    // when any line continued one, else a copy.
    const Integer chosen = FCustomCopyType;
    Boolean series = false;
    BeginUpdate();
    struct TEndUpdate {
      TCustomKelGrid& G;
      ~TEndUpdate() { G.EndUpdate(); }
    } endUpdate{*this};
    const Boolean vertical = FCustomCopyDir == 0 || FCustomCopyDir == 2;
    const Integer from = vertical ? src.Col1 : src.Row1, to = vertical ? src.Col2 : src.Row2;
    for (Integer line = from; line <= to; ++line) {
      FCustomCopyType = chosen;
      CustomCopyLine(line, firstPass);
      if (FCustomCopyType == ccFillSeries) series = true;
    }
    FCustomCopyType = chosen == ccNew ? (series ? ccFillSeries : ccCopyCells) : chosen;
  }
  CreateCustomCopyPanel(a.Row2, a.Col2);
}

void TCustomKelGrid::CustomCopyLine(Integer Line, Boolean FirstPass) {
  const TCellArea& a = FCustomCopyArea;
  const Integer dir = FCustomCopyDir;
  const Boolean vertical = dir == 0 || dir == 2;
  // The source cells in fill order, and the new cells moving away from them.
  std::vector<TRowCol> source, target;
  if (dir == 0) {
    for (Integer r = FCustomCopyRow1; r <= FCustomCopyRow2; ++r) source.push_back({r, Line});
    for (Integer r = FCustomCopyRow2 + 1; r <= a.Row2; ++r) target.push_back({r, Line});
  } else if (dir == 1) {
    for (Integer c = FCustomCopyCol1; c <= FCustomCopyCol2; ++c) source.push_back({Line, c});
    for (Integer c = FCustomCopyCol2 + 1; c <= a.Col2; ++c) target.push_back({Line, c});
  } else if (dir == 2) {
    for (Integer r = FCustomCopyRow2; r >= FCustomCopyRow1; --r) source.push_back({r, Line});
    for (Integer r = FCustomCopyRow1 - 1; r >= a.Row1; --r) target.push_back({r, Line});
  } else {
    for (Integer c = FCustomCopyCol2; c >= FCustomCopyCol1; --c) source.push_back({Line, c});
    for (Integer c = FCustomCopyCol1 - 1; c >= a.Col1; --c) target.push_back({Line, c});
  }
  std::vector<WideString> values;
  std::vector<std::unique_ptr<TMemoryStream>> styles;
  for (const TRowCol& rc : source) {
    values.push_back(GetCellText(rc.Row, rc.Col));
    auto s = std::make_unique<TMemoryStream>();
    SaveCellToStream(rc.Row, rc.Col, s.get());
    styles.push_back(std::move(s));
  }
  FCustomCopyNewCount = vertical ? a.Row2 - a.Row1 + 1 : a.Col2 - a.Col1 + 1;
  const Integer n = static_cast<Integer>(source.size());
  if (!GetAutoCellValueList(values, FCustomCopyNewCount)) return;
  const Integer option = FCustomCopyType;
  for (Integer k = 0; k < static_cast<Integer>(target.size()); ++k) {
    const Integer r = target[k].Row, c = target[k].Col;
    if (FirstPass) {
      auto* saved = new TCustomCopyOldCell(r, c);
      SaveCellToStream(r, c, &saved->Stream);
      FCustomCopyOldCellStreamList->Add(saved);
    } else if (TMemoryStream* saved = FindCustomOldCellStream(r, c)) {
      // Undo the previous option before applying the new one.
      saved->SetPosition(0);
      Cells(r, c)->LoadFromStream(saved, false);
    }
    if (option != ccWithoutFormats) {
      TMemoryStream* style = styles[k % n].get();
      style->SetPosition(0);
      const auto onlyStyle = FPhase.Enter(TLifePhase::psOnlyStyle);
      Cells(r, c)->LoadFromStream(style, false);
    }
    if (option != ccFormatsOnly && n + k < static_cast<Integer>(values.size())) SetCellText(r, c, values[n + k]);
  }
}

// ---- the saved copies and the undo

void TCustomKelGrid::ClearCustomOldCellStream() {
  if (!FCustomCopyOldCellStreamList) return;
  for (Integer i = 0; i < FCustomCopyOldCellStreamList->GetCount(); ++i)
    delete static_cast<TCustomCopyOldCell*>(FCustomCopyOldCellStreamList->Get(i));
  FCustomCopyOldCellStreamList->Clear();
}

TMemoryStream* TCustomKelGrid::FindCustomOldCellStream(Integer ARow, Integer ACol) {
  for (Integer i = 0; i < FCustomCopyOldCellStreamList->GetCount(); ++i) {
    auto* e = static_cast<TCustomCopyOldCell*>(FCustomCopyOldCellStreamList->Get(i));
    if (e->Row == ARow && e->Col == ACol) return &e->Stream;
  }
  return nullptr;
}

Boolean TCustomKelGrid::UndoCustomCopy() {
  // Once the button has gone, a later change may have written the same
  // cells: putting the old copies back would lose that change.
  if (!CustomCopyPanelShowing() || FCustomCopyOldCellStreamList->GetCount() == 0) return false;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  {
    const auto copying = FCounters.Guard(TUpdateCounters::gkCustomCopying);
    BeginUpdate();
    struct TEndUpdate {
      TCustomKelGrid& G;
      ~TEndUpdate() { G.EndUpdate(); }
    } endUpdate{*this};
    for (Integer i = 0; i < FCustomCopyOldCellStreamList->GetCount(); ++i) {
      auto* e = static_cast<TCustomCopyOldCell*>(FCustomCopyOldCellStreamList->Get(i));
      if (ErrorRowCol(e->Row, e->Col)) continue;
      e->Stream.SetPosition(0);
      Cells(e->Row, e->Col)->LoadFromStream(&e->Stream, false);
    }
  }
  ClearCustomOldCellStream();
  HideCustomCopyPanel();
  FCustomCopyArea = TCellArea{-1, -1, -1, -1};
  if (!ErrorRowCol(FCustomCopyRow1, FCustomCopyCol1) && !ErrorRowCol(FCustomCopyRow2, FCustomCopyCol2)) {
    if (FCustomCopyRow1 == FCustomCopyRow2 && FCustomCopyCol1 == FCustomCopyCol2) {
      ClearSelection();
      SetFocusCell(FCustomCopyRow1, FCustomCopyCol1);
    } else {
      SelectCells(FCustomCopyRow1, FCustomCopyCol1, FCustomCopyRow2, FCustomCopyCol2);
    }
  }
  DrawSelectionFocusRect();
  return true;
}

}  // namespace kelbox
