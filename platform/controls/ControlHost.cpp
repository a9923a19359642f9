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
}

TControlHost::~TControlHost() {
  if (FControl && FControl->FHostParent == this) {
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
