// TPrinter: the print job of the application. A document is begun, drawn
// page by page through the printer's device context (or its canvas) at the
// printer's resolution, and ended. The device is a QPrinter printing through
// CUPS, or, when an output file name is set, a PDF writer with the QPrinter's
// page and resolution that writes the file as every save does: beside the
// old file, which it replaces only once the document is whole and flushed.
//
// A printer made as tpkNone stands for a machine without printers: it lists
// none, reports no device and prints nothing, so what falls back on "no
// printer" can be tested on any machine.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Exceptions.h"

class QPrinter;

namespace kelbox {

KELBOX_EXCEPTION(EPrinter, Exception);

// The page settings of a printer in the terms stored report settings use:
// paper index (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, ...; 256 a size of
// its own), paper width and length in tenths of a millimetre, paper bin,
// orientation (1 portrait, 2 landscape), copies and collation. Fields says
// which of them a change sets.
struct KELBOX_API TDeviceMode {
  enum : uint32_t {
    dmOrientation = 0x1,
    dmPaperSize = 0x2,
    dmPaperLength = 0x4,
    dmPaperWidth = 0x8,
    dmCopies = 0x100,
    dmDefaultSource = 0x200,
    dmCollate = 0x8000,
  };
  uint32_t Fields = 0;
  SmallInt Orientation = 1;
  SmallInt PaperSize = 9;
  SmallInt PaperLength = 2970;
  SmallInt PaperWidth = 2100;
  SmallInt Copies = 1;
  SmallInt DefaultSource = 0;
  bool Collate = true;
  friend bool operator==(const TDeviceMode&, const TDeviceMode&) = default;
};

enum TPrinterKind { tpkSystem, tpkNone };

class KELBOX_API TPrinter {
 public:
  explicit TPrinter(TPrinterKind Kind = tpkSystem);
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Starts a document on its first page; EPrinter while printing or when
  // the device cannot be opened (for a PDF, one message naming the file and
  // the system's cause).
  void BeginDoc();
  // Finishes the document; EPrinter when not printing, or when a PDF cannot
  // be written whole (the message names the file and the cause, and the
  // file is as it was before the document began).
  void EndDoc();
  // Drops the document (a PDF's file stays as it was); EPrinter when not
  // printing.
  void Abort();
  // Ends the page and starts the next; EPrinter when not printing.
  void NewPage();
  bool GetPrinting() const { return FPrinting; }
  bool GetAborted() const { return FAborted; }
  // 1 on the first page of a document, 0 outside one.
  Integer GetPageNumber() const { return FPageNumber; }
  // The document's name in the print queue, or the PDF's title (the file's
  // name when it is empty).
  String GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  // A PDF file to print to; empty prints to the system's printer. Not
  // changeable while printing. A PDF's printable area is the whole paper.
  String GetOutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const String& Value);
  // Printing to a file the user names, as a desktop's "print to file" does:
  // Name becomes the output, and while it is the output every job asks for
  // the file's name again, offering it, unless it was just named for that
  // job (NamedForJob). A program that names another file itself
  // (SetOutputFileName) prints there without a question.
  void SetUserOutputFile(const String& Name, bool NamedForJob);
  bool GetAsksForFile() const { return !FUserFile.empty() && FUserFile == FOutputFileName; }
  // Whether the job beginning now asks for the file's name; it uses up a
  // naming done for it.
  bool TakeFileQuestion();

  // The device context of the page being printed (its capabilities give
  // the resolution, the page in device pixels and the physical page);
  // EPrinter when not printing, since there is no page to draw on then.
  HDC GetHandle();
  // The page in device pixels, printing or not.
  Integer GetPageWidth() const;
  Integer GetPageHeight() const;
  // A canvas on GetHandle; it is made on first use and loses its handle
  // when the document ends.
  TCanvas* GetCanvas();

  // The system's printers by name (none for tpkNone) and the one selected;
  // -1 when there is none. Selecting another printer loads its defaults.
  std::vector<String> GetPrinters() const;
  Integer GetPrinterIndex() const;
  void SetPrinterIndex(Integer Value);
  // Whether there is a device to print on: a system printer (or a stand-in
  // for one), or a PDF file named as the output.
  bool HasDevice() const;
  // Device pixels per inch; the paper and the printable area's offset in
  // device pixels. Only meaningful when HasDevice.
  Integer GetResolution() const;
  TSize GetPhysicalSize() const;
  TPoint GetPhysicalOffset() const;
  // The page settings; SetDeviceMode applies the fields its Fields names.
  // EPrinter while printing.
  TDeviceMode GetDeviceMode() const;
  void SetDeviceMode(const TDeviceMode& Mode);

 private:
  struct TPdfJob;
  // Printer names listed in place of the system's (SetStandInPrinters):
  // held by the printer itself, so they live exactly as long as it does.
  struct TStandIns;
  friend void SetStandInPrinters(TPrinter* Printer, std::vector<String> Names);
  void CheckPrinting(bool Value) const;
  void EndJob();
  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<TPdfJob> FPdf;         // while a PDF is being printed
  std::unique_ptr<TStandIns> FStandIns;  // none: the system's printers
  TPrinterKind FKind;
  std::unique_ptr<TCanvas> FCanvas;
  HDC FDC = nullptr;
  String FTitle;
  String FOutputFileName;
  String FUserFile;           // the file the user chose to print to
  bool FNamedForJob = false;  // and named for the coming job
  Integer FPageNumber = 0;
  bool FPrinting = false;
  bool FAborted = false;
};

// The application's printer, made on first use.
KELBOX_API TPrinter* Printer();
// Puts a printer in place of the application's (nullptr: a fresh one is
// made on next use) and answers the one it replaces; the caller owns it.
KELBOX_API TPrinter* SetPrinter(TPrinter* NewPrinter);

}  // namespace kelbox
