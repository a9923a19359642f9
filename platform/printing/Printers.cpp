#include "platform/printing/Printers.h"

#include <QFile>
#include <QPrinter>

namespace kelbox {

TPrinter::TPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TPrinter::~TPrinter() {
  // A document left open is dropped, not half-written.
  if (FPrinting) Abort();
}

void TPrinter::CheckPrinting(bool Value) const {
  if (FPrinting == Value) return;
  throw EPrinter(Value ? u"Printer is not currently printing" : u"Printing in progress");
}

void TPrinter::SetOutputFileName(const String& Value) {
  CheckPrinting(false);
  FOutputFileName = Value;
}

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  FPrinter->setDocName(QString::fromStdU16String(FTitle));
  FPrinter->setOutputFormat(FOutputFileName.empty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
  FPrinter->setOutputFileName(QString::fromStdU16String(FOutputFileName));
  const int dpi = FPrinter->resolution();
  // Making the device context begins the document on the device.
  FDC = CreateDCOnPaintDevice(FPrinter.get(), dpi, dpi);
  if (!FDC) throw EPrinter(u"The printer cannot start the document");
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
}

void TPrinter::EndJob() {
  if (FCanvas) FCanvas->SetHandle(nullptr);
  // Deleting the device context ends the painter, which finishes the
  // document on the device.
  DeleteDC(FDC);
  FDC = nullptr;
  FPrinting = false;
  FPageNumber = 0;
}

void TPrinter::EndDoc() {
  CheckPrinting(true);
  EndJob();
  FAborted = false;
}

void TPrinter::Abort() {
  CheckPrinting(true);
  FPrinter->abort();
  EndJob();
  // The PDF engine writes what it has when the painter ends; an aborted
  // document leaves no file behind.
  if (!FOutputFileName.empty()) QFile::remove(QString::fromStdU16String(FOutputFileName));
  FAborted = true;
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  FPrinter->newPage();
  ++FPageNumber;
}

HDC TPrinter::GetHandle() {
  CheckPrinting(true);
  return FDC;
}

Integer TPrinter::GetPageWidth() const { return FPrinter->width(); }

Integer TPrinter::GetPageHeight() const { return FPrinter->height(); }

TCanvas* TPrinter::GetCanvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  if (FPrinting && !FCanvas->HandleAllocated()) FCanvas->SetHandle(FDC);
  return FCanvas.get();
}

namespace {
std::unique_ptr<TPrinter>& ThePrinter() {
  static std::unique_ptr<TPrinter> printer;
  return printer;
}
}  // namespace

TPrinter* Printer() {
  auto& p = ThePrinter();
  if (!p) p = std::make_unique<TPrinter>();
  return p.get();
}

TPrinter* SetPrinter(TPrinter* NewPrinter) {
  auto& p = ThePrinter();
  TPrinter* old = p.release();
  p.reset(NewPrinter);
  return old;
}

}  // namespace kelbox
