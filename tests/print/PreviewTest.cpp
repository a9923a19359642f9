// The print preview driven as a person drives it, with Qt's input on its
// widgets: page turns, the page edit, the zoom combo (text that is no
// number before its percent sign), the scale menu and the magnifier, wheel
// and drag scrolling, the page cache (a page seen again is not drawn again), the
// print component's preview command, and the first page as the preview
// shows it beside the printed PDF's first page.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <vector>

#include "platform/controls/MessageBoxHook.h"
#include "platform/printing/PageUnits.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/printing/PrinterSetupDialog.h"
#include "print/KelPreview.h"
#include "print/PrintSetting.h"
#include "resources/ResourceStrings.h"
#include "tests/common/PaperModes.h"
#include "tests/print/PageLikeness.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    pdf = dir.path() + "/sheet.pdf";
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(pdf.toStdU16String());
    delete SetPrinter(printer);
    SetScreenPixelsPerInch(96, 96);
    Sheet(kRows);
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    print.GetPageHeader()->SetLeftText(u"Kelbox");
    print.GetPageFooter()->SetMiddleText(u"Page [PAGE#] of [TOTALPAGES]");
  }
  void TearDown() override {
    delete form;
    ProcessMessages();
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  void Sheet(Integer Rows) {
    grid.SetCols(4);
    grid.SetRows(Rows);
    for (Integer c = 0; c < 4; ++c) grid.SetColWidth(c, 120);
    for (Integer r = 0; r < Rows; ++r) {
      grid.SetRowHeight(r, 24);
      grid.Cells(r, 0)->SetText(Format(u"Line %d", {r}));
      grid.Cells(r, 1)->SetText(u"Kelbox");
    }
  }
  // The window on the report, shown.
  void Open() {
    form = new TfrmKelPreview(nullptr);
    form->SetBounds(0, 0, 900, 700);
    form->SetReport(&print);
    form->Show();
    ProcessMessages();
  }
  void Click(TWinControl* C) {
    QTest::mouseClick(static_cast<TWidgetControl*>(C)->GetWidget(), Qt::LeftButton);
    ProcessMessages();
  }
  void Click(const char* Button) { Click(form->GetButton(Button)); }
  QWidget* Area() { return GetWindowWidget(form->GetPaintBox()->GetHandle()); }
  void Type(TCustomEdit* Edit, const char* Text) {
    auto* line = qobject_cast<QLineEdit*>(Edit->GetEditWidget());
    line->selectAll();
    QTest::keyClicks(line, Text);
    QTest::keyClick(line, Qt::Key_Return);
    ProcessMessages();
  }
  void Wheel(int Delta) {
    const QPointF at(50, 50);
    QWheelEvent e(at, Area()->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Area(), &e);
    ProcessMessages();
  }
  bool Enabled(const char* Button) { return form->GetButton(Button)->GetEnabled(); }

  static constexpr Integer kRows = 150;
  QTemporaryDir dir;
  QString pdf;
  TKelGrid grid;
  TKelPrint print{nullptr};
  TfrmKelPreview* form = nullptr;
};

TEST_F(Preview, ButtonsAndThePageEditTurnPages) {
  Open();
  const Integer pages = form->GetPageCount();
  ASSERT_GE(pages, 3);
  auto at = [&](Integer Page) {
    EXPECT_EQ(form->GetPageNo(), Page);
    EXPECT_EQ(form->GetPageLabel()->GetCaption(), Format(u"页 %d/%d ", {Page, pages}));
    EXPECT_EQ(form->GetPageEdit()->GetText(), IntToStr(Page));
    EXPECT_EQ(Enabled("btnFirst"), Page != 1);
    EXPECT_EQ(Enabled("btnPrior"), Page != 1);
    EXPECT_EQ(Enabled("btnNext"), Page != pages);
    EXPECT_EQ(Enabled("btnLast"), Page != pages);
  };
  at(1);
  Click("btnNext");
  at(2);
  Click("btnLast");
  at(pages);
  Click("PgUp");
  at(pages - 1);
  Click("btnFirst");
  at(1);
  Type(form->GetPageEdit(), "3");
  at(3);
  // Letters never reach the edit; a number beyond the pages turns nothing.
  Type(form->GetPageEdit(), "x2y");
  at(2);
  Type(form->GetPageEdit(), "999");
  EXPECT_EQ(form->GetPageNo(), 2);
}

