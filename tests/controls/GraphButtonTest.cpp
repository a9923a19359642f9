// The bitmap button: which picture each state shows (read back from the
// parent's window), transparency, the state machine with the messages its
// siblings hear, the drop-down menu, and the greying routine.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "platform/controls/Forms.h"
#include "platform/controls/GraphButton.h"
#include "platform/controls/Menus.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "tests/common/PointerRest.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using namespace graphbtn;

// Turns a TColor into the value Px returns. A COLORREF keeps red in its lowest byte and a QRgb
// keeps it above green and blue, so the channels are taken apart and put together again. The mask
// drops the alpha that qRgb sets: clRed, 0x0000FF, becomes 0xFF0000.
QRgb Rgb(TColor C) {
  const COLORREF v = ColorToRGB(C);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v)) & 0xFFFFFF;
}

// The size is set before the fill; the rectangle's right and bottom edges are exclusive, so W by H
// covers the whole bitmap.
void Solid(TBitmap& B, Integer W, Integer H, TColor C) {
  B.SetSize(W, H);
  B.GetCanvas()->GetBrush()->SetColor(C);
  B.GetCanvas()->FillRect(TRect{0, 0, W, H});
}

// Gives each test its own lime form with a 20 by 20 button at (10, 10). No picture used here is
// lime, so lime read inside the button means the parent shows through. The form owns the button
// and the other components the tests create on it, so deleting the form releases them as well.
struct ButtonForm : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TGraphButton* Button = new TGraphButton(Form);
  void SetUp() override {
    Form->SetBounds(40, 40, 200, 120);
    Form->SetColor(clLime);
    Button->SetParent(Form);
    Button->SetBounds(10, 10, 20, 20);
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  // Reads a pixel of the form's window in form coordinates, so (20, 20) is the middle of the
  // button, its own (10, 10). Queued messages run first to let pending repaints reach the image.
  // Without an image it returns a value that no test here expects as a colour.
  QRgb Px(Integer X, Integer Y) {
    ProcessMessages();
    const QImage* img = GetWindowImage(Form->GetHandle());
    return img ? img->pixel(X, Y) & 0xFFFFFF : 0xDEAD;
  }
};

TEST_F(ButtonForm, OnlyAnUpPictureShowsInEveryStateAndDisabled) {
  TBitmap up;
  Solid(up, 20, 20, clRed);
  Button->SetUpImage(&up);
  // Only the up picture is set, so the other states, and the disabled button after them, fall back
  // to it unchanged.
  for (TVelmorButtonState s : {vmUp, vmDown, vmMouseOver}) {
    Button->SetState(s);
    EXPECT_EQ(Px(20, 20), Rgb(clRed)) << int(s);
  }
  Button->SetEnabled(false);
  EXPECT_EQ(Px(20, 20), Rgb(clRed));
  // Each state's own picture wins once it is set.
  Button->SetEnabled(true);
  TBitmap down;
  Solid(down, 20, 20, clBlue);
  Button->SetDownImage(&down);
  Button->SetState(vmDown);
  EXPECT_EQ(Px(20, 20), Rgb(clBlue));
  Button->SetState(vmUp);
  EXPECT_EQ(Px(20, 20), Rgb(clRed));
}

TEST_F(ButtonForm, TransparentColourLetsTheParentThrough) {
  TBitmap up;
  Solid(up, 20, 20, clBlue);
  up.GetCanvas()->GetBrush()->SetColor(clWhite);
  // A white square from 5 to 15 inside blue: (20, 20) on the form falls in it, and (11, 11), the
  // button's own (1, 1), falls on the blue border.
  up.GetCanvas()->FillRect(TRect{5, 5, 15, 15});
  Button->SetUpImage(&up);
  EXPECT_EQ(Px(20, 20), Rgb(clWhite));
  EXPECT_EQ(Px(100, 80), Rgb(clLime));
  Button->SetTransparent(true);
  // A see-through control must not claim to be opaque, or the parent need not paint the area
  // behind it.
  EXPECT_EQ(Button->GetControlStyle() & csOpaque, 0u);
  EXPECT_EQ(Px(20, 20), Rgb(clLime));
  EXPECT_EQ(Px(11, 11), Rgb(clBlue));
  // Stretched, the picture fills the control and keeps its hole.
  Button->SetBounds(10, 10, 40, 40);
  Button->SetStretch(true);
  // Doubling moves the hole from 5..15 to 10..30 in the button, which is 20..40 on the form. So
  // (30, 30) lies in the hole, while (14, 14) and (48, 48) come from source pixels near 2 and 19,
  // both blue.
  EXPECT_EQ(Px(30, 30), Rgb(clLime));
  EXPECT_EQ(Px(14, 14), Rgb(clBlue));
  EXPECT_EQ(Px(48, 48), Rgb(clBlue));
}

