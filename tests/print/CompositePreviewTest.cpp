// A document of several reports in the preview window: one page numbering
// over all of them (turning pages crosses from one report into the next,
// and each page shows what its report draws for it), every report's print
// zoom given back when the window closes, and a document freed while its
// window is open.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "platform/controls/MessageBoxHook.h"
#include "platform/printing/PageUnits.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/CompositePrint.h"
#include "print/KelPreview.h"
#include "resources/ResourceStrings.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A report of one row a sheet, each row naming its report and page, so
// that the pages of all reports look different.
struct TShownReport {
  TKelGrid Grid;
  std::unique_ptr<TKelPrint> Print = std::make_unique<TKelPrint>(nullptr);
  TShownReport(Integer Number, Integer Pages) {
    Grid.SetCols(2);
    Grid.SetRows(Pages);
    Grid.SetColWidth(0, 60 + 40 * Number);
    for (Integer r = 0; r < Pages; ++r) Grid.Cells(r, 0)->SetText(Format(u"R%dP%d", {Number, r + 1}));
    Grid.SetOnGetPageBreak([](TObject*, Integer, Boolean& ToBreak) { ToBreak = true; });
    Print->SetKelGrid(&Grid);
    Print->SetShowProgress(false);
  }
  ~TShownReport() {
    if (Print) Print->SetKelGrid(nullptr);
  }
};

class CompositePreview : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    SetScreenPixelsPerInch(96, 96);
    composite = std::make_unique<TKelCompositePrint>(nullptr);
    for (Integer pages : {2, 3, 2}) {
      reports.push_back(std::make_unique<TShownReport>(static_cast<Integer>(reports.size()) + 1, pages));
      composite->AddReport(reports.back()->Print.get());
    }
  }
  void TearDown() override {
    composite.reset();
    reports.clear();
    ProcessMessages();
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  // Page Local of Report as the report itself draws it at scale 1, on
  // paper of Width x Height screen pixels.
  static QImage DrawnByTheReport(TKelPrint* Report, Integer Local, Integer Width, Integer Height) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(Width, Height);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, Width, Height});
    const TPageMargins& m = *Report->GetPageMargins();
    auto y = [](double Mm) { return static_cast<Integer>(RoundHalfAway(96 * Mm / 25.4)); };
    const TRect area{MmToScreenPixelX(m.GetLeft()), y(m.GetTop()), Width - MmToScreenPixelX(m.GetRight()),
                     Height - y(m.GetBottom())};
    Report->SetScale(1.0, 1.0);
    Report->DrawPage(Local, c, area);
    return bmp.GetImage().convertToFormat(QImage::Format_RGB32);
  }
  std::unique_ptr<TKelCompositePrint> composite;
  std::vector<std::unique_ptr<TShownReport>> reports;
};

TEST_F(CompositePreview, PagesAreNumberedOnAcrossReportsAndShowTheirReportsPage) {
  composite->SetModalPreview(false);
  composite->SetDisablePrint(true);
  auto* form = dynamic_cast<TfrmKelPreview*>(composite->ShowReport());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetOwner(), composite.get());
  form->SetBounds(0, 0, 900, 700);
  ProcessMessages();
  EXPECT_EQ(form->GetCompositeReport(), composite.get());
  EXPECT_EQ(form->GetReport(), nullptr);
  EXPECT_FALSE(form->GetButton("btnPrint")->GetEnabled());

  std::vector<QImage> shown;
  for (Integer page = 1; page <= 7; ++page) {
    SCOPED_TRACE(page);
    if (page > 1) form->NextPage();
    ASSERT_EQ(form->GetPageNo(), page);
    EXPECT_EQ(form->GetPageLabel()->GetCaption(), Format(SPageNo, {page, 7}));
    Integer local = 0;
    TKelPrint* holder = composite->MapPage(page, local);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(form->GetPrint(page), holder);
    TBitmap* picture = form->PagePicture(page);
    ASSERT_NE(picture, nullptr);
    const QImage image = picture->GetImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image, DrawnByTheReport(holder, local, image.width(), image.height()))
        << "page " << page << " is not page " << local << " of its report";
    shown.push_back(image);
  }
  // Every sheet is a different one: the first page of the second report
  // follows the last of the first, and so on.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "pages " << i << " and " << i + 1;
  EXPECT_FALSE(form->GetButton("btnNext")->GetEnabled());

  // Back over the boundary into the first report, from the page cache.
  const uint64_t draws = form->GetCache().GetDraws();
  for (Integer page = 6; page >= 1; --page) form->PriorPage();
  EXPECT_EQ(form->GetPageNo(), 1);
  EXPECT_EQ(form->GetCache().GetDraws(), draws);
  EXPECT_EQ(form->GetPageLabel()->GetCaption(), Format(SPageNo, {1, 7}));
  delete form;
}

