/*
 * Runs the one-line and masked editors on a QLineEdit and answers the edit messages. The bridge
 * filters the widget's events and hands them to the client widget; they return as messages, pass
 * Dispatch, and reach the text through the Default methods, which change it with the virtual
 * Widget methods. FText holds the text until CreateWnd makes the widget; from then on the widget's
 * text counts, and DestroyWnd copies it back before deleting the widget. FSettingText and
 * FQuietChange tell the textChanged handler which writes come from the control itself. The masked
 * editor overrides the Default methods to overwrite positions in place.
 */
#include "platform/controls/StdEdits.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include "platform/controls/Clipboard.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

// Turns the Qt events reaching the editing widget into the control's
// messages. The events go to the window's own client widget, whose
// translation (the same as every window's) sends WM_KEYDOWN / WM_CHAR /
// mouse messages to the focus window; what the control's handlers pass on
// comes back to the widget from DefaultHandler.
class TEditBridge : public QObject {
 public:
  explicit TEditBridge(TCustomEdit* Edit) : FEdit(Edit) {}
  bool eventFilter(QObject* Obj, QEvent* E) override;
  // Delivers an event to the widget past the filter.
  void Pass(QEvent* E) {
    if (!FEdit->FWidget) return;
    // Puts back the former value instead of false, so that a nested call does not end the outer
    // one's passage.
    bool old = FPassing;
    FPassing = true;
    if (E->type() == QEvent::KeyPress || E->type() == QEvent::KeyRelease) {
      // Straight to the widget: a key it does not take (Up and Down in a
      // line edit) would otherwise travel on to its parent, our window,
      // whose translation sends it to the control again, without end.
      static_cast<QObject*>(FEdit->FWidget)->event(E);
    } else {
      QCoreApplication::sendEvent(FEdit->FWidget, E);
    }
    FPassing = old;
  }
  // Not owned: the control owns the bridge through FBridge, so this pointer is valid as long as
  // the bridge lives.
  TCustomEdit* FEdit;
  // While set, eventFilter returns false at once, which lets the widget handle the event itself.
  // Without it a passed key would be turned into a message again.
  bool FPassing = false;
  // A Qt mouse event is being translated; set by DefaultHandler when the
  // control let its message through, so the widget gets the event.
  bool FMousePending = false, FMouseLetThrough = false;
  // First half of a surrogate pair, kept between two WM_CHARs by DefaultChar; 0 when none is
  // waiting.
  Char FHighSurrogate = 0;

 private:
  // Moves the message focus to the control's window. It does nothing when the window already has
  // the focus, which ends any repetition, or when it is hidden or disabled.
  void TakeFocus() {
    HWND h = FEdit->HandleAllocated() ? FEdit->GetHandle() : nullptr;
    if (h && GetFocus() != h && IsWindowVisible(h) && IsWindowEnabled(h)) ::kelbox::SetFocus(h);
  }
};

bool TEditBridge::eventFilter(QObject* Obj, QEvent* E) {
  // Filters only the editing widget's own events. Events sent by Pass, and those arriving when the
  // window is gone, take Qt's normal course.
  if (FPassing || Obj != FEdit->FWidget || !FEdit->HandleAllocated()) return false;
  QWidget* client = GetWindowWidget(FEdit->GetHandle());
  if (!client) return false;
  switch (E->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      TakeFocus();
      // Straight to the window's client widget: sent through the
      // application, a key press Qt did not raise itself is offered to the
      // shortcuts again, with the client widget in the edit's place, and a
      // window's Ctrl+C or Ctrl+V would then take the key the edit has
      // already claimed for its copy or paste.
      static_cast<QObject*>(client)->event(E);
      // True ends the event here; the widget gets a key only if DefaultKeyDown or DefaultChar
      // passes one on.
      return true;
    case QEvent::InputMethod: {
      auto* ie = static_cast<QInputMethodEvent*>(E);
      // The composition stays the widget's (it shows the preedit text);
      // the committed text travels as WM_CHAR like typed text.
      QInputMethodEvent preedit(ie->preeditString(), ie->attributes());
      // Goes first, so that the composition shown in the widget is brought up to date before the
      // committed text is inserted as characters.
      Pass(&preedit);
      if (!ie->commitString().isEmpty()) {
        TakeFocus();
        QInputMethodEvent commit;
        commit.setCommitString(ie->commitString());
        QCoreApplication::sendEvent(client, &commit);
      }
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      // sendEvent returns only after the resulting message has been handled, so DefaultHandler can
      // answer through FMouseLetThrough before the flag is cleared again.
      FMousePending = true;
      FMouseLetThrough = false;
      QCoreApplication::sendEvent(client, E);
      FMousePending = false;
      // True withholds the event from the widget. That happens when no mouse message reached
      // DefaultHandler, because a handler on the way kept it.
      return !FMouseLetThrough;
    }
    case QEvent::ContextMenu: {
      // The edit menu sends its commands as messages, so that the
      // control's handlers may refuse them as they refuse keys.
      QMenu* menu = FEdit->MakeContextMenu(static_cast<QContextMenuEvent*>(E)->pos());
      if (!menu) return false;
      // popup() returns at once while the menu is still open, so the menu has to delete itself
      // when it closes.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(E)->globalPos());
      return true;
    }
    case QEvent::FocusIn:
      // QWidget::setFocus() without a reason reports OtherFocusReason, so focus set from code is
      // not answered with another focus change. Tab, a click or a shortcut does move the window
      // focus. The widget handles the event in either case.
      if (static_cast<QFocusEvent*>(E)->reason() != Qt::OtherFocusReason) TakeFocus();
      return false;
    default: return false;
  }
}

