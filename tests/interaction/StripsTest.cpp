// The header strips as a person sees them: where they sit, what their
// titles show (letters or captions, the column number, the sort mark and
// the filter buttons, the bold and selected looks) and that they follow
// frozen panes, hidden columns and scrolling.
#include <QImage>

#include <algorithm>

#include "grid/cellmodel/CellRefText.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/graphics/Colors.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;
using GridAccess = TKelGridTestAccess;

QImage Shown(ScrollSheet& s) {
  InvalidateRect(s.Handle(), nullptr, 0);
  return s.Painted();
}

void SetOption(TKelGrid& g, TKelGridOption o, bool on) {
  TKelGridOptions opts = g.GetOptions();
  if (on) opts.Include(o);
  else opts.Exclude(o);
  g.SetOptions(opts);
}

QRgb Rgb(TColor c) {
  const COLORREF v = ColorToRGB(c);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

// The column title's rectangle in window coordinates (the column strip
// sits at the window's origin).
TRect TitleRect(TKelGrid& g, Integer Col) { return g.GetTopPanel()->TopCellRect(Col); }

QImage Block(const QImage& img, const TRect& r) { return img.copy(r.Left, r.Top, r.Width(), r.Height()); }

bool AnyPixel(const QImage& img, const TRect& r, QRgb colour) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

bool AnyDark(const QImage& img, const TRect& r) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (qGray(img.pixel(x, y)) < 100) return true;
  return false;
}

TEST(Strips, SitAlongTheTitlesAndVanishOnAPageLikeGrid) {
  for (TGridType type : {gtExcel, gtGrid}) {
    ScrollSheet s(type, 30, 10, 400, 300);
    TKelGrid& g = *s.G;
    const Integer w = g.GetClientWidth(), h = g.GetClientHeight();
    EXPECT_EQ(g.GetLeftPanel()->GetBoundsRect(), (TRect{0, 20, 41, h + 3})) << type;
    EXPECT_EQ(g.GetTopPanel()->GetBoundsRect(), (TRect{0, 0, w + 3, 21})) << type;
    g.SetTitleWidth(60);
    g.SetTitleHeight(30);
    EXPECT_EQ(g.GetLeftPanel()->GetBoundsRect(), (TRect{0, 30, 61, h + 3})) << type;
    EXPECT_EQ(g.GetTopPanel()->GetHeight(), 31) << type;
    g.SetGridType(gtInvoice);
    EXPECT_EQ(g.GetLeftPanel()->GetWidth(), 0);
    EXPECT_EQ(g.GetTopPanel()->GetWidth(), 0);
  }
}

TEST(Strips, ExcelLettersAreTheCaptionsAGridTypeWouldShow) {
  // The same title drawn from the column letters and from a caption.
  ScrollSheet excel(gtExcel, 5, 30, 600, 200);
  ScrollSheet grid(gtGrid, 5, 30, 600, 200);
  SetOption(*excel.G, kgoShowColIndex, false);
  for (Integer c = 0; c < 30; ++c) {
    grid.G->Columns(c)->GetTitle()->SetCaption(ColToColText(c));
    grid.G->Columns(c)->GetTitle()->SetAlignment(taCenter);
  }
  const QImage a = Shown(excel), b = Shown(grid);
  for (Integer c : {0, 1, 5}) {
    const TRect r = TitleRect(*excel.G, c);
    EXPECT_TRUE(Block(a, r) == Block(b, r)) << "column " << c;
  }
  // Scrolled to column 26 the letters are AA.
  excel.G->ShowCell(0, 29);
  grid.G->ShowCell(0, 29);
  const QImage a2 = Shown(excel), b2 = Shown(grid);
  const TRect r = TitleRect(*excel.G, 26);
  EXPECT_TRUE(Block(a2, r) == Block(b2, r));
}

TEST(Strips, ColumnNumberSitsAboveTheLetters) {
  ScrollSheet s(gtExcel, 5, 30, 600, 200);
  const TRect r = TitleRect(*s.G, 1);
  const TRect corner{r.Left + 2, 0, r.Left + 12, 6};
  SetOption(*s.G, kgoShowColIndex, false);
  EXPECT_FALSE(AnyDark(Shown(s), corner));
  SetOption(*s.G, kgoShowColIndex, true);
  EXPECT_TRUE(AnyDark(Shown(s), corner)) << "the number 2 in the top-left corner";
}

