// The in-cell buttons' three looks (normal, hot under the pointer, pressed)
// and what their release does: the ellipsis button and a combo cell
// without items fire OnButtonClick, only when released over the button of
// a cell that may be edited.
#include <QTest>

#include "grid/interaction/InplaceEdit.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QRgb Px(const QImage& I, Integer X, Integer Y) { return I.pixel(X, Y) & 0xFFFFFF; }
QRgb Rgb(TColor C) {
  const COLORREF v = ColorToRGB(C);
  return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) & 0xFFFFFF;
}

// Paints each kind in a 100 x 22 cell and reads its face: the fill one
// pixel inside the face's corner and the light (left) edge.
TEST(CellButtonLooks, NormalHotAndPressedForEachKind) {
  TKelGrid g;
  GridAccess::ButtonWidth(g) = 17;
  TBitmap bmp;
  const TRect cell{0, 0, 100, 22};
  bmp.SetSize(cell.Right, cell.Bottom);
  enum TKind { DropDown, Ellipsis, SpinUp, SpinDown };
  struct Look {
    Boolean Pressed, Hot;
    TColor Fill, Edge;
  };
  const Look looks[] = {{false, false, clBtnFace, clSilver},
                        {false, true, clBtnHighlight, clSilver},
                        {true, false, clBtnFace, clBtnShadow},
                        // Held under the pointer it is simply pressed.
                        {true, true, clBtnFace, clBtnShadow}};
  for (const TKind kind : {DropDown, Ellipsis, SpinUp, SpinDown}) {
    for (const Look& l : looks) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " pressed " << l.Pressed << " hot " << l.Hot);
      TCanvas* c = bmp.GetCanvas();
      c->GetBrush()->SetColor(clWhite);
      c->FillRect(cell);
      Integer faceLeft = 85, faceTop = 2;
      switch (kind) {
        case DropDown: g.PaintButton(c, cell, esPickList, l.Pressed, l.Hot); break;
        case Ellipsis: g.PaintButton(c, cell, esEllipsis, l.Pressed, l.Hot); break;
        case SpinUp:
          g.PaintSpinButton(c, cell, l.Pressed, false, l.Hot, false);
          faceLeft = 84;
          break;
        case SpinDown:
          g.PaintSpinButton(c, cell, false, l.Pressed, false, l.Hot);
          faceLeft = 84;
          faceTop = 12;
          break;
      }
      const QImage img = bmp.GetImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(Px(img, faceLeft + 1, faceTop + 1), Rgb(l.Fill));
      EXPECT_EQ(Px(img, faceLeft, faceTop + 3), Rgb(l.Edge));
      if (kind == SpinUp || kind == SpinDown) {
        // The other half keeps the normal look.
        const Integer otherTop = kind == SpinUp ? 12 : 2;
        EXPECT_EQ(Px(img, faceLeft + 1, otherTop + 1), Rgb(clBtnFace));
        EXPECT_EQ(Px(img, faceLeft, otherTop + 3), Rgb(clSilver));
      }
    }
  }
}

struct ButtonSheet : NavSheet {
  ButtonSheet() {
    GridAccess::ButtonWidth(*G) = 17;
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoAlwaysShowButton);
    o.Include(kgoEditing);
    G->SetOptions(o);
    NavCellAt(*G, 2, 2)->SetCellType(ctButton);
    NavCellAt(*G, 3, 2)->SetCellType(ctCombo);  // no items
    G->Columns(4)->SetCellType(ctSpinEdit);
    G->SetOnButtonClick([this](TObject*, Integer R, Integer C) { Clicks.push_back({R, C}); });
    Focus(1, 1);
    G->Invalidate();
    Flush();
  }
  QPoint OnButton(Integer R, Integer C, Integer DY = 0) {
    const TRect r = G->CellRect(R, C);
    return QPoint(r.Right - 8, (r.Top + r.Bottom) / 2 + DY);
  }
  QRgb Face(Integer R, Integer C, Integer Y) { return Px(Image(), G->CellRect(R, C).Right - 13, Y); }
  void Move(const QPoint& P) {
    QTest::mouseMove(W(), P);
    Flush();
  }
  std::vector<std::pair<Integer, Integer>> Clicks;
};

