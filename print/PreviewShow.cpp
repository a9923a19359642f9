// The print component's preview command: a preview window on the report.
#include "print/KelPreview.h"
#include "print/KelPrint.h"

namespace kelbox {

TForm* TKelPrint::ShowReport() { return _ShowReport(); }

TForm* TKelPrint::_ShowReport() {
  if (FKelGrid) FKelGrid->SetPrintZoom(FPrintZoom);
  auto* preview = new TfrmKelPreview(this);
  preview->GetButton("btnPrint")->SetEnabled(!FDisablePrint);
  Terminated = false;
  First = true;
  Printing = false;
  ScaleX = ScaleY = 1.0;
  try {
    preview->SetReport(this);
  } catch (...) {
    delete preview;
    throw;
  }
  TForm* result = preview;
  if (FModalPreview) {
    preview->ShowModal();
    // The modal loop only hides a window that asks to be freed on close.
    delete preview;
    result = nullptr;
  } else {
    preview->Show();
  }
  Terminated = false;
  return result;
}

}  // namespace kelbox
