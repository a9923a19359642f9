// The rich-text cell editor's input. Its text widget is Qt's own, so its
// keys, committed input-method text, double clicks and presses are caught
// on their way in: a key goes to the editor's window, which turns it into
// key messages as it does for every window, and the editor handles them as
// the memo editor does (TMultiLineCellEditor). What survives goes on to
// the text widget: a key that types no character at once, a character as
// it was typed (or as the grid changed it), the clipboard keys as the
// window's paste, cut and copy messages.
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextEdit>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridRich.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

class TRichKeyFilter : public TCellEditorInput {
 public:
  explicit TRichKeyFilter(TInplaceRichEdit* Owner)
      : TCellEditorInput(
            Owner, [Owner] { Owner->ClickedInside(); }, [Owner] { Owner->DblClick(); }),
        FOwner(Owner) {}
  ~TRichKeyFilter() override {
    if (FEdit) FEdit->removeEventFilter(this);
  }
  // Watches the present text widget, its text area and the window.
  void Watch();
  bool eventFilter(QObject* Watched, QEvent* E) override;
  // The key being translated goes on to the text widget, unless it types
  // a character (it then goes with the character).
  void PassKeyDown();
  // A character the editor let through goes into the text.
  void PassChar(Char C);
  // The editor used the key being translated up: it goes no further.
  void UsePending() { FUsed = true; }

 private:
  // Hands E to the editor's window, whose key messages reach the editor.
  void Translate(QEvent* E);

  TInplaceRichEdit* FOwner;
  // Held as a QObject: its filter still sees the widget while it is being
  // destroyed, when it is no longer a QTextEdit.
  QPointer<QObject> FEdit;
  QKeyEvent* FPending = nullptr;  // the key being translated
  bool FUsed = false;             // it went on or was used up
  Char FHighSurrogate = 0;
};

void TRichKeyFilter::Watch() {
  QTextEdit* edit = FOwner->GetEditorWidget();
  if (FEdit != edit && FEdit) FEdit->removeEventFilter(this);
  FEdit = edit;
  // Installed again, a filter is asked first: ahead of the control's own
  // input filter, which then sees only what this one lets through.
  if (edit) edit->installEventFilter(this);
  TCellEditorInput::Watch(edit ? edit->viewport() : nullptr);
}

void TRichKeyFilter::Translate(QEvent* E) {
  if (!GetClient()) return;
  TakeFocus();
  QKeyEvent* const oldPending = FPending;
  const bool oldUsed = FUsed;
  FPending = E->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(E) : nullptr;
  FUsed = false;
  QCoreApplication::sendEvent(GetClient(), E);
  FPending = oldPending;
  FUsed = oldUsed;
}

