/*
 * Holds the position itself and mirrors it into a Qt scroll bar once there is one; a user's move
 * comes back through valueChanged into SetPosition, while FSyncing keeps the mirroring from being
 * taken for such a move.
 */
#include "print/PreviewScrollBar.h"

#include <QScrollBar>
#include <algorithm>

namespace kelbox {

TPreviewScrollBar::TPreviewScrollBar(TComponent* AOwner, TScrollBarKind Kind) : TWidgetControl(AOwner), FKind(Kind) {}

void TPreviewScrollBar::SetMax(Integer Value) {
  FMax = std::max(Value, FMin);
  if (FWidget) {
    FSyncing = true;
    SyncWidget();
    FSyncing = false;
  }
  // With position 70 and a new Max of 40, this moves it to 40 and runs OnChange.
  if (FPosition > FMax) SetPosition(FMax);
}

void TPreviewScrollBar::SetPosition(Integer Value) {
  Value = std::clamp(Value, FMin, FMax);
  if (Value == FPosition) return;
  FPosition = Value;
  if (FWidget) {
    FSyncing = true;
    SyncWidget();
    FSyncing = false;
  }
  if (FOnChange) FOnChange(this);
}

void TPreviewScrollBar::SetSmallChange(Integer Value) {
  FSmallChange = std::max(Value, 1);
  if (FWidget) SyncWidget();
}

void TPreviewScrollBar::SetLargeChange(Integer Value) {
  FLargeChange = std::max(Value, 1);
  if (FWidget) SyncWidget();
}

QWidget* TPreviewScrollBar::MakeWidget(QWidget* Parent) {
  auto* bar = new QScrollBar(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical, Parent);
  QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int Value) {
    if (!FSyncing) SetPosition(Value);
  });
  return bar;
}

void TPreviewScrollBar::SyncWidget() {
  auto* bar = qobject_cast<QScrollBar*>(FWidget);
  if (!bar) return;
  // Restored rather than cleared, as SetMax and SetPosition call with it already set. Narrowing
  // the range can itself emit valueChanged.
  const bool syncing = FSyncing;
  FSyncing = true;
  bar->setRange(FMin, FMax);
  bar->setSingleStep(FSmallChange);
  bar->setPageStep(FLargeChange);
  bar->setValue(FPosition);
  FSyncing = syncing;
}

}  // namespace kelbox
