// Several reports printed as one document: the global page numbers, the
// documents that reports on one paper share and those another paper
// starts (read back from the PDFs with poppler-utils), cancelling, and
// reports freed while the composite still lists them.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/CompositePrint.h"
#include "print/PrnProgressForm.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kA4 = 9, kA3 = 8, kA5 = 11;

QString RunTool(const QString& Tool, const QStringList& Args) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(Tool), Args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// One report: a grid of one row a sheet, each row's text naming its
// report and page ("R2P1"), on the paper given.
struct TReport {
  TKelGrid Grid;
  std::unique_ptr<TKelPrint> Print = std::make_unique<TKelPrint>(nullptr);
  TReport(Integer Number, Integer Pages, Integer Paper) {
    Grid.SetCols(2);
    Grid.SetRows(Pages);
    Grid.SetColWidth(0, 200);
    for (Integer r = 0; r < Pages; ++r) Grid.Cells(r, 0)->SetText(Format(u"R%dP%d", {Number, r + 1}));
    Grid.SetOnGetPageBreak([](TObject*, Integer, Boolean& ToBreak) { ToBreak = true; });
    Print->SetKelGrid(&Grid);
    Print->SetShowProgress(false);
    Print->SetPageSize(Paper);
  }
  ~TReport() {
    if (Print) Print->SetKelGrid(nullptr);
  }
};

class CompositePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(File(u"doc.pdf"));
    delete SetPrinter(printer);
    SetScreenPixelsPerInch(96, 96);
    composite.SetShowProgress(false);
  }
  void TearDown() override {
    composite.ClearReport();
    reports.clear();
    ProcessMessages();
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  String File(const String& Name) const { return (dir.path() + "/").toStdU16String() + Name; }
  TReport& Add(Integer Pages, Integer Paper) {
    reports.push_back(std::make_unique<TReport>(static_cast<Integer>(reports.size()) + 1, Pages, Paper));
    TReport& r = *reports.back();
    composite.AddReport(r.Print.get());
    r.Print->OnBeforePrintPage = [this, n = reports.size()](TObject*, Integer PageNo, Integer) {
      printed.push_back("R" + std::to_string(n) + "P" + std::to_string(PageNo));
    };
    return r;
  }
  // Page count and each page's size in points (rounded) of a PDF.
  static std::vector<std::string> PageSizes(const String& Pdf) {
    const QString file = QString::fromStdU16String(Pdf);
    const auto pages = QRegularExpression("Pages: +(\\d+)").match(RunTool("pdfinfo", {file}));
    if (!pages.hasMatch()) return {};
    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", pages.captured(1), file});
    std::vector<std::string> sizes;
    const QRegularExpression size("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts");
    for (auto m = size.globalMatch(info); m.hasNext();) {
      const auto one = m.next();
      sizes.push_back(std::to_string(std::lround(one.captured(1).toDouble())) + "x" +
                      std::to_string(std::lround(one.captured(2).toDouble())));
    }
    return sizes;
  }
  // The report and page names on each page of a PDF.
  static std::vector<std::string> PageTexts(const String& Pdf) {
    const QString text = RunTool("pdftotext", {QString::fromStdU16String(Pdf), "-"});
    std::vector<std::string> pages;
    for (const QString& page : text.split(QChar('\f'), Qt::SkipEmptyParts)) {
      const auto m = QRegularExpression("R\\d+P\\d+").match(page);
      pages.push_back(m.hasMatch() ? m.captured().toStdString() : "");
    }
    return pages;
  }
  static bool Exists(const String& File) { return QFile::exists(QString::fromStdU16String(File)); }
  static bool HasPoppler() {
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
           !QStandardPaths::findExecutable("pdftotext").isEmpty();
  }

  QTemporaryDir dir;
  TKelCompositePrint composite{nullptr};
  std::vector<std::unique_ptr<TReport>> reports;
  std::vector<std::string> printed;
};