TEST(Strips, TitlesFollowFrozenColumnsHiddenColumnsAndScrolling) {
  ScrollSheet s(gtExcel, 40, 40, 600, 300);
  TKelGrid& g = *s.G;
  g.SetFixColCount(2);
  g.SetColWidth(4, 0);
  const QImage before = Shown(s);
  const QRgb line = Rgb(g.GetTitleLineColor());
  for (Integer c : {0, 1, 2, 3, 5}) EXPECT_EQ(before.pixel(g.GetCellRect(0, c).Right, 10) & 0xFFFFFF, line & 0xFFFFFF);
  // The hidden column leaves no title: column 5 follows column 3 at once.
  EXPECT_EQ(g.GetCellRect(0, 5).Left, g.GetCellRect(0, 3).Right);
  const QImage col7 = Block(before, TitleRect(g, 7));
  const QImage frozen = Block(before, TRect{0, 0, g.GetCellRect(0, 1).Right + 1, 21});

  s.H(SB_LINEDOWN);
  s.H(SB_LINEDOWN);
  s.H(SB_LINEDOWN);
  const QImage after = s.Painted();
  EXPECT_TRUE(Block(after, TRect{0, 0, g.GetCellRect(0, 1).Right + 1, 21}) == frozen) << "frozen titles stay";
  EXPECT_TRUE(Block(after, TitleRect(g, 7)) == col7) << "column 7 moved with its cells";
  EXPECT_TRUE(after == Shown(s)) << "a scroll shows what a full repaint shows";
}

TEST(Strips, SortMarkAndFilterButtonsSitWhereTheMouseFindsThem) {
  ScrollSheet s(gtGrid, 10, 6, 500, 200);
  TKelGrid& g = *s.G;
  SetOption(g, kgoSorting, true);
  SetOption(g, kgoShowFilter, true);
  // Columns 2 and 4 filtered, column 2 sorted as well.
  g.Columns(2)->SetFilterType(ftNonBlanks);
  g.Columns(4)->SetFilterType(ftNonBlanks);
  g.GetTopPanel()->SortCol(2, true);
  const QImage img = Shown(s);
  const QRgb glyph = qRgb(0x40, 0x40, 0x40);
  const TRect t2 = TitleRect(g, 2), t3 = TitleRect(g, 3);
  TInnerPanel* top = g.GetTopPanel();
  // The filter button is where the mouse finds it: at the title's left on
  // the sorted column, whose sort mark takes the right corner, and at the
  // right on the others.
  const TRect b2 = top->FilterButtonRect(2), b4 = top->FilterButtonRect(4);
  EXPECT_EQ(b2.Left, t2.Left + 3);
  EXPECT_EQ(b4.Left, TitleRect(g, 4).Right - 13);
  EXPECT_EQ(b2.Top, t2.Bottom - 12);
  EXPECT_TRUE(Block(img, b2) == Block(img, b4));
  EXPECT_TRUE(AnyPixel(img, top->FilterButtonRect(3), qRgb(0, 0, 0))) << "the arrow inside the button";
  EXPECT_FALSE(AnyPixel(img, b2, glyph));
  EXPECT_TRUE(AnyPixel(img, TRect{t2.Right - 12, t2.Bottom - 10, t2.Right - 3, t2.Bottom - 3}, glyph))
      << "the sort mark";
  EXPECT_FALSE(AnyPixel(img, t3, glyph));
  EXPECT_FALSE(AnyPixel(img, TRect{0, 0, img.width(), top->GetHeight()}, qRgb(0xFF, 0, 0xFF)))
      << "no glyph shows its background";
  // The direction flips the mark.
  const QImage up = Block(img, t2);
  top->SortCol(2, false);
  EXPECT_FALSE(Block(Shown(s), t2) == up);
  // Without filter buttons the mark stays in the corner.
  SetOption(g, kgoShowFilter, false);
  const QImage plain = Shown(s);
  EXPECT_TRUE(AnyPixel(plain, TRect{t2.Right - 14, t2.Top, t2.Right, t2.Bottom}, glyph));
  EXPECT_FALSE(AnyPixel(plain, TRect{t2.Left, t2.Top, t2.Left + 14, t2.Bottom}, glyph));
  // Without sorting the mark goes.
  SetOption(g, kgoSorting, false);
  EXPECT_FALSE(AnyPixel(Shown(s), t2, glyph));
}

