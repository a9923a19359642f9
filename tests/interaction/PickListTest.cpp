// The pick list and calendar end to end, driven by Qt input: a combo cell's
// list dropped down from its button (Up and Down, Alt held or not, step
// through the items instead), searched by typing (Backspace takes back a character; a pause
// starts anew), picked with Enter and with a click, closed with Esc without
// change; a date picked in the calendar; the pop-ups never take the focus
// and stay within the screen. Typing into the editor completes the text
// from the items that begin with it.
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PopupList.h"
#include "platform/controls/StdEdits.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct PickSheet : NavSheet {
  PickSheet() {
    GridAccess::ButtonWidth(*G) = 17;
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    TCellInfo* c = NavCellAt(*G, 2, 1);
    c->SetCellType(ctCombo);
    for (const char16_t* s : {u"Apple", u"apricot", u"Banana", u"blueberry", u"Cherry"}) c->GetItems()->Add(s);
    c->SetText(u"Banana");
    NavCellAt(*G, 3, 1)->SetCellType(ctDate);
    NavCellAt(*G, 3, 1)->SetText(u"2024-05-14");
    G->SetOnUpdateData([this](TObject*, Integer R, Integer C) { Updates.push_back({R, C}); });
    Focus(2, 1);
  }
  TInplaceEditorList* Ed() { return dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(G->GetInplaceEditor())); }
  QWidget* EdW() { return GetWindowWidget(Ed()->GetHandle()); }
  void EdKey(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QTest::keyClick(EdW(), static_cast<Qt::Key>(K), M);
    Flush();
  }
  void EdType(const char* S) {
    QTest::keyClicks(EdW(), QString::fromLatin1(S));
    Flush();
  }
  String Text(Integer R, Integer C) { return PeekCellAt(*G, R, C)->GetText(); }
  TPopupEditListbox* List() { return Ed()->GetPickList(); }
  // The editor's drop-down button: its middle, and a press or release there.
  QPoint ButtonMiddle() {
    const TRect b = Ed()->ButtonRect();
    return QPoint((b.Left + b.Right) / 2, b.Bottom / 2);
  }
  void PressButton() {
    QTest::mousePress(EdW(), Qt::LeftButton, Qt::NoModifier, ButtonMiddle());
    Flush();
  }
  // Shows the in-cell buttons and clicks the combo cell's: the grid's own
  // list drops down.
  void ClickCellButton() {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoAlwaysShowButton);
    G->SetOptions(o);
    const TRect r = G->CellRect(2, 1);
    QTest::mouseClick(W(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Right - 8, (r.Top + r.Bottom) / 2));
    Flush();
  }
  void ReleaseButton() {
    QTest::mouseRelease(EdW(), Qt::LeftButton, Qt::NoModifier, ButtonMiddle());
    Flush();
  }
  // A click on the editor's button: its list drops down.
  void DropDown() {
    PressButton();
    ReleaseButton();
  }
  std::vector<std::pair<Integer, Integer>> Updates;
};

TEST(PickList, DropDownTypeAheadAndEnter) {
  PickSheet s;
  PeekCellAt(*s.G, 2, 1)->SetDirectInput(false);
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Ed(), nullptr);
  ASSERT_TRUE(s.Ed()->Visible());
  EXPECT_EQ(s.Ed()->GetEditStyle(), esPickList);
  s.DropDown();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  EXPECT_TRUE(s.List()->IsPoppedUp());
  EXPECT_EQ(s.List()->GetItemIndex(), 2) << "the list opens on the cell's item";
  // The editor keeps the focus while the list is open.
  EXPECT_EQ(GetFocus(), s.Ed()->GetHandle());
  // Type-ahead (the cell takes no typed text): "bx" finds nothing after
  // "b"; Backspace takes the x back; "l" then finds blueberry.
  s.EdType("b");
  EXPECT_EQ(s.List()->GetItemIndex(), 2);
  s.EdType("x");
  EXPECT_EQ(s.List()->GetSearchText(), u"bx");
  EXPECT_EQ(s.List()->GetItemIndex(), 2) << "no match leaves the selection";
  s.EdKey(Qt::Key_Backspace);
  EXPECT_EQ(s.List()->GetSearchText(), u"b");
  s.EdType("L");
  EXPECT_EQ(s.List()->GetItemIndex(), 3);
  EXPECT_EQ(s.Text(2, 1), u"Banana") << "nothing is taken before Enter";
  // After a pause the next character starts a new search.
  s.List()->SetSearchTickCount(GetTickCount() - 2001);
  s.EdType("a");
  EXPECT_EQ(s.List()->GetSearchText(), u"a");
  EXPECT_EQ(s.List()->GetItemIndex(), 0);
  s.EdType("pr");
  EXPECT_EQ(s.List()->GetItemIndex(), 1);
  s.EdKey(Qt::Key_Return);
  EXPECT_FALSE(s.Ed()->GetListVisible());
  EXPECT_FALSE(s.List()->IsPoppedUp());
  EXPECT_EQ(s.Text(2, 1), u"apricot");
  EXPECT_EQ(s.Ed()->GetText(), u"apricot");
  ASSERT_FALSE(s.Updates.empty());
  EXPECT_EQ(s.Updates.back(), std::make_pair(2, 1));
}

