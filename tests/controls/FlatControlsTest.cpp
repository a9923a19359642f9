// The flat edit and combo boxes driven with Qt's input: the frame they
// paint idle, hovered, focused and with the list open (read back from the
// window's pixels), the list opened and picked from with keys and mouse,
// and the values and events that follow.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatEdit.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are taken apart
// and put together again. The alpha byte is masked off here and in the pixel readers, which lets
// the values be compared directly.
QRgb Sys(int Index) {
  const COLORREF c = GetSysColor(Index);
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
}

// Reads the window's own image, without its child widgets. A window that has no image yet gives
// 0xDEAD, so a null pointer is never read.
QRgb PixelOf(TWinControl* C, int X, int Y) {
  const QImage* img = GetWindowImage(C->GetHandle());
  return img ? img->pixel(X, Y) & 0xFFFFFF : 0xDEAD;
}

// A pixel of the whole window as it shows, border and children included,
// at window coordinates.
QRgb ShownPixelOf(TWinControl* C, int X, int Y) {
  // The border belongs to the parent of the window's widget, so the parent is what gets grabbed,
  // and coordinates count from the border's outer corner.
  QWidget* frame = GetWindowWidget(C->GetHandle())->parentWidget();
  return frame->grab().toImage().pixel(X, Y) & 0xFFFFFF;
}

// The pointer coming over the window and leaving it, as Qt tells it.
void Enter(TWinControl* C) {
  QWidget* w = GetWindowWidget(C->GetHandle());
  // The event is sent straight to the widget, so the result does not depend on where the real
  // pointer is.
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(w, &e);
}

void Leave(TWinControl* C) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(GetWindowWidget(C->GetHandle()), &e);
}

// Other exists to give the focus somewhere to go. Base members are built before those of a derived
// fixture, so Form is ready when a derived fixture creates its control on it.
struct FormFixture : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TEdit* Other = new TEdit(Form);
  void SetUp() override {
    Form->SetBounds(40, 40, 320, 220);
    Other->SetParent(Form);
    Other->SetBounds(10, 150, 100, 21);
  }
  // Kept out of SetUp so that a derived fixture can place and fill its control before the form
  // appears.
  void Show() {
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
};

// ---- the flat edit

struct FlatEditTest : FormFixture {
  TKelFlatEdit* Edit = new TKelFlatEdit(Form);
  void SetUp() override {
    FormFixture::SetUp();
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 120, 21);
    Show();
  }
  // The left edge of the border: the face colour while flat, the sunken
  // edge's shadow while active.
  bool Sunken() { return ShownPixelOf(Edit, 0, 10) == Sys(COLOR_BTNSHADOW); }
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(Edit->GetEditWidget()); }
};

