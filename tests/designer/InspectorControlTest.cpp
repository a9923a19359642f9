// The property list driven as a person drives it: clicks on rows, typing
// and Enter in the in-place editor, the arrow keys, the drop-down list
// opened by its button and picked from, double-click stepping, the colour
// dialog, the splitter drag and the wheel; and its painting checked at
// marked pixels (bold values that are not the default, colour swatches,
// composite glyphs).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "designer/inspector/Inspector.h"
#include "designer/inspector/PopupListBox.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// ColorToRGB turns system colours such as clBtnFace into real ones first. The mask drops the alpha
// that qRgb sets, so the result compares equal to image pixels masked the same way.
QRgb RgbOf(TColor C) {
  const COLORREF v = ColorToRGB(C);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v)) & 0xFFFFFF;
}

// Eight rows of 16 pixels, 128 in all, in an inspector 300 high, so clicks can also land below the
// last row. TearDown runs before the members are destroyed, so the string lists handed over as raw
// pointers outlive the form.
struct InspectorControl : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TInspector* Insp = new TInspector(Form);
  std::unique_ptr<TStringList> Bd = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> Nine = std::make_unique<TStringList>();
  std::vector<Integer> Modified;
  // Captions passed to the composite-row handler, in order; the handler also flips the state.
  std::vector<String> Toggles;

  void SetUp() override {
    Bd->Add(u"bdDown");
    Bd->Add(u"bdUp");
    // Nine choices are one more than the drop-down list shows at once, so this row can test both
    // its height limit and its scrolling.
    for (int i = 1; i <= 9; ++i) Nine->Add(u"choice" + IntToStr(i));
    Form->SetBounds(100, 100, 260, 340);
    Insp->SetParent(Form);
    Insp->SetBounds(0, 0, 240, 300);
    // State is passed by reference: what the handler leaves in it becomes the row's state. A
    // handler that only recorded the caption would leave the row closed.
    Insp->SetOnClickSetsPropEvent([this](TObject*, Integer, const String& Caption, TSetsState& State) {
      Toggles.push_back(Caption);
      State = State == ssOpen ? ssClose : ssOpen;
    });
    Insp->BeginUpdate();
    Insp->ClearProperties();
    // Reading the value back converts the row's text, and that raises when the text does not fit
    // the kind, which refuses the commit. The item is recorded first, so a refused commit would be
    // listed too.
    Insp->SetOnModify([this](Integer Item) {
      Modified.push_back(Item);
      (void)Insp->GetPropValue(Item);
    });
    // After the caption come the value, the kind, the choice texts, the choice values, the edit
    // event, the default and the open state. The tests address rows by their position here, so a
    // new row belongs at the end.
    Insp->AddProperty(u"Caption", Variant(String(u"abc")), dtString, nullptr, {}, nullptr, Variant(String(u"abc")),
                      ssOpen);                                                                       // 0
    Insp->AddProperty(u"Color", Variant(255), dtColor, nullptr, {}, nullptr, Variant(255), ssOpen);  // 1
    // Texts and values pair up by position: 0 shows as bdDown and 1 as bdUp.
    Insp->AddProperty(u"Direction", Variant(0), dtEnum, Bd.get(), {Variant(0), Variant(1)}, nullptr, Variant(0),
                      ssOpen);  // 2
    Insp->AddProperty(u"Frame", Variant(String(u"(Frame)")), dtSets, nullptr, {}, nullptr, Variant(),
                      ssClose);                                                                       // 3
    Insp->AddProperty(u"Height", Variant(20), dtInteger, nullptr, {}, nullptr, Variant(20), ssOpen);  // 4
    // Without choice values the row's value is the choice text itself.
    Insp->AddProperty(u"Many", Variant(String(u"choice1")), dtEnum, Nine.get(), {}, nullptr,
                      Variant(String(u"choice1")), ssOpen);                                                // 5
    Insp->AddProperty(u"Visible", Variant(true), dtBoolean, nullptr, {}, nullptr, Variant(true), ssOpen);  // 6
    // Shows the same "20" as Height but has 64 as its default, so the painting test can compare
    // bold with regular on equal text.
    Insp->AddProperty(u"Width", Variant(20), dtInteger, nullptr, {}, nullptr, Variant(64), ssOpen);        // 7
    Insp->SetItemIndex(0);
    Insp->EndUpdate();
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  QWidget* W(TWinControl* C) { return GetWindowWidget(C->GetHandle()); }
  // Null if the editor's widget is not a QLineEdit. Keys have to go to this inner widget, not to
  // the inspector, to act as typing does.
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(Insp->GetEditor()->GetEditWidget()); }
  // The middle of a row in client coordinates. TopOff goes negative as the page scrolls:
  // unscrolled, row 4 gives 0 + 64 + 8 = 72.
  Integer RowY(Integer Row) { return Insp->GetTopOff() + Row * 16 + 8; }
  void Click(Integer X, Integer Y) {
    QTest::mouseClick(W(Insp), Qt::LeftButton, {}, QPoint(X, Y));
    ProcessMessages();
  }
  void Key(Qt::Key K) {
    QTest::keyClick(Line(), K);
    ProcessMessages();
  }
  // Clicks the centre of the 14 by 14 button. The button toggles, so a second call closes the list
  // again, and the tests use it for both.
  void OpenList() {
    QTest::mousePress(W(static_cast<TWinControl*>(Insp->GetComboPanel())), Qt::LeftButton, {}, QPoint(7, 7));
    QTest::mouseRelease(W(static_cast<TWinControl*>(Insp->GetComboPanel())), Qt::LeftButton, {}, QPoint(7, 7));
    ProcessMessages();
  }
  // Repaints before reading, so a change made just before the call is in the image. Without an
  // image it returns 0xDEAD, a colour that none of the checks expect.
  QRgb Px(Integer X, Integer Y) {
    Insp->Invalidate();
    ProcessMessages();
    const QImage* img = GetWindowImage(Insp->GetHandle());
    return img ? img->pixel(X, Y) & 0xFFFFFF : 0xDEAD;
  }
  // Pixels of the value text drawn in navy in a row's value column.
  int NavyPixels(Integer Row) {
    Insp->Invalidate();
    ProcessMessages();
    const QImage* img = GetWindowImage(Insp->GetHandle());
    int n = 0;
    const Integer top = Insp->GetTopOff() + Row * 16;
    // Skips the first and last pixel lines of the 16-pixel row, keeping the count to the 14 lines
    // the value occupies.
    for (int y = top + 1; y < top + 15; ++y)
      for (int x = Insp->GetSplitterPos() + 2; x < Insp->GetClientWidth(); ++x)
        if ((img->pixel(x, y) & 0xFFFFFF) == RgbOf(clNavy)) ++n;
    return n;
  }
};

