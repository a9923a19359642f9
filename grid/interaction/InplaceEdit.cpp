/*
 * Shows, fills and moves the text editor over a cell and filters what the user enters. Keys go to
 * the grid first, through RouteKeyDown or the grid's KeyPress, and what is left reaches the masked
 * edit; typed and pasted characters both pass MxFormatKeyPress with the type from EditValueType.
 * Moving and hiding clear FDrawCell for a while, so that Invalidate touches the editor's window
 * alone until the window is in its new place. Alignment, word wrap and reading order are window
 * styles, so changing them makes the window again.
 */
#include "grid/interaction/InplaceEdit.h"

#include <QLineEdit>

#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/NumericText.h"
#include "grid/core/KelGridCells.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"

namespace kelbox {

TInplaceEditor::TInplaceEditor(TComponent* AOwner) : TInplaceControl<TCustomMaskEdit>(AOwner) {
  FHideSelection = false;
  FAutoSelect = false;
  FTabStop = false;
  FBorderStyle = bsNone;
}

void TInplaceEditor::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  // A Win32 edit shows password characters only when it is single-line, so a password cell goes
  // without the multiline style.
  if (FPasswordChar == 0) Params.Style |= ES_MULTILINE;
  if (FWordWrap) Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  // The old alignment must go first, or right and center could both end up set.
  Params.Style &= ~static_cast<DWORD>(ES_LEFT | ES_RIGHT | ES_CENTER);
  // Left and right change places when the grid is laid out right to left.
  static const DWORD align[2][3] = {{ES_LEFT, ES_RIGHT, ES_CENTER}, {ES_RIGHT, ES_LEFT, ES_CENTER}};
  // The column is the numeric value of FAlignment, so the table must keep the order of TAlignment.
  // Right-justified text in a right-to-left grid gets ES_LEFT.
  Params.Style |= align[FGrid && FGrid->UseRightToLeftAlignment() ? 1 : 0][FAlignment];
}

void TInplaceEditor::CMBiDiModeChanged(TMessage& Message) {
  TInplaceControl<TCustomMaskEdit>::CMBiDiModeChanged(Message);
  if (HandleAllocated()) RecreateWnd();
}

void TInplaceEditor::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // Without a window there is nothing to remake: CreateParams reads the new value when one is
  // made.
  if (HandleAllocated()) RecreateWnd();
}

void TInplaceEditor::SetWordWrap(Boolean Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TInplaceEditor::UpdateContents() {
  if (!FGrid) return;
  TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
  if (!cell) return;
  // While the grid loads, the cell answers with its own text rather than
  // the editor's, and the editor's change is no user edit.
  const auto loading = FGrid->FPhase.Enter(TLifePhase::psLoadText);
  SetText(FGrid->GetEditText(cell, cell->GetText()));
  SetMaxLength(cell->GetMaxLength());
}

void TInplaceEditor::BoundsChanged() {
  if (!HandleAllocated()) return;
  // With a width of 100 and margins of 2 and 3 the text runs from 2 to 97. The message used does
  // not repaint; that is left to the caller.
  TRect r{FLeftMargin, 0, GetWidth() - FRightMargin, GetHeight() + 10};
  SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// Both ends lie beyond the text and are cut to its length, which leaves an empty selection there.
void TInplaceEditor::Deselect() { SendMessage(GetHandle(), EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1)); }

void TInplaceEditor::Invalidate() {
  if (!HandleAllocated()) return;
  ::kelbox::ValidateRect(GetHandle(), nullptr);
  ::kelbox::InvalidateRect(GetHandle(), nullptr, true);
  // The cell repainted is the grid's current one, not the one at FRow and FCol.
  if (!FDrawCell || !FGrid || FGrid->ErrorRowCol(FGrid->FView.Row(), FGrid->FView.Col())) return;
  // The cell under the editor is painted now, so it is current when the
  // editor moves away or hides.
  if (EnsureCellAt(*FGrid, FGrid->FView.Row(), FGrid->FView.Col()))
    FGrid->RefreshCell(FGrid->FView.Row(), FGrid->FView.Col());
}

void TInplaceEditor::Hide() {
  if (!HandleAllocated()) return;
  // Asked before the window is hidden, since hiding it can take the focus away.
  const bool hadFocus = GetFocus() == GetHandle();
  FDrawCell = false;
  Invalidate();
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW);
  // Now that the window is gone, the second Invalidate reaches the cell as well.
  FDrawCell = true;
  Invalidate();
  if (hadFocus && FGrid && FGrid->CanFocus() && FGrid->HandleAllocated() && IsWindowEnabled(FGrid->GetHandle()) &&
      IsWindowVisible(FGrid->GetHandle()))
    ::kelbox::SetFocus(FGrid->GetHandle());
}