// A caption wider than its title is laid out in the room the filter button
// and the sort mark leave: the band they stand in looks as it does over an
// empty title, whatever the caption's alignment, and the caption still shows.
TEST(Strips, CaptionsKeepOutOfTheFilterButtonAndTheSortMark) {
  ScrollSheet s(gtGrid, 10, 6, 500, 200);
  TKelGrid& g = *s.G;
  SetOption(g, kgoSorting, true);
  SetOption(g, kgoShowFilter, true);
  g.GetTopPanel()->SortCol(1, true);
  TInnerPanel* top = g.GetTopPanel();
  const TRect t1 = TitleRect(g, 1), t2 = TitleRect(g, 2);
  // The button with a pixel either side, full height: on column 2 it
  // reaches the title's right line; on the sorted column 1 it stands at
  // the left and the 9-pixel mark 3 pixels in from the right takes the
  // corner.
  auto buttonBand = [&](Integer Col) {
    const TRect t = TitleRect(g, Col), b = top->FilterButtonRect(Col);
    return TRect{std::max(t.Left, b.Left - 1), t.Top, Col == 1 ? b.Right + 1 : t.Right, t.Bottom};
  };
  const TRect markBand{t1.Right - 13, t1.Top, t1.Right, t1.Bottom};
  const QImage bare = Shown(s);
  for (TAlignment a : {taLeftJustify, taCenter, taRightJustify}) {
    for (Integer c : {1, 2}) {
      g.Columns(c)->GetTitle()->SetCaption(u"Amount due this month");
      g.Columns(c)->GetTitle()->SetAlignment(a);
    }
    const QImage shown = Shown(s);
    EXPECT_TRUE(Block(shown, buttonBand(1)) == Block(bare, buttonBand(1))) << a;
    EXPECT_TRUE(Block(shown, buttonBand(2)) == Block(bare, buttonBand(2))) << a;
    EXPECT_TRUE(Block(shown, markBand) == Block(bare, markBand)) << a;
    EXPECT_TRUE(AnyDark(shown, TRect{buttonBand(1).Right, t1.Top, markBand.Left, t1.Bottom})) << a;
    EXPECT_TRUE(AnyDark(shown, TRect{t2.Left + 2, t2.Top, buttonBand(2).Left, t2.Bottom})) << a;
  }
  // Without filter buttons the sort mark stands at the right edge: the
  // caption stops before it.
  SetOption(g, kgoShowFilter, false);
  for (Integer c : {1, 2}) g.Columns(c)->GetTitle()->SetCaption(String());
  const QImage bareMark = Shown(s);
  for (Integer c : {1, 2}) g.Columns(c)->GetTitle()->SetCaption(u"Amount due this month");
  const TRect rightMark{t1.Right - 14, t1.Top, t1.Right, t1.Bottom};
  EXPECT_TRUE(Block(Shown(s), rightMark) == Block(bareMark, rightMark));
}

TEST(Strips, FocusedRowAndColumnAreBoldAndWholeColumnsSelected) {
  ScrollSheet s(gtExcel, 20, 8, 500, 300);
  TKelGrid& g = *s.G;
  const QImage plain = Shown(s);
  GridAccess::Row(g) = 2;
  GridAccess::Col(g) = 3;
  const QImage focused = Shown(s);
  TInnerPanel* left = g.GetLeftPanel();
  auto rowTitle = [&](Integer r) {
    TRect t = left->LeftCellRect(r);
    return TRect{t.Left, t.Top + 20, t.Right, t.Bottom + 20};
  };
  EXPECT_FALSE(Block(focused, rowTitle(2)) == Block(plain, rowTitle(2)));
  EXPECT_TRUE(Block(focused, rowTitle(5)) == Block(plain, rowTitle(5)));
  EXPECT_FALSE(Block(focused, TitleRect(g, 3)) == Block(plain, TitleRect(g, 3)));
  EXPECT_TRUE(Block(focused, TitleRect(g, 4)) == Block(plain, TitleRect(g, 4)));

  SetOption(g, kgoAutoSelectCol, true);
  GridAccess::MultiSelBegin(g) = TRowCol{0, 4};
  GridAccess::MultiSelEnd(g) = TRowCol{19, 4};
  const QImage selected = Shown(s);
  const TRect t4 = TitleRect(g, 4);
  EXPECT_EQ(selected.pixel(t4.Left + 2, t4.Bottom - 2) & 0xFFFFFF, qRgb(0x49, 0x42, 0x2D) & 0xFFFFFF);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
