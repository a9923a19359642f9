// Double clicks on the grid body are the ones Qt reports: its double-click
// event (what QTest::mouseDClick sends a widget, and what a mouse gives
// within the desktop's interval) opens the focus cell's editor and fires
// OnDblClick; two clicks on their own stay two clicks however close. A
// double click on an open editor's text reaches the editor: a combo cell
// steps to its next item, or the grid's OnDblClick fires; one on the
// drop-down button does neither. When the grid's press opened the editor
// under the pointer, the second press lands on the editor as a plain press;
// within the interval it is still the second half of a double click. A
// cell that opens no editor takes each click of a double click: a focused
// check box toggles twice, back to where it was.
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QWindow>

#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/MemoEditor.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct DoubleClickSheet : NavSheet {
  DoubleClickSheet() {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    G->Cells(3, 2)->SetText(u"text");
    G->SetOnDblClick([this](TObject*) { ++DblClicks; });
    Focus(0, 0);
  }
  // Whether the text editor is up over the sheet.
  bool EditorShown() {
    auto* editor = static_cast<TInplaceEditor*>(G->GetInplaceEditor());
    return G->GetEditorMode() && editor != nullptr && editor->GetEditWidget() != nullptr &&
           editor->GetEditWidget()->isVisible();
  }
  // A mouse event with its own time stamp, sent to the grid's widget (or
  // to Target, At in its coordinates).
  void Send(QEvent::Type Type, QPoint At, ulong Time, QWidget* Target = nullptr) {
    if (Target == nullptr) Target = W();
    const QPointF local(At), global(Target->mapToGlobal(At));
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(Type, local, local, global, Qt::LeftButton, held, Qt::NoModifier);
    e.setTimestamp(Time);
    QCoreApplication::sendEvent(Target, &e);
    Flush();
  }
  // The grid's point At in its top-level window, where the platform's
  // input arrives.
  QWindow* Window() { return W()->window()->windowHandle(); }
  QPoint InWindow(QPoint At) { return Window()->mapFromGlobal(W()->mapToGlobal(At)); }
  int DblClicks = 0;
};

TEST(DoubleClickTest, QtsDoubleClickEventOpensTheEditor) {
  DoubleClickSheet s;
  s.Click(3, 2);
  EXPECT_FALSE(s.EditorShown()) << "one click only moves the focus";
  QTest::mouseDClick(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 2));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 2));
  s.Flush();
  EXPECT_EQ(s.DblClicks, 1);
  EXPECT_TRUE(s.EditorShown());
  EXPECT_EQ(s.At(), std::make_pair(3, 2));
}

TEST(DoubleClickTest, TwoClicksAMillisecondApartAreTwoClicks) {
  DoubleClickSheet s;
  // The first click moves the focus, the second opens the editor on its
  // release, as any second click on the focus cell does.
  const QPoint at = s.Center(3, 2);
  for (ulong t : {5000ul, 5001ul}) {
    s.Send(QEvent::MouseButtonPress, at, t);
    s.Send(QEvent::MouseButtonRelease, at, t);
  }
  EXPECT_EQ(s.DblClicks, 0);
  EXPECT_TRUE(s.EditorShown());
}

