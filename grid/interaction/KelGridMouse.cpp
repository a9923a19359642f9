// The mouse over the grid body: a press decides between the fill handle,
// extending the selection with Shift, a press on the focus cell (a drag
// selection may start) and a click on another cell (the focus moves, check
// boxes and radio buttons change); the release ends a drag, opens
// hyperlinks and toggles the focus cell's check box; the drag timer lets
// the block follow the pointer.
#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <algorithm>

#include "grid/cellmodel/Bits.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridRich.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/MemoEditor.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

constexpr UINT_PTR DragTimer = 1;
constexpr UINT DragTimerInterval = 60;

Boolean PtIn(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// Within 2 pixels of R's bottom-right corner: the fill handle.
Boolean OnHandle(const TRect& R, Integer X, Integer Y) {
  return !R.IsEmpty() && std::abs(X - R.Right) <= 2 && std::abs(Y - R.Bottom) <= 2;
}

// The characters a cell reference in a formula follows.
Boolean FormulaOperator(Char C) {
  return C == u'!' || C == u'%' || C == u'(' || C == u')' || C == u'*' || C == u'+' || C == u',' || C == u'-' ||
         C == u'/' || C == u':' || C == u'=' || C == u'^';
}

// Puts Reference at the caret (over the selection). What stands between
// the last operator and the caret goes first: it is the reference an
// earlier click put there (or a half-typed one), so clicking one cell after
// another changes the reference instead of running them together.
void InsertReference(TCustomEdit* Editor, const String& Reference) {
  const String text = Editor->GetText();
  const Integer start = std::clamp<Integer>(Editor->GetSelStart(), 0, static_cast<Integer>(text.size()));
  const Integer end = std::clamp<Integer>(start + Editor->GetSelLength(), start, static_cast<Integer>(text.size()));
  Integer from = start;
  while (from > 0 && !FormulaOperator(text[static_cast<size_t>(from - 1)])) --from;
  Editor->SetSelStart(from);
  Editor->SetSelLength(end - from);
  Editor->SetSelText(Reference);
}

}  // namespace

// ---- hit tests

TCellType TCustomKelGrid::TestCellType(Integer ARow, Integer ACol, TRect& ARect) {
  if (ErrorRowCol(ARow, ACol)) {
    ARect = TRect{};
    return ctEdit;
  }
  if (TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol)) {
    ARect = cell->GetRect();
    return cell->GetCellType();
  }
  ARect = GetCellRect(ARow, ACol);
  TKelColumn* column = Columns(ACol);
  if (IsBodyDBCell(ARow, ACol) && column != nullptr && column->GetField() != nullptr) {
    const TFieldType t = column->GetField()->GetDataType();
    if (t == ftBoolean || column->GetValueChecked() != column->GetValueUnChecked()) return ctCheckBox;
    if (t == ftDate || t == ftTime || t == ftDateTime) return ctDate;
  }
  return column ? column->GetCellType() : ctEdit;
}

Boolean TCustomKelGrid::MouseInTitle(Integer, Integer, const TPoint& P) {
  if (FGridType == gtInvoice || GetRows() <= 0 || GetCols() <= 0) return false;
  if (FTitleHeight > 0 &&
      PtIn(TRect{0, 0, std::min(GetClientWidth(), GetCellRect(0, GetCols() - 1).Right), FTitleHeight}, P))
    return true;
  return FTitleWidth >= 1 &&
         PtIn(TRect{0, 0, FTitleWidth, std::min(GetClientHeight(), GetCellRect(GetRows() - 1, 0).Bottom)}, P);
}

Boolean TCustomKelGrid::CheckMouseDown(Integer ARow, Integer ACol, const TPoint& P) {
  return PtInInflatedRect(CellRect(ARow, ACol), P) || MouseInTitle(ARow, ACol, P);
}

// ---- helpers of the click