TEST_F(FlatEditTest, BorderIsFlatIdleAndSunkenWhileHoveredOrFocused) {
  // Idle: two face-coloured frames and one of the window colour.
  EXPECT_EQ(ShownPixelOf(Edit, 0, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(ShownPixelOf(Edit, 1, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(ShownPixelOf(Edit, 2, 10), Sys(COLOR_WINDOW));
  EXPECT_FALSE(Sunken());
  Enter(Edit);
  EXPECT_TRUE(Edit->GetMouseInControl());
  EXPECT_TRUE(Sunken()) << "hovered";
  // Sunken: shadow top and left outside, highlight right and bottom.
  EXPECT_EQ(ShownPixelOf(Edit, 10, 0), Sys(COLOR_BTNSHADOW));
  // The edit is 120 pixels wide, so column 119 is its last one.
  EXPECT_EQ(ShownPixelOf(Edit, 119, 10), Sys(COLOR_BTNHIGHLIGHT));
  Leave(Edit);
  EXPECT_FALSE(Edit->GetMouseInControl());
  EXPECT_FALSE(Sunken()) << "left again";
  Edit->SetFocus();
  ProcessMessages();
  EXPECT_TRUE(Sunken()) << "focused";
  // The focus is still in the edit here, so this pair shows that hover and focus are separate
  // reasons for the sunken look and losing one does not end the other.
  Enter(Edit);
  Leave(Edit);
  EXPECT_TRUE(Sunken()) << "the focus keeps it sunken when the pointer leaves";
  Other->SetFocus();
  ProcessMessages();
  EXPECT_FALSE(Sunken()) << "focus gone";
  // The border is the window's non-client area: the client, which the
  // text widget fills, lies three pixels inside it on every side.
  TRect client{};
  GetClientRect(Edit->GetHandle(), &client);
  // Three border pixels on each side leave 120 - 6 = 114 by 21 - 6 = 15.
  EXPECT_EQ(client, (TRect{0, 0, 114, 15}));
  EXPECT_EQ(Edit->GetClientWidth(), 114);
  EXPECT_EQ(Line()->geometry(), QRect(0, 0, 114, 15));
  TPoint origin{0, 0};
  ClientToScreen(Edit->GetHandle(), &origin);
  TRect window{};
  GetWindowRect(Edit->GetHandle(), &window);
  // The client origin is compared on the screen as well, because a client rectangle starts at 0, 0
  // wherever the client lies inside its window.
  EXPECT_EQ(origin, (TPoint{window.Left + 3, window.Top + 3}));
}

TEST_F(FlatEditTest, NotFlatIsAlwaysSunkenAndOnlyAFlatEditClearsTheHoverOnLeaving) {
  Edit->SetFlat(false);
  EXPECT_TRUE(Sunken());
  // Entering sets the mouse mark, and leaving does not clear it while the edit is not flat. Making
  // the edit flat afterwards therefore shows it sunken until another enter and leave.
  Enter(Edit);
  Leave(Edit);
  EXPECT_TRUE(Sunken());
  EXPECT_TRUE(Edit->GetMouseInControl()) << "a non-flat edit keeps the mark";
  Edit->SetFlat(true);
  EXPECT_TRUE(Sunken()) << "the kept mark shows once the edit is flat";
  Enter(Edit);
  Leave(Edit);
  EXPECT_FALSE(Edit->GetMouseInControl());
  EXPECT_FALSE(Sunken());
}

TEST_F(FlatEditTest, TypingEditsAndNotifies) {
  Integer changes = 0;
  Edit->SetOnChange([&](TObject*) { ++changes; });
  Edit->SetFocus();
  ProcessMessages();
  QTest::keyClicks(Line(), "12.5");
  ProcessMessages();
  EXPECT_EQ(Edit->GetText(), u"12.5");
  // One change for each of the four characters, the point included. The Backspace below makes the
  // fifth.
  EXPECT_EQ(changes, 4);
  QTest::keyClick(Line(), Qt::Key_Backspace);
  EXPECT_EQ(Edit->GetText(), u"12.");
  EXPECT_EQ(changes, 5);
}

TEST_F(FlatEditTest, EnablingSetsTheColourAndAFontSetsTheHeight) {
  Edit->SetEnabled(false);
  EXPECT_EQ(Edit->GetColor(), clBtnFace);
  Edit->SetEnabled(true);
  EXPECT_EQ(Edit->GetColor(), clWindow);
  for (Integer size : {8, 14, 24}) {
    TFont f;
    f.Assign(*Edit->GetFont());
    f.SetSize(size);
    Edit->SetFont(f);
    // The height is measured apart from the control, by selecting its font into a memory device
    // context and asking for the metrics.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, Edit->GetFont()->GetHandle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    // The 6 is the three-pixel border above and below: a font 13 pixels high gives an edit 19
    // pixels high.
    EXPECT_EQ(Edit->GetHeight(), tm.tmHeight + 6) << size;
  }
}

TEST_F(FlatEditTest, PrintPaintsTheBorderUnlessHiddenAndAskedToCheck) {
  TBitmap bmp;
  bmp.SetSize(120, 21);
  TCanvas* c = bmp.GetCanvas();
  // Red is laid down first so that a pixel the edit did not paint can be told from one it did.
  c->GetBrush()->SetColor(clRed);
  c->FillRect(TRect{0, 0, 120, 21});
  const WPARAM dc = reinterpret_cast<WPARAM>(c->GetHandle());
  const QRgb red = qRgb(255, 0, 0) & 0xFFFFFF;
  auto at = [&](int X, int Y) {
    const COLORREF p = GetPixel(reinterpret_cast<HDC>(dc), X, Y);
    return qRgb(GetRValue(p), GetGValue(p), GetBValue(p)) & 0xFFFFFF;
  };
  Edit->Hide();
  ProcessMessages();
  // The answer is 1 whether or not anything is painted, so only the pixels can tell the two calls
  // apart.
  EXPECT_EQ(SendMessage(Edit->GetHandle(), WM_PRINT, dc, PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT), 1);
  EXPECT_EQ(at(0, 10), red) << "a hidden edit asked to check paints nothing";
  EXPECT_EQ(at(60, 10), red);
  // Without PRF_CHECKVISIBLE the visibility is not looked at, and the same hidden edit paints its
  // border and client.
  EXPECT_EQ(SendMessage(Edit->GetHandle(), WM_PRINT, dc, PRF_NONCLIENT | PRF_CLIENT), 1);
  EXPECT_EQ(at(0, 10), Sys(COLOR_BTNFACE));
  EXPECT_EQ(at(2, 10), Sys(COLOR_WINDOW));
  EXPECT_NE(at(60, 10), red) << "the client is printed too";
}

// ---- the flat combo box

struct FlatComboTest : FormFixture {
  TKelFlatComboBox* Combo = new TKelFlatComboBox(Form);
  std::vector<std::string> Events;
  void SetUp() override {
    FormFixture::SetUp();
    Combo->SetParent(Form);
    Combo->SetBounds(10, 10, 120, 21);
    for (const Char* s : {u"50%", u"75%", u"100%", u"150%", u"200%"}) Combo->GetItems()->Add(s);
    // Each event stores the text as it is at that moment, so the expected lists also show that the
    // new text is in place before click and change fire.
    Combo->SetOnClick([this](TObject*) { Events.push_back("click " + StringToUtf8(Combo->GetText())); });
    Combo->SetOnChange([this](TObject*) { Events.push_back("change " + StringToUtf8(Combo->GetText())); });
    Combo->SetOnDropDown([this](TObject*) { Events.push_back("dropdown"); });
    Show();
  }
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(Combo->GetEditWidget()); }
  QWidget* ListWidget() { return GetWindowWidget(Combo->GetListHandle()); }
  // The handle is tested first because there may be no list window yet.
  bool ListShown() { return Combo->GetListHandle() && IsWindowVisible(Combo->GetListHandle()); }
  void Focus() {
    Combo->SetFocus();
    ProcessMessages();
  }
  // Keys go to the inner line edit, which holds the keyboard focus, and the queue is run so that
  // their effects are complete on return.
  void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QTest::keyClick(Line(), K, M);
    ProcessMessages();
  }
  // The border's left edge and the button's bottom-right pixel.
  bool Sunken() { return PixelOf(Combo, 0, 10) == Sys(COLOR_BTNSHADOW); }
  // Both positions follow from the 120 by 21 size set above: the corner is pixel 117, 18, and
  // ButtonAt is 114, 10, inside the button. Changing the bounds means changing these too.
  QRgb ButtonCorner() { return PixelOf(Combo, 120 - 3, 21 - 3); }
  QPoint ButtonAt() { return QPoint(120 - 6, 10); }
};

TEST_F(FlatComboTest, FrameFollowsHoverFocusAndTheOpenList) {
  // Each look is told by two pixels, the border's left edge and the button's corner. Hot and open
  // share the sunken border, so only the corner separates them.
  const struct {
    const char* State;
    bool Sunken;
    QRgb Button;  // bottom-right of the button: idle window, raised shadow, sunken highlight
  } idle{"idle", false, Sys(COLOR_WINDOW)}, hot{"hot", true, Sys(COLOR_BTNSHADOW)},
      open{"open", true, Sys(COLOR_BTNHIGHLIGHT)};
  auto check = [&](const auto& Want, const char* When) {
    EXPECT_EQ(Sunken(), Want.Sunken) << When;
    EXPECT_EQ(ButtonCorner(), Want.Button) << When;
  };
  check(idle, "idle");
  // The glyph: a black triangle of 5, 3 and 1 pixels in the button.
  const int gx = 11 / 2 + 120 - 11 - 4, gy = (21 - 4) / 2 + 1;
  // The numbers give gx = 5 + 120 - 11 - 4 = 110 and gy = 8 + 1 = 9. The top row is pixels 110 to
  // 114, and the tip is pixel 112 two rows down.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PixelOf(Combo, gx + i, gy), 0u) << i;
  EXPECT_EQ(PixelOf(Combo, gx + 2, gy + 2), 0u);
  // The pixel right of the tip must not be black, which tells a triangle from a filled block.
  EXPECT_NE(PixelOf(Combo, gx + 3, gy + 2), 0u);
  Enter(Combo);
  check(hot, "hovered");
  Leave(Combo);
  check(idle, "left");
  Focus();
  check(hot, "focused");
  Enter(Combo);
  Leave(Combo);
  check(hot, "hover over a focused box changes nothing");
  Key(Qt::Key_F4);
  ASSERT_TRUE(ListShown());
  check(open, "list open");
  Enter(Combo);
  Leave(Combo);
  check(open, "hover over an open list changes nothing");
  Other->SetFocus();
  ProcessMessages();
  EXPECT_FALSE(ListShown()) << "losing the focus closes the list";
  check(idle, "focus gone");
  // The edit part sits three pixels in, left of the button strip.
  EXPECT_EQ(Line()->geometry(), QRect(3, 3, 120 - 11 - 7, 21 - 6));
}

TEST_F(FlatComboTest, KeysOpenMoveInAndPickFromTheList) {
  Combo->SetItemIndex(1);
  EXPECT_EQ(Combo->GetText(), u"75%");
  EXPECT_TRUE(Events.empty()) << "a choice by the program fires nothing";
  Focus();
  // Alt is what makes Down open the list. Without it a closed box steps to the next item, as the
  // end of this test shows.
  Key(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(ListShown());
  EXPECT_TRUE(Combo->GetDroppedDown());
  EXPECT_EQ(SendMessage(Combo->GetListHandle(), LB_GETCURSEL, 0, 0), 1) << "the list marks the chosen item";
  // The mark goes from 1 to 3 while the box keeps item 1. The choice is made only by Enter.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Combo->GetItemIndex(), 1) << "moving in the open list picks nothing yet";
  Key(Qt::Key_Return);
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Combo->GetItemIndex(), 3);
  EXPECT_EQ(Combo->GetText(), u"150%");
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown", "click 150%", "change 150%"}));
  // Esc closes without a pick.
  Events.clear();
  Key(Qt::Key_F4);
  // Up moves the mark to 2, so the index still being 3 after Esc shows that the move was dropped,
  // not that none took place.
  Key(Qt::Key_Up);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Combo->GetItemIndex(), 3);
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown"}));
  // A closed box steps through the items, stopping at the ends.
  Events.clear();
  // The first Down goes from 3 to the last item, 4. The other two find no further item and must
  // not fire events, hence a single click and change.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Combo->GetText(), u"200%");
  EXPECT_EQ(Events, (std::vector<std::string>{"click 200%", "change 200%"}));
}

TEST_F(FlatComboTest, MouseOpensWithTheButtonAndPicksAnItem) {
  QTest::mouseClick(GetWindowWidget(Combo->GetHandle()), Qt::LeftButton, Qt::NoModifier, ButtonAt());
  ProcessMessages();
  ASSERT_TRUE(ListShown());
  EXPECT_EQ(GetFocus(), Combo->GetHandle()) << "a click on the button focuses the box";
  // The list hangs below the box, one pixel narrower, one item high each.
  TRect box, list;
  GetWindowRect(Combo->GetHandle(), &box);
  GetWindowRect(Combo->GetListHandle(), &list);
  EXPECT_EQ(list.Top, box.Bottom);
  EXPECT_EQ(list.Left, box.Left);
  // The box is 120 pixels wide and the list is one less.
  EXPECT_EQ(list.Width(), 119);
  EXPECT_EQ(list.Height(), Combo->GetListHeight());
  EXPECT_FALSE(Combo->GetUpDropdown());
  const Integer h = Combo->GetItemHeight();
  // The y value skips the 2-pixel border and two whole items, then goes half an item down. With
  // items 16 pixels high that is 2 + 32 + 8 = 42, the middle of item 2, "100%".
  QTest::mouseClick(ListWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 2 + h * 2 + h / 2));
  ProcessMessages();
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Combo->GetText(), u"100%");
  EXPECT_EQ(Combo->GetItemIndex(), 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown", "click 100%", "change 100%"}));
  // A second click on the button closes an open list unchanged.
  Events.clear();
  QTest::mouseClick(GetWindowWidget(Combo->GetHandle()), Qt::LeftButton, Qt::NoModifier, ButtonAt());
  ProcessMessages();
  ASSERT_TRUE(ListShown());
  // Pressing the button may also move the focus or close the list by another path. The box must
  // still end up closed, not closed and opened again, and without a click or change.
  QTest::mouseClick(GetWindowWidget(Combo->GetHandle()), Qt::LeftButton, Qt::NoModifier, ButtonAt());
  ProcessMessages();
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Combo->GetText(), u"100%");
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown"}));
}