namespace {

// The Qt key of a virtual key that moves the caret or edits without
// producing a character; 0 for the others.
int QtKeyOf(Word vk) {
  switch (vk) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_BACK: return Qt::Key_Backspace;
    default: return 0;
  }
}

Qt::KeyboardModifiers QtMods(TShiftState Shift) {
  Qt::KeyboardModifiers m;
  if (Shift & ssShift) m |= Qt::ShiftModifier;
  if (Shift & ssCtrl) m |= Qt::ControlModifier;
  if (Shift & ssAlt) m |= Qt::AltModifier;
  return m;
}

// Reads the modifiers from the key state, since WM_KEYDOWN does not carry them. GetKeyState
// returns a negative value while the key is down.
TShiftState CurrentShift() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

// Cuts at the first CR or LF, whichever comes first: "ab\r\ncd" gives "ab", and a text that begins
// with a break gives an empty string.
String FirstLine(const String& S) {
  size_t n = S.find_first_of(u"\r\n");
  return n == String::npos ? S : S.substr(0, n);
}

// Both string types hold UTF-16, so an index into one is valid in the other and selection
// positions need no conversion.
QString Q(const String& S) { return QString::fromStdU16String(S); }
String S(const QString& Q) { return Q.toStdU16String(); }

}  // namespace

// ---- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner), FBridge(std::make_unique<TEditBridge>(this)) {
  SetBounds(0, 0, 121, 21);
  FTabStop = true;
  // A box for input keeps the window colour on any face it is put on.
  FColor = clWindow;
  // Cleared after FColor is set, so that the parent's colour does not replace the window colour.
  FParentColor = false;
}

TCustomEdit::~TCustomEdit() {
  // The widget goes before the window it lies in, and with it the bridge's
  // connections to this control.
  delete FWidget;
  FWidget = nullptr;
}

QWidget* TCustomEdit::GetEditWidget() const { return FWidget; }

TRect TCustomEdit::WidgetRect() {
  TRect r{};
  if (HandleAllocated()) ::kelbox::GetClientRect(FHandle, &r);
  return r;
}

// Must run after each change of the client area. A negative width or height is raised to 0 before
// it reaches setGeometry.
void TCustomEdit::PlaceWidget() {
  if (!FWidget || !HandleAllocated()) return;
  const TRect r = WidgetRect();
  FWidget->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  // Indexed by the value of FAlignment, so the entries must stay in the order of TAlignment.
  // WidgetApplyProps reads the alignment back from the window style, not from the field.
  static const DWORD align[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  Params.Style |= align[FAlignment];
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (FPasswordChar) Params.Style |= ES_PASSWORD;
}

// The inherited call comes first because the widget needs the client widget as its parent. The
// text goes in before the properties are applied, and the widget is shown last, when it is placed,
// filled and styled.
void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  QWidget* client = GetWindowWidget(FHandle);
  if (!client) return;
  FWidget = MakeWidget(client);
  FWidget->installEventFilter(FBridge.get());
  // Dropped text would go in past the control's handlers.
  FWidget->setAcceptDrops(false);
  // Clicks and keys aimed at the window's own widget land in the editor.
  client->setFocusProxy(FWidget);
  PlaceWidget();
  // Both flags are needed: FSettingText keeps FModified unchanged, and FQuietChange holds back
  // EN_CHANGE while the stored text is moved into the new widget.
  FSettingText = FQuietChange = true;
  WidgetSetText(FText);
  FSettingText = FQuietChange = false;
  WidgetApplyProps();
  FWidget->show();
}

void TCustomEdit::DestroyWnd() {
  if (FWidget) {
    // Has to be read before the widget is deleted; CreateWnd fills the next widget from FText, so
    // the text outlives a recreated window.
    FText = WidgetText();
    delete FWidget;
    FWidget = nullptr;
  }
  TWinControl::DestroyWnd();
}

QWidget* TCustomEdit::MakeWidget(QWidget* Parent) {
  auto* le = new QLineEdit(Parent);
  le->setFrame(false);
  // The widget is the context object of the connection, so the handler is disconnected when the
  // widget is destroyed. The handler runs for typed edits and for the control's own writes alike,
  // and the two flags separate them.
  QObject::connect(le, &QLineEdit::textChanged, le, [this](const QString&) {
    if (!FSettingText) FModified = true;
    if (FQuietChange || !HandleAllocated()) return;
    HWND h = GetHandle();
    HWND parent = ::kelbox::GetParent(h);
    // The low word holds the control's id and the high word the notification, which is where
    // CNCommand looks for it.
    WPARAM w = MAKEWPARAM(static_cast<WORD>(GetWindowLongPtr(h, GWLP_ID)), EN_CHANGE);
    if (parent) SendMessage(parent, WM_COMMAND, w, reinterpret_cast<LPARAM>(h));
    else Perform(CN_COMMAND, w, reinterpret_cast<LPARAM>(h));
  });
  return le;
}

