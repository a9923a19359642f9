// The in-cell buttons under the mouse: a left press on a button draws it
// pressed and keeps it pressed through repaints until the release; a press
// beside the button or without the always-show option presses nothing.
// A handler that raises during such a press is reported, and the grid
// goes on.
#include <QTest>
#include <stdexcept>

#include "grid/interaction/InplaceEdit.h"
#include "platform/controls/Application.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QRgb Px(const QImage& I, Integer X, Integer Y) { return I.pixel(X, Y) & 0xFFFFFF; }
QRgb Rgb(TColor C) {
  const COLORREF v = ColorToRGB(C);
  return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) & 0xFFFFFF;
}

struct ButtonSheet : NavSheet {
  ButtonSheet() {
    GridAccess::ButtonWidth(*G) = 17;
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoAlwaysShowButton);
    G->SetOptions(o);
    NavCellAt(*G, 2, 2)->SetCellType(ctButton);  // a cell with its own object
    G->Columns(4)->SetCellType(ctSpinEdit);      // cells painted without one
    Focus(1, 1);
    G->Invalidate();
    Flush();
  }
  // The light (left) edge of a button face: silver raised, shadow pressed.
  QRgb LeftEdge(Integer R, Integer C, Integer Y, Integer FaceInset) {
    const TRect r = G->CellRect(R, C);
    return Px(Image(), r.Right - 17 + FaceInset, Y);
  }
  void Press(const QPoint& P) {
    QTest::mousePress(W(), Qt::LeftButton, Qt::NoModifier, P);
    Flush();
  }
  void Release(const QPoint& P) {
    QTest::mouseRelease(W(), Qt::LeftButton, Qt::NoModifier, P);
    Flush();
  }
};

TEST(CellButtonMouse, EllipsisButtonStaysPressedUntilTheRelease) {
  ButtonSheet s;
  const TRect r = s.G->CellRect(2, 2);
  const Integer midY = (r.Top + r.Bottom) / 2;
  ASSERT_EQ(s.LeftEdge(2, 2, midY, 2), Rgb(clSilver));
  s.Press(QPoint(r.Right - 8, midY));
  EXPECT_TRUE(s.G->GetCellButtonPress());
  EXPECT_EQ(s.LeftEdge(2, 2, midY, 2), Rgb(clBtnShadow));
  // A full repaint while it is held keeps it pressed.
  s.G->Invalidate();
  s.Flush();
  EXPECT_EQ(s.LeftEdge(2, 2, midY, 2), Rgb(clBtnShadow));
  s.Release(QPoint(r.Right - 8, midY));
  EXPECT_FALSE(s.G->GetCellButtonPress());
  EXPECT_EQ(s.LeftEdge(2, 2, midY, 2), Rgb(clSilver));
}

TEST(CellButtonMouse, SpinHalfUnderThePressIsPressed) {
  ButtonSheet s;
  const TRect r = s.G->CellRect(3, 4);
  const Integer upY = r.Top + 4, downY = r.Bottom - 4;
  for (const Boolean upper : {true, false}) {
    SCOPED_TRACE(upper ? "up" : "down");
    const QPoint p(r.Right - 8, upper ? upY : downY);
    s.Press(p);
    EXPECT_TRUE(s.G->GetCellButtonPress());
    EXPECT_EQ(s.G->GetCellPressUp(), upper);
    EXPECT_EQ(s.G->GetCellPressDown(), !upper);
    EXPECT_EQ(s.LeftEdge(3, 4, upY, 1), Rgb(upper ? clBtnShadow : clSilver));
    EXPECT_EQ(s.LeftEdge(3, 4, downY, 1), Rgb(upper ? clSilver : clBtnShadow));
    // Another spin cell of the column is not pressed with it.
    EXPECT_EQ(s.LeftEdge(5, 4, s.G->CellRect(5, 4).Top + 4, 1), Rgb(clSilver));
    s.Release(p);
    EXPECT_FALSE(s.G->GetCellButtonPress());
    EXPECT_EQ(s.LeftEdge(3, 4, upY, 1), Rgb(clSilver));
    EXPECT_EQ(s.LeftEdge(3, 4, downY, 1), Rgb(clSilver));
  }
}

