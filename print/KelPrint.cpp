#include "print/KelPrint.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Window.h"

namespace kelbox {

TKelPrint::TKelPrint(TComponent* AOwner, Boolean AskPrinter)
    : TComponent(AOwner),
      FFooter(std::make_unique<TFooterParams>()),
      FPageFooter(std::make_unique<TFooterParams>()),
      FSummary(std::make_unique<TFooterParams>()),
      FPageHeader(std::make_unique<TPageHeaderParams>()),
      FPageMargins(std::make_unique<TPageMargins>()),
      FTitle(std::make_unique<TTitleParams>()),
      FBackBmp(std::make_unique<TBitmap>()),
      FVersion(gridstream::CurrentVersion),
      FCellData(std::make_unique<TPrintCellData>()),
      FTempCellData(std::make_unique<TPrintCellData>()),
      FCellDataGet(std::make_unique<TPrintCellData>()) {
  FTitle->GetFont()->SetStyle(TFontStyles{fsBold});
  // With a printer the paper starts as the printer's own; without one the
  // A4 default stays and the paper's size is unknown (0) until a printer
  // is there to ask.
  if (!AskPrinter) return;
  // Printers listed but none to print on (stand-ins without an output
  // file) have no paper to ask about either; a PDF file printed to has one
  // even where the system lists no printer.
  if (!PrinterExists()) return;
  TPrinter* printer = Printer();
  const std::vector<String> names = printer->GetPrinters();
  FPrinterIndex = printer->GetPrinterIndex();
  if (FPrinterIndex >= 0 && static_cast<size_t>(FPrinterIndex) < names.size())
    FDevice = names[static_cast<size_t>(FPrinterIndex)];
  GetSettings();
}

TKelPrint::~TKelPrint() {
  // Windows this component owns (a preview) go while it is still whole:
  // they read and reset its settings as they close.
  Destroying();
  DestroyComponents();
  if (FHandle) DestroyWindow(FHandle);
  if (FKelGrid) {
    FKelGrid->RemoveFreeNotification(this);
    FKelGrid->ReleasePrintControl(this);
  }
}

// ---- the grid link

void TKelPrint::SetKelGrid(TCustomKelGrid* Value) {
  if (Value == FKelGrid) return;
  if (FKelGrid) {
    FKelGrid->RemoveFreeNotification(this);
    FKelGrid->ReleasePrintControl(this);
  }
  FKelGrid = Value;
  if (FKelGrid) {
    FKelGrid->FreeNotification(this);
    // The grid tells the print component it had before that it is gone.
    FKelGrid->SetPrintControl(this);
    SetPrintZoom(FPrintZoom);
  }
  First = true;
}

void TKelPrint::PrintControlReleased(TCustomKelGrid* Grid) {
  if (Grid != FKelGrid) return;
  FKelGrid->RemoveFreeNotification(this);
  FKelGrid = nullptr;
  First = true;
}

void TKelPrint::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The grid is being freed: only its component part is left, so it is
  // forgotten without being called.
  if (Operation == opRemove && FKelGrid && AComponent == static_cast<TComponent*>(FKelGrid)) {
    FKelGrid = nullptr;
    First = true;
  }
}

// ---- settings

void TKelPrint::SetPageMargins(TPageMargins* Value) {
  if (Value) FPageMargins->Assign(Value);
  First = true;
}

void TKelPrint::SetTitle(TTitleParams* Value) {
  if (Value) FTitle->Assign(Value);
  First = true;
}

void TKelPrint::SetPageHeader(TPageHeaderParams* Value) {
  if (Value) FPageHeader->Assign(Value);
  First = true;
}

void TKelPrint::SetPageFooter(TFooterParams* Value) {
  if (Value) FPageFooter->Assign(Value);
  First = true;
}

void TKelPrint::SetFooter(TFooterParams* Value) {
  if (Value) FFooter->Assign(Value);
  First = true;
}

void TKelPrint::SetSummary(TFooterParams* Value) {
  if (Value) FSummary->Assign(Value);
  First = true;
}

namespace {

// Value when it lies in Min..Max; otherwise EInvalidOperation naming What.
Integer Checked(Integer Value, Integer Min, Integer Max, const char16_t* What) {
  if (Value < Min || Value > Max)
    throw EInvalidOperation(String(What) + u" must be " + IntToStr(Min) + u" to " + IntToStr(Max) + u", not " +
                            IntToStr(Value));
  return Value;
}

}  // namespace