QMenu* TCustomEdit::MakeContextMenu(const QPoint&) {
  if (!FWidget || !HandleAllocated()) return nullptr;
  // As a child of the widget, the menu is deleted with it, even if it is still open when the
  // window goes away.
  auto* menu = new QMenu(FWidget);
  const bool canEdit = UserCanEdit();
  const bool hasSel = GetSelLength() > 0;
  // Asked by message rather than from the widget, so a handler that answers EM_CANUNDO itself also
  // decides whether the entry is enabled.
  const bool canUndo = SendMessage(GetHandle(), EM_CANUNDO, 0, 0) != 0;
  // A null Text marks a separator. Cut and Copy stay disabled with a password character, so the
  // hidden text cannot be taken from this menu.
  const struct {
    const char* Text;
    QKeySequence::StandardKey Keys;
    UINT Msg;
    bool Enabled;
  } items[] = {
      {"&Undo", QKeySequence::Undo, WM_UNDO, canEdit && canUndo},
      {nullptr, QKeySequence::UnknownKey, 0, false},
      {"Cu&t", QKeySequence::Cut, WM_CUT, canEdit && hasSel && !FPasswordChar},
      {"&Copy", QKeySequence::Copy, WM_COPY, hasSel && !FPasswordChar},
      {"&Paste", QKeySequence::Paste, WM_PASTE, canEdit},
      {"&Delete", QKeySequence::UnknownKey, WM_CLEAR, canEdit && hasSel},
      {nullptr, QKeySequence::UnknownKey, 0, false},
      {"Select &All", QKeySequence::SelectAll, EM_SETSEL, TextLength() > 0},
  };
  for (const auto& it : items) {
    if (!it.Text) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(QString::fromLatin1(it.Text));
    if (it.Keys != QKeySequence::UnknownKey) a->setShortcut(QKeySequence(it.Keys));
    a->setEnabled(it.Enabled);
    // Copied out of the table because the table is local and is gone by the time an action is
    // triggered.
    const UINT msg = it.Msg;
    // Sent as messages, so the control's handlers may refuse them.
    QObject::connect(a, &QAction::triggered, menu, [this, msg] {
      if (!HandleAllocated()) return;
      // An end of -1 is replaced by the text length in DefaultHandler, so 0 and -1 select
      // everything.
      if (msg == EM_SETSEL) SendMessage(GetHandle(), EM_SETSEL, 0, static_cast<LPARAM>(-1));
      else SendMessage(GetHandle(), msg, 0, 0);
    });
  }
  return menu;
}

// qobject_cast gives null both for no widget and for a widget of another type. A subclass with a
// different editor must therefore override this and the other Widget methods, or they fall back to
// FText, 0 or no action.
String TCustomEdit::WidgetText() const {
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) return S(le->text());
  return FText;
}

void TCustomEdit::WidgetSetText(const String& Value) {
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) le->setText(Q(KeepsLineBreaks() ? Value : FirstLine(Value)));
}

void TCustomEdit::WidgetGetSel(Integer& Start, Integer& End) const {
  Start = End = 0;
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) {
    if (le->hasSelectedText()) {
      Start = le->selectionStart();
      End = le->selectionEnd();
    } else {
      // Without a selection both ends are the caret, so callers can test Start == End and use
      // either one as the insertion point.
      Start = End = le->cursorPosition();
    }
  }
}

void TCustomEdit::WidgetSetSel(Integer Start, Integer End) {
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) {
    if (Start == End) {
      le->deselect();
      le->setCursorPosition(Start);
    } else {
      // The length is signed and the caret ends at End: Start 5 and End 2 pass -3, which selects 2
      // to 5 with the caret at 2.
      le->setSelection(Start, End - Start);
    }
  }
}

void TCustomEdit::WidgetReplaceSel(const String& Value) {
  // QLineEdit::insert replaces the selection, or inserts at the caret if there is none; an empty
  // Value deletes the selection. FSettingText is not set here, so a change made this way counts as
  // a modification and sends EN_CHANGE.
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) le->insert(Q(KeepsLineBreaks() ? Value : FirstLine(Value)));
}

Integer TCustomEdit::WidgetCharFromPos(const TPoint& P) const {
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) return le->cursorPositionAt(QPoint(P.X, P.Y));
  return 0;
}

void TCustomEdit::WidgetSetMargins(Integer Left, Integer Top, Integer Right) {
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) le->setTextMargins(Left, Top, Right, 0);
}