TEST_F(Preview, AOnePageReportHasNoPageToTurnTo) {
  Sheet(3);
  Open();
  ASSERT_EQ(form->GetPageCount(), 1);
  EXPECT_EQ(form->GetPageLabel()->GetCaption(), u"页 1/1 ");
  for (const char* b : {"btnFirst", "btnPrior", "btnNext", "btnLast"}) EXPECT_FALSE(Enabled(b)) << b;
}

TEST_F(Preview, TheZoomComboTakesANumberBeforeItsPercentSign) {
  Open();
  // The message of an error raised while the combo handled the key.
  String shown;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) shown = R.Text;
    return IDOK;
  });
  const struct {
    const char* Typed;
    Integer Zoom;
    const char16_t* Text;   // the combo's text afterwards
    const char16_t* Error;  // the message shown, or none
  } cases[] = {
      // Without a "%": a number of at least 1 gets one, anything else
      // becomes the zoom in force.
      {"120", 120, u"120%", u""},
      {"abc", 120, u"120%", u""},
      {"0", 120, u"120%", u""},
      {"99999999999", 120, u"120%", u""},
      {"75%", 75, u"75%", u""},
      // What stands before the "%" is no number: the conversion error, and
      // only the last "%" is taken off.
      {"abc%", 75, u"abc%", u"'abc' is not a valid integer value"},
      {"12x%", 75, u"12x%", u"'12x' is not a valid integer value"},
      {"50%%", 75, u"50%%", u"'50%' is not a valid integer value"},
      {"%", 75, u"%", u"'' is not a valid integer value"},
      // A zoom of nothing is taken: the report has no page. One whose page
      // pictures would take gigabytes is refused and changes nothing.
      {"0%", 0, u"0%", u""},
      {"2000", 0, u"2000%", u"The print zoom in percent must be at most 1000, not 2000"},
      {"900%", 900, u"900%", u""},
      {"100", 100, u"100%", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Click("btnNext");
    const Integer page = form->GetPageNo(), before = print.GetPrintZoom();
    shown.clear();
    Type(form->GetZoomCombo(), c.Typed);
    EXPECT_EQ(shown, String(c.Error));
    EXPECT_EQ(print.GetPrintZoom(), c.Zoom);
    EXPECT_EQ(form->GetZoomCombo()->GetText(), String(c.Text));
    // A new zoom paginates again and starts at the first page; a zoom that
    // leaves no page has none to show, and painting the old one again
    // draws nothing.
    EXPECT_EQ(form->GetPageNo(), before == c.Zoom || c.Zoom == 0 ? page : 1);
    form->GetPaintBox()->Repaint();
  }
  // Called directly, the error reaches the caller as EConvertError.
  form->GetZoomCombo()->SetText(u"abc%");
  EXPECT_THROW(form->ZoomSelect(), EConvertError);
  // More zoom, more pages.
  const Integer at100 = form->GetPageCount();
  Type(form->GetZoomCombo(), "200");
  EXPECT_GT(form->GetPageCount(), at100);
}