TEST_F(CompositePrint, GlobalPagesMapToTheirReportAndPage) {
  TReport& a = Add(3, kA4);
  TReport& b = Add(2, kA3);
  // Adding a report twice keeps one entry.
  composite.AddReport(a.Print.get());
  EXPECT_EQ(composite.GetReportCount(), 2);
  EXPECT_EQ(composite.GetPrint(1), b.Print.get());
  EXPECT_EQ(composite.GetPrint(2), nullptr);
  EXPECT_EQ(composite.GetPrint(-1), nullptr);
  EXPECT_EQ(composite.GetPageCount(), 5);
  const struct {
    Integer Page;
    TKelPrint* Report;
    Integer Local;
  } cases[] = {{0, nullptr, 0},       {1, a.Print.get(), 1}, {3, a.Print.get(), 3},
               {4, b.Print.get(), 1}, {5, b.Print.get(), 2}, {6, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Page);
    Integer local = -1;
    EXPECT_EQ(composite.MapPage(c.Page, local), c.Report);
    EXPECT_EQ(local, c.Local);
    EXPECT_EQ(composite.GetKelPrints(c.Page), c.Report);
  }
  // A page is drawn by its report at the scale given; one past the end
  // draws nothing.
  std::vector<std::string> drawn;
  b.Print->OnBeforePrintPage = [&](TObject*, Integer PageNo, Integer) { drawn.push_back(std::to_string(PageNo)); };
  TBitmap bmp;
  bmp.SetSize(400, 600);
  composite.DrawPage(4, bmp.GetCanvas(), TRect{0, 0, 400, 600}, 0.5);
  EXPECT_DOUBLE_EQ(b.Print->GetScaleX(), 0.5);
  composite.DrawPage(6, bmp.GetCanvas(), TRect{0, 0, 400, 600}, 1.0);
  EXPECT_EQ(drawn, (std::vector<std::string>{"1"}));
  composite.RemoveReport(a.Print.get());
  EXPECT_EQ(composite.GetKelPrints(1), b.Print.get());
  composite.ClearReport();
  EXPECT_EQ(composite.GetPageCount(), 0);
  EXPECT_EQ(composite.GetKelPrints(1), nullptr);
}

