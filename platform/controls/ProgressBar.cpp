/*
 * Keeps the range and position consistent: both range setters end in SetPosition, which clamps the
 * position and hands it on to the Qt bar.
 */
#include "platform/controls/ProgressBar.h"

#include <QProgressBar>
#include <algorithm>

namespace kelbox {

void TProgressBar::SetMin(Integer Value) {
  FMin = Value;
  // Max is raised before SetPosition runs, because std::clamp needs a low bound not above the high
  // one.
  FMax = std::max(FMax, FMin);
  SetPosition(FPosition);
}

void TProgressBar::SetMax(Integer Value) {
  FMax = Value;
  FMin = std::min(FMin, FMax);
  SetPosition(FPosition);
}

void TProgressBar::SetPosition(Integer Value) {
  FPosition = std::clamp(Value, FMin, FMax);
  SyncWidget();
}

QWidget* TProgressBar::MakeWidget(QWidget* Parent) {
  auto* bar = new QProgressBar(Parent);
  bar->setTextVisible(false);
  return bar;
}

void TProgressBar::SyncWidget() {
  // The bar repaints itself only where its filled part grows visibly.
  if (auto* bar = qobject_cast<QProgressBar*>(FWidget)) {
    bar->setRange(FMin, FMax);
    bar->setValue(FPosition);
  }
}

}  // namespace kelbox