TEST_F(ButtonForm, StatesFollowThePointerAndTheSiblingsHearOfIt) {
  auto* sibling = new TGraphButton(Form);
  sibling->SetParent(Form);
  sibling->SetBounds(50, 10, 20, 20);
  std::vector<std::pair<UINT, LPARAM>> heard;
  TWndMethod old = sibling->GetWindowProc();
  // Listens in on the sibling and passes each message on to the old procedure, so the sibling
  // behaves as before. The filter needs the GBM_ numbers to lie in one run from GBM_ENABLEDCHANGED
  // to GBM_LBUTTONUP, and WParam to carry the sending button.
  sibling->SetWindowProc([&, old](TMessage& M) {
    if (M.Msg >= GBM_ENABLEDCHANGED && M.Msg <= GBM_LBUTTONUP && M.WParam == reinterpret_cast<WPARAM>(Button))
      heard.emplace_back(M.Msg, M.LParam);
    old(M);
  });
  int enters = 0;
  Button->SetOnMouseEnter([&](TObject*) { ++enters; });
  // Perform hands the message straight to the button, so the real pointer's position plays no
  // part.
  Button->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(Button->GetState(), vmMouseOver);
  EXPECT_EQ(enters, 1);
  Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Button->GetState(), vmDown);
  // Leaving while held keeps it pressed; coming back too.
  Button->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Button->GetState(), vmDown);
  Button->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(Button->GetState(), vmDown);
  // (5, 5) lies inside the 20 by 20 button, so the release ends in the hovered state; the later
  // one at (50, 50) lies outside and ends in up.
  Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(Button->GetState(), vmMouseOver);
  Button->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Button->GetState(), vmUp);
  // Released outside: back up.
  Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  EXPECT_EQ(Button->GetState(), vmUp);
  Button->SetEnabled(false);
  // One entry for each step above, in order. Leaving and re-entering while held are announced
  // although the state stays down, and the press without a preceding entry adds no GBM_MOUSEENTER.
  const std::vector<std::pair<UINT, LPARAM>> expected{
      {GBM_MOUSEENTER, 0}, {GBM_LBUTTONDOWN, 0}, {GBM_MOUSELEAVE, 0}, {GBM_MOUSEENTER, 0},    {GBM_LBUTTONUP, 0},
      {GBM_MOUSELEAVE, 0}, {GBM_LBUTTONDOWN, 0}, {GBM_LBUTTONUP, 0},  {GBM_ENABLEDCHANGED, 0}};
  EXPECT_EQ(heard, expected);
  // A disabled button is not pressed.
  Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Button->GetState(), vmUp);
}

