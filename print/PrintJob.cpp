// The print job: the report's paper and title given to the printer, the
// document begun, the selected pages printed in the order copies and
// collation ask for, and the document ended, or aborted when the job
// failed or was cancelled.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "print/JobError.h"
#include "print/PageRanges.h"
#include "print/PrintSetting.h"
#include "print/PrnProgressForm.h"

namespace kelbox {

namespace {

constexpr UINT WM_PRINTREPORT = WM_USER + 1;

// Gives the report's paper, bin and orientation to the printer; nothing
// without one.
void WritePaper(Integer PaperSize, SmallInt Bin, TPrinterOrientation Orientation, Integer Width, Integer Height) {
  const Integer code = Orientation == poPortrait ? 1 : 2;
  if (PaperSize == 256) {
    SetPrinterCustomPaper(Bin, code, static_cast<float>(Width), static_cast<float>(Height));
  } else {
    SetPrinterPaper(static_cast<SmallInt>(PaperSize), Bin, code);
  }
}

}  // namespace

void TKelPrint::PrintReport() { _PrintReport(); }

void TKelPrint::AsyncPrintReport() {
  // The hidden window is made on first use: a component that never prints
  // later needs no window.
  if (!FHandle) {
    TCreateWindowParams params;
    params.Style = WS_POPUP;
    params.WndProc = [this](TMessage& Message) { JobWndProc(Message); };
    FHandle = CreateWindowEx(params);
    if (!FHandle) throw EInvalidOperation(u"The print component cannot make its message window");
  }
  PostMessage(FHandle, WM_PRINTREPORT, 0, 0);
}

void TKelPrint::JobWndProc(TMessage& Message) {
  // Only the print command: nothing else of this window needs handling.
  if (Message.Msg != WM_PRINTREPORT) return;
  try {
    _PrintReport();
  } catch (...) {
    // Nobody is there to catch an error when the loop runs the job: it is
    // reported through the finish events as any other failure.
    FJobError = JobErrorText(std::current_exception());
    FinishJob();
  }
}

void TKelPrint::PrepareReport() {
  First = true;
  if (!Printer()->GetPrinting()) WritePaper(FpgSize, FBin, FOrientation, FpgWidth, FpgHeight);
}

void TKelPrint::SetPrinter(Integer Index) {
  TPrinter* printer = Printer();
  printer->SetPrinterIndex(Index);
  const std::vector<String> names = printer->GetPrinters();
  FDevice = names[static_cast<size_t>(Index)];
  FDeviceMode = printer->GetDeviceMode();
}

void TKelPrint::TerminateShow() {
  if (!FProgressForm) return;
  delete FProgressForm;
  FProgressForm = nullptr;
}

void TKelPrint::ParsePageRange(const String& Text, std::vector<String>& List, Integer LastPage) {
  const TPageRanges ranges(Text);
  for (const TPageRanges::TItem& item : ranges.GetItems()) {
    if (!item.Range) {
      List.push_back(IntToStr(item.From));
      continue;
    }
    // Pages past the last are never printed: a range running beyond it
    // adds its first page only (so that a range wholly past the end still
    // selects no page), not billions of numbers.
    const int64_t to = item.OpenEnd ? LastPage : std::min<int64_t>(item.To, std::max(item.From, LastPage));
    for (int64_t p = item.From; p <= to; ++p) List.push_back(IntToStr(p));
  }
}

Boolean TKelPrint::RunPages(Boolean Flag) {
  Boolean result = true;
  FPagesPrinted = 0;
  try {
    // A pagination out of date is never skipped, whatever Flag says.
    if (Flag) First = true;
    Printing = true;
    const Integer pageCount = GetPageCount();
    if (FCopies < 1) FCopies = 1;
    const TPageRanges ranges(FPageNumbers);
    auto selected = [&](Integer P) {
      if (!ranges.Contains(P)) return false;
      return FPrintPages == pgAll || (FPrintPages == pgOdd && P % 2 == 1) || (FPrintPages == pgEven && P % 2 == 0);
    };
    Boolean firstPrinted = !FContinuesDocument;
    auto print = [&](Integer P) {
      if (!selected(P)) return;
      PrintPage(P, !firstPrinted);
      firstPrinted = false;
      ++FPagesPrinted;
    };
    // The progress window's cancel button is handled between pages, so a
    // click stops the job after the page being printed.
    auto stop = [&] {
      if (frmPrnProgress) ProcessMessages();
      return Terminated;
    };
    auto advance = [] {
      if (frmPrnProgress) frmPrnProgress->SetPosition(frmPrnProgress->GetPosition() + 1);
    };
    if (FCollate) {
      for (Integer copy = 1; copy <= FCopies && !stop(); ++copy) {
        for (Integer p = 1; p <= pageCount && !stop(); ++p) {
          advance();
          print(p);
        }
      }
    } else {
      for (Integer p = 1; p <= pageCount && !stop(); ++p) {
        advance();
        for (Integer copy = 1; copy <= FCopies && !stop(); ++copy) print(p);
      }
    }
  } catch (...) {
    FJobError = JobErrorText(std::current_exception());
    result = false;
  }
  Printing = false;
  return result;
}

void TKelPrint::FinishJob() {
  Printing = false;
  if (OnPrintFinish) OnPrintFinish(this);
  if (OnPrintReport) OnPrintReport(this);
}

Boolean TKelPrint::InternalPrint(Boolean Flag) {
  const Boolean result = RunPages(Flag);
  FinishJob();
  return result;
}

void TKelPrint::EndDocument(Boolean Ok) {
  TPrinter* printer = Printer();
  if (!printer->GetPrinting()) return;
  if (Ok && !Terminated) {
    printer->EndDoc();
  } else {
    printer->Abort();
  }
}

void TKelPrint::PrintPage(Integer PageNo, Boolean NewPage) {
  if (PageNo < 1 || PageNo > GetPageCount()) return;
  TPrinter* printer = Printer();
  ScaleX = ScalX(ConvertDC());
  ScaleY = ScalY(ConvertDC());
  struct TScaleReset {
    TKelPrint* Print;
    ~TScaleReset() { Print->ScaleX = Print->ScaleY = 1.0; }
  } reset{this};
  const TPageMargins& m = *FPageMargins;
  // No margin is narrower than the edge the printer cannot print on.
  const TRect r{std::max(MmToPrinterPixelX(m.GetLeft()), PrinterOffsetX()),
                std::max(MmToPrinterPixelY(m.GetTop()), PrinterOffsetY()),
                PrinterWidth() - std::max(MmToPrinterPixelX(m.GetRight()), PrinterOffsetX()),
                PrinterHeight() - std::max(MmToPrinterPixelY(m.GetBottom()), PrinterOffsetY())};
  if (NewPage) printer->NewPage();
  DrawPage(PageNo, printer->GetCanvas(), r);
}

void TKelPrint::_PrintReport() {
  // Events are handled between pages while the progress window shows, so
  // a second command may arrive during a job: the running job wins.
  if (Printing) return;
  FJobError.clear();
  FPagesPrinted = 0;
  // A file the user prints to is named at every job: without a name there
  // is no job, and nothing to report.
  if (!AskJobFile()) {
    FinishJob();
    return;
  }
  TPrinter* printer = Printer();
  auto fail = [&](const std::exception_ptr& Error) {
    FJobError = JobErrorText(Error);
    try {
      EndDocument(false);
    } catch (...) {}
    Terminated = false;
    FinishJob();
  };
  try {
    // A range that does not read fails the job like any other error: no
    // document, the finish events, and the reason in the job's error.
    const TPageRanges ranges(FPageNumbers);
    if (FKelGrid) FKelGrid->SetPrintZoom(FPrintZoom);
    First = true;
    if (FCopies < 1) FCopies = 1;
    WritePaper(FpgSize, FBin, FOrientation, FpgWidth, FpgHeight);
    Terminated = false;
    // Paginated before the document begins, so that a selection holding
    // no page begins no document (a printer would feed a blank sheet).
    const Integer pages = GetPageCount();
    // A job without a name of its own gets a fresh GUID, so that two
    // unnamed jobs never share a title in a queue or a PDF's properties.
    printer->SetTitle(!FDocumentName.empty() ? FDocumentName : NewDocumentName());
    if (!ranges.SelectsAny(pages, FPrintPages == pgAll ? 0 : FPrintPages == pgOdd ? 1 : 2)) {
      FJobError = u"Nothing was printed: no page of the report's " + IntToStr(pages) + u" is among the pages asked for";
      FinishJob();
      return;
    }
    printer->BeginDoc();
  } catch (...) {
    fail(std::current_exception());
    return;
  }
  if (FShowProgress) {
    try {
      if (!frmPrnProgress) frmPrnProgress = new TfrmPrnProgress(this);
      frmPrnProgress->SetOnBeforeModal([this](TObject* Sender) { BeforeModal(Sender); });
      Printing = true;
      const Integer pages = GetPageCount();
      frmPrnProgress->Show_Modal(this, pages);
    } catch (...) {
      fail(std::current_exception());
      return;
    }
    // The window closed before its job ran: the document is dropped.
    if (printer->GetPrinting()) {
      EndDocument(false);
      FinishJob();
    }
  } else {
    const Boolean ok = RunPages(false);
    try {
      EndDocument(ok);
    } catch (...) {
      FJobError = JobErrorText(std::current_exception());
    }
    FinishJob();
  }
  Terminated = false;
}

void TKelPrint::BeforeModal(TObject* Sender) {
  (void)Sender;
  const Boolean ok = RunPages(false);
  try {
    EndDocument(ok);
  } catch (...) {
    FJobError = JobErrorText(std::current_exception());
  }
  FinishJob();
  if (frmPrnProgress && frmPrnProgress->GetOwner() == this)
    frmPrnProgress->SetModalResult(Terminated ? mrCancel : mrOk);
}

}  // namespace kelbox
