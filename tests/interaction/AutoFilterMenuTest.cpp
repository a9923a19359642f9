// The auto-filter menu of the column header strip, driven by mouse clicks
// on the filter buttons: its items, where it opens, which kind it marks,
// and what each choice does to the column's filter and the rows.
#include <cstdint>

#include "tests/interaction/AutoFilterFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

const std::vector<String> Fruit = {u"apple", u"pear", u"", u"Apple", u"  ", u"plum", u"pear", u"fig"};

intptr_t Tag(TStrings* L, Integer I) { return reinterpret_cast<intptr_t>(L->GetObject(I)); }

TEST(AutoFilterMenu, OpensUnderTheButtonWithTheKindsAndTheCurrentOneMarked) {
  FilterSheet s(Fruit);
  FakeFilterDialogs d;
  FilterDialogsScope scope(&d);
  struct Row {
    const char16_t* Caption;
    LONG_PTR Tag;
    Byte Group;
    bool Radio;
  };
  const Row rows[] = {{u"(全部)", ftAll, 1, true},         {u"(前 10 个...)", ftTop10, 1, true},
                      {u"(自定义...)", ftCustom, 1, true}, {u"(空白)", ftBlanks, 1, true},
                      {u"(非空白)", ftNonBlanks, 1, true}, {u"-", 0, 0, false},
                      {u"更多...", ftByText, 3, false}};
  std::vector<bool> marks;
  s.ChooseFromMenu(2, -1, [&](TModalRequest& R) {
    TMenuItem* items = R.Menu->GetItems();
    ASSERT_EQ(items->GetCount(), 7);
    for (Integer i = 0; i < 7; ++i) {
      TMenuItem* m = items->GetItems(i);
      EXPECT_EQ(m->GetCaption(), String(rows[i].Caption)) << i;
      EXPECT_EQ(m->GetRadioItem(), rows[i].Radio) << i;
      if (m->IsLine()) continue;
      EXPECT_EQ(m->GetTag(), rows[i].Tag) << i;
      EXPECT_EQ(m->GetGroupIndex(), rows[i].Group) << i;
      marks.push_back(m->GetChecked());
    }
    EXPECT_EQ(R.Menu->GetTag(), 2) << "the menu knows its column";
  });
  EXPECT_EQ(s.Menus, 1);
  EXPECT_EQ(marks, (std::vector<bool>{true, false, false, false, false, false}));
  // Under the button's left edge, at the strip's bottom, in screen terms.
  const TRect title = s.Strip()->TopCellRect(2);
  TPoint expect{title.Right - 13, s.Strip()->GetHeight()};
  ClientToScreen(s.Strip()->GetHandle(), &expect);
  EXPECT_EQ(s.MenuPos.X, expect.X);
  EXPECT_EQ(s.MenuPos.Y, expect.Y);
  EXPECT_EQ(s.Filtered, 0) << "a dismissed menu filters nothing";

  // The column's present kind is marked; by-text marks no kind.
  for (TFilterType k : {ftBlanks, ftTop10, ftByText}) {
    s.Column(2)->SetFilterType(k);
    std::vector<bool> now;
    s.ChooseFromMenu(2, -1, [&](TModalRequest& R) {
      for (Integer i = 0; i < 5; ++i) now.push_back(R.Menu->GetItems()->GetItems(i)->GetChecked());
    });
    for (Integer i = 0; i < 5; ++i) EXPECT_EQ(now[i], k != ftByText && i == k) << int(k) << " item " << i;
  }
}