// Copies all the properties to the widget in one go, so each setter only stores its value and
// calls this. Before the widget exists it does nothing, and CreateWnd calls it later.
void TCustomEdit::WidgetApplyProps() {
  if (!FWidget) return;
  COLORREF c = ColorToRGB(FColor);
  QPalette pal = FWidget->palette();
  pal.setColor(QPalette::Base, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
  COLORREF fc = ColorToRGB(FFont.GetColor());
  pal.setColor(QPalette::Text, QColor(GetRValue(fc), GetGValue(fc), GetBValue(fc)));
  FWidget->setPalette(pal);
  FWidget->setAutoFillBackground(true);
  QFont f(Q(FFont.GetName()));
  // A negative height is a size in pixels, so -13 becomes 13 pixels. Otherwise a positive size is
  // taken in points, and with neither the font keeps Qt's default size.
  if (FFont.GetHeight() < 0) f.setPixelSize(-FFont.GetHeight());
  else if (FFont.GetSize() > 0) f.setPointSize(FFont.GetSize());
  f.setBold(FFont.GetStyle().Contains(fsBold));
  f.setItalic(FFont.GetStyle().Contains(fsItalic));
  f.setUnderline(FFont.GetStyle().Contains(fsUnderline));
  f.setStrikeOut(FFont.GetStyle().Contains(fsStrikeOut));
  FWidget->setFont(f);
  FWidget->setEnabled(GetEnabled());
  if (auto* le = qobject_cast<QLineEdit*>(FWidget)) {
    DWORD style = HandleAllocated() ? static_cast<DWORD>(GetWindowLongPtr(FHandle, GWL_STYLE)) : 0;
    // ES_LEFT is 0 and cannot be tested as a bit, so left is what remains when neither of the
    // others is set.
    Qt::Alignment h = (style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // A multi-line edit window shows its line at the top.
    le->setAlignment(h | ((style & ES_MULTILINE) ? Qt::AlignTop : Qt::AlignVCenter));
    le->setReadOnly(FReadOnly);
    // A FMaxLength of 0 or less means no limit of the control's own; the widget then gets a large
    // fixed bound.
    le->setMaxLength(FMaxLength > 0 ? FMaxLength : 0x7FFFFFF);
    if (FPasswordChar) {
      le->setEchoMode(QLineEdit::Password);
      // The style sheet takes the character as its code number, so '*' is written as 42.
      le->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(int(FPasswordChar)));
    } else {
      le->setEchoMode(QLineEdit::Normal);
      le->setStyleSheet(QString());
    }
    le->setTextMargins(FMarginLeft, FMarginTop, FMarginRight, 0);
  }
}

String TCustomEdit::GetText() { return FWidget ? WidgetText() : FText; }

bool TCustomEdit::KeepsLineBreaks() {
  // Read from the live window style, so this is false until the window exists.
  return HandleAllocated() && (GetWindowLongPtr(GetHandle(), GWL_STYLE) & ES_MULTILINE) != 0;
}

// Replaces the whole text as the program's own write. FQuietChange stays off, so the parent still
// hears of the change, and FModified is cleared after those notifications have run.
void TCustomEdit::SetTextValue(const String& Value) {
  FText = Value;
  if (!FWidget) return;
  FSettingText = true;
  WidgetSetText(Value);
  FSettingText = false;
  FModified = false;
}

Integer TCustomEdit::GetSelStart() {
  Integer s, e;
  WidgetGetSel(s, e);
  return s;
}

void TCustomEdit::SetSelStart(Integer Value) {
  // The caret may stand behind the last character, so the text length itself is a valid position.
  Value = std::clamp(Value, 0, TextLength());
  WidgetSetSel(Value, Value);
}

Integer TCustomEdit::GetSelLength() {
  Integer s, e;
  WidgetGetSel(s, e);
  return e - s;
}

void TCustomEdit::SetSelLength(Integer Value) {
  Integer s = GetSelStart();
  // Only the end is clamped: with 10 characters, a start of 7 and a Value of 5, the end becomes 10
  // and 3 characters are selected.
  WidgetSetSel(s, std::clamp(s + Value, 0, TextLength()));
}

String TCustomEdit::GetSelText() {
  Integer s, e;
  WidgetGetSel(s, e);
  String t = GetText();
  // substr throws when the start lies past the end of the string, hence the clamp; a count that is
  // too long is simply cut off.
  return t.substr(std::min<size_t>(static_cast<size_t>(s), t.size()), static_cast<size_t>(e - s));
}

void TCustomEdit::SetSelText(const String& Value) { WidgetReplaceSel(Value); }
void TCustomEdit::SelectAll() { WidgetSetSel(0, TextLength()); }
// Like the three clipboard calls and Undo below, this goes through Perform, so a subclass that
// refuses the message also refuses the call from code.
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { Perform(WM_UNDO, 0, 0); }

void TCustomEdit::SetMaxLength(Integer Value) {
  FMaxLength = Value;
  WidgetApplyProps();
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (HandleAllocated()) {
    LONG_PTR s = GetWindowLongPtr(FHandle, GWL_STYLE);
    // Keeps the style bit in step with FReadOnly for code that asks the window; a later window
    // gets it from CreateParams.
    SetWindowLongPtr(FHandle, GWL_STYLE, Value ? (s | ES_READONLY) : (s & ~static_cast<LONG_PTR>(ES_READONLY)));
  }
  WidgetApplyProps();
}

void TCustomEdit::SetPasswordChar(Char Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  WidgetApplyProps();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The edge is an extended style chosen in CreateParams, so an existing window has to be made
  // anew. Without one, the next creation picks up the field.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::CMColorChanged(TMessage& Message) {
  TWinControl::CMColorChanged(Message);
  WidgetApplyProps();
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
  TWinControl::CMFontChanged(Message);
  WidgetApplyProps();
}

void TCustomEdit::CMEnabledChanged(TMessage& Message) {
  TWinControl::CMEnabledChanged(Message);
  WidgetApplyProps();
}

void TCustomEdit::DoEnter() {
  // Selects before the inherited call, so whatever that call runs finds the text already selected
  // and may change the selection.
  if (FAutoSelect && !IsMultiLine()) SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::Change() {
  if (FOnChange) FOnChange(this);
}

void TCustomEdit::CNCommand(TWMCommand& Message) {
  // Notifications with other codes are ignored here.
  if (Message.NotifyCode() == EN_CHANGE) Change();
}

// The result can differ in length from Value: upper-casing "ß" gives "SS". Callers that enforce a
// limit must measure the result.
String TCustomEdit::ApplyCase(const String& Value) const {
  if (FCharCase == ecNormal) return Value;
  return S(FCharCase == ecUpperCase ? Q(Value).toUpper() : Q(Value).toLower());
}

// Routes these messages to virtual handlers before the inherited dispatch. The inherited WMPaste,
// WMCut and WMClear lead on to the Default methods, so an override that does not call them stops
// the action.
void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE: WMPaste(Message); return;
    case WM_CUT: WMCut(Message); return;
    case WM_CLEAR: WMClear(Message); return;
    case CN_COMMAND: {
      TWMCommand v(Message);
      CNCommand(v);
      return;
    }
    default: TWinControl::Dispatch(Message); return;
  }
}

