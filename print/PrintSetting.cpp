#include "print/PrintSetting.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "print/PageRanges.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

template <class T>
T* PutControl(TWinControl* Parent, Integer Left, Integer Top, Integer Width, Integer Height) {
  auto* c = new T(Parent);
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

TLabel* PutLabel(TWinControl* Parent, Integer Left, Integer Top, Integer Width, const String& Caption) {
  auto* l = PutControl<TLabel>(Parent, Left, Top, Width, 16);
  l->SetCaption(Caption);
  return l;
}

// Sheet size and the step between sheets of a stack in the picture.
constexpr Integer kSheetW = 18, kSheetH = 24, kStackStep = 4;

// The list of printers: each name beside a printer's picture, 18 x 16.
class TPrinterCombo : public TComboBox {
 public:
  using TComboBox::TComboBox;

 protected:
  void SyncWidget() override {
    TComboBox::SyncWidget();
    auto* c = qobject_cast<QComboBox*>(GetWidget());
    if (!c) return;
    c->setIconSize(QSize(18, 16));
    const QIcon icon(PrinterPicture());
    for (int i = 0; i < c->count(); ++i) c->setItemIcon(i, icon);
  }

 private:
  // A sheet standing out of a printer with its paper tray.
  static QPixmap PrinterPicture() {
    QPixmap picture(18, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 7, 6);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(1, 6, 15, 6);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawRect(3, 12, 11, 2);
    p.setPen(QColor(0x00, 0x80, 0x00));
    p.drawPoint(13, 8);
    return picture;
  }
};

}  // namespace

// ---- the collate picture

void TCollatePicture::SetCollated(Boolean Value) {
  if (Value == FCollated) return;
  FCollated = Value;
  Invalidate();
}

String TCollatePicture::SheetsDrawn() const { return FCollated ? u"123 123" : u"11 22 33"; }

void TCollatePicture::Paint() {
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, GetWidth(), GetHeight()});
  c->GetPen()->SetColor(clBlack);
  // Each stack is drawn back to front, so its top sheet is the last page
  // of the stack and overlaps the others.
  Integer x = 4;
  const String sheets = SheetsDrawn();
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i] == u' ') {
      x += kSheetW;
      continue;
    }
    const Integer inStack = [&] {
      Integer n = 0;
      for (size_t j = i; j > 0 && sheets[j - 1] != u' '; --j) ++n;
      return n;
    }();
    const Integer left = x + inStack * kStackStep, top = 4 + inStack * kStackStep;
    c->GetBrush()->SetColor(clWhite);
    c->Rectangle(left, top, left + kSheetW, top + kSheetH);
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(left + 5, top + 5, String(1, sheets[i]));
    c->GetBrush()->SetStyle(bsSolid);
    if (i + 1 == sheets.size() || sheets[i + 1] == u' ') x = left + kSheetW - (inStack * kStackStep);
  }
}

// ---- the PDF file's name

Boolean AskPdfFileName(TComponent* Owner, const String& Offered, String& Name) {
  TKelSaveDialog dlg(Owner);
  dlg.SetFilter(SPdfFileFilter);
  dlg.SetDefaultExt(u"pdf");
  // The question about a file that exists is asked here rather than by the
  // system's dialog, so that it is the same however the name is given.
  dlg.SetOptions(dlg.GetOptions() & ~OpenOpt(ofOverwritePrompt));
  dlg.SetOnCanClose([&dlg](TObject*, bool& CanClose) {
    const String name = dlg.GetFileName();
    if (FileExists(name) &&
        Application->MessageBox(Format(SFileAlreadyExist, {name}), SPrintCaption, MB_YESNO | MB_ICONWARNING) != IDYES)
      CanClose = false;
  });
  dlg.SetFileName(Offered);
  if (!dlg.Execute() || dlg.GetFileName().empty()) return false;
  Name = dlg.GetFileName();
  return true;
}

Boolean AskJobFile() {
  TPrinter* printer = Printer();
  if (printer->GetPrinting() || !printer->TakeFileQuestion()) return true;
  String name;
  if (!AskPdfFileName(nullptr, printer->GetOutputFileName(), name)) return false;
  printer->SetUserOutputFile(name, false);
  return true;
}

// ---- the dialog

