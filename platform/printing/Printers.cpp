#include "platform/printing/Printers.h"

#include "platform/printing/StandInPrinters.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kelbox {

namespace {
// Paper indexes of stored settings and the page sizes they stand for.
struct TPaperName {
  SmallInt Index;
  QPageSize::PageSizeId Id;
};
constexpr TPaperName kPapers[] = {
    {1, QPageSize::Letter}, {3, QPageSize::Tabloid},     {5, QPageSize::Legal},    {7, QPageSize::Executive},
    {8, QPageSize::A3},     {9, QPageSize::A4},          {11, QPageSize::A5},      {12, QPageSize::JisB4},
    {13, QPageSize::JisB5}, {14, QPageSize::Folio},      {20, QPageSize::Comm10E}, {27, QPageSize::DLE},
    {28, QPageSize::C5E},   {34, QPageSize::EnvelopeB5}, {66, QPageSize::A2},      {70, QPageSize::A6},
};
constexpr SmallInt kCustomPaper = 256;

SmallInt PaperIndexOf(QPageSize::PageSizeId Id) {
  for (const TPaperName& p : kPapers)
    if (p.Id == Id) return p.Index;
  return kCustomPaper;
}

bool PageSizeOf(SmallInt Index, QPageSize::PageSizeId& Id) {
  for (const TPaperName& p : kPapers)
    if (p.Index == Index) {
      Id = p.Id;
      return true;
    }
  return false;
}

SmallInt Tenths(qreal Mm) { return static_cast<SmallInt>(std::lround(Mm * 10)); }

}  // namespace

struct TPrinter::TStandIns {
  std::vector<String> Names;
  Integer Index = -1;
};

// A PDF being printed: the save that puts it in place once it is whole, and
// the writer that draws into it with the printer's page and resolution.
struct TPrinter::TPdfJob {
  // The PDF engine writes into a save's stream; what fails there the save
  // reports when it is put in place.
  class TSaveDevice : public QIODevice {
   public:
    explicit TSaveDevice(TStream& Stream) : FStream(Stream) {}
    bool isSequential() const override { return true; }

   protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Size) override {
      for (qint64 done = 0; done < Size;) {
        const int32_t chunk = static_cast<int32_t>(std::min<qint64>(Size - done, int32_t{1} << 30));
        const int32_t n = FStream.Write(Data + done, chunk);
        if (n <= 0) return done > 0 ? done : -1;
        done += n;
      }
      return Size;
    }

   private:
    TStream& FStream;
  };

  explicit TPdfJob(const String& FileName) : Save(FileName), Device(Save.Stream()), Writer(&Device) {}
  TAtomicSave Save;
  TSaveDevice Device;
  QPdfWriter Writer;
};

TPrinter::TPrinter(TPrinterKind Kind) : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)), FKind(Kind) {}

std::vector<String> TPrinter::GetPrinters() const {
  if (const TStandIns* standIns = FStandIns.get()) return standIns->Names;
  std::vector<String> names;
  if (FKind == tpkNone) return names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdU16String());
  return names;
}

Integer TPrinter::GetPrinterIndex() const {
  if (const TStandIns* standIns = FStandIns.get()) return standIns->Index;
  const std::vector<String> names = GetPrinters();
  const String current = FPrinter->printerName().toStdU16String();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == current) return static_cast<Integer>(i);
  return names.empty() ? -1 : 0;
}

void TPrinter::SetPrinterIndex(Integer Value) {
  CheckPrinting(false);
  const std::vector<String> names = GetPrinters();
  if (Value < 0 || static_cast<size_t>(Value) >= names.size()) throw EPrinter(u"Printer index out of range");
  if (TStandIns* standIns = FStandIns.get()) {
    // A stand-in has no driver to load defaults from: these are its own.
    standIns->Index = Value;
    FPrinter->setPageSize(QPageSize(QPageSize::A4));
    FPrinter->setPageOrientation(QPageLayout::Portrait);
    FPrinter->setCopyCount(1);
    FPrinter->setCollateCopies(true);
    return;
  }
  FPrinter->setPrinterName(QString::fromStdU16String(names[static_cast<size_t>(Value)]));
}

bool TPrinter::HasDevice() const {
  if (!FOutputFileName.empty()) return true;
  // A stand-in printer has paper and settings as a printer has; it prints
  // only to an output file (BeginDoc).
  if (FStandIns) return true;
  return FKind == tpkSystem && !GetPrinters().empty();
}

Integer TPrinter::GetResolution() const { return FPrinter->resolution(); }

TSize TPrinter::GetPhysicalSize() const {
  const QRect full = FPrinter->pageLayout().fullRectPixels(FPrinter->resolution());
  return TSize{full.width(), full.height()};
}

TPoint TPrinter::GetPhysicalOffset() const {
  const QRect paint = FPrinter->pageLayout().paintRectPixels(FPrinter->resolution());
  return TPoint{paint.left(), paint.top()};
}

TDeviceMode TPrinter::GetDeviceMode() const {
  TDeviceMode m;
  const QPageLayout layout = FPrinter->pageLayout();
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  m.Fields = TDeviceMode::dmOrientation | TDeviceMode::dmPaperSize | TDeviceMode::dmPaperLength |
             TDeviceMode::dmPaperWidth | TDeviceMode::dmCopies | TDeviceMode::dmCollate;
  m.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
  m.PaperSize = PaperIndexOf(layout.pageSize().id());
  m.PaperWidth = Tenths(mm.width());
  m.PaperLength = Tenths(mm.height());
  m.Copies = static_cast<SmallInt>(FPrinter->copyCount());
  m.Collate = FPrinter->collateCopies();
  m.DefaultSource = static_cast<SmallInt>(FPrinter->paperSource());
  return m;
}

