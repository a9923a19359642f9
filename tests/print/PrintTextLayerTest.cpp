// The text of a printed PDF, read back with poppler's pdftotext: a sheet
// with title rows and columns, cut into pages across and down (through a
// column where whole columns would waste paper), holds each cell's text on
// the page that shows it and on no other, the titles on every page, and
// nothing outside the page; a number too wide for its cell prints as a row
// of '#'. Characters outside the basic plane never come back halved.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kRows = 80, kCols = 20;

// A grid printed to a PDF, read back page by page with pdftotext: each
// page's words with their boxes, and the page's size.
struct TPdfWord {
  QString Text;
  double Left, Top, Right, Bottom;
};
struct TPdfPage {
  double Width = 0, Height = 0;
  std::vector<TPdfWord> Words;
  QString All() const {
    QString all;
    for (const TPdfWord& w : Words) all += w.Text + ' ';
    return all;
  }
};

std::vector<TPdfPage> PrintedWords(const std::function<void(TKelGrid&, TKelPrint&)>& Setup) {
  QTemporaryDir dir;
  const QString pdf = dir.path() + "/sheet.pdf";
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  SetScreenPixelsPerInch(96, 96);
  {
    TKelGrid grid;
    TKelPrint print{nullptr};
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    Setup(grid, print);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
  }
  ProcessMessages();
  delete SetPrinter(nullptr);
  SetScreenPixelsPerInch(0, 0);
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftotext"), {"-bbox", pdf, dir.path() + "/words.html"});
  EXPECT_TRUE(p.waitForFinished(60000));
  QFile file(dir.path() + "/words.html");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  const QRegularExpression wordTag(
      R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
  std::vector<TPdfPage> pages;
  for (const QString& text : html.split("<page ", Qt::SkipEmptyParts).mid(1)) {
    TPdfPage page;
    const auto size = pageTag.match("<page " + text);
    page.Width = size.captured(1).toDouble();
    page.Height = size.captured(2).toDouble();
    for (auto it = wordTag.globalMatch(text); it.hasNext();) {
      const auto w = it.next();
      page.Words.push_back({w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                            w.captured(4).toDouble()});
    }
    pages.push_back(page);
  }
  return pages;
}

TEST(PrintTextLayer, APageHoldsTheTextItShowsAndNoOther) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back";
  const auto pages = PrintedWords([](TKelGrid& grid, TKelPrint& print) {
    grid.SetCols(kCols);
    grid.SetRows(kRows);
    // Rows and columns of many sizes, so that page edges cut through some.
    for (Integer r = 0; r < kRows; ++r) grid.SetRowHeight(r, 17 + (r * 7) % 13);
    for (Integer c = 0; c < kCols; ++c) grid.SetColWidth(c, 60 + (c * 37) % 50);
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 0; c < kCols; ++c) grid.Cells(r, c)->SetText(Format(u"R%dC%d", {r, c}));
    print.SetTitleRows(1);
    print.SetTitleColumns(1);
    print.GetPageFooter()->SetMiddleText(u"Page [PAGE#] of [TOTALPAGES]");
    print.SetPrintZoom(130);
  });
  ASSERT_GT(pages.size(), 2u) << "the sheet is cut across and down";
  std::map<QString, int> seen;  // cell text: pages that hold it
  for (const TPdfPage& page : pages)
    for (const TPdfWord& w : page.Words) {
      EXPECT_GE(w.Left, 0) << w.Text.toStdString();
      EXPECT_GE(w.Top, 0) << w.Text.toStdString();
      EXPECT_LE(w.Right, page.Width) << w.Text.toStdString();
      EXPECT_LE(w.Bottom, page.Height) << w.Text.toStdString();
      if (w.Text.startsWith('R')) ++seen[w.Text];
    }
  for (Integer r = 0; r < kRows; ++r)
    for (Integer c = 0; c < kCols; ++c) {
      const QString text = QString("R%1C%2").arg(r).arg(c);
      // A title cell prints on every page of its row or column of pages;
      // any other on one page.
      if (r == 0 || c == 0) EXPECT_GE(seen[text], 1) << text.toStdString();
      else EXPECT_EQ(seen[text], 1) << text.toStdString();
    }
}

