// The list box: selection by mouse and keys, the list box messages
// (LB_SELECTSTRING searching by prefix without case, wrapping from the
// item after the start), ItemAtPos, integral height, and owner drawing of
// fixed and variable item heights.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdEdits.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "tests/common/TabKey.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct ListFixture : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TListBox* List = new TListBox(Form);
  void SetUp() override {
    Form->SetBounds(50, 50, 300, 300);
    List->SetParent(Form);
    List->SetBounds(10, 10, 150, 100);
    List->SetItemHeight(13);
    for (const char16_t* s :
         {u"Apple", u"apricot", u"Banana", u"blueberry", u"Cherry", u"cranberry", u"Date", u"Elder", u"Fig", u"Grape"})
      List->GetItems()->Add(s);
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override { delete Form; }
  LRESULT Send(UINT Msg, WPARAM W, const String& S) {
    return SendMessage(List->GetHandle(), Msg, W, reinterpret_cast<LPARAM>(S.c_str()));
  }
  QWidget* W() { return GetWindowWidget(List->GetHandle()); }
};

TEST_F(ListFixture, SelectStringFindsPrefixIgnoringCase) {
  struct Case {
    WPARAM Start;
    const char16_t* Text;
    LRESULT Found;
  };
  // 0xFFFF (and -1) search from the top; another start searches after it
  // and wraps round; no match leaves the selection alone.
  for (const Case& c : {Case{0xFFFF, u"AP", 0}, Case{0xFFFF, u"apr", 1}, Case{0xFFFF, u"b", 2}, Case{2, u"b", 3},
                        Case{3, u"B", 2}, Case{0xFFFF, u"cran", 5}, Case{0xFFFF, u"zz", LB_ERR}}) {
    SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString());
    const Integer before = List->GetItemIndex();
    EXPECT_EQ(Send(LB_SELECTSTRING, c.Start, c.Text), c.Found);
    EXPECT_EQ(List->GetItemIndex(), c.Found == LB_ERR ? before : c.Found);
  }
  EXPECT_EQ(Send(LB_FINDSTRINGEXACT, 0xFFFF, u"fig"), 8);
  EXPECT_EQ(Send(LB_FINDSTRINGEXACT, 0xFFFF, u"fi"), LB_ERR);
  EXPECT_EQ(SendMessage(List->GetHandle(), LB_GETCOUNT, 0, 0), 10);
}

TEST_F(ListFixture, ItemAtPosAndScrolledSelection) {
  EXPECT_EQ(List->ItemAtPos(TPoint{5, 0}, true), 0);
  EXPECT_EQ(List->ItemAtPos(TPoint{5, 12}, true), 0);
  EXPECT_EQ(List->ItemAtPos(TPoint{5, 13}, true), 1);
  EXPECT_EQ(List->ItemAtPos(TPoint{-1, 5}, true), -1);
  EXPECT_EQ(List->ItemAtPos(TPoint{-1, 5}, false), 10);
  // Selecting an item below the view scrolls it into view.
  List->SetItemIndex(9);
  EXPECT_GT(List->GetTopIndex(), 0);
  const TRect r = List->ItemRect(9);
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_LE(r.Bottom, List->GetClientRect().Bottom);
  EXPECT_EQ(List->ItemAtPos(TPoint{5, r.Top}, true), 9);
  // Out of range selects nothing.
  List->SetItemIndex(10);
  EXPECT_EQ(List->GetItemIndex(), -1);
}

TEST_F(ListFixture, MouseAndKeysSelect) {
  QTest::mouseClick(W(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 13 * 2 + 5));
  ProcessMessages();
  EXPECT_EQ(List->GetItemIndex(), 2);
  List->SetFocus();
  ProcessMessages();
  QTest::keyClick(W(), Qt::Key_Down);
  ProcessMessages();
  EXPECT_EQ(List->GetItemIndex(), 3);
  QTest::keyClick(W(), Qt::Key_End);
  ProcessMessages();
  EXPECT_EQ(List->GetItemIndex(), 9);
  QTest::keyClick(W(), Qt::Key_Home);
  ProcessMessages();
  EXPECT_EQ(List->GetItemIndex(), 0);
}

