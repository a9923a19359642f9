// The print job to a PDF: which pages and copies print in which order, the
// document's title, the finish events, failures that leave no file, the
// progress window and its cancel button.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/controls/MessageBoxHook.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "print/PageRanges.h"
#include "print/PrnProgressForm.h"
#include "resources/ResourceStrings.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // No system printer: the job writes a PDF whatever the machine has.
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(Pdf());
    delete SetPrinter(printer);
    SetScreenPixelsPerInch(96, 96);
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    Pages(3);
    print.OnBeforePrintPage = [this](TObject*, Integer PageNo, Integer) {
      printed.push_back(PageNo);
      sheets.push_back(Printer()->GetPageNumber());
    };
    print.OnPrintFinish = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &print);
      EXPECT_FALSE(print.GetPrinting());
      events += "finish;";
    };
    print.OnPrintReport = [this](TObject*) { events += "report;"; };
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    ProcessMessages();
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  String Pdf() const { return (dir.path() + "/job.pdf").toStdU16String(); }
  bool PdfWritten() const { return QFile::exists(QString::fromStdU16String(Pdf())); }
  // A grid of Count rows that breaks before every row: one sheet a row.
  void Pages(Integer Count) {
    grid.SetCols(2);
    grid.SetRows(Count);
    grid.SetOnGetPageBreak([](TObject*, Integer, Boolean& ToBreak) { ToBreak = true; });
    print.Init();
  }
  QTemporaryDir dir;
  TKelGrid grid;
  TKelPrint print{nullptr};
  std::vector<Integer> printed, sheets;
  std::string events;
};

