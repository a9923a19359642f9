// The colour button and its palette: the swatch glyphs (the colour a swatch
// gives is its glyph's centre pixel), the palette opened, chosen from and
// cancelled with the mouse and Esc, the main part's click, and the button's
// looks read back from its window.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <typeinfo>

#include "platform/controls/Application.h"
#include "platform/controls/ColorPalette.h"
#include "platform/controls/DropDownButton.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Checks colours by reading pixels from glyph bitmaps and from the button's window image, after
// bringing both sides to the same 24-bit form. The first two tests build a palette directly,
// without a button. The rest share a fixture that drives a real form through simulated mouse and
// key input and logs the button's callbacks as strings. Each step there relies on messages being
// processed between the input and the check, and on the log being cleared once the events of
// opening are out of the way.
QRgb Rgb(TColor C) {
  const COLORREF v = ColorToRGB(C);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v)) & 0xFFFFFF;
}

// Dropping the alpha byte makes the result comparable with what Rgb returns, whatever alpha the
// bitmap stores.
QRgb GlyphPx(TBitmap* G, int X, int Y) { return G->GetImage().pixel(X, Y) & 0xFFFFFF; }

TEST(ColorPalette, SwatchesSitInFiveRowsAndTheirCentresAreTheirColours) {
  TForm owner(nullptr);
  TfrmColor palette(&owner);
  EXPECT_EQ(palette.GetClientWidth(), 160);
  EXPECT_EQ(palette.GetClientHeight(), 135);
  const auto& colors = TfrmColor::SwatchColors();
  // A TColor keeps red in its low byte, so 0xFF6633 is red 0x33, green 0x66, blue 0xFF. The array
  // counts from 0, so entry 21 belongs to swatch 22, which later tests click.
  EXPECT_EQ(colors[21], static_cast<TColor>(0xFF6633));
  for (Integer n = 1; n <= TfrmColor::SwatchCount; ++n) {
    SCOPED_TRACE(n);
    TControl* b = palette.GetSwatch(n);
    ASSERT_NE(b, nullptr);
    // Eight swatches to a row, 18 pixels apart, starting at (8, 36). Swatch 22 has index 21:
    // column 5, row 2, so its corner is (98, 72).
    EXPECT_EQ(b->GetBoundsRect(), Bounds(8 + 18 * ((n - 1) % 8), 36 + 18 * ((n - 1) / 8), 18, 18));
    TBitmap* g = TfrmColor::GlyphOf(b);
    ASSERT_EQ(g->GetWidth(), 14);
    const TColor c = colors[static_cast<size_t>(n - 1)];
    EXPECT_EQ(GlyphPx(g, 7, 7), Rgb(c));
    EXPECT_EQ(GlyphPx(g, 2, 2), Rgb(c));
    EXPECT_EQ(GlyphPx(g, 0, 0), Rgb(clWhite));
    // The edge of a white swatch is a lighter grey than that of the others.
    EXPECT_EQ(GlyphPx(g, 1, 7), c == static_cast<TColor>(0xFFFFFF) ? 0xC0C0C0u : 0x808080u);
  }
  // Swatch numbers start at 1; a number just outside the range at either end gives null rather
  // than a neighbour.
  EXPECT_EQ(palette.GetSwatch(0), nullptr);
  EXPECT_EQ(palette.GetSwatch(41), nullptr);
  TBitmap* d = TfrmColor::GlyphOf(palette.GetDefaultButton());
  EXPECT_EQ(d->GetWidth(), 139);
  EXPECT_EQ(d->GetHeight(), 18);
  EXPECT_EQ(GlyphPx(d, 1, 1), 0x808080u);
  // (69, 9) is the middle of the 139 by 18 glyph. The same bitmap pointer is read again after
  // SetDefaultColor, so the new colour has to be drawn into the existing glyph, leaving its grey
  // edge alone.
  EXPECT_EQ(GlyphPx(d, 69, 9), Rgb(clWhite));
  palette.SetDefaultColor(static_cast<TColor>(0x123456));
  EXPECT_EQ(GlyphPx(d, 69, 9), Rgb(static_cast<TColor>(0x123456)));
  EXPECT_EQ(GlyphPx(d, 2, 2), Rgb(static_cast<TColor>(0x123456)));
  EXPECT_EQ(GlyphPx(d, 1, 1), 0x808080u);
}