TEST_F(FlatComboTest, TypedTextIsAnItemOrNoneAndReadOnlyRefusesIt) {
  Focus();
  QTest::keyClicks(Line(), "75%");
  ProcessMessages();
  EXPECT_EQ(Combo->GetText(), u"75%");
  // The index follows the text: once the typed characters spell a whole item, that item is the
  // current one, though nothing was picked.
  EXPECT_EQ(Combo->GetItemIndex(), 1);
  EXPECT_EQ(Events.back(), "change 75%");
  QTest::keyClicks(Line(), "5");
  ProcessMessages();
  EXPECT_EQ(Combo->GetItemIndex(), -1);
  // The texts "7", "75", "75%" and "75%5" each give one change. Becoming equal to an item on the
  // third does not count as a click.
  EXPECT_EQ(Events.size(), 4u) << "one change a character, no click";
  Combo->SetReadOnly(true);
  QTest::keyClicks(Line(), "9");
  ProcessMessages();
  EXPECT_EQ(Combo->GetText(), u"75%5");
  // "75%5" matches no item, so the index is -1 and Up lands on the first item.
  Key(Qt::Key_Up);
  EXPECT_EQ(Combo->GetText(), u"50%") << "a read-only box still picks";
}

TEST_F(FlatComboTest, ListHeightAndPlacement) {
  const Integer h = Combo->GetItemHeight();
  // The height is the smaller of the two counts, but at least one row, plus 4 pixels of border.
  // With h = 16 the four cases give 84, 52, 20 and 20.
  const struct {
    Integer DropDownCount, Items, Height;
  } cases[] = {{8, 5, 5 * h + 4}, {3, 5, 3 * h + 4}, {0, 5, h + 4}, {8, 0, h + 4}};
  for (const auto& c : cases) {
    Combo->GetItems()->Clear();
    for (Integer i = 0; i < c.Items; ++i) Combo->GetItems()->Add(IntToStr(i));
    Combo->SetDropDownCount(c.DropDownCount);
    EXPECT_EQ(Combo->GetListHeight(), c.Height) << c.DropDownCount << " " << c.Items;
  }
  // Near the bottom of the screen the list opens above the box, two pixels
  // higher than flush.
  Form->SetBounds(40, GetSystemMetrics(SM_CYSCREEN) - 80, 320, 220);
  ProcessMessages();
  Combo->SetDropDownCount(8);
  // The last case of the loop above leaves the list empty, so exactly eight items are present
  // here. Reordering the cases would change that.
  for (Integer i = 0; i < 8; ++i) Combo->GetItems()->Add(IntToStr(i));
  Focus();
  Key(Qt::Key_F4);
  ASSERT_TRUE(ListShown());
  EXPECT_TRUE(Combo->GetUpDropdown());
  TRect box, list;
  GetWindowRect(Combo->GetHandle(), &box);
  GetWindowRect(Combo->GetListHandle(), &list);
  EXPECT_EQ(list.Bottom, box.Top - 2);
}

