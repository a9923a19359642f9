/*
 * Checks a rich edit control's text ranges, selection, measured heights and drawing, mostly
 * without a window. The drawing tests make a device context on a QImage, describe a page in twips
 * with Range and pass it to FormatRange, which answers the position where the next page starts;
 * feeding that back in walks through a long text. The image has to outlive its device context, and
 * pixels are compared or counted to see what was drawn. The last test creates the window and
 * checks that the editor works on the same document.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/controls/RichEdit.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/Window.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Turns a pixel rectangle into twips, 1440 to the inch: at 96 dpi a pixel is 15 twips, at 300 dpi
// 10 pixels are 48. The division drops fractions. A To of -1 means up to the end of the text.
FORMATRANGE Range(HDC dc, int dpi, const TRect& Px, int32_t From, int32_t To = -1) {
  FORMATRANGE r;
  r.hdc = r.hdcTarget = dc;
  const auto tw = [dpi](int px) { return px * 1440 / dpi; };
  r.rc = TRect{tw(Px.Left), tw(Px.Top), tw(Px.Right), tw(Px.Bottom)};
  r.rcPage = r.rc;
  r.chrg.cpMin = From;
  r.chrg.cpMax = To;
  return r;
}

// Counts the pixel rows that hold at least one dark pixel, a measure of how tall the drawn text
// is. The bounds are inclusive, as QRect's bottom and right are, and the area must lie within the
// image.
int InkRows(const QImage& img, const QRect& area) {
  int rows = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        ++rows;
        break;
      }
  return rows;
}

TEST(RichEdit, TextRangesAreClampedAndLongLinesWhole) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"abc\r\ndef");
  EXPECT_EQ(r.GetTextLength(), 7);
  // A break is a single CR in a range and one position in the length, though GetText writes it as
  // CR LF.
  EXPECT_EQ(r.GetTextRange(0, -1), u"abc\rdef");
  EXPECT_EQ(r.GetTextRange(-5, 2), u"ab");
  EXPECT_EQ(r.GetTextRange(5, 1000), u"ef");
  // A range whose end lies before its start is empty; the ends are not swapped.
  EXPECT_EQ(r.GetTextRange(6, 2), u"");
  EXPECT_EQ(r.GetText(), u"abc\r\ndef");

  TEXTRANGEW tr;
  Char buf[16];
  // Clamped to 2 to 7, so 5 characters and a terminator are written and the 16 of the buffer
  // suffice.
  tr.chrg = {2, 100};
  tr.lpstrText = buf;
  EXPECT_EQ(r.Perform(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)), 5);
  EXPECT_EQ(String(buf), u"c\rdef");

  r.SetText(String(10000, u'x'));
  EXPECT_EQ(r.GetTextRange(0, -1).size(), 10000u);
}

TEST(RichEdit, SelectionMessages) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"hello world");
  CHARRANGE cr{6, 11};
  r.Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  CHARRANGE got;
  r.Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.cpMin, 6);
  EXPECT_EQ(got.cpMax, 11);
  cr = {0, -1};  // all
  r.Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  r.Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
  // The -1 is resolved when the selection is set: reading it back gives the real end.
  EXPECT_EQ(got.cpMax, 11);
  r.ReplaceSel(u"bye");
  EXPECT_EQ(r.GetText(), u"bye");
}

TEST(RichEdit, LineSpacingThroughParaFormat) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"one\r\ntwo\r\nthree");
  r.SetWordWrap(true);
  // Measured before any spacing is set, to compare with after the reset.
  const int single = r.GetHeightAtWidth(200);
  r.SetSelection(0, -1);
  PARAFORMAT2 pf;
  pf.dwMask = PFM_LINESPACING;
  pf.bLineSpacingRule = 3;
  pf.dyLineSpacing = 600;  // 40 pixels a line at least
  EXPECT_EQ(r.Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)), 1);
  // Three paragraphs of at least 40 pixels each make 120.
  EXPECT_GE(r.GetHeightAtWidth(200), 120);
  PARAFORMAT2 back;
  r.Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(back.bLineSpacingRule, 3);
  EXPECT_EQ(back.dyLineSpacing, 600);
  // The selection still covers the whole text, so the reset reaches all three paragraphs.
  r.SetLineSpacing(0);  // back to single
  EXPECT_EQ(r.GetHeightAtWidth(200), single);
}

TEST(RichEdit, HeightGrowsAsTheWidthShrinks) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"the quick brown fox jumps over the lazy dog again and again");
  const int wide = r.GetHeightAtWidth(2000), narrow = r.GetHeightAtWidth(60);
  EXPECT_GT(wide, 0);
  EXPECT_GT(narrow, 3 * wide);
}

TEST(RichEdit, FormatRangeDrawsAtTheDeviceResolution) {
  TCustomRichEditCtl r(nullptr);
  QTextCharFormat f;
  f.setFontPointSize(12);
  r.SetDefaultCharFormat(f);
  r.SetText(u"XXXX");
  for (int dpi : {96, 300}) {
    // Two inches by one at either resolution, so the same text covers more pixels at 300 dpi.
    QImage img(dpi * 2, dpi, QImage::Format_RGB32);
    img.fill(Qt::white);
    HDC dc = CreateDCOnPaintDevice(&img, dpi, dpi);
    ASSERT_NE(dc, nullptr);
    const FORMATRANGE fr = Range(dc, dpi, TRect{10, 10, dpi * 2 - 10, dpi - 10}, 0);
    // The answer is the position after the last character that fitted, here the whole text.
    EXPECT_EQ(r.FormatRange(fr, true), 4);
    DeleteDC(dc);
    // 12 points of text are about 12/72 of an inch tall, whatever the device
    const int ink = InkRows(img, img.rect());
    // The whole-number division gives 16 at 96 dpi and 50 at 300, so the ink may be 11.2 ± 5.6 or
    // 35 ± 17.5 rows. Text drawn at 96 dpi size on the 300 dpi image would fall below 17.5.
    EXPECT_NEAR(ink, dpi * 12 / 72 * 0.7, dpi * 12 / 72 * 0.35) << dpi;
  }
}

TEST(RichEdit, FormatRangePagesAndNeverLoops) {
  TCustomRichEditCtl r(nullptr);
  String text;
  for (int i = 0; i < 40; ++i) text += u"line\r\n";
  text += u"last";
  r.SetText(text);
  QImage img(200, 200, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&img);
  const int32_t len = r.GetTextLength();
  // Pages of 100 pixels: several pages, each moving on.
  int32_t at = 0, pages = 0;
  while (at < len && pages < 100) {
    // With false the page is measured but not drawn. The start of one page is the answer of the
    // one before.
    const int32_t next = r.FormatRange(Range(dc, 96, TRect{0, 0, 200, 100}, at), false);
    ASSERT_GT(next, at);
    at = next;
    ++pages;
  }
  EXPECT_EQ(at, len);
  EXPECT_GT(pages, 2);
  // Below 41, the number of lines, so at least one page took more than one line.
  EXPECT_LT(pages, 41);
  // A page that cannot hold one line still takes one.
  at = 0;
  pages = 0;
  while (at < len && pages < 1000) {
    at = r.FormatRange(Range(dc, 96, TRect{0, 0, 200, 1}, at), false);
    ++pages;
  }
  // One line a page: 40 times "line" and then "last".
  EXPECT_EQ(pages, 41);
  // A range starting at the end, or empty, answers the end.
  EXPECT_EQ(r.FormatRange(Range(dc, 96, TRect{0, 0, 200, 100}, len), true), len);
  DeleteDC(dc);
}

TEST(RichEdit, RedrawShowsChangedContent) {
  TCustomRichEditCtl r(nullptr);
  QImage img(200, 40, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&img);
  // Draws on the same context every time, so a layout kept from an earlier call would show up as
  // an unchanged picture.
  const auto draw = [&] {
    img.fill(Qt::white);
    r.FormatRange(Range(dc, 96, TRect{0, 0, 200, 40}, 0), true);
    // A copy, because the next call paints over img.
    return img.copy();
  };
  r.SetText(u"IIII");
  const QImage first = draw();
  r.SetText(u"WWWWWWWW");
  EXPECT_NE(draw(), first);
  r.SetText(u"IIII");
  // Equal text gives equal pixels, so the difference seen before came from the content alone.
  EXPECT_EQ(draw(), first);
  r.SetSelection(0, 2);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  // Here the text stays the same and just the format changes; the redraw must notice that too.
  r.MergeSelCharFormat(bold);
  EXPECT_NE(draw(), first);
  DeleteDC(dc);
}

TEST(RichEdit, WindowShowsTheSameDocument) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(u"before window");
  // Set before the window exists, so the editor has to take the selection over when it is created.
  r.SetSelection(0, 6);
  r.HandleNeeded();
  ASSERT_NE(r.GetEditorWidget(), nullptr);
  EXPECT_EQ(r.GetEditorWidget()->document(), r.GetDocument());
  int32_t s, e;
  r.GetSelection(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 6);
  // Drawing while an editor shows the document leaves its layout alone.
  QImage img(100, 100, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&img);
  EXPECT_EQ(r.FormatRange(Range(dc, 96, TRect{0, 0, 100, 100}, 0), true), r.GetTextLength());
  DeleteDC(dc);
  // The text must survive the loss of the window and be there in the new one.
  r.RecreateWnd();
  r.HandleNeeded();
  EXPECT_EQ(r.GetText(), u"before window");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