TEST(CellButtonMouse, ButtonUnderThePointerLooksHot) {
  ButtonSheet s;
  const TRect r = s.G->CellRect(2, 2);
  const Integer faceY = r.Top + 3;
  ASSERT_EQ(s.Face(2, 2, faceY), Rgb(clBtnFace));
  s.Move(s.OnButton(2, 2));
  EXPECT_EQ(s.G->GetHotButtonCell(), (TRowCol{2, 2}));
  EXPECT_EQ(s.Face(2, 2, faceY), Rgb(clBtnHighlight));
  // On the spin button only the half under the pointer lights up.
  const TRect sr = s.G->CellRect(4, 4);
  s.Move(QPoint(sr.Right - 8, sr.Bottom - 4));
  EXPECT_EQ(s.Face(2, 2, faceY), Rgb(clBtnFace));
  EXPECT_EQ(s.G->GetHotButtonCell(), (TRowCol{4, 4}));
  EXPECT_FALSE(s.G->GetHotButtonUp());
  EXPECT_EQ(Px(s.Image(), sr.Right - 15, sr.Bottom - 8), Rgb(clBtnHighlight));
  EXPECT_EQ(Px(s.Image(), sr.Right - 15, sr.Top + 3), Rgb(clBtnFace));
  // Beside the button nothing is hot.
  s.Move(QPoint(sr.Left + 5, sr.Top + 5));
  EXPECT_EQ(s.G->GetHotButtonCell(), (TRowCol{-1, -1}));
  EXPECT_EQ(Px(s.Image(), sr.Right - 15, sr.Bottom - 8), Rgb(clBtnFace));
}

TEST(CellButtonMouse, ReleaseOverTheButtonFiresButtonClick) {
  ButtonSheet s;
  for (const auto& [row, col] : {std::pair{2, 2}, std::pair{3, 2}}) {
    SCOPED_TRACE(row);
    s.Clicks.clear();
    QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.OnButton(row, col));
    s.Flush();
    EXPECT_TRUE(s.Clicks.empty()) << "the press alone clicks nothing";
    QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.OnButton(row, col));
    s.Flush();
    ASSERT_EQ(s.Clicks.size(), 1u);
    EXPECT_EQ(s.Clicks[0], std::make_pair(row, col));
  }
  // Released beside the button: no click.
  s.Clicks.clear();
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.OnButton(2, 2));
  s.Flush();
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(2, 1));
  s.Flush();
  EXPECT_TRUE(s.Clicks.empty());
  // A read-only cell's button does nothing.
  NavCellAt(*s.G, 2, 2)->SetReadOnly(true);
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, s.OnButton(2, 2));
  s.Flush();
  EXPECT_TRUE(s.Clicks.empty());
}

TEST(CellButtonMouse, EditorButtonAndCtrlEnterClick) {
  ButtonSheet s;
  s.Focus(2, 2);
  NavCellAt(*s.G, 2, 2)->SetText(u"text");
  s.Key(Qt::Key_F2);
  auto* ed = dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(s.G->GetInplaceEditor()));
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->GetEditStyle(), esEllipsis);
  QWidget* ew = GetWindowWidget(ed->GetHandle());
  // Ctrl+Enter clicks the button and breaks no line.
  QTest::keyClick(ew, Qt::Key_Return, Qt::ControlModifier);
  s.Flush();
  ASSERT_EQ(s.Clicks.size(), 1u);
  EXPECT_EQ(s.Clicks[0], std::make_pair(2, 2));
  EXPECT_EQ(ed->GetText(), u"text");
  EXPECT_TRUE(s.G->GetEditorMode());
  // The editor's own button: pressed under the press, a click on release.
  const TRect b = ed->ButtonRect();
  const QPoint p((b.Left + b.Right) / 2, b.Bottom / 2);
  QTest::mousePress(ew, Qt::LeftButton, Qt::NoModifier, p);
  s.Flush();
  EXPECT_TRUE(ed->GetPressed());
  EXPECT_EQ(s.Clicks.size(), 1u);
  QTest::mouseRelease(ew, Qt::LeftButton, Qt::NoModifier, p);
  s.Flush();
  EXPECT_FALSE(ed->GetPressed());
  EXPECT_EQ(s.Clicks.size(), 2u);
}

TEST(CellButtonMouse, DelayedButtonClickArrivesAfterTheRelease) {
  ButtonSheet s;
  s.G->SetDelayFireEvent(true);
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.OnButton(2, 2));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.OnButton(2, 2));
  EXPECT_TRUE(s.Clicks.empty()) << "posted, not called";
  s.Flush();
  ASSERT_EQ(s.Clicks.size(), 1u);
  EXPECT_EQ(s.Clicks[0], std::make_pair(2, 2));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