TEST(AutoFilterMenu, OnASortedTitleTheButtonOpensTheMenuAndTheSortMarkSorts) {
  FilterSheet s(Fruit);
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoSorting);
  s.G->SetOptions(o);
  s.Column(1)->SetFilterType(ftNonBlanks);
  ASSERT_TRUE(s.G->Sort(1, true));
  s.Flush();
  // Where the sort mark shows on the title.
  const QImage img = s.StripImage();
  const TRect title = s.Strip()->TopCellRect(1);
  QPoint mark(-1, -1);
  for (Integer y = title.Top; y < title.Bottom && mark.x() < 0; ++y)
    for (Integer x = title.Left; x < title.Right && mark.x() < 0; ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == 0x404040) mark = QPoint(x, y);
  ASSERT_GE(mark.x(), 0) << "the sort mark shows";

  EXPECT_GE(mark.x(), title.Right - 12) << "the sort mark takes the corner";
  // The button stands at the title's left, its arrow 7 rows down.
  const QPoint button(title.Left + 3 + 6, title.Bottom - 12 + 6);
  EXPECT_LT(qGray(img.pixel(button.x(), title.Bottom - 12 + 7)), 100) << "the button's arrow";

  // A click on the button opens the menu and sorts nothing.
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkPopupMenu) ++s.Menus;
    return 0;
  });
  QTest::mouseClick(s.Top(), Qt::LeftButton, Qt::NoModifier, button);
  s.Flush();
  EXPECT_EQ(s.Menus, 1);
  EXPECT_TRUE(s.G->GetSortingColASC());
  // A click on the mark sorts the other way and opens no menu.
  QTest::mouseClick(s.Top(), Qt::LeftButton, Qt::NoModifier, mark);
  s.Flush();
  EXPECT_EQ(s.Menus, 1);
  EXPECT_EQ(s.G->GetSortingColIndex(), 1);
  EXPECT_FALSE(s.G->GetSortingColASC());
}

TEST(AutoFilterMenu, PlainKindsFilterAtOnceAndTheButtonShowsIt) {
  FilterSheet s(Fruit);
  const TRect b1 = s.Strip()->FilterButtonRect(1);
  const QImage plain = s.StripImage().copy(b1.Left, b1.Top, b1.Width(), b1.Height());
  s.ChooseFromMenu(1, ftBlanks);
  EXPECT_EQ(s.Column(1)->GetFilterType(), ftBlanks);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{false, false, true, false, true, false, false, false}));
  EXPECT_EQ(s.Filtered, 1);
  const QImage filtered = s.StripImage().copy(b1.Left, b1.Top, b1.Width(), b1.Height());
  EXPECT_FALSE(filtered == plain) << "the button takes its filtered glyph";

  s.ChooseFromMenu(1, ftNonBlanks);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{true, true, false, true, false, true, true, true}));
  // Choosing the same kind again still filters (the rows may have changed).
  s.ChooseFromMenu(1, ftNonBlanks);
  EXPECT_EQ(s.Filtered, 3);

  s.ChooseFromMenu(1, ftAll);
  EXPECT_EQ(s.Column(1)->GetFilterType(), ftAll);
  EXPECT_EQ(s.Visible(), std::vector<bool>(Fruit.size(), true));
  const QImage back = s.StripImage().copy(b1.Left, b1.Top, b1.Width(), b1.Height());
  EXPECT_TRUE(back == plain) << "the plain glyph comes back";
}

TEST(AutoFilterMenu, TheValueListOffersEachValueOnceWithTheRowsShown) {
  FilterSheet s(Fruit);
  FakeFilterDialogs d;
  FilterDialogsScope scope(&d);
  s.ChooseFromMenu(1, 6);
  ASSERT_EQ(d.Calls, 1);
  // Values in order of first appearance, a value in another letter case
  // under the first one's entry; blank and all-space texts are the blanks.
  EXPECT_EQ(d.Captions, (std::vector<String>{u"(全部)", u"apple", u"pear", u"plum", u"fig", u"(空白)"}));
  EXPECT_EQ(d.Shown, std::vector<bool>(6, true));
  TStrings* list = s.Column(1)->GetCustomFilterTextList();
  ASSERT_EQ(list->GetCount(), 6);
  for (Integer i = 0; i < 6; ++i) EXPECT_EQ(Tag(list, i), 2) << i;
  EXPECT_EQ(s.Column(1)->GetFilterType(), ftByText);

  // Untick "pear" and the blanks: their rows go, "(全部)" no longer holds;
  // both spellings of "apple" stay as ticked.
  d.Untick = [](std::vector<bool>& c) { c[0] = c[2] = c[5] = false; };
  s.ChooseFromMenu(1, 6);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{true, false, false, true, false, true, false, true}));
  EXPECT_EQ(Tag(list, 2), 1);
  EXPECT_EQ(Tag(list, 1), 2);

  // Unticking the value takes both spellings away.
  d.Untick = [](std::vector<bool>& c) {
    c[0] = c[1] = false;
    c[2] = c[5] = true;
  };
  s.ChooseFromMenu(1, 6);
  EXPECT_EQ(d.Shown, (std::vector<bool>{false, true, false, true, true, false}))
      << "the next opening shows the rows as they are now";
  EXPECT_EQ(s.Visible(), (std::vector<bool>{false, true, true, false, true, true, true, true}));
}

