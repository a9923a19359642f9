// The composite document's preview command: one window over every report,
// its pages numbered on from one report to the next.
#include "print/CompositePrint.h"
#include "print/KelPreview.h"

namespace kelbox {

TForm* TKelCompositePrint::ShowReport() { return _ShowReport(); }

TForm* TKelCompositePrint::_ShowReport() {
  if (FReportList.empty()) return nullptr;
  auto* preview = new TfrmKelPreview(this);
  preview->GetButton("btnPrint")->SetEnabled(!FDisablePrint);
  FTerminated = false;
  try {
    preview->SetCompositeReport(this);
  } catch (...) {
    delete preview;
    throw;
  }
  // Each report paginates afresh for the screen, at the screen's scale.
  for (TKelPrint* r : FReportList) {
    r->First = true;
    r->Printing = false;
    r->ScaleX = r->ScaleY = 1.0;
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
  FTerminated = false;
  return result;
}

}  // namespace kelbox
