// The designer's print commands: preview, print, page set-up in the
// printer's page set-up dialog, the page-break lines, and fitting the sheet
// to the printer's paper.
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "designer/DesignGrid.h"
#include "designer/DesignUpdateBatch.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/printing/PageUnits.h"
#include "platform/printing/PrinterSetupDialog.h"
#include "platform/printing/Printers.h"
#include "print/KelPrint.h"
#include "print/PrintSetting.h"
#include "print/ReportObj.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Hundredths of a millimetre to whole millimetres, halves to the even
// neighbour (12.5 mm is 12, 13.5 mm is 14).
Integer CmdHundredthsToMm(Integer Value) { return static_cast<Integer>(std::nearbyint(Value / 100.0)); }

// Switching the lines off and on works the page rectangles out anew from
// the print settings as they are now.
void CmdRecalcPageLines(TKelGrid* Grid) {
  if (!Grid->GetShowPagesLine()) return;
  Grid->SetShowPagesLine(false);
  Grid->SetShowPagesLine(true);
}

// Narrows the lines of a sheet, last first, until Total is at most Target:
// first each line down to one pixel, then, when that was not enough, every
// line by one pixel more (a line of 0 stays 0 but still counts one pixel).
template <typename Get, typename Set>
void CmdNarrowLines(Integer Count, Integer Total, Integer Target, Get GetSize, Set SetSize) {
  for (Integer i = Count - 1; i >= 0 && Total > Target; --i) {
    Integer w = GetSize(i);
    const Integer old = w;
    while (w > 1 && Total > Target) {
      --w;
      --Total;
    }
    if (w != old) SetSize(i, w);
  }
  for (Integer i = Count - 1; i >= 0 && Total > Target; --i) {
    SetSize(i, std::max<Integer>(0, GetSize(i) - 1));
    --Total;
  }
}

}  // namespace

void TfrmDesign::btnPrintClick() {
  FKelPrint->ShowReport();
  CmdRecalcPageLines(KelGrid1);
}

void TfrmDesign::menPrintClick() {
  // Without a printer the print setting dialog offers a PDF file, so that
  // the report still comes out on its paper.
  if (!PrinterExists() && !ShowPrintSetting(FKelPrint, 1)) {
    FocusGrid();
    return;
  }
  FKelPrint->PrintReport();
  // A print that could not start, or failed, says why.
  if (!FKelPrint->GetJobError().empty()) MessageBox(FKelPrint->GetJobError(), SErrorCaption, MB_ICONERROR);
  FocusGrid();
}

void TfrmDesign::menPrintSettingClick() {
  // Print always offers the PDF file, whose paper is the printer object's
  // own, so there is always a printer to set up: the dialog opens on the
  // report's paper and margins with or without a system printer.
  GiveReportPaper(FKelPrint);
  TPageMargins margins;
  margins.Assign(FKelPrint->GetPageMargins());
  TKelPrinterSetupDialog dlg(this);
  dlg.SetMargins(
      TRect{margins.GetLeft() * 100, margins.GetTop() * 100, margins.GetRight() * 100, margins.GetBottom() * 100});
  if (!dlg.Execute()) {
    FocusGrid();
    return;
  }
  const TDeviceMode mode = Printer()->GetDeviceMode();
  const TRect& m = dlg.GetMargins();
  margins.SetLeft(CmdHundredthsToMm(m.Left));
  margins.SetTop(CmdHundredthsToMm(m.Top));
  margins.SetRight(CmdHundredthsToMm(m.Right));
  margins.SetBottom(CmdHundredthsToMm(m.Bottom));
  FKelPrint->SetPageMargins(&margins);
  FKelPrint->SetOrientation(mode.Orientation == 1 ? poPortrait : poLandscape);
  FKelPrint->SetPageSize(mode.PaperSize);
  // Tenths of a millimetre; the fraction of a millimetre is dropped.
  FKelPrint->SetPageWidth(mode.PaperWidth / 10);
  FKelPrint->SetPageHeight(mode.PaperLength / 10);
  FKelPrint->SetBin(mode.DefaultSource);
  FKelPrint->SettingPrinter();
  // Without a device the paper is the one just taken from the dialog.
  if (PrinterExists()) FKelPrint->GetSettings();
  FKelPrint->Init();
  FKelPrint->SetScale(1.0, 1.0);
  CmdRecalcPageLines(KelGrid1);
  UpdateReportProperty();
  SetModified(true);
  FocusGrid();
}

