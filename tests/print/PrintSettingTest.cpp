// The print setting dialog driven as a person would, through the modal
// hook: what it opens on, OK taking the choices (and what the printer's own
// settings dialog changed) into the report, and every other way out
// putting back the printer that was chosen before.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

#include "platform/controls/MessageBoxHook.h"
#include "platform/printing/Printers.h"
#include "platform/printing/StandInPrinters.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"
#include "print/PrintSetting.h"
#include "resources/ResourceStrings.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr SmallInt kA3 = 8, kA4 = 9, kA5 = 11;

class PrintSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    auto* printer = new TPrinter;
    SetStandInPrinters(printer, {u"Office", u"Plotter", u"Desk"});
    delete SetPrinter(printer);
    report = std::make_unique<TKelPrint>(nullptr);
  }
  void TearDown() override {
    report.reset();
    ProcessMessages();
    delete SetPrinter(nullptr);
  }
  // Runs the dialog for the report with Person answering it; the printer's
  // own settings dialog is answered by Properties (IDOK confirms).
  Boolean Run(
      std::function<Integer(TfrmPrintSetting&)> Person, std::function<Integer()> Properties = [] { return IDCANCEL; }) {
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind == mkPrintDialog) return Properties();
      if (R.Kind == mkMessageBox) {
        messages.push_back(R.Text);
        return IDOK;
      }
      if (R.Kind == mkSaveDialog) {
        ++fileDialogs;
        if (pdfName.empty()) return IDCANCEL;
        R.FileNames = {pdfName};
        return IDOK;
      }
      EXPECT_EQ(R.Kind, mkModalForm);
      auto* dlg = dynamic_cast<TfrmPrintSetting*>(R.Form);
      if (!dlg) return mrCancel;
      return Person(*dlg);
    });
    return ShowPrintSetting(report.get(), 4);
  }
  // Picks a printer in the list as a click in it would.
  static void ChoosePrinter(TfrmPrintSetting& Dlg, int Index) {
    auto* combo = qobject_cast<QComboBox*>(Dlg.GetPrinterCombo()->GetWidget());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(Index);
  }
  static void SetPaper(SmallInt Size, SmallInt Orientation) {
    TDeviceMode m;
    m.Fields = TDeviceMode::dmPaperSize | TDeviceMode::dmOrientation;
    m.PaperSize = Size;
    m.Orientation = Orientation;
    Printer()->SetDeviceMode(m);
  }
  String Path(const char* Name) const { return (dir.path() + "/" + Name).toStdU16String(); }
  QTemporaryDir dir;
  std::unique_ptr<TKelPrint> report;
  std::vector<String> messages;
  // What the save dialog answers (empty: it is cancelled), and how often
  // it was asked.
  String pdfName;
  int fileDialogs = 0;
};