// The pointer itself, moved and pressed over the parent's window as a
// person does, drives the hover and pressed pictures.
TEST_F(ButtonForm, ThePointerOverThePictureShowsItsHoverAndPressedLooks) {
  TBitmap up, over, down;
  Solid(up, 20, 20, clRed);
  Solid(over, 20, 20, clYellow);
  Solid(down, 20, 20, clBlue);
  Button->SetUpImage(&up);
  Button->SetMouseOverImage(&over);
  Button->SetDownImage(&down);
  int enters = 0, leaves = 0;
  Button->SetOnMouseEnter([&](TObject*) { ++enters; });
  Button->SetOnMouseLeave([&](TObject*) { ++leaves; });
  QWidget* window = GetWindowWidget(Form->GetHandle());
  ASSERT_NE(window, nullptr);
  // The button covers 10 to 30 on the form, so the first point is its middle and the second is
  // bare form.
  const QPoint on(20, 20), off(150, 80);

  Hover(Form->GetHandle(), on, false);
  EXPECT_EQ(Button->GetState(), vmMouseOver);
  EXPECT_EQ(Px(20, 20), Rgb(clYellow));
  EXPECT_EQ(enters, 1);
  Hover(Form->GetHandle(), QPoint(22, 22), false);
  EXPECT_EQ(enters, 1) << "moving within the button is no new entry";
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, on);
  EXPECT_EQ(Px(20, 20), Rgb(clBlue));
  // Dragged off while held: still pressed; let go there: up.
  QMouseEvent drag(QEvent::MouseMove, QPointF(off), QPointF(window->mapToGlobal(off)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  // The event names the left button as held, which makes this move a drag and not a plain hover.
  QCoreApplication::sendEvent(window, &drag);
  EXPECT_EQ(Button->GetState(), vmDown);
  // OnMouseLeave fires as the pointer goes, even though the pressed state stays until the release.
  EXPECT_EQ(leaves, 1);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, off);
  EXPECT_EQ(Button->GetState(), vmUp);
  EXPECT_EQ(Px(20, 20), Rgb(clRed));
  // Over it again, then out of the window altogether.
  Hover(Form->GetHandle(), on, false);
  EXPECT_EQ(Px(20, 20), Rgb(clYellow));
  // No move event reports the pointer leaving the window, so the button must learn of it from the
  // window's own leave event.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window, &leave);
  EXPECT_EQ(Button->GetState(), vmUp);
  EXPECT_EQ(Px(20, 20), Rgb(clRed));
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(leaves, 2);
}