TfrmPrintSetting::TfrmPrintSetting(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  SetPosition(Screen && Screen->GetMonitorCount() == 1 ? poDesktopCenter : poScreenCenter);
  SetClientWidth(430);
  SetClientHeight(330);
  SetCaption(SPrintCaption);
  TFont* font = GetFont();
  font->SetName(SPrintFormFontName);
  font->SetSize(StrToIntDef(SPrintFormFontSize, 8));
  font->SetCharset(String(SPrintFormFontName) == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);

  // The printer.
  PutControl<TBevel>(this, 8, 8, 414, 62);
  PutLabel(this, 16, 12, 100, SPrinter);
  PutLabel(this, 16, 38, 40, SName);
  CB1 = PutControl<TPrinterCombo>(this, 60, 34, 250, 22);
  PropButton = PutControl<TButton>(this, 320, 33, 90, 25);
  PropButton->SetCaption(SPrinterProperty);
  PropButton->SetOnClick([this](TObject*) { PropertiesDlg(); });
  TPrinter* printer = Printer();
  for (const String& name : printer->GetPrinters()) CB1->GetItems()->Add(name);
  CB1->GetItems()->Add(SPrintToPdfFile);
  OldIndex = printer->GetPrinterIndex();
  FOldMode = printer->GetDeviceMode();
  FOldOutput = printer->GetOutputFileName();
  FOldAsks = printer->GetAsksForFile();
  // A printer that writes a file, or none to choose: the PDF file.
  FChosen = !FOldOutput.empty() || OldIndex < 0 ? PdfIndex() : OldIndex;
  CB1->SetItemIndex(FChosen);
  CB1->SetOnChange([this](TObject*) { SetPrinter(CB1->GetItemIndex()); });

  // The pages.
  PutControl<TBevel>(this, 8, 78, 230, 160);
  PutLabel(this, 16, 82, 100, SPages);
  RB1 = PutControl<TRadioButton>(this, 16, 104, 200, 20);
  RB1->SetCaption(SAllPage);
  RB2 = PutControl<TRadioButton>(this, 16, 128, 200, 20);
  RB2->SetCaption(SCurrentPage);
  RB3 = PutControl<TRadioButton>(this, 16, 152, 64, 20);
  RB3->SetCaption(SNumbers);
  E2 = PutControl<TEdit>(this, 82, 151, 146, 21);
  auto* example = PutLabel(this, 16, 180, 214, SNumbersExample);
  example->SetHeight(48);
  // The example is longer than the page group is wide.
  example->SetWordWrap(true);
  RB1->SetChecked(true);
  // Typing a range chooses it; choosing it leads to the text.
  E2->SetOnEnter([this](TObject*) { RB3->SetChecked(true); });
  RB3->SetOnClick([this](TObject*) {
    if (!FCreating && E2->CanFocus()) E2->SetFocus();
  });

  // The copies.
  PutControl<TBevel>(this, 246, 78, 176, 160);
  PutLabel(this, 254, 82, 100, SCopies);
  PutLabel(this, 254, 106, 80, SNumberOfCopies);
  E1 = PutControl<TEdit>(this, 336, 103, 50, 21);
  UpDown1 = PutControl<TUpDown>(this, 386, 103, 16, 21);
  UpDown1->SetMin(1);
  UpDown1->SetMax(9999);
  UpDown1->SetAssociate(E1);
  UpDown1->SetPosition(1);
  E1->SetText(u"1");
  PB1 = PutControl<TCollatePicture>(this, 254, 134, 100, 60);
  CollateCB = PutControl<TCheckBox>(this, 360, 170, 18, 18);
  CollateCB->SetChecked(true);
  CollateCB->SetOnClick([this](TObject*) { CollateCBClick(); });
  Label3 = PutLabel(this, 380, 171, 36, SCollate);
  // The label is part of the check box: a click (or a double click) on it
  // ticks the box.
  Label3->SetOnClick([this](TObject*) { CollateCB->SetChecked(!CollateCB->GetChecked()); });
  Label3->SetOnDblClick([this](TObject*) { CollateCB->SetChecked(!CollateCB->GetChecked()); });

  // All, odd or even pages.
  auto* printLabel = PutLabel(this, 16, 252, 40, SPrint);
  CB2 = PutControl<TComboBox>(this, 0, 248, 120, 22);
  for (const char16_t* item : {SPrintAllPages, SPrintOddPages, SPrintEvenPages}) CB2->GetItems()->Add(item);
  CB2->SetItemIndex(0);
  CB2->SetLeft(printLabel->GetLeft() + printLabel->GetWidth() + 11);

  Button1 = PutControl<TButton>(this, 250, 292, 80, 25);
  Button1->SetCaption(SOK);
  Button1->SetDefault(true);
  Button1->SetModalResult(mrOk);
  Button2 = PutControl<TButton>(this, 340, 292, 80, 25);
  Button2->SetCaption(SCancel);
  Button2->SetCancel(true);
  Button2->SetModalResult(mrCancel);
  CollateCBClick();
  SetOnShow([this](TObject*) { FCreating = false; });
}

