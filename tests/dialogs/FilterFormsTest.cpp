// The filter dialogs on their own: the list splitter, what each form shows
// when it opens, and the "all" node of the value list.
#include <gtest/gtest.h>

#include "dialogs/FilterForms.h"
#include "dialogs/FilterText.h"
#include "grid/cellmodel/CellTypes.h"
#include "platform/controls/MessageBoxHook.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Checks the filter dialogs without a grid, mostly by comparing whole lists at once after copying
// them into vectors. The splitter and the search beneath it are run over tables of small inputs.
// The two condition forms are only constructed and read, so those checks pin the state they open
// in. The value list is also shown, because the link between its first node and the others works
// only from then on.
std::vector<String> Items(TStrings* L) {
  std::vector<String> v;
  for (int32_t i = 0; i < L->GetCount(); ++i) v.push_back(L->Get(i));
  return v;
}

TEST(FilterText, SplitKeepsEmptyPartsBetweenSeparatorsButNoneAtTheEnd) {
  struct Case {
    const char16_t* Text;
    const char16_t* Sep;
    std::vector<String> Parts;
  };
  const Case cases[] = {
      {u"最大;最小", u";", {u"最大", u"最小"}},
      {u"a;;b", u";", {u"a", u"", u"b"}},
      {u"a;", u";", {u"a"}},
      {u";a", u";", {u"", u"a"}},
      {u"", u";", {}},
      {u"abc", u";", {u"abc"}},
      {u"a<>b<>", u"<>", {u"a", u"b"}},
      {u"a;b", u"", {u"a;b"}},
  };
  TStringList l;
  // The leftover entry proves that SplitText replaces the list's contents; if it appended, the
  // first case would yield three parts instead of two.
  l.Add(u"old");
  for (const Case& c : cases) {
    SplitText(c.Text, c.Sep, &l);
    EXPECT_EQ(Items(&l), c.Parts) << String(c.Text).size();
  }
  // Positions count from 1 and 0 means not found. Searching "abab" from 3 skips the b at 2 and
  // finds the one at 4; a start of 0 or past the end, or an empty search text, also gives 0.
  EXPECT_EQ(PosFrom(u"b", u"abab", 1), 2);
  EXPECT_EQ(PosFrom(u"b", u"abab", 3), 4);
  EXPECT_EQ(PosFrom(u"b", u"abab", 5), 0);
  EXPECT_EQ(PosFrom(u"b", u"abab", 0), 0);
  EXPECT_EQ(PosFrom(u"", u"abab", 1), 0);
}

TEST(FilterForms, TopTenOpensOnTheTenLargestItems) {
  TfrmFilterTop10 f(nullptr);
  EXPECT_EQ(f.GetCaption(), u"自动筛选前 10 个");
  EXPECT_EQ(f.GetLabel1()->GetCaption(), u"显示");
  EXPECT_EQ(Items(f.GetCbbOption()->GetItems()), (std::vector<String>{u"最大", u"最小"}));
  EXPECT_EQ(Items(f.GetCbbRange()->GetItems()), (std::vector<String>{u"项", u"百分比"}));
  EXPECT_EQ(f.GetCbbOption()->GetText(), u"最大");
  EXPECT_EQ(f.GetCbbRange()->GetText(), u"项");
  EXPECT_EQ(f.GetUdValue()->GetPosition(), 10);
  EXPECT_EQ(f.GetEdtValue()->GetText(), u"10");
  EXPECT_EQ(f.GetBtnOK()->GetCaption(), u"确定");
  EXPECT_EQ(f.GetBtnOK()->GetModalResult(), mrOk);
  EXPECT_TRUE(f.GetBtnOK()->GetDefault());
  EXPECT_EQ(f.GetBtnCancel()->GetCaption(), u"取消");
  EXPECT_EQ(f.GetBtnCancel()->GetModalResult(), mrCancel);
  EXPECT_EQ(f.GetFont()->GetName(), u"宋体");
  EXPECT_EQ(f.GetFont()->GetSize(), 9);
  EXPECT_EQ(f.GetFont()->GetCharset(), 134);
}

