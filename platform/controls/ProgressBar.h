// A horizontal progress bar: a position within Min to Max shown as the
// filled part of a Qt progress bar. Long jobs (spreadsheet export) take one
// and advance it.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/StdCtrls.h"

namespace kelbox {

class KELBOX_API TProgressBar : public TWidgetControl {
 public:
  explicit TProgressBar(TComponent* AOwner) : TWidgetControl(AOwner) {}
  String ClassName() const override { return u"TProgressBar"; }

  // Invariant: Min <= Position <= Max. A position outside is taken to the
  // nearer end; a Min above Max raises Max to it, a Max below Min lowers
  // Min to it.
  Integer GetMin() const { return FMin; }
  void SetMin(Integer Value);
  Integer GetMax() const { return FMax; }
  void SetMax(Integer Value);
  Integer GetPosition() const { return FPosition; }
  void SetPosition(Integer Value);

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override;

 private:
  Integer FMin = 0, FMax = 100, FPosition = 0;
};

}  // namespace kelbox
