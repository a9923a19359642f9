// TKelCompositePrint: several print components printed as one document.
// Their sheets are numbered on from one report to the next (global page
// numbers); a report on the same paper as the first continues the printer
// document on a new sheet, a report on other paper ends that document and
// starts another, since a printer job has one paper.
//
// The reports are not owned: each tells the composite when it goes, and
// the composite drops it, so the list never holds a freed report.
#pragma once

#include <vector>

#include "print/KelPrint.h"
#include "print/PreviewDocument.h"

namespace kelbox {

class KELBOX_API TKelCompositePrint : public TComponent, public IPreviewDocument {
 public:
  explicit TKelCompositePrint(TComponent* AOwner);
  ~TKelCompositePrint() override;
  String ClassName() const override { return u"TKelCompositePrint"; }

  // ---- the reports, in document order
  // Appends Report unless it is in the list already (or null).
  void AddReport(TKelPrint* Report);
  // Drops Report when it is in the list.
  void RemoveReport(TKelPrint* Report);
  void ClearReport();
  Integer GetReportCount() const override { return static_cast<Integer>(FReportList.size()); }
  // Report Index (0-based), or null for an index out of range.
  TKelPrint* GetPrint(Integer Index) const override;

  // ---- global page numbers
  // Sheets of the whole document: each report is given its paper and
  // paginated afresh; 0 without reports.
  Integer GetPageCount() override;
  // The report holding global page Page (1-based), or null. The mapping
  // takes each report's current pagination as it is.
  TKelPrint* GetKelPrints(Integer Page) override;
  // The same, with the page within that report in LocalPage (0 when there
  // is no such page).
  TKelPrint* MapPage(Integer Page, Integer& LocalPage) override;
  // Global page Page drawn into Rect of Canvas at Scale canvas pixels per
  // grid print pixel; nothing for a page out of range.
  void DrawPage(Integer Page, TCanvas* Canvas, const TRect& Rect, double Scale) override;

  // ---- job settings
  const String& GetDocumentName() const { return FDocumentName; }
  void SetDocumentName(const String& Value) { FDocumentName = Value; }
  Boolean GetShowProgress() const { return FShowProgress; }
  void SetShowProgress(Boolean Value) { FShowProgress = Value; }
  Boolean GetModalPreview() const { return FModalPreview; }
  void SetModalPreview(Boolean Value) { FModalPreview = Value; }
  Boolean GetDisablePrint() const { return FDisablePrint; }
  void SetDisablePrint(Boolean Value) { FDisablePrint = Value; }
  Boolean GetTerminated() const { return FTerminated; }
  // Also reaches the report being printed, so a cancel stops it after its
  // current page.
  void SetTerminated(Boolean Value) override;
  // The report being printed, or null outside a job.
  TKelPrint* GetPrintingReport() const { return PrintingReport; }

  // ---- the print job
  // Prints every report now. A page range that does not read raises
  // EConvertError before any document begins; otherwise the job never
  // raises: a failure or a cancel aborts the document being printed.
  // When the printer writes a PDF, the first document goes to its file and
  // each further one (a report on other paper) to a file of its own named
  // after it ("out.pdf", "out-2.pdf", ...), so none overwrites another.
  void PrintReport() override;
  void _PrintReport();
  // The job run inside the progress window's modal loop.
  void BeforeModal(TObject* Sender);
  // The whole document in a preview window, its pages numbered on from one
  // report to the next. Modal (ModalPreview): returns null once the window
  // has closed; modeless: returns the window, which this component owns.
  // Null without reports.
  TForm* ShowReport();
  TForm* _ShowReport();

  // Printer documents the last job completed, and the files they went to
  // (empty names when printing to the system's printer). A document that
  // got no page is dropped, not completed.
  Integer GetDocumentCount() const { return static_cast<Integer>(FDocumentFiles.size()); }
  const std::vector<String>& GetDocumentFiles() const { return FDocumentFiles; }
  // Why the last job failed; empty when it printed or was cancelled.
  const String& GetJobError() const { return FJobError; }
  // Sheets the last job put on paper, over all its documents.
  Integer GetPagesPrinted() const { return FPagesPrinted; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The paper a report prints on, as documents are told apart.
  struct TPaper {
    Integer Size = 0, Width = 0, Height = 0;
    SmallInt Bin = 0;
    TPrinterOrientation Orientation = poPortrait;
    // Width and height tell apart only sizes of their own (index 256).
    friend Boolean operator==(const TPaper& A, const TPaper& B) {
      return A.Size == B.Size && A.Bin == B.Bin && A.Orientation == B.Orientation &&
             (A.Size != 256 || (A.Width == B.Width && A.Height == B.Height));
    }
  };
  static TPaper PaperOf(const TKelPrint* Report);
  // Every report's pages, one report after another; false when one failed.
  // Paginate: each report paginates afresh (else the pagination made for
  // the progress count is kept).
  Boolean RunReports(Boolean Paginate);
  // Starts the next printer document for Report: its paper, and its own
  // file when the printer writes a PDF.
  void BeginDocument(TKelPrint* Report);
  // Ends the open document, or aborts it after a failure or cancel, or
  // when no page went into it.
  void EndDocument(Boolean Ok);
  // The job's ending, whatever its outcome: the document left open is
  // ended or dropped, the printer's file name is put back, and the
  // reports' cancel flags are cleared.
  void FinishJob();

  std::vector<TKelPrint*> FReportList;
  String FDocumentName;
  Boolean FTerminated = false;
  TKelPrint* PrintingReport = nullptr;
  Boolean FShowProgress = true;
  Boolean FModalPreview = true;
  Boolean FDisablePrint = false;
  // The job's state: whether one runs (a second command during a job is
  // ignored), the printer's own output file (put back after the job), the
  // documents begun and the files of those completed, the paper of the
  // open document and whether a page went into it.
  Boolean FRunning = false;
  String FBaseFile;
  Integer FDocumentsBegun = 0;
  std::vector<String> FDocumentFiles;
  TPaper FDocumentPaper;
  Boolean FDocumentHasPages = false;
  Integer FPagesPrinted = 0;
  String FJobError;
};

}  // namespace kelbox
