// TControlHost: a Qt widget that holds a windowed control without parent,
// so a Qt application can put Kelbox controls into its own layouts and
// windows. The control follows the host's size and is shown with it, and
// the host owns it: the control goes when the host goes (a control freed
// first leaves the host empty). A caller that keeps the control itself
// takes it back with ReleaseControl.
#pragma once

#include "platform/rtl/Export.h"

#include <QWidget>

#include "platform/controls/WinControl.h"

namespace kelbox {

class KELBOX_API TControlHost : public QWidget {
 public:
  // The control must not have a parent control. A control that is not
  // hidden (its Visible property) shows whenever the host shows.
  explicit TControlHost(TWinControl* Control, QWidget* parent = nullptr);
  // Frees the control it owns; a released control lives on, its window
  // taken back out of the host.
  ~TControlHost() override;
  TWinControl* Control() const { return FControl; }
  // The caller frees the control from now on (a control on the stack, or
  // one that outlives the host); the host still shows it while both live.
  TWinControl* ReleaseControl() {
    FOwnsControl = false;
    return FControl;
  }
  Boolean GetOwnsControl() const { return FOwnsControl && FControl != nullptr; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TWinControl;
  TWinControl* FControl;
  Boolean FOwnsControl = true;
  QSize FHint;
};

}  // namespace kelbox
