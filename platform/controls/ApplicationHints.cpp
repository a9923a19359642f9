// The application's hints: Qt's tool-tip event says the pointer rests, the
// pauses and the control's CM_HINTSHOW decide, the hint window shows it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "platform/controls/Application.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/WinControl.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

namespace {

bool HasDisplay() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The control under a screen point: the deepest window's, or a control
// without window on it.
TControl* ControlAtScreen(const TPoint& P) {
  TWinControl* w = nullptr;
  for (HWND h = WindowFromPoint(P); h && !w; h = GetParent(h)) w = FindControl(h);
  if (!w) return nullptr;
  TControl* inner = w->ControlAtPos(w->ScreenToClient(P), false);
  return inner ? inner : w;
}

// Whether the widget lies in one of the layer's windows (a dialog of Qt's
// own keeps its own tool tips).
bool OurWidget(QObject* Obj) { return Obj->isWidgetType() && WindowFromWidget(static_cast<QWidget*>(Obj)); }

bool Inside(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

}  // namespace

String GetShortHint(const String& Hint) {
  const size_t bar = Hint.find(u'|');
  return bar == String::npos ? Hint : Hint.substr(0, bar);
}

// Follows the pointer over the application's windows: when it came onto a
// control (for the pause), whether it left a hint, and the input that ends
// one. It never takes an event from its target, except the tool-tip event
// it answers with a hint.
class THintWatch : public QObject {
 public:
  explicit THintWatch(TApplication* App) : FApp(App) {
    FClock.start();
    FShow.setSingleShot(true);
    FHide.setSingleShot(true);
    QObject::connect(&FShow, &QTimer::timeout, [this] {
      if (ControlAtScreen(FPendingAt) == FUnder) Shown(FApp->ActivateHint(FPendingAt));
    });
    QObject::connect(&FHide, &QTimer::timeout, [this] { FApp->CancelHint(); });
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~THintWatch() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

  void StartHide(Integer Ms) {
    FHide.stop();
    if (Ms > 0) FHide.start(Ms);
  }
  void Stop() {
    FShow.stop();
    FHide.stop();
  }

  bool eventFilter(QObject* Obj, QEvent* E) override {
    switch (E->type()) {
      case QEvent::ToolTip: {
        if (!OurWidget(Obj)) return false;
        const QPoint g = static_cast<QHelpEvent*>(E)->globalPos();
        return Rest(TPoint{g.x(), g.y()});
      }
      case QEvent::MouseMove: {
        if (!OurWidget(Obj)) return false;
        const QPoint g = static_cast<QMouseEvent*>(E)->globalPosition().toPoint();
        Move(TPoint{g.x(), g.y()});
        return false;
      }
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ApplicationDeactivate:
        if (FApp->FHintControl || FShow.isActive()) FApp->CancelHint();
        FShort = false;
        return false;
      default: return false;
    }
  }

 private:
  // The pointer rests at P: the hint shows once the pause since it came
  // onto the control is over. True when there is a hint (shown or due).
  bool Rest(const TPoint& P) {
    Arrive(ControlAtScreen(P));
    if (FApp->FHintControl && FApp->FHintControl == FUnder && Inside(FApp->FHintCursorRect, P)) return true;
    THintInfo info;
    if (!FApp->FindHint(P, info)) {
      FShort = false;
      return false;
    }
    const qint64 pause = FShort ? FApp->GetHintShortPause() : FApp->GetHintPause();
    const qint64 left = pause - (FClock.elapsed() - FArrived);
    if (left > 0) {
      FPendingAt = P;
      FShow.start(static_cast<int>(left));
      return true;
    }
    return Shown(FApp->ActivateHint(P));
  }

  void Move(const TPoint& P) {
    Arrive(ControlAtScreen(P));
    if (FApp->FHintControl && !Inside(FApp->FHintCursorRect, P)) {
      // Leaving a hint: the next one comes after the short pause.
      FApp->CancelHint();
      FShort = true;
    }
  }

  void Arrive(TControl* Under) {
    if (Under == FUnder) return;
    FUnder = Under;
    FArrived = FClock.elapsed();
    FShow.stop();
  }

  bool Shown(bool Showing) {
    if (Showing) FShort = false;
    return Showing;
  }

  TApplication* FApp;
  QElapsedTimer FClock;
  QTimer FShow, FHide;
  TPoint FPendingAt{};
  // The control under the pointer (compared, never used) and since when.
  TControl* FUnder = nullptr;
  qint64 FArrived = 0;
  bool FShort = false;
};

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // Keys reach the controls' dialog handling before their windows.
  SetKeyPreTranslate(IsKeyMsg);
}

TApplication::~TApplication() = default;

void TApplication::WatchHints() {
  if (!FHintWatch && HasDisplay()) FHintWatch = std::make_unique<THintWatch>(this);
}

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (!Value) {
    CancelHint();
    delete FHintWindow;
    FHintWindow = nullptr;
    return;
  }
  GetHintWindow();
}

THintWindow* TApplication::GetHintWindow() {
  if (!FHintWindow && FShowHint && HasDisplay()) {
    WatchHints();
    FHintWindow = GetHintWindowClass()(this);
  }
  return FHintWindow;
}

bool TApplication::FindHint(const TPoint& CursorPos, THintInfo& Info) {
  if (!FShowHint) return false;
  TControl* control = ControlAtScreen(CursorPos);
  while (control && !control->GetShowHint()) control = control->GetParent();
  if (!control || control->HasState(csDesigning)) return false;
  String hint;
  for (TControl* c = control; c && hint.empty(); c = c->GetParent()) hint = c->GetHint();
  Info.HintControl = control;
  Info.CursorPos = control->ScreenToClient(CursorPos);
  Info.CursorRect = control->GetClientRect();
  Info.HintStr = GetShortHint(hint);
  Info.HideTimeout = FHintHidePause;
  Info.HintPos = TPoint{CursorPos.X, CursorPos.Y + THintWindow::CursorMarginBelowHotSpot()};
  Info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
  Info.HintColor = FHintColor;
  if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) != 0) return false;
  return !Info.HintStr.empty();
}

bool TApplication::ActivateHint(const TPoint& CursorPos) {
  THintInfo info;
  THintWindow* window = nullptr;
  if (!FindHint(CursorPos, info) || !(window = GetHintWindow())) {
    CancelHint();
    return false;
  }
  if (FHintControl != info.HintControl) {
    if (FHintControl) FHintControl->RemoveFreeNotification(this);
    FHintControl = info.HintControl;
    FHintControl->FreeNotification(this);
  }
  const TPoint tl = FHintControl->ClientToScreen(TPoint{info.CursorRect.Left, info.CursorRect.Top});
  FHintCursorRect = Rect(tl.X, tl.Y, tl.X + info.CursorRect.Width(), tl.Y + info.CursorRect.Height());
  window->SetColor(info.HintColor);
  TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr);
  r = Rect(info.HintPos.X, info.HintPos.Y, info.HintPos.X + r.Width(), info.HintPos.Y + r.Height());
  window->ActivateHint(r, info.HintStr);
  if (FHintWatch) FHintWatch->StartHide(info.HideTimeout);
  return true;
}

void TApplication::CancelHint() {
  if (FHintWatch) FHintWatch->Stop();
  if (FHintWindow) FHintWindow->CancelHint();
  if (FHintControl) {
    FHintControl->RemoveFreeNotification(this);
    FHintControl = nullptr;
  }
}

}  // namespace kelbox