void TPrinter::SetDeviceMode(const TDeviceMode& Mode) {
  CheckPrinting(false);
  if (Mode.Fields & TDeviceMode::dmPaperSize) {
    QPageSize::PageSizeId id;
    if (Mode.PaperSize != kCustomPaper && PageSizeOf(Mode.PaperSize, id)) {
      FPrinter->setPageSize(QPageSize(id));
    } else if ((Mode.Fields & TDeviceMode::dmPaperWidth) && (Mode.Fields & TDeviceMode::dmPaperLength) &&
               Mode.PaperWidth > 0 && Mode.PaperLength > 0) {
      FPrinter->setPageSize(QPageSize(QSizeF(Mode.PaperWidth / 10.0, Mode.PaperLength / 10.0), QPageSize::Millimeter));
    }
  }
  if (Mode.Fields & TDeviceMode::dmOrientation)
    FPrinter->setPageOrientation(Mode.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  if ((Mode.Fields & TDeviceMode::dmCopies) && Mode.Copies > 0) FPrinter->setCopyCount(Mode.Copies);
  if (Mode.Fields & TDeviceMode::dmCollate) FPrinter->setCollateCopies(Mode.Collate);
  if (Mode.Fields & TDeviceMode::dmDefaultSource)
    FPrinter->setPaperSource(static_cast<QPrinter::PaperSource>(Mode.DefaultSource));
}

TPrinter::~TPrinter() {
  // A document left open is dropped, not half-written.
  if (FPrinting) Abort();
}

void SetStandInPrinters(TPrinter* Printer, std::vector<String> Names) {
  if (Names.empty()) {
    Printer->FStandIns.reset();
    return;
  }
  Printer->FStandIns = std::make_unique<TPrinter::TStandIns>(TPrinter::TStandIns{std::move(Names), -1});
  Printer->SetPrinterIndex(0);
}

void TPrinter::CheckPrinting(bool Value) const {
  if (FPrinting == Value) return;
  throw EPrinter(Value ? u"Printer is not currently printing" : u"Printing in progress");
}

void TPrinter::SetUserOutputFile(const String& Name, bool NamedForJob) {
  SetOutputFileName(Name);
  FUserFile = Name;
  FNamedForJob = NamedForJob && !Name.empty();
}

bool TPrinter::TakeFileQuestion() {
  const bool ask = GetAsksForFile() && !FNamedForJob;
  FNamedForJob = false;
  return ask;
}

void TPrinter::SetOutputFileName(const String& Value) {
  CheckPrinting(false);
  FOutputFileName = Value;
  FNamedForJob = false;
  // A PDF page has no edge it cannot print on: its device pixels start at
  // the paper's corner, so margins measured from the paper land where they
  // are asked (the PDF engine would otherwise keep a margin of its own).
  FPrinter->setFullPage(!Value.empty());
}

void TPrinter::BeginDoc() {
  CheckPrinting(false);
  if (!HasDevice() || (FStandIns && FOutputFileName.empty())) throw EPrinter(u"There is no printer");
  FPrinter->setDocName(QString::fromStdU16String(FTitle));
  // The printer keeps a PDF's page and resolution; it never writes the file.
  FPrinter->setOutputFormat(FOutputFileName.empty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
  const int dpi = FPrinter->resolution();
  QPaintDevice* device = FPrinter.get();
  if (!FOutputFileName.empty()) {
    // The file is written like every other save: beside the old one, which
    // it replaces only once it is whole.
    try {
      FPdf = std::make_unique<TPdfJob>(FOutputFileName);
    } catch (const EStreamError& e) {
      throw EPrinter(e.Message());
    }
    QPdfWriter& pdf = FPdf->Writer;
    FPdf->Device.open(QIODevice::WriteOnly);
    // A viewer shows the title in its title bar: the file's name when the
    // document has none of its own.
    pdf.setTitle(QString::fromStdU16String(FTitle.empty() ? ExtractFileName(FOutputFileName) : FTitle));
    pdf.setCreator(FPrinter->creator());
    pdf.setResolution(dpi);
    pdf.setPageLayout(FPrinter->pageLayout());
    device = &pdf;
  }
  // Making the device context begins the document on the device.
  FDC = CreateDCOnPaintDevice(device, dpi, dpi);
  if (!FDC) {
    FPdf.reset();
    throw EPrinter(u"The printer cannot start the document");
  }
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
  if (!FPdf) return;
  const std::unique_ptr<TPdfJob> pdf = std::move(FPdf);
  try {
    pdf->Save.Commit();
  } catch (const EStreamError& e) {
    throw EPrinter(e.Message());
  }
}

void TPrinter::Abort() {
  CheckPrinting(true);
  if (!FPdf) FPrinter->abort();
  EndJob();
  // A PDF dropped unfinished leaves the file as it was.
  FPdf.reset();
  FAborted = true;
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  if (FPdf) FPdf->Writer.newPage();
  else FPrinter->newPage();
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