TEST_F(Preview, TheScaleMenuAndTheMagnifierSetTheDisplayScale) {
  Open();
  TPagePaint* area = form->GetPaintBox();
  const Integer paperW = print.GetPageScreenWidth(), paperH = print.GetPageScreenHeight();
  EXPECT_EQ(area->GetViewWidth(), paperW);
  form->GetScaleItem(200)->Click();
  EXPECT_EQ(area->GetViewWidth(), paperW * 2);
  EXPECT_EQ(area->GetViewHeight(), paperH * 2);
  EXPECT_TRUE(form->GetHScrollBar()->GetEnabled()) << "a page wider than the area scrolls";
  EXPECT_TRUE(form->GetScaleItem(200)->GetChecked());
  form->GetScaleItem(1)->Click();
  EXPECT_NEAR(area->GetViewWidth() + 20, area->GetWidth(), 1) << "the page width fills the area";
  EXPECT_FALSE(form->GetHScrollBar()->GetEnabled());
  // The fit follows the window.
  form->SetBounds(0, 0, 700, 600);
  ProcessMessages();
  EXPECT_NEAR(area->GetViewWidth() + 20, area->GetWidth(), 1);
  form->GetScaleItem(2)->Click();
  EXPECT_NEAR(area->GetViewHeight() + 20, area->GetHeight(), 1) << "the whole page fits the height";
  // A page narrower than the area lies in its middle.
  const TRect page = area->PageRect();
  EXPECT_NEAR(page.Left - 0, area->GetWidth() - page.Right, 1);

  // The magnifier alternates between 100 % and the whole page.
  form->GetScaleItem(100)->Click();
  ASSERT_TRUE(form->GetZoomFlag()->GetChecked());
  QTest::mouseClick(Area(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  ProcessMessages();
  EXPECT_TRUE(form->GetScaleItem(2)->GetChecked());
  QTest::mouseClick(Area(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  ProcessMessages();
  EXPECT_DOUBLE_EQ(form->GetScale(), 1.0);
}

TEST_F(Preview, WheelAndDragScrollAndTheWheelTurnsPagesAtTheEnd) {
  Open();
  TPreviewScrollBar* v = form->GetVScrollBar();
  form->GetScaleItem(150)->Click();
  ASSERT_TRUE(v->GetEnabled());
  Wheel(-120);
  EXPECT_EQ(v->GetPosition(), 30);
  EXPECT_EQ(form->GetPaintBox()->GetOffY(), 30);
  Wheel(120);
  EXPECT_EQ(v->GetPosition(), 0);
  Wheel(120);
  EXPECT_EQ(form->GetPageNo(), 1) << "nothing before the first page";
  // At the bottom the next notch turns the page; those following at once
  // are ignored.
  v->SetPosition(v->GetMax());
  Wheel(-120);
  EXPECT_EQ(form->GetPageNo(), 2);
  Wheel(-120);
  EXPECT_EQ(v->GetPosition(), 0);
  EXPECT_EQ(form->GetPageNo(), 2);
  Wheel(120);
  EXPECT_EQ(form->GetPageNo(), 1) << "at the top the wheel goes back a page";

  // With the magnifier off, the page follows the mouse.
  Click(form->GetZoomFlag());
  ASSERT_FALSE(form->GetZoomFlag()->GetChecked());
  v->SetPosition(100);
  QTest::mousePress(Area(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 300));
  QTest::mouseMove(Area(), QPoint(200, 260));
  QTest::mouseRelease(Area(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 260));
  ProcessMessages();
  EXPECT_EQ(v->GetPosition(), 140);
  // Keys scroll too.
  form->GetPaintBox()->SetFocus();
  QTest::keyClick(Area(), Qt::Key_Home);
  ProcessMessages();
  EXPECT_EQ(v->GetPosition(), 0);
}

TEST_F(Preview, APageSeenAgainIsNotDrawnAgain) {
  Open();
  TPreviewPageCache& cache = form->GetCache();
  EXPECT_EQ(cache.GetDraws(), 1u);
  Click("btnNext");
  Click("btnNext");
  Click("btnPrior");
  Click("btnPrior");
  EXPECT_EQ(cache.GetDraws(), 3u) << "pages 1, 2 and 3 once each";
  // Scrolling and painting only copy the picture.
  form->GetScaleItem(200)->Click();
  const uint64_t draws = cache.GetDraws();
  form->GetVScrollBar()->SetPosition(300);
  form->GetHScrollBar()->SetPosition(40);
  form->GetPaintBox()->Repaint();
  ProcessMessages();
  EXPECT_EQ(cache.GetDraws(), draws);
  form->GetScaleItem(100)->Click();
  EXPECT_EQ(cache.GetDraws(), draws) << "page 1 at 100 % is held";
  // Settings that change the page drop the pictures.
  TPageMargins margins;
  margins.Assign(print.GetPageMargins());
  margins.SetLeft(margins.GetLeft() + 10);
  print.SetPageMargins(&margins);
  form->Repaginate();
  EXPECT_EQ(cache.GetDraws(), draws + 1);
  EXPECT_EQ(cache.GetCount(), 1u);
}

TEST(PreviewPageCache, KeepsTheNewestPicturesWithinItsBudget) {
  TPreviewPageCache cache(3 * 10 * 10 * 4);
  auto picture = [] {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(10, 10);
    return b;
  };
  for (Integer p = 1; p <= 3; ++p) cache.Get(TPreviewPageCache::Key(p, 1.0, 100), picture);
  cache.Get(TPreviewPageCache::Key(1, 1.0, 100), picture);  // page 1 is now the newest
  cache.Get(TPreviewPageCache::Key(4, 1.0, 100), picture);
  EXPECT_EQ(cache.GetCount(), 3u);
  EXPECT_FALSE(cache.Contains(TPreviewPageCache::Key(2, 1.0, 100))) << "the oldest went";
  EXPECT_TRUE(cache.Contains(TPreviewPageCache::Key(1, 1.0, 100)));
  EXPECT_FALSE(cache.Contains(TPreviewPageCache::Key(1, 1.5, 100))) << "another scale is another picture";
  EXPECT_FALSE(cache.Contains(TPreviewPageCache::Key(1, 1.0, 120))) << "another zoom is another picture";
  EXPECT_EQ(cache.GetHits(), 1u);
  EXPECT_EQ(cache.GetDraws(), 4u);
  EXPECT_EQ(cache.Get(TPreviewPageCache::Key(9, 1.0, 100), [] { return std::unique_ptr<TBitmap>(); }), nullptr);
  EXPECT_EQ(cache.GetCount(), 3u) << "nothing drawn is nothing held";
}

TEST_F(Preview, ThePrintComponentOpensItsPreview) {
  // Modal: the call returns after the window closed, and the zoom the
  // window changed is put back.
  Integer finished = 0;
  print.OnPrintFinish = [&](TObject*) { ++finished; };
  print.SetPrintZoom(90);
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return mrNone;
    auto* preview = dynamic_cast<TfrmKelPreview*>(R.Form);
    EXPECT_NE(preview, nullptr);
    if (!preview) return mrCancel;
    preview->Show();
    ProcessMessages();
    EXPECT_EQ(preview->GetPageNo(), 1);
    EXPECT_TRUE(preview->GetButton("btnPrint")->GetEnabled());
    preview->GetZoomCombo()->SetText(u"150%");
    preview->ZoomSelect();
    EXPECT_EQ(print.GetPrintZoom(), 150);
    return mrCancel;
  });
  EXPECT_EQ(print.ShowReport(), nullptr);
  EXPECT_EQ(print.GetPrintZoom(), 90);
  EXPECT_EQ(finished, 1);

  // Modeless: the window stays; DisablePrint disables its print button;
  // the report freed with its window open takes the window with it.
  auto* other = new TKelPrint(nullptr);
  other->SetKelGrid(&grid);
  other->SetModalPreview(false);
  other->SetDisablePrint(true);
  auto* shown = dynamic_cast<TfrmKelPreview*>(other->ShowReport());
  ASSERT_NE(shown, nullptr);
  ProcessMessages();
  EXPECT_FALSE(shown->GetButton("btnPrint")->GetEnabled());
  EXPECT_EQ(shown->GetPageNo(), 1);
  // It opens maximised, the page taking all the room there is.
  EXPECT_TRUE(GetWindowWidget(shown->GetHandle())->window()->windowState().testFlag(Qt::WindowMaximized));
  delete other;
  ProcessMessages();
}

TEST_F(Preview, PrintingFromThePreviewTakesTheDialogsChoice) {
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  Open();
  Click("btnNext");
  SetPreviewPrintDialog([](TKelPrint*, TPreviewPrintChoice& C) {
    C.Range = TPreviewPrintChoice::prCurrentPage;
    return true;
  });
  Click("btnPrint");
  SetPreviewPrintDialog(nullptr);
  EXPECT_EQ(print.GetPageNumbers(), u"2");
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdfinfo"), {pdf});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));
}

TEST_F(Preview, ThePrintButtonAsksThePrintSettingDialog) {
  Open();
  Click("btnNext");
  print.SetCopies(3);
  Integer asked = 0;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return mrNone;
    auto* d = dynamic_cast<TfrmPrintSetting*>(R.Form);
    EXPECT_NE(d, nullptr);
    if (!d) return mrCancel;
    ++asked;
    // It opens on the report's choices.
    EXPECT_TRUE(d->GetAllPages()->GetChecked());
    EXPECT_EQ(d->GetCopiesEdit()->GetText(), u"3");
    EXPECT_TRUE(d->GetCollateCheck()->GetChecked());
    d->GetCopiesEdit()->SetText(u"2");
    d->GetCollateCheck()->SetChecked(false);
    d->GetWhichPages()->SetItemIndex(2);
    if (asked == 1) {
      d->GetRangePages()->SetChecked(true);
      d->GetRangeEdit()->SetText(u"1-3");
      return mrCancel;
    }
    d->GetCurrentPage()->SetChecked(true);
    return mrOk;
  });
  // Cancelled: the report is as it was and nothing prints.
  Click("btnPrint");
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(print.GetPageNumbers(), u"");
  EXPECT_EQ(print.GetCopies(), 3);
  EXPECT_EQ(print.GetPrintPages(), pgAll);
  // Confirmed: the current page (an even one), twice, uncollated.
  Click("btnPrint");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(print.GetPageNumbers(), u"2");
  EXPECT_EQ(print.GetCopies(), 2);
  EXPECT_FALSE(print.GetCollate());
  EXPECT_EQ(print.GetPrintPages(), pgEven);
  EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(form->GetPageNo(), 2);
}

