// Composite rows opening into their sub-rows, in table order, filled from
// the page's values, and closing again; the groups of the four pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "designer/inspector/CompositeRows.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Checks the tables that describe composite rows, then drives those rows in a live inspector. The
// fixture below holds a form, an inspector, the current page and the source of values. A test
// fills the top-level rows with Build, sets Page and Source, and then toggles a row.
// ToggleCompositeRow adds or removes the sub-rows beneath it and reports the new open or closed
// state through a reference. Page and Source are read at the moment of the toggle, so they have to
// be set before it.
TEST(CompositeGroups, TwentyGroupsOfTheFourPagesHold115SubRows) {
  std::map<TInspectorPage, std::vector<size_t>> sizes;
  size_t total = 0, groups = 0;
  for (TInspectorPage p : {ipCell, ipColumn, ipGrid, ipReport})
    for (const TCompositeGroup& g : CompositeGroups(p)) {
      sizes[p].push_back(g.Rows.size());
      total += g.Rows.size();
      ++groups;
      // Every group lists its sub-rows in the order of their shown names.
      std::vector<String> shown;
      // A sub-row without a display text is shown under its name. Band rows need both:
      // PageHeader_Text is shown as Text.
      for (const TCompositeSubRow& r : g.Rows) shown.push_back(r.DisplayText.empty() ? r.Name : r.DisplayText);
      EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const String& a, const String& b) {
        return CompareText(a, b) < 0;
      })) << StringToUtf8(g.Key);
    }
  // By page the totals are 28 for the cell, 12 for the column, 44 for the grid and 31 for the
  // report, which makes 115 in 7 + 3 + 4 + 6 = 20 groups.
  EXPECT_EQ(groups, 20u);
  EXPECT_EQ(total, 115u);
  // The parentheses matter: this is seven groups of four rows, while braces would mean the two
  // sizes 7 and 4.
  EXPECT_EQ(sizes[ipCell], (std::vector<size_t>(7, 4)));
  EXPECT_EQ(sizes[ipColumn], (std::vector<size_t>(3, 4)));
  EXPECT_EQ(sizes[ipGrid], (std::vector<size_t>{4, 32, 4, 4}));
  EXPECT_EQ(sizes[ipReport], (std::vector<size_t>{5, 5, 8, 4, 4, 5}));
  // The lookup ignores case and surrounding blanks but is bound to its page: Title is a group of
  // the column page, not of the cell page.
  EXPECT_NE(FindCompositeGroup(ipCell, u"  FRAME "), nullptr);
  EXPECT_EQ(FindCompositeGroup(ipCell, u"Title"), nullptr);
  EXPECT_EQ(FindCompositeGroup(ipColumn, u"title")->Rows[3].EditorName, u"SelColumnTitleFont");
}