TEST(PrintTextLayer, ANumberTooWideForItsCellPrintsAsHashes) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.path() + "/sheet.pdf";
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  SetScreenPixelsPerInch(96, 96);
  {
    TKelGrid grid;
    grid.SetCols(3);
    grid.SetRows(2);
    grid.SetColWidth(0, 50);
    grid.SetColWidth(1, 150);
    grid.SetColWidth(2, 50);
    // The same total in a narrow and a wide column, and as a text.
    for (Integer c = 0; c < 2; ++c) {
      TCellInfo* total = grid.Cells(0, c);
      total->SetValueType(vtFloat);
      total->SetDigits(2);
      total->SetThousandSeparators(true);
      total->SetAsFloat(507403.3);
      total->SetAlignment(taRightJustify);
    }
    grid.Cells(0, 2)->SetText(u"Totals of March");
    TKelPrint print{nullptr};
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
  }
  ProcessMessages();
  delete SetPrinter(nullptr);
  SetScreenPixelsPerInch(0, 0);
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // The wide cell shows the number, the narrow one a row of '#' and no
  // digit of it; the text is cut as before.
  EXPECT_EQ(text.count("507,403.30"), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("#{3,}"))) << text.toStdString();
  EXPECT_EQ(text.count("403.30"), 1) << text.toStdString();
  EXPECT_TRUE(text.contains("Totals")) << text.toStdString();
}

// The text layer holds the characters the page shows, each once: a cell
// cut by its neighbour, a text cut by the page's edge, and a merged title
// printed on two pages side by side, each page showing its part.
TEST(PrintTextLayer, OnlyTheCharactersThePageShowsAreWritten) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back";
  // A cell cut by the one beside it gives the start of its text only.
  const auto cut = PrintedWords([&](TKelGrid& g, TKelPrint&) {
    g.SetCols(2);
    g.SetRows(1);
    g.SetColWidth(0, 40);
    g.Cells(0, 0)->SetText(u"Textual words here");
    g.Cells(0, 1)->SetText(u"next");
  });
  ASSERT_EQ(cut.size(), 1u);
  const QString cell = cut[0].All();
  EXPECT_TRUE(cell.startsWith("Text")) << cell.toStdString();
  for (const char* hidden : {"Textual", "words", "here"}) EXPECT_FALSE(cell.contains(hidden)) << cell.toStdString();
  EXPECT_TRUE(cell.contains("next")) << cell.toStdString();

  // A row of a column wider than the page: its words run past the page's
  // edge and go on, cut through the column, on the next page. Each page
  // holds only words inside it, and the row's letters are written once.
  const QString words =
      "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november "
      "oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu";
  const auto pages = PrintedWords([&](TKelGrid& g, TKelPrint&) {
    g.SetCols(2);
    g.SetRows(1);
    g.SetColWidth(0, 100);
    g.SetColWidth(1, 1500);
    g.Cells(0, 1)->SetText(words.toStdU16String());
  });
  ASSERT_GE(pages.size(), 2u) << "the wide column is cut across pages";
  QString all;
  for (const TPdfPage& page : pages) {
    for (const TPdfWord& w : page.Words) {
      EXPECT_GE(w.Left, 0) << w.Text.toStdString();
      EXPECT_LE(w.Right, page.Width) << w.Text.toStdString();
    }
    all += page.All();
  }
  QString letters = words, printed = all;
  letters.remove(' ');
  printed.remove(' ');
  EXPECT_EQ(printed.size(), letters.size()) << all.toStdString();
  EXPECT_EQ(all.count("alpha"), 1) << all.toStdString();

  // A title merged over two columns, each a page of its own on one sheet.
  const QString title = "Quarterly sales report of the northern region";
  const auto sheet = PrintedWords([&](TKelGrid& g, TKelPrint& p) {
    g.SetCols(2);
    g.SetRows(2);
    g.SetColWidth(0, 300);
    g.SetColWidth(1, 300);
    g.MergeCells(0, 0, 0, 1);
    g.Cells(0, 0)->SetText(title.toStdU16String());
    g.Cells(0, 0)->SetAlignment(taCenter);
    p.SetPageColumns(2);
    p.SetHorzSpaceToBreak(300);
  });
  ASSERT_EQ(sheet.size(), 1u);
  QString titleLetters = title, printedTitle = sheet[0].All();
  titleLetters.remove(' ');
  printedTitle.remove(' ');
  EXPECT_EQ(printedTitle.size(), titleLetters.size()) << sheet[0].All().toStdString();
  EXPECT_EQ(sheet[0].All().count("Quarterly"), 1) << sheet[0].All().toStdString();
}