TEST_F(ButtonForm, TheMenuDropsAtTheTopRightCornerOnALeftRelease) {
  auto* menu = new TPopupMenu(Form);
  Button->SetDropDownMenu(menu);
  std::vector<TPoint> shown;
  std::vector<TVelmorButtonState> whileShown;
  // Records where the menu opens and the button's state at that moment. Nothing is chosen, so the
  // menu counts as dismissed.
  TModalHookScope hook([&](TModalRequest& R) {
    if (R.Kind == mkPopupMenu) {
      shown.push_back(R.Pos);
      whileShown.push_back(Button->GetState());
    }
    return 0;
  });
  // A right press and release must not open the drop-down menu.
  Button->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  Button->Perform(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(shown.empty());
  Button->Perform(CM_MOUSEENTER, 0, 0);
  Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(shown.size(), 1u);
  // The button is 20 wide, so x = 20 is its right edge and y = 0 its top.
  EXPECT_EQ(shown[0], Button->ClientToScreen(TPoint{20, 0}));
  // The button looks hovered while its menu is up; the menu has taken the
  // pointer, so once the release is handled the button is up.
  EXPECT_EQ(whileShown[0], vmMouseOver);
  EXPECT_EQ(Button->GetState(), vmUp);
  // A menu that goes is forgotten.
  delete menu;
  EXPECT_EQ(Button->GetDropDownMenu(), nullptr);
  Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // The count is still 1: with the menu gone, a left release opens nothing.
  EXPECT_EQ(shown.size(), 1u);
}

TEST(GraphButtonRoutines, GreyingSortsPixelsIntoFourTonesByBrightness) {
  // Pixel (0, 0) is the background and keeps its colour wherever it is.
  struct Case {
    TColor In;
    TColor Out;
  };
  // The sum of red, green and blue decides: above 550 white, 251 to 550 the light colour, 61 to
  // 250 the dark one, and 60 or less black. The rows sit on both sides of each limit.
  const Case cases[] = {
      {RGB(200, 200, 151), clWhite},   // 551
      {RGB(200, 200, 150), clSilver},  // 550: light
      {RGB(84, 84, 83), clSilver},     // 251
      {RGB(84, 83, 83), clGray},       // 250: dark
      {RGB(21, 20, 20), clGray},       // 61
      {RGB(20, 20, 20), clBlack},      // 60
      {RGB(10, 20, 30), clBlack},
  };
  TBitmap b;
  // Row 0 stays background and the cases fill columns 1 to 7 of row 1, leaving (0, 0) as the
  // background sample.
  Solid(b, 8, 2, RGB(1, 2, 3));
  for (size_t i = 0; i < std::size(cases); ++i) b.GetCanvas()->SetPixel(Integer(i) + 1, 1, cases[i].In);
  mygrayedbmp(&b, clSilver, clGray);
  const QImage img = b.GetImage();
  // The background's sum is 1 + 2 + 3 = 6, which would turn black if it were not exempt.
  EXPECT_EQ(img.pixel(3, 0) & 0xFFFFFF, Rgb(RGB(1, 2, 3)));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(img.pixel(int(i) + 1, 1) & 0xFFFFFF, Rgb(cases[i].Out)) << i;
  // Beyond 10000 pixels nothing changes.
  TBitmap big;
  // 101 by 100 is 10100 pixels, just over the limit. The red pixel sums to 255 and would turn
  // silver if the routine ran.
  Solid(big, 101, 100, clBlack);
  big.GetCanvas()->SetPixel(5, 5, clRed);
  mygrayedbmp(&big, clSilver, clGray);
  EXPECT_EQ(big.GetImage().pixel(5, 5) & 0xFFFFFF, Rgb(clRed));
}

TEST(GraphButtonRoutines, TransparentDrawingTakesTheNamedOrTheBottomLeftColour) {
  TBitmap src;
  Solid(src, 4, 4, clBlue);
  // Red goes in the bottom-left corner, where the default key is taken from, and at (1, 1), where
  // its effect can be read.
  src.GetCanvas()->SetPixel(0, 3, clRed);
  src.GetCanvas()->SetPixel(1, 1, clRed);
  struct Case {
    TColor Key;
    QRgb At11, At22;
  };
  // Keyed on blue, (2, 2) lets the lime through. With clDefault the corner's red is the key, so
  // (1, 1) does instead. With clNone nothing is left out.
  const Case cases[] = {
      {clBlue, Rgb(clRed), Rgb(clLime)}, {clDefault, Rgb(clLime), Rgb(clBlue)}, {clNone, Rgb(clRed), Rgb(clBlue)}};
  for (const Case& k : cases) {
    TBitmap dst;
    Solid(dst, 10, 10, clLime);
    DrawBitmapTransparent(dst.GetCanvas(), 0, 0, &src, k.Key);
    EXPECT_EQ(dst.GetImage().pixel(1, 1) & 0xFFFFFF, k.At11) << k.Key;
    EXPECT_EQ(dst.GetImage().pixel(2, 2) & 0xFFFFFF, k.At22) << k.Key;
    // (5, 5) lies beyond the 4 by 4 picture, so it stays lime for each key.
    EXPECT_EQ(dst.GetImage().pixel(5, 5) & 0xFFFFFF, Rgb(clLime)) << k.Key;
  }
  // A part of the bitmap, stretched twice its size.
  TBitmap dst;
  Solid(dst, 10, 10, clLime);
  // The 2 by 2 part starting at (1, 1) becomes 4 by 4 at (2, 2), so each source pixel covers two
  // by two. Red (1, 1) fills 2 to 3 both ways, and (4, 4) comes from blue (2, 2), the key, so lime
  // remains.
  StretchBitmapRectTransparent(dst.GetCanvas(), 2, 2, 4, 4, TRect{1, 1, 3, 3}, &src, clBlue);
  EXPECT_EQ(dst.GetImage().pixel(2, 2) & 0xFFFFFF, Rgb(clRed));
  EXPECT_EQ(dst.GetImage().pixel(3, 3) & 0xFFFFFF, Rgb(clRed));
  EXPECT_EQ(dst.GetImage().pixel(4, 4) & 0xFFFFFF, Rgb(clLime));
  // A part reaching past the bitmap draws only what the bitmap has.
  Solid(dst, 10, 10, clLime);
  // Only source pixels 2 and 3 exist in each direction, so just 0 and 1 are drawn. Target (1, 1)
  // is source (3, 3), blue; target (3, 3) would be source (5, 5), outside the bitmap, and keeps
  // its lime.
  DrawBitmapRectTransparent(dst.GetCanvas(), 0, 0, TRect{2, 2, 8, 8}, &src, clRed);
  EXPECT_EQ(dst.GetImage().pixel(1, 1) & 0xFFFFFF, Rgb(clBlue));
  EXPECT_EQ(dst.GetImage().pixel(3, 3) & 0xFFFFFF, Rgb(clLime));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