TEST(PickList, TypeAheadKeepsThirtyTwoCharacters) {
  PickSheet s;
  TPopupEditListbox* list = nullptr;
  PeekCellAt(*s.G, 2, 1)->SetDirectInput(false);
  s.Key(Qt::Key_F2);
  list = s.List();
  for (int i = 0; i < 40; ++i) {
    Char k = u'z';
    list->KeyPress(k);
  }
  EXPECT_EQ(list->GetSearchText().size(), 32u);
}

// In a cell that takes typed text, an open list searches by the editor's
// text as each character goes in, before the key is let go (a held key
// repeats its presses), letter case aside; Backspace searches too.
TEST(PickList, AnOpenListFollowsTheTextTypedIntoTheEditor) {
  PickSheet s;
  PeekCellAt(*s.G, 2, 1)->SetText(u"");
  s.Key(Qt::Key_F2);
  s.DropDown();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  ASSERT_EQ(s.List()->GetItemIndex(), -1);
  const struct {
    bool Replace;  // the key types over the whole text
    Qt::Key Key;
    const char* Char;
    const char16_t* Text;
    Integer Index;
  } steps[] = {{false, Qt::Key_B, "b", u"b", 2},
               {false, Qt::Key_L, "l", u"bl", 3},
               // An emptied editor begins every item: the list goes back to the first.
               {true, Qt::Key_Backspace, "backspace", u"", 0},
               {true, Qt::Key_A, "a", u"a", 0}};
  for (const auto& t : steps) {
    if (t.Replace) s.Ed()->SelectAll();
    QTest::keyPress(s.EdW(), t.Key, Qt::NoModifier);
    s.Flush();
    EXPECT_EQ(s.Ed()->GetText(), t.Text) << t.Char;
    EXPECT_EQ(s.List()->GetSearchText(), t.Text) << t.Char;
    EXPECT_EQ(s.List()->GetItemIndex(), t.Index) << t.Char;
    QTest::keyRelease(s.EdW(), t.Key, Qt::NoModifier);
    s.Flush();
  }
  EXPECT_TRUE(s.Ed()->GetListVisible());
}

// Typing into a combo cell completes the text to the first item that
// begins with it, selecting the rest; the typed part is never replaced.
TEST(PickList, TypingCompletesFromTheItemsStartingWithTheText) {
  const struct {
    const char* Typed;
    const char16_t* Text;
    const char16_t* Selected;
  } cases[] = {
      {"Ch", u"Cherry", u"erry"},
      {"ap", u"apricot", u"ricot"},  // letter case counts: not Apple
      {"erry", u"erry", u""},        // inside Cherry and blueberry only
      {"Banana", u"Banana", u""},
  };
  for (const auto& c : cases) {
    PickSheet s;
    s.Key(Qt::Key_F2);
    ASSERT_NE(s.Ed(), nullptr);
    s.Ed()->SelectAll();
    s.EdType(c.Typed);
    EXPECT_EQ(s.Ed()->GetText(), c.Text) << c.Typed;
    EXPECT_EQ(s.Ed()->GetSelText(), c.Selected) << c.Typed;
  }
}