void TfrmDesign::menPageLineClick() {
  TDesignAction* menu = FindAction(u"menPageLine");
  menu->SetChecked(!menu->GetChecked());
  KelGrid1->SetShowPagesLine(menu->GetChecked());
  SyncPageLine();
}

void TfrmDesign::SyncPageLine() {
  const bool on = KelGrid1->GetShowPagesLine();
  FindAction(u"menPageLine")->SetChecked(on);
  FindAction(u"btnPageLine")->SetChecked(on);
  SyncBars();
  TInspector* page = frmInspForm->GetGridInspector();
  const TFlagGuard writing(Updating);
  page->SetPropValueByName(u"ShowPagesLine", Variant(on));
  page->ItemsChanged();
}

void TfrmDesign::btnPageLineClick() {
  // The button's own click handling (which flips its checked state) ends
  // first; the queued toggle then sets every mirror from the menu item.
  if (!FCommandContext) FCommandContext = std::make_unique<QObject>();
  QTimer::singleShot(0, FCommandContext.get(), [this] { CMPageLine(); });
}

void TfrmDesign::CMPageLine() { menPageLineClick(); }

void TfrmDesign::menGetSizeFromPrinterClick() {
  if (KelGrid1->GetGridType() != gtInvoice) {
    MessageBox(u"The GridType property must be gtInvoice.", SErrorCaption, MB_ICONINFORMATION);
    return;
  }
  IGridPrintControl* control = KelGrid1->GetPrintControl();
  if (!control) return;
  // A print control of another kind cannot say what its paper is.
  auto* p = dynamic_cast<TKelPrint*>(control);
  if (!p) throw EInvalidCast(u"Invalid class typecast");
  const TPageMargins& pm = *p->GetPageMargins();
  const Integer L = XmmToPixel(pm.GetLeft()), T = YmmToPixel(pm.GetTop());
  const Integer R = XmmToPixel(pm.GetRight()), B = YmmToPixel(pm.GetBottom());
  const Integer W = p->GetPageScreenWidth(), H = p->GetPageScreenHeight();
  if (L + R >= W || T + B >= H) {
    MessageBox(SPrintableAreaSmall, SErrorCaption, MB_ICONINFORMATION);
    return;
  }
  {
    const TDesignUpdateBatch batch(*KelGrid1);
    KelGrid1->SetLeftMargin(L);
    KelGrid1->SetTopMargin(T);
    // The rows are fitted also after the columns had to be narrowed: the
    // command fits the whole page, not its width alone.
    const Integer width = KelGrid1->GetInnerWidth();
    if (width + L + R <= W) {
      KelGrid1->SetRightMargin(W - width - L);
    } else {
      KelGrid1->SetRightMargin(R);
      CmdNarrowLines(
          KelGrid1->GetCols(), width, W - L - R, [this](Integer i) { return KelGrid1->GetColWidth(i); },
          [this](Integer i, Integer v) { KelGrid1->SetColWidth(i, v); });
    }
    const Integer height = KelGrid1->GetInnerHeight();
    if (height + T + B <= H) {
      KelGrid1->SetBottomMargin(H - height - T);
    } else {
      KelGrid1->SetBottomMargin(B);
      CmdNarrowLines(
          KelGrid1->GetRows(), height, H - T - B, [this](Integer i) { return KelGrid1->GetRowHeight(i); },
          [this](Integer i, Integer v) { KelGrid1->SetRowHeight(i, v); });
    }
  }
  SetModified(true);
  UpdateGridProperty();
}

}  // namespace kelbox
