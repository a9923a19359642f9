// A scroll bar control: a position between Min and Max that the user moves
// by a small step (the arrows), a large step (the trough) or by dragging.
// Setting the position in code runs OnChange as a user's move does, and a
// position outside Min..Max is pulled into it.
#pragma once

#include "platform/rtl/Export.h"

#include "grid/core/KelGridTypes.h"
#include "platform/controls/StdCtrls.h"

namespace kelbox {

class KELBOX_API TPreviewScrollBar : public TWidgetControl {
 public:
  TPreviewScrollBar(TComponent* AOwner, TScrollBarKind Kind);
  TScrollBarKind GetKind() const { return FKind; }
  Integer GetMin() const { return FMin; }
  Integer GetMax() const { return FMax; }
  // Keeps the position within the new range.
  void SetMax(Integer Value);
  Integer GetPosition() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer GetSmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value);
  Integer GetLargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value);
  void SetOnChange(TNotifyEvent E) { FOnChange = std::move(E); }
  String ClassName() const override { return u"TPreviewScrollBar"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override;

 private:
  TScrollBarKind FKind;
  // Invariant: FMin <= FPosition <= FMax.
  Integer FMin = 0, FMax = 100, FPosition = 0;
  Integer FSmallChange = 1, FLargeChange = 1;
  TNotifyEvent FOnChange;
};

}  // namespace kelbox
