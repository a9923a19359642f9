// TControlHost: a Qt widget that holds a windowed control without parent,
// so a Qt application can put Kelbox controls into its own layouts and
// windows. The control follows the host's size; the host does not own the
// control (a control freed first leaves the host empty).
#pragma once

#include "platform/rtl/Export.h"

#include <QWidget>

#include "platform/controls/WinControl.h"

namespace kelbox {

class KELBOX_API TControlHost : public QWidget {
 public:
  // The control must not have a parent control.
  explicit TControlHost(TWinControl* Control, QWidget* parent = nullptr);
  // Takes the control's window back out (the control lives on).
  ~TControlHost() override;
  TWinControl* Control() const { return FControl; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TWinControl;
  TWinControl* FControl;
  QSize FHint;
};

}  // namespace kelbox
