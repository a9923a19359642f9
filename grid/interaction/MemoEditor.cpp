/*
 * Edits a cell's multi-line text in a single memo window per grid, laid over the cell. Of makes
 * the window, Open loads a cell into it and Close lets the cell go. FRow and FCol name the loaded
 * cell: while they match, Open only moves the window, so Close resets them to -1 to make the next
 * Open load afresh. Keys and characters go through the shared cell-editor handling first and reach
 * the memo only if they are still non-zero.
 */
#include "grid/interaction/MemoEditor.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

TInplaceMemo::TInplaceMemo(TComponent* AOwner) : TInplaceControl<TCustomMemo>(AOwner) {
  // The selection stays visible while another window has the focus.
  FHideSelection = false;
  FTabStop = false;
  FBorderStyle = bsNone;
  FWantReturns = true;
}

void TInplaceMemo::CreateParams(TCreateParams& Params) {
  TCustomMemo::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
}

void TInplaceMemo::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  auto* text = qobject_cast<QPlainTextEdit*>(GetEditWidget());
  if (text == nullptr) return;
  // Starting from the document's present option keeps its other settings, such as the wrap mode.
  QTextOption option = text->document()->defaultTextOption();
  option.setAlignment(Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
  text->document()->setDefaultTextOption(option);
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
  // Asked before the window is hidden, since hiding it can itself take the focus away.
  const bool hadFocus = GetFocus() == GetHandle();
  ShowWindow(GetHandle(), SW_HIDE);
  if (hadFocus && FGrid && FGrid->HandleAllocated() && IsWindowVisible(FGrid->GetHandle()) &&
      IsWindowEnabled(FGrid->GetHandle()))
    ::kelbox::SetFocus(FGrid->GetHandle());
}

void TInplaceMemo::CellSelection(Integer& Start, Integer& End, Integer& Caret, Integer& Length) {
  Start = GetSelStart();
  End = Start + GetSelLength();
  Length = TextLength();
  const auto* edit = qobject_cast<QPlainTextEdit*>(GetEditWidget());
  // A selection made backwards has its caret at the front: with the anchor at 8 and the position
  // at 3, Start is 3, End is 8 and Caret is 3.
  const bool caretAtStart = edit && edit->textCursor().position() < edit->textCursor().anchor();
  Caret = caretAtStart ? Start : End;
}

void TInplaceMemo::Deselect() {
  SetSelStart(TextLength());
  SetSelLength(0);
}

void TInplaceMemo::KeyDown(Word& Key, TShiftState Shift) {
  RouteKeyDown(Key, Shift);
  if (Key != 0) TCustomMemo::KeyDown(Key, Shift);
}

void TInplaceMemo::KeyPress(Char& Key) {
  FilterChar(Key);
  if (Key != 0) TCustomMemo::KeyPress(Key);
}

// Unlike KeyDown, the memo goes first here and the grid hears of the key afterwards.
void TInplaceMemo::KeyUp(Word& Key, TShiftState Shift) {
  TCustomMemo::KeyUp(Key, Shift);
  GridKeyUp(Key, Shift);
}

void TInplaceMemo::DblClick() {
  TCustomMemo::DblClick();
  GridDblClick();
}

bool TInplaceMemo::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  return GridMouseWheel(Shift, WheelDelta, MousePos);
}

void TInplaceMemo::WMPaste(TMessage& Message) {
  if (ClipboardAllowed()) TCustomMemo::WMPaste(Message);
}

void TInplaceMemo::WMCut(TMessage& Message) {
  if (ClipboardAllowed()) TCustomMemo::WMCut(Message);
}

void TInplaceMemo::WMClear(TMessage& Message) {
  if (ClipboardAllowed()) TCustomMemo::WMClear(Message);
}

}  // namespace kelbox

namespace kelbox {

TInplaceMemo* TInplaceMemo::Of(TCustomKelGrid& Grid) {
  if (!Grid.FEditors.MemoEdit()) {
    auto* memo = new TInplaceMemo(&Grid);
    memo->SetGrid(&Grid);
    Grid.InsertOwnControl(memo);
    memo->SetVisible(false);
    Grid.FEditors.AdoptMemo(memo);
  }
  return Grid.FEditors.MemoEdit();
}

void TInplaceMemo::Open(Integer Row, Integer Col) {
  if (!FGrid || FGrid->ErrorRowCol(Row, Col)) return;
  const TRect loc = FGrid->CellEditRect(Col, Row);
  // Opening the same cell again skips the load, so text being typed and its selection survive when
  // the window only follows its cell.
  if (FRow != Row || FCol != Col) {
    // Loading is the grid's writing, not the user's.
    const auto loading = FGrid->FPhase.Enter(TLifePhase::psLoadText);
    TCellInfo* cell = EnsureCellAt(*FGrid, Row, Col);
    // Set before UpdateContents, which reads the cell's text through them.
    FRow = Row;
    FCol = Col;
    SetColor(FGrid->EditorBackColor(cell, Row, Col));
    SetFont(cell->PeekFont() ? *cell->GetFont() : *FGrid->GetFont());
    SetCharCase(cell->GetCharCase());
    SetWordWrap(cell->GetWordWrap());
    SetScrollBars(cell->GetWordWrap() ? ssVertical : ssBoth);
    SetAlignment(cell->GetAlignment());
    FDirectInput = cell->GetDirectInput();
    const Boolean readOnly = FGrid->CellReadOnly(cell);
    SetReadOnly(readOnly);
    SetEnabled(!readOnly);
    // The window is placed and shown over the cell before the text comes:
    // a long text is then laid out for the window's width once, not again
    // when the window takes its place.
    Move(loc);
    UpdateContents();
    const Integer left = cell->GetTextLMargin(), right = cell->GetTextRMargin();
    // The low word is the left margin and the high word the right: cell margins of 6 and 6 are
    // sent as 3 and 2.
    SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                MAKELPARAM(static_cast<WORD>(left - 3), static_cast<WORD>(right - 4)));
    if (FGrid->GetOptions().Contains(kgoSelAllOnEdit)) {
      SelectAll();
    } else if (!cell->GetWordWrap() && !cell->GetVerticalText() && !cell->GetAutoHeight()) {
      // A single-line text: the caret goes where the pointer is.
      TPoint p;
      GetCursorPos(&p);
      ::kelbox::ScreenToClient(GetHandle(), &p);
      const LRESULT at = SendMessage(
          GetHandle(), EM_CHARFROMPOS, 0,
          MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.X)), static_cast<WORD>(static_cast<SHORT>(p.Y))));
      // The low word of the reply is the character's index; the high word is its line.
      SetSelStart(LOWORD(at));
    } else {
      SetSelStart(TextLength());
    }
  } else {
    Move(loc);
  }
  WatchInput();
}

// Runs on every Open, so the input catcher, made once, is pointed at whatever text area the memo
// has now.
void TInplaceMemo::WatchInput() {
  if (!FInput)
    FInput = std::make_unique<TCellEditorInput>(
        this, [this] { ClickedInside(); }, [this] { DblClick(); });
  auto* edit = qobject_cast<QPlainTextEdit*>(GetEditWidget());
  FInput->Watch(edit ? edit->viewport() : nullptr);
}

void TInplaceMemo::Close() {
  // The cell is let go before Hide, so anything set off by the focus going back to the grid finds
  // the editor already detached.
  FRow = FCol = -1;
  Hide();
}

}  // namespace kelbox
