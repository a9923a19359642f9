// TCustomMemo over QPlainTextEdit. The widget separates lines with "\n";
// the control's text and indexes use CR LF, as an edit control does.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/controls/StdEdits.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

// Moves text, selection and typed input between a QPlainTextEdit and callers that count each line
// break as two characters. Text goes in through ToQt and comes out through FromQt, while ToIndex
// and ToPos translate positions against the widget's plain text. Return and Tab arrive in
// DefaultChar and are inserted by WidgetReplaceSel, which also enforces FMaxLength. A change in
// the widget comes back as an EN_CHANGE notice unless FQuietChange is set. New text also passes
// through KeepLayout, since the layout setting belongs to a paragraph and not to the widget.
QString ToQt(const String& S) {
  QString q = QString::fromStdU16String(S);
  // Pairs must go before lone CRs: the other way round, "a\r\nb" would become "a\n\nb", with two
  // breaks instead of one.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar(u'\r'), QChar(u'\n'));
  return q;
}

String FromQt(const QString& Q) {
  String r;
  r.reserve(static_cast<size_t>(Q.size()));
  for (QChar c : Q) {
    // The widget's paragraph and line separators are line breaks too.
    if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      r += u"\r\n";
    } else {
      r.push_back(c.unicode());
    }
  }
  return r;
}

// Widget position <-> edit index (each line break counts twice).
Integer ToIndex(const QString& Text, int Pos) {
  Integer idx = 0;
  // For "a\nb", position 2 gives 1 + 2 = 3. A position past the end counts the whole text.
  for (int i = 0; i < Pos && i < Text.size(); ++i) idx += Text[i] == u'\n' ? 2 : 1;
  return idx;
}

int ToPos(const QString& Text, Integer Index) {
  int i = 0;
  for (Integer idx = 0; i < Text.size(); ++i) {
    Integer w = Text[i] == u'\n' ? 2 : 1;
    // An index between the CR and the LF stays in front of the break: in "a\nb", index 2 gives
    // position 1. A negative index gives 0.
    if (idx + w > Index) break;
    idx += w;
  }
  return i;
}

// A paragraph this long keeps its layout (see KeepLayout).
constexpr int kLongParagraph = 4096;

// Block keeps the layout of its text when it is long: the widget otherwise
// lays a paragraph out again for each paint and each blink of the caret,
// which for a long one holds the processor as long as the editor is open.
void KeepLayout(const QTextBlock& Block) {
  // A block's length includes its closing separator, so a paragraph of 4096 characters already
  // qualifies.
  if (Block.isValid() && Block.length() > kLongParagraph) Block.layout()->setCacheEnabled(true);
}

}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetBounds(0, 0, 185, 89);
  FAutoSelect = false;
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  WidgetApplyProps();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  WidgetApplyProps();
}

QWidget* TCustomMemo::MakeWidget(QWidget* Parent) {
  auto* pe = new QPlainTextEdit(Parent);
  pe->setFrameShape(QFrame::NoFrame);
  // With pe as sender and context, the connection ends with the widget.
  QObject::connect(pe, &QPlainTextEdit::textChanged, pe, [this] {
    if (FQuietChange || !HandleAllocated()) return;
    HWND h = GetHandle();
    HWND parent = ::kelbox::GetParent(h);
    // The id fills the low word and the notification code the high word. A control with no parent
    // window sends the same notice to itself as CN_COMMAND.
    WPARAM w = MAKEWPARAM(static_cast<WORD>(GetWindowLongPtr(h, GWLP_ID)), EN_CHANGE);
    if (parent) SendMessage(parent, WM_COMMAND, w, reinterpret_cast<LPARAM>(h));
    else Perform(CN_COMMAND, w, reinterpret_cast<LPARAM>(h));
  });
  return pe;
}

String TCustomMemo::WidgetText() const {
  if (auto* pe = qobject_cast<QPlainTextEdit*>(FWidget)) return FromQt(pe->toPlainText());
  return FText;
}

void TCustomMemo::WidgetSetText(const String& Value) {
  if (auto* pe = qobject_cast<QPlainTextEdit*>(FWidget)) {
    pe->setPlainText(ToQt(Value));
    // The new text makes new blocks, so each one has to be marked again.
    for (QTextBlock b = pe->document()->begin(); b.isValid(); b = b.next()) KeepLayout(b);
  }
}

