// The look-related settings of the grid and what each sets in motion: the
// options' side effects, the title, shadow and focus colours, the image
// list's link, the column-title font, the scroll pictures and the title
// width at the print zoom.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <memory>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Picture.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBars.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A grid on a shown form, for settings whose effect needs a real window: focus, the editor,
// scrolling and painting. The form owns the grid, so G is not deleted here. The default 40 rows
// and 12 columns are meant to exceed the 400 by 300 window, which leaves room to scroll.
struct ShownGrid {
  TForm Form{nullptr};
  TKelGrid* G = new TKelGrid(&Form);
  explicit ShownGrid(TGridType Type = gtExcel, Integer Rows = 40, Integer Cols = 12) {
    Form.SetBounds(0, 0, 600, 500);
    G->SetParent(&Form);
    G->SetGridType(Type);
    G->SetRows(Rows);
    G->SetCols(Cols);
    G->SetBounds(0, 0, 400, 300);
    Form.Show();
    ProcessMessages();
  }
  // Works on a copy of the options, so the grid is untouched until the result goes through
  // SetOptions, where the side effects run.
  TKelGridOptions With(TKelGridOption O, Boolean On) const {
    TKelGridOptions o = G->GetOptions();
    if (On) o.Include(O);
    else o.Exclude(O);
    return o;
  }
  void Set(TKelGridOption O, Boolean On) { G->SetOptions(With(O, On)); }
  // SendMessage returns only after the grid has handled the message, so the new position can be
  // read straight away.
  void ScrollDown() {
    SendMessage(G->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    SendMessage(G->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  }
};

TEST(DisplaySettingsTest, TheSameOptionsLeaveTheEditorOpenOthersCloseIt) {
  ShownGrid s;
  s.G->SetRow(1);
  s.G->SetCol(1);
  s.G->SetFocus();
  s.G->ShowEditor();
  ProcessMessages();
  ASSERT_TRUE(s.G->GetEditorMode());
  s.G->SetOptions(s.G->GetOptions());
  EXPECT_TRUE(s.G->GetEditorMode()) << "nothing changed, nothing happens";
  // Flips the option from whatever state it has, so this is a real change even if the default
  // differs.
  s.Set(kgoQuickShowHint, !s.G->GetOptions().Contains(kgoQuickShowHint));
  EXPECT_FALSE(s.G->GetEditorMode());
}

TEST(DisplaySettingsTest, TheExcelTitleOptionSetsTheStripsToTheirStandardSizes) {
  ShownGrid s;
  // Sizes other than the standard ones. Getting 40 and 20 back later shows that the option sets
  // fixed sizes and does not restore what was there before.
  s.G->SetTitleWidth(55);
  s.G->SetTitleHeight(33);
  s.Set(kgoShowExcelTitle, false);
  EXPECT_EQ(s.G->GetTitleWidth(), 0);
  EXPECT_EQ(s.G->GetTitleHeight(), 0);
  EXPECT_EQ(s.G->GetCellRect(0, 0).Left, 0) << "the sheet starts at the window's edge";
  s.Set(kgoShowExcelTitle, true);
  EXPECT_EQ(s.G->GetTitleWidth(), 40);
  EXPECT_EQ(s.G->GetTitleHeight(), 20);
  EXPECT_EQ(s.G->GetCellRect(0, 0).Left, 40);
  EXPECT_EQ(s.G->GetCellRect(0, 0).Top, 20);
}

TEST(DisplaySettingsTest, AGroupedGridCannotSwitchTheFilterButtonsOn) {
  ShownGrid s;
  s.Set(kgoShowFilter, false);
  // Sets the flag directly, without grouping any rows, so the refusal below depends on the flag
  // alone.
  GridAccess::Grouped(*s.G) = true;
  s.Set(kgoShowFilter, true);
  // The request is dropped silently and is not remembered: after the flag is cleared the option
  // has to be set again.
  EXPECT_FALSE(s.G->GetOptions().Contains(kgoShowFilter));
  GridAccess::Grouped(*s.G) = false;
  s.Set(kgoShowFilter, true);
  EXPECT_TRUE(s.G->GetOptions().Contains(kgoShowFilter));
}

TEST(DisplaySettingsTest, TheShadowResizesTheSheetAndGoesBackToItsOrigin) {
  ShownGrid s(gtInvoice);
  s.Set(kgoShadow, false);
  // Measured with the shadow off, as the base for the 3 pixels the shadow adds.
  const Integer width = s.G->GetGridWidth();
  s.ScrollDown();
  ASSERT_NE(s.G->GetCellRect(0, 0).Top, 40) << "scrolled";
  // The expected origin comes from a second, unscrolled grid of the same type. That grid and its
  // form are gone again when the lambda returns.
  const TRect origin = [&] {
    ShownGrid fresh(gtInvoice);
    return fresh.G->GetCellRect(0, 0);
  }();
  s.Set(kgoShadow, true);
  EXPECT_EQ(s.G->GetGridWidth(), width + 3);
  EXPECT_EQ(GridAccess::GridWidth(*s.G), width + 3);
  // The scroll bars must return to 0 together with the cells, or the thumb would no longer match
  // the sheet.
  EXPECT_EQ(GetScrollPos(s.G->GetHandle(), SB_VERT), 0);
  EXPECT_EQ(GetScrollPos(s.G->GetHandle(), SB_HORZ), 0);
  EXPECT_EQ(s.G->GetCellRect(0, 0), origin);
}

TEST(DisplaySettingsTest, RowSelectSelectsTheCurrentRowAndIsDroppedWithTheOption) {
  ShownGrid s;
  s.Set(kgoRowSelect, false);
  s.G->SetRow(3);
  s.G->SetCol(2);
  // Switching the option on is enough; the current cell does not have to move. The selection
  // covers row 3 from column 0 to the last column, 11 here.
  s.Set(kgoRowSelect, true);
  EXPECT_EQ(GridAccess::MultiSelBegin(*s.G), (TRowCol{3, 0}));
  EXPECT_EQ(GridAccess::MultiSelEnd(*s.G), (TRowCol{3, s.G->GetCols() - 1}));
  s.Set(kgoRowSelect, false);
  // Row -1 stands for no selection.
  EXPECT_EQ(GridAccess::MultiSelBegin(*s.G).Row, -1);
}

TEST(DisplaySettingsTest, OptionsThatChangeTheCellsRepaintOthersDoNot) {
  ShownGrid s;
  struct Case {
    TKelGridOption Option;
    Boolean Repaints;
  };
  // kgoAlwaysShowButton repaints on any change while it is on.
  s.Set(kgoAlwaysShowButton, false);
  // The order matters: kgoCanCopy is flipped twice, first with kgoAlwaysShowButton off and then
  // after the third case has switched it on. Only the second flip repaints.
  for (const Case& k : {Case{kgoShowHintSymbol, true}, Case{kgoCanCopy, false}, Case{kgoAlwaysShowButton, true},
                        Case{kgoCanCopy, true}}) {
    SCOPED_TRACE(static_cast<int>(k.Option));
    const Integer before = GridAccess::InvalidateCount(*s.G);
    s.Set(k.Option, !s.G->GetOptions().Contains(k.Option));
    // Compares for more than before, not for an exact count, since one change may invalidate more
    // than once.
    EXPECT_EQ(GridAccess::InvalidateCount(*s.G) > before, k.Repaints);
  }
}

TEST(DisplaySettingsTest, TitleColourGoesToEveryColumnTitleShadowColourIsStored) {
  ShownGrid s;
  // One call on the grid overwrites the title colour of each column, so a colour set on a single
  // title earlier does not survive it.
  s.G->SetTitleColor(0x00C0FF);
  EXPECT_EQ(s.G->GetTitleColor(), 0x00C0FF);
  for (Integer c = 0; c < s.G->GetCols(); ++c) EXPECT_EQ(s.G->Columns(c)->GetTitle()->GetColor(), 0x00C0FF) << c;
  const Integer before = GridAccess::InvalidateCount(*s.G);
  s.G->SetShadowColor(0x404040);
  EXPECT_EQ(s.G->GetShadowColor(), 0x404040);
  EXPECT_GT(GridAccess::InvalidateCount(*s.G), before);
}

TEST(DisplaySettingsTest, FocusColourKeepsItsBytesForTheTint) {
  ShownGrid s;
  s.G->SetFocusColor(0x336699);
  EXPECT_EQ(s.G->GetFocusColor(), 0x336699);
  // A TColor holds blue, green and red from the high byte down, so 0x336699 has red 0x99, green
  // 0x66 and blue 0x33.
  EXPECT_EQ(GridAccess::RValue(*s.G), 0x99);
  EXPECT_EQ(GridAccess::GValue(*s.G), 0x66);
  EXPECT_EQ(GridAccess::BValue(*s.G), 0x33);
}

// A grid showing image 0 of its list in cell (0, 0).
TEST(DisplaySettingsTest, TheImageListRepaintsOnChangeAndIsForgottenWhenItGoes) {
  ShownGrid s;
  // Held by pointer so that the list can be destroyed in the middle of the test, while the grid is
  // still alive.
  auto images = std::make_unique<TImageList>(16, 16);
  TBitmap b;
  b.SetSize(16, 16);
  b.GetCanvas()->GetBrush()->SetColor(clRed);
  b.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
  images->Add(&b, nullptr);
  s.G->SetImages(images.get());
  s.G->Cells(0, 0)->SetImageIndex(0);
  Integer before = GridAccess::InvalidateCount(*s.G);
  images->Add(&b, nullptr);
  EXPECT_GT(GridAccess::InvalidateCount(*s.G), before) << "a change of the list repaints";

  // Another list takes the link: the first one's changes no longer repaint.
  TImageList other(16, 16);
  s.G->SetImages(&other);
  // Read again after the switch, because setting the new list may itself repaint.
  before = GridAccess::InvalidateCount(*s.G);
  images->Add(&b, nullptr);
  EXPECT_EQ(GridAccess::InvalidateCount(*s.G), before);

  // Linked once more, so that the list destroyed next is the one the grid is using.
  s.G->SetImages(images.get());
  images.reset();
  EXPECT_EQ(s.G->GetImages(), nullptr) << "the list's end clears it";
  // Marks the whole window for painting, and UpdateWindow then paints it at once. Cell (0, 0)
  // still has image index 0, so painting has to cope with an index but no list.
  InvalidateRect(s.G->GetHandle(), nullptr, 0);
  UpdateWindow(s.G->GetHandle());  // paints cell (0, 0) without the list
}

TEST(DisplaySettingsTest, ColumnTitleFontIsCopiedIn) {
  ShownGrid s;
  TFont f;
  f.SetName(u"Courier New");
  f.SetSize(14);
  s.G->SetColumnTitleFont(&f);
  EXPECT_EQ(s.G->GetColumnTitleFont()->GetSize(), 14);
  // The grid keeps its own font object, so the local one may go out of scope.
  EXPECT_NE(s.G->GetColumnTitleFont(), &f);
}

TEST(DisplaySettingsTest, ScrollPicturesAreKeptAsBitmaps) {
  ShownGrid s;
  TBitmap b;
  b.SetSize(16, 12);
  TPicture p;
  p.SetGraphic(&b);
  s.G->SetScroll16Bitmap(&p);
  EXPECT_EQ(s.G->GetScroll16Bitmap()->GetWidth(), 16);
  EXPECT_NE(dynamic_cast<TBitmap*>(s.G->GetScroll16Bitmap()->GetGraphic()), nullptr);
  // A picture of another kind becomes an empty bitmap, as a bitmap
  // property takes it.
  TIcon icon;
  // The same picture now holds an icon. The grid's 16-pixel picture was set from it earlier and
  // must not follow this change.
  p.SetGraphic(&icon);
  s.G->SetScroll18Bitmap(&p);
  EXPECT_NE(dynamic_cast<TBitmap*>(s.G->GetScroll18Bitmap()->GetGraphic()), nullptr);
  EXPECT_EQ(s.G->GetScroll16Bitmap()->GetWidth(), 16) << "the 16-pixel picture stays";
}

TEST(DisplaySettingsTest, TitleWidthAtThePrintZoomRoundsHalvesToEven) {
  ShownGrid s;
  s.G->SetTitleWidth(45);
  s.G->SetTitleHeight(15);
  EXPECT_EQ(s.G->GetPrintTitleWidth(), 45);
  s.G->SetZoom(150);
  // 45 * 1.5 = 67.5 goes up to the even 68, while 15 * 1.5 = 22.5 goes down to the even 22.
  // Rounding halves up would give 23 for the height, so the pair tells the two rules apart.
  EXPECT_EQ(s.G->GetPrintTitleWidth(), 68) << "67.5";
  EXPECT_EQ(s.G->GetPrintTitleHeight(), 22) << "22.5";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
