// The auto-filter menu with the real filter dialogs, end to end through the
// host widgets: a click on a filter button, the menu's choice, the dialog
// worked with mouse and keys, OK or Cancel, and the rows and the strip
// that result; pictures of the strip while the menu is up.
#include <QComboBox>
#include <QLineEdit>

#include "dialogs/FilterForms.h"
#include "tests/interaction/AutoFilterFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

const std::vector<String> Fruit = {u"apple", u"pear", u"", u"plum", u"pear", u"fig"};

QPoint MarkOf(TCheckTreeView* V, Integer Index) {
  TTreeNode* n = V->GetItems()->GetItem(Index);
  const TRect r = V->DisplayRect(n, false);
  return QPoint((n->GetLevel() + 1) * V->GetIndent() + 8, r.Top + r.Height() / 2);
}

void ClickButton(TButton* B) {
  ASSERT_NE(B->GetWidget(), nullptr);
  QTest::mouseClick(B->GetWidget(), Qt::LeftButton);
}

// Clicks the filter button of column C, picks menu item Item, and lets
// OnForm work the dialog that opens (it answers through the form's
// buttons).
void ChooseWithDialog(FilterSheet& S, Integer C, Integer Item, const std::function<void(TCustomForm*)>& OnForm) {
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkPopupMenu) {
      R.Chosen = R.Menu->GetItems()->GetItems(Item);
    } else if (R.Kind == mkModalForm) {
      ProcessMessages();
      OnForm(R.Form);
    }
    return 0;
  });
  QTest::mouseClick(S.Top(), Qt::LeftButton, Qt::NoModifier, S.Button(C));
  S.Flush();
}

QImage Block(const QImage& I, const TRect& R) { return I.copy(R.Left, R.Top, R.Width(), R.Height()); }

struct Registered {
  Registered() { RegisterFilterDialogs(); }
};

TEST(AutoFilterDialogs, AValueUntickedInTheListHidesItsRows) {
  Registered dialogs;
  FilterSheet s(Fruit);
  const TRect b1 = s.Strip()->FilterButtonRect(1);
  const QImage plain = Block(s.StripImage(), b1);
  std::vector<String> nodes;
  ChooseWithDialog(s, 1, 6, [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmFilterByText*>(Form);
    ASSERT_NE(f, nullptr);
    TCheckTreeView* tree = f->GetTreeView();
    for (Integer i = 0; i < tree->GetItems()->GetCount(); ++i) nodes.push_back(tree->GetItems()->GetItem(i)->GetText());
    // Untick "pear" with the mouse: "(全部)" goes with it.
    QTest::mouseClick(GetWindowWidget(tree->GetHandle()), Qt::LeftButton, Qt::NoModifier, MarkOf(tree, 2));
    EXPECT_FALSE(tree->GetChecked(tree->GetItems()->GetItem(2)));
    EXPECT_FALSE(tree->GetChecked(tree->GetItems()->GetItem(0)));
    ClickButton(f->GetBtnOK());
  });
  EXPECT_EQ(nodes, (std::vector<String>{u"(全部)", u"apple", u"pear", u"plum", u"fig", u"(空白)"}));
  EXPECT_EQ(s.Column(1)->GetFilterType(), ftByText);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{true, false, true, true, false, true}));
  EXPECT_FALSE(Block(s.StripImage(), b1) == plain) << "the strip shows the column filtered";

  // Ticking "(全部)" again shows every row.
  ChooseWithDialog(s, 1, 6, [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmFilterByText*>(Form);
    ASSERT_NE(f, nullptr);
    TCheckTreeView* tree = f->GetTreeView();
    EXPECT_FALSE(tree->GetChecked(tree->GetItems()->GetItem(2))) << "the list opens as the rows are";
    QTest::mouseClick(GetWindowWidget(tree->GetHandle()), Qt::LeftButton, Qt::NoModifier, MarkOf(tree, 0));
    ClickButton(f->GetBtnOK());
  });
  EXPECT_EQ(s.Visible(), std::vector<bool>(Fruit.size(), true));
}