Boolean TCustomKelGrid::MouseReadOnly(Integer ARow, Integer ACol, TCellInfo* Cell, Boolean* DataReadOnly) {
  Boolean readOnly = false;
  if (Cell == nullptr) {
    TKelColumn* column = Columns(ACol);
    const Boolean data =
        (column && column->GetReadOnly()) || DataCellReadOnly(ARow, ACol) || CellIsReadOnly(ARow, ACol);
    if (DataReadOnly) *DataReadOnly = data;
    readOnly = (column && !column->GetDirectInput() && CellKind(column->GetCellType()).Mark != TCellMark::CheckBox &&
                FOptions.Contains(kgoAlwaysShowButton)) ||
               data;
    if (FOnGetReadOnly) {
      TGetReadOnlyEvent handler = FOnGetReadOnly;
      handler(this, ARow, ACol, readOnly);
    }
  } else {
    if (DataReadOnly) *DataReadOnly = false;
    readOnly =
        CellReadOnly(Cell) || (!Cell->GetDirectInput() && CellKind(Cell->GetCellType()).Mark != TCellMark::CheckBox &&
                               FOptions.Contains(kgoAlwaysShowButton));
  }
  return readOnly;
}

WideString TCustomKelGrid::HyperLinkTarget(Integer ARow, Integer ACol, TCellInfo* Cell) {
  WideString text = Cell ? Cell->GetText() : WideString();
  if (OnGetText) {
    TTextEvent handler = OnGetText;
    handler(this, ARow, ACol, text);
  }
  return text;
}

void TCustomKelGrid::OpenHyperLink(const WideString& Target) {
  const QString text = QString::fromStdU16String(Target);
  QDesktopServices::openUrl(QUrl::fromUserInput(text));
}

// The cell's setters fire OnChange and OnUpdateData (or post them).
void TCustomKelGrid::ToggleChecked(TCellInfo* Cell) {
  if (Cell != nullptr) Cell->SetChecked(!Cell->GetChecked());
}

void TCustomKelGrid::PickRadioItem(TCellInfo* Cell, const TPoint& P) {
  if (Cell == nullptr) return;
  const Integer row = Cell->GetRow(), col = Cell->GetCol();
  const Integer item = GetRadioButton(row, col, P);
  if (item == -1 || item == Cell->GetItemIndex()) return;
  Cell->SetItemIndex(item);
}

void TCustomKelGrid::StartDragSelection(Integer ARow, Integer ACol) {
  FView.SetOldSelectionArea(TCellArea{ARow, ACol, ARow, ACol});
  FPointer.BeginDragSelection(TRowCol{ARow, ACol});
}

// ---- press

void TCustomKelGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TPoint p{X, Y};
  FChangingCell = true;
  // A press anywhere closes the grid's own calendar and list.
  if (FEditors.PopupCalendarVisible()) ClosePopupCalendar(false);
  if (FEditors.ListVisible()) CloseUp(false);
  const Boolean dbl = (Shift & ssDouble) != 0;
  FPointer.BeginPress(p, Position(sbHorizontal), Position(sbVertical), !dbl);
  if (!dbl && FView.FocusOutlineShown() && (Shift & ssLeft) && OnHandle(FView.FocusOutline(), X, Y)) {
    FPointer.BeginFill(p);
  }

  // A press while a formula is being typed inserts the pressed cell's
  // reference; that needs the editor, so any other press closes it. Only
  // the text editor of a plain edit cell and the memo editor take
  // references.
  TCustomEdit* formulaEditor = nullptr;
  if (FEditors.EditorMode() && FEditors.EditType() == ectMemo && FEditors.MemoEdit() != nullptr) {
    if (TInplaceMemo* memo = FEditors.MemoEdit(); memo->Visible()) formulaEditor = memo;
  } else if (FEditors.EditorMode() && FEditors.EditType() == ectEdit && FEditors.Edit() != nullptr) {
    TInplaceEditor* edit = FEditors.Edit();
    const Integer r = edit->GetEditRow(), c = edit->GetEditCol();
    const TCellInfo* cell = ErrorRowCol(r, c) ? nullptr : FSheet.CellList()->Get(r * GetCols() + c);
    if (edit->Visible() && cell != nullptr && cell->GetCellType() == ctEdit) formulaEditor = edit;
  }
  if (formulaEditor != nullptr && formulaEditor->GetText().substr(0, 1) != u"=") formulaEditor = nullptr;
  const Boolean formulaClick = formulaEditor != nullptr;
  if (FEditors.EditorMode() && !formulaClick) HideEditor();
  // A disabled editor passes its presses to the grid: one on the editor
  // itself is no reference to a cell.
  if (formulaClick && !formulaEditor->GetEnabled() && formulaEditor->HandleAllocated()) {
    TRect r;
    ::kelbox::GetWindowRect(formulaEditor->GetHandle(), &r);
    if (PtIn(r, ClientToScreen(p))) return;
  }

  // A press gives the grid the keyboard, also the designer's working grid
  // (whose keys the user means for it); only a grid placed on a form in a
  // design environment leaves the focus where it is.
  if (!HasState(csDesigning)) {
    if (CanFocus() || GetParentForm() == nullptr) SetFocus();
    if (HandleAllocated() && ::kelbox::GetFocus() != FHandle) {
      ReleaseCapture();
      return;
    }
  }
  if (FPointer.Filling() || (FPointer.Mode() == gsSelection && Button != mbLeft)) return;

  Integer row = -1, col = -1;
  InternalCellFromPoint(p, row, col);
  if (dbl && Button == mbLeft) {
    // A double click on the focus cell opens the editor with the caret
    // under the pointer (the editor sees the click's time).
    Integer r = row, c = col;
    GetRealRowCol(r, c);
    if (!ErrorRowCol(r, c) && r == FView.Row() && c == FView.Col() && !FEditors.EditorMode()) Edit();
    if (FEditors.EditorMode()) {
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
    // A cell that opens no editor takes the second press as a press: its
    // release toggles a check box again, as the first click's did.
  }
  if (row != -1 && !CheckMouseDown(row, col, p)) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // A right click inside the block keeps it for the context menu.
  if (Button == mbRight && FView.MultiSelBegin().Row >= 0 && row >= FView.MultiSelBegin().Row &&
      row <= FView.MultiSelEnd().Row && col >= FView.MultiSelBegin().Col && col <= FView.MultiSelEnd().Col)
    return;
  if (FOptions.Contains(kgoMultiSelect) && Button == mbLeft && (Shift & ssShift) && !formulaClick && FView.Row() >= 0 &&
      FView.Col() >= 0) {
    RestoreSelectionHotRect();
    RestoreSelectionFocusRect();
    if (row != -1 && col != -1) SelectCells(FView.Row(), FView.Col(), row, col);
    DrawSelectionFocusRect();
    return;
  }
  if (Button == mbLeft && !formulaClick) {
    Integer sizing = -1;
    if (FOptions.Contains(kgoColSizing) && ToMoveCol(p, sizing)) return BeginSizing(true, sizing, p);
    if (FOptions.Contains(kgoRowSizing) && ToMoveRow(p, sizing)) return BeginSizing(false, sizing, p);
  }
  InternalClearSelection();
  FPointer.ReleaseButton();
  // Every press from here on, whichever way it ends, may land on an in-cell
  // button. That step runs after the press's own work, also when a handler
  // raised there; it must not run from a destructor, where a second raise
  // (the same handler asked again) would end the process.
  auto press = [&] {
    const Boolean dragStart = Button == mbLeft && (Shift & ssLeft) && FOptions.Contains(kgoMultiSelect);
    const TRect focusRect = FView.FocusIndex() >= 0
                                ? CellRect(GetRowByIndex(FView.FocusIndex()), GetColByIndex(FView.FocusIndex()))
                                : TRect{};
    if (!formulaClick && FView.FocusIndex() >= 0 && PtIn(focusRect, p)) {
      TCellInfo* focusCell = FSheet.CellList()->Get(FView.FocusIndex());
      if (CellFixed(focusCell) && !FPhase.Designing()) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        SelectRow();
        return;
      }
      if (Button == mbLeft && (Shift & ssLeft)) StartDragSelection(FView.Row(), FView.Col());
      FPointer.FocusHit(FView.FocusIndex());
      TCustomControl::MouseDown(Button, Shift, X, Y);
      SelectRow();
      if (dragStart && HandleAllocated()) SetTimer(FHandle, DragTimer, DragTimerInterval, nullptr);
      return;
    }
    InternalCellFromPoint(p, row, col);
    if (row == -1 || col == -1 || !CheckMouseDown(row, col, p)) {
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
    GetRealRowCol(row, col);
    if (formulaClick) {
      // The reference goes in and the typing goes on: the focus cell and the
      // editor stay.
      InsertReference(formulaEditor, CellLabelText(row, col));
      if (FEditors.EditType() == ectMemo) FEditors.MemoEdit()->SetFocus();
      else FEditors.Edit()->SetFocus();
      return;
    }
    FPointer.SetLink(row, col);
    // The drag timer starts also when a handler of the click raised.
    try {
      MouseCellClick(Button, Shift, p, row, col, formulaClick);
    } catch (...) {
      if (dragStart && HandleAllocated()) SetTimer(FHandle, DragTimer, DragTimerInterval, nullptr);
      throw;
    }
    if (dragStart && HandleAllocated()) SetTimer(FHandle, DragTimer, DragTimerInterval, nullptr);
  };
  try {
    press();
  } catch (...) {
    try {
      PressCellButton(Button, p);
    } catch (...) {
      // The first raise is the one reported.
    }
    throw;
  }
  PressCellButton(Button, p);
}

