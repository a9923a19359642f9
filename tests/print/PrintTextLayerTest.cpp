// The text of a printed PDF, read back with poppler's pdftotext: a sheet
// with title rows and columns, cut into pages across and down (through a
// column where whole columns would waste paper), holds each cell's text on
// the page that shows it and on no other, the titles on every page, and
// nothing outside the page; a number too wide for its cell prints as a row
// of '#'.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kRows = 80, kCols = 20;

TEST(PrintTextLayer, APageHoldsTheTextItShowsAndNoOther) {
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
    grid.SetCols(kCols);
    grid.SetRows(kRows);
    // Rows and columns of many sizes, so that page edges cut through some.
    for (Integer r = 0; r < kRows; ++r) grid.SetRowHeight(r, 17 + (r * 7) % 13);
    for (Integer c = 0; c < kCols; ++c) grid.SetColWidth(c, 60 + (c * 37) % 50);
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 0; c < kCols; ++c) grid.Cells(r, c)->SetText(Format(u"R%dC%d", {r, c}));
    TKelPrint print{nullptr};
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    print.SetTitleRows(1);
    print.SetTitleColumns(1);
    print.GetPageFooter()->SetMiddleText(u"Page [PAGE#] of [TOTALPAGES]");
    print.SetPrintZoom(130);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
  }
  ProcessMessages();
  delete SetPrinter(nullptr);
  SetScreenPixelsPerInch(0, 0);

  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftotext"), {"-bbox", pdf, dir.path() + "/words.html"});
  ASSERT_TRUE(p.waitForFinished(60000));
  QFile file(dir.path() + "/words.html");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  const QRegularExpression wordTag(
      R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
  const QStringList pages = html.split("<page ", Qt::SkipEmptyParts).mid(1);
  ASSERT_GT(pages.size(), 2) << "the sheet is cut across and down";
  std::map<QString, int> seen;  // cell text: pages that hold it
  for (const QString& page : pages) {
    const auto size = pageTag.match("<page " + page);
    ASSERT_TRUE(size.hasMatch());
    const double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
    for (auto it = wordTag.globalMatch(page); it.hasNext();) {
      const auto w = it.next();
      EXPECT_GE(w.captured(1).toDouble(), 0) << w.captured(5).toStdString();
      EXPECT_GE(w.captured(2).toDouble(), 0) << w.captured(5).toStdString();
      EXPECT_LE(w.captured(3).toDouble(), width) << w.captured(5).toStdString();
      EXPECT_LE(w.captured(4).toDouble(), height) << w.captured(5).toStdString();
      if (w.captured(5).startsWith('R')) ++seen[w.captured(5)];
    }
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

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
