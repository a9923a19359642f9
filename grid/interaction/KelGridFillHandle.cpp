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
  if (FPointer.DragOverCell(TRowCol{row, col})) {
    const TRect a = CellRect(src.Row1, src.Col1), b = CellRect(src.Row2, src.Col2);
    const TPoint handle{b.Right, b.Bottom};
    FPointer.SetFillHandle(handle);
    const Integer dx = p.X - handle.X, dy = p.Y - handle.Y;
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
    FPointer.OutlineFill(area);
  }
  AutoScrollToCell(cell, row, col, p);
}

void TCustomKelGrid::EndCopyArea() {
  RestoreSelectionHotRect();
  const TCellArea src = CustomCopySource();
  const TCellArea area = FPointer.TakeFillArea();
  if (area.Row1 < 0 || ErrorRowCol(src.Row1, src.Col1) || ErrorRowCol(src.Row2, src.Col2)) return;
  // A release over the source block itself fills nothing: no options
  // button offers to switch a fill that wrote no cell, and the last fill
  // keeps the cells it saved.
  if (area.Row1 == src.Row1 && area.Col1 == src.Col1 && area.Row2 == src.Row2 && area.Col2 == src.Col2) return;
  const Integer dir = CustomCopyDirection(src, area);
  Integer option = FLastFill.Option();
  if (!CustomCopyPanelShowing() || dir != FLastFill.Direction()) option = ccNew;
  FLastFill.Begin(area, src, option);
  DoCustomCopy();
  SelectCells(area.Row1, area.Col1, area.Row2, area.Col2);
  DrawSelectionFocusRect();
}

// ---- the fill

void TCustomKelGrid::DoCustomCopy() {
  const TCellArea src = FLastFill.Source(), a = FLastFill.Area();
  if (a.Row1 < 0 || src.Row1 < 0) return;
  if (ErrorRowCol(a.Row1, a.Col1) || ErrorRowCol(a.Row2, a.Col2) || ErrorRowCol(src.Row1, src.Col1) ||
      ErrorRowCol(src.Row2, src.Col2))
    return;
  const Boolean firstPass = FLastFill.Saved().empty();
  {
    const auto copying = FCounters.Guard(TUpdateCounters::gkCustomCopying);
    FLastFill.SetDirection(CustomCopyDirection(src, a));
    // Every line starts from the option chosen; a new fill reports a series
    // when any line continued one, else a copy. Handing one line's outcome
    // on to the next would make a column of numbers copy, not continue,
    // only because a column of texts stands before it.
    const Integer chosen = FLastFill.Option();
    Boolean series = false;
    BeginUpdate();
    struct TEndUpdate {
      TCustomKelGrid& G;
      ~TEndUpdate() { G.EndUpdate(); }
    } endUpdate{*this};
    const Boolean vertical = FLastFill.Direction() == 0 || FLastFill.Direction() == 2;
    const Integer from = vertical ? src.Col1 : src.Row1, to = vertical ? src.Col2 : src.Row2;
    for (Integer line = from; line <= to; ++line) {
      FLastFill.SetOption(chosen);
      CustomCopyLine(line, firstPass);
      if (FLastFill.Option() == ccFillSeries) series = true;
    }
    FLastFill.SetOption(chosen == ccNew ? (series ? ccFillSeries : ccCopyCells) : chosen);
  }
  CreateCustomCopyPanel(a.Row2, a.Col2);
}

void TCustomKelGrid::CustomCopyLine(Integer Line, Boolean FirstPass) {
  const TCellArea a = FLastFill.Area(), s = FLastFill.Source();
  const Integer dir = FLastFill.Direction();
  const Boolean vertical = dir == 0 || dir == 2;
  // The source cells in fill order, and the new cells moving away from them.
  std::vector<TRowCol> source, target;
  if (dir == 0) {
    for (Integer r = s.Row1; r <= s.Row2; ++r) source.push_back({r, Line});
    for (Integer r = s.Row2 + 1; r <= a.Row2; ++r) target.push_back({r, Line});
  } else if (dir == 1) {
    for (Integer c = s.Col1; c <= s.Col2; ++c) source.push_back({Line, c});
    for (Integer c = s.Col2 + 1; c <= a.Col2; ++c) target.push_back({Line, c});
  } else if (dir == 2) {
    for (Integer r = s.Row2; r >= s.Row1; --r) source.push_back({r, Line});
    for (Integer r = s.Row1 - 1; r >= a.Row1; --r) target.push_back({r, Line});
  } else {
    for (Integer c = s.Col2; c >= s.Col1; --c) source.push_back({Line, c});
    for (Integer c = s.Col1 - 1; c >= a.Col1; --c) target.push_back({Line, c});
  }
  std::vector<WideString> values;
  std::vector<std::unique_ptr<TMemoryStream>> styles;
  for (const TRowCol& rc : source) {
    values.push_back(GetCellText(rc.Row, rc.Col));
    auto s = std::make_unique<TMemoryStream>();
    // the cells' own records: what the fill writes and puts back is
    // theirs, never a display handler's text
    SaveCellToStream(rc.Row, rc.Col, s.get(), false);
    styles.push_back(std::move(s));
  }
  const Integer newCount = vertical ? a.Row2 - a.Row1 + 1 : a.Col2 - a.Col1 + 1;
  const Integer n = static_cast<Integer>(source.size());
  if (!GetAutoCellValueList(values, newCount)) return;
  const Integer option = FLastFill.Option();
  for (Integer k = 0; k < static_cast<Integer>(target.size()); ++k) {
    const Integer r = target[k].Row, c = target[k].Col;
    if (FirstPass) {
      auto saved = std::make_unique<TMemoryStream>();
      SaveCellToStream(r, c, saved.get(), false);
      FLastFill.Record(r, c, std::move(saved));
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

void TCustomKelGrid::ClearCustomOldCellStream() { FLastFill.ForgetSaved(); }

TMemoryStream* TCustomKelGrid::FindCustomOldCellStream(Integer ARow, Integer ACol) {
  return FLastFill.SavedCell(ARow, ACol);
}

Boolean TCustomKelGrid::UndoCustomCopy() {
  // Once the button has gone, a later change may have written the same
  // cells: putting the old copies back would lose that change.
  if (!CustomCopyPanelShowing() || FLastFill.Saved().empty()) return false;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  {
    const auto copying = FCounters.Guard(TUpdateCounters::gkCustomCopying);
    BeginUpdate();
    struct TEndUpdate {
      TCustomKelGrid& G;
      ~TEndUpdate() { G.EndUpdate(); }
    } endUpdate{*this};
    // By index: a cell's change notice may run the application's code.
    for (size_t i = 0; i < FLastFill.Saved().size(); ++i) {
      const Integer row = FLastFill.Saved()[i].Row, col = FLastFill.Saved()[i].Col;
      if (ErrorRowCol(row, col)) continue;
      TMemoryStream* saved = FLastFill.Saved()[i].Stream.get();
      saved->SetPosition(0);
      Cells(row, col)->LoadFromStream(saved, false);
    }
  }
  FLastFill.Undone();
  HideCustomCopyPanel();
  const TCellArea s = FLastFill.Source();
  if (!ErrorRowCol(s.Row1, s.Col1) && !ErrorRowCol(s.Row2, s.Col2)) {
    if (s.Row1 == s.Row2 && s.Col1 == s.Col2) {
      ClearSelection();
      SetFocusCell(s.Row1, s.Col1);
    } else {
      SelectCells(s.Row1, s.Col1, s.Row2, s.Col2);
    }
  }
  DrawSelectionFocusRect();
  return true;
}

}  // namespace kelbox
