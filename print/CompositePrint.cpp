// The composite document: its list of reports, the global page numbers,
// and the print job that runs the reports one after another.
#include "print/CompositePrint.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "print/JobError.h"
#include "print/PrintSetting.h"
#include "print/PrnProgressForm.h"

namespace kelbox {

namespace {

// "dir/out.pdf" as "dir/out-2.pdf" for the second document.
String NumberedFile(const String& Base, Integer Number) {
  const size_t slash = Base.find_last_of(u'/');
  const size_t dot = Base.find_last_of(u'.');
  const String suffix = u"-" + IntToStr(Number);
  if (dot == String::npos || (slash != String::npos && dot < slash) || dot == slash + 1) return Base + suffix;
  return Base.substr(0, dot) + suffix + Base.substr(dot);
}

}  // namespace

TKelCompositePrint::TKelCompositePrint(TComponent* AOwner) : TComponent(AOwner) {}

TKelCompositePrint::~TKelCompositePrint() {
  // A preview window of this document asks it for its reports as it
  // closes: it goes while the document is still whole.
  DestroyComponents();
  ClearReport();
}

void TKelCompositePrint::AddReport(TKelPrint* Report) {
  if (!Report || std::find(FReportList.begin(), FReportList.end(), Report) != FReportList.end()) return;
  FReportList.push_back(Report);
  Report->FreeNotification(this);
}

void TKelCompositePrint::RemoveReport(TKelPrint* Report) {
  const auto found = std::find(FReportList.begin(), FReportList.end(), Report);
  if (found == FReportList.end()) return;
  FReportList.erase(found);
  if (PrintingReport == Report) PrintingReport = nullptr;
  Report->RemoveFreeNotification(this);
}

void TKelCompositePrint::ClearReport() {
  while (!FReportList.empty()) RemoveReport(FReportList.back());
}

void TKelCompositePrint::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The report is going: only the pointer is dropped, it is not asked
  // anything any more.
  const auto found = std::find(FReportList.begin(), FReportList.end(), AComponent);
  if (found == FReportList.end()) return;
  FReportList.erase(found);
  if (PrintingReport == AComponent) PrintingReport = nullptr;
}

TKelPrint* TKelCompositePrint::GetPrint(Integer Index) const {
  if (Index < 0 || Index >= GetReportCount()) return nullptr;
  return FReportList[static_cast<size_t>(Index)];
}

Integer TKelCompositePrint::GetPageCount() {
  Integer total = 0;
  for (TKelPrint* r : FReportList) {
    // Each report paginates on its own paper.
    r->PrepareReport();
    total += r->GetPageCount();
  }
  return total;
}

TKelPrint* TKelCompositePrint::MapPage(Integer Page, Integer& LocalPage) {
  LocalPage = 0;
  if (Page < 1) return nullptr;
  Integer p = Page;
  for (TKelPrint* r : FReportList) {
    const Integer n = r->GetPageCount();
    if (p <= n) {
      LocalPage = p;
      return r;
    }
    p -= n;
  }
  return nullptr;
}

TKelPrint* TKelCompositePrint::GetKelPrints(Integer Page) {
  Integer local = 0;
  return MapPage(Page, local);
}

void TKelCompositePrint::DrawPage(Integer Page, TCanvas* Canvas, const TRect& Rect, double Scale) {
  Integer local = 0;
  TKelPrint* r = MapPage(Page, local);
  if (!r) return;
  r->SetScale(Scale, Scale);
  r->DrawPage(local, Canvas, Rect);
}

void TKelCompositePrint::SetTerminated(Boolean Value) {
  if (Value == FTerminated) return;
  FTerminated = Value;
  if (PrintingReport) PrintingReport->SetTerminated(Value);
}

TKelCompositePrint::TPaper TKelCompositePrint::PaperOf(const TKelPrint* Report) {
  return TPaper{Report->GetPageSize(), Report->GetPageWidth(), Report->GetPageHeight(), Report->GetBin(),
                Report->GetOrientation()};
}

void TKelCompositePrint::PrintReport() { _PrintReport(); }