TEST(AutoFilterDialogs, ACustomTextFilterIsTypedIntoItsDialog) {
  Registered dialogs;
  FilterSheet s(Fruit);
  ChooseWithDialog(s, 1, ftCustom, [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmCustomFilter*>(Form);
    ASSERT_NE(f, nullptr);
    auto* combo = qobject_cast<QComboBox*>(f->GetCbbOption1()->GetWidget());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(fcBeginsWith);
    QTest::keyClicks(f->GetEdtValue1()->GetEditWidget(), "P");
    ClickButton(f->GetBtnOK());
  });
  const TCustomFilter& c = s.Column(1)->GetCustomFilter();
  EXPECT_EQ(s.Column(1)->GetFilterType(), ftCustom);
  EXPECT_EQ(c.Condition1, fcBeginsWith);
  EXPECT_EQ(c.Value1, u"P");
  EXPECT_EQ(c.Condition2, fcNone);
  EXPECT_TRUE(c.And2);
  EXPECT_FALSE(c.IsNumber);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{false, true, false, true, true, false})) << "letter case aside";

  // Opened again, the dialog shows the filter; a second condition joined
  // by "or" lets "fig" through too.
  ChooseWithDialog(s, 1, ftCustom, [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmCustomFilter*>(Form);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCbbOption1()->GetItemIndex(), fcBeginsWith);
    EXPECT_EQ(f->GetEdtValue1()->GetText(), u"P");
    EXPECT_TRUE(f->GetRdbAnd()->GetChecked());
    qobject_cast<QComboBox*>(f->GetCbbOption2()->GetWidget())->setCurrentIndex(fcEquals);
    QTest::keyClicks(f->GetEdtValue2()->GetEditWidget(), "fig");
    QTest::mouseClick(f->GetRdbOR()->GetWidget(), Qt::LeftButton);
    EXPECT_FALSE(f->GetRdbAnd()->GetChecked());
    ClickButton(f->GetBtnOK());
  });
  EXPECT_FALSE(s.Column(1)->GetCustomFilter().And2);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{false, true, false, true, true, true}));

  // Cancel leaves all of it as it was.
  const Integer filtered = s.Filtered;
  ChooseWithDialog(s, 1, ftCustom, [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmCustomFilter*>(Form);
    ASSERT_NE(f, nullptr);
    f->GetEdtValue1()->SetText(u"x");
    ClickButton(f->GetBtnCancel());
  });
  EXPECT_EQ(s.Column(1)->GetCustomFilter().Value1, u"P");
  EXPECT_EQ(s.Filtered, filtered);
}

TEST(AutoFilterDialogs, TopTenTakesTheNumberTypedBesideTheArrows) {
  Registered dialogs;
  FilterSheet s({u"5", u"1", u"9", u"3", u"7", u"2"});
  ChooseWithDialog(s, 1, ftTop10, [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmFilterTop10*>(Form);
    ASSERT_NE(f, nullptr);
    qobject_cast<QComboBox*>(f->GetCbbOption()->GetWidget())->setCurrentIndex(1);
    auto* edit = qobject_cast<QLineEdit*>(f->GetEdtValue()->GetEditWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "3");
    ClickButton(f->GetBtnOK());
  });
  const TTop10Filter& t = s.Column(1)->GetTop10Filter();
  EXPECT_FALSE(t.MaxTop);
  EXPECT_EQ(t.Value, 3);
  EXPECT_TRUE(t.Item);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{false, true, false, true, false, true})) << "the three smallest";
  // Opened again it shows the record; one step up makes it four.
  ChooseWithDialog(s, 1, ftTop10, [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmFilterTop10*>(Form);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCbbOption()->GetItemIndex(), 1);
    EXPECT_EQ(f->GetEdtValue()->GetText(), u"3");
    f->GetUdValue()->Step(1);
    ClickButton(f->GetBtnOK());
  });
  EXPECT_EQ(s.Column(1)->GetTop10Filter().Value, 4);
  EXPECT_EQ(s.Visible(), (std::vector<bool>{true, true, false, true, false, true}));
}

TEST(AutoFilterDialogs, PicturesOfTheStripWhileTheMenuIsUp) {
  Registered dialogs;
  FilterSheet s(Fruit, 5);
  s.Column(2)->SetFilterType(ftNonBlanks);
  s.G->DoFilter();
  s.Flush();
  TInnerPanel* strip = s.Strip();
  auto button = [&](const QImage& I, Integer C) { return Block(I, strip->FilterButtonRect(C)); };
  const QImage before = s.StripImage();
  EXPECT_TRUE(button(before, 1) == button(before, 3)) << "plain buttons look alike";
  EXPECT_FALSE(button(before, 2) == button(before, 1)) << "a filtered column's button differs";

  // Pressed, the button looks pressed.
  QTest::mousePress(s.Top(), Qt::LeftButton, Qt::NoModifier, s.Button(1));
  s.Flush();
  const QImage pressed = s.StripImage();
  EXPECT_FALSE(button(pressed, 1) == button(before, 1));

  // Released, the menu is up below a released button; the other titles
  // are as they were.
  QImage up;
  {
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind != mkPopupMenu) return 0;
      UpdateWindow(strip->GetHandle());
      up = s.StripImage();
      R.Chosen = R.Menu->GetItems()->GetItems(ftNonBlanks);
      return 0;
    });
    QTest::mouseRelease(s.Top(), Qt::LeftButton, Qt::NoModifier, s.Button(1));
    s.Flush();
  }
  ASSERT_FALSE(up.isNull()) << "the menu opened";
  EXPECT_TRUE(up == before) << "the whole strip, the button released again";
  // Both columns filtered now: their buttons look alike, unlike the plain
  // one, and the rows pass both filters.
  const QImage after = s.StripImage();
  EXPECT_TRUE(button(after, 1) == button(after, 2));
  EXPECT_FALSE(button(after, 1) == button(after, 3));
  EXPECT_TRUE(Block(after, strip->TopCellRect(0)) == Block(before, strip->TopCellRect(0)));
  EXPECT_EQ(s.Visible(), std::vector<bool>(Fruit.size(), false)) << "column 2 is empty throughout";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
