// The drop-down list's items: colour names with swatches, plain choices,
// and the pictures of line, brush, direction and cursor choices drawn in
// front of their texts (inverted in the selected item, the item's
// background showing through).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <memory>

#include "designer/inspector/CompositeRows.h"
#include "designer/inspector/EnumPictures.h"
#include "designer/inspector/Inspector.h"
#include "designer/inspector/InspectorButton.h"
#include "designer/inspector/PopupListBox.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QRgb Rgb24(TColor C) {
  const COLORREF v = ColorToRGB(C);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v)) & 0xFFFFFF;
}

TEST(EnumPictures, ItemSizesByRowName) {
  struct Case {
    const char16_t* Row;
    Integer Height, Width;
  };
  const Case cases[] = {
      {u"Cursor", 32, 30},     {u"cursor", 32, 30},        {u"BiasDirection", 26, 22},    {u"BiasStyle", 22, 50},
      {u"BrushStyle", 30, 30}, {u"TopFrameStyle", 22, 50}, {u"BottomFrameStyle", 22, 50}, {u"Orientation", 13, 0},
      {u"GridType", 13, 0},    {u"CursorX", 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Row));
    Integer h = 13, w = 0;
    EnumItemHeightWidth(c.Row, h, w);
    EXPECT_EQ(h, c.Height);
    EXPECT_EQ(w, c.Width);
  }
}

TEST(EnumPictures, EveryChoiceHasAPictureOfItsSize) {
  struct List {
    TStringList* Choices;
    Integer W, H;
  };
  for (const List& l : {List{BiasDirectionList(), 20, 20}, List{LineStyleList(), 43, 20},
                        List{BrushStyleList(), 20, 20}, List{CursorList(), 26, 0}}) {
    for (Integer i = 0; i < l.Choices->Count(); ++i) {
      const String name = l.Choices->GetStrings(i);
      SCOPED_TRACE(StringToUtf8(name));
      std::unique_ptr<TBitmap> pic = EnumPicture(name);
      ASSERT_NE(pic, nullptr);
      EXPECT_EQ(pic->GetWidth(), l.W);
      if (l.H) {
        EXPECT_EQ(pic->GetHeight(), l.H);
      }
    }
  }
  EXPECT_EQ(CursorList()->Count(), 23);
  EXPECT_EQ(EnumPicture(u"crDrag")->GetHeight(), 27);
  EXPECT_EQ(EnumPicture(u"crHandPoint")->GetHeight(), 23);
  EXPECT_EQ(EnumPicture(u"crSQLWait")->GetHeight(), 30);
  EXPECT_EQ(EnumPicture(u"crArrow")->GetHeight(), 22);
  EXPECT_EQ(EnumPicture(u"psNothing"), nullptr);
}

// Draws one item on a white (or selection-coloured) canvas.
struct ItemCanvas {
  TBitmap Bmp;
  explicit ItemCanvas(TColor Back, Integer W = 120, Integer H = 30) {
    Bmp.SetSize(W, H);
    Bmp.GetCanvas()->GetBrush()->SetColor(Back);
    Bmp.GetCanvas()->FillRect(TRect{0, 0, W, H});
  }
  QRgb Px(int X, int Y) { return Bmp.GetImage().pixel(X, Y) & 0xFFFFFF; }
};