// Characters outside the basic plane (two UTF-16 units each) are drawn
// whole: in a cell shown whole, and in one cut by its neighbour; the text
// holds no half of one and no stand-in for one.
TEST(PrintTextLayer, CharactersOutsideTheBasicPlaneStayWhole) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back";
  const QString fcList = QStandardPaths::findExecutable("fc-list");
  if (fcList.isEmpty()) GTEST_SKIP() << "fc-list is not installed: no way to tell whether a font has U+1D400";
  const auto hasFont = [&](const char* charset) {
    QProcess fc;
    fc.start(fcList, {QString(":charset=") + charset, "family"});
    return fc.waitForFinished(60000) && !fc.readAllStandardOutput().trimmed().isEmpty();
  };
  if (!hasFont("1d400-1d425") || !hasFont("6771 4eac"))
    GTEST_SKIP() << "no font has U+1D400 or none has 東京: those characters cannot print as text";
  const QString bold = QString::fromUtf8("A\U0001D400\U0001D401\U0001D402B");
  const QString city = QString::fromUtf8("東京");
  // Bold small letters a to l.
  const QString run = QString::fromUtf8(
      "\U0001D41A\U0001D41B\U0001D41C\U0001D41D\U0001D41E\U0001D41F"
      "\U0001D420\U0001D421\U0001D422\U0001D423\U0001D424\U0001D425");
  const auto pages = PrintedWords([&](TKelGrid& g, TKelPrint&) {
    g.SetCols(3);
    g.SetRows(2);
    g.SetColWidth(0, 150);
    g.SetColWidth(1, 40);
    g.Cells(0, 0)->SetText(bold.toStdU16String());
    g.Cells(0, 1)->SetText(city.toStdU16String());
    // Cut by the cell beside it, well inside the run of characters.
    g.Cells(1, 1)->SetText(run.toStdU16String());
    g.Cells(1, 2)->SetText(u"next");
  });
  ASSERT_EQ(pages.size(), 1u);
  const QString all = pages[0].All();
  // The PDF writer maps only basic-plane characters back from its glyphs
  // (its text map of a font leaves the others out), so the bold letters
  // may be missing from the text; what is written around them is kept, and
  // none of them comes back halved.
  EXPECT_TRUE(all.contains("A")) << all.toStdString();
  EXPECT_TRUE(all.contains("B")) << all.toStdString();
  EXPECT_TRUE(all.contains(city)) << all.toStdString();
  EXPECT_TRUE(all.contains("next")) << all.toStdString();
  EXPECT_FALSE(all.contains(run)) << "the cut cell gives only what shows: " << all.toStdString();
  // No half of a pair, and no character standing in for a lost one.
  for (qsizetype i = 0; i < all.size(); ++i) {
    if (all[i].isHighSurrogate()) {
      ASSERT_TRUE(i + 1 < all.size() && all[i + 1].isLowSurrogate()) << all.toStdString();
      ++i;
    } else {
      EXPECT_FALSE(all[i].isSurrogate()) << all.toStdString();
    }
    EXPECT_NE(all[i], QChar::ReplacementCharacter) << all.toStdString();
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