// Through the window system, as a mouse gives them: Qt decides by the
// desktop's double-click interval.
TEST(DoubleClickTest, AMouseDoublesClicksWithinTheDesktopsInterval) {
  QStyleHints* hints = QGuiApplication::styleHints();
  const int interval = hints->mouseDoubleClickInterval();
  struct TRestore {
    QStyleHints* H;
    int I;
    ~TRestore() { H->setMouseDoubleClickInterval(I); }
  } restore{hints, interval};

  DoubleClickSheet s;
  QTest::mouseDClick(s.Window(), Qt::LeftButton, Qt::NoModifier, s.InWindow(s.Center(3, 2)));
  s.Flush();
  EXPECT_EQ(s.DblClicks, 1);
  EXPECT_TRUE(s.EditorShown());
  EXPECT_EQ(s.At(), std::make_pair(3, 2));

  // QTest's clicks come a little over 500 ms apart.
  for (const auto& [ms, doubles] : {std::pair{1000, 1}, std::pair{400, 0}}) {
    hints->setMouseDoubleClickInterval(ms);
    s.Key(Qt::Key_Escape);
    s.Focus(0, 0);
    s.DblClicks = 0;
    const QPoint at = s.InWindow(s.Center(5, 1));
    QTest::mouseClick(s.Window(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseClick(s.Window(), Qt::LeftButton, Qt::NoModifier, at);
    s.Flush();
    EXPECT_EQ(s.DblClicks, doubles) << "interval " << ms << " ms";
  }
}

TEST(DoubleClickTest, ASecondPressOnTheEditorTheFirstOpenedCompletesADoubleClick) {
  struct Case {
    const char* Name;
    TCellType Type;
    ulong Gap;
    int Doubles;
  };
  const Case cases[] = {{"text, soon", ctEdit, 100, 1},
                        {"text, late", ctEdit, 3000, 0},
                        {"memo, soon", ctMemo, 100, 1},
                        {"memo, late", ctMemo, 3000, 0}};
  for (const Case& c : cases) {
    DoubleClickSheet s;
    TKelGridOptions o = s.G->GetOptions();
    o.Include(kgoAlwaysShowEditor);
    s.G->SetOptions(o);
    s.G->Cells(3, 2)->SetCellType(c.Type);
    const QPoint at = s.Center(3, 2);
    s.Send(QEvent::MouseButtonPress, at, 5000);
    s.Send(QEvent::MouseButtonRelease, at, 5000);
    ASSERT_TRUE(s.G->GetEditorMode()) << c.Name << ": the press opened the editor";
    QWidget* target = nullptr;
    if (c.Type == ctMemo) {
      auto* text = qobject_cast<QPlainTextEdit*>(TInplaceMemo::Of(*s.G)->GetEditWidget());
      ASSERT_NE(text, nullptr) << c.Name;
      target = text->viewport();
    } else {
      target = static_cast<TInplaceEditor*>(s.G->GetInplaceEditor())->GetEditWidget();
    }
    ASSERT_NE(target, nullptr) << c.Name;
    const QPoint inside = target->mapFromGlobal(s.W()->mapToGlobal(at));
    s.Send(QEvent::MouseButtonPress, inside, 5000 + c.Gap, target);
    s.Send(QEvent::MouseButtonRelease, inside, 5000 + c.Gap, target);
    EXPECT_EQ(s.DblClicks, c.Doubles) << c.Name;
    // The stamp is used once: a third press is no double click.
    s.Send(QEvent::MouseButtonPress, inside, 5000 + c.Gap + 10, target);
    s.Send(QEvent::MouseButtonRelease, inside, 5000 + c.Gap + 10, target);
    EXPECT_EQ(s.DblClicks, c.Doubles) << c.Name;
  }
}

TEST(DoubleClickTest, ADoubleClickOnTheEditorsTextReachesTheEditorAndTheGrid) {
  DoubleClickSheet s;
  TCellInfo* combo = s.G->Cells(4, 1);
  combo->SetCellType(ctCombo);
  for (const char16_t* item : {u"one", u"two", u"three"}) combo->GetItems()->Add(item);
  combo->SetText(u"three");
  s.Focus(4, 1);
  s.Key(Qt::Key_F2);
  ASSERT_TRUE(s.EditorShown());
  const TRect r = s.G->CellEditRect(1, 4);
  const QPoint text = s.InWindow(QPoint(r.Left + 8, (r.Top + r.Bottom) / 2));
  const QPoint button = s.InWindow(QPoint(r.Right - 5, (r.Top + r.Bottom) / 2));
  auto dclick = [&](QPoint At) {
    QTest::mouseDClick(s.Window(), Qt::LeftButton, Qt::NoModifier, At);
    s.Flush();
  };
  // Without an OnDblClick handler the text steps through the items, round
  // to the first.
  s.G->SetOnDblClick(nullptr);
  dclick(text);
  EXPECT_EQ(combo->GetText(), u"one");
  dclick(text);
  EXPECT_EQ(combo->GetText(), u"two");
  dclick(button);
  EXPECT_EQ(combo->GetText(), u"two") << "the button is not the text";
  // With a handler the double click is the grid's.
  s.G->SetOnDblClick([&](TObject*) { ++s.DblClicks; });
  if (!s.EditorShown()) s.Key(Qt::Key_F2);
  dclick(text);
  EXPECT_EQ(s.DblClicks, 1);
  EXPECT_EQ(combo->GetText(), u"two");
}

TEST(DoubleClickTest, EachClickOfADoubleClickTogglesAFocusedCheckBox) {
  DoubleClickSheet s;
  TCellInfo* box = s.G->Cells(4, 1);
  box->SetCellType(ctCheckBox);
  s.Focus(4, 1);
  const QPoint at = s.Center(4, 1);
  s.Send(QEvent::MouseButtonPress, at, 1000);
  s.Send(QEvent::MouseButtonRelease, at, 1010);
  EXPECT_TRUE(box->GetChecked()) << "the first click";
  s.Send(QEvent::MouseButtonDblClick, at, 1100);
  s.Send(QEvent::MouseButtonRelease, at, 1110);
  EXPECT_FALSE(box->GetChecked()) << "the second click";
  EXPECT_EQ(s.DblClicks, 1);
  EXPECT_FALSE(s.G->GetEditorMode());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
