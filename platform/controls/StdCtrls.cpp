// The small standard controls over Qt widgets.
#include "platform/controls/StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

QString Q(const String& S) { return QString::fromStdU16String(S); }

// A caption's "&" marks the access key for the framework and for Qt alike;
// a label shows it as the underline too.
QString Caption(const String& S) { return Q(S); }

// A label's caption as shown: the letter after a single "&" is its
// mnemonic, underlined where the style underlines shortcuts (as Qt draws a
// button's), the "&" itself never shown; "&&" shows one "&".
void ShowMnemonicCaption(QLabel* Label, const QString& Text) {
  QString plain, rich;
  bool marked = false;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    QChar c = Text[i];
    bool mark = false;
    if (c == u'&' && i + 1 < Text.size()) {
      c = Text[++i];
      mark = c != u'&' && !marked;
      marked = marked || mark;
    }
    plain += c;
    const QString escaped = c == u'\n' ? QStringLiteral("<br>") : QString(c).toHtmlEscaped();
    rich += mark ? QStringLiteral("<u>") + escaped + QStringLiteral("</u>") : escaped;
  }
  if (marked && Label->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, Label)) {
    Label->setTextFormat(Qt::RichText);
    Label->setText(QStringLiteral("<span style=\"white-space:pre-wrap\">") + rich + QStringLiteral("</span>"));
  } else {
    Label->setTextFormat(Qt::PlainText);
    Label->setText(plain);
  }
}

}  // namespace

// ---- TWidgetControl

// Watches the widget's focus and its Tab keys for the control.
class TWidgetKeys : public QObject {
 public:
  explicit TWidgetKeys(TWidgetControl* Control) : FControl(Control) {}
  bool eventFilter(QObject*, QEvent* E) override {
    if (!FControl->HandleAllocated()) return false;
    const HWND h = FControl->GetHandle();
    switch (E->type()) {
      case QEvent::FocusIn:
        // Clicked or tabbed into by Qt: the window has the focus too.
        if (static_cast<QFocusEvent*>(E)->reason() != Qt::OtherFocusReason && GetFocus() != h && IsWindowVisible(h) &&
            IsWindowEnabled(h))
          ::kelbox::SetFocus(h);
        return false;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(E);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (!tab || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        // The press has moved the keyboard on; a release that still comes
        // here must not call it back.
        if (E->type() == QEvent::KeyRelease && GetFocus() != h) return true;
        if (GetFocus() != h) ::kelbox::SetFocus(h);
        // The window's own translation: its form moves the focus on.
        if (QWidget* client = GetWindowWidget(h)) static_cast<QObject*>(client)->event(E);
        return true;
      }
      case QEvent::Shortcut: return FControl->AccessKey();
      default: return false;
    }
  }

 private:
  TWidgetControl* FControl;
};

TWidgetControl::TWidgetControl(TComponent* AOwner) : TWinControl(AOwner), FKeys(std::make_unique<TWidgetKeys>(this)) {}

TWidgetControl::~TWidgetControl() {
  delete FWidget;
  FWidget = nullptr;
}

void TWidgetControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
}

void TWidgetControl::CreateWnd() {
  TWinControl::CreateWnd();
  QWidget* client = GetWindowWidget(FHandle);
  if (!client) return;
  FWidget = MakeWidget(client);
  TRect r;
  ::kelbox::GetClientRect(FHandle, &r);
  FWidget->setGeometry(0, 0, r.Width(), r.Height());
  FSyncing = true;
  SyncWidget();
  FSyncing = false;
  ApplyFont();
  FWidget->setEnabled(GetEnabled());
  // The window's focus is the widget's, where it takes any.
  FWidget->installEventFilter(FKeys.get());
  // Moves the widget leaves unused (a label's, a button's not pressed)
  // reach the window, as the pointer's cursor and hover looks need; Qt
  // drops them unless the widget tracks the mouse.
  FWidget->setMouseTracking(true);
  if (FWidget->focusPolicy() != Qt::NoFocus) client->setFocusProxy(FWidget);
  FWidget->show();
}