// Alt does not make Up and Down list keys: they step through the items,
// whether the list is shown or not, and never open or close it. A cell
// without direct input keeps every key in its editor: Tab and Delete do
// nothing there.
TEST(PickList, AltArrowsStepAndACellWithoutDirectInputTakesNoKeys) {
  PickSheet s;
  s.Key(Qt::Key_F2);
  s.EdKey(Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(s.Ed()->GetListVisible());
  EXPECT_EQ(s.Text(2, 1), u"blueberry");
  s.DropDown();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  s.EdKey(Qt::Key_Up, Qt::AltModifier);
  EXPECT_TRUE(s.Ed()->GetListVisible()) << "Alt+Up does not close it";
  EXPECT_EQ(s.Text(2, 1), u"Banana");
  s.EdKey(Qt::Key_Escape);
  s.EdKey(Qt::Key_Escape);
  ASSERT_FALSE(s.G->GetEditorMode());

  PeekCellAt(*s.G, 2, 1)->SetDirectInput(false);
  s.Key(Qt::Key_F2);
  ASSERT_TRUE(s.Ed()->Visible());
  for (int key : {Qt::Key_Tab, Qt::Key_Delete, Qt::Key_Right}) {
    s.EdKey(key);
    EXPECT_EQ(s.At(), std::make_pair(2, 1)) << key;
    EXPECT_TRUE(s.Ed()->Visible()) << key;
    EXPECT_EQ(s.Ed()->GetText(), u"Banana") << key;
  }
  s.EdKey(Qt::Key_Down);
  EXPECT_EQ(s.Text(2, 1), u"blueberry") << "the items still step";
}

TEST(PickList, EscClosesWithoutChangeAndArrowsStep) {
  PickSheet s;
  s.Key(Qt::Key_F2);
  s.DropDown();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  s.List()->SetItemIndex(4);
  s.EdKey(Qt::Key_Escape);
  EXPECT_FALSE(s.Ed()->GetListVisible());
  EXPECT_EQ(s.Text(2, 1), u"Banana");
  EXPECT_TRUE(s.Updates.empty());
  // Down steps the cell to the next item; at the last item it stays.
  s.Key(Qt::Key_F2);
  s.EdKey(Qt::Key_Down);
  EXPECT_EQ(s.Text(2, 1), u"blueberry");
  s.EdKey(Qt::Key_Down);
  s.EdKey(Qt::Key_Down);
  EXPECT_EQ(s.Text(2, 1), u"Cherry");
  s.EdKey(Qt::Key_Up);
  EXPECT_EQ(s.Text(2, 1), u"blueberry");
  EXPECT_EQ(s.At(), std::make_pair(2, 1)) << "the arrows did not move the focus";
  // Enter with nothing selected changes nothing.
  s.DropDown();
  s.List()->SetItemIndex(-1);
  s.EdKey(Qt::Key_Return);
  EXPECT_EQ(s.Text(2, 1), u"blueberry");
}

TEST(PickList, DoubleClickCyclesThroughTheItems) {
  PickSheet s;
  PeekCellAt(*s.G, 2, 1)->SetText(u"blueberry");
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Ed(), nullptr);
  for (const char16_t* expected : {u"Cherry", u"Apple", u"apricot"}) {
    SendMessage(s.Ed()->GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessage(s.Ed()->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    s.Flush();
    EXPECT_EQ(s.Text(2, 1), String(expected));
  }
  EXPECT_EQ(s.Ed()->GetSelLength(), static_cast<Integer>(s.Ed()->GetText().size())) << "all text selected";
}

TEST(PickList, ButtonDropsTheListAndAClickPicks) {
  PickSheet s;
  s.Key(Qt::Key_F2);
  s.PressButton();
  EXPECT_TRUE(s.Ed()->GetPressed());
  s.ReleaseButton();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  EXPECT_FALSE(s.Ed()->GetPressed());
  TPopupEditListbox* list = s.List();
  // 5 items under 7 rows: 5 x 13 + 4 pixels, under the editor, as wide as it at least.
  EXPECT_EQ(list->GetHeight(), 5 * 13 + 4);
  EXPECT_GE(list->GetWidth(), s.Ed()->GetWidth());
  const TPoint edTop = s.Ed()->ClientToScreen(TPoint{0, 0});
  EXPECT_EQ(list->GetTop(), edTop.Y + s.Ed()->GetHeight());
  QWidget* lw = GetWindowWidget(list->GetHandle());
  const TRect item = list->ItemRect(4);
  const QPoint p((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
  QTest::mouseMove(lw, p);
  QTest::mouseClick(lw, Qt::LeftButton, Qt::NoModifier, p);
  s.Flush();
  EXPECT_FALSE(s.Ed()->GetListVisible());
  EXPECT_EQ(s.Text(2, 1), u"Cherry");
  EXPECT_EQ(GetFocus(), s.Ed()->GetHandle()) << "the click left the focus with the editor";
}

// The events of one pick, as a program gets them: the pick commits the item
// at once (OnSetText, OnChange for the live update, OnUpdateData); closing
// the editor commits the cell's text as every editor close does, so
// OnSetText comes a second time, with OnUpdateData and OnAfterEdit, since
// the text differs from the one the editor opened with. A pick by click and
// a pick by Enter in the list give the same.
TEST(PickList, APickFiresItsCommitOnceAndTheEditorCloseFiresItsOwn) {
  for (bool byClick : {true, false}) {
    PickSheet s;
    std::vector<std::string> log;
    auto at = [](const char* What, Integer R, Integer C) {
      return std::string(What) + " " + std::to_string(R) + "," + std::to_string(C);
    };
    s.G->SetOnSetText([&](TObject*, Integer R, Integer C, WideString& T) {
      log.push_back(at("settext", R, C) + " " + StringToUtf8(T));
    });
    s.G->SetOnChange([&](TObject*, Integer R, Integer C) { log.push_back(at("change", R, C)); });
    s.G->SetOnUpdateData([&](TObject*, Integer R, Integer C) { log.push_back(at("update", R, C)); });
    s.G->SetOnAfterEdit([&](TObject*, Integer R, Integer C) { log.push_back(at("afteredit", R, C)); });
    s.Key(Qt::Key_F2);
    s.DropDown();
    ASSERT_TRUE(s.Ed()->GetListVisible());
    if (byClick) {
      QWidget* lw = GetWindowWidget(s.List()->GetHandle());
      const TRect item = s.List()->ItemRect(4);
      const QPoint p((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
      QTest::mouseMove(lw, p);
      QTest::mouseClick(lw, Qt::LeftButton, Qt::NoModifier, p);
      s.Flush();
    } else {
      s.List()->SetItemIndex(4);
      s.EdKey(Qt::Key_Return);
    }
    EXPECT_EQ(s.Text(2, 1), u"Cherry");
    EXPECT_EQ(log, (std::vector<std::string>{"settext 2,1 Cherry", "change 2,1", "update 2,1"})) << byClick;
    log.clear();
    // Enter in the grid closes the editor.
    s.EdKey(Qt::Key_Return);
    EXPECT_FALSE(s.G->GetEditorMode());
    EXPECT_EQ(log, (std::vector<std::string>{"settext 2,1 Cherry", "update 2,1", "afteredit 2,1"})) << byClick;
  }
}

// A cancel of the mouse: the list closed while its button is held stops
// the button's tracking; a cancel caused by another control closes the
// editor's and the grid's lists, one caused by the list itself does not.
TEST(PickList, CancelModeStopsTheButtonAndClosesTheLists) {
  PickSheet s;
  s.Key(Qt::Key_F2);
  s.PressButton();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  ASSERT_TRUE(s.Ed()->GetPressed());
  s.EdKey(Qt::Key_Escape);
  EXPECT_FALSE(s.Ed()->GetListVisible());
  EXPECT_FALSE(s.Ed()->GetPressed()) << "the button let go with the list";
  EXPECT_EQ(GetCapture(), nullptr);

  auto* other = new TEdit(&s.Form);
  const LPARAM cause = reinterpret_cast<LPARAM>(static_cast<TControl*>(other));
  s.DropDown();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  s.Ed()->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(s.List())));
  EXPECT_TRUE(s.Ed()->GetListVisible());
  s.G->Perform(CM_CANCELMODE, 0, cause);
  EXPECT_FALSE(s.Ed()->GetListVisible()) << "through the grid to its open editor";

  s.Key(Qt::Key_Escape);
  s.ClickCellButton();
  ASSERT_TRUE(s.G->GetListVisible());
  s.G->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(s.G->GetPopupPickList())));
  EXPECT_TRUE(s.G->GetListVisible());
  s.G->Perform(CM_CANCELMODE, 0, cause);
  EXPECT_FALSE(s.G->GetListVisible());
}

TEST(PickList, CalendarPicksADate) {
  PickSheet s;
  s.Focus(3, 1);
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Ed(), nullptr);
  EXPECT_EQ(s.Ed()->GetEditStyle(), esPickList);
  s.DropDown();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  TPopupMonthCalendar* cal = s.Ed()->GetMonthCalendar();
  ASSERT_TRUE(cal->IsPoppedUp());
  EXPECT_EQ(cal->GetDate(), EncodeDate(2024, 5, 14));
  // Arrows handed on move the calendar's day; Enter picks it.
  s.EdKey(Qt::Key_Right);
  s.EdKey(Qt::Key_Down);
  EXPECT_EQ(cal->GetDate(), EncodeDate(2024, 5, 22));
  s.EdKey(Qt::Key_Return);
  EXPECT_FALSE(cal->IsPoppedUp());
  EXPECT_EQ(s.Text(3, 1), u"2024-05-22");
  // A click on a day in the calendar picks it too.
  s.DropDown();
  QCalendarWidget* w = cal->GetCalendarWidget();
  auto* view = w->findChild<QAbstractItemView*>();
  ASSERT_NE(view, nullptr);
  QModelIndex day;
  for (int r = 2; r < view->model()->rowCount() && !day.isValid(); ++r)
    for (int c = 0; c < view->model()->columnCount(); ++c)
      if (view->model()->data(view->model()->index(r, c)).toInt() == 9) day = view->model()->index(r, c);
  ASSERT_TRUE(day.isValid());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(day).center());
  s.Flush();
  EXPECT_FALSE(cal->IsPoppedUp());
  EXPECT_EQ(s.Text(3, 1), u"2024-05-09");
  // Esc cancels the edit: the cell is as it was before the editor opened.
  s.EdKey(Qt::Key_Escape);
  EXPECT_EQ(s.Text(3, 1), u"2024-05-14");
}