void TCustomKelGrid::MouseCellClick(TMouseButton Button, TShiftState Shift, const TPoint& P, Integer ARow, Integer ACol,
                                    Boolean) {
  const Integer index = ARow * GetCols() + ACol;
  TCellInfo* cell = FSheet.CellList()->Get(index);
  if (CellFixed(cell) && !FPhase.Designing()) {
    TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
    SelectRow();
    return;
  }
  if (Button == mbLeft && (Shift & ssLeft)) StartDragSelection(ARow, ACol);
  if (ARow == FView.Row() && ACol == FView.Col()) {
    FPointer.FocusHit(index);
    TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
    return;
  }
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  // The end steps run however the click ends: the focus moved, the move
  // refused, or a handler raising (then they run before the exception goes on).
  auto end = [this, Button, Shift, P] {
    if (FView.Row() >= 0 && FView.Col() >= 0) {
      FireAfterEnterCell();
      ShowBlob();
    }
    if (FOptions.Contains(kgoAlwaysShowEditor)) {
      FPointer.MarkClicked();
      Click();
    }
    TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
    DrawSelectionFocusRect();
  };
  try {
    MouseCellEnter(Button, Shift, P, ARow, ACol, cell);
  } catch (...) {
    end();
    throw;
  }
  end();
}