void TCustomEdit::WMPaste(TMessage&) { DefaultPaste(); }
void TCustomEdit::WMCut(TMessage&) { DefaultCut(); }
void TCustomEdit::WMClear(TMessage&) { DefaultClear(); }

void TCustomEdit::DefaultPaste() {
  if (!UserCanEdit()) return;
  String t = Clipboard()->GetAsText();
  if (!IsMultiLine() && !KeepsLineBreaks()) t = FirstLine(t);
  // Comes before the length check because changing the case can make the text longer.
  t = ApplyCase(t);
  if (FMaxLength > 0) {
    // The selected characters are about to be replaced and do not count: with a limit of 10, 8
    // characters and 3 of them selected, there is room for 10 - (8 - 3) = 5.
    Integer room = FMaxLength - (TextLength() - GetSelLength());
    if (room <= 0) return;
    if (static_cast<Integer>(t.size()) > room) t.resize(static_cast<size_t>(room));
  }
  WidgetReplaceSel(t);
}

void TCustomEdit::DefaultCut() {
  if (FPasswordChar) return;
  String sel = GetSelText();
  if (sel.empty()) return;
  Clipboard()->SetAsText(sel);
  if (UserCanEdit()) WidgetReplaceSel(String());
}

void TCustomEdit::DefaultClear() {
  if (UserCanEdit() && GetSelLength() > 0) WidgetReplaceSel(String());
}

void TCustomEdit::DefaultKeyDown(Word Key, TShiftState Shift) {
  // The modifiers must match exactly, so Ctrl+Shift+Insert is not a paste. These combinations
  // return early to keep the widget from acting on the same key.
  if (Key == VK_INSERT && Shift == ssShift) {
    Perform(WM_PASTE, 0, 0);
    return;
  }
  if (Key == VK_INSERT && Shift == ssCtrl) {
    Perform(WM_COPY, 0, 0);
    return;
  }
  if (Key == VK_DELETE && Shift == ssShift) {
    Perform(WM_CUT, 0, 0);
    return;
  }
  // Backspace edits through its character (WM_CHAR #8).
  int qk = Key == VK_BACK ? 0 : QtKeyOf(Key);
  if (qk == 0) return;
  if (Key == VK_DELETE && !UserCanEdit()) return;
  // The modifiers go along, so the widget itself extends the selection for Shift and moves by
  // words for Ctrl.
  QKeyEvent e(QEvent::KeyPress, qk, QtMods(Shift));
  FBridge->Pass(&e);
}

