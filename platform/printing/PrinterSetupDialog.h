// The printer set-up dialog: the page settings (paper and orientation) of
// the application's printer, chosen in Qt's page set-up dialog. Execute
// asks the modal hook when one is set, answers "cancelled" when no display
// can ask, and otherwise shows the dialog; a confirmed choice goes into the
// printer.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/Dialogs.h"
#include "platform/printing/Printers.h"

namespace kelbox {

class KELBOX_API TKelPrinterSetupDialog : public TCustomDialog {
 public:
  using TCustomDialog::TCustomDialog;
  // True when the user confirmed; the printer then has the chosen paper
  // and orientation. False, with the printer unchanged, when cancelled or
  // while the printer is printing (its pages cannot change then).
  bool Execute() override;
  // While a hook answers: the settings the dialog shows, which the hook
  // changes to the user's choice (paper index, its width and length, and
  // orientation are taken).
  const TDeviceMode& GetDeviceMode() const { return FDeviceMode; }
  void SetDeviceMode(const TDeviceMode& Value) { FDeviceMode = Value; }
  // The page margins the dialog shows, in hundredths of a millimetre (Left,
  // Top, Right, Bottom); after a confirmed dialog the ones chosen. The
  // printer has no margins of its own: the caller keeps them. A cancelled
  // dialog leaves them as they were.
  const TRect& GetMargins() const { return FMargins; }
  void SetMargins(const TRect& Value) { FMargins = Value; }
  String ClassName() const override { return u"TKelPrinterSetupDialog"; }

 private:
  TDeviceMode FDeviceMode;
  TRect FMargins{0, 0, 0, 0};
};

}  // namespace kelbox
