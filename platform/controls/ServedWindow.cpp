// Finding the window a dialog serves, and making the dialog transient for it.
#include "platform/controls/ServedWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

QWidget* TopOf(HWND Handle, const QWidget* Dialog) {
  QWidget* w = Handle ? GetWindowWidget(Handle) : nullptr;
  QWidget* top = w ? w->window() : nullptr;
  return top && top != Dialog && top->isVisible() ? top : nullptr;
}

QWidget* TopOf(QWidget* W, const QWidget* Dialog) {
  QWidget* top = W ? W->window() : nullptr;
  return top && top != Dialog && top->isVisible() ? top : nullptr;
}

// The window of the control, or of its first parent with one.
QWidget* WindowOfControl(TControl* Control, const QWidget* Dialog) {
  for (TControl* c = Control; c; c = c->GetParent())
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) return TopOf(w->GetHandle(), Dialog);
  return nullptr;
}

// Another window type takes a new set of flags, which Qt applies by
// reparenting the widget; its place and size are put back as they were.
void SetWindowType(QWidget* Window, Qt::WindowType Type) {
  if (Window->windowType() == Type) return;
  const QRect placed = Window->geometry();
  Window->setWindowFlags((Window->windowFlags() & ~Qt::WindowType_Mask) | Type);
  Window->setGeometry(placed);
}

}  // namespace

QWidget* ServedWindow(TComponent* Opener, const QWidget* Dialog) {
  for (TComponent* c = Opener; c; c = c->GetOwner())
    if (auto* control = dynamic_cast<TControl*>(c))
      if (QWidget* w = WindowOfControl(control, Dialog)) return w;
  if (QWidget* w = TopOf(GetFocus(), Dialog)) return w;
  if (QWidget* w = TopOf(QApplication::activeWindow(), Dialog)) return w;
  TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
  if (main && main->HandleAllocated()) return TopOf(main->GetHandle(), Dialog);
  return nullptr;
}

void StandOn(QWidget* Dialog, QWidget* Owner) {
  if (!Dialog || !Owner || !Dialog->isWindow() || Dialog == Owner) return;
  // Window managers keep only dialog-type windows above the window they
  // are transient for; a normal window's WM_TRANSIENT_FOR is not even
  // written. Only the type changes: the window keeps its handle.
  SetWindowType(Dialog, Qt::Dialog);
  Dialog->winId();
  Owner->winId();
  if (Dialog->windowHandle() && Owner->windowHandle())
    Dialog->windowHandle()->setTransientParent(Owner->windowHandle());
}

void StandAlone(QWidget* Dialog) {
  if (!Dialog || !Dialog->isWindow()) return;
  if (Dialog->windowType() == Qt::Dialog) SetWindowType(Dialog, Qt::Window);
  if (Dialog->windowHandle()) Dialog->windowHandle()->setTransientParent(nullptr);
}

}  // namespace kelbox
