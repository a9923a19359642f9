// The designer's print commands run from their menu items and buttons:
// the page-break lines, page set-up through the printer's dialog, fitting
// the sheet to the paper, the preview, and printing to a PDF read back by
// pdftotext.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <array>
#include <numeric>

#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "platform/controls/Forms.h"
#include "platform/printing/PageUnits.h"
#include "platform/printing/PrinterSetupDialog.h"
#include "platform/printing/Printers.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"
#include "print/PrintSetting.h"
#include "print/ReportObj.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"
#include "tests/common/PaperModes.h"
#include "tests/designer/DesignCommandsFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A designer printing to a PDF in the test's folder, on a 96 dpi screen.
class PrintCommands : public DesignCommandsFixture {
 protected:
  void SetUp() override {
    SetScreenPixelsPerInch(96, 96);
    auto* printer = new TPrinter(tpkNone);
    Pdf = Dir.filePath("sheet.pdf");
    printer->SetOutputFileName(Pdf.toStdU16String());
    delete SetPrinter(printer);
    DesignCommandsFixture::SetUp();
    P = D->GetKelPrint();
    P->SetShowProgress(false);
  }
  void TearDown() override {
    DesignCommandsFixture::TearDown();
    ProcessMessages();
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  void SetMargins(Integer L, Integer T, Integer R, Integer B) {
    TPageMargins m;
    m.Assign(P->GetPageMargins());
    m.SetLeft(L);
    m.SetTop(T);
    m.SetRight(R);
    m.SetBottom(B);
    P->SetPageMargins(&m);
  }
  Integer TotalWidth() const {
    Integer w = 0;
    for (Integer c = 0; c < G->GetCols(); ++c) w += G->GetColWidth(c);
    return w;
  }

  // The print setting dialog answered with OK.
  void ConfirmPrintDialog() {
    OnForm = [](TCustomForm* F) -> Integer {
      auto* dlg = dynamic_cast<TfrmPrintSetting*>(F);
      if (!dlg) return mrCancel;
      dlg->GetOkButton()->Click();
      return mrNone;
    };
  }
  // The text of a printed PDF as pdftotext lays it out.
  static QString PdfText(const QString& File) {
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", File, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  QString Pdf;
  TKelPrint* P = nullptr;
};

TEST_F(PrintCommands, ThePageLineButtonTogglesOnceAfterItsClickAndEveryMirrorFollows) {
  TInspector* page = D->GetInspForm()->GetGridInspector();
  page->AddProperty(u"ShowPagesLine", Variant(false), dtBoolean, nullptr, {}, nullptr, Variant(false), ssOpen);
  G->SetRows(60);
  G->SetCols(12);
  Click(u"btnPageLine");
  // Queued: the button's own click handling ends first.
  EXPECT_FALSE(G->GetShowPagesLine());
  QCoreApplication::processEvents();
  EXPECT_TRUE(G->GetShowPagesLine());
  EXPECT_TRUE(D->FindAction(u"menPageLine")->GetChecked());
  EXPECT_TRUE(D->FindAction(u"btnPageLine")->GetChecked());
  EXPECT_TRUE(page->GetPropValueByName(u"ShowPagesLine").AsBoolean());
  EXPECT_FALSE(D->GetUpdating());

  Click(u"menPageLine");
  EXPECT_FALSE(G->GetShowPagesLine());
  EXPECT_FALSE(D->FindAction(u"menPageLine")->GetChecked());
  EXPECT_FALSE(D->FindAction(u"btnPageLine")->GetChecked());
  EXPECT_FALSE(page->GetPropValueByName(u"ShowPagesLine").AsBoolean());
}

TEST_F(PrintCommands, PageSetUpTakesTheDialogsPaperAndMarginsToWholeMillimetres) {
  SetMargins(20, 20, 20, 20);
  int asked = 0;
  bool confirm = false;
  OnOther = [&](TModalRequest& R) -> Integer {
    auto* dlg = dynamic_cast<TKelPrinterSetupDialog*>(R.Dialog);
    if (R.Kind != mkPrinterSetupDialog || !dlg) return IDCANCEL;
    ++asked;
    // It opens on the report's margins, in hundredths of a millimetre.
    EXPECT_EQ(dlg->GetMargins().Left, 2000);
    TDeviceMode mode = dlg->GetDeviceMode();
    mode.PaperSize = 9;
    mode.PaperWidth = 2100;
    mode.PaperLength = 2970;
    mode.Orientation = 2;
    dlg->SetDeviceMode(mode);
    dlg->SetMargins(TRect{1250, 1350, 1049, 2050});
    return confirm ? IDOK : IDCANCEL;
  };
  Click(u"menPrintSetting");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(P->GetPageMargins()->GetLeft(), 20);
  EXPECT_FALSE(D->GetModified()) << "a cancelled set-up changes nothing";

  confirm = true;
  Click(u"menPrintSetting");
  const TPageMargins& m = *P->GetPageMargins();
  // Halves go to the even neighbour.
  EXPECT_EQ((std::array{m.GetLeft(), m.GetTop(), m.GetRight(), m.GetBottom()}), (std::array{12, 14, 10, 20}));
  EXPECT_EQ(P->GetPageSize(), 9);
  EXPECT_EQ(P->GetOrientation(), poLandscape);
  EXPECT_TRUE(D->GetModified());
}

// Without a system printer the page set-up works on the PDF file's paper,
// which Print then prints on.
TEST_F(PrintCommands, PageSetUpWithoutAPrinterSetsThePaperThePdfFilePrintsOn) {
  delete SetPrinter(new TPrinter(tpkNone));
  ASSERT_FALSE(PrinterExists());
  P->SetPageSize(9);
  P->SetOrientation(poPortrait);
  SetMargins(20, 20, 20, 20);
  int asked = 0;
  OnOther = [&](TModalRequest& R) -> Integer {
    auto* dlg = dynamic_cast<TKelPrinterSetupDialog*>(R.Dialog);
    if (R.Kind != mkPrinterSetupDialog || !dlg) return IDCANCEL;
    ++asked;
    // It opens on the report's paper and margins.
    EXPECT_EQ(dlg->GetDeviceMode().PaperSize, 9);
    EXPECT_EQ(dlg->GetDeviceMode().Orientation, 1);
    EXPECT_EQ(dlg->GetMargins().Left, 2000);
    dlg->SetDeviceMode(test::A5Across(dlg->GetDeviceMode()));
    dlg->SetMargins(TRect{1000, 1000, 1000, 1000});
    return IDOK;
  };
  Click(u"menPrintSetting");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Asked.empty()) << StringToUtf8(Asked.empty() ? String() : Asked[0]);
  EXPECT_EQ(P->GetPageSize(), 11);
  EXPECT_EQ(P->GetOrientation(), poLandscape);
  EXPECT_EQ(P->GetPageMargins()->GetLeft(), 10);
  EXPECT_TRUE(D->GetModified());

  const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
  if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's paper cannot be read";
  Fill(3, 2);
  const QString pdf = Dir.filePath("a5.pdf");
  SaveNames = {pdf.toStdU16String()};
  ConfirmPrintDialog();
  Click(u"menPrint");
  ASSERT_TRUE(P->GetJobError().empty()) << StringToUtf8(P->GetJobError());
  QProcess info;
  info.start(pdfinfo, {pdf});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  // A5 across: 210 x 148 mm, 595 x 420 points.
  EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+59[56](\\.\\d+)? x 4(19|20)(\\.\\d+)? pts")))
      << out.toStdString();
}

TEST_F(PrintCommands, FitToPaperWidensTheRightMarginOrNarrowsTheLastColumns) {
  ASSERT_EQ(G->GetPrintControl(), P);
  SetMargins(10, 10, 10, 10);
  const Integer L = XmmToPixel(10), R = XmmToPixel(10), T = YmmToPixel(10), B = YmmToPixel(10);
  const Integer W = P->GetPageScreenWidth(), H = P->GetPageScreenHeight();
  const Integer room = W - L - R;

  // 100 px narrower than the printable width: only the margins move.
  G->SetRows(5);
  G->SetCols(4);
  for (Integer c = 0; c < 4; ++c) G->SetColWidth(c, (room - 100) / 4);
  G->SetColWidth(3, room - 100 - 3 * ((room - 100) / 4));
  for (Integer r = 0; r < 5; ++r) G->SetRowHeight(r, 30);
  Current(0, 0);
  Click(u"menGetSizeFromPrinter");
  EXPECT_EQ(G->GetLeftMargin(), L);
  EXPECT_EQ(G->GetTopMargin(), T);
  EXPECT_EQ(G->GetRightMargin(), R + 100);
  EXPECT_EQ(G->GetBottomMargin(), H - 150 - T);
  EXPECT_EQ(TotalWidth(), room - 100);
  EXPECT_TRUE(D->GetModified());
  EXPECT_EQ(G->GetUpdateCount(), 0);

  // 30 px too wide: the last column gives them up; the rows are fitted too.
  Fresh();
  P = D->GetKelPrint();
  SetMargins(10, 10, 10, 10);
  G->SetRows(2);
  G->SetCols(3);
  G->SetColWidth(0, 100);
  G->SetColWidth(1, 100);
  G->SetColWidth(2, room + 30 - 200);
  G->SetRowHeight(0, 40);
  G->SetRowHeight(1, H - T - B);
  Click(u"menGetSizeFromPrinter");
  EXPECT_EQ(G->GetColWidth(2), room - 200);
  EXPECT_EQ(G->GetColWidth(0), 100);
  EXPECT_EQ(G->GetRightMargin(), R);
  EXPECT_EQ(G->GetRowHeight(1), H - T - B - 40);
  EXPECT_EQ(G->GetRowHeight(0), 40);
  EXPECT_EQ(G->GetBottomMargin(), B);
  EXPECT_TRUE(D->GetModified()) << "fitting marks the work even without a current cell";
}

TEST_F(PrintCommands, FitToPaperRefusesAnotherGridTypeOrAPageWithoutRoom) {
  G->SetRows(3);
  G->SetCols(3);
  G->SetGridType(gtExcel);
  Click(u"menGetSizeFromPrinter");
  G->SetGridType(gtInvoice);
  // 220 mm of margins on paper 210 mm wide.
  SetMargins(110, 10, 110, 10);
  const Integer left = G->GetLeftMargin();
  Click(u"menGetSizeFromPrinter");
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[0], u"The GridType property must be gtInvoice.");
  EXPECT_EQ(Asked[1], SPrintableAreaSmall);
  EXPECT_EQ(G->GetLeftMargin(), left);
  EXPECT_FALSE(D->GetModified());
}