TEST(EnumPictures, APictureSitsOnePixelInCentredAndItsBackgroundIsTheItems) {
  ItemCanvas plain(clWhite);
  Integer w = 0;
  DrawEnumItem(plain.Bmp.GetCanvas(), u"BrushStyle", 0, false, TRect{0, 0, 120, 30}, w);
  EXPECT_EQ(w, 22);  // so the text starts at 24
  // bsSolid: its frame and fill black, 5 pixels down (30 - 20) / 2.
  EXPECT_EQ(plain.Px(1 + 2, 5 + 2), 0x000000u);
  EXPECT_EQ(plain.Px(1 + 9, 5 + 9), 0x000000u);
  EXPECT_EQ(plain.Px(1 + 1, 5 + 1), 0xFFFFFFu);

  // Selected: inverted, and the background is the selection's colour.
  ItemCanvas sel(clHighlight);
  w = 0;
  DrawEnumItem(sel.Bmp.GetCanvas(), u"BrushStyle", 0, true, TRect{0, 0, 120, 30}, w);
  EXPECT_EQ(sel.Px(1 + 9, 5 + 9), 0xFFFFFFu);
  EXPECT_EQ(sel.Px(1 + 1, 5 + 1), Rgb24(clHighlight));

  // A 26-pixel direction item holds its 20-pixel picture 3 pixels down.
  ItemCanvas dir(clWhite, 60, 26);
  w = 0;
  DrawEnumItem(dir.Bmp.GetCanvas(), u"BiasDirection", 0, false, TRect{0, 0, 60, 26}, w);
  EXPECT_EQ(w, 22);
  EXPECT_EQ(dir.Px(1 + 10, 3 + 10), 0x000000u);
  EXPECT_EQ(dir.Px(1 + 14, 3 + 6), 0xFFFFFFu);

  // Line styles are 43 wide: the text of BiasStyle starts at 47.
  ItemCanvas line(clWhite, 80, 22);
  w = 0;
  DrawEnumItem(line.Bmp.GetCanvas(), u"biasstyle", 0, false, TRect{0, 0, 80, 22}, w);
  EXPECT_EQ(w, 45);
  EXPECT_EQ(line.Px(1 + 20, 1 + 10), 0x000000u);

  // Other rows and choices out of the list draw nothing.
  for (auto [row, index] : {std::pair<const char16_t*, Integer>{u"Orientation", 0}, {u"Cursor", 23}, {u"Cursor", -1}}) {
    ItemCanvas none(clWhite);
    w = 0;
    DrawEnumItem(none.Bmp.GetCanvas(), row, index, false, TRect{0, 0, 120, 30}, w);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(none.Px(5, 12), 0xFFFFFFu);
  }
}

struct ListItems : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TInspector* Insp = new TInspector(Form);
  void SetUp() override {
    Form->SetBounds(100, 100, 260, 340);
    Insp->SetParent(Form);
    Insp->SetBounds(0, 0, 240, 300);
    Insp->SetOnEnumItemHeightWidth(
        [](TObject*, const String& Name, Integer& H, Integer& W) { EnumItemHeightWidth(Name, H, W); });
    Insp->SetOnDrawEnumItem([](TObject*, TCanvas* C, const String& Name, TProp*, Integer Index, bool Focused,
                               const TRect& R, Integer& W) { DrawEnumItem(C, Name, Index, Focused, R, W); });
    Insp->AddProperty(u"Color", Variant(255), dtColor, nullptr, {}, nullptr, Variant(255), ssOpen);
    Insp->AddProperty(u"    TopFrameStyle", Variant(1), dtEnum, LineStyleList(),
                      {Variant(0), Variant(1), Variant(2), Variant(3), Variant(4), Variant(5), Variant(6)}, nullptr,
                      Variant(0), ssOpen);
    Insp->AddProperty(u"Align", Variant(String(u"taCenter")), dtEnum, AlignList(), {}, nullptr,
                      Variant(String(u"taCenter")), ssOpen);
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  TPopupListBox* Open(Integer Row) {
    Insp->SetItemIndex(Row);
    Insp->ComboBtnClick();
    ProcessMessages();
    return Insp->GetListBox();
  }
  // Draws item Index of the open list on a bitmap of the list's width.
  std::unique_ptr<TBitmap> Item(TPopupListBox* L, Integer Index, TOwnerDrawState State) {
    auto bmp = std::make_unique<TBitmap>();
    const Integer h = L->GetItemHeight();
    bmp->SetSize(L->GetWidth(), h);
    const TRect r{0, 0, L->GetWidth(), h};
    // The list draws on its own window outside painting; its pixels are
    // read back at once.
    L->ListBox1DrawItem(Index, r, State);
    const QImage* img = GetWindowImage(L->GetHandle());
    if (img) bmp->SetImage(img->copy(0, 0, L->GetWidth(), h));
    return bmp;
  }
};