void TWidgetControl::DestroyWnd() {
  delete FWidget;
  FWidget = nullptr;
  TWinControl::DestroyWnd();
}

void TWidgetControl::DefaultHandler(TMessage& Message) {
  TWinControl::DefaultHandler(Message);
  if (Message.Msg == WM_SIZE && FWidget && HandleAllocated()) {
    TRect r;
    ::kelbox::GetClientRect(FHandle, &r);
    FWidget->setGeometry(0, 0, r.Width(), r.Height());
  }
}

void TWidgetControl::SetTextValue(const String& Value) {
  TWinControl::SetTextValue(Value);
  if (!FWidget) return;
  FSyncing = true;
  SyncWidget();
  FSyncing = false;
}

void TWidgetControl::CMFontChanged(TMessage& Message) {
  TWinControl::CMFontChanged(Message);
  ApplyFont();
}

void TWidgetControl::CMEnabledChanged(TMessage& Message) {
  TWinControl::CMEnabledChanged(Message);
  if (FWidget) FWidget->setEnabled(GetEnabled());
}

void TWidgetControl::ApplyFont() {
  if (!FWidget) return;
  TFont* font = GetFont();
  QFont f(Q(font->GetName()));
  if (font->GetHeight() < 0) f.setPixelSize(-font->GetHeight());
  else if (font->GetSize() > 0) f.setPointSize(font->GetSize());
  f.setBold(font->GetStyle().Contains(fsBold));
  f.setItalic(font->GetStyle().Contains(fsItalic));
  f.setUnderline(font->GetStyle().Contains(fsUnderline));
  f.setStrikeOut(font->GetStyle().Contains(fsStrikeOut));
  FWidget->setFont(f);
  // The font's colour is the caption's. A disabled control keeps the
  // style's grey, so it still looks disabled.
  const COLORREF c = ColorToRGB(font->GetColor());
  const QColor text(GetRValue(c), GetGValue(c), GetBValue(c));
  QPalette pal = FWidget->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) pal.setColor(g, r, text);
  FWidget->setPalette(pal);
}

// ---- TLabel, TBevel

QWidget* TLabel::MakeWidget(QWidget* Parent) { return new QLabel(Parent); }

void TLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (FFocusControl) FFocusControl->FreeNotification(this);
  if (FWidget) SyncWidget();
}

void TLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (FWidget) SyncWidget();
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TWidgetControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) {
    FFocusControl = nullptr;
    if (FWidget) SyncWidget();
  }
}

bool TLabel::AccessKey() {
  if (!FFocusControl || !FFocusControl->CanFocus()) return false;
  FFocusControl->SetFocus();
  return true;
}

void TLabel::SyncWidget() {
  auto* l = qobject_cast<QLabel*>(FWidget);
  if (!l) return;
  const QString text = Caption(FText);
  ShowMnemonicCaption(l, text);
  l->setWordWrap(FWordWrap);
  l->setAlignment(Qt::AlignLeft | (FWordWrap ? Qt::AlignTop : Qt::AlignVCenter));
  // The access key (the letter after a single "&") moves the focus to the
  // focus control. The caption is drawn without its marks, so Qt sees no
  // mnemonic of its own: the key is taken here.
  if (FShortcutId != 0) l->releaseShortcut(FShortcutId);
  FShortcutId = 0;
  if (FFocusControl) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty()) FShortcutId = l->grabShortcut(key);
  }
}

QWidget* TBevel::MakeWidget(QWidget* Parent) {
  auto* f = new QFrame(Parent);
  f->setFrameShape(QFrame::Box);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

// ---- TButton

TButton::TButton(TComponent* AOwner) : TWidgetControl(AOwner) { SetTabStop(true); }

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  if (auto* b = qobject_cast<QPushButton*>(FWidget)) b->setDefault(Value);
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm()) form->SetModalResult(FModalResult);
  TWidgetControl::Click();
}

