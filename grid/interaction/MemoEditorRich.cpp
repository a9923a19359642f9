// The rich-text cell editor: loaded from the bound BLOB field, the cell's
// rich text or its plain text, shown at the grid's line spacing, committed
// into the cell's rich text when it closes; its window's clipboard
// messages and its adapter. Its keys are in MemoEditorRichKeys.cpp.
#include <QTextEdit>

#include "grid/cellmodel/CellBinding.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridRich.h"
#include "grid/interaction/InplaceControl.h"
#include "platform/data/FieldKinds.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox {

TInplaceRichEdit* TInplaceRichEdit::Of(TCustomKelGrid& Grid) {
  if (!Grid.FEditors.RichEdit()) {
    auto* rich = new TInplaceRichEdit(&Grid);
    rich->SetGrid(&Grid);
    Grid.InsertOwnControl(rich);
    rich->SetVisible(false);
    // The grid hears where the caret goes, so that a format bar can follow.
    rich->SetOnSelectionChange([&Grid](TObject* Sender) { Grid.RichEditSelectionChange(Sender); });
    Grid.FEditors.AdoptRich(rich);
  }
  return Grid.FEditors.RichEdit();
}

Boolean TInplaceRichEdit::Visible() { return HandleAllocated() && IsWindowVisible(GetHandle()); }

void TInplaceRichEdit::Open(Integer Row, Integer Col) {
  TCustomKelGrid* grid = GetGrid();
  if (!grid || grid->ErrorRowCol(Row, Col)) return;
  if (FRow != Row || FCol != Col) {
    TCellInfo* cell = EnsureCellAt(*grid, Row, Col);
    FRow = FCol = -1;
    FCancelled = false;
    SetColor(grid->EditorBackColor(cell, Row, Col));
    SetFont(cell->PeekFont() ? *cell->GetFont() : *grid->GetFont());
    FDirectInput = cell->GetDirectInput();
    // The control itself then refuses what its menu, a drop or an undo
    // would change, as the key handling refuses typing.
    SetReadOnly(grid->CellReadOnly(cell) || !FDirectInput);
    SetEnabled(!grid->CellReadOnly(cell));
    // A text that does not wrap scrolls sideways too.
    SetWordWrap(cell->GetWordWrap());
    SetScrollBars(cell->GetWordWrap() ? ssVertical : ssBoth);
    HandleNeeded();
    // A cell bound to a BLOB field opens on the field's rich text; a cell
    // without rich text opens on its plain text. The cell itself changes
    // only when the editor commits.
    TMemoryStream* stream = cell->GetRichStream();
    if (!LoadBoundBlob(*grid, Row, Col)) {
      if (stream && stream->GetSize() > 0) cell->InternalSaveRichTextToRich(this);
      else SetText(cell->GetText());
    }
    if (grid->GetOptions().Contains(kgoSelAllOnEdit)) SetSelection(0, GetTextLength());
    else SetSelection(GetTextLength(), GetTextLength());
    FRow = Row;
    FCol = Col;
  }
  const TRect r = grid->CellEditRect(Col, Row);
  if (r.IsEmpty()) return;
  // The grid's line spacing holds for every paragraph of the text being
  // edited, as it does for the cells it paints.
  {
    const Integer start = GetSelStart(), length = GetSelLength();
    SelectAll();
    SetRichEditLineSpacing(this, grid->GetLineSpace());
    SetSelStart(start);
    SetSelLength(length);
  }
  HWND h = GetHandle();
  SetWindowPos(h, HWND_TOP(), r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW);
  FVisible = true;
  WatchInput();
  if (QTextEdit* w = GetEditorWidget()) {
    // Read-only text keeps its caret keys, so that the arrows still move
    // the caret up to the text's edges.
    if (w->isReadOnly()) w->setTextInteractionFlags(w->textInteractionFlags() | Qt::TextSelectableByKeyboard);
    w->setFocus(Qt::OtherFocusReason);
  }
  ::kelbox::SetFocus(h);
}