// Form is declared before Insp because Insp is created with it as owner; TearDown deletes Form
// alone.
struct CompositePage : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TInspector* Insp = new TInspector(Form);
  TInspectorPage Page = ipCell;
  TCompositeSource Source;
  std::vector<String> EditorsAsked;

  void SetUp() override {
    Form->SetBounds(100, 100, 260, 440);
    Insp->SetParent(Form);
    Insp->SetBounds(0, 0, 240, 400);
    // The handler captures the fixture rather than copies, so a Page or Source that a test changes
    // after SetUp is the one a click uses.
    Insp->SetOnClickSetsPropEvent([this](TObject*, Integer Index, const String& Caption, TSetsState& State) {
      ToggleCompositeRow(Insp, Page, Index, Caption, State, Source);
    });
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  // Rows named in Composite as well start closed, with their name in brackets as text, such as
  // (Frame). The others become integer rows of value 1. A name given in Composite alone adds no
  // row.
  void Build(std::initializer_list<const char16_t*> Rows, std::initializer_list<const char16_t*> Composite) {
    Insp->BeginUpdate();
    Insp->ClearProperties();
    for (const char16_t* r : Rows) {
      // One side is made a String so that the texts are compared; two bare pointers would compare
      // addresses.
      const bool sets = std::find_if(Composite.begin(), Composite.end(),
                                     [&](const char16_t* c) { return String(c) == r; }) != Composite.end();
      if (sets)
        Insp->AddProperty(r, Variant(u"(" + String(r) + u")"), dtSets, nullptr, {}, nullptr, Variant(), ssClose);
      else Insp->AddProperty(r, Variant(1), dtInteger, nullptr, {}, nullptr, Variant(1), ssOpen);
    }
    Insp->SetItemIndex(0);
    Insp->EndUpdate();
  }
  // Toggles the row of that key as a click on its glyph does.
  void Toggle(const String& Key) {
    Insp->SetItemIndex(Insp->IndexOfName(Key));
    // The state is a copy that ToggleCompositeRow changes by reference, so it has to be written
    // back to the item afterwards. The selection must still be on the composite row then.
    TSetsState s = Insp->CurItem()->GetState();
    ToggleCompositeRow(Insp, Page, Insp->GetItemIndex(), Insp->GetItems()->GetStrings(Insp->GetItemIndex()), s, Source);
    Insp->CurItem()->SetState(s);
  }
  std::vector<String> Keys() {
    std::vector<String> k;
    for (Integer i = 0; i < Insp->GetCount(); ++i) k.push_back(Insp->GetItems()->GetStrings(i));
    return k;
  }
  std::vector<String> Texts(Integer From, Integer N) {
    std::vector<String> t;
    for (Integer i = From; i < From + N; ++i) t.push_back(Insp->GetItemValue(i));
    return t;
  }
};

TEST_F(CompositePage, FrameOpensIntoFourRowsWithTheCellsValuesAndClosesAgain) {
  Build({u"Color", u"Frame", u"FrameColor"}, {u"Frame", u"FrameColor"});
  // True for one name alone, so the texts below also prove that each value lands in the row of its
  // own name.
  Source.Value = [](const String& Name) -> std::optional<Variant> { return Variant(Name == u"RightFrame"); };
  // A click on the glyph of the composite row opens it.
  Insp->SetItemIndex(1);
  // The editor sits on the selected row, so its top gives the height at which to click; the row
  // must be selected first.
  const TRect r = Insp->GetEditor()->GetBoundsRect();
  Insp->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, r.Top + 5));
  Insp->Perform(WM_LBUTTONUP, 0, MAKELPARAM(7, r.Top + 5));
  EXPECT_EQ(Keys(), (std::vector<String>{u"Color", u"Frame", u"    BottomFrame", u"    LeftFrame", u"    RightFrame",
                                         u"    TopFrame", u"FrameColor"}));
  EXPECT_EQ(Texts(2, 4), (std::vector<String>{u"False", u"False", u"True", u"False"}));
  EXPECT_EQ(Insp->GetProp(1)->GetState(), ssOpen);
  // Opening must end each update it begins, or the inspector would stay in update mode.
  EXPECT_EQ(Insp->GetUpdateCount(), 0);
  // The sub-rows are found by their bare names.
  EXPECT_EQ(Insp->GetPropValueByName(u"rightframe"), Variant(true));
  Toggle(u"Frame");
  EXPECT_EQ(Keys(), (std::vector<String>{u"Color", u"Frame", u"FrameColor"}));
  EXPECT_EQ(Insp->GetProp(1)->GetState(), ssClose);
}

TEST_F(CompositePage, WithoutAPageObjectTheSubRowsShowTheirInitialValues) {
  Build({u"TextMargin"}, {u"TextMargin"});
  Toggle(u"TextMargin");
  EXPECT_EQ(Keys(), (std::vector<String>{u"TextMargin", u"    TextBMargin", u"    TextLMargin", u"    TextRMargin",
                                         u"    TextTMargin"}));
  EXPECT_EQ(Texts(1, 4), (std::vector<String>{u"2", u"3", u"4", u"2"}));
  // Margins hold 0 to 65535: a larger one is refused, not wrapped.
  Insp->SetItemIndex(2);
  Insp->GetEditor()->SetText(u"70000");
  // Text set from code does not count as typed here, so the edit is marked by hand before
  // Deactivate ends it.
  Insp->GetEditor()->SetModified(true);
  Insp->SetOnModify([this](Integer Item) { (void)Insp->GetPropValue(Item); });
  Insp->Deactivate();
  // The left margin keeps its initial 3; wrapped to 16 bits, 70000 would have become 4464.
  EXPECT_EQ(Insp->GetItemValue(2), u"3");
}

