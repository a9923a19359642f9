// The Qt widget that hosts a control.
#include "platform/controls/ControlHost.h"

#include <QResizeEvent>

namespace kelbox {

TControlHost::TControlHost(TWinControl* Control, QWidget* parent) : QWidget(parent), FControl(Control) {
  if (!FControl) return;
  if (FControl->GetParent()) throw EInvalidOperation(u"A hosted control cannot have a parent control");
  FHint = QSize(FControl->GetWidth(), FControl->GetHeight());
  FControl->SetHostParent(this);
  FControl->HandleNeeded();
  FControl->SetBounds(0, 0, width(), height());
  // A control on its own may have made its window hidden (nothing could
  // show it); under the host it shows as its Visible property says, and
  // Qt shows it with the host.
  FControl->UpdateShowing();
}

TControlHost::~TControlHost() {
  if (!FControl) return;
  if (FOwnsControl) {
    TWinControl* control = FControl;
    FControl = nullptr;
    delete control;
    return;
  }
  if (FControl->FHostParent == this) {
    // The window's widgets are the window layer's to delete: the window
    // goes now and is made again when the control next needs it.
    FControl->FHostParent = nullptr;
    FControl->DestroyHandle();
  }
}

QSize TControlHost::sizeHint() const { return FHint.isValid() ? FHint : QWidget::sizeHint(); }

void TControlHost::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (FControl) FControl->SetBounds(0, 0, e->size().width(), e->size().height());
}

}  // namespace kelbox