TEST_F(CompositePrint, SamePaperContinuesTheDocumentAndOtherPaperStartsAnother) {
  if (!HasPoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are needed to read the PDFs back";
  Add(2, kA4);
  Add(1, kA4);
  Add(2, kA5);
  composite.SetDocumentName(u"Three reports");
  composite.PrintReport();
  EXPECT_TRUE(composite.GetJobError().empty()) << StringToUtf8(composite.GetJobError());
  EXPECT_EQ(printed, (std::vector<std::string>{"R1P1", "R1P2", "R2P1", "R3P1", "R3P2"}));
  const std::vector<String> files{File(u"doc.pdf"), File(u"doc-2.pdf")};
  EXPECT_EQ(composite.GetDocumentFiles(), files);
  EXPECT_EQ(composite.GetPagesPrinted(), 5);
  EXPECT_EQ(PageSizes(files[0]), (std::vector<std::string>{"595x842", "595x842", "595x842"}));
  EXPECT_EQ(PageTexts(files[0]), (std::vector<std::string>{"R1P1", "R1P2", "R2P1"}));
  EXPECT_EQ(PageSizes(files[1]), (std::vector<std::string>{"420x595", "420x595"}));
  EXPECT_EQ(PageTexts(files[1]), (std::vector<std::string>{"R3P1", "R3P2"}));
  // The printer writes to its own file again afterwards.
  EXPECT_EQ(Printer()->GetOutputFileName(), files[0]);
  EXPECT_FALSE(Printer()->GetPrinting());
}

// A job's PDF is titled by the document name; without one it is a fresh
// GUID each job, not the file's name.
TEST_F(CompositePrint, APdfIsTitledByTheDocumentNameOrAFreshGuid) {
  if (!HasPoppler()) GTEST_SKIP() << "pdfinfo (poppler-utils) is needed to read the PDF's title";
  Add(1, kA4);
  Add(1, kA4);
  const auto titleOfJob = [&](const char16_t* DocumentName) {
    composite.SetDocumentName(DocumentName);
    composite.PrintReport();
    EXPECT_TRUE(composite.GetJobError().empty()) << StringToUtf8(composite.GetJobError());
    const QString info = RunTool("pdfinfo", {QString::fromStdU16String(File(u"doc.pdf"))});
    return QRegularExpression("^Title:\\s*(.*)$", QRegularExpression::MultilineOption)
        .match(info)
        .captured(1)
        .trimmed();
  };
  EXPECT_EQ(titleOfJob(u"两份报表").toStdString(), "两份报表");
  const QRegularExpression guid("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$");
  const QString first = titleOfJob(u""), second = titleOfJob(u"");
  EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(guid.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first, second);
}

TEST_F(CompositePrint, AReportGoesIntoTheDocumentOfItsOwnPaperOnly) {
  if (!HasPoppler()) GTEST_SKIP() << "pdfinfo (poppler-utils) is needed to read the PDFs back";
  const struct {
    const char* Name;
    std::vector<Integer> Papers;
    std::vector<std::vector<std::string>> Documents;
  } cases[] = {
      // Back on the first paper after another: a document of its own, not
      // sheets of the wrong size in the second document.
      {"A4, A3, A4", {kA4, kA3, kA4}, {{"595x842"}, {"842x1191"}, {"595x842"}}},
      {"custom sizes alike", {256, 256}, {{"283x425", "283x425"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    composite.ClearReport();
    reports.clear();
    for (Integer paper : c.Papers) {
      TReport& r = Add(1, paper);
      r.Print->SetPageWidth(100);
      r.Print->SetPageHeight(150);
    }
    composite.PrintReport();
    ASSERT_EQ(composite.GetDocumentCount(), static_cast<Integer>(c.Documents.size()));
    for (size_t d = 0; d < c.Documents.size(); ++d)
      EXPECT_EQ(PageSizes(composite.GetDocumentFiles()[d]), c.Documents[d]);
  }
  // Custom sizes that differ start another document.
  composite.ClearReport();
  reports.clear();
  Add(1, 256).Print->SetPageWidth(100);
  Add(1, 256).Print->SetPageWidth(120);
  for (auto& r : reports) r->Print->SetPageHeight(150);
  composite.PrintReport();
  EXPECT_EQ(composite.GetDocumentCount(), 2);
}

TEST_F(CompositePrint, RangesOfEachReportAndAReportPrintingNothing) {
  Add(3, kA4).Print->SetPageNumbers(u"2-");
  Add(2, kA4).Print->SetPageNumbers(u"5");  // past its end: nothing
  Add(2, kA4).Print->SetPrintPages(pgEven);
  composite.PrintReport();
  EXPECT_EQ(printed, (std::vector<std::string>{"R1P2", "R1P3", "R3P2"}));
  EXPECT_EQ(composite.GetDocumentCount(), 1);
  EXPECT_EQ(composite.GetPagesPrinted(), 3);
  // A report whose range does not read fails the job: the document is
  // dropped and the job's error names the range.
  QFile::remove(QString::fromStdU16String(File(u"doc.pdf")));
  reports[1]->Print->SetPageNumbers(u"1;2");
  EXPECT_NO_THROW(composite.PrintReport());
  EXPECT_FALSE(Exists(File(u"doc.pdf")));
  EXPECT_EQ(composite.GetDocumentCount(), 0);
  EXPECT_NE(composite.GetJobError().find(u"1;2"), String::npos) << StringToUtf8(composite.GetJobError());
  EXPECT_FALSE(Printer()->GetPrinting());
  // Nothing selected in any report: no document, and the job says so.
  for (auto& r : reports) r->Print->SetPageNumbers(u"9");
  composite.PrintReport();
  EXPECT_EQ(composite.GetDocumentCount(), 0);
  EXPECT_FALSE(Exists(File(u"doc.pdf")));
  EXPECT_FALSE(composite.GetJobError().empty());
}

TEST_F(CompositePrint, CancelInTheSecondReportLeavesTheThirdUnprintedAndDropsTheDocument) {
  for (Boolean progress : {false, true}) {
    SCOPED_TRACE(progress ? "with the progress window" : "without it");
    composite.ClearReport();
    reports.clear();
    printed.clear();
    Add(2, kA4);
    TReport& second = Add(3, kA4);
    Add(2, kA4);
    composite.SetShowProgress(progress);
    second.Print->OnAfterPrintPage = [&](TObject*, Integer PageNo, Integer) {
      if (PageNo != 1) return;
      if (!progress) {
        composite.SetTerminated(true);
        return;
      }
      QTimer::singleShot(0, [] {
        ASSERT_NE(frmPrnProgress, nullptr);
        QTest::mouseClick(frmPrnProgress->GetCancelButton()->GetWidget(), Qt::LeftButton);
      });
    };
    composite.PrintReport();
    EXPECT_EQ(printed, (std::vector<std::string>{"R1P1", "R1P2", "R2P1"}));
    EXPECT_FALSE(Exists(File(u"doc.pdf")));
    EXPECT_EQ(composite.GetDocumentCount(), 0);
    EXPECT_FALSE(Printer()->GetPrinting());
    EXPECT_FALSE(composite.GetTerminated());
    EXPECT_FALSE(second.Print->GetTerminated());
    EXPECT_EQ(composite.GetPrintingReport(), nullptr);
    ProcessMessages();
    EXPECT_EQ(frmPrnProgress, nullptr);
  }
}

// A progress window another component still holds is not the job's: the
// job shows one of its own, which it closes when the document is done.
TEST_F(CompositePrint, TheJobShowsAProgressWindowOfItsOwn) {
  auto* foreign = new TfrmPrnProgress(nullptr);
  frmPrnProgress = foreign;
  Add(2, kA4);
  Add(1, kA4);
  composite.SetShowProgress(true);
  std::vector<TComponent*> shown;  // the owner of the window each page shows
  reports[0]->Print->OnAfterPrintPage = [&](TObject*, Integer, Integer) {
    ASSERT_NE(frmPrnProgress, nullptr);
    EXPECT_NE(frmPrnProgress, foreign);
    shown.push_back(frmPrnProgress->GetOwner());
  };
  // Should the window stay open, Cancel ends the test instead of hanging.
  QTimer guard;
  guard.setInterval(5000);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (frmPrnProgress) QTest::mouseClick(frmPrnProgress->GetCancelButton()->GetWidget(), Qt::LeftButton);
  });
  guard.start();
  composite.PrintReport();
  guard.stop();
  EXPECT_EQ(shown, (std::vector<TComponent*>{&composite, &composite}));
  EXPECT_TRUE(composite.GetJobError().empty()) << StringToUtf8(composite.GetJobError());
  EXPECT_EQ(composite.GetDocumentCount(), 1);
  EXPECT_TRUE(Exists(File(u"doc.pdf")));
  EXPECT_EQ(printed, (std::vector<std::string>{"R1P1", "R1P2", "R2P1"}));
  EXPECT_FALSE(foreign->GetVisible());
  delete foreign;
  EXPECT_EQ(frmPrnProgress, nullptr);
}

TEST_F(CompositePrint, AFreedReportLeavesTheCompositeSound) {
  Add(2, kA4);
  TReport& middle = Add(3, kA4);
  Add(1, kA4);
  middle.Print.reset();
  EXPECT_EQ(composite.GetReportCount(), 2);
  EXPECT_EQ(composite.GetPageCount(), 3);
  EXPECT_EQ(composite.GetKelPrints(3), reports[2]->Print.get());
  // Another report freed while the job runs (from the first one's finish
  // event): the job ends with the reports that are left.
  reports[0]->Print->OnPrintReport = [&](TObject*) { reports[2]->Print.reset(); };
  composite.PrintReport();
  EXPECT_EQ(printed, (std::vector<std::string>{"R1P1", "R1P2"}));
  EXPECT_EQ(composite.GetReportCount(), 1);
  EXPECT_TRUE(composite.GetJobError().empty()) << StringToUtf8(composite.GetJobError());
  EXPECT_EQ(composite.GetDocumentCount(), 1);
  // A composite freed before its reports leaves them nothing to call.
  auto* other = new TKelCompositePrint(nullptr);
  other->AddReport(reports[0]->Print.get());
  delete other;
  reports[0]->Print.reset();
  EXPECT_EQ(composite.GetReportCount(), 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