TEST_F(InspectorControl, AClickMakesTheRowCurrentAndPlacesTheEditorOverItsValue) {
  Click(30, RowY(4));
  EXPECT_EQ(Insp->GetItemIndex(), 4);
  TEditex* e = Insp->GetEditor();
  EXPECT_TRUE(e->GetVisible());
  // The value column starts 2 pixels right of the splitter at 80. The editor sits one pixel inside
  // the row, top and bottom: 4 × 16 + 1 = 65, and 14 high.
  EXPECT_EQ(e->GetBoundsRect(), Bounds(82, 4 * 16 + 1, Insp->GetClientWidth() - 82, 14));
  EXPECT_EQ(e->GetText(), u"20");
  EXPECT_FALSE(Insp->GetComboPanel()->GetVisible());
  // Below the last row: the last row.
  Click(30, 290);
  EXPECT_EQ(Insp->GetItemIndex(), 7);
}

TEST_F(InspectorControl, TypingAndEnterCommitsAndEscapeUndoes) {
  Click(30, RowY(4));
  // With the old text selected, typing replaces it; otherwise the digits would be added to "20".
  Line()->selectAll();
  QTest::keyClicks(Line(), "35");
  ProcessMessages();
  EXPECT_TRUE(Insp->GetEditor()->GetModified());
  Key(Qt::Key_Return);
  EXPECT_EQ(Modified, (std::vector<Integer>{4}));
  EXPECT_EQ(Insp->GetPropValue(4), Variant(35));
  EXPECT_FALSE(Insp->GetEditor()->GetModified());

  // Escape goes back to the last committed text, 35, not to the 20 the row started with.
  QTest::keyClicks(Line(), "9");
  Key(Qt::Key_Escape);
  EXPECT_EQ(Insp->GetEditor()->GetText(), u"35");
  Key(Qt::Key_Down);  // nothing pending: no commit
  EXPECT_EQ(Modified, (std::vector<Integer>{4}));
  EXPECT_EQ(Insp->GetItemIndex(), 5);
}

