// TPrinter: the print job of the application. A document is begun, drawn
// page by page through the printer's device context (or its canvas) at the
// printer's resolution, and ended. The device is a QPrinter: it writes a
// PDF file when an output file name is set, else it prints through CUPS.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Exceptions.h"

class QPrinter;

namespace kelbox {

KELBOX_EXCEPTION(EPrinter, Exception);

class KELBOX_API TPrinter {
 public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Starts a document on its first page; EPrinter while printing or when
  // the device cannot be opened.
  void BeginDoc();
  // Finishes the document; EPrinter when not printing.
  void EndDoc();
  // Drops the document (a PDF being written is removed); EPrinter when not
  // printing.
  void Abort();
  // Ends the page and starts the next; EPrinter when not printing.
  void NewPage();
  bool GetPrinting() const { return FPrinting; }
  bool GetAborted() const { return FAborted; }
  // 1 on the first page of a document, 0 outside one.
  Integer GetPageNumber() const { return FPageNumber; }
  // The document's name in the print queue (the PDF's title).
  String GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  // A PDF file to print to; empty prints to the system's printer. Not
  // changeable while printing.
  String GetOutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const String& Value);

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

 private:
  void CheckPrinting(bool Value) const;
  void EndJob();
  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<TCanvas> FCanvas;
  HDC FDC = nullptr;
  String FTitle;
  String FOutputFileName;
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