TEST_F(CompositePage, KeysThatAreNoGroupOfThePageChangeNothing) {
  Build({u"Frame", u"Height"}, {u"Frame"});
  for (const char16_t* key : {u"Height", u"Title", u""}) {
    TSetsState s = ssClose;
    // Index 0 is the Frame row each time, yet nothing opens: the caption decides the group, not
    // the index.
    EXPECT_FALSE(ToggleCompositeRow(Insp, ipCell, 0, key, s, Source));
    EXPECT_EQ(s, ssClose);
  }
  TSetsState s = ssClose;
  EXPECT_TRUE(ToggleCompositeRow(Insp, ipCell, 0, u"  fRaMe ", s, Source));
  EXPECT_EQ(s, ssOpen);
  EXPECT_EQ(Insp->GetCount(), 6);
}

TEST_F(CompositePage, OptionsOpenIntoThirtyTwoRowsWithTheGridsOptions) {
  Page = ipGrid;
  Build({u"Margin", u"Options", u"PhyMargin", u"Space"}, {u"Margin", u"Options", u"PhyMargin", u"Space"});
  Source.Value = [](const String& Name) -> std::optional<Variant> { return Variant(Name == u"kgoSorting"); };
  Toggle(u"Options");
  // Four top-level rows and 32 options: the sub-rows take indexes 2 to 33 and push PhyMargin from
  // 2 to 34.
  ASSERT_EQ(Insp->GetCount(), 36);
  EXPECT_EQ(Insp->GetItems()->GetStrings(2), u"    kgoAlwaysShowButton");
  EXPECT_EQ(Insp->GetItems()->GetStrings(33), u"    kgoSorting");
  EXPECT_EQ(Insp->GetItemValue(33), u"True");
  EXPECT_EQ(Insp->GetItemValue(19), u"False");  // kgoEditing, True by default: drawn bold
  // The default is held apart from the shown value, which is False here.
  EXPECT_EQ(Insp->GetProp(19)->GetDefaultVal(), Variant(true));
  EXPECT_EQ(Insp->GetItems()->GetStrings(34), u"PhyMargin");
  Toggle(u"Options");
  EXPECT_EQ(Keys(), (std::vector<String>{u"Margin", u"Options", u"PhyMargin", u"Space"}));
}

TEST_F(CompositePage, PhysicalMarginsTakeTheirInitialValueInTheGridsUnit) {
  Page = ipGrid;
  Build({u"PhyMargin"}, {u"PhyMargin"});
  Source.Initial = [](const String& Name) -> std::optional<Variant> {
    return Variant(Name == u"PhyLeftMargin" || Name == u"PhyRightMargin" ? 7.94 : 7.9);
  };
  Source.Value = [](const String&) -> std::optional<Variant> { return Variant(12.5); };
  Toggle(u"PhyMargin");
  EXPECT_EQ(Texts(1, 4), (std::vector<String>{u"12.50", u"12.50", u"12.50", u"12.50"}));
  // Sub-rows are sorted by name, so row 1 is the bottom margin with 7.9 and row 2 the left one
  // with 7.94. The source's 12.5 is the value and leaves these defaults alone.
  EXPECT_EQ(Insp->GetProp(2)->GetDefaultVal(), Variant(7.94));
  EXPECT_EQ(Insp->GetProp(1)->GetDefaultVal(), Variant(7.9));
}