TEST_F(InspectorControl, ArrowKeysStepRowsAndStopAtTheEnds) {
  Click(30, RowY(0));
  Key(Qt::Key_Up);
  EXPECT_EQ(Insp->GetItemIndex(), 0);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Insp->GetItemIndex(), 2);
  // Jumps straight to the last row, so the next Down has nowhere to go.
  Insp->SetItemIndex(7);
  Key(Qt::Key_Down);
  EXPECT_EQ(Insp->GetItemIndex(), 7);
  EXPECT_EQ(Insp->GetEditor()->GetText(), u"20");
}

TEST_F(InspectorControl, TheDropDownListsTheChoicesAndAPickCommits) {
  Click(30, RowY(6));
  ASSERT_TRUE(Insp->GetComboPanel()->GetVisible());
  // The button is flush with the right edge and has the editor's top and height: 6 × 16 + 1 = 97.
  EXPECT_EQ(Insp->GetComboPanel()->GetBoundsRect(), Bounds(Insp->GetClientWidth() - 14, 6 * 16 + 1, 14, 14));
  OpenList();
  TPopupListBox* l = Insp->GetListBox();
  ASSERT_TRUE(l->IsOpen());
  // The row was added without a choice list; a boolean supplies these two itself, False first.
  EXPECT_EQ(l->GetItems()->GetStrings(0), u"False");
  EXPECT_EQ(l->GetItems()->GetStrings(1), u"True");
  EXPECT_EQ(l->GetItemIndex(), 1);
  // Under the editor, as wide as the value column and one more.
  EXPECT_EQ(l->GetTop(), Insp->GetEditor()->ClientToScreen(TPoint{0, 14}).Y);
  EXPECT_EQ(l->GetWidth(), Insp->GetClientWidth() - 80 + 1);
  // (13 + 1) × 2 + 2 pixels high, both items whole.
  EXPECT_EQ(l->GetHeight(), 30);
  EXPECT_EQ(l->ItemRect(1).Bottom, 13 * 2);
  // The button again closes it without a commit.
  OpenList();
  EXPECT_FALSE(l->IsOpen());
  EXPECT_TRUE(Modified.empty());

  OpenList();
  ASSERT_TRUE(l->IsOpen());
  // y = 5 falls in the first item, which covers 0 to 12, so the pick is False while True was the
  // selected one.
  QTest::mouseMove(W(l), QPoint(10, 5));
  QTest::mouseClick(W(l), Qt::LeftButton, {}, QPoint(10, 5));
  ProcessMessages();
  EXPECT_FALSE(l->IsOpen());
  EXPECT_EQ(Modified, (std::vector<Integer>{6}));
  EXPECT_EQ(Insp->GetPropValue(6), Variant(false));
  EXPECT_EQ(Insp->GetEditor()->GetText(), u"False");
}