void TCustomEdit::DefaultChar(Char Key) {
  // Ctrl with a letter arrives as the letter's place in the alphabet: Ctrl+C is 3 and Ctrl+V is
  // 22, or 0x16. The clipboard and undo codes are sent on as messages, so the handlers can refuse
  // them here too.
  switch (Key) {
    case 0x01: SelectAll(); return;
    case 0x03: Perform(WM_COPY, 0, 0); return;
    case 0x16: Perform(WM_PASTE, 0, 0); return;
    case 0x18: Perform(WM_CUT, 0, 0); return;
    case 0x1A: Perform(WM_UNDO, 0, 0); return;
    case 0x08: {
      if (!UserCanEdit()) return;
      // The widget decides what to delete, the selection or the character before the caret. No
      // modifiers are passed, so it does not delete a whole word.
      QKeyEvent e(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
      FBridge->Pass(&e);
      return;
    }
    default: break;
  }
  if (Key < 0x20) return;
  if (!UserCanEdit()) {
    MessageBeep(0);
    return;
  }
  // A character outside the basic plane arrives as two WM_CHARs; the pair
  // goes in at once.
  String text;
  // For U+1F600 the first WM_CHAR is 0xD83D, which is only stored; the second, 0xDE00, then makes
  // text two units long. Any other character drops the stored half.
  if (Key >= 0xD800 && Key < 0xDC00) {
    FBridge->FHighSurrogate = Key;
    return;
  }
  if (Key >= 0xDC00 && Key < 0xE000 && FBridge->FHighSurrogate) text.push_back(FBridge->FHighSurrogate);
  FBridge->FHighSurrogate = 0;
  text.push_back(Key);
  text = ApplyCase(text);
  // Counts the whole pair, so it is never split by the limit: with a limit of 10 and 9 characters
  // present, 9 + 2 = 11 is refused.
  if (FMaxLength > 0 && TextLength() - GetSelLength() + static_cast<Integer>(text.size()) > FMaxLength) {
    MessageBeep(0);
    return;
  }
  WidgetReplaceSel(text);
}

void TCustomEdit::DefaultHandler(TMessage& Message) {
  const UINT msg = Message.Msg;
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    // A mouse message that gets this far was let through by the control's handlers. Messages that
    // do not stem from a Qt event being filtered leave the flag alone.
    if (FBridge->FMousePending) FBridge->FMouseLetThrough = true;
    TWinControl::DefaultHandler(Message);
    return;
  }
  switch (msg) {
    case WM_KEYDOWN: DefaultKeyDown(LOWORD(Message.WParam), CurrentShift()); return;
    case WM_CHAR: DefaultChar(static_cast<Char>(Message.WParam)); return;
    case WM_PASTE: DefaultPaste(); return;
    case WM_CUT: DefaultCut(); return;
    case WM_CLEAR: DefaultClear(); return;
    case WM_COPY:
      if (!FPasswordChar && GetSelLength() > 0) Clipboard()->SetAsText(GetSelText());
      return;
    case WM_UNDO:
    case EM_UNDO:
      if (auto* le = qobject_cast<QLineEdit*>(FWidget)) le->undo();
      else if (FWidget) QMetaObject::invokeMethod(FWidget, "undo");
      Message.Result = 1;
      return;
    case WM_GETDLGCODE:
      Message.Result =
          DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (IsMultiLine() ? LRESULT{DLGC_WANTALLKEYS} : LRESULT{0});
      return;
    case WM_SETTEXT: {
      const Char* t = reinterpret_cast<const Char*>(Message.LParam);
      FText = t ? String(t) : String();
      if (FWidget) {
        FSettingText = true;
        WidgetSetText(FText);
        FSettingText = false;
      }
      Message.Result = 1;
      return;
    }
    case WM_GETTEXT: {
      Char* buf = reinterpret_cast<Char*>(Message.LParam);
      Message.Result = 0;
      if (!buf || Message.WParam == 0) return;
      String t = FWidget ? WidgetText() : FText;
      // WParam counts the closing zero: a buffer of 5 receives 4 characters of "abcdef" and the
      // zero, and the result is 4. The test above for 0 keeps the subtraction from wrapping
      // around.
      size_t n = std::min(t.size(), static_cast<size_t>(Message.WParam) - 1);
      std::copy_n(t.data(), n, buf);
      buf[n] = 0;
      Message.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>((FWidget ? WidgetText() : FText).size()); return;
    case EM_GETSEL: {
      Integer s, e;
      WidgetGetSel(s, e);
      if (Message.WParam) *reinterpret_cast<DWORD*>(Message.WParam) = static_cast<DWORD>(s);
      if (Message.LParam) *reinterpret_cast<DWORD*>(Message.LParam) = static_cast<DWORD>(e);
      // The packed result has only 16 bits for each end, so larger positions are held at 0xFFFF;
      // the pointers receive the full values.
      Message.Result = static_cast<LRESULT>(
          MAKELONG(static_cast<WORD>(std::min(s, 0xFFFF)), static_cast<WORD>(std::min(e, 0xFFFF))));
      return;
    }
    case EM_SETSEL: {
      Integer len = TextLength();
      // Goes through 32 bits, so a -1 sent as 0xFFFFFFFF is still read as -1 when WParam is wider.
      Integer s = static_cast<Integer>(static_cast<int32_t>(Message.WParam));
      Integer e = static_cast<Integer>(static_cast<int32_t>(Message.LParam));
      if (s == -1) {
        // Deselects and keeps the caret.
        Integer cs, ce;
        WidgetGetSel(cs, ce);
        WidgetSetSel(ce, ce);
        return;
      }
      // Only -1 as the start deselects. Any other position outside the text means its end, so 0
      // and -1 select everything.
      if (s < 0 || s > len) s = len;
      if (e < 0 || e > len) e = len;
      WidgetSetSel(s, e);
      return;
    }
    case EM_REPLACESEL: {
      const Char* t = reinterpret_cast<const Char*>(Message.LParam);
      WidgetReplaceSel(t ? String(t) : String());
      return;
    }
    case EM_CHARFROMPOS: {
      // The coordinates are signed, because a point left of or above the client area has negative
      // ones.
      TPoint p{static_cast<SHORT>(LOWORD(Message.LParam)), static_cast<SHORT>(HIWORD(Message.LParam))};
      Integer idx = WidgetCharFromPos(p);
      Integer line = 0;
      String t = GetText();
      for (Integer i = 0; i < idx && i < static_cast<Integer>(t.size()); ++i)
        if (t[static_cast<size_t>(i)] == u'\n') ++line;
      Message.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(idx), static_cast<WORD>(line)));
      return;
    }
    case EM_SETMARGINS: {
      // Has to be tested first, as 0xFFFF also contains the bits for the left and the right
      // margin.
      if (Message.WParam == EC_USEFONTINFO) {
        FMarginLeft = FMarginRight = 0;
      } else {
        if (Message.WParam & EC_LEFTMARGIN) FMarginLeft = static_cast<SHORT>(LOWORD(Message.LParam));
        if (Message.WParam & EC_RIGHTMARGIN) FMarginRight = static_cast<SHORT>(HIWORD(Message.LParam));
      }
      WidgetSetMargins(FMarginLeft, FMarginTop, FMarginRight);
      return;
    }
    case EM_GETMARGINS:
      Message.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(FMarginLeft), static_cast<WORD>(FMarginRight)));
      return;
    case EM_SETRECT:
    case EM_SETRECTNP: {
      const TRect* r = reinterpret_cast<const TRect*>(Message.LParam);
      TRect client{};
      if (HandleAllocated()) ::kelbox::GetClientRect(FHandle, &client);
      if (r) {
        FMarginLeft = std::max(0, r->Left);
        FMarginTop = std::max(0, r->Top);
        // The rectangle is kept as distances from the client edges: a client width of 100 and a
        // right edge of 90 give a margin of 10. The bottom edge is not stored, and EM_GETRECT
        // reports that of the client area.
        FMarginRight = std::max(0, client.Right - r->Right);
      } else {
        FMarginLeft = FMarginTop = FMarginRight = 0;
      }
      WidgetSetMargins(FMarginLeft, FMarginTop, FMarginRight);
      return;
    }
    case EM_GETRECT: {
      if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) {
        TRect client{};
        if (HandleAllocated()) ::kelbox::GetClientRect(FHandle, &client);
        *r = TRect{FMarginLeft, FMarginTop, client.Right - FMarginRight, client.Bottom};
      }
      return;
    }
    case EM_LIMITTEXT: SetMaxLength(static_cast<Integer>(Message.WParam)); return;
    case EM_GETLIMITTEXT:
      Message.Result = FMaxLength > 0 ? static_cast<LRESULT>(FMaxLength) : LRESULT{0x7FFFFFFE};
      return;
    case EM_SETREADONLY:
      SetReadOnly(Message.WParam != 0);
      Message.Result = 1;
      return;
    case EM_GETMODIFY: Message.Result = FModified ? 1 : 0; return;
    case EM_SETMODIFY: FModified = Message.WParam != 0; return;
    case EM_CANUNDO:
      if (auto* le = qobject_cast<QLineEdit*>(FWidget)) Message.Result = le->isUndoAvailable() ? 1 : 0;
      else Message.Result = 1;
      return;
    case WM_SIZE:
      // The inherited handling runs first, so the widget is laid out after the window has dealt
      // with its new size.
      TWinControl::DefaultHandler(Message);
      PlaceWidget();
      return;
    default: TWinControl::DefaultHandler(Message); return;
  }
}

