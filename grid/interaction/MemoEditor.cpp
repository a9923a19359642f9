#include "grid/interaction/MemoEditor.h"

#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

TInplaceMemo::TInplaceMemo(TComponent* AOwner) : TInplaceControl<TCustomMemo>(AOwner) {
  FHideSelection = false;
  FTabStop = false;
  FBorderStyle = bsNone;
  FWantReturns = true;
}

void TInplaceMemo::CreateParams(TCreateParams& Params) {
  TCustomMemo::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
}

void TInplaceMemo::UpdateContents() {
  if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return;
  TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
  SetText(FGrid->GetEditText(cell, cell->GetText()));
}

void TInplaceMemo::Move(const TRect& Loc) {
  if (Loc.IsEmpty()) {
    Hide();
    return;
  }
  HWND h = GetHandle();
  SetWindowPos(h, HWND_TOP(), Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW);
  if (FGrid && FGrid->HandleAllocated() && GetFocus() == FGrid->GetHandle()) ::kelbox::SetFocus(h);
}

void TInplaceMemo::Hide() {
  if (!HandleAllocated() || !IsWindowVisible(GetHandle())) return;
  const bool hadFocus = GetFocus() == GetHandle();
  ShowWindow(GetHandle(), SW_HIDE);
  if (hadFocus && FGrid && FGrid->HandleAllocated() && IsWindowVisible(FGrid->GetHandle()) &&
      IsWindowEnabled(FGrid->GetHandle()))
    ::kelbox::SetFocus(FGrid->GetHandle());
}

void TInplaceMemo::KeyDown(Word& Key, TShiftState Shift) {
  if (!FGrid) {
    TCustomMemo::KeyDown(Key, Shift);
    return;
  }
  const bool always = FGrid->FOptions.Contains(kgoAlwaysShowEditor);
  const bool direct = FGrid->FDirectInputEdit;
  const bool ctrl = (Shift & ssCtrl) != 0;
  const Integer start = GetSelStart(), length = GetSelLength();
  const bool atLeft = start == 0 && length == 0;
  const bool atRight = length == 0 && start == TextLength();
  auto toGrid = [&] {
    FGrid->KeyDown(Key, Shift);
    Key = 0;
  };
  switch (Key) {
    case VK_ESCAPE: toGrid(); break;
    case VK_INSERT:
      if (Shift == 0) toGrid();
      else if (Shift == ssShift && !EditCanModify()) Key = 0;
      break;
    case VK_LEFT:
      if ((always && (ctrl || atLeft)) || direct) toGrid();
      break;
    case VK_RIGHT:
      if ((always && (ctrl || atRight)) || direct) toGrid();
      break;
    case VK_HOME:
      if (always && (ctrl || atLeft)) toGrid();
      break;
    case VK_END:
      if (always && (ctrl || atRight)) toGrid();
      break;
    case VK_F2:
      if (FGrid->FOnKeyDown) {
        TKeyEvent handler = FGrid->FOnKeyDown;
        handler(FGrid, Key, Shift);
      }
      if (Key == VK_F2) {
        SetSelStart(TextLength());
        SetSelLength(0);
        return;
      }
      break;
    case VK_TAB:
      if (!(Shift & ssAlt)) toGrid();
      break;
    case VK_DELETE:
      if (ctrl) toGrid();
      else if (!EditCanModify()) Key = 0;
      break;
    default: break;  // Up, Down, Page Up, Page Down and Enter stay here.
  }
  if (Key == 0) return;
  if (FGrid->FOnKeyDown) {
    TKeyEvent handler = FGrid->FOnKeyDown;
    handler(FGrid, Key, Shift);
  }
  TCustomMemo::KeyDown(Key, Shift);
}

void TInplaceMemo::KeyPress(Char& Key) {
  if (!FGrid) return;
  // Ctrl+Enter breaks the line whatever the grid does with Enter.
  const bool lineBreak = (Key == 10 || Key == 13) && GetKeyState(VK_CONTROL) < 0;
  if (lineBreak) {
    Key = EditCanModify() && FDirectInput ? Char(13) : Char(0);
  } else {
    FGrid->KeyPress(Key);
    if (Key == 8 || Key == 22 || Key == 24 || (Key >= 0x20 && Key <= 0xF8F5)) {
      if (!EditCanModify()) Key = 0;
    } else if (Key == 9 || Key == 27) {
      Key = 0;
    }
    if (!FDirectInput) Key = 0;
  }
  if (Key != 0) TCustomMemo::KeyPress(Key);
}

void TInplaceMemo::KeyUp(Word& Key, TShiftState Shift) {
  TCustomMemo::KeyUp(Key, Shift);
  if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TInplaceMemo::DblClick() {
  TCustomMemo::DblClick();
  if (FGrid) FGrid->DblClick();
}

void TInplaceMemo::WMPaste(TMessage& Message) {
  if (FDirectInput) TCustomMemo::WMPaste(Message);
}

void TInplaceMemo::WMCut(TMessage& Message) {
  if (FDirectInput) TCustomMemo::WMCut(Message);
}

void TInplaceMemo::WMClear(TMessage& Message) {
  if (FDirectInput) TCustomMemo::WMClear(Message);
}

}  // namespace kelbox

namespace kelbox {

TInplaceMemo* TInplaceMemo::Of(TCustomKelGrid& Grid) {
  if (!Grid.FMemoEdit) {
    auto* memo = new TInplaceMemo(&Grid);
    memo->SetGrid(&Grid);
    Grid.InsertOwnControl(memo);
    memo->SetVisible(false);
    Grid.FMemoEdit = memo;
  }
  return static_cast<TInplaceMemo*>(Grid.FMemoEdit);
}

void TInplaceMemo::Open(Integer Row, Integer Col) {
  if (!FGrid || FGrid->ErrorRowCol(Row, Col)) return;
  const TRect loc = FGrid->CellEditRect(Row, Col);
  if (FRow != Row || FCol != Col) {
    // Loading is the grid's writing, not the user's.
    const Boolean old = FGrid->FLoadText;
    FGrid->FLoadText = true;
    struct TRestore {
      Boolean& F;
      Boolean Old;
      ~TRestore() { F = Old; }
    } restore{FGrid->FLoadText, old};
    TCellInfo* cell = EnsureCellAt(*FGrid, Row, Col);
    FRow = Row;
    FCol = Col;
    SetColor(cell->GetBackColor());
    SetFont(cell->PeekFont() ? *cell->GetFont() : *FGrid->GetFont());
    FDirectInput = cell->GetDirectInput();
    const Boolean readOnly = FGrid->CellReadOnly(cell);
    SetReadOnly(readOnly);
    // The window is placed and shown over the cell before the text comes:
    // a long text is then laid out for the window's width once, not again
    // when the window takes its place.
    Move(loc);
    UpdateContents();
    SetSelStart(TextLength());
    return;
  }
  Move(loc);
}

void TInplaceMemo::Close() {
  FRow = FCol = -1;
  Hide();
}

}  // namespace kelbox