TEST(FilterForms, CustomOpensOnTwoEmptyConditionsJoinedByAnd) {
  TfrmCustomFilter f(nullptr);
  EXPECT_EQ(f.GetCaption(), u"自定义自动筛选方式");
  for (TComboBox* c : {f.GetCbbOption1(), f.GetCbbOption2()}) {
    const std::vector<String> items = Items(c->GetItems());
    // The size is asserted, not just expected, because the lines below index the vector without a
    // bounds check.
    ASSERT_EQ(items.size(), 13u);
    // The item index is the condition's ordinal.
    EXPECT_EQ(items[fcNone], u"");
    EXPECT_EQ(items[fcEquals], u"等于");
    EXPECT_EQ(items[fcIsGreaterThanOrEqual], u"大于或等于");
    EXPECT_EQ(items[fcDoesNotBeginWith], u"并非起始于");
    EXPECT_EQ(items[fcDoesNotContain], u"不包含");
    EXPECT_EQ(c->GetItemIndex(), 0);
  }
  EXPECT_TRUE(f.GetRdbAnd()->GetChecked());
  EXPECT_FALSE(f.GetRdbOR()->GetChecked());
  EXPECT_EQ(f.GetRdbAnd()->GetCaption(), u"与(&A)");
  EXPECT_EQ(f.GetRdbOR()->GetCaption(), u"或(&O)");
  EXPECT_EQ(f.GetChbNumber()->GetCaption(), u"按数值匹配");
  EXPECT_FALSE(f.GetChbNumber()->GetChecked());
  EXPECT_EQ(f.GetLblShowRows()->GetCaption(), u"显示行:");
  // The two joins are one group.
  f.GetRdbOR()->SetChecked(true);
  EXPECT_FALSE(f.GetRdbAnd()->GetChecked());
}

TEST(FilterForms, TheAllNodeFollowsTheValuesAndSetsThemAll) {
  TfrmFilterByText f(nullptr);
  EXPECT_EQ(f.GetCaption(), u"按文本筛选");
  TCheckTreeView* tree = f.GetTreeView();
  EXPECT_EQ(tree->GetLeft(), 8);
  EXPECT_EQ(tree->GetWidth(), 305);
  EXPECT_EQ(tree->GetHeight(), 289);
  TTreeNodes* nodes = tree->GetItems();
  // The node for all values must be added first, since the form knows it by its place at index 0.
  // Every node starts checked.
  for (const char16_t* t : {u"(全部)", u"a", u"b", u"(空白)"}) tree->SetCheckedState(nodes->Add(nullptr, t), true);
  auto node = [&](Integer i) { return static_cast<TCheckTreeNode*>(nodes->GetItem(i)); };
  auto marks = [&] {
    std::vector<bool> v;
    for (Integer i = 0; i < nodes->GetCount(); ++i) v.push_back(tree->GetChecked(node(i)));
    return v;
  };
  // Before the form shows, the caller's marks are left alone.
  tree->ToggleNode(node(1));
  EXPECT_EQ(marks(), (std::vector<bool>{true, false, true, true}));
  // Toggling back restores four checked nodes, the start that the steps after Show count on.
  tree->ToggleNode(node(1));
  f.Show();
  EXPECT_NE(tree->GetCheckImages(), nullptr) << "the marks are made when the form shows";
  // Unchecking one value also unchecks node 0, while the other values keep their marks; checking
  // it again makes the set complete, so node 0 comes back.
  tree->ToggleNode(node(2));
  EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, true}));
  tree->ToggleNode(node(2));
  EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, true}));
  // Toggling node 0 itself works the other way and passes its new mark to every value.
  tree->ToggleNode(node(0));
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, false}));
  // One checked value out of three is not enough to check node 0.
  tree->ToggleNode(node(3));
  EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, true}));
  // From this mixed state node 0 goes from unchecked to checked, so the value already checked
  // stays so instead of being flipped.
  tree->ToggleNode(node(0));
  EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, true}));
  f.Close();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
