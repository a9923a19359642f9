// TTimer: fires OnTimer every Interval milliseconds while Enabled.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/Component.h"

// Declares a timer component whose settings decide whether its privately owned QTimer runs, with
// that class only forward declared, so the destructor is defined where the type is complete.
class QTimer;

namespace kelbox {

class KELBOX_API TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Cardinal GetInterval() const { return FInterval; }
  // 0 stops the timer.
  void SetInterval(Cardinal Value);
  void SetOnTimer(TNotifyEvent Value);
  String ClassName() const override { return u"TTimer"; }

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
  // Stays null until the settings first allow a run, then is reused.
  std::unique_ptr<QTimer> FTimer;
};

}  // namespace kelbox
