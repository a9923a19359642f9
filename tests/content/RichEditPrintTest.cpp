/*
 * Prints rich edits to PDF files and checks page counts, titles and, where pdftotext is installed,
 * the text of each page. The fixture swaps in a printer that writes to one path in a temporary
 * folder, and Edit prints through that current printer. Each print goes to the same path, so a
 * test has to read the file before it prints again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "content/rtf/KelRichEdit.h"
#include "platform/printing/Printers.h"
#include "tests/printing/PdfPages.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using testing::CountPdfPages;
using testing::PdfHasTitle;
using testing::ReadFileBytes;

// Prints on a printer of its own that writes a PDF in a temporary folder,
// and puts the application's printer back afterwards.
struct RichEditPrint : ::testing::Test {
  // Must stay declared before Path, which is built from it.
  QTemporaryDir Dir;
  std::string Path = QDir(Dir.path()).filePath("doc.pdf").toStdString();
  TPrinter* Saved = nullptr;
  TKelRichEdit Edit{nullptr};
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    auto* p = new TPrinter;
    p->SetOutputFileName(QString::fromStdString(Path).toStdU16String());
    // SetPrinter hands back the printer it replaces: here the application's, in TearDown the
    // test's own, which is deleted there.
    Saved = SetPrinter(p);
  }
  void TearDown() override { delete SetPrinter(Saved); }
  void Numbered(int Count) {
    String text;
    // The closing "end" keeps numbers apart: "Paragraph 1 end" is not found within "Paragraph 10
    // end".
    for (int i = 1; i <= Count; ++i) text += u"Paragraph " + QString::number(i).toStdU16String() + u" end\r\n";
    Edit.GetLines()->SetText(text);
  }
  int Pages() { return CountPdfPages(ReadFileBytes(Path)); }
};

// The text of each page, when poppler's pdftotext is there.
std::vector<std::string> PageTexts(const std::string& Path, int Pages) {
  std::vector<std::string> out;
  for (int p = 1; p <= Pages; ++p) {
    QProcess run;
    // The same number as first and last page limits the output to that page, and the final "-"
    // sends it to standard output. Pages count from 1, so page p ends up at index p - 1.
    run.start("pdftotext", {"-f", QString::number(p), "-l", QString::number(p), QString::fromStdString(Path), "-"});
    run.waitForFinished(60000);
    out.push_back(run.readAllStandardOutput().toStdString());
  }
  return out;
}

TEST_F(RichEditPrint, ALongDocumentFillsSeveralPagesEachLineOnce) {
  Numbered(300);
  Edit.Print(u"Minutes of the meeting");
  EXPECT_FALSE(Printer()->GetPrinting());
  const std::string pdf = ReadFileBytes(Path);
  const int pages = CountPdfPages(pdf);
  // The bounds are wide because the exact count depends on the fonts and the page size.
  EXPECT_GE(pages, 3);
  EXPECT_LE(pages, 60);
  EXPECT_TRUE(PdfHasTitle(pdf, u"Minutes of the meeting"));

  // Skipping leaves the test here, after the checks that need only the PDF itself.
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  const std::vector<std::string> texts = PageTexts(Path, pages);
  // Every paragraph on exactly one page, the pages in order, none empty.
  int page = 0;
  for (int i = 1; i <= 300; ++i) {
    const std::string line = "Paragraph " + std::to_string(i) + " end";
    int found = 0, where = -1;
    for (int p = 0; p < pages; ++p) {
      for (size_t at = texts[p].find(line); at != std::string::npos; at = texts[p].find(line, at + 1)) {
        // A match at the very end of a page's text has no character after it and is treated as if
        // a line break followed.
        const char after = at + line.size() < texts[p].size() ? texts[p][at + line.size()] : '\n';
        if (after == '\n' || after == ' ' || after == '\r') ++found, where = p;
      }
    }
    ASSERT_EQ(found, 1) << line;
    // A paragraph may share its page with the one before but never come on an earlier page.
    ASSERT_GE(where, page) << line;
    page = where;
  }
  // The last paragraph is on the last page, so no blank page trails behind.
  EXPECT_EQ(page, pages - 1);
}

TEST_F(RichEditPrint, APrintingAreaOfAQuarterPageNeedsAboutFourTimesThePages) {
  Numbered(200);
  Edit.Print(u"whole");
  const int whole = Pages();
  TPrinter* p = Printer();
  // Four fifths of the width but a quarter of the height: a page of 1000 by 2000 gives {100, 200,
  // 900, 700}. The lines are short, so height decides the page count.
  const TRect quarter{p->GetPageWidth() / 10, p->GetPageHeight() / 10, p->GetPageWidth() * 9 / 10,
                      p->GetPageHeight() / 10 + p->GetPageHeight() / 4};
  Edit.SetPageRect(quarter);
  EXPECT_EQ(Edit.GetPageRect(), quarter);
  Edit.Print(u"quarter");
  const int small = Pages();
  // Margins for lines that do not divide evenly: 4 whole pages allow 12 to 21 small ones.
  EXPECT_GE(small, 3 * whole);
  EXPECT_LE(small, 5 * whole + 1);
  // An empty area falls back to the whole page.
  Edit.SetPageRect(TRect{10, 10, 10, 500});
  Edit.Print(u"again");
  EXPECT_EQ(Pages(), whole);
}

TEST_F(RichEditPrint, AnEmptyDocumentPrintsOneEmptyPage) {
  Edit.Print(u"nothing");
  const std::string pdf = ReadFileBytes(Path);
  EXPECT_EQ(CountPdfPages(pdf), 1);
  EXPECT_TRUE(PdfHasTitle(pdf, u"nothing"));
}

TEST_F(RichEditPrint, ABusyPrinterRaisesAndKeepsItsDocument) {
  Numbered(5);
  TPrinter* p = Printer();
  p->SetTitle(u"someone else's");
  // Leaves a document open, so the control's print has to fail without ending it, adding a page or
  // changing its title.
  p->BeginDoc();
  EXPECT_THROW(Edit.Print(u"mine"), EPrinter);
  EXPECT_TRUE(p->GetPrinting());
  EXPECT_EQ(p->GetPageNumber(), 1);
  p->EndDoc();
  EXPECT_TRUE(PdfHasTitle(ReadFileBytes(Path), u"someone else's"));
  // and the control prints once the printer is free
  Edit.Print(u"mine");
  EXPECT_EQ(Pages(), 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
