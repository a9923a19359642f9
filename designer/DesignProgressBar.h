// A plain horizontal progress bar for the designer's long file commands
// (import and export): a position within 0 to a maximum, drawn as a filled
// part of the bar. It is hidden until a command shows it.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/CustomControl.h"

namespace kelbox {

class KELBOX_API TDesignProgressBar : public TCustomControl {
 public:
  explicit TDesignProgressBar(TComponent* AOwner);
  String ClassName() const override { return u"TDesignProgressBar"; }

  // Invariant: 0 <= Position <= Max and Max >= 1; values outside are
  // clamped, so a count from a file can never draw beyond the bar.
  Integer GetMax() const { return FMax; }
  void SetMax(Integer Value);
  Integer GetPosition() const { return FPosition; }
  void SetPosition(Integer Value);
  // Sets the position as Pos of Count (a count below 1 leaves it alone).
  void SetProgress(Integer Count, Integer Pos);

 protected:
  void Paint() override;

 private:
  Integer FMax = 100;
  Integer FPosition = 0;
};

}  // namespace kelbox
