// The find and replace dialogs: our own window on Qt widgets.
#include "platform/controls/DialogsFind.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ServedWindow.h"

namespace kelbox {

namespace {
// One limit serves both the edit fields and the setters, so a typed text and one set from code are
// cut at the same length.
constexpr size_t kMaxFindText = 255;
QString Q(const String& S) { return QString::fromStdU16String(S); }
}  // namespace

// The dialog window. It tells its component of every button and of its
// closing, and deletes itself once closed.
class TFindDialogWindow : public QDialog {
 public:
  // Execute builds the window on a finished component, so the virtual IsReplaceDialog already
  // gives the descendant's answer. The fields, boxes and direction start from the component's
  // current texts and options.
  explicit TFindDialogWindow(TKelFindDialog* Owner) : QDialog(TCustomDialogOwner()), FOwner(Owner) {
    bool replace = Owner->IsReplaceDialog();
    setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    setModal(false);
    // The window must outlive its closing: reject has the component read the controls first, and
    // then frees the window itself with deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* grid = new QGridLayout;
    FFind = new QLineEdit(Q(Owner->FFindText));
    FFind->setObjectName(QStringLiteral("FindEdit"));
    FFind->setMaxLength(static_cast<int>(kMaxFindText));
    // A label shows its access letter underlined, and takes it to its box,
    // only with the box as its buddy.
    auto* findLabel = new QLabel(QStringLiteral("查找内容(&N):"));
    findLabel->setBuddy(FFind);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FFind, 0, 1);
    if (replace) {
      FReplace = new QLineEdit(Q(Owner->FReplaceText));
      FReplace->setObjectName(QStringLiteral("ReplaceEdit"));
      FReplace->setMaxLength(static_cast<int>(kMaxFindText));
      auto* replaceLabel = new QLabel(QStringLiteral("替换为(&P):"));
      replaceLabel->setBuddy(FReplace);
      grid->addWidget(replaceLabel, 1, 0);
      grid->addWidget(FReplace, 1, 1);
    }
    FWholeWord = MakeCheck(QStringLiteral("WholeWord"), QStringLiteral("全字匹配(&W)"), frWholeWord, frHideWholeWord,
                           frDisableWholeWord);
    FMatchCase = MakeCheck(QStringLiteral("MatchCase"), QStringLiteral("区分大小写(&C)"), frMatchCase, frHideMatchCase,
                           frDisableMatchCase);
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    auto* checks = new QHBoxLayout;
    auto* checkCol = new QVBoxLayout;
    checkCol->addWidget(FWholeWord);
    checkCol->addWidget(FMatchCase);
    checks->addLayout(checkCol);
    // The direction: only the find dialog has it.
    FDirection = new QGroupBox(QStringLiteral("方向"));
    FUp = new QRadioButton(QStringLiteral("向上(&U)"));
    FUp->setObjectName(QStringLiteral("Up"));
    FDown = new QRadioButton(QStringLiteral("向下(&D)"));
    FDown->setObjectName(QStringLiteral("Down"));
    // Adding the radio buttons to this layout makes them children of the group box, and Qt keeps
    // radio buttons of one parent exclusive. FDown alone therefore tells the direction.
    auto* dir = new QHBoxLayout(FDirection);
    dir->addWidget(FUp);
    dir->addWidget(FDown);
    (Owner->HasOption(frDown) ? FDown : FUp)->setChecked(true);
    // The group is built for the replace dialog as well and merely hidden, so OptionsFor can read
    // FDown without a null check and a hidden direction keeps its value.
    FDirection->setVisible(!replace && !Owner->HasOption(frHideUpDown));
    FDirection->setEnabled(!Owner->HasOption(frDisableUpDown));
    checks->addWidget(FDirection);
    left->addLayout(checks);
    auto* buttons = new QVBoxLayout;
    FFindNext = MakeButton(buttons, QStringLiteral("FindNext"), QStringLiteral("查找下一个(&F)"), frFindNext);
    FFindNext->setDefault(true);
    if (replace) {
      FReplaceButtons.push_back(MakeButton(buttons, QStringLiteral("Replace"), QStringLiteral("替换(&R)"), frReplace));
      FReplaceButtons.push_back(
          MakeButton(buttons, QStringLiteral("ReplaceAll"), QStringLiteral("全部替换(&A)"), frReplaceAll));
    }
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addLayout(buttons);
    // Nothing to look for without a text.
    connect(FFind, &QLineEdit::textChanged, this, [this] { EnableButtons(); });
    // The texts were set before the signal was connected, so the first state of the buttons has to
    // be worked out by hand.
    EnableButtons();
  }