Boolean TInplaceRichEdit::LoadBoundBlob(TCustomKelGrid& Grid, Integer Row, Integer Col) {
  const TCellBinding binding = RichBlobBinding(&Grid, Row, Col);
  if (binding.Field == nullptr) return false;
  // A body cell reads its own row's record; the dataset's current record
  // stays where it is.
  TMemoryStream bytes;
  ReadBoundBlob(&Grid, binding, &bytes);
  bytes.SetPosition(0);
  if (bytes.GetSize() == 0) ClearText();
  else GetLines()->LoadFromStream(&bytes);
  return true;
}

// The user's change of the text goes to the grid as an edit control's
// change notice; the grid's own loading is none.
void TInplaceRichEdit::DocumentChanged() {
  TBaseRichEdit::DocumentChanged();
  if (FRow < 0 || FCol < 0 || !Visible()) return;
  const HWND h = GetHandle();
  if (const HWND parent = ::kelbox::GetParent(h))
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetWindowLongPtr(h, GWLP_ID)), EN_CHANGE),
                reinterpret_cast<LPARAM>(h));
}

void TInplaceRichEdit::StoreInCell() {
  TCustomKelGrid* grid = GetGrid();
  if (!grid || grid->ErrorRowCol(FRow, FCol) || FCancelled) return;
  EnsureCellAt(*grid, FRow, FCol)->AssignRich(this);
}

void TInplaceRichEdit::Close() {
  FRow = FCol = -1;
  FCancelled = false;
  if (!HandleAllocated() || !IsWindowVisible(GetHandle())) return;
  const bool hadFocus = GetFocus() == GetHandle() || (GetEditorWidget() && GetEditorWidget()->hasFocus());
  ShowWindow(GetHandle(), SW_HIDE);
  FVisible = false;
  TCustomKelGrid* grid = GetGrid();
  if (hadFocus && grid && grid->HandleAllocated() && IsWindowVisible(grid->GetHandle()))
    ::kelbox::SetFocus(grid->GetHandle());
}

Boolean TInplaceRichEdit::EditCanModify() { return InplaceCellEditable(GetGrid(), FRow, FCol, GetMaxLength()); }

void TInplaceRichEdit::Deselect() {
  const int32_t end = GetTextLength();
  SetSelection(end, end);
}

void TInplaceRichEdit::SetRichEditAdapter(std::shared_ptr<IRichEditAdapter> Adapter) {
  if (FRichEditAdapter) FRichEditAdapter->Detach();
  FRichEditAdapter = std::move(Adapter);
  if (FRichEditAdapter) FRichEditAdapter->Attach(this);
}

// ---- the window's messages: the grid stays the form's focused control;
// pastes, cuts and clears go ahead only as the cell allows

void TInplaceRichEdit::WndProc(TMessage& Message) {
  PreviewInplaceMessage(this, GetGrid(), Message);
  switch (Message.Msg) {
    case WM_PASTE: WMPaste(Message); return;
    case WM_CUT: WMCut(Message); return;
    case WM_CLEAR: WMClear(Message); return;
    default: TBaseRichEdit::WndProc(Message); return;
  }
}

void TInplaceRichEdit::WMPaste(TMessage& Message) {
  if (ClipboardAllowed()) DefaultHandler(Message);
}

void TInplaceRichEdit::WMCut(TMessage& Message) {
  if (ClipboardAllowed()) DefaultHandler(Message);
}

void TInplaceRichEdit::WMClear(TMessage& Message) {
  if (ClipboardAllowed()) DefaultHandler(Message);
}

void TInplaceRichEdit::WMGetDlgCode(TWMGetDlgCode& Message) {
  TBaseRichEdit::WMGetDlgCode(Message);
  Message.SetResult(Message.Result() | DLGC_WANTTAB);
}

}  // namespace kelbox