// A palette can tell only a windowed control of a choice: owned by anything
// else, a choice or Esc is an invalid cast, not a choice lost unseen.
TEST(ColorPalette, AnOwnerThatIsNoWindowedControlIsAnInvalidCast) {
  TComponent owner(nullptr);
  auto* palette = new TfrmColor(&owner);
  EXPECT_THROW(palette->btnDefaultClick(palette->GetSwatch(22)), EInvalidCast);
  EXPECT_THROW(palette->btnDefaultClick(palette->GetDefaultButton()), EInvalidCast);
  palette->Show();
  ProcessMessages();
  std::string reported;
  // An exception thrown while the key is handled arrives at this handler instead of the test body,
  // so its type name is kept for comparison. The lambda refers to a local variable, which is why
  // the handler is removed before the test ends.
  Application->SetOnException([&](TObject*, const std::exception& e) { reported = typeid(e).name(); });
  QTest::keyClick(GetWindowWidget(palette->GetHandle()), Qt::Key_Escape);
  ProcessMessages();
  Application->SetOnException(nullptr);
  EXPECT_EQ(reported, typeid(EInvalidCast).name());
}

// Form owns Button, so TearDown deletes only the form. The button is 34 wide with its arrow part
// starting at x = 24: a press at 30 hits the arrow, one at 5 the main part.
struct ColorButtonForm : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TColorButton* Button = new TColorButton(Form);
  std::vector<std::string> Events;
  void SetUp() override {
    Form->SetBounds(300, 100, 240, 200);
    Button->SetParent(Form);
    Button->SetBounds(20, 20, 34, 23);
    Button->SetOnClick([this](TObject*) { Events.push_back("click"); });
    Button->SetOnInitData([this](TObject*) { Events.push_back("init"); });
    // The selection is read while the event runs, so the log also proves that the new colour is
    // already set by then.
    Button->SetOnSetColor([this](TObject*) { Events.push_back("color " + std::to_string(Button->GetSelected())); });
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  QWidget* W(TWinControl* C) { return GetWindowWidget(C->GetHandle()); }
  void Press(Integer X) { QTest::mousePress(W(Button), Qt::LeftButton, {}, QPoint(X, 10)); }
  void Release(Integer X) { QTest::mouseRelease(W(Button), Qt::LeftButton, {}, QPoint(X, 10)); }
  void OpenPalette() {
    Press(30);
    Release(30);
    ProcessMessages();
  }
  TfrmColor* Palette() { return Button->GetColorForm(); }
  void ClickOnPalette(TControl* Swatch) {
    // Nine pixels in from the corner is the centre of an 18-pixel swatch; for swatch 22 that is
    // (107, 81).
    const QPoint at(Swatch->GetLeft() + 9, Swatch->GetTop() + 9);
    QTest::mouseClick(W(Palette()), Qt::LeftButton, {}, at);
    ProcessMessages();
  }
  QRgb Px(Integer X, Integer Y) {
    // Pending paints must run first, or the image could still show the previous state. With no
    // image the result is 0xDEAD, which makes the comparison fail without a null being read.
    ProcessMessages();
    const QImage* img = GetWindowImage(Button->GetHandle());
    return img ? img->pixel(X, Y) & 0xFFFFFF : 0xDEAD;
  }
};