  // The options the controls show, with the given command flag.
  TFindOptions OptionsFor(TFindOptions Old, TFindOptions Command) const {
    // Drops the last command and the three settings the controls show; the hide and disable flags
    // pass through. For example, Old 0x00B (frDown, frFindNext, frHideWholeWord) becomes 0x008;
    // with Up chosen, match case ticked and frReplace as the command, the result is 0x008 | 0x020
    // | 0x200 = 0x228.
    TFindOptions o = Old & ~(FindOpt(frFindNext) | FindOpt(frReplace) | FindOpt(frReplaceAll) | FindOpt(frDown) |
                             FindOpt(frMatchCase) | FindOpt(frWholeWord));
    if (FDown->isChecked()) o |= FindOpt(frDown);
    if (FMatchCase->isChecked()) o |= FindOpt(frMatchCase);
    if (FWholeWord->isChecked()) o |= FindOpt(frWholeWord);
    return o | Command;
  }
  String FindText() const { return FFind->text().toStdU16String(); }
  // Without a replace field the component's own text comes back, so Command and WindowClosed can
  // store the result unconditionally and lose nothing. FOwner must still be set here.
  String ReplaceText() const { return FReplace ? FReplace->text().toStdU16String() : FOwner->FReplaceText; }
  void SetFindText(const String& S) { FFind->setText(Q(S)); }
  void SetReplaceText(const String& S) {
    if (FReplace) FReplace->setText(Q(S));
  }
  // The component goes first: the window closes without telling it.
  void Detach() { FOwner = nullptr; }

  // Cancel, Escape, the title bar's close button and CloseDialog all end here. FDone makes a
  // second call harmless, for instance one queued by CloseDialog before the user closed the
  // window. The component reads the controls before deletion is requested, and deleteLater is
  // needed because the call may come from a signal of one of the window's own children.
  void reject() override {
    if (FDone) return;
    FDone = true;
    hide();
    if (FOwner) FOwner->WindowClosed();
    deleteLater();
  }

 private:
  // With no Qt parent, nothing but reject or the component's destructor ends the window's life.
  static QWidget* TCustomDialogOwner() { return nullptr; }

  QCheckBox* MakeCheck(const QString& Name, const QString& Text, TFindOption On, TFindOption Hide,
                       TFindOption Disable) {
    auto* c = new QCheckBox(Text);
    c->setObjectName(Name);
    // The box takes its tick from the options even when hidden or disabled, so OptionsFor hands
    // the same setting back.
    c->setChecked(FOwner->HasOption(On));
    c->setVisible(!FOwner->HasOption(Hide));
    c->setEnabled(!FOwner->HasOption(Disable));
    return c;
  }
  QPushButton* MakeButton(QVBoxLayout* L, const QString& Name, const QString& Text, TFindOption Command) {
    auto* b = new QPushButton(Text);
    b->setObjectName(Name);
    connect(b, &QPushButton::clicked, this, [this, Command] {
      // FOwner is null once the component has detached.
      if (FOwner) FOwner->Command(Command);
    });
    L->addWidget(b);
    return b;
  }
  void EnableButtons() {
    bool any = !FFind->text().isEmpty();
    FFindNext->setEnabled(any);
    for (QPushButton* b : FReplaceButtons) b->setEnabled(any);
  }

  TKelFindDialog* FOwner;
  QLineEdit* FFind = nullptr;
  // Stays null in the find dialog.
  QLineEdit* FReplace = nullptr;
  QCheckBox *FWholeWord = nullptr, *FMatchCase = nullptr;
  QGroupBox* FDirection = nullptr;
  QRadioButton *FUp = nullptr, *FDown = nullptr;
  QPushButton* FFindNext = nullptr;
  std::vector<QPushButton*> FReplaceButtons;
  bool FDone = false;
};