TEST(PickList, GridListFromTheCellButton) {
  PickSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoAlwaysShowButton);
  s.G->SetOptions(o);
  s.Focus(1, 1);
  const TRect r = s.G->CellRect(2, 1);
  const QPoint b(r.Right - 8, (r.Top + r.Bottom) / 2);
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, b);
  s.Flush();
  ASSERT_TRUE(s.G->GetListVisible());
  TPopupEditListbox* list = s.G->GetPopupPickList();
  ASSERT_TRUE(list->IsPoppedUp());
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(GetFocus(), s.G->GetHandle());
  // The arrows step the cell; Enter closes the list, and its character
  // neither opens an editor nor moves on.
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.Text(2, 1), u"blueberry");
  s.Key(Qt::Key_Return);
  EXPECT_FALSE(s.G->GetListVisible());
  EXPECT_FALSE(s.G->GetDoKeyExit()) << "the flag swallowed the Enter's character";
  EXPECT_FALSE(s.G->GetEditorMode());
  EXPECT_EQ(s.At(), std::make_pair(2, 1));
  // Esc closes without change.
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, b);
  s.Flush();
  ASSERT_TRUE(s.G->GetListVisible());
  list->SetItemIndex(0);
  s.Key(Qt::Key_Escape);
  EXPECT_FALSE(s.G->GetListVisible());
  EXPECT_EQ(s.Text(2, 1), u"blueberry");
  // The grid's calendar commits a click on a date; a click on the date the
  // cell already holds fires nothing.
  const TRect d = s.G->CellRect(3, 1);
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(d.Right - 8, (d.Top + d.Bottom) / 2));
  s.Flush();
  ASSERT_TRUE(s.G->GetPopupCalendarVisible());
  TPopupMonthCalendar* cal = s.G->GetPopupCalendar();
  s.Updates.clear();
  SendMessage(cal->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
  s.Flush();
  EXPECT_FALSE(s.G->GetPopupCalendarVisible());
  EXPECT_TRUE(s.Updates.empty());
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(d.Right - 8, (d.Top + d.Bottom) / 2));
  s.Flush();
  SendMessage(cal->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
  SendMessage(cal->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
  s.Flush();
  EXPECT_EQ(s.Text(3, 1), u"2024-05-15");
  ASSERT_EQ(s.Updates.size(), 1u);
  // The list and the calendar close when the grid loses the focus.
  auto* other = new TEdit(&s.Form);
  other->SetParent(&s.Form);
  other->SetBounds(0, 450, 100, 24);
  for (const Integer row : {2, 3}) {
    SCOPED_TRACE(row);
    s.G->SetFocus();
    s.Flush();
    const TRect c = s.G->CellRect(row, 1);
    QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(c.Right - 8, (c.Top + c.Bottom) / 2));
    s.Flush();
    ASSERT_TRUE(s.G->GetListVisible() || s.G->GetPopupCalendarVisible());
    other->SetFocus();
    s.Flush();
    EXPECT_FALSE(s.G->GetListVisible());
    EXPECT_FALSE(s.G->GetPopupCalendarVisible());
    EXPECT_FALSE(list->IsPoppedUp());
    EXPECT_FALSE(cal->IsPoppedUp());
  }
}