TEST_F(ColorButtonForm, TheArrowOpensThePaletteUnderTheButtonAndASwatchChooses) {
  Button->SetDefaultColor(clRed);
  OpenPalette();
  ASSERT_TRUE(Palette()->GetVisible());
  EXPECT_TRUE(Button->GetListVisible());
  // A drop-down, not a window of its own: the window manager gives it no
  // title bar or frame.
  EXPECT_TRUE(W(Palette())->window()->windowFlags().testFlag(Qt::FramelessWindowHint));
  // It stays over other windows.
  EXPECT_TRUE(W(Palette())->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_NE(GetWindowLong(Palette()->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(Events, (std::vector<std::string>{"init"}));
  // Right-aligned with the button, two pixels below it.
  const TPoint corner = Button->ClientToScreen(TPoint{34, 25});
  // The corner is (34, 25) in the button: its full width, and its height of 23 plus the gap of 2.
  EXPECT_EQ(Palette()->GetLeft() + Palette()->GetWidth(), corner.X);
  EXPECT_EQ(Palette()->GetTop(), corner.Y);
  EXPECT_EQ(GlyphPx(TfrmColor::GlyphOf(Palette()->GetDefaultButton()), 69, 9), Rgb(clRed));
  Events.clear();
  ClickOnPalette(Palette()->GetSwatch(22));
  EXPECT_FALSE(Palette()->GetVisible());
  EXPECT_FALSE(Button->GetListVisible());
  EXPECT_EQ(Button->GetSelected(), static_cast<TColor>(0xFF6633));
  EXPECT_EQ(Events, (std::vector<std::string>{"color " + std::to_string(0xFF6633)}));
  // A choice leaves the button idle, whereas Esc leaves it in bsFocus.
  EXPECT_EQ(Button->GetState(), bsNormal);
  // The bar under the brush shows the colour.
  EXPECT_EQ(Px(10, 23 - 4), Rgb(static_cast<TColor>(0xFF6633)));
  // The default swatch gives exactly the default colour, refilled each time.
  Button->SetDefaultColor(static_cast<TColor>(0x0A0B0C));
  OpenPalette();
  // Nothing but reopening comes between SetDefaultColor and this click, so the new default must
  // have reached the palette by then.
  ClickOnPalette(Palette()->GetDefaultButton());
  EXPECT_EQ(Button->GetSelected(), static_cast<TColor>(0x0A0B0C));
}

TEST_F(ColorButtonForm, EscClosesThePaletteWithoutAColour) {
  Button->SetSelected(clBlue);
  OpenPalette();
  // Opening has already logged "init"; clearing it lets the empty log below show that Esc itself
  // fires nothing.
  Events.clear();
  QTest::keyClick(W(Palette()), Qt::Key_Escape);
  ProcessMessages();
  EXPECT_FALSE(Palette()->GetVisible());
  EXPECT_EQ(Button->GetSelected(), clBlue);
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Button->GetState(), bsFocus);
}

TEST_F(ColorButtonForm, PressingTheButtonAgainClosesThePaletteOnRelease) {
  OpenPalette();
  Press(30);
  EXPECT_TRUE(Palette()->GetVisible()) << "the press only marks the palette to close";
  Release(30);
  ProcessMessages();
  EXPECT_FALSE(Palette()->GetVisible());
  EXPECT_FALSE(Button->GetListVisible());
  // Also from the main part.
  OpenPalette();
  Press(5);
  Release(5);
  ProcessMessages();
  EXPECT_FALSE(Palette()->GetVisible());
}

TEST_F(ColorButtonForm, TheMainPartAppliesTheCurrentColourAgain) {
  Button->SetSelected(clGreen);
  Events.clear();
  Press(5);
  EXPECT_EQ(Button->GetState(), bsDown);
  Release(5);
  // The order matters: "init" comes before the colour is applied, and it fires here although no
  // palette opens.
  EXPECT_EQ(Events, (std::vector<std::string>{"click", "init", "color " + std::to_string(clGreen)}));
  EXPECT_FALSE(Palette()->GetVisible());
  // A press on the arrow released on the main part clicks nothing.
  Events.clear();
  Press(30);
  QTest::mouseClick(W(Palette()), Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(Events, (std::vector<std::string>{"init"}));
}

TEST_F(ColorButtonForm, FramesFollowTheStateAndATransparentButtonShowsItsParentOnlyIdle) {
  // Lime differs from the button's own face colour, so a pixel tells whether the parent or the
  // button was drawn there.
  Form->SetColor(clLime);
  Button->SetColor(clBtnFace);
  struct Look {
    TBtnState State;
    QRgb MainTopLeft, ArrowTopLeft;
  };
  const QRgb light = Rgb(clBtnHighlight), dark = Rgb(clBtnShadow), face = Rgb(clBtnFace);
  // A light top-left edge looks raised and a dark one sunken: bsDown sinks only the main part,
  // bsDropDown only the arrow, and bsNormal draws no edge at all.
  const Look looks[] = {
      {bsNormal, face, face}, {bsFocus, light, light}, {bsDown, dark, light}, {bsDropDown, light, dark}};
  for (const Look& l : looks) {
    Button->SetState(l.State);
    EXPECT_EQ(Px(0, 5), l.MainTopLeft) << int(l.State);
    EXPECT_EQ(Px(24, 5), l.ArrowTopLeft) << int(l.State);
  }
  Button->SetTransparent(true);
  Button->SetState(bsNormal);
  Form->Invalidate();
  // (1, 1) lies inside the one-pixel edge, so it shows the background: the form's lime when idle,
  // the button's face once the state is bsFocus.
  EXPECT_EQ(Px(1, 1), Rgb(clLime));
  Button->SetState(bsFocus);
  EXPECT_EQ(Px(1, 1), face);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