void TCustomMemo::WidgetGetSel(Integer& Start, Integer& End) const {
  Start = End = 0;
  if (auto* pe = qobject_cast<QPlainTextEdit*>(FWidget)) {
    QString t = pe->toPlainText();
    QTextCursor c = pe->textCursor();
    Start = ToIndex(t, c.selectionStart());
    End = ToIndex(t, c.selectionEnd());
  }
}

void TCustomMemo::WidgetSetSel(Integer Start, Integer End) {
  if (auto* pe = qobject_cast<QPlainTextEdit*>(FWidget)) {
    QString t = pe->toPlainText();
    QTextCursor c = pe->textCursor();
    // The first call drops the anchor at Start and the second drags only the caret, which
    // therefore ends up at End.
    c.setPosition(ToPos(t, Start));
    c.setPosition(ToPos(t, End), QTextCursor::KeepAnchor);
    pe->setTextCursor(c);
  }
}

void TCustomMemo::WidgetReplaceSel(const String& Value) {
  if (auto* pe = qobject_cast<QPlainTextEdit*>(FWidget)) {
    QString v = ToQt(Value);
    if (FMaxLength > 0) {
      // Room left, counted in edit indexes.
      Integer s, e;
      WidgetGetSel(s, e);
      // The selection is about to go, so its length counts as room: a limit of 10, a text of 8 and
      // a selection of 3 leave 5. A break costs 2 of them. With no room left, v is cut down to
      // nothing.
      Integer room = FMaxLength - (static_cast<Integer>(WidgetText().size()) - (e - s));
      while (!v.isEmpty() && ToIndex(v, static_cast<int>(v.size())) > room) v.chop(1);
    }
    pe->textCursor().insertText(v);
    // Typing may just have pushed this paragraph over the limit.
    KeepLayout(pe->textCursor().block());
    pe->ensureCursorVisible();
  }
}

Integer TCustomMemo::WidgetCharFromPos(const TPoint& P) const {
  if (auto* pe = qobject_cast<QPlainTextEdit*>(FWidget)) {
    // The widget looks positions up in viewport coordinates, while P is relative to the whole
    // widget.
    QPoint vp = pe->viewport()->mapFrom(pe, QPoint(P.X, P.Y));
    return ToIndex(pe->toPlainText(), pe->cursorForPosition(vp).position());
  }
  return 0;
}

void TCustomMemo::WidgetSetMargins(Integer Left, Integer Top, Integer Right) {
  if (FWidget) FWidget->setContentsMargins(Left, Top, Right, 0);
}

void TCustomMemo::WidgetApplyProps() {
  TCustomEdit::WidgetApplyProps();
  if (auto* pe = qobject_cast<QPlainTextEdit*>(FWidget)) {
    pe->setReadOnly(FReadOnly);
    pe->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
    bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    pe->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Wrapped lines fit the width, so word wrap overrides a request for the horizontal bar.
    pe->setHorizontalScrollBarPolicy(h && !FWordWrap ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    pe->setContentsMargins(FMarginLeft, FMarginTop, FMarginRight, 0);
  }
}

void TCustomMemo::DefaultChar(Char Key) {
  // Return and Tab end here even when they are not wanted or editing is not allowed, so the
  // inherited method never sees them.
  if (Key == u'\r') {
    if (FWantReturns && UserCanEdit()) WidgetReplaceSel(u"\r\n");
    return;
  }
  if (Key == u'\t') {
    if (FWantTabs && UserCanEdit()) WidgetReplaceSel(u"\t");
    return;
  }
  TCustomEdit::DefaultChar(Key);
}

void TCustomMemo::DefaultKeyDown(Word Key, TShiftState Shift) { TCustomEdit::DefaultKeyDown(Key, Shift); }

void TCustomMemo::WMGetDlgCode(TWMGetDlgCode& Message) {
  TCustomEdit::WMGetDlgCode(Message);
  // The inherited tab bit is cleared first, so FWantTabs alone decides it and the other bits pass
  // through.
  const LRESULT code = Message.Result() & ~LRESULT{DLGC_WANTTAB};
  Message.SetResult(FWantTabs ? code | DLGC_WANTTAB : code);
}

}  // namespace kelbox