// A print control that is not the print component.
struct OtherPrintControl : IGridPrintControl {
  void SetVersion(Integer) override {}
  void LoadFromStream(TStream*) override {}
  void SaveToStream(TStream*) override {}
  void PrintControlReleased(TCustomKelGrid*) override {}
  void GetPagesRect(std::vector<TRect>&) override {}
};

TEST_F(PrintCommands, FitToPaperWithAnotherKindOfPrintControlIsAnInvalidCast) {
  G->SetRows(3);
  G->SetCols(3);
  SetMargins(10, 10, 10, 10);
  const Integer right = G->GetRightMargin();
  OtherPrintControl other;
  G->SetPrintControl(&other);
  EXPECT_THROW(Click(u"menGetSizeFromPrinter"), EInvalidCast);
  EXPECT_EQ(G->GetRightMargin(), right);
  EXPECT_FALSE(D->GetModified());
  EXPECT_TRUE(Asked.empty());
  G->SetPrintControl(nullptr);
  Click(u"menGetSizeFromPrinter");
  EXPECT_EQ(G->GetRightMargin(), right) << "without a print control the command ends quietly";
  EXPECT_TRUE(Asked.empty());
}

TEST_F(PrintCommands, PreviewShowsTheReportAndPrintWritesTheSheetToThePdf) {
  for (const char* tool : {"pdftotext"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " (poppler-utils) is not installed: the printed PDF cannot be read back";
  Fill(6, 3);
  G->SetColWidth(1, 140);
  G->Cells(2, 1)->SetText(u"Designer total");
  P->SetModalPreview(true);
  int previews = 0;
  OnForm = [&](TCustomForm* F) -> Integer {
    if (F && F->ClassName() == u"TfrmKelPreview") ++previews;
    return mrCancel;
  };
  Click(u"btnPrint");
  Click(u"menPreview");
  EXPECT_EQ(previews, 2);

  Click(u"menPrint");
  ASSERT_TRUE(P->GetJobError().empty()) << StringToUtf8(P->GetJobError());
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", Pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("Designer total")) << text.toStdString();
  EXPECT_TRUE(text.contains("5,2")) << text.toStdString();
}

// Print on a machine without a printer opens the print setting dialog on
// its PDF file; named, the report is written there. A print that cannot
// be done says why.
TEST_F(PrintCommands, WithoutAPrinterPrintOffersAPdfFileAndAFailedPrintSaysWhy) {
  for (const char* tool : {"pdftotext"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " (poppler-utils) is not installed: the printed PDF cannot be read back";
  delete SetPrinter(new TPrinter(tpkNone));
  Fill(4, 2);
  G->SetColWidth(1, 140);
  G->Cells(1, 1)->SetText(u"No printer here");
  // The dialog cancelled: nothing printed, nothing asked.
  String offered;
  const int formsBefore = Forms;
  OnForm = [&](TCustomForm* F) -> Integer {
    auto* dlg = dynamic_cast<TfrmPrintSetting*>(F);
    if (!dlg) return mrCancel;
    offered = dlg->GetPrinterCombo()->GetText();
    return mrCancel;
  };
  Click(u"menPrint");
  EXPECT_EQ(Forms, formsBefore + 1);
  EXPECT_EQ(offered, SPrintToPdfFile);
  EXPECT_TRUE(Asked.empty());
  // Confirmed: the file is named and the report written into it.
  const QString pdf = Dir.filePath("no-printer.pdf");
  SaveNames = {pdf.toStdU16String()};
  ConfirmPrintDialog();
  Click(u"menPrint");
  EXPECT_TRUE(Asked.empty()) << StringToUtf8(Asked.empty() ? String() : Asked[0]);
  EXPECT_TRUE(PdfText(pdf).contains("No printer here"));

  // A file that cannot be written: the job's error, naming it, is shown.
  const QString bad = Dir.filePath("missing-folder/out.pdf");
  Printer()->SetOutputFileName(bad.toStdU16String());
  Click(u"menPrint");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_NE(Asked[0].find(u"out.pdf"), String::npos) << StringToUtf8(Asked[0]);
  EXPECT_EQ(Asked[0], P->GetJobError());
}

// Printing to the "PDF file" printer asks for the file at every job,
// offering the last one, and asks before replacing a file; a file the
// program named is printed into without a question.
TEST_F(PrintCommands, EveryPrintToAPdfFileAsksForTheFile) {
  for (const char* tool : {"pdftotext"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " (poppler-utils) is not installed: the printed PDF cannot be read back";
  delete SetPrinter(new TPrinter(tpkNone));
  Fill(4, 2);
  G->SetColWidth(1, 140);
  auto print = [&](const char16_t* Text) {
    G->Cells(1, 1)->SetText(Text);
    Click(u"menPrint");
  };
  // The first print names the file in the print dialog, once.
  const QString first = Dir.filePath("first.pdf"), second = Dir.filePath("second.pdf");
  SaveNames = {first.toStdU16String()};
  ConfirmPrintDialog();
  print(u"First job");
  EXPECT_EQ(FileDialogs, 1);
  EXPECT_TRUE(PdfText(first).contains("First job"));

  // The second asks again, offering the first file; another name leaves
  // the first file as it was.
  SaveNames = {second.toStdU16String()};
  print(u"Second job");
  ASSERT_EQ(FileDialogs, 2);
  EXPECT_EQ(Offered.back(), first.toStdU16String());
  EXPECT_TRUE(PdfText(second).contains("Second job"));
  EXPECT_TRUE(PdfText(first).contains("First job"));

  // The same name again: replacing it is asked; No keeps the file and the
  // dialog asks anew (given nothing, nothing is printed and nothing said).
  SaveNames = {first.toStdU16String()};
  Answers = {IDNO};
  print(u"Third job");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], Format(SFileAlreadyExist, {first.toStdU16String()}));
  EXPECT_EQ(FileDialogs, 4);
  EXPECT_TRUE(PdfText(first).contains("First job"));
  EXPECT_TRUE(P->GetJobError().empty());
  // Yes replaces it.
  SaveNames = {first.toStdU16String()};
  Answers = {IDYES};
  print(u"Fourth job");
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_TRUE(PdfText(first).contains("Fourth job"));
  EXPECT_EQ(Forms, 1) << "the print dialog shows only while there is no printer";

  // A file the program names is printed into at every job without asking.
  const QString named = Dir.filePath("named.pdf");
  Printer()->SetOutputFileName(named.toStdU16String());
  const int dialogs = FileDialogs;
  print(u"Named once");
  print(u"Named twice");
  EXPECT_EQ(FileDialogs, dialogs);
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_TRUE(PdfText(named).contains("Named twice"));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