void TCustomKelGrid::MouseCellEnter(TMouseButton Button, TShiftState Shift, const TPoint& P, Integer ARow, Integer ACol,
                                    TCellInfo* cell) {
  const Integer oldIndex = FView.FocusIndex();
  FireLeaveCell(FView.Row(), FView.Col());
  if (!FireBeforeEnterCell(ARow, ACol)) {
    SelectRow();
    return;
  }
  FollowRecord(FView.Row(), ARow, ACol);
  if (oldIndex >= 0) RestoreFocus();
  FView.MoveTo(ARow, ACol);
  SelectRow();
  GetNearSelectCell(true);
  DrawFocusRect();
  const Boolean readOnly = MouseReadOnly(FView.Row(), FView.Col(), cell, nullptr);
  if (!FOptions.Contains(kgoAlwaysShowEditor) || Button != mbLeft || readOnly) return;
  const TCellType type = cell ? cell->GetCellType() : GetDefaultCellType(FView.Row(), FView.Col());
  if (cell == nullptr && FOptions.Contains(kgoEditing) &&
      (CellKind(type).Toggles || (CellKind(type).Link && (Shift & ssCtrl))))
    cell = Cells(FView.Row(), FView.Col());
  if (cell == nullptr) {
    if (FOptions.Contains(kgoEditing) && CellKind(type).OpensEditor) {
      RestoreFocus();
      ShowEditor();
    }
  } else if (CellKind(type).Mark == TCellMark::CheckBox) {
    ToggleChecked(cell);
  } else if (CellKind(type).Mark == TCellMark::Radio) {
    PickRadioItem(cell, P);
  } else if (CellKind(type).Link) {
    if (Shift & ssCtrl) {
      RestoreFocus();
      ShowEditor();
    }
  } else {
    RestoreFocus();
    ShowEditor();
  }
  FView.SetSaveIndex(GetCols() * FView.Row() + FView.Col());
}

// ---- move

void TCustomKelGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TrackCellButtonHot(TPoint{X, Y});
  if (FCopyCursor != nullptr && OnHandle(FView.FocusOutline(), X, Y)) ::kelbox::SetCursor(FCopyCursor);
  if (FPointer.Mode() == gsColSizing || FPointer.Mode() == gsRowSizing) TrackSizing(TPoint{X, Y});
  if (FPointer.Filling() && (Shift & ssLeft)) {
    SetCopyArea();
  } else if (FPointer.Mode() == gsSelecting && (Shift & ssLeft) && FOptions.Contains(kgoMultiSelect)) {
    // The block follows the pointer at once; the timer's ticks only add the
    // scrolling when the pointer leaves the window.
    Timer(nullptr);
  } else if (FPointer.Press().Single && (Shift & ssLeft) && !FEditors.EditorMode() &&
             !FOptions.Contains(kgoMultiSelect) && FPointer.Mode() != gsRowSizing && FPointer.Mode() != gsColSizing &&
             HandleAllocated()) {
    // Without multi-selection a drag moves the sheet with the pointer.
    SetPosition(FPointer.Press().DownPoint.Y - Y + FPointer.Press().DownVertPosition, sbVertical);
    TMessage v{WM_VSCROLL, SB_RESNAP, 0, 0};
    TWMScroll vs(v);
    WMVScroll(vs);
    SetPosition(FPointer.Press().DownPoint.X - X + FPointer.Press().DownHorzPosition, sbHorizontal);
    TMessage h{WM_HSCROLL, SB_RESNAP, 0, 0};
    TWMScroll hs(h);
    WMHScroll(hs);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomKelGrid::WMTimer(TWMTimer& Message) {
  TCustomControl::WMTimer(Message);
  if (Message.TimerID() == DragTimer) Timer(nullptr);
}

void TCustomKelGrid::Timer(TObject*) {
  if (FCounters.DragTimerUpdate() || FCounters.Painting() ||
      (FPointer.Mode() != gsSelecting && FPointer.Mode() != gsSelection))
    return;
  if (!HandleAllocated() || ::kelbox::GetFocus() != FHandle) return;
  if (FPointer.Kind() != TPointerGesture::pgPress ||
      ErrorRowCol(FPointer.AnchorRowCol().Row, FPointer.AnchorRowCol().Col))
    return;
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  // A pointer held still (within 3 pixels of where the drag last did its
  // work) does nothing, outside the window too: the sheet scrolls as the
  // pointer moves, not on its own.
  const TPoint last = FPointer.Press().TickPoint;
  if (last.X != -1 && last.Y != -1 && std::abs(p.X - last.X) < 3 && std::abs(p.Y - last.Y) < 3) return;
  FPointer.Tick(p);
  const auto ticking = FCounters.Guard(TUpdateCounters::gkDragTimerUpdate);
  Integer row = -1, col = -1;
  TCellInfo* cell = DragCellFromPoint(p, row, col);
  if (ErrorRowCol(row, col) || DragLeavesFrozenPart(p)) return;
  if (CellFixed(cell) && !FPhase.Designing()) return;
  if (FPointer.DragOverCell(TRowCol{row, col})) {
    DrawSelection(cell, row, col);
    DrawSelectionFocusRect();
    UpdatePanel(1);
    UpdatePanel(2);
  }
  AutoScrollToCell(cell, row, col, p);
}

// ---- release

void TCustomKelGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TPoint p{X, Y};
  // However the release goes on, the gesture ends with it.
  struct TEndGesture {
    TPointerGesture& Gesture;
    ~TEndGesture() { Gesture.End(); }
  } const endGesture{FPointer};
  // The grid leaves out the framework's own click events (a press may open
  // an editor over the point): a release that ends a press fires the click
  // here, once, unless the press fired it already.
  const Boolean clicks = FPointer.Press().Single && !FPointer.Press().Clicked;
  if (FPointer.Filling()) {
    // The end of a fill drag: the area is filled and becomes the selection.
    FPointer.End();
    FChangingCell = false;
    if (HandleAllocated()) KillTimer(FHandle, DragTimer);
    EndCopyArea();
    if (clicks) Click();
    TCustomControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  FChangingCell = false;
  if (HandleAllocated()) KillTimer(FHandle, DragTimer);
  const Boolean sized = EndSizing(p);
  FPointer.MarkReleased();
  GetCanvas()->GetPen()->SetMode(pmCopy);
  if (ReleaseCellButton(Shift, p)) return;
  if (!sized && clicks) Click();
  FPointer.ReleaseButton();

  if ((FPointer.Mode() == gsSelecting || FPointer.Mode() == gsSelection) &&
      !ErrorRowCol(FPointer.AnchorRowCol().Row, FPointer.AnchorRowCol().Col)) {
    const TRowCol anchor = FPointer.AnchorRowCol();
    const Boolean dragged =
        FPointer.Mode() == gsSelecting && FPointer.Press().DragMin.Row != -1 &&
        (FPointer.Press().DragMin != FPointer.Press().DragMax || FPointer.Press().DragMin != anchor);
    if (PtIn(CellRect(anchor.Row, anchor.Col), p) || !dragged) {
      // A drag that came back to its anchor leaves no block.
      if (FPointer.Mode() == gsSelecting && FView.MultiSelBegin().Row != -1) ClearSelection();
      FPointer.SetMode(gsNormal);
      FPointer.SetPainted(TRowCol{-1, -1}, TRowCol{-1, -1});
    } else {
      // The dragged block settles as the selection.
      const TRowCol a = FPointer.Press().DragMin, b = FPointer.Press().DragMax;
      FView.ClearSelection();
      SelectCells(anchor.Row, anchor.Col, a.Row == anchor.Row ? b.Row : a.Row, a.Col == anchor.Col ? b.Col : a.Col);
      FPointer.SetMode(gsSelection);
    }
    FPointer.SetDragBlock(TRowCol{-1, -1}, TRowCol{-1, -1});
    FPointer.DragOverCell(anchor);
  } else if (Button == mbLeft) {
    // A sizing released here has ended with EndSizing.
    FPointer.SetPainted(FPointer.AnchorRowCol(), FPointer.AnchorRowCol());
    FPointer.SetMode(gsNormal);
  }

  const Boolean ctrl = (Shift & ssCtrl) != 0;
  if (FPointer.Press().PtIndex < 0 ||
      ErrorRowCol(GetRowByIndex(FPointer.Press().PtIndex), GetColByIndex(FPointer.Press().PtIndex))) {
    // The press moved the focus: a plain click on a hyperlink opens it.
    Integer row = FPointer.Press().LinkDownPoint.X, col = FPointer.Press().LinkDownPoint.Y;
    if (!ErrorRowCol(row, col) && Button == mbLeft) {
      GetRealRowCol(row, col);
      TCellInfo* cell = FSheet.CellList()->Get(row * GetCols() + col);
      TRect r;
      if (PtIn(CellRect(row, col), p) && CellKind(TestCellType(row, col, r)).Link && !ctrl)
        if (const WideString target = HyperLinkTarget(row, col, cell); !target.empty()) OpenHyperLink(target);
    }
  } else {
    Integer row = GetRowByIndex(FPointer.Press().PtIndex), col = GetColByIndex(FPointer.Press().PtIndex);
    GetRealRowCol(row, col);
    const Integer index = row * GetCols() + col;
    FPointer.FocusHit(index, FPointer.Press().PtInRect);
    TCellInfo* cell = FSheet.CellList()->Get(index);
    if (PtIn(CellRect(row, col), p) && !MouseInTitle(row, col, p) && FPointer.Press().PtInRect) {
      FPointer.FocusHit(index, false);
      if (Button == mbLeft) {
        if (FView.Row() >= 0 && FView.Col() >= 0) RestoreFocus();
        Boolean dataReadOnly = false;
        const Boolean readOnly = MouseReadOnly(row, col, cell, &dataReadOnly);
        const TCellType type = cell ? cell->GetCellType() : GetDefaultCellType(row, col);
        if (cell == nullptr && !readOnly && FOptions.Contains(kgoEditing) &&
            (CellKind(type).Toggles || (CellKind(type).Link && ctrl)))
          cell = Cells(row, col);
        if (CellKind(type).Mark == TCellMark::CheckBox && cell != nullptr && !readOnly) {
          ToggleChecked(cell);
        } else if (CellKind(type).Mark == TCellMark::Radio && cell != nullptr && !readOnly) {
          PickRadioItem(cell, p);
        } else if (CellKind(type).Link && cell != nullptr) {
          const WideString target = ctrl ? WideString() : HyperLinkTarget(row, col, cell);
          if (!readOnly && ctrl) ShowEditor();
          else if (!target.empty()) OpenHyperLink(target);
        } else if ((cell == nullptr && !readOnly && FOptions.Contains(kgoEditing) && !dataReadOnly &&
                    CellKind(type).OpensEditor) ||
                   (cell != nullptr && !readOnly)) {
          ShowEditor();
        } else if (cell == nullptr && CellKind(type).Link && !ctrl) {
          if (const WideString target = HyperLinkTarget(row, col, nullptr); !target.empty()) OpenHyperLink(target);
          DrawFocusRect();
        } else {
          if (cell != nullptr) RefreshCell(cell);
          DrawFocusRect();
        }
      }
    }
    FPointer.FocusHit(-1, false);
  }
  FPointer.SetLink(-1, -1);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomKelGrid::WMLButtonDown(TWMMouse& Message) {
  TCustomControl::WMLButtonDown(Message);
  // The press may have opened an editor: its time tells the editor whether
  // the next press on it completes a double click.
  const DWORD time = GetMessageTime();
  if (FEditors.Edit() != nullptr) FEditors.Edit()->StampClick(time);
  if (FEditors.MemoEdit() != nullptr) FEditors.MemoEdit()->StampClick(time);
  if (FEditors.RichEdit() != nullptr) FEditors.RichEdit()->StampClick(time);
}

void TCustomKelGrid::WMLButtonUp(TWMMouse& Message) { TCustomControl::WMLButtonUp(Message); }

}  // namespace kelbox
