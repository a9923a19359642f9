// The printer set-up dialog on Qt's page set-up dialog.
#include "platform/printing/PrinterSetupDialog.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

#include <cmath>

namespace kelbox {

namespace {

// What the dialog chooses: the paper and how it lies.
constexpr uint32_t kPageFields =
    TDeviceMode::dmOrientation | TDeviceMode::dmPaperSize | TDeviceMode::dmPaperLength | TDeviceMode::dmPaperWidth;

constexpr SmallInt kOwnPaperSize = 256;

}  // namespace

bool TKelPrinterSetupDialog::Execute() {
  TPrinter* printer = Printer();
  if (printer->GetPrinting()) return false;
  FDeviceMode = printer->GetDeviceMode();
  TDeviceMode chosen = FDeviceMode;
  const TRect margins = FMargins;
  if (GetModalHook()) {
    TModalRequest r;
    r.Kind = mkPrinterSetupDialog;
    if (!AskHook(r)) {
      FMargins = margins;
      return false;
    }
    chosen = FDeviceMode;
  } else if (NoDisplayToAsk()) {
    return false;
  } else {
    // The dialog works on a device of its own named as the printer, so a
    // cancelled dialog leaves the printer exactly as it was.
    QPrinter device(QPrinter::HighResolution);
    const std::vector<String> names = printer->GetPrinters();
    const Integer index = printer->GetPrinterIndex();
    if (index >= 0 && static_cast<size_t>(index) < names.size())
      device.setPrinterName(QString::fromStdU16String(names[static_cast<size_t>(index)]));
    device.setPageSize(
        QPageSize(QSizeF(FDeviceMode.PaperWidth / 10.0, FDeviceMode.PaperLength / 10.0), QPageSize::Millimeter));
    device.setPageOrientation(FDeviceMode.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    device.setPageMargins(
        QMarginsF(FMargins.Left / 100.0, FMargins.Top / 100.0, FMargins.Right / 100.0, FMargins.Bottom / 100.0),
        QPageLayout::Millimeter);
    QPageSetupDialog dlg(&device, OwnerWidget());
    DoShow();
    const bool ok = dlg.exec() == QDialog::Accepted;
    DoClose();
    if (!ok) return false;
    const QPageLayout layout = device.pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    chosen.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    // Given by its size: the printer finds the standard paper it matches.
    chosen.PaperSize = kOwnPaperSize;
    chosen.PaperWidth = static_cast<SmallInt>(mm.width() * 10 + 0.5);
    chosen.PaperLength = static_cast<SmallInt>(mm.height() * 10 + 0.5);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    FMargins =
        TRect{static_cast<Integer>(std::lround(m.left() * 100)), static_cast<Integer>(std::lround(m.top() * 100)),
              static_cast<Integer>(std::lround(m.right() * 100)), static_cast<Integer>(std::lround(m.bottom() * 100))};
  }
  chosen.Fields = kPageFields;
  printer->SetDeviceMode(chosen);
  FDeviceMode = printer->GetDeviceMode();
  return true;
}

}  // namespace kelbox