TEST_F(InspectorControl, TheListIsEightItemsHighAtMostAndColoursGetTallItems) {
  Insp->SetItemIndex(2);
  OpenList();
  TPopupListBox* l = Insp->GetListBox();
  EXPECT_EQ(l->GetCount(), 2);
  EXPECT_EQ(l->GetPropName(), u"Direction");
  EXPECT_EQ(l->GetItemIndex(), 0);
  OpenList();

  // Narrow the value column so the list takes its own width.
  Insp->SetSplitterPos(Insp->GetClientWidth() - 20);
  Insp->SetItemIndex(5);
  OpenList();
  ASSERT_EQ(l->GetCount(), 9);
  // (13 + 1) × 8 + 2 = 114 pixels high: eight whole items show and the
  // ninth, which would fit in part, does not.
  EXPECT_EQ(l->GetHeight(), 114);
  ASSERT_EQ(l->GetTopIndex(), 0);
  EXPECT_EQ(l->ItemRect(7).Bottom, 13 * 8);
  EXPECT_TRUE(l->ItemRect(8).IsEmpty());
  // y = 106 is still inside the 114-pixel list but below the eighth item, which ends at 104, so no
  // item is hit.
  EXPECT_EQ(l->ItemAtPos(TPoint{10, 13 * 8 + 2}, true), -1);
  TCanvas* c = Insp->GetCanvas();
  // The width is measured with the inspector's own font; another font left on the canvas would
  // give a different number.
  c->SetFont(*Insp->GetFont());
  EXPECT_EQ(l->GetWidth(), c->TextWidth(u"choice1") + 8 + 16);
  OpenList();

  Integer asked = 0;
  // The handler is asked once per opening. It is offered a height of 13 and leaves it alone, yet
  // colour items come out 18 high.
  Insp->SetOnEnumItemHeightWidth([&](TObject*, const String& Name, Integer& H, Integer& W) {
    ++asked;
    EXPECT_EQ(Name, u"Color");
    EXPECT_EQ(H, 13);
    W = 30;
  });
  Insp->SetItemIndex(1);
  OpenList();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(l->GetColorList());
  // As many items as the inspector's colour table has names, in the table's order, which puts
  // clRed at 10.
  EXPECT_EQ(l->GetCount(), 42);
  EXPECT_EQ(l->GetItemHeight(), 18);
  EXPECT_EQ(l->GetItemIndex(), 10);  // clRed
  EXPECT_EQ(l->GetHeight(), (18 + 1) * 8 + 2);
  // Item 10 is selected and only eight show, so the list may open scrolled; the checks count from
  // whatever item is on top.
  const Integer top = l->GetTopIndex();
  EXPECT_EQ(l->ItemRect(top + 7).Bottom - l->ItemRect(top).Top, 18 * 8);
  EXPECT_TRUE(l->ItemRect(top + 8).IsEmpty());
  OpenList();
}

TEST_F(InspectorControl, DoubleClickStepsChoicesTogglesBooleansAndAsksForAColour) {
  Insp->SetItemIndex(2);
  Insp->Edit1DblClick();
  EXPECT_EQ(Insp->GetItemValue(2), u"bdUp");
  Insp->Edit1DblClick();
  EXPECT_EQ(Insp->GetItemValue(2), u"bdDown");
  Insp->SetItemIndex(5);
  // Nine steps through nine choices wrap past the last one and end where they began.
  for (int i = 0; i < 9; ++i) Insp->Edit1DblClick();
  EXPECT_EQ(Insp->GetItemValue(5), u"choice1");
  Insp->SetItemIndex(6);
  Insp->Edit1DblClick();
  EXPECT_EQ(Insp->GetPropValue(6), Variant(false));
  // Each step is a commit of its own: two on Direction, nine on Many, one on Visible.
  EXPECT_EQ(Modified.size(), 2u + 9u + 1u);

  Insp->SetItemIndex(1);
  // Starts as a colour the row does not hold, so finding clRed here later proves the dialog was
  // offered the row's value.
  TColor offered = clNone;
  {
    // The hook answers in place of a real dialog for as long as the scope lives. Writing R.Color
    // and returning IDOK plays a user who picked that colour.
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind != mkColorDialog) return 0;
      offered = R.Color;
      R.Color = static_cast<TColor>(0x123456);
      return IDOK;
    });
    Insp->Edit1DblClick();
  }
  EXPECT_EQ(offered, clRed);
  // A colour without a name in the table is shown as six hexadecimal digits.
  EXPECT_EQ(Insp->GetItemValue(1), u"$123456");
  const size_t before = Modified.size();
  {
    // A cancelled dialog must neither commit nor change the text.
    TModalHookScope hook([](TModalRequest&) -> Integer { return IDCANCEL; });
    Insp->Edit1DblClick();
  }
  EXPECT_EQ(Modified.size(), before);
  EXPECT_EQ(Insp->GetItemValue(1), u"$123456");
}