TKelFindDialog::TKelFindDialog(TComponent* AOwner) : TCustomDialog(AOwner) {}

TKelFindDialog::~TKelFindDialog() {
  if (FWindow) {
    // Detaching comes first, so that nothing happening during the deletion can call back into a
    // half-destroyed component. A window already closed has cleared FWindow and deletes itself.
    FWindow->Detach();
    delete FWindow;
  }
}

bool TKelFindDialog::IsOpen() const { return FWindow != nullptr; }
QDialog* TKelFindDialog::GetDialogWindow() const { return FWindow; }

void TKelFindDialog::SetFindText(const String& Value) {
  // While the dialog is open this field holds the text last set or last reported by a button; what
  // the user types arrives only through Command or WindowClosed.
  FFindText = Value.substr(0, kMaxFindText);
  if (FWindow) FWindow->SetFindText(FFindText);
}

void TKelFindDialog::SetReplaceText(const String& Value) {
  FReplaceText = Value.substr(0, kMaxFindText);
  if (FWindow) FWindow->SetReplaceText(FReplaceText);
}

TPoint TKelFindDialog::GetPosition() const {
  // x() and y() include the window frame, as move() does, so a position read here can be set again
  // without drifting.
  if (FWindow) return TPoint{FWindow->x(), FWindow->y()};
  return FPosition;
}

void TKelFindDialog::SetPosition(const TPoint& Value) {
  // The comparison uses the live position, since FPosition goes stale when the user drags the
  // window. With FPosition (100, 100) and the window dragged to (300, 200), setting (100, 100)
  // must still move it.
  if (Value == GetPosition()) return;
  FPosition = Value;
  if (FWindow) FWindow->move(Value.X, Value.Y);
}

bool TKelFindDialog::Execute() {
  if (FWindow) {
    FWindow->raise();
    FWindow->activateWindow();
    return true;
  }
  FWindow = new TFindDialogWindow(this);
  // The size has to be settled before the dialog is centred.
  FWindow->adjustSize();
  // Only the pair (-1, -1) means centred; a position such as (-1, 50) is used as it stands.
  if (FPosition.X != -1 || FPosition.Y != -1) {
    FWindow->move(FPosition.X, FPosition.Y);
  } else {
    CenterDialog(FWindow);
  }
  // Kept above the window of the control it searches, as a window manager
  // keeps a dialog above the window it is transient for.
  StandOn(FWindow, OwnerWidget());
  DoShow();
  FWindow->show();
  return true;
}

void TKelFindDialog::CloseDialog() {
  if (!FWindow) return;
  QPointer<QDialog> w(FWindow);
  // Closing waits for the event loop, so a handler of OnFind may call this while the window's
  // button is still delivering its click. The timer is bound to the window and dies with it.
  QTimer::singleShot(0, FWindow, [w] {
    if (w) w->reject();
  });
}

void TKelFindDialog::Find() {
  if (FOnFind) FOnFind(this);
}

void TKelFindDialog::Replace() {
  if (FOnReplace) FOnReplace(this);
}

void TKelFindDialog::Command(TFindOption Which) {
  if (!FWindow) return;
  // Options and texts are stored before the event fires, because the handler learns the request
  // from them. frReplace and frReplaceAll both lead to Replace and differ only in the flag left in
  // FOptions.
  FOptions = FWindow->OptionsFor(FOptions, FindOpt(Which));
  FFindText = FWindow->FindText();
  FReplaceText = FWindow->ReplaceText();
  if (Which == frFindNext) Find();
  else Replace();
}

void TKelFindDialog::WindowClosed() {
  // A command of 0 clears the flag of the last button pressed, while the settings stay for the
  // next Execute.
  FOptions = FWindow->OptionsFor(FOptions, 0);
  FFindText = FWindow->FindText();
  FReplaceText = FWindow->ReplaceText();
  FPosition = TPoint{FWindow->x(), FWindow->y()};
  // Cleared before DoClose, so a handler that calls Execute gets a new window, and one that
  // destroys the component leaves the old window to its own deleteLater.
  FWindow = nullptr;
  DoClose();
}

}  // namespace kelbox