void TButton::CMDialogKey(TWMKey& Message) {
  const bool plain = GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
  // The button the Return key belongs to: the focused one when a button
  // has the focus, else the form's default button.
  auto active = [this] {
    TWinControl* focused = FindControl(GetFocus());
    if (dynamic_cast<TButton*>(focused) != nullptr) return focused == this;
    return FDefault;
  };
  const Word key = Message.CharCode();
  if (plain && ((key == VK_RETURN && active()) || (key == VK_ESCAPE && FCancel)) && CanFocus()) {
    Click();
    Message.SetResult(1);
    return;
  }
  TWidgetControl::CMDialogKey(Message);
}

QWidget* TButton::MakeWidget(QWidget* Parent) {
  auto* b = new QPushButton(Parent);
  QObject::connect(b, &QPushButton::clicked, b, [this] { Click(); });
  return b;
}

void TButton::SyncWidget() {
  if (auto* b = qobject_cast<QPushButton*>(FWidget)) {
    b->setText(Caption(FText));
    b->setDefault(FDefault);
  }
}

// ---- TCheckBox, TRadioButton

TCheckBox::TCheckBox(TComponent* AOwner) : TWidgetControl(AOwner) { SetTabStop(true); }

bool TCheckBox::SetState(bool Value) {
  if (FChecked == Value) return false;
  FChecked = Value;
  if (FWidget) {
    FSyncing = true;
    SyncWidget();
    FSyncing = false;
  }
  return true;
}

void TCheckBox::SetChecked(bool Value) {
  if (SetState(Value)) Click();
}

QWidget* TCheckBox::MakeWidget(QWidget* Parent) {
  auto* c = new QCheckBox(Parent);
  QObject::connect(c, &QCheckBox::toggled, c, [this](bool On) {
    if (!FSyncing) SetChecked(On);
  });
  return c;
}

void TCheckBox::SyncWidget() {
  if (auto* b = qobject_cast<QAbstractButton*>(FWidget)) {
    b->setText(Caption(FText));
    b->setChecked(FChecked);
  }
}

void TRadioButton::SetChecked(bool Value) {
  if (!SetState(Value) || !Value) return;
  if (TWinControl* p = GetParent())
    for (Integer i = 0; i < p->GetControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(p->GetControls(i)); other && other != this)
        other->SetChecked(false);
  Click();
}

QWidget* TRadioButton::MakeWidget(QWidget* Parent) {
  auto* r = new QRadioButton(Parent);
  // Each radio button has a window of its own: the group is the parent
  // control's, kept by SetChecked.
  r->setAutoExclusive(false);
  QObject::connect(r, &QRadioButton::toggled, r, [this](bool On) {
    if (FSyncing) return;
    // A click on a checked radio button leaves it checked.
    if (!On && FChecked) {
      FSyncing = true;
      SyncWidget();
      FSyncing = false;
      return;
    }
    SetChecked(On);
  });
  return r;
}

// ---- TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TWidgetControl(AOwner), FItems(std::make_unique<TStringList>()) {
  SetTabStop(true);
  FItems->SetOnChange([this](TObject*) {
    if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
    if (!FWidget) return;
    FSyncing = true;
    SyncWidget();
    FSyncing = false;
  });
}

TComboBox::~TComboBox() { FItems->SetOnChange(nullptr); }

void TComboBox::SetItemIndex(Integer Value) {
  if (Value < 0 || Value >= FItems->GetCount()) Value = -1;
  FItemIndex = Value;
  if (auto* c = qobject_cast<QComboBox*>(FWidget)) {
    FSyncing = true;
    c->setCurrentIndex(Value);
    FSyncing = false;
  }
}

String TComboBox::GetText() { return FItemIndex >= 0 ? FItems->Get(FItemIndex) : String(); }

QWidget* TComboBox::MakeWidget(QWidget* Parent) {
  auto* c = new QComboBox(Parent);
  c->setEditable(false);
  QObject::connect(c, &QComboBox::currentIndexChanged, c, [this](int Index) {
    if (FSyncing) return;
    FItemIndex = Index;
    if (FOnChange) FOnChange(this);
  });
  return c;
}