Boolean TInplaceEditor::PosEqual(const TRect& R) { return InplaceEditorAt(this, FGrid, R); }

void TInplaceEditor::UpdatePos(const TRect& R) {
  if (PosEqual(R)) return;
  SetWindowPos(GetHandle(), HWND_TOP(), R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
}

void TInplaceEditor::InternalMove(const TRect& Loc, Boolean Redraw) {
  // An empty rectangle means that the cell has no visible place, so the editor goes too.
  if (Loc.IsEmpty()) {
    Hide();
    return;
  }
  HWND h = GetHandle();
  if (FPasswordChar) {
    // A new window takes the password style; text and caret survive it.
    String text = GetEditText();
    Integer caret = GetSelStart();
    RecreateWnd();
    // The old handle died with the old window.
    h = GetHandle();
    SetEditText(text);
    SetSelStart(caret);
  }
  // A window that was hidden is painted even when UpdateLoc asked for no redraw.
  Redraw = Redraw || !IsWindowVisible(h);
  FDrawCell = false;
  Invalidate();
  SetWindowPos(h, HWND_TOP(), Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
  BoundsChanged();
  FDrawCell = true;
  if (Redraw) Invalidate();
  // The focus is taken over from the grid only, so moving the editor never pulls it from another
  // control.
  if (FGrid && FGrid->HandleAllocated() && GetFocus() == FGrid->GetHandle()) ::kelbox::SetFocus(h);
}

// FGrid must be set; KeyPress and WMPaste check it before they call. Field types not listed count
// as strings.
TValueType TInplaceEditor::EditValueType() {
  if (TField* field = FGrid->BoundField(FRow, FCol)) {
    switch (field->GetDataType()) {
      case ftSmallint:
      case ftInteger: return vtInteger;
      case ftWord: return vtWord;
      case ftFloat: return vtFloat;
      case ftCurrency: return vtCurrency;
      default: return vtString;
    }
  }
  TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
  return cell ? cell->GetValueType() : vtString;
}

// The selection's ends come in order and do not tell which one holds the caret. When characters 1
// to 4 were selected leftwards, the line edit answers 1; after a rightward selection it answers 4.
Integer TInplaceEditor::CaretIndex() {
  auto* le = qobject_cast<QLineEdit*>(GetEditWidget());
  return le ? le->cursorPosition() : GetSelStart();
}

void TInplaceEditor::CellSelection(Integer& Start, Integer& End, Integer& Caret, Integer& Length) {
  DWORD s = 0, e = 0;
  SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  Start = static_cast<Integer>(s);
  End = static_cast<Integer>(e);
  Caret = CaretIndex();
  Length = TextLength();
}

void TInplaceEditor::CellVerticalKey(Word& Key, TShiftState Shift, bool Always, bool Direct) {
  TCellInfo* cell = PeekCellAt(*FGrid, FRow, FCol);
  const bool keepsLines = cell && cell->GetWordWrap() && GetText().find(u"\r\n") != String::npos;
  // Direct wins over the line-break exception. In an always shown editor with the wrapped text
  // "a\r\nb" and Direct false, Down puts the caret at 4 instead of going to the grid.
  if ((Always && !keepsLines) || Direct) {
    ToGrid(Key, Shift);
  } else if (Key == VK_UP) {
    SetSelStart(0);
    SetSelLength(0);
  } else if (Key == VK_DOWN) {
    SetSelStart(TextLength());
    SetSelLength(0);
  }
}

void TInplaceEditor::KeyDown(Word& Key, TShiftState Shift) {
  // While the grid loads the text, keys are the edit's own.
  if (FGrid && !FGrid->FPhase.LoadText()) RouteKeyDown(Key, Shift);
  if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEditor::KeyPress(Char& Key) {
  if (!FGrid || FGrid->ErrorRowCol(FGrid->FView.Row(), FGrid->FView.Col())) return;
  TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
  FGrid->KeyPress(Key);
  // Read after the grid's handler, which may have changed the cell's state or the key.
  const bool canModify = EditCanModify();
  // Backspace, Ctrl+V, Ctrl+X and printable characters would change the text. Ctrl+C (3) is not
  // among them, so a read-only cell does not drop it here.
  if (Key == 8 || Key == 22 || Key == 24 || (Key >= 0x20 && Key <= 0xF8F5)) {
    if (!canModify) Key = 0;
  } else if (Key == 9 || Key == 27) {
    Key = 0;
  } else if (Key == 13) {
    DWORD s = 0, e = 0;
    SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    // Enter switches between everything selected and the caret at the end: "abc" with 0 to 3
    // selected is deselected, any other selection grows to the whole text.
    if (s == 0 && e == static_cast<DWORD>(TextLength())) Deselect();
    else SelectAll();
    Key = 0;
  }
  if (Key == 0) return;
  if (FDirectInput) {
    MxFormatKeyPress(GetText(), GetSelStart(), GetSelLength(), Key, EditValueType(), cell ? cell->GetDigits() : 0,
                     false);
  } else {
    Key = 0;
  }
  if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEditor::KeyUp(Word& Key, TShiftState Shift) {
  // The edit's own KeyUp is not called; the grid alone sees the release.
  if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TInplaceEditor::DblClick() {
  if (FGrid) FGrid->DblClick();
}

void TInplaceEditor::WMPaste(TMessage& Message) {
  if (!FGrid || !EditCanModify() || !FDirectInput) return;
  TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
  if (!cell || FGrid->CellReadOnly(cell)) return;
  // Each character is checked against the text as it would be once the
  // ones before it went in; one refusal cancels the whole paste.
  const String clip = Clipboard()->GetAsText();
  const TValueType type = EditValueType();
  // A trial copy: the control's own text stays as it is until the base pastes.
  String text = GetText();
  Integer start = GetSelStart(), length = GetSelLength();
  text.erase(static_cast<size_t>(start), static_cast<size_t>(length));
  // With "12" and the caret at 2, pasting "34" checks 3 against "12" at 2, then 4 against "123" at
  // 3.
  for (Char c : clip) {
    Char k = c;
    MxFormatKeyPress(text, start, length, k, type, cell->GetDigits(), true);
    if (k == 0) return;
    text.insert(static_cast<size_t>(start), 1, k);
    ++start;
    length = 0;
  }
  TCustomMaskEdit::WMPaste(Message);
}

void TInplaceEditor::WMCut(TMessage& Message) {
  // Cut and clear can arrive as messages without a key press, so the check in KeyPress does not
  // cover them; a refused one is dropped and the text stays.
  if (EditCanModify() && FDirectInput) TCustomMaskEdit::WMCut(Message);
}

void TInplaceEditor::WMClear(TMessage& Message) {
  if (EditCanModify() && FDirectInput) TCustomMaskEdit::WMClear(Message);
}

}  // namespace kelbox