TEST_F(PrintSetting, OpensOnThePrinterAndTheReportsChoices) {
  Printer()->SetPrinterIndex(2);
  report->SetPageNumbers(u"3-5");
  report->SetCopies(0);
  report->SetCollate(false);
  report->SetPrintPages(pgOdd);
  Run([](TfrmPrintSetting& D) -> Integer {
    EXPECT_EQ(D.GetCaption(), SPrintCaption);
    EXPECT_EQ(D.GetPrinterCombo()->GetItems()->GetCount(), 4);
    EXPECT_EQ(D.GetPrinterCombo()->GetItems()->Get(3), SPrintToPdfFile);
    EXPECT_EQ(D.GetPrinterCombo()->GetText(), u"Desk");
    // Each printer shows beside a printer's picture.
    auto* list = qobject_cast<QComboBox*>(D.GetPrinterCombo()->GetWidget());
    EXPECT_NE(list, nullptr);
    for (int i = 0; list && i < list->count(); ++i) EXPECT_FALSE(list->itemIcon(i).isNull()) << i;
    EXPECT_EQ(D.GetOldIndex(), 2);
    EXPECT_TRUE(D.GetRangePages()->GetChecked());
    EXPECT_FALSE(D.GetAllPages()->GetChecked());
    EXPECT_EQ(D.GetRangeEdit()->GetText(), u"3-5");
    EXPECT_EQ(D.GetCopiesEdit()->GetText(), u"1");
    EXPECT_FALSE(D.GetCollateCheck()->GetChecked());
    EXPECT_EQ(D.GetWhichPages()->GetText(), SPrintOddPages);
    // The picture follows the check box, which its label ticks too.
    EXPECT_EQ(D.GetCollatePicture()->SheetsDrawn(), u"11 22 33");
    EXPECT_NE(D.GetCollateLabel()->GetWidget(), nullptr);
    QTest::mouseClick(D.GetCollateLabel()->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(D.GetCollateCheck()->GetChecked());
    EXPECT_EQ(D.GetCollatePicture()->SheetsDrawn(), u"123 123");
    // The range's example is wider than the page group: it wraps there,
    // all of it inside its box.
    TLabel* example = nullptr;
    for (Integer i = 0; i < D.GetComponentCount(); ++i)
      if (auto* l = dynamic_cast<TLabel*>(D.GetComponents(i)); l && l->GetCaption() == SNumbersExample) example = l;
    EXPECT_NE(example, nullptr);
    if (auto* w = example ? qobject_cast<QLabel*>(example->GetWidget()) : nullptr) {
      EXPECT_GT(w->fontMetrics().horizontalAdvance(w->text()), example->GetWidth());
      EXPECT_LE(w->heightForWidth(example->GetWidth()), example->GetHeight());
      EXPECT_TRUE(w->wordWrap());
    }
    // The current page chooses the page the caller shows.
    D.GetCurrentPage()->SetChecked(true);
    EXPECT_FALSE(D.GetRangePages()->GetChecked());
    EXPECT_EQ(D.PageNumbers(4), u"4");
    return mrCancel;
  });
}

TEST_F(PrintSetting, OkTakesTheChoicesAndThePrintersSettingsIntoTheReport) {
  report->SetPageSize(kA4);
  report->SetOrientation(poPortrait);
  Integer indexWhileProperties = -1;
  const Boolean ok = Run(
      [&](TfrmPrintSetting& D) {
        ChoosePrinter(D, 1);
        EXPECT_EQ(Printer()->GetPrinterIndex(), 1) << "a chosen printer takes effect at once";
        // The printer's own dialog takes the focus: the printer chosen
        // stays, and what that dialog confirmed is kept.
        D.GetPropButton()->Click();
        EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
        D.GetRangePages()->SetChecked(true);
        D.GetRangeEdit()->SetText(u"2, 5-");
        D.GetCopiesEdit()->SetText(u"3");
        D.GetCollateCheck()->SetChecked(false);
        D.GetWhichPages()->SetItemIndex(2);
        D.GetOkButton()->Click();
        return mrNone;
      },
      [&] {
        indexWhileProperties = Printer()->GetPrinterIndex();
        SetPaper(kA3, 2);
        return IDOK;
      });
  EXPECT_TRUE(ok);
  EXPECT_EQ(indexWhileProperties, 1);
  EXPECT_EQ(report->GetPageNumbers(), u"2, 5-");
  EXPECT_EQ(report->GetCopies(), 3);
  EXPECT_FALSE(report->GetCollate());
  EXPECT_EQ(report->GetPrintPages(), pgEven);
  EXPECT_EQ(report->GetPageSize(), kA3);
  EXPECT_EQ(report->GetOrientation(), poLandscape);
  EXPECT_EQ(report->GetDevice(), u"Plotter");
  EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(PrintSetting, LeavingWithoutOkPutsBackThePrinterAndItsSettings) {
  // The report's paper is given to the printer when the dialog opens; a
  // cancel leaves it so, not at the other printer's defaults.
  report->SetPageSize(kA5);
  report->SetCopies(2);
  const struct {
    const char* Name;
    Integer Answer;
    const char16_t* Range;
  } cases[] = {
      {"Cancel", mrCancel, u"1"},
      {"closed by the window's frame", mrNone, u"1"},
      // OK with a range that does not read is refused and says why.
      {"OK with a range that does not read", mrOk, u"1,x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    messages.clear();
    const Boolean ok = Run(
        [&](TfrmPrintSetting& D) {
          ChoosePrinter(D, 2);
          D.GetPropButton()->Click();
          D.GetRangePages()->SetChecked(true);
          D.GetRangeEdit()->SetText(c.Range);
          D.GetCopiesEdit()->SetText(u"7");
          return c.Answer;
        },
        [] {
          SetPaper(kA3, 2);
          return IDOK;
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Printer()->GetPrinterIndex(), 0);
    EXPECT_EQ(Printer()->GetDeviceMode().PaperSize, kA5);
    EXPECT_EQ(Printer()->GetDeviceMode().Orientation, 1);
    EXPECT_EQ(report->GetCopies(), 2);
    EXPECT_EQ(report->GetPageNumbers(), u"");
    EXPECT_EQ(report->GetPageSize(), kA5);
    if (c.Answer == mrOk) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(u"1,x"), String::npos);
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

// The PDF file among the printers: chosen, it asks for the file's name and
// the report prints into it on its own paper; a name not given keeps the
// printer chosen before, and leaving the dialog puts back the printer.
TEST_F(PrintSetting, APdfFileIsAPrinterTheUserNames) {
  report->SetPageSize(kA5);
  report->SetOrientation(poLandscape);
  Printer()->SetPrinterIndex(1);
  // No name given: the choice goes back to the printer.
  Run([&](TfrmPrintSetting& D) {
    ChoosePrinter(D, D.PdfIndex());
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(D.GetPrinterCombo()->GetText(), u"Plotter");
    EXPECT_TRUE(Printer()->GetOutputFileName().empty());
    return mrCancel;
  });
  // Named, then the dialog cancelled: the printer is as it was.
  pdfName = Path("report.pdf");
  Run([&](TfrmPrintSetting& D) {
    ChoosePrinter(D, D.PdfIndex());
    EXPECT_EQ(Printer()->GetOutputFileName(), pdfName);
    return mrCancel;
  });
  EXPECT_TRUE(Printer()->GetOutputFileName().empty());
  EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
  // Named and confirmed: the report prints into the file on its paper.
  ASSERT_TRUE(Run([&](TfrmPrintSetting& D) {
    ChoosePrinter(D, D.PdfIndex());
    D.GetOkButton()->Click();
    return mrNone;
  }));
  EXPECT_EQ(Printer()->GetOutputFileName(), pdfName);
  EXPECT_EQ(report->GetPageSize(), kA5);
  EXPECT_EQ(report->GetOrientation(), poLandscape);
  // The next time the dialog opens on the file.
  Run([&](TfrmPrintSetting& D) {
    EXPECT_EQ(D.GetPrinterCombo()->GetItemIndex(), D.PdfIndex());
    return mrCancel;
  });
  EXPECT_TRUE(messages.empty());
}

// Without any printer the PDF file is the one choice: OK asks for its name
// (and does not close without one), and the report then prints into it on
// its own paper, read back by pdfinfo.
TEST_F(PrintSetting, WithoutAPrinterTheReportPrintsToAPdfFileOnItsPaper) {
  report.reset();
  delete SetPrinter(new TPrinter(tpkNone));
  TKelGrid grid;
  grid.SetRows(3);
  grid.SetCols(2);
  grid.Cells(1, 1)->SetText(u"Printed without a printer");
  report = std::make_unique<TKelPrint>(nullptr);
  report->SetKelGrid(&grid);
  report->SetShowProgress(false);
  report->SetPageSize(kA5);
  report->SetOrientation(poLandscape);
  // OK without a name given: the dialog does not close on the file.
  EXPECT_FALSE(Run([&](TfrmPrintSetting& D) {
    EXPECT_EQ(D.GetPrinterCombo()->GetItems()->GetCount(), 1);
    EXPECT_EQ(D.GetPrinterCombo()->GetText(), SPrintToPdfFile);
    return mrOk;
  }));
  EXPECT_EQ(fileDialogs, 1);
  EXPECT_TRUE(Printer()->GetOutputFileName().empty());
  pdfName = Path("no-printer.pdf");
  ASSERT_TRUE(Run([&](TfrmPrintSetting&) { return mrOk; }));
  EXPECT_EQ(fileDialogs, 2);
  report->PrintReport();
  ASSERT_TRUE(report->GetJobError().empty()) << StringToUtf8(report->GetJobError());
  report->SetKelGrid(nullptr);
  const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
  if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's paper cannot be read";
  QProcess info;
  info.start(pdfinfo, {QString::fromStdU16String(pdfName)});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  // A5 across: 210 x 148 mm, 595 x 420 points.
  EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+59[56](\\.\\d+)? x 4(19|20)(\\.\\d+)? pts")))
      << out.toStdString();
}

TEST_F(PrintSetting, ACancelledPrinterDialogChangesNothing) {
  report->SetPageSize(kA4);
  Run(
      [&](TfrmPrintSetting& D) {
        D.GetPropButton()->Click();
        EXPECT_EQ(Printer()->GetDeviceMode().PaperSize, kA4);
        return mrOk;
      },
      [] { return IDCANCEL; });
  EXPECT_EQ(report->GetPageSize(), kA4);
}

// The PDF file named in the dialog is the file of the job the dialog leads
// to; every later job asks for it again, offering the last name, also
// after the dialog opens on it again; a file named by the program is not
// asked for.
TEST_F(PrintSetting, EachPrintToTheUsersPdfFileAsksForItOnce) {
  TKelGrid grid;
  grid.SetRows(2);
  grid.SetCols(2);
  grid.Cells(0, 0)->SetText(u"Each job");
  report->SetKelGrid(&grid);
  report->SetShowProgress(false);
  std::vector<String> offered;
  auto print = [&] {
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      EXPECT_EQ(R.Kind, mkSaveDialog);
      ++fileDialogs;
      offered.push_back(R.FileNames.empty() ? String() : R.FileNames.front());
      if (pdfName.empty()) return IDCANCEL;
      R.FileNames = {pdfName};
      return IDOK;
    });
    report->PrintReport();
    EXPECT_TRUE(report->GetJobError().empty()) << StringToUtf8(report->GetJobError());
  };
  pdfName = Path("first.pdf");
  ASSERT_TRUE(Run([&](TfrmPrintSetting& D) {
    ChoosePrinter(D, D.PdfIndex());
    D.GetOkButton()->Click();
    return mrNone;
  }));
  print();
  EXPECT_EQ(fileDialogs, 1) << "named in the dialog, the file is not asked for again";
  EXPECT_TRUE(FileExists(pdfName));

  pdfName = Path("second.pdf");
  print();
  ASSERT_EQ(fileDialogs, 2);
  EXPECT_EQ(offered.back(), Path("first.pdf"));
  EXPECT_TRUE(FileExists(pdfName));
  // Cancelled: no job, no error.
  pdfName.clear();
  print();
  EXPECT_EQ(fileDialogs, 3);
  EXPECT_EQ(report->GetPagesPrinted(), 0);

  // The dialog opens on the file and OK keeps it: the job asks once.
  pdfName = Path("third.pdf");
  ASSERT_TRUE(Run([&](TfrmPrintSetting& D) {
    EXPECT_EQ(D.GetPrinterCombo()->GetItemIndex(), D.PdfIndex());
    D.GetOkButton()->Click();
    return mrNone;
  }));
  EXPECT_EQ(fileDialogs, 3);
  print();
  EXPECT_EQ(fileDialogs, 4);
  EXPECT_EQ(offered.back(), Path("second.pdf"));
  EXPECT_TRUE(FileExists(pdfName));

  // A printer chosen in the dialog, then a file the program names.
  ASSERT_TRUE(Run([&](TfrmPrintSetting& D) {
    ChoosePrinter(D, 0);
    D.GetOkButton()->Click();
    return mrNone;
  }));
  Printer()->SetOutputFileName(Path("named.pdf"));
  print();
  print();
  EXPECT_EQ(fileDialogs, 4);
  EXPECT_TRUE(FileExists(Path("named.pdf")));
  EXPECT_TRUE(messages.empty());
  report->SetKelGrid(nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