// ---- TCustomMaskEdit

void TCustomMaskEdit::SetEditMask(const String& Value) {
  if (Value == FMask.GetMask()) return;
  // Read while the old mask is still in force, since that mask is needed to take its own literals
  // and blanks out of the text.
  String text = GetText();
  FMask.SetMask(Value);
  // Calls the base version because the text is already formatted; this class's SetTextValue would
  // apply the mask a second time.
  TCustomEdit::SetTextValue(FMask.IsMasked() ? FMask.EditFromText(text) : text);
  if (FWidget) WidgetSetSel(0, 0);
}

String TCustomMaskEdit::GetEditText() { return TCustomEdit::GetText(); }

void TCustomMaskEdit::SetEditText(const String& Value) {
  // Takes the text apart and builds it up again, so what is stored has the shape of the mask
  // whatever Value looked like.
  TCustomEdit::SetTextValue(FMask.IsMasked() ? FMask.EditFromText(FMask.TextFromEdit(Value)) : Value);
}

// Differs from the widget's text under a mask. Code that works with positions must use
// GetEditText, whose indexes are those of the mask.
String TCustomMaskEdit::GetText() {
  String t = TCustomEdit::GetText();
  return FMask.IsMasked() ? FMask.TextFromEdit(t) : t;
}

void TCustomMaskEdit::SetTextValue(const String& Value) {
  TCustomEdit::SetTextValue(FMask.IsMasked() ? FMask.EditFromText(Value) : Value);
}