void TKelCompositePrint::_PrintReport() {
  if (FReportList.empty() || FRunning) return;
  // A file the user prints to is named at every job.
  if (!AskJobFile()) return;
  TPrinter* printer = Printer();
  FRunning = true;
  FJobError.clear();
  FDocumentFiles.clear();
  FDocumentsBegun = 0;
  FPagesPrinted = 0;
  FBaseFile = printer->GetOutputFileName();
  FTerminated = false;
  try {
    // A job without a name of its own gets a fresh one, as a single
    // report's job does.
    printer->SetTitle(!FDocumentName.empty() ? FDocumentName : TKelPrint::NewDocumentName());
    if (FShowProgress) {
      // A window of its own: one another component holds would not be
      // closed by this job, and its Cancel would drop this document.
      frmPrnProgress = new TfrmPrnProgress(this);
      frmPrnProgress->SetOnBeforeModal([this](TObject* Sender) { BeforeModal(Sender); });
      frmPrnProgress->Show_Modal(nullptr, this, GetPageCount());
    } else {
      RunReports(true);
    }
  } catch (...) {
    FJobError = JobErrorText(std::current_exception());
    FTerminated = true;
  }
  FinishJob();
}

void TKelCompositePrint::BeforeModal(TObject* Sender) {
  (void)Sender;
  if (!FReportList.empty()) {
    try {
      // The pagination made for the progress count is kept.
      RunReports(false);
    } catch (...) {
      FJobError = JobErrorText(std::current_exception());
      FTerminated = true;
    }
  }
  if (frmPrnProgress && frmPrnProgress->GetOwner() == this)
    frmPrnProgress->SetModalResult(FTerminated || !FJobError.empty() ? mrCancel : mrOk);
}

Boolean TKelCompositePrint::RunReports(Boolean Paginate) {
  TPrinter* printer = Printer();
  size_t i = 0;
  while (i < FReportList.size() && !FTerminated) {
    TKelPrint* r = FReportList[i];
    r->SetTerminated(FTerminated);
    r->SetPrintZoom(r->GetPrintZoom());
    PrintingReport = r;
    // A report continues the open document only on that document's paper:
    // a printer job has one paper, and a report on other paper that came
    // back to the first one's would otherwise land on the wrong sheets.
    if (printer->GetPrinting() && PaperOf(r) == FDocumentPaper) {
      r->FContinuesDocument = FDocumentHasPages;
    } else {
      if (printer->GetPrinting()) EndDocument(true);
      r->PrepareReport();
      if (FTerminated) break;
      BeginDocument(r);
    }
    const Boolean ok = r->InternalPrint(Paginate);
    // The report's own finish events may have freed it.
    if (PrintingReport != r) continue;
    r->FContinuesDocument = false;
    FPagesPrinted += r->GetPagesPrinted();
    if (r->GetPagesPrinted() > 0) FDocumentHasPages = true;
    if (r->GetTerminated()) FTerminated = true;
    if (!ok) {
      FJobError = r->GetJobError();
      EndDocument(false);
      PrintingReport = nullptr;
      return false;
    }
    ++i;
  }
  PrintingReport = nullptr;
  return true;
}

void TKelCompositePrint::BeginDocument(TKelPrint* Report) {
  TPrinter* printer = Printer();
  ++FDocumentsBegun;
  if (!FBaseFile.empty())
    printer->SetOutputFileName(FDocumentsBegun == 1 ? FBaseFile : NumberedFile(FBaseFile, FDocumentsBegun));
  printer->BeginDoc();
  FDocumentPaper = PaperOf(Report);
  FDocumentHasPages = false;
}

void TKelCompositePrint::EndDocument(Boolean Ok) {
  TPrinter* printer = Printer();
  if (!printer->GetPrinting()) return;
  if (Ok && !FTerminated && FDocumentHasPages) {
    const String file = printer->GetOutputFileName();
    printer->EndDoc();
    FDocumentFiles.push_back(file);
  } else {
    printer->Abort();
  }
  FDocumentHasPages = false;
}

void TKelCompositePrint::FinishJob() {
  TPrinter* printer = Printer();
  try {
    EndDocument(FJobError.empty());
  } catch (...) {
    if (FJobError.empty()) FJobError = JobErrorText(std::current_exception());
  }
  if (!printer->GetPrinting() && printer->GetOutputFileName() != FBaseFile) printer->SetOutputFileName(FBaseFile);
  if (FJobError.empty() && !FTerminated && FPagesPrinted == 0)
    FJobError = u"Nothing was printed: no report has a page among the pages asked for";
  for (TKelPrint* r : FReportList) r->SetTerminated(false);
  PrintingReport = nullptr;
  FTerminated = false;
  FRunning = false;
}

}  // namespace kelbox