bool TRichKeyFilter::eventFilter(QObject* Watched, QEvent* E) {
  if (Watched != FEdit || !FEdit) return TCellEditorInput::eventFilter(Watched, E);
  if (GetPassing() || FOwner->GetRow() < 0) return false;
  switch (E->type()) {
    case QEvent::ShortcutOverride: {
      // The text widget and the application's shortcuts would take these.
      auto* k = static_cast<QKeyEvent*>(E);
      if ((k->modifiers() & Qt::ControlModifier) &&
          (k->key() == Qt::Key_B || k->key() == Qt::Key_I || k->key() == Qt::Key_U))
        E->accept();
      return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: Translate(E); return true;
    case QEvent::InputMethod: {
      // The composition stays the text widget's; the committed text
      // travels as typed characters.
      auto* im = static_cast<QInputMethodEvent*>(E);
      QInputMethodEvent preedit(im->preeditString(), im->attributes());
      Pass(FEdit, &preedit);
      if (!im->commitString().isEmpty() && GetClient()) {
        TakeFocus();
        QInputMethodEvent commit;
        commit.setCommitString(im->commitString());
        QCoreApplication::sendEvent(GetClient(), &commit);
      }
      return true;
    }
    default: return false;
  }
}

void TRichKeyFilter::PassKeyDown() {
  QKeyEvent* k = FPending;
  if (!k || FUsed || !FEdit) return;
  // As the window turns keys into messages: a key with text, but Delete,
  // types a character.
  const WORD vk = VirtualKeyFromQtKey(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
  if (!k->text().isEmpty() && vk != VK_DELETE) return;
  FUsed = true;
  Pass(FEdit, k);
}

void TRichKeyFilter::PassChar(Char C) {
  if (!FEdit) return;
  QKeyEvent* k = FUsed ? nullptr : FPending;
  if (C < 0x20 && C != 8 && C != 13) {
    // A Ctrl key the text widget knows (select all, undo, redo) acts as
    // it does there.
    if (k) {
      FUsed = true;
      Pass(FEdit, k);
    }
    return;
  }
  // A character beyond the basic plane comes as two; the pair goes in at
  // once.
  if (C >= 0xD800 && C < 0xDC00) {
    FHighSurrogate = C;
    return;
  }
  QString text;
  if (C >= 0xDC00 && C < 0xE000 && FHighSurrogate) text += QChar(FHighSurrogate);
  FHighSurrogate = 0;
  text += QChar(C);
  if (k) FUsed = true;
  const bool ctrl = k && (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
  const bool asTyped = k && (C == 8    ? k->key() == Qt::Key_Backspace
                             : C == 13 ? (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !ctrl
                                       : k->text() == text && !ctrl);
  if (asTyped) {
    Pass(FEdit, k);
    return;
  }
  // Changed by the grid, a line break by Ctrl+Enter, or input-method text.
  const int key = C == 8 ? Qt::Key_Backspace : C == 13 ? Qt::Key_Return : 0;
  QKeyEvent typed(QEvent::KeyPress, key, Qt::NoModifier, text);
  Pass(FEdit, &typed);
}

// ---- the editor

// Made and destroyed where the key filter it holds is a whole type.
TInplaceRichEdit::TInplaceRichEdit(TComponent* AOwner) : TBaseRichEdit(AOwner) {}

TInplaceRichEdit::~TInplaceRichEdit() {
  if (FRichEditAdapter) FRichEditAdapter->Detach();
}

void TInplaceRichEdit::WatchInput() {
  if (!FFilter) FFilter = std::make_unique<TRichKeyFilter>(this);
  FFilter->Watch();
}

void TInplaceRichEdit::StampClick(DWORD Time) {
  if (FFilter) FFilter->StampClick(Time);
}

void TInplaceRichEdit::CellSelection(Integer& Start, Integer& End, Integer& Caret, Integer& Length) {
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  Start = s;
  End = e;
  const QTextEdit* edit = GetEditorWidget();
  Caret = edit ? edit->textCursor().position() : e;
  Length = GetTextLength();
}

void TInplaceRichEdit::KeyDown(Word& Key, TShiftState Shift) {
  RouteKeyDown(Key, Shift);
  if (Key != 0) TBaseRichEdit::KeyDown(Key, Shift);
}

void TInplaceRichEdit::KeyPress(Char& Key) {
  FilterChar(Key);
  if (Key != 0) TBaseRichEdit::KeyPress(Key);
}

void TInplaceRichEdit::KeyUp(Word& Key, TShiftState Shift) {
  TBaseRichEdit::KeyUp(Key, Shift);
  GridKeyUp(Key, Shift);
}

void TInplaceRichEdit::DblClick() {
  TBaseRichEdit::DblClick();
  GridDblClick();
}

bool TInplaceRichEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  return GridMouseWheel(Shift, WheelDelta, MousePos);
}

void TInplaceRichEdit::WMMouseWheel(TWMMouseWheel& Message) {
  if (TakeMouseWheel(Message)) return;
  if (TCustomKelGrid* grid = GetGrid()) grid->DefaultHandler(Message.Message());
  else DefaultHandler(Message.Message());
}

void TInplaceRichEdit::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: DefaultKeyDown(LOWORD(Message.WParam), KeyDataToShiftState(Message.LParam)); return;
    case WM_CHAR: DefaultChar(static_cast<Char>(Message.WParam)); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_CLEAR:
      if (!GetReadOnly()) ReplaceSel(String());
      return;
    default: TBaseRichEdit::DefaultHandler(Message); return;
  }
}

void TInplaceRichEdit::DefaultKeyDown(Word Key, TShiftState Shift) {
  if (!FFilter) return;
  UINT command = 0;
  if (Key == VK_INSERT && Shift == ssShift) command = WM_PASTE;
  else if (Key == VK_INSERT && Shift == ssCtrl) command = WM_COPY;
  else if (Key == VK_DELETE && Shift == ssShift) command = WM_CUT;
  if (command != 0) {
    FFilter->UsePending();
    Perform(command, 0, 0);
    return;
  }
  if ((Shift & ssCtrl) && (Key == 'B' || Key == 'I' || Key == 'U')) {
    // Neither their characters nor the text widget's own meaning of them
    // (Ctrl+U deletes the line) go on.
    FFilter->UsePending();
    if (!EditCanModify() || !FDirectInput) return;
    QTextCharFormat now = GetSelCharFormat(), change;
    if (Key == 'B') change.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    if (Key == 'I') change.setFontItalic(!now.fontItalic());
    if (Key == 'U') change.setFontUnderline(!now.fontUnderline());
    MergeSelCharFormat(change);
    return;
  }
  FFilter->PassKeyDown();
}

void TInplaceRichEdit::DefaultChar(Char Key) {
  if (!FFilter) return;
  UINT command = 0;
  if (Key == 0x03) command = WM_COPY;
  else if (Key == 0x16) command = WM_PASTE;
  else if (Key == 0x18) command = WM_CUT;
  if (command != 0) {
    FFilter->UsePending();
    Perform(command, 0, 0);
    return;
  }
  FFilter->PassChar(Key);
}

}  // namespace kelbox