TEST_F(FlatComboTest, DisabledBoxIsGreyAndDoesNotOpen) {
  Combo->SetEnabled(false);
  ProcessMessages();
  EXPECT_EQ(PixelOf(Combo, 0, 0), Sys(COLOR_BTNFACE));
  EXPECT_EQ(PixelOf(Combo, 2, 10), Sys(COLOR_WINDOW));
  Enter(Combo);
  EXPECT_EQ(PixelOf(Combo, 0, 10), Sys(COLOR_BTNFACE)) << "no hover look while disabled";
  // Opening from code is refused as well, without an error: the property simply stays false.
  Combo->SetDroppedDown(true);
  EXPECT_FALSE(Combo->GetDroppedDown());
}

// ---- the font combo box

struct FontComboTest : FormFixture {
  TKelFlatFontComboBox* Fonts = new TKelFlatFontComboBox(Form);
  Integer Clicks = 0;
  void SetUp() override {
    FormFixture::SetUp();
    Fonts->SetParent(Form);
    Fonts->SetBounds(10, 10, 150, 21);
    Fonts->SetOnClick([this](TObject*) { ++Clicks; });
    Show();
  }
};

TEST_F(FontComboTest, ListsTheFamiliesOnceSortedAndFallsBackToTheFirst) {
  TStrings* items = Fonts->GetItems();
  ASSERT_GT(items->GetCount(), 0);
  // The comparison is strict, so it proves the order and also that no two neighbours are equal.
  for (Integer i = 1; i < items->GetCount(); ++i)
    EXPECT_LT(AnsiCompareText(items->Get(i - 1), items->Get(i)), 0) << StringToUtf8(items->Get(i));
  EXPECT_TRUE(Fonts->GetReadOnly());
  EXPECT_EQ(Fonts->GetDropDownCount(), 12);
  // Filling the list must leave the width set in SetUp alone.
  EXPECT_EQ(Fonts->GetWidth(), 150);
  Fonts->SetText(u"No Such Family");
  Fonts->Reset();
  EXPECT_EQ(Fonts->GetItemIndex(), 0);
  EXPECT_EQ(Fonts->GetText(), items->Get(0));
  // With a single family installed this falls back to item 0, so the test does not read past the
  // end.
  const String second = items->Get(items->GetCount() > 1 ? 1 : 0);
  Fonts->SetText(second);
  Fonts->Reset();
  EXPECT_EQ(Fonts->GetText(), second) << "a listed family stays";
  EXPECT_EQ(Clicks, 0) << "refilling the list is no pick";
  // The same after loading from a form.
  Fonts->SetText(u"No Such Family");
  // BeginLoading and Loaded are called by hand to take the box through the same steps as a form
  // being read, and Loaded has to apply the same fallback as Reset.
  Fonts->BeginLoading();
  Fonts->Loaded();
  EXPECT_EQ(Fonts->GetText(), items->Get(0));
}

