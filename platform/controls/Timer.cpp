// TTimer on a Qt timer.
#include "platform/controls/Timer.h"

#include <QTimer>

namespace kelbox {

// Runs a Qt timer that UpdateTimer stops and, if the settings allow, starts again after a change
// of state, interval or handler, each timeout reaching the handler through Timer.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  if (FTimer) FTimer->stop();
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FTimer) FTimer->stop();
  if (!FEnabled || FInterval == 0 || !FOnTimer) return;
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Timer(); });
  }
  // QTimer takes a signed int, so a longer interval is capped at its largest value.
  FTimer->start(static_cast<int>(std::min<Cardinal>(FInterval, 0x7FFFFFFF)));
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

}  // namespace kelbox
