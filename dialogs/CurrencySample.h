// The sample of the cell-format dialog's currency class: an amount as the
// cells of that class show it.
#pragma once

#include "platform/rtl/Export.h"

#include "grid/core/CurrencyLook.h"
#include "platform/controls/CustomControl.h"

namespace kelbox {

class KELBOX_API TCurrencySample : public TCustomControl {
 public:
  explicit TCurrencySample(TComponent* AOwner);
  String ClassName() const override { return u"TCurrencySample"; }

  // The grid's currency look, and whether the cells show their amounts
  // ruled in digit columns (else as plain text after the symbol).
  void SetLook(const TCurrencyLook& Look, Boolean Ruled);
  const TCurrencyLook& GetLook() const { return FLook; }
  Boolean GetRuled() const { return FRuled; }
  // The amount as the cells hold it, with the look's decimals.
  String AmountText() const;

 protected:
  void Paint() override;

 private:
  TCurrencyLook FLook;
  Boolean FRuled = true;
};

}  // namespace kelbox