// The family names fontconfig's own lister reports ("A,B" lines hold a
// family's other names; a backslash escapes the next character).
std::set<QString> FontconfigFamilies(bool& Ran) {
  QProcess p;
  p.start(u"fc-list"_qs, {u":"_qs, u"family"_qs});
  // Ran is true only if the program started, ended within 20 seconds, did not crash and returned
  // 0. The caller skips the test otherwise.
  Ran = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  std::set<QString> names;
  QString name;
  bool escaped = false;
  for (const QChar ch : QString::fromUtf8(p.readAllStandardOutput())) {
    // The escape is handled before anything else, so an escaped comma becomes part of the name and
    // does not end it. For example, "A\-B,C" and a newline gives the names "A-B" and "C".
    if (escaped) {
      name += ch;
      escaped = false;
    } else if (ch == u'\\') {
      escaped = true;
    } else if (ch == u',' || ch == u'\n') {
      // The set drops repeats, since one family is reported for many font files, and the test
      // keeps empty names out.
      if (!name.isEmpty()) names.insert(name);
      name.clear();
    } else {
      name += ch;
    }
  }
  return names;
}

TEST_F(FontComboTest, ListsPlainFamilyNamesEvenWhenSeveralFoundriesSupplyOne) {
  bool ran = false;
  const std::set<QString> families = FontconfigFamilies(ran);
  if (!ran) GTEST_SKIP() << "fc-list (fontconfig) is not installed";
  // Qt offers fontconfig's generic names as families as well.
  std::set<QString> names = families;
  names.insert({u"Serif"_qs, u"Sans Serif"_qs, u"Monospace"_qs});
  TStrings* items = Fonts->GetItems();
  for (Integer i = 0; i < items->GetCount(); ++i) {
    const QString item = QString::fromStdU16String(items->Get(i));
    EXPECT_TRUE(names.count(item)) << "not a family name: " << item.toStdString();
    // IndexOf gives the first place of a name, so a repeated one would answer with an index
    // smaller than i.
    EXPECT_EQ(items->IndexOf(items->Get(i)), i) << "listed twice: " << item.toStdString();
  }
  // Picking a family that Qt knows from more than one foundry puts its
  // plain name into the box.
  QString shared;
  for (const QString& f : QFontDatabase::families())
    if (f.endsWith(u']') && f.contains(u" ["_qs)) {
      // Qt marks such a family as "Name [Foundry]". Cutting at the last " [" leaves the plain name
      // even if the name itself has brackets.
      shared = f.left(f.lastIndexOf(u" ["_qs));
      break;
    }
  if (shared.isEmpty()) GTEST_SKIP() << "no font family here comes from two foundries";
  const Integer at = items->IndexOf(shared.toStdU16String());
  ASSERT_GE(at, 0) << shared.toStdString();
  // One of the first five chosen opens on the first family.
  const Integer from = at > 5 ? at - 1 : 0;
  Fonts->SetItemIndex(from);
  Fonts->SetFocus();
  ProcessMessages();
  QLineEdit* line = qobject_cast<QLineEdit*>(Fonts->GetEditWidget());
  QTest::keyClick(line, Qt::Key_F4);
  ProcessMessages();
  for (Integer i = from; i < at; ++i) QTest::keyClick(line, Qt::Key_Down);
  QTest::keyClick(line, Qt::Key_Return);
  ProcessMessages();
  EXPECT_EQ(Fonts->GetText(), shared.toStdU16String());
  // Moving the mark with Down is no pick, so however many steps were needed there is one click.
  EXPECT_EQ(Clicks, 1);
}