void TComboBox::SyncWidget() {
  auto* c = qobject_cast<QComboBox*>(FWidget);
  if (!c) return;
  c->clear();
  for (int32_t i = 0; i < FItems->GetCount(); ++i) c->addItem(Q(FItems->Get(i)));
  c->setCurrentIndex(FItemIndex);
}

// ---- TUpDown

TUpDown::TUpDown(TComponent* AOwner) : TWidgetControl(AOwner) {}

TUpDown::~TUpDown() { ReleaseAssociate(); }

Integer TUpDown::Clamp(Integer Value) const {
  return FMin <= FMax ? std::clamp(Value, FMin, FMax) : std::clamp(Value, FMax, FMin);
}

void TUpDown::SetMin(Integer Value) {
  FMin = Value;
  FPosition = Clamp(FPosition);
}

void TUpDown::SetMax(Integer Value) {
  FMax = Value;
  FPosition = Clamp(FPosition);
}

Integer TUpDown::GetPosition() {
  if (FAssociate) {
    int32_t n = 0;
    if (TryStrToInt(Trim(FAssociate->GetText()), n)) FPosition = Clamp(n);
  }
  return FPosition;
}

void TUpDown::SetPosition(Integer Value) {
  FPosition = Clamp(Value);
  if (FAssociate) FAssociate->SetText(IntToStr(FPosition));
}

void TUpDown::ReleaseAssociate() {
  if (!FAssociate) return;
  FAssociate->RemoveFreeNotification(this);
  if (!FAssociate->HasState(csDestroying)) FAssociate->SetWindowProc(std::move(FAssociateProc));
  FAssociateProc = nullptr;
  FAssociate = nullptr;
}

void TUpDown::SetAssociate(TWinControl* Value) {
  if (Value == FAssociate) return;
  ReleaseAssociate();
  FAssociate = Value;
  if (FAssociate) {
    FAssociate->FreeNotification(this);
    FAssociateProc = FAssociate->GetWindowProc();
    FAssociate->SetWindowProc([this](TMessage& Message) { AssociateProc(Message); });
    FAssociate->SetText(IntToStr(FPosition));
  }
}

void TUpDown::AssociateProc(TMessage& Message) {
  // Up and Down step the position (Alt with them is a system key, left to
  // the associate).
  if (Message.Msg == WM_KEYDOWN && (Message.WParam == VK_UP || Message.WParam == VK_DOWN) && FArrowKeys &&
      GetEnabled()) {
    Step(Message.WParam == VK_UP ? 1 : -1);
    Message.Result = 0;
    return;
  }
  // A copy: the call may release the associate, and this procedure with it.
  const TWndMethod next = FAssociateProc;
  if (next) next(Message);
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TWidgetControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAssociate) {
    // Going away: its procedure goes with it.
    FAssociate = nullptr;
    FAssociateProc = nullptr;
  }
}

void TUpDown::Step(Integer Delta) {
  int64_t next = int64_t{GetPosition()} + (Delta > 0 ? FIncrement : -int64_t{FIncrement});
  const int64_t lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
  if (FWrap && (next < lo || next > hi)) {
    const int64_t span = hi - lo + 1;
    next = lo + ((next - lo) % span + span) % span;
  }
  SetPosition(static_cast<Integer>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
  Click();
}

QWidget* TUpDown::MakeWidget(QWidget* Parent) {
  auto* w = new QWidget(Parent);
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  for (int dir : {1, -1}) {
    auto* b = new QToolButton(w);
    b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setAutoRepeat(true);
    // The keyboard stays in the associate: the arrows are no stop of Tab
    // or of the arrow keys that move between buttons.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(b, &QToolButton::clicked, b, [this, dir] { Step(dir); });
    box->addWidget(b);
  }
  return w;
}

}  // namespace kelbox