TEST_F(CompositePreview, ClosingGivesEveryReportItsZoomBack) {
  const Integer zooms[] = {90, 100, 120};
  std::vector<Integer> finished;
  for (size_t i = 0; i < reports.size(); ++i) {
    reports[i]->Print->SetPrintZoom(zooms[i]);
    reports[i]->Print->OnPrintFinish = [&finished, i](TObject*) { finished.push_back(static_cast<Integer>(i)); };
  }
  Integer asked = 0;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return mrNone;
    ++asked;
    auto* preview = dynamic_cast<TfrmKelPreview*>(R.Form);
    EXPECT_NE(preview, nullptr);
    if (!preview) return mrCancel;
    preview->Show();
    ProcessMessages();
    EXPECT_EQ(preview->GetPageNo(), 1);
    // A print zoom for the document is every report's zoom.
    preview->GetZoomCombo()->SetText(u"150%");
    preview->ZoomSelect();
    for (const auto& r : reports) EXPECT_EQ(r->Print->GetPrintZoom(), 150);
    return mrCancel;
  });
  EXPECT_EQ(composite->ShowReport(), nullptr);
  EXPECT_EQ(asked, 1);
  for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i]->Print->GetPrintZoom(), zooms[i]);
  EXPECT_EQ(finished, (std::vector<Integer>{0, 1, 2}));
  EXPECT_FALSE(composite->GetTerminated());

  // An empty document shows nothing.
  composite->ClearReport();
  EXPECT_EQ(composite->ShowReport(), nullptr);
  EXPECT_EQ(asked, 1);
}

// Printing the sheet shown prints that sheet alone: its report prints its
// own page for it and the other reports print nothing, not each their page
// of the same number.
TEST_F(CompositePreview, PrintingTheCurrentSheetPrintsThatSheetAlone) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.path() + "/current.pdf";
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  composite->SetModalPreview(false);
  auto* form = dynamic_cast<TfrmKelPreview*>(composite->ShowReport());
  ASSERT_NE(form, nullptr);
  ProcessMessages();
  // Sheet 4 is the second page of the second report.
  for (Integer i = 1; i < 4; ++i) form->NextPage();
  ASSERT_EQ(form->GetPageNo(), 4);
  SetPreviewPrintDialog([](TKelPrint*, TPreviewPrintChoice& C) {
    C.Range = TPreviewPrintChoice::prCurrentPage;
    return true;
  });
  form->GetButton("btnPrint")->Click();
  SetPreviewPrintDialog(nullptr);
  ProcessMessages();
  EXPECT_EQ(composite->GetPagesPrinted(), 1);
  QProcess p;
  p.start(pdftotext, {pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("R2P2")) << text.toStdString();
  for (const char* other : {"R1P1", "R1P2", "R2P1", "R3P1", "R3P2"}) EXPECT_FALSE(text.contains(other)) << other;
}

TEST_F(CompositePreview, FreeingTheDocumentWithItsWindowOpenClosesTheWindowFirst) {
  reports[1]->Print->SetPrintZoom(80);
  composite->SetModalPreview(false);
  auto* form = dynamic_cast<TfrmKelPreview*>(composite->ShowReport());
  ASSERT_NE(form, nullptr);
  ProcessMessages();
  form->GetZoomCombo()->SetText(u"60%");
  form->ZoomSelect();
  EXPECT_EQ(reports[1]->Print->GetPrintZoom(), 60);
  // The window still asks the whole document for its reports as it goes.
  composite.reset();
  ProcessMessages();
  EXPECT_EQ(reports[1]->Print->GetPrintZoom(), 80);
  EXPECT_EQ(reports[0]->Print->GetPrintZoom(), 100);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