// Without a printer the print button still opens the print setting
// dialog, on its PDF file; named, the report prints there. A print that
// fails says why.
TEST_F(Preview, WithoutAPrinterThePrintButtonOffersAPdfFile) {
  delete SetPrinter(new TPrinter(tpkNone));
  Open();
  const String named = (dir.path() + "/named.pdf").toStdU16String();
  std::vector<String> messages;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) {
      messages.push_back(R.Text);
      return IDOK;
    }
    if (R.Kind == mkSaveDialog) {
      R.FileNames = {named};
      return IDOK;
    }
    auto* d = dynamic_cast<TfrmPrintSetting*>(R.Form);
    if (R.Kind != mkModalForm || !d) return mrCancel;
    EXPECT_EQ(d->GetPrinterCombo()->GetText(), SPrintToPdfFile);
    return mrOk;
  });
  Click("btnPrint");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(QFile::exists(QString::fromStdU16String(named)));
  // A file that cannot be written: the job's error is shown.
  Printer()->SetOutputFileName((dir.path() + "/missing/out.pdf").toStdU16String());
  Click("btnPrint");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], print.GetJobError());
}

TEST_F(Preview, ThePageSetUpButtonAsksThePrintersPageSetUpDialog) {
  Open();
  Click("btnNext");
  const Integer portraitPages = form->GetPageCount();
  TPageMargins margins;
  margins.Assign(print.GetPageMargins());
  Integer asked = 0;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkPrinterSetupDialog) return IDCANCEL;
    auto* d = dynamic_cast<TKelPrinterSetupDialog*>(R.Dialog);
    EXPECT_NE(d, nullptr);
    if (!d) return IDCANCEL;
    ++asked;
    // It shows the report's paper and margins (hundredths of a millimetre).
    EXPECT_EQ(d->GetDeviceMode().PaperSize, 9);
    EXPECT_EQ(d->GetDeviceMode().Orientation, 1);
    EXPECT_EQ(d->GetMargins().Left, margins.GetLeft() * 100);
    EXPECT_EQ(d->GetMargins().Bottom, margins.GetBottom() * 100);
    TDeviceMode mode = d->GetDeviceMode();
    mode.PaperSize = 11;
    mode.Orientation = 2;
    d->SetDeviceMode(mode);
    d->SetMargins(TRect{1000, 1540, 1260, 1500});
    return asked == 1 ? IDCANCEL : IDOK;
  });
  Click("btnPageSetup");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(print.GetPageSize(), 9);
  EXPECT_EQ(print.GetPageMargins()->GetTop(), margins.GetTop());
  EXPECT_EQ(form->GetPageNo(), 2) << "a cancelled set-up turns no page";
  Click("btnPageSetup");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(print.GetPageSize(), 11);
  EXPECT_EQ(print.GetPageWidth(), 148);
  EXPECT_EQ(print.GetPageHeight(), 210);
  EXPECT_EQ(print.GetOrientation(), poLandscape);
  const TPageMargins& now = *print.GetPageMargins();
  EXPECT_EQ((std::array{now.GetLeft(), now.GetTop(), now.GetRight(), now.GetBottom()}), (std::array{10, 15, 13, 15}));
  // The document is paginated again on the new paper and shown from its
  // first page, the page as wide as the A5 sheet lying down.
  EXPECT_EQ(form->GetPageNo(), 1);
  EXPECT_GT(form->GetPageCount(), portraitPages);
  EXPECT_NEAR(form->GetPaintBox()->GetViewWidth(), MmToScreenPixelX(210.0), 1);
}