bool TCustomMaskEdit::ValidateEdit() {
  if (!FMask.IsMasked()) return true;
  Integer bad = -1;
  if (FMask.IsComplete(GetEditText(), &bad)) return true;
  // IsComplete has stored the position of the gap in bad, and the caret goes there for the user to
  // fill it.
  WidgetSetSel(bad, bad);
  return false;
}

// Writes back as many characters as it takes out, so text and mask positions stay aligned. With
// "12-34", '_' as the blank and the range 1 to 4, the result is "1_-_4" with the caret at 1. An
// empty range, or one starting at the end of the text, changes nothing.
void TCustomMaskEdit::BlankRange(Integer Start, Integer End) {
  String edit = GetEditText();
  End = std::min(End, static_cast<Integer>(edit.size()));
  if (Start >= End) return;
  String repl;
  for (Integer i = Start; i < End; ++i)
    repl.push_back(FMask.IsLiteral(i) ? edit[static_cast<size_t>(i)] : FMask.GetBlank());
  WidgetSetSel(Start, End);
  WidgetReplaceSel(repl);
  WidgetSetSel(Start, Start);
}

bool TCustomMaskEdit::TypeAt(Integer Pos, Char C) {
  Integer p = FMask.NextInput(Pos);
  if (p >= FMask.Length()) return false;
  // Accept returns the character to store, or 0 when the position refuses C; nothing has been
  // changed up to this point.
  Char a = FMask.Accept(p, C);
  if (!a) return false;
  if (FCharCase != ecNormal) a = ApplyCase(String(1, a))[0];
  // Selecting one position and replacing it overwrites the character, so the length stays the
  // same. The caret then moves to the next input position: after filling position 1 of "__-__" it
  // stands at 3.
  WidgetSetSel(p, p + 1);
  WidgetReplaceSel(String(1, a));
  Integer next = std::min(FMask.NextInput(p + 1), FMask.Length());
  WidgetSetSel(next, next);
  return true;
}

void TCustomMaskEdit::DefaultChar(Char Key) {
  // Control codes other than Backspace go to the base class, whose paste and cut messages come
  // back to this class's overrides.
  if (!FMask.IsMasked() || (Key < 0x20 && Key != 0x08)) {
    TCustomEdit::DefaultChar(Key);
    return;
  }
  if (!UserCanEdit()) return;
  Integer s, e;
  WidgetGetSel(s, e);
  if (Key == 0x08) {
    if (s != e) {
      BlankRange(s, e);
    } else if (Integer p = FMask.PrevInput(s); p >= 0) {
      BlankRange(p, p + 1);
    }
    return;
  }
  if (s != e) BlankRange(s, e);
  String edit = GetEditText();
  // Typing the literal that stands at the caret steps over it.
  if (s < FMask.Length() && FMask.IsLiteral(s) && edit[static_cast<size_t>(s)] == Key) {
    WidgetSetSel(s + 1, s + 1);
    return;
  }
  if (!TypeAt(s, Key)) MessageBeep(0);
}

void TCustomMaskEdit::DefaultKeyDown(Word Key, TShiftState Shift) {
  // Only the bare key is taken over; Shift+Delete still reaches the base class and becomes a cut.
  if (FMask.IsMasked() && Key == VK_DELETE && Shift == 0) {
    if (!UserCanEdit()) return;
    Integer s, e;
    WidgetGetSel(s, e);
    // Without a selection the range is the one position at the caret. On a literal it is rewritten
    // unchanged, and at the end of the text BlankRange returns at once.
    BlankRange(s, s == e ? s + 1 : e);
    return;
  }
  TCustomEdit::DefaultKeyDown(Key, Shift);
}

void TCustomMaskEdit::DefaultPaste() {
  if (!FMask.IsMasked()) {
    TCustomEdit::DefaultPaste();
    return;
  }
  if (!UserCanEdit()) return;
  String t = FirstLine(Clipboard()->GetAsText());
  Integer s, e;
  WidgetGetSel(s, e);
  if (s != e) BlankRange(s, e);
  Integer pos = s;
  for (Char c : t) {
    String edit = GetEditText();
    if (pos < FMask.Length() && FMask.IsLiteral(pos) && edit[static_cast<size_t>(pos)] == c) {
      ++pos;
      continue;
    }
    if (!TypeAt(pos, c)) break;
    // TypeAt may have passed over literals, so the next position is taken from the caret it left
    // behind.
    pos = GetSelStart();
  }
  WidgetSetSel(pos, pos);
}

void TCustomMaskEdit::DefaultCut() {
  if (!FMask.IsMasked()) {
    TCustomEdit::DefaultCut();
    return;
  }
  String sel = GetSelText();
  if (sel.empty()) return;
  Clipboard()->SetAsText(sel);
  // Blanks the positions instead of removing them, and the check for an editable text is made
  // there.
  DefaultClear();
}

void TCustomMaskEdit::DefaultClear() {
  if (!FMask.IsMasked()) {
    TCustomEdit::DefaultClear();
    return;
  }
  if (!UserCanEdit()) return;
  Integer s, e;
  WidgetGetSel(s, e);
  // Without a selection the range is empty, so BlankRange leaves text and caret as they are.
  BlankRange(s, e);
}

}  // namespace kelbox