TEST(CellButtonMouse, PressesThatHoldNoButton) {
  ButtonSheet s;
  const TRect r = s.G->CellRect(2, 2);
  const Integer midY = (r.Top + r.Bottom) / 2;
  // Beside the button, and with the right button.
  s.Press(QPoint(r.Right - 20, midY));
  EXPECT_FALSE(s.G->GetCellButtonPress());
  s.Release(QPoint(r.Right - 20, midY));
  QTest::mousePress(s.W(), Qt::RightButton, Qt::NoModifier, QPoint(r.Right - 8, midY));
  s.Flush();
  EXPECT_FALSE(s.G->GetCellButtonPress());
  QTest::mouseRelease(s.W(), Qt::RightButton, Qt::NoModifier, QPoint(r.Right - 8, midY));
  s.Flush();
  // Without the option the cell shows no button and the press is an ordinary one.
  TKelGridOptions o = s.G->GetOptions();
  o.Exclude(kgoAlwaysShowButton);
  s.G->SetOptions(o);
  s.Flush();
  s.Press(QPoint(r.Right - 8, midY));
  EXPECT_FALSE(s.G->GetCellButtonPress());
  s.Release(QPoint(r.Right - 8, midY));
  EXPECT_EQ(s.At(), std::make_pair(2, 2));
}

// With the editor always shown, a press on another cell's drop-down button
// opens the editor there, whose own button looks pressed until the release.
TEST(CellButtonMouse, TheOpenEditorsButtonIsHeldWithTheCells) {
  ButtonSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoAlwaysShowEditor);
  o.Include(kgoEditing);
  s.G->SetOptions(o);
  TCellInfo* combo = NavCellAt(*s.G, 3, 1);
  combo->SetCellType(ctCombo);
  combo->GetItems()->Add(u"one");
  combo->GetItems()->Add(u"two");
  const TRect r = s.G->CellRect(3, 1);
  const QPoint button(r.Right - 8, (r.Top + r.Bottom) / 2);
  s.Press(button);
  auto* editor = dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(s.G->GetInplaceEditor()));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(s.G->GetEditorMode());
  EXPECT_TRUE(s.G->GetCellButtonPress());
  EXPECT_TRUE(editor->GetPressed());
  s.Release(button);
  EXPECT_FALSE(editor->GetPressed());
}

// A read-only handler that raises is asked by the click and again by the
// spin button's step: the first raise is reported, the button is held as
// pressed, and the grid goes on working once the handler stops raising.
TEST(CellButtonMouse, AHandlerRaisingDuringAPressOnASpinButtonIsReported) {
  ButtonSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoEditing);
  s.G->SetOptions(o);
  NavCellAt(*s.G, 3, 4)->SetText(u"5");
  Boolean raising = true;
  s.G->SetOnGetReadOnly([&](TObject*, Integer, Integer, Boolean&) {
    if (raising) throw std::runtime_error("read-only rule failed");
  });
  std::vector<std::string> reported;
  Application->SetOnException([&](TObject*, const std::exception& E) { reported.push_back(E.what()); });
  const TRect r = s.G->CellRect(3, 4);
  const QPoint up(r.Right - 8, r.Top + 4);
  s.Press(up);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.front(), "read-only rule failed");
  EXPECT_TRUE(s.G->GetCellButtonPress());
  raising = false;
  s.Release(up);
  EXPECT_FALSE(s.G->GetCellButtonPress());
  s.Press(up);
  s.Release(up);
  Application->SetOnException(nullptr);
  EXPECT_EQ(s.G->GetCellText(3, 4), u"6");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