TEST(PageRange, ExpandsNumbersAndRanges) {
  const struct {
    const char16_t* Text;
    Integer LastPage;
    std::vector<String> Pages;
  } cases[] = {
      {u"1,3,5-7", 10, {u"1", u"3", u"5", u"6", u"7"}},
      {u"8-", 10, {u"8", u"9", u"10"}},
      {u" 2 , 4 ", 10, {u"2", u"4"}},
      {u"7-5", 10, {}},
      {u"", 10, {}},
      {u"   ", 10, {}},
      {u"3,1,3", 10, {u"3", u"1", u"3"}},
      // Past the last page: the first page of the range stands for it, so
      // the list still selects nothing, but no run of numbers is made.
      {u"9-2000000000", 10, {u"9", u"10"}},
      {u"12-2000000000", 10, {u"12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    std::vector<String> list;
    TKelPrint::ParsePageRange(c.Text, list, c.LastPage);
    EXPECT_EQ(list, c.Pages);
  }
  for (const char16_t* bad : {u"a", u"1,,2", u"-3", u"1-x", u"99999999999"}) {
    std::vector<String> list;
    EXPECT_THROW(TKelPrint::ParsePageRange(bad, list, 10), EConvertError) << StringToUtf8(bad);
  }
}

TEST_F(PrintJob, PagesAndCopiesPrintInTheOrderAsked) {
  const struct {
    const char* Name;
    Integer Pages;
    const char16_t* Range;
    TPrintPages Which;
    Integer Copies;
    Boolean Collate;
    std::vector<Integer> Printed;
  } cases[] = {
      {"every page", 3, u"", pgAll, 1, true, {1, 2, 3}},
      {"a range", 10, u"1,3,5-7", pgAll, 1, true, {1, 3, 5, 6, 7}},
      {"to the end", 10, u"8-", pgAll, 1, true, {8, 9, 10}},
      // A range holding no page of the report prints nothing (below).
      {"a backward range selects nothing", 3, u"7-5", pgAll, 1, true, {}},
      {"a range past the end prints nothing", 3, u"12", pgAll, 1, true, {}},
      {"odd pages of an even page print nothing", 5, u"4", pgOdd, 1, true, {}},
      {"ranges are cut to the pages there are", 4, u"0-2,3-2000000000", pgAll, 1, true, {1, 2, 3, 4}},
      {"overlapping ranges print a page once", 5, u"2-4,3", pgAll, 1, true, {2, 3, 4}},
      {"an open end runs to the last page", 4, u"3-", pgAll, 2, false, {3, 3, 4, 4}},
      {"even pages", 5, u"", pgEven, 1, true, {2, 4}},
      {"odd pages of a range", 10, u"2-6", pgOdd, 1, true, {3, 5}},
      {"collated copies", 3, u"", pgAll, 2, true, {1, 2, 3, 1, 2, 3}},
      {"copies not collated", 3, u"", pgAll, 2, false, {1, 1, 2, 2, 3, 3}},
      {"no copies print one", 2, u"", pgAll, 0, true, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Pages(c.Pages);
    print.SetPageNumbers(c.Range);
    print.SetPrintPages(c.Which);
    print.SetCopies(c.Copies);
    print.SetCollate(c.Collate);
    printed.clear();
    sheets.clear();
    events.clear();
    print.PrintReport();
    EXPECT_EQ(printed, c.Printed);
    // Every printed page but the first starts a new sheet of paper.
    std::vector<Integer> expected;
    for (size_t i = 0; i < c.Printed.size(); ++i) expected.push_back(static_cast<Integer>(i) + 1);
    EXPECT_EQ(sheets, expected);
    EXPECT_EQ(events, "finish;report;");
    EXPECT_EQ(print.GetPagesPrinted(), static_cast<Integer>(c.Printed.size()));
    // Nothing to print begins no document (a printer would feed a blank
    // sheet), and the job says that nothing was printed.
    EXPECT_EQ(print.GetJobError().empty(), !c.Printed.empty()) << StringToUtf8(print.GetJobError());
    EXPECT_EQ(PdfWritten(), !c.Printed.empty());
    EXPECT_FALSE(Printer()->GetPrinting());
    EXPECT_EQ(print.GetCopies(), std::max(c.Copies, 1));
    EXPECT_FALSE(print.GetPrinting());
    QFile::remove(QString::fromStdU16String(Pdf()));
  }
  // At a zoom of nothing the cells have no size and the report no page:
  // the same, whatever the range.
  Pages(3);
  print.SetPageNumbers(u"");
  print.SetPrintPages(pgAll);
  print.SetPrintZoom(0);
  printed.clear();
  print.PrintReport();
  EXPECT_TRUE(printed.empty());
  EXPECT_NE(print.GetJobError().find(u"Nothing was printed"), String::npos) << StringToUtf8(print.GetJobError());
  EXPECT_FALSE(PdfWritten());
}

TEST_F(PrintJob, ARangeThatDoesNotReadFailsTheJobAndStillFinishes) {
  for (const char16_t* bad : {u"1,a", u"3-1-2", u"-2", u"1,,2", u"99999999999"}) {
    SCOPED_TRACE(StringToUtf8(bad));
    for (Boolean async : {false, true}) {
      SCOPED_TRACE(async ? "posted" : "called");
      // The last job's failure is not what this one reports.
      print.SetPageNumbers(u"12");
      print.PrintReport();
      ASSERT_FALSE(print.GetJobError().empty());
      print.SetPageNumbers(bad);
      events.clear();
      if (async) {
        EXPECT_NO_THROW(print.AsyncPrintReport());
        ProcessMessages();
      } else {
        EXPECT_NO_THROW(print.PrintReport());
      }
      EXPECT_EQ(events, "finish;report;");
      // The error names the range so that the caller can show it.
      EXPECT_NE(print.GetJobError().find(bad), String::npos) << StringToUtf8(print.GetJobError());
      EXPECT_TRUE(printed.empty());
      EXPECT_FALSE(PdfWritten());
      EXPECT_FALSE(Printer()->GetPrinting());
      EXPECT_FALSE(print.GetPrinting());
    }
  }
  // Called directly, the job reports it as its failure too.
  print.SetPageNumbers(u"1,x");
  EXPECT_FALSE(print.InternalPrint(true));
  EXPECT_FALSE(print.GetJobError().empty());
}

TEST(PageRanges, AreKeptAsIntervals) {
  const TPageRanges wide(u"1-2000000000");
  EXPECT_EQ(wide.GetItems().size(), 1u);
  EXPECT_TRUE(wide.Contains(1999999999));
  EXPECT_FALSE(wide.Contains(0));
  EXPECT_EQ(wide.Clamped(10), (std::vector<std::pair<Integer, Integer>>{{1, 10}}));
  const struct {
    const char16_t* Text;
    Integer Parity;
    Boolean Any;
  } cases[] = {{u"", 2, true},  {u"7-5", 0, false}, {u"11-", 0, false},   {u"3", 2, false},
               {u"3", 1, true}, {u"3-4", 2, true},  {u"10-12", 1, false}, {u"0", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    EXPECT_EQ(TPageRanges(c.Text).SelectsAny(10, c.Parity), c.Any);
  }
}

// A PDF's title is the document's name; without one, whatever the report's
// title or the file's name, it is a fresh GUID each job.
TEST_F(PrintJob, APdfIsTitledByTheDocumentNameOrAFreshGuid) {
  const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
  if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's title cannot be read";
  const QRegularExpression guid("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$");
  const auto titleOfJob = [&](const char16_t* DocumentName, const char16_t* ReportTitle) {
    print.SetDocumentName(DocumentName);
    print.GetReportTitle()->SetText(ReportTitle);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    QProcess info;
    info.start(pdfinfo, {QString::fromStdU16String(Pdf())});
    EXPECT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    return QRegularExpression("^Title:\\s*(.*)$", QRegularExpression::MultilineOption).match(out).captured(1).trimmed();
  };
  EXPECT_EQ(titleOfJob(u"订单", u"Quarterly orders").toStdString(), "订单");
  const QString first = titleOfJob(u"", u"");
  EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
  const QString second = titleOfJob(u"", u"Quarterly orders");
  EXPECT_TRUE(guid.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first, second);
}

// A PDF that cannot be written is one message naming the file and the
// system's cause, with no word of the drawing library underneath.
TEST_F(PrintJob, AnUnwritableOutputIsOneMessageNamingTheFileAndTheCause) {
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& Text) { warnings << Text; });
  const String out = (dir.path() + "/missing/job.pdf").toStdU16String();
  Printer()->SetOutputFileName(out);
  print.PrintReport();
  qInstallMessageHandler(before);
  EXPECT_EQ(print.GetJobError(), u"Cannot save \"" + out + u"\": " + Utf8ToString(std::strerror(ENOENT)));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
  EXPECT_FALSE(Printer()->GetPrinting());
}

TEST_F(PrintJob, AFailedJobLeavesNoFileAndStillFinishes) {
  // No question is ever put to a person.
  TModalHookScope hook([](TModalRequest&) -> Integer {
    ADD_FAILURE() << "the job asked something";
    return 0;
  });
  const struct {
    const char* Name;
    std::function<void()> Break;
  } cases[] = {
      {"a page that fails to draw",
       [&] {
         print.OnAfterPrintPage = [](TObject*, Integer PageNo, Integer) {
           if (PageNo == 2) throw std::runtime_error("out of paper");
         };
       }},
      {"a pagination that fails",
       [&] {
         print.SetTitleRows(3);
         grid.SetRowHeight(0, 5000);
       }},
      {"a document that cannot begin",
       [&] { Printer()->SetOutputFileName((dir.path() + "/no/such/dir/job.pdf").toStdU16String()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Pages(3);
    c.Break();
    events.clear();
    print.PrintReport();
    EXPECT_EQ(events, "finish;report;");
    EXPECT_FALSE(PdfWritten());
    EXPECT_FALSE(Printer()->GetPrinting());
    EXPECT_FALSE(print.GetJobError().empty());
    EXPECT_FALSE(print.GetPrinting());
    // The next job prints again.
    print.SetPageNumbers(u"");
    print.OnAfterPrintPage = nullptr;
    print.SetTitleRows(0);
    Printer()->SetOutputFileName(Pdf());
    grid.SetRowHeight(0, 18);
    print.PrintReport();
    EXPECT_TRUE(PdfWritten());
    EXPECT_TRUE(print.GetJobError().empty());
    QFile::remove(QString::fromStdU16String(Pdf()));
  }
}

TEST_F(PrintJob, AnAsynchronousJobRunsFromTheEventLoop) {
  print.AsyncPrintReport();
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(PdfWritten());
  ProcessMessages();
  EXPECT_EQ(printed, (std::vector<Integer>{1, 2, 3}));
  EXPECT_EQ(events, "finish;report;");
  EXPECT_TRUE(PdfWritten());
}

TEST_F(PrintJob, TheProgressWindowCountsPagesAndCloses) {
  print.SetShowProgress(true);
  std::vector<std::string> shown;
  print.OnBeforePrintPage = [&](TObject*, Integer PageNo, Integer) {
    printed.push_back(PageNo);
    ASSERT_NE(frmPrnProgress, nullptr);
    EXPECT_TRUE(frmPrnProgress->GetVisible());
    shown.push_back(StringToUtf8(frmPrnProgress->GetProgressText()));
    // It stays over other windows and offers no close box, only Cancel.
    const Qt::WindowFlags flags = GetWindowWidget(frmPrnProgress->GetHandle())->window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  };
  print.PrintReport();
  EXPECT_EQ(printed, (std::vector<Integer>{1, 2, 3}));
  const std::string prefix = StringToUtf8(SPrintingReport);
  EXPECT_EQ(shown, (std::vector<std::string>{prefix + " 1/3", prefix + " 2/3", prefix + " 3/3"}));
  EXPECT_EQ(events, "finish;report;");
  EXPECT_TRUE(PdfWritten());
  EXPECT_EQ(frmPrnProgress, nullptr);
  // A second job makes a window of its own.
  printed.clear();
  print.PrintReport();
  EXPECT_EQ(printed, (std::vector<Integer>{1, 2, 3}));
}

TEST_F(PrintJob, CancelStopsAfterThePageBeingPrinted) {
  print.SetShowProgress(true);
  Pages(10);
  print.OnAfterPrintPage = [](TObject*, Integer PageNo, Integer) {
    // The click arrives through the event loop, as a person's would.
    if (PageNo == 2)
      QTimer::singleShot(0, [] {
        ASSERT_NE(frmPrnProgress, nullptr);
        QTest::mouseClick(frmPrnProgress->GetCancelButton()->GetWidget(), Qt::LeftButton);
      });
  };
  print.PrintReport();
  EXPECT_EQ(printed, (std::vector<Integer>{1, 2}));
  EXPECT_EQ(events, "finish;report;");
  EXPECT_FALSE(PdfWritten()) << "a cancelled document is dropped";
  EXPECT_FALSE(print.GetTerminated());
  EXPECT_TRUE(print.GetJobError().empty());
  EXPECT_FALSE(Printer()->GetPrinting());
  EXPECT_TRUE(Printer()->GetAborted());
  EXPECT_EQ(print.GetPagesPrinted(), 2);
  ProcessMessages();
  EXPECT_EQ(frmPrnProgress, nullptr);
  // The document was closed cleanly: the next job prints every page.
  print.OnAfterPrintPage = nullptr;
  printed.clear();
  print.PrintReport();
  EXPECT_EQ(printed.size(), 10u);
  EXPECT_TRUE(PdfWritten());
}

TEST(PrnProgress, ShowsThePageOfTheCount) {
  auto* form = new TfrmPrnProgress(nullptr);
  EXPECT_EQ(form->GetCaption(), SPrepareReport);
  EXPECT_EQ(form->GetCancelButton()->GetCaption(), SCancel);
  EXPECT_EQ(form->GetClientWidth(), 278);
  EXPECT_EQ(form->GetPosition(), 0);
  // Without a job the window waits for its cancel button.
  QTimer::singleShot(0, [form] {
    form->SetPosition(3);
    EXPECT_EQ(form->GetProgressText(), String(SPrintingReport) + u" 3/10");
    QTest::mouseClick(form->GetCancelButton()->GetWidget(), Qt::LeftButton);
  });
  frmPrnProgress = form;
  EXPECT_EQ(form->Show_Modal(nullptr, 10), mrCancel);
  EXPECT_EQ(frmPrnProgress, nullptr);
  ProcessMessages();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