// Without a system printer the page set-up works on the paper of the PDF
// file the print button offers.
TEST_F(Preview, WithoutAPrinterThePageSetUpButtonSetsThePaper) {
  delete SetPrinter(new TPrinter(tpkNone));
  ASSERT_FALSE(PrinterExists());
  Open();
  std::vector<String> messages;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) messages.push_back(R.Text);
    auto* d = dynamic_cast<TKelPrinterSetupDialog*>(R.Dialog);
    if (R.Kind != mkPrinterSetupDialog || !d) return IDCANCEL;
    EXPECT_EQ(d->GetDeviceMode().PaperSize, 9);
    d->SetDeviceMode(test::A5Across(d->GetDeviceMode()));
    return IDOK;
  });
  Click("btnPageSetup");
  EXPECT_TRUE(messages.empty()) << StringToUtf8(messages.empty() ? String() : messages[0]);
  EXPECT_EQ(print.GetPageSize(), 11);
  EXPECT_EQ(print.GetOrientation(), poLandscape);
  EXPECT_NEAR(form->GetPaintBox()->GetViewWidth(), MmToScreenPixelX(210.0), 1);
}

TEST_F(Preview, TheFirstPageLooksAsThePdfPrintsIt) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
    GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the PDF cannot be rendered";
  // Rich text too: it must land in the preview's picture as it prints.
  TCellInfo* rich = grid.Cells(2, 2);
  rich->SetCellType(ctRichEdit);
  const std::string rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\cf1\\b RICH RED}\\par}";
  TMemoryStream m;
  m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
  rich->LoadRichTextFromStream(&m);
  for (Integer r = 0; r < kRows; ++r) grid.Cells(r, 3)->SetBackColor(r % 2 ? clWhite : static_cast<TColor>(0xC0FFC0));
  print.PrintReport();
  ASSERT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
  const QImage printed = test::RenderedPdfPage(pdf, dir.path());
  ASSERT_FALSE(printed.isNull());

  form = new TfrmKelPreview(nullptr);
  form->SetReport(&print);
  TBitmap* picture = form->PagePicture(1);
  ASSERT_NE(picture, nullptr);
  const QImage shown = picture->GetImage().convertToFormat(QImage::Format_RGB32);

  auto dark = [](QRgb C) { return qRed(C) < 110 && qGreen(C) < 110 && qBlue(C) < 110; };
  auto red = [](QRgb C) { return qRed(C) > 180 && qGreen(C) < 90 && qBlue(C) < 90; };
  auto green = [](QRgb C) { return qGreen(C) > 230 && qRed(C) > 170 && qRed(C) < 215 && qBlue(C) < 215; };
  const std::pair<const char*, std::function<bool(QRgb)>> kinds[] = {
      {"ink", dark}, {"rich text", red}, {"fill", green}};
  for (const auto& [name, is] : kinds) {
    SCOPED_TRACE(name);
    test::ExpectAlike(shown, printed, is);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