TEST(AutoFilterMenu, ACancelledDialogChangesNothing) {
  FilterSheet s(Fruit);
  FakeFilterDialogs d;
  FilterDialogsScope scope(&d);
  d.Untick = [](std::vector<bool>& c) { c[0] = c[3] = false; };
  s.ChooseFromMenu(1, 6);
  const std::vector<bool> before = s.Visible();
  ASSERT_EQ(before, (std::vector<bool>{true, true, true, true, true, false, true, true})) << "plum's row went";
  const Integer filtered = s.Filtered;
  d.Confirm = false;
  for (Integer item : {1, 2, 6}) {
    s.ChooseFromMenu(1, item);
    EXPECT_EQ(s.Column(1)->GetFilterType(), ftByText) << item;
    EXPECT_EQ(s.Filtered, filtered) << item;
  }
  // The list in force is the one confirmed: filtering again keeps the rows.
  TStrings* list = s.Column(1)->GetCustomFilterTextList();
  ASSERT_EQ(list->GetCount(), 6);
  EXPECT_EQ(Tag(list, 3), 1);
  EXPECT_EQ(Tag(list, 1), 2);
  s.G->DoFilter();
  EXPECT_EQ(s.Visible(), before);
}

TEST(AutoFilterMenu, TopTenAndCustomDialogsFillTheColumnsRecord) {
  FilterSheet s({u"5", u"1", u"9", u"3", u"7"});
  FakeFilterDialogs d;
  FilterDialogsScope scope(&d);
  d.Top10Answer = TTop10Filter{true, 2, true};
  s.ChooseFromMenu(1, ftTop10);
  EXPECT_EQ(s.Column(1)->GetFilterType(), ftTop10);
  EXPECT_TRUE(s.Column(1)->GetTop10Filter().MaxTop);
  EXPECT_EQ(s.Column(1)->GetTop10Filter().Value, 2);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{false, false, true, false, true}));
  // Opened again on a top-10 column the dialog starts from its record.
  s.ChooseFromMenu(1, ftTop10);
  s.ChooseFromMenu(1, ftCustom);
  EXPECT_EQ(d.Presets, (std::vector<bool>{false, true, false}));

  TCustomFilter f;
  f.Condition1 = fcIsGreaterThan;
  f.Value1 = u"2";
  f.And2 = true;
  f.Condition2 = fcIsLessThan;
  f.Value2 = u"8";
  f.IsNumber = true;
  d.CustomAnswer = f;
  s.ChooseFromMenu(1, ftCustom);
  const TCustomFilter& got = s.Column(1)->GetCustomFilter();
  EXPECT_EQ(got.Condition1, fcIsGreaterThan);
  EXPECT_EQ(got.Value2, u"8");
  EXPECT_TRUE(got.And2);
  EXPECT_TRUE(got.IsNumber);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{true, false, false, true, true}));
  EXPECT_EQ(d.Presets, (std::vector<bool>{false, true, false, true})) << "the column filtered by its custom record";
}

TEST(AutoFilterMenu, WithoutDialogsTheirItemsActAsCancelled) {
  FilterSheet s(Fruit);
  FilterDialogsScope none(nullptr);
  for (Integer item : {1, 2, 6}) s.ChooseFromMenu(1, item);
  EXPECT_EQ(s.Column(1)->GetFilterType(), ftAll);
  EXPECT_EQ(s.Filtered, 0);
}

TEST(AutoFilterMenu, ARowOfMergedOrHiddenCellsCountsAsBlankAndClearsAll) {
  FilterSheet s({u"a", u"b", u"c", u"a"});
  FakeFilterDialogs d;
  FilterDialogsScope scope(&d);
  s.G->MergeCells(1, 0, 2, 1);
  s.G->SetRowVisible(3, false);
  s.ChooseFromMenu(1, 6);
  // Row 2 lies under the merge: it is a blank, and a shown one.
  EXPECT_EQ(d.Captions, (std::vector<String>{u"(全部)", u"a", u"(空白)"}));
  EXPECT_EQ(d.Shown, (std::vector<bool>{false, true, true}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