TEST_F(FontComboTest, ScalableFamiliesCarryTheMarkInTheList) {
  TStrings* items = Fonts->GetItems();
  Integer scalable = -1;
  // The loop stops at the first scalable family, and -1 remains if there is none.
  for (Integer i = 0; i < items->GetCount() && scalable < 0; ++i)
    if (Fonts->GetFontFlags(i) & TKelFlatFontComboBox::ffScalable) scalable = i;
  ASSERT_GE(scalable, 0) << "fontconfig's fonts are outline fonts";
  TBitmap* mark = Fonts->GetTrueTypeBitmap();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetWidth(), 15);
  EXPECT_EQ(mark->GetHeight(), 12);
  EXPECT_GE(Fonts->GetItemHeight(), 13) << "an item holds the mark";
  // Opening with that family chosen marks it in the list and shows it in
  // view; Enter keeps it.
  Fonts->SetItemIndex(scalable);
  Fonts->SetFocus();
  ProcessMessages();
  QLineEdit* line = qobject_cast<QLineEdit*>(Fonts->GetEditWidget());
  QTest::keyClick(line, Qt::Key_F4);
  ProcessMessages();
  HWND list = Fonts->GetListHandle();
  ASSERT_TRUE(list && IsWindowVisible(list));
  // One of the first five families opens on the first.
  const Integer marked = scalable < 5 ? 0 : scalable;
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), marked);
  TRect item{};
  SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(scalable), reinterpret_cast<LPARAM>(&item));
  // An empty rectangle would mean the item is scrolled out of view, and the pixel read below would
  // then prove nothing.
  ASSERT_LT(item.Top, item.Bottom);
  // The mark's dark letter stands left in the item.
  const QImage* img = GetWindowImage(list);
  ASSERT_NE(img, nullptr);
  // The 12-pixel mark is centred in the item: for an item from 2 to 18 it starts at (20 - 12) / 2
  // = 4.
  const int top = (item.Top + item.Bottom - 12) / 2;
  // The mark starts one pixel inside the item, and the pixel read is its column 9, row 6, expected
  // to be dark blue.
  EXPECT_EQ(img->pixel(item.Left + 1 + 9, top + 6) & 0xFFFFFF, qRgb(0, 0, 0x80) & 0xFFFFFF);
  QTest::keyClick(line, Qt::Key_Return);
  ProcessMessages();
  // Enter takes the marked family, not the one chosen before opening. If the first scalable family
  // is item 2, the box ends on item 0.
  EXPECT_EQ(Fonts->GetItemIndex(), marked);
}