TEST_F(InspectorControl, TheSplitterFollowsADragEvenPastTheRightEdgeInsideASunkenEdge) {
  EXPECT_NE(GetWindowLongPtr(Insp->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(GetWindowLongPtr(Insp->GetHandle(), GWL_STYLE) & WS_BORDER, 0);
  QWidget* w = W(Insp);
  // A press on the splitter also closes an open drop-down list.
  Click(30, RowY(6));
  OpenList();
  ASSERT_TRUE(Insp->GetListBox()->IsOpen());
  QTest::mouseMove(w, QPoint(80, 20));
  ProcessMessages();
  EXPECT_EQ(Insp->GetCursor(), crHSplit);
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(80, 20));
  ProcessMessages();
  EXPECT_FALSE(Insp->GetListBox()->IsOpen());
  EXPECT_TRUE(Modified.empty());
  // The drag moves the splitter from 80 to 120, and the editor keeps its 2-pixel gap at 122.
  QTest::mouseMove(w, QPoint(120, 20));
  ProcessMessages();
  EXPECT_EQ(Insp->GetSplitterPos(), 120);
  EXPECT_EQ(Insp->GetEditor()->GetLeft(), 122);
  // A position this far left is refused and the splitter stays where it last was, at 120.
  QTest::mouseMove(w, QPoint(5, 20));
  ProcessMessages();
  EXPECT_EQ(Insp->GetSplitterPos(), 120);
  const Integer past = Insp->GetClientWidth() + 30;
  QTest::mouseMove(w, QPoint(past, 20));
  ProcessMessages();
  EXPECT_EQ(Insp->GetSplitterPos(), past);
  // With the splitter beyond the client area no room is left for the editor; its width stops at 0
  // and does not go negative.
  EXPECT_EQ(Insp->GetEditor()->GetWidth(), 0);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(past, 20));
  // After the release, movement no longer drags, and away from the splitter the cursor is the
  // default one again.
  QTest::mouseMove(w, QPoint(40, 20));
  ProcessMessages();
  EXPECT_EQ(Insp->GetSplitterPos(), past);
  EXPECT_EQ(Insp->GetCursor(), crDefault);
}