Integer TfrmPrintSetting::ShowModal() {
  const Integer result = TForm::ShowModal();
  if (result != mrOk) {
    // Back to the printer of before, with the settings it had then (not
    // merely its defaults) and its output: leaving without OK changes
    // nothing.
    TPrinter* printer = Printer();
    if (FOldAsks) printer->SetUserOutputFile(FOldOutput, false);
    else printer->SetOutputFileName(FOldOutput);
    if (OldIndex >= 0 && printer->GetPrinterIndex() != OldIndex) printer->SetPrinterIndex(OldIndex);
    TDeviceMode mode = FOldMode;
    mode.Fields = TDeviceMode::dmOrientation | TDeviceMode::dmPaperSize | TDeviceMode::dmPaperLength |
                  TDeviceMode::dmPaperWidth | TDeviceMode::dmCopies | TDeviceMode::dmCollate;
    printer->SetDeviceMode(mode);
    FChosen = !FOldOutput.empty() || OldIndex < 0 ? PdfIndex() : OldIndex;
    CB1->SetItemIndex(FChosen);
  }
  return result;
}

Integer TfrmPrintSetting::PdfIndex() const { return static_cast<Integer>(Printer()->GetPrinters().size()); }

void TfrmPrintSetting::SetPrinter(Integer Index) {
  TPrinter* printer = Printer();
  if (Index < 0 || Index > PdfIndex()) return;
  if (Index == PdfIndex()) {
    // The file is named when it is chosen; without a name the choice goes
    // back to what it was.
    if (!ChoosePdfFile()) CB1->SetItemIndex(FChosen);
    else FChosen = Index;
    return;
  }
  printer->SetOutputFileName(String());
  printer->SetPrinterIndex(Index);
  FChosen = Index;
}

Boolean TfrmPrintSetting::ChoosePdfFile() {
  const String current = Printer()->GetOutputFileName();
  String name;
  if (!AskPdfFileName(this, !current.empty() ? current : FOldOutput, name)) return false;
  // The paper stays as it is: a file has none of its own. Named here, the
  // job this dialog leads to does not ask again; later jobs do.
  Printer()->SetUserOutputFile(name, true);
  return true;
}