TEST_F(FontComboTest, OpeningWithOneOfTheFirstFiveChosenMarksTheFirstFamily) {
  TStrings* items = Fonts->GetItems();
  // The cases below go up to index 7, which needs eight families.
  if (items->GetCount() < 8) GTEST_SKIP() << "too few font families";
  QLineEdit* line = qobject_cast<QLineEdit*>(Fonts->GetEditWidget());
  // 4 and 5 are the two sides of the limit: up to 4 the list opens on the first family, from 5 on
  // it opens on the chosen one. No choice at all, -1, counts as the first group.
  const struct { Integer Chosen, Marked; } cases[] = {{-1, 0}, {0, 0}, {3, 0}, {4, 0}, {5, 5}, {7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Chosen);
    Fonts->SetItemIndex(c.Chosen);
    Fonts->SetFocus();
    ProcessMessages();
    QTest::keyClick(line, Qt::Key_F4);
    ProcessMessages();
    ASSERT_TRUE(Fonts->GetDroppedDown());
    EXPECT_EQ(SendMessage(Fonts->GetListHandle(), LB_GETCURSEL, 0, 0), c.Marked);
    // Enter takes the marked family.
    QTest::keyClick(line, Qt::Key_Return);
    // Enter has also closed the list, so the next case opens it afresh and gets a newly computed
    // mark.
    ProcessMessages();
    EXPECT_EQ(Fonts->GetText(), items->Get(c.Marked));
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