TEST_F(InspectorControl, TheWheelScrollsByRowsAndARowMadeCurrentComesIntoView) {
  Insp->BeginUpdate();
  for (int i = 0; i < 40; ++i)
    Insp->AddProperty(u"Extra" + IntToStr(i), Variant(i), dtInteger, nullptr, {}, nullptr, Variant(i), ssOpen);
  Insp->EndUpdate();
  ProcessMessages();
  const Integer range = Insp->GetRang(sbVertical);
  // The 8 fixture rows and 40 extra ones make 48, or 768 pixels; the range is what does not fit in
  // the client area.
  EXPECT_EQ(range, 48 * 16 - Insp->GetClientHeight());
  Insp->SetFocus();
  QWidget* w = W(Insp);
  const QPoint global = w->mapToGlobal(QPoint(50, 50));
  // A delta of -120 is one wheel notch towards the user, which scrolls down one row of 16 pixels.
  QWheelEvent down(QPointF(50, 50), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &down);
  ProcessMessages();
  EXPECT_EQ(Insp->Position(sbVertical), 16);
  EXPECT_EQ(Insp->GetTopOff(), -16);
  // The editor moved with its row.
  EXPECT_EQ(Insp->GetEditor()->GetTop(), Insp->GetTopOff() + Insp->GetItemIndex() * 16 + 1);

  Insp->SetItemIndex(47);
  // Scrolls just far enough to bring the last row flush with the bottom edge, which here is also
  // the end of the range.
  EXPECT_EQ(Insp->Position(sbVertical), range);
  const Integer bottom = Insp->GetTopOff() + 48 * 16;
  EXPECT_EQ(bottom, Insp->GetClientHeight());
  // Above the view: the editor's top comes to the top edge.
  Insp->SetItemIndex(3);
  // The offset is -49, so the row's first pixel line is cut off. Row 3 still counts as the top
  // one, since 49 / 16 is 3.
  EXPECT_EQ(Insp->GetTopOff() + 3 * 16 + 1, 0);
  EXPECT_EQ(Insp->GetTopIndex(), 3);
  Insp->DoMouseWheelUp(0, TPoint{});
  // One notch up from 49 gives 33: wheel steps are relative and do not snap to row boundaries.
  EXPECT_EQ(Insp->Position(sbVertical), 3 * 16 + 1 - 16);
}

// Over the editor the wheel scrolls the page a line a notch, fractions of
// a notch added up, or the open drop-down list instead of the page.
TEST_F(InspectorControl, TheWheelOverTheEditorScrollsThePageOrItsOpenList) {
  Insp->BeginUpdate();
  for (int i = 0; i < 40; ++i)
    Insp->AddProperty(u"Extra" + IntToStr(i), Variant(i), dtInteger, nullptr, {}, nullptr, Variant(i), ssOpen);
  Insp->EndUpdate();
  ProcessMessages();
  // To the editor's window, where a turn the line edit leaves arrives.
  const auto turn = [this](int Delta) {
    QWidget* w = W(Insp->GetEditor());
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, Delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    ProcessMessages();
  };
  // Row 5 has nine choices, so its list can scroll by exactly one line.
  Click(30, RowY(5));
  OpenList();
  TPopupListBox* l = Insp->GetListBox();
  ASSERT_TRUE(l->IsOpen());
  const Integer top = l->GetTopIndex();
  turn(-120);
  EXPECT_EQ(l->GetTopIndex(), top + 1);
  EXPECT_EQ(Insp->Position(sbVertical), 0) << "the list scrolled, not the page";
  // Closes the list, so that the turns below reach the page.
  OpenList();
  ASSERT_FALSE(l->IsOpen());

  struct Case {
    std::vector<int> Deltas;
    Integer Lines;  // the page's lines scrolled after them, from the start
  };
  const Case cases[] = {
      {{-40, -40}, 0}, {{-40}, 1}, {{-60, -60, -120}, 3}, {{120}, 2}, {{30, 30, 30, 30, 240}, 0},
  };
  for (const Case& c : cases) {
    for (int d : c.Deltas) turn(d);
    EXPECT_EQ(Insp->Position(sbVertical), c.Lines * 16) << c.Lines;
  }
}

TEST_F(InspectorControl, ValuesOtherThanTheDefaultAreBoldAndColoursHaveASwatch) {
  // Rows 4 and 7 both show "20"; only row 7 differs from its default.
  Insp->SetItemIndex(0);
  const int regular = NavyPixels(4);
  const int bold = NavyPixels(7);
  EXPECT_GT(regular, 0);
  // Bold strokes cover more pixels, so the same text yields a higher navy count.
  EXPECT_GT(bold, regular);
  // Committing the default makes it regular again.
  Insp->SetItemIndex(7);
  Insp->SetItemValue(u"64");
  Insp->SetPropValue(7, Variant(20));
  // Value and default are now both 20, as on row 4, so the two counts must match exactly.
  Insp->GetProp(7)->SetDefaultVal(Variant(20));
  Insp->SetItemIndex(0);
  EXPECT_EQ(NavyPixels(7), regular);

  // The swatch of the colour row: red inside a black frame.
  const Integer top = 1 * 16;
  // The swatch begins at x = 82, where the value column does: that pixel belongs to the frame, and
  // 5 further in is the fill.
  EXPECT_EQ(Px(82 + 5, top + 6), RgbOf(clRed));
  EXPECT_EQ(Px(82, top + 6), RgbOf(clBlack));
  Insp->SetPropValue(1, Variant(static_cast<Integer>(clBlue)));
  EXPECT_EQ(Px(82 + 5, top + 6), RgbOf(clBlue));
}