TEST_F(CompositePage, ReportBandsKeepTheirRowsApartAndFontRowsHaveTheirOwnEditors) {
  Page = ipReport;
  Build({u"Footer", u"PageHeader", u"Summary"}, {u"Footer", u"PageHeader", u"Summary"});
  Source.Editor = [this](const String& Name) -> TNotifyEvent {
    // Name is captured by copy because the returned event runs long after the reference passed in
    // has gone.
    return [this, Name](TObject*) { EditorsAsked.push_back(Name); };
  };
  Source.Value = [](const String& Name) -> std::optional<Variant> {
    if (Name.ends_with(u"_Color")) return Variant(static_cast<Integer>(clWhite));
    if (Name.ends_with(u"_Align")) return Variant(0);
    // Answering with the name itself lets the row's text show which full name was asked for.
    return Variant(Name);
  };
  Toggle(u"PageHeader");
  std::vector<String> shown;
  for (Integer i = 2; i < 10; ++i) shown.push_back(Insp->GetDisplayItems()->GetStrings(i));
  EXPECT_EQ(shown, (std::vector<String>{u"    Align", u"    Color", u"    DetailFont", u"    Font", u"    LeftText",
                                        u"    MiddleText", u"    RightText", u"    Text"}));
  EXPECT_EQ(Insp->GetItemValue(2), u"taLeftJustify");
  EXPECT_EQ(Insp->GetItemValue(3), u"clWhite");
  EXPECT_EQ(Insp->GetItemValue(4), u"(TFont)");
  EXPECT_EQ(Insp->GetItemValue(9), u"PageHeader_Text");
  // A font row: read-only text with an editor button of its own.
  Insp->SetItemIndex(4);
  EXPECT_TRUE(Insp->GetEditPanel()->GetVisible());
  EXPECT_TRUE(Insp->GetEditor()->GetReadOnly());
  Insp->EditBtnClick();
  // Closed again so that the indexes below hold: Footer's five rows are 1 to 5, PageHeader is 6,
  // Summary is 7 and its rows start at 8.
  Toggle(u"PageHeader");

  Toggle(u"Footer");
  Toggle(u"Summary");
  EXPECT_EQ(Insp->GetItems()->GetStrings(2), u"    Font");
  EXPECT_EQ(Insp->GetItems()->GetStrings(9), u"    Font");
  Insp->SetItemIndex(2);
  Insp->EditBtnClick();
  Insp->SetItemIndex(9);
  Insp->Edit1DblClick();
  // The order is that of the calls: two by the editor button, the last by a double click, which
  // has to reach the same editor.
  EXPECT_EQ(EditorsAsked, (std::vector<String>{u"SelPageHeaderDetailFont", u"SelFooterFont", u"SelSummaryFont"}));
  // Both open bands show a LeftText row; the band prefix in the name picks Footer's and leaves
  // Summary's unchanged.
  Insp->SetPropValueByName(u"Footer_LeftText", Variant(String(u"left")));
  EXPECT_EQ(Insp->GetItemValue(3), u"left");
  EXPECT_EQ(Insp->GetItemValue(10), u"Summary_LeftText");
}

TEST_F(CompositePage, AFailingValueLeavesTheStateAndClosesTheUpdate) {
  Build({u"Frame"}, {u"Frame"});
  Source.Value = [](const String&) -> std::optional<Variant> { throw std::runtime_error("no cell"); };
  TSetsState s = ssClose;
  EXPECT_THROW(ToggleCompositeRow(Insp, ipCell, 0, u"Frame", s, Source), std::runtime_error);
  // The state may change only once the rows are in place, otherwise the row would be marked open
  // with no sub-rows under it.
  EXPECT_EQ(s, ssClose);
  EXPECT_EQ(Insp->GetUpdateCount(), 0);
}

TEST_F(CompositePage, ClosingRemovesOnlyTheGroupsOwnRows) {
  Build({u"Frame", u"Height"}, {u"Frame"});
  // Opened elsewhere, then its rows went: closing leaves Height alone.
  TSetsState s = ssOpen;
  // The row claims to be open but Height follows it directly. Removing a fixed four rows would
  // take Height away, so closing has to check what it removes.
  EXPECT_TRUE(ToggleCompositeRow(Insp, ipCell, 0, u"Frame", s, Source));
  EXPECT_EQ(s, ssClose);
  EXPECT_EQ(Keys(), (std::vector<String>{u"Frame", u"Height"}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