Boolean TfrmPrintSetting::PropertiesDlg() {
  TPrinter* printer = Printer();
  if (printer->GetPrinters().empty() && printer->GetOutputFileName().empty()) return false;
  if (const TModalHook& hook = GetModalHook()) {
    TModalRequest r;
    r.Kind = mkPrintDialog;
    r.Caption = CB1->GetText();
    r.Dialog = this;
    return hook(r) == IDOK;
  }
  if (NoDisplayToAsk()) return false;
  // The dialog works on a Qt printer of the same name and paper; only
  // what it confirms is given to the printer.
  const TDeviceMode mode = printer->GetDeviceMode();
  QPrinter q(QPrinter::HighResolution);
  const std::vector<String> names = printer->GetPrinters();
  const Integer index = printer->GetPrinterIndex();
  if (index >= 0 && static_cast<size_t>(index) < names.size())
    q.setPrinterName(QString::fromStdU16String(names[static_cast<size_t>(index)]));
  q.setPageSize(QPageSize(QSizeF(mode.PaperWidth / 10.0, mode.PaperLength / 10.0), QPageSize::Millimeter));
  q.setPageOrientation(mode.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPageSetupDialog dlg(&q, HandleAllocated() ? GetWindowWidget(GetHandle()) : nullptr);
  if (dlg.exec() != QDialog::Accepted) return false;
  const QPageLayout layout = q.pageLayout();
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  TDeviceMode chosen = mode;
  // A size of its own is matched to the standard paper it is, if any.
  chosen.Fields =
      TDeviceMode::dmPaperSize | TDeviceMode::dmPaperWidth | TDeviceMode::dmPaperLength | TDeviceMode::dmOrientation;
  chosen.PaperSize = 256;
  chosen.PaperWidth = static_cast<SmallInt>(std::lround(mm.width() * 10));
  chosen.PaperLength = static_cast<SmallInt>(std::lround(mm.height() * 10));
  chosen.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
  printer->SetDeviceMode(chosen);
  return true;
}

void TfrmPrintSetting::CollateCBClick() { PB1->SetCollated(CollateCB->GetChecked()); }

void TfrmPrintSetting::LoadFrom(const TKelPrint* Report) {
  const String& range = Report->GetPageNumbers();
  if (range.empty()) {
    RB1->SetChecked(true);
  } else {
    RB3->SetChecked(true);
    E2->SetText(range);
  }
  UpDown1->SetPosition(std::max(Report->GetCopies(), 1));
  CollateCB->SetChecked(Report->GetCollate());
  CB2->SetItemIndex(static_cast<Integer>(Report->GetPrintPages()));
}

String TfrmPrintSetting::PageNumbers(Integer CurrentPage) const {
  if (RB2->GetChecked()) return IntToStr(CurrentPage);
  if (RB3->GetChecked()) return E2->GetText();
  return String();
}

void TfrmPrintSetting::ApplyTo(TKelPrint* Report, Integer CurrentPage) const {
  const String range = PageNumbers(CurrentPage);
  const TPageRanges check(range);
  (void)check;
  Report->SetPageNumbers(range);
  Report->SetCopies(std::max(StrToIntDef(E1->GetText(), 1), 1));
  Report->SetCollate(CollateCB->GetChecked());
  const Integer which = CB2->GetItemIndex();
  Report->SetPrintPages(which == 1 ? pgOdd : which == 2 ? pgEven : pgAll);
}

bool TfrmPrintSetting::CloseQuery() {
  if (GetModalResult() == mrOk && CB1->GetItemIndex() == PdfIndex() && Printer()->GetOutputFileName().empty() &&
      !ChoosePdfFile()) {
    SetModalResult(mrNone);
    return false;
  }
  if (GetModalResult() == mrOk && RB3->GetChecked()) {
    try {
      const TPageRanges check(E2->GetText());
      (void)check;
    } catch (const EConvertError& e) {
      Application->MessageBox(e.Message(), SPrintCaption, MB_OK | MB_ICONWARNING);
      SetModalResult(mrNone);
      return false;
    }
  }
  return TForm::CloseQuery();
}

void GiveReportPaper(TKelPrint* Report) {
  TPrinter* printer = Printer();
  if (printer->HasDevice() || printer->GetPrinting()) {
    Report->SettingPrinter();
    return;
  }
  TDeviceMode mode;
  mode.Fields = TDeviceMode::dmPaperSize | TDeviceMode::dmOrientation | TDeviceMode::dmDefaultSource;
  mode.PaperSize = static_cast<SmallInt>(Report->GetPageSize());
  if (Report->GetPageSize() == 256) {
    mode.Fields |= TDeviceMode::dmPaperWidth | TDeviceMode::dmPaperLength;
    mode.PaperWidth = static_cast<SmallInt>(std::min(Report->GetPageWidth() * 10, 32767));
    mode.PaperLength = static_cast<SmallInt>(std::min(Report->GetPageHeight() * 10, 32767));
  }
  mode.Orientation = Report->GetOrientation() == poPortrait ? 1 : 2;
  mode.DefaultSource = Report->GetBin();
  printer->SetDeviceMode(mode);
}

Boolean ShowPrintSetting(TKelPrint* Report, Integer CurrentPage) {
  // The dialog opens on the report's paper; what the printer's own dialog
  // changes comes back into the report only with OK.
  GiveReportPaper(Report);
  TfrmPrintSetting dlg(nullptr);
  dlg.LoadFrom(Report);
  if (dlg.ShowModal() != mrOk) return false;
  dlg.ApplyTo(Report, CurrentPage);
  if (Printer()->HasDevice()) Report->GetSettings();
  return true;
}

}  // namespace kelbox