// The host draws the combo items (and, with OnMeasureComboItem, gives
// each its height) in the editor's list and in the grid's own list alike.
TEST(PickList, TheHostDrawsAndMeasuresTheComboItems) {
  PickSheet s;
  std::vector<Integer> drawn;
  s.G->SetOnDrawComboItem([&](TWinControl* Control, Integer Index, const TRect& R, TOwnerDrawState) {
    drawn.push_back(Index);
    TCanvas* c = static_cast<TCustomListBox*>(Control)->GetCanvas();
    c->GetBrush()->SetColor(Index == 1 ? clRed : clWhite);
    c->FillRect(R);
  });
  auto redShown = [](TCustomListBox* List) {
    const TRect r = List->ItemRect(1);
    return GetWindowImage(List->GetHandle())->pixelColor((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) ==
           QColor(Qt::red);
  };
  // In the editor: one height for every item.
  s.Key(Qt::Key_F2);
  s.DropDown();
  ASSERT_TRUE(s.Ed()->GetListVisible());
  EXPECT_EQ(s.List()->GetStyle(), lbOwnerDrawFixed);
  UpdateWindow(s.List()->GetHandle());
  EXPECT_TRUE(redShown(s.List()));
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), 4), drawn.end());
  s.EdKey(Qt::Key_Escape);
  s.Key(Qt::Key_Escape);
  // In the grid's list, measured: item i is 12 + 2 i pixels high.
  s.G->SetOnMeasureComboItem([](TWinControl*, Integer Index, Integer& Height) { Height = 12 + 2 * Index; });
  s.ClickCellButton();
  ASSERT_TRUE(s.G->GetListVisible());
  TPopupEditListbox* list = s.G->GetPopupPickList();
  EXPECT_EQ(list->GetStyle(), lbOwnerDrawVariable);
  list->SetTopIndex(0);
  EXPECT_EQ(list->ItemRect(0).Height(), 12);
  EXPECT_EQ(list->ItemRect(2).Height(), 16);
  EXPECT_EQ(list->GetHeight(), 12 + 14 + 16 + 18 + 20 + 4) << "every item shows whole";
  drawn.clear();
  UpdateWindow(list->GetHandle());
  list->Invalidate();
  UpdateWindow(list->GetHandle());
  EXPECT_FALSE(drawn.empty());
  EXPECT_TRUE(redShown(list));
  s.Key(Qt::Key_Escape);
  // Without the events the lists are plain again.
  s.G->SetOnDrawComboItem(nullptr);
  s.ClickCellButton();
  EXPECT_EQ(list->GetStyle(), lbStandard);
}

TEST(PickList, PopupStaysInsideTheWorkArea) {
  // Room below: under the anchor; none: above it; never off the left edge.
  const TPoint below = PlacePopup(TRect{100, 100, 200, 120}, 150, 80);
  EXPECT_EQ(below, (TPoint{100, 120}));
  const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
  const Integer bottom = a.top() + a.height();
  const TPoint above = PlacePopup(TRect{100, bottom - 30, 200, bottom - 10}, 150, 80);
  EXPECT_EQ(above.Y, bottom - 30 - 80);
  const TPoint left = PlacePopup(TRect{a.left() - 50, 100, a.left() + 50, 120}, 150, 80);
  EXPECT_EQ(left.X, a.left());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