TEST_F(InspectorControl, CompositeRowsShowTheirGlyphAndAClickOnItToggles) {
  const Integer top = 3 * 16;
  // The glyph starts 3 pixels in from the row's left and top. This point is on the plus's upright
  // but above its crossbar, so it tells a plus from a minus.
  const QRgb closedCentreBar = Px(3 + 4, top + 3 + 3);  // the plus's upright
  EXPECT_EQ(closedCentreBar, 0x000000u);
  Click(7, top + 6);
  EXPECT_EQ(Toggles, (std::vector<String>{u"Frame"}));
  EXPECT_EQ(Insp->GetProp(3)->GetState(), ssOpen);
  EXPECT_EQ(Px(3 + 4, top + 3 + 3), 0xFFFFFFu);  // a minus has no upright
  // The editor is read-only on a button-face background.
  EXPECT_TRUE(Insp->GetEditor()->GetReadOnly());
  EXPECT_EQ(Insp->GetEditor()->GetColor(), clBtnFace);
  // A double-click beside the glyph toggles once more.
  QTest::mouseDClick(W(Insp), Qt::LeftButton, {}, QPoint(40, top + 6), 2000);
  ProcessMessages();
  // The two presses of a double-click toggle the row once, not twice.
  EXPECT_EQ(Toggles.size(), 2u);
  EXPECT_EQ(Insp->GetProp(3)->GetState(), ssClose);
}

TEST_F(InspectorControl, EditorRowsRunTheirEventAndBothButtonsShareOnePlace) {
  Integer edited = 0;
  // A non-null marker that is never dereferenced; only a handler call that passes null can make
  // the later check hold.
  TObject* sender = reinterpret_cast<TObject*>(1);
  Insp->AddProperty(
      u"Font", Variant(String(u"(TFont)")), dtHasEditor, nullptr, {},
      [&](TObject* S) {
        ++edited;
        sender = S;
      },
      Variant(String()), ssOpen);
  // Two kinds on one row: the text can be typed, as for a colour, and the row has an edit event as
  // well. It becomes row 9, after Font at 8.
  Insp->AddProperty(
      u"Shade", Variant(255), TDataTypes{dtColor, dtHasEditor}, nullptr, {}, [&](TObject*) { ++edited; }, Variant(255),
      ssOpen);
  Insp->SetItemIndex(8);
  EXPECT_TRUE(Insp->GetEditor()->GetReadOnly());
  EXPECT_TRUE(Insp->GetEditPanel()->GetVisible());
  // On a row with only an editor, Enter runs the row's event and commits nothing.
  Key(Qt::Key_Return);
  EXPECT_EQ(edited, 1);
  EXPECT_EQ(sender, nullptr);
  EXPECT_TRUE(Modified.empty());

  Insp->SetItemIndex(9);
  EXPECT_FALSE(Insp->GetEditor()->GetReadOnly());
  EXPECT_TRUE(Insp->GetEditPanel()->GetVisible());
  EXPECT_TRUE(Insp->GetComboPanel()->GetVisible());
  EXPECT_EQ(Insp->GetEditPanel()->GetBoundsRect(), Insp->GetComboPanel()->GetBoundsRect());
  // The editor gives up 30 pixels when both buttons are present, although they lie on top of each
  // other.
  EXPECT_EQ(Insp->GetEditor()->GetWidth(), Insp->GetClientWidth() - 82 - 30);
  // The drop-down button lies on top: a click there opens the list.
  auto* combo = static_cast<TWinControl*>(Insp->GetComboPanel());
  EXPECT_EQ(Insp->ControlAtPos(TPoint{combo->GetLeft() + 7, combo->GetTop() + 7}, false, true), combo);
  OpenList();
  EXPECT_TRUE(Insp->GetListBox()->IsOpen());
  EXPECT_EQ(edited, 1);
}