// A choice made with the keys runs OnClick as a click does, once for each
// new item; a key that leaves the item, and the program's choice, run none.
TEST_F(ListFixture, AChoiceByKeyRunsOnClickAsAClickDoes) {
  std::vector<Integer> clicks;
  List->SetOnClick([&](TObject*) { clicks.push_back(List->GetItemIndex()); });
  List->SetItemIndex(5);
  EXPECT_TRUE(clicks.empty()) << "the program's choice";
  List->SetItemIndex(-1);
  QApplication::setActiveWindow(Form->GetHostWidget()->window());
  List->SetFocus();
  ProcessMessages();
  struct Step {
    int Key;
    Integer Item;
    bool Click;
  };
  // The first letter goes to the next item beginning with it, round again.
  const Step steps[] = {{Qt::Key_Down, 0, true},   {Qt::Key_Down, 1, true}, {Qt::Key_Up, 0, true},
                        {Qt::Key_Up, 0, false},    {Qt::Key_End, 9, true},  {Qt::Key_Down, 9, false},
                        {Qt::Key_PageUp, 3, true}, {Qt::Key_Home, 0, true}, {Qt::Key_PageDown, 6, true},
                        {Qt::Key_B, 2, true},      {Qt::Key_B, 3, true},    {Qt::Key_B, 2, true},
                        {Qt::Key_G, 9, true},      {Qt::Key_G, 9, false},   {Qt::Key_Z, 9, false}};
  size_t want = 0;
  for (const Step& s : steps) {
    QTest::keyClick(Form->GetHostWidget()->window()->windowHandle(), static_cast<Qt::Key>(s.Key));
    ProcessMessages();
    EXPECT_EQ(List->GetItemIndex(), s.Item) << s.Key;
    want += s.Click ? 1 : 0;
    ASSERT_EQ(clicks.size(), want) << s.Key;
    EXPECT_EQ(clicks.back(), s.Item);
  }
}

TEST_F(ListFixture, AClickGivesTheListTheKeyboardWhichItShows) {
  auto* other = new TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(170, 10, 100, 22);
  other->SetFocus();
  ProcessMessages();
  QTest::mouseClick(W(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 13 + 5));
  ProcessMessages();
  EXPECT_EQ(FindControl(GetFocus()), List);
  QTest::keyClick(KeyboardWidget(), Qt::Key_Down);
  ProcessMessages();
  EXPECT_EQ(List->GetItemIndex(), 2);

  // The same selection looks different with and without the keyboard.
  const QImage focused = W()->grab().toImage();
  other->SetFocus();
  ProcessMessages();
  EXPECT_NE(W()->grab().toImage(), focused);
}

TEST_F(ListFixture, IntegralHeightHoldsWholeItems) {
  List->SetIntegralHeight(true);
  for (const Integer h : {100, 60, 5}) {
    SCOPED_TRACE(h);
    List->SetBounds(10, 10, 150, h);
    const Integer client = List->GetClientRect().Height();
    EXPECT_EQ(client % 13, 0);
    EXPECT_GE(client, 13);
    EXPECT_LE(List->GetHeight(), std::max<Integer>(h, 13 + List->GetHeight() - client));
  }
}

TEST_F(ListFixture, OwnerDrawFixedAndVariable) {
  std::vector<std::pair<Integer, TRect>> drawn;
  List->SetOnDrawItem([&](TWinControl*, Integer Index, const TRect& R, TOwnerDrawState State) {
    drawn.push_back({Index, R});
    TCanvas* c = List->GetCanvas();
    c->GetBrush()->SetColor((State & odSelected) ? clRed : clLime);
    c->FillRect(R);
  });
  List->SetStyle(lbOwnerDrawFixed);
  List->SetItemIndex(1);
  UpdateWindow(List->GetHandle());
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].second.Top, 13);
  // Variable heights: item i is 10 + i pixels high.
  drawn.clear();
  List->SetOnMeasureItem([](TWinControl*, Integer Index, Integer& H) { H = 10 + Index; });
  List->SetStyle(lbOwnerDrawVariable);
  List->SetItemIndex(0);
  List->Invalidate();
  UpdateWindow(List->GetHandle());
  ASSERT_GE(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].second.Height(), 10);
  EXPECT_EQ(drawn[1].second.Top, 10);
  EXPECT_EQ(drawn[2].second.Top, 21);
  EXPECT_EQ(List->ItemAtPos(TPoint{5, 21}, true), 2);
  EXPECT_EQ(List->ItemAtPos(TPoint{5, 20}, true), 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
