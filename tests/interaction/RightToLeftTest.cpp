// A grid laid out right to left: the in-cell buttons and the editors'
// buttons stand at the cell's left edge and answer the mouse there, the
// editor's text takes the other side and mirrors its alignment, the
// pop-up list reads right to left, the scroll bar moves to the left; back
// to left to right, everything returns.
#include <QTest>

#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PopupList.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/Input.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct MirroredSheet : NavSheet {
  MirroredSheet() {
    GridAccess::ButtonWidth(*G) = 17;
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    TCellInfo* combo = NavCellAt(*G, 2, 1);
    combo->SetCellType(ctCombo);
    for (const char16_t* s : {u"Apple", u"Banana", u"Cherry"}) combo->GetItems()->Add(s);
    combo->SetText(u"Banana");
    TCellInfo* spin = NavCellAt(*G, 2, 2);
    spin->SetCellType(ctSpinEdit);
    spin->SetValueType(vtInteger);
    spin->SetIncrement(1);
    spin->SetText(u"5");
    G->SetBiDiMode(bdRightToLeft);
    Flush();
  }
  template <class T>
  T* Editor() {
    return dynamic_cast<T*>(static_cast<TObject*>(G->GetInplaceEditor()));
  }
  QWidget* EdW() { return GetWindowWidget(Editor<TInplaceEditor>()->GetHandle()); }
  String Text(Integer R, Integer C) { return PeekCellAt(*G, R, C)->GetText(); }
};

TEST(RightToLeft, CellButtonsStandAtTheLeftEdgeAndAnswerThere) {
  MirroredSheet s;
  const TRect r = s.G->CellRect(2, 1);
  EXPECT_EQ(s.G->CellButtonRect(r), (TRect{r.Left, r.Top + 1, r.Left + 17, r.Bottom}));
  EXPECT_EQ(s.G->CellSpinButtonRect(r), (TRect{r.Left, r.Top + 1, r.Left + 17, r.Bottom}));
  EXPECT_TRUE(s.G->OverCellButton(r, TPoint{r.Left + 4, r.Top + 5}));
  EXPECT_FALSE(s.G->OverCellButton(r, TPoint{r.Right - 4, r.Top + 5}));
  EXPECT_NE(GetWindowLongPtr(s.G->GetHandle(), GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR, 0)
      << "the grid's scroll bar stands on the left";

  // The button drawn in the cell: its face at the left, the text's ground
  // at the right.
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoAlwaysShowButton);
  s.G->SetOptions(o);
  s.Flush();
  const QImage img = s.Image();
  const QRgb face = img.pixel(r.Left + 8, r.Top + 4);
  EXPECT_NE(face, img.pixel(r.Right - 8, r.Top + 4)) << "button face and cell ground differ";

  // A click on the left of the cell is a click on its button: the list drops.
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 8, (r.Top + r.Bottom) / 2));
  s.Flush();
  ASSERT_NE(s.G->GetPickList(2, 1), nullptr);
  EXPECT_TRUE(s.G->GetPickList(2, 1)->IsPoppedUp());
  EXPECT_NE(GetWindowLongPtr(s.G->GetPickList(2, 1)->GetHandle(), GWL_EXSTYLE) & WS_EX_RTLREADING, 0)
      << "the pop-up list reads right to left";
}

TEST(RightToLeft, EditorsPutTheirButtonLeftAndMirrorTheirAlignment) {
  MirroredSheet s;
  s.Focus(2, 1);
  s.Key(Qt::Key_F2);
  auto* list = s.Editor<TInplaceEditorList>();
  ASSERT_NE(list, nullptr);
  const Integer h = list->GetHeight();
  EXPECT_EQ(list->ButtonRect(), (TRect{0, 0, 17, h}));
  EXPECT_EQ(list->GetEditWidget()->geometry().left(), 17) << "the text keeps clear of the button";
  EXPECT_NE(GetWindowLongPtr(list->GetHandle(), GWL_STYLE) & ES_RIGHT, 0)
      << "a left-aligned cell's text starts at the right";
  QTest::mousePress(s.EdW(), Qt::LeftButton, Qt::NoModifier, QPoint(8, h / 2));
  s.Flush();
  EXPECT_TRUE(list->GetListVisible()) << "a press on the left button drops the list";
  QTest::keyClick(s.EdW(), Qt::Key_Escape);
  s.Flush();
  s.Key(Qt::Key_Escape);

  s.Focus(2, 2);
  s.Key(Qt::Key_F2);
  auto* spin = s.Editor<TInplaceSpinEditor>();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->ButtonRect(), (TRect{0, 0, 17, spin->GetHeight()}));
  QTest::mouseClick(s.EdW(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 3));
  s.Flush();
  EXPECT_EQ(s.Text(2, 2), u"6") << "the upper half of the left button steps up";
  s.Key(Qt::Key_Escape);

  // Back to left to right: the buttons return to the right edge.
  s.G->SetBiDiMode(bdLeftToRight);
  s.Flush();
  const TRect r = s.G->CellRect(2, 1);
  EXPECT_EQ(s.G->CellButtonRect(r).Right, r.Right);
  EXPECT_EQ(GetWindowLongPtr(s.G->GetHandle(), GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR, 0);
  s.Focus(2, 2);
  s.Key(Qt::Key_F2);
  spin = s.Editor<TInplaceSpinEditor>();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->ButtonRect().Right, spin->GetWidth());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
