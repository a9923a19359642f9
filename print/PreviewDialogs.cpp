// The preview's built-in dialogs: the print setting dialog for its print
// command, and the printer's page set-up dialog for its page set-up
// command, each answering in the preview's own terms.
#include <algorithm>
#include <cmath>

#include "platform/printing/PrinterSetupDialog.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPreview.h"
#include "print/PrintSetting.h"

namespace kelbox {

namespace {

// What of the printer's settings a report keeps as its paper.
bool SamePaper(const TDeviceMode& A, const TDeviceMode& B) {
  return A.PaperSize == B.PaperSize && A.PaperWidth == B.PaperWidth && A.PaperLength == B.PaperLength &&
         A.Orientation == B.Orientation && A.DefaultSource == B.DefaultSource;
}

Integer HundredthsToMm(Integer Value) { return static_cast<Integer>(std::lround(Value / 100.0)); }

}  // namespace

bool PreviewPrintSetting(TKelPrint* Report, TPreviewPrintChoice& Choice) {
  // The dialog opens on the report's paper, so that the printer's own
  // settings dialog starts from what the report prints on.
  GiveReportPaper(Report);
  TPrinter* printer = Printer();
  const Integer indexBefore = printer->GetPrinterIndex();
  const TDeviceMode modeBefore = printer->GetDeviceMode();
  TfrmPrintSetting dlg(nullptr);
  switch (Choice.Range) {
    case TPreviewPrintChoice::prAll: dlg.GetAllPages()->SetChecked(true); break;
    case TPreviewPrintChoice::prCurrentPage: dlg.GetCurrentPage()->SetChecked(true); break;
    case TPreviewPrintChoice::prPages:
      dlg.GetRangePages()->SetChecked(true);
      dlg.GetRangeEdit()->SetText(Choice.Pages);
      break;
  }
  dlg.GetCopiesUpDown()->SetPosition(std::max(Choice.Copies, 1));
  dlg.GetCollateCheck()->SetChecked(Choice.Collate);
  dlg.GetWhichPages()->SetItemIndex(static_cast<Integer>(Choice.PrintPages));
  if (dlg.ShowModal() != mrOk) return false;

  Choice.Copies = std::max(StrToIntDef(Trim(dlg.GetCopiesEdit()->GetText()), 1), 1);
  Choice.Collate = dlg.GetCollateCheck()->GetChecked();
  const Integer which = dlg.GetWhichPages()->GetItemIndex();
  Choice.PrintPages = which == 1 ? pgOdd : which == 2 ? pgEven : pgAll;
  if (dlg.GetCurrentPage()->GetChecked()) {
    Choice.Range = TPreviewPrintChoice::prCurrentPage;
    Choice.Pages.clear();
  } else if (dlg.GetRangePages()->GetChecked()) {
    Choice.Range = TPreviewPrintChoice::prPages;
    Choice.Pages = dlg.GetRangeEdit()->GetText();
  } else {
    Choice.Range = TPreviewPrintChoice::prAll;
    Choice.Pages.clear();
  }
  // Another printer, or paper its own dialog chose, is what the report
  // prints on from now on; otherwise the report keeps its paper exactly.
  if (printer->HasDevice() &&
      (printer->GetPrinterIndex() != indexBefore || !SamePaper(printer->GetDeviceMode(), modeBefore)))
    Report->GetSettings();
  return true;
}

bool PreviewPageSetup(TKelPrint* Report, TPreviewPageSetup& Setup) {
  // The dialog shows the report's paper: the printer is given it first,
  // also when it has no device yet (the PDF file's paper).
  GiveReportPaper(Report);
  TKelPrinterSetupDialog dlg(nullptr);
  dlg.SetMargins(TRect{Setup.Left * 100, Setup.Top * 100, Setup.Right * 100, Setup.Bottom * 100});
  if (!dlg.Execute()) return false;
  const TDeviceMode mode = Printer()->GetDeviceMode();
  Setup.PaperSize = mode.PaperSize;
  // Tenths of a millimetre, whole millimetres kept.
  Setup.PaperWidth = mode.PaperWidth / 10;
  Setup.PaperHeight = mode.PaperLength / 10;
  Setup.Bin = mode.DefaultSource;
  Setup.Orientation = mode.Orientation == 1 ? poPortrait : poLandscape;
  const TRect& m = dlg.GetMargins();
  Setup.Left = HundredthsToMm(m.Left);
  Setup.Top = HundredthsToMm(m.Top);
  Setup.Right = HundredthsToMm(m.Right);
  Setup.Bottom = HundredthsToMm(m.Bottom);
  return true;
}

}  // namespace kelbox