TEST_F(InspectorControl, LosingActivationCommitsAPendingEdit) {
  Click(30, RowY(4));
  Line()->selectAll();
  QTest::keyClicks(Line(), "77");
  // Sends the deactivation message directly, so the test does not depend on a second window taking
  // the focus.
  Insp->Perform(CM_DEACTIVATE, 0, 0);
  EXPECT_EQ(Modified, (std::vector<Integer>{4}));
  EXPECT_EQ(Insp->GetPropValue(4), Variant(77));
}

// The paint box draws nothing of its own: what is on it is what its
// OnPaint handler drew, on every paint, with the box as Sender.
TEST(InspectorPaintBox, ShowsWhatItsOnPaintDraws) {
  TForm form(nullptr);
  form.SetBounds(100, 100, 120, 120);
  // Owned by the form, which frees it when the test ends.
  auto* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(10, 10, 40, 30);
  std::vector<TObject*> senders;
  box->SetOnPaint([&](TObject* Sender) {
    senders.push_back(Sender);
    TCanvas* c = box->GetCanvas();
    c->GetBrush()->SetColor(clRed);
    // Fills only the left half of the 40-pixel box, so one pixel inside and one outside show that
    // nothing else painted red.
    c->FillRect(TRect{0, 0, 20, 30});
  });
  form.Show();
  box->Invalidate();
  ProcessMessages();
  ASSERT_FALSE(senders.empty());
  EXPECT_EQ(senders.back(), box);
  const QImage* img = GetWindowImage(box->GetHandle());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->pixel(5, 15) & 0xFFFFFF, RgbOf(clRed));
  EXPECT_NE(img->pixel(30, 15) & 0xFFFFFF, RgbOf(clRed));
  const size_t before = senders.size();
  box->Invalidate();
  ProcessMessages();
  // Asks for more paints rather than exactly one, since the window system may add its own.
  EXPECT_GT(senders.size(), before);
}

TEST(InspectorFirstShowing, TheButtonOfTheCurrentRowMovesInsideWhenTheFirstShowingAddsTheScrollBar) {
  // Rows added before the window is shown: the scroll bar comes with the
  // first showing and takes room from the client area.
  TForm form(nullptr);
  form.SetBounds(100, 100, 260, 200);
  auto* insp = new TInspector(&form);
  insp->SetParent(&form);
  insp->SetBounds(0, 0, 240, 160);
  auto choices = std::make_unique<TStringList>();
  choices->Add(u"a");
  choices->Add(u"b");
  insp->BeginUpdate();
  // 30 rows of 16 pixels need 480, three times the inspector's height of 160, which forces the
  // scroll bar.
  for (int i = 0; i < 30; ++i)
    insp->AddProperty(u"Row" + IntToStr(i), Variant(String(u"a")), dtEnum, choices.get(), {}, nullptr,
                      Variant(String(u"a")), ssOpen);
  // The row becomes current before the window is shown, so its button is first placed without the
  // scroll bar and has to be moved later.
  insp->SetItemIndex(0);
  insp->EndUpdate();
  form.Show();
  ProcessMessages();
  ASSERT_LT(insp->GetClientWidth(), 240) << "the scroll bar is shown";
  TControl* button = insp->GetComboPanel();
  ASSERT_TRUE(button->GetVisible());
  EXPECT_EQ(button->GetLeft(), insp->GetClientWidth() - 14);
  // The editor stops one pixel short of the 14-pixel button, hence 15 from the right edge.
  EXPECT_EQ(insp->GetEditor()->GetLeft() + insp->GetEditor()->GetWidth(), insp->GetClientWidth() - 15);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