TEST_F(ListItems, ColourItemsHaveASwatchFramedToShowOnTheList) {
  TPopupListBox* l = Open(0);
  ASSERT_TRUE(l->GetColorList());
  std::unique_ptr<TBitmap> red = Item(l, 10, 0);
  const QImage& img = red->GetImage();
  // The swatch: one pixel in from the item's corner, as wide as it is high.
  EXPECT_EQ(img.pixel(9, 9) & 0xFFFFFF, Rgb24(clRed));
  EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0x000000u);  // a white list frames in black
  EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  // A text that names no colour draws a white swatch, without an error.
  l->GetItems()->SetStrings(10, u"notacolour");
  std::unique_ptr<TBitmap> none = Item(l, 10, 0);
  EXPECT_EQ(none->GetImage().pixel(9, 9) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(none->GetImage().pixel(1, 1) & 0xFFFFFF, 0x000000u);
}

TEST_F(ListItems, PictureRowsGetTallItemsAndPlainRowsTextAtTwoPixels) {
  TPopupListBox* l = Open(1);
  EXPECT_EQ(l->GetItemHeight(), 22);
  EXPECT_EQ(l->GetPropName(), u"TopFrameStyle");
  std::unique_ptr<TBitmap> solid = Item(l, 0, 0);
  EXPECT_EQ(solid->GetImage().pixel(1 + 20, 1 + 10) & 0xFFFFFF, 0x000000u);
  // Selected: the background shows the selection colour through the
  // inverted picture.
  std::unique_ptr<TBitmap> sel = Item(l, 0, odSelected);
  EXPECT_EQ(sel->GetImage().pixel(1 + 20, 1 + 2) & 0xFFFFFF, Rgb24(clHighlight));
  EXPECT_EQ(sel->GetImage().pixel(1 + 20, 1 + 10) & 0xFFFFFF, 0xFFFFFFu);
  Insp->ComboBtnClick();

  l = Open(2);
  EXPECT_EQ(l->GetItemHeight(), 13);
  std::unique_ptr<TBitmap> plain = Item(l, 0, 0);
  const QImage& img = plain->GetImage();
  int firstInk = -1;
  for (int x = 0; x < img.width() && firstInk < 0; ++x)
    for (int y = 0; y < img.height(); ++y)
      if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        firstInk = x;
        break;
      }
  EXPECT_GE(firstInk, 2);
  EXPECT_LE(firstInk, 4);
}

TEST_F(ListItems, ThePointerMovesTheSelectionAndLeavingKeepsIt) {
  TPopupListBox* l = Open(2);
  ASSERT_TRUE(l->IsOpen());
  EXPECT_EQ(l->GetItemIndex(), 2);
  // Moves as the window receives them (the list never has the focus).
  auto move = [l](int X, int Y) {
    l->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(X, Y));
    ProcessMessages();
  };
  move(10, 3);
  EXPECT_EQ(l->GetItemIndex(), 0);
  move(10, 13 + 3);
  EXPECT_EQ(l->GetItemIndex(), 1);
  move(10, l->GetHeight() + 40);
  EXPECT_EQ(l->GetItemIndex(), 1);
  // A click takes the item under the pointer.
  l->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 13 + 3));
  l->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, 13 + 3));
  ProcessMessages();
  EXPECT_FALSE(l->IsOpen());
  EXPECT_EQ(Insp->GetItemValue(2), u"taRightJustify");
}

// The editor and drop-down buttons show their glyph in black on the button
// face: the glyph's key colour never shows, and the glyph is not keyed away.
TEST(InspectorButtons, ShowTheirGlyphInBlackOnTheFaceWithNoKeyColour) {
  for (const char16_t* glyph : {u"Dot", u"DropDownArrow"}) {
    SCOPED_TRACE(StringToUtf8(glyph));
    TForm form(nullptr);
    form.SetBounds(100, 100, 80, 60);
    auto* button = new TInspectorButton(&form, glyph);
    button->SetParent(&form);
    button->SetBounds(10, 10, 16, 16);
    form.Show();
    ProcessMessages();
    const QImage* img = GetWindowImage(button->GetHandle());
    ASSERT_NE(img, nullptr);
    Integer black = 0, key = 0;
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) {
        const QRgb p = img->pixel(x, y) & 0xFFFFFF;
        black += p == 0x000000u;
        key += p == 0xFF00FFu;
      }
    EXPECT_EQ(key, 0);
    EXPECT_GE(black, 6);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