void TKelPrint::SetPageSize(Integer Value) { FpgSize = Checked(Value, 0, kMaxPaperNumber, u"The paper number"); }
void TKelPrint::SetPageWidth(Integer Value) {
  FpgWidth = Checked(Value, 0, kMaxPaperMillimetres, u"The page width in millimetres");
}
void TKelPrint::SetPageHeight(Integer Value) {
  FpgHeight = Checked(Value, 0, kMaxPaperMillimetres, u"The page height in millimetres");
}
void TKelPrint::SetTitleRows(Integer Value) { FTitleRows = Checked(Value, 0, INT32_MAX, u"The number of title rows"); }
void TKelPrint::SetFooterRows(Integer Value) {
  FFooterRows = Checked(Value, 0, INT32_MAX, u"The number of footer rows");
}
void TKelPrint::SetTitleColumns(Integer Value) {
  FTitleColumns = Checked(Value, 0, INT32_MAX, u"The number of title columns");
}
void TKelPrint::SetFooterColumns(Integer Value) {
  FFooterColumns = Checked(Value, 0, INT32_MAX, u"The number of footer columns");
}
// Any value is stored: a negative space only means that no page ends early
// to keep a column or row whole.
void TKelPrint::SetHorzSpaceToBreak(Integer Value) { FHorzSpaceToBreak = Value; }
void TKelPrint::SetVertSpaceToBreak(Integer Value) { FVertSpaceToBreak = Value; }
void TKelPrint::SetPageColumns(Integer Value) {
  FPageColumns = Checked(Value, 1, kMaxPageColumns, u"The number of page columns");
}

// A zoom of nothing or less is kept as given: every cell then prints
// without size, so the report has no page and a print says that nothing
// was printed. Past the largest zoom the page bitmaps (the background is
// one) would take gigabytes.
void TKelPrint::SetPrintZoom(Integer Value) {
  if (Value > kMaxPrintZoom)
    throw EInvalidOperation(u"The print zoom in percent must be at most " + IntToStr(kMaxPrintZoom) + u", not " +
                            IntToStr(Value));
  FPrintZoom = Value;
  if (FKelGrid) FKelGrid->SetZoom(Value);
}

// ---- small entry points

Integer TKelPrint::ZoomValue(Integer Value) const {
  if (!FKelGrid) throw EInvalidOperation(u"No grid is linked to the print component");
  const Integer zoom = FKelGrid->GetPrintZoom();
  if (zoom == 100) return Value;
  return SaturateInt32(static_cast<int64_t>(static_cast<double>(zoom) * Value / 100));
}

Integer TKelPrint::Delta(double Value) {
  if (!(Value > 1.0)) return 1;
  return SaturateInt32(RoundHalfAway(Value));
}

double TKelPrint::Line_Scale(double Value) const {
  return FDirectToPrinter && Printing && Value > 4.0 ? Value / 4 : Value;
}

Integer TKelPrint::GetPageScreenHeight() {
  SettingPrinter();
  return SaturateInt32(RoundHalfAway(PrinterHeight() / ScalY()));
}

Integer TKelPrint::GetPageScreenWidth() {
  SettingPrinter();
  return SaturateInt32(RoundHalfAway(PrinterWidth() / ScalX()));
}

String TKelPrint::NewDocumentName() { return CreateGUIDString(); }

void TKelPrint::GetSettings() {
  TPrinter* printer = Printer();
  if (!PrinterExists()) throw EPrinter(u"There is no printer");
  // The printer the settings come from: the one chosen last (in the print
  // setting dialog, say), whose name a report keeps.
  FPrinterIndex = printer->GetPrinterIndex();
  const std::vector<String> names = printer->GetPrinters();
  if (FPrinterIndex >= 0 && static_cast<size_t>(FPrinterIndex) < names.size())
    FDevice = names[static_cast<size_t>(FPrinterIndex)];
  const TDeviceMode mode = printer->GetDeviceMode();
  FDeviceMode = mode;
  FpgSize = mode.PaperSize;
  const TSize physical = printer->GetPhysicalSize();
  const Integer dpi = printer->GetResolution();
  if (dpi > 0) {
    FpgWidth = SaturateInt32(RoundHalfAway(25.4 * physical.cx / dpi));
    FpgHeight = SaturateInt32(RoundHalfAway(25.4 * physical.cy / dpi));
  }
  FBin = mode.DefaultSource;
  FOrientation = mode.Orientation == 1 ? poPortrait : poLandscape;
}

void TKelPrint::SettingPrinter() {
  if (Printer()->GetPrinting() || !PrinterExists()) return;
  const Integer code = FOrientation == poPortrait ? 1 : 2;
  if (FpgSize == 256) {
    SetPrinterCustomPaper(FBin, code, static_cast<float>(FpgWidth), static_cast<float>(FpgHeight));
  } else {
    SetPrinterPaper(static_cast<SmallInt>(FpgSize), FBin, code);
  }
}

}  // namespace kelbox

namespace kelbox {

std::vector<uint8_t> TKelPrint::UpgradeRecord(const uint8_t* Data, size_t Size, Integer Version) {
  TKelPrint print(nullptr, false);
  TMemoryStream in;
  in.WriteBuffer(Data, static_cast<int64_t>(Size));
  in.SetPosition(0);
  print.SetVersion(Version);
  print.LoadFromStream(&in);
  TMemoryStream out;
  print.SaveToStream(&out);
  return {out.Memory(), out.Memory() + out.GetSize()};
}

namespace {
// A grid without a print component keeps the settings record of its file
// as bytes; an older record is rewritten at the current version through
// this component's own reader and writer.
[[maybe_unused]] const bool kUpgradeRegistered = [] {
  SetPrintSettingsUpgrade(TKelPrint::UpgradeRecord);
  return true;
}();
}  // namespace

}  // namespace kelbox
