// Cells without a cell object: the graphic from the column (and a bound
// record's field), and word-wrapped text that may resize its row.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Picture.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A data link over records 0..9; the field reads the active record.
class Link : public TDataLink {
 public:
  Integer GetActiveRecord() const override { return Active; }
  void SetActiveRecord(Integer Value) override { Active = Value; }
  Integer Active = 7;
};

class RecordField : public TField {
 public:
  RecordField(TFieldType Type, const Link* L) : FType(Type), FLink(L) {}
  TFieldType GetDataType() const override { return FType; }
  String GetEditMask() const override { return String(); }
  Boolean GetIsNull() const override { return false; }
  // Record 0 holds true / "Y" / 1; the others false / "N" / 0.
  Boolean GetAsBoolean() const override { return FLink->Active == 0; }
  String GetAsString() const override { return FLink->Active == 0 ? u"Y" : u"N"; }
  Integer GetAsInteger() const override { return FLink->Active == 0 ? 1 : 0; }

 private:
  TFieldType FType;
  const Link* FLink;
};

// Body cells are bound; row R shows record R.
class RecordGrid : public test::BoundGrid {
 public:
  Integer GetDBNo(Integer Row, Integer) const override { return Bound ? Row : -1; }
  std::unique_ptr<TGraphic> GetDBCellGraphic(Integer, Integer) override {
    if (Throw) throw Exception(u"unreadable picture");
    auto b = std::make_unique<TBitmap>();
    b->SetSize(10, 10);
    return b;
  }
  bool Throw = false;
};

class EmptyGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(4);
    g.SetCols(3);
    GridAccess::DataLink(g) = &link;
    bmp.SetSize(300, 200);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 300, 200));
    col = g.Columns(1);
  }
  void TearDown() override {
    GridAccess::SetField(col, nullptr);
    GridAccess::DataLink(g) = nullptr;
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  TCellType Draw(Integer Row, const TRect& R, TRect& Out, Boolean& FromField, Integer Button = 0) {
    Out = TRect{-9, -9, -9, -9};
    FromField = true;
    return g.DrawEmptyCellGraphic(C(), Row, 1, R, FromField, Out, Button);
  }
  // Inked pixels inside the 9 x 9 well of a check box at (X, Y).
  int Ink(Integer X, Integer Y) {
    int n = 0;
    for (Integer y = Y + 1; y < Y + 10; ++y)
      for (Integer x = X + 1; x < X + 10; ++x) n += C()->GetPixel(x, y) != static_cast<TColor>(ColorToRGB(clWindow));
    return n;
  }
  RecordGrid g;
  Link link;
  TBitmap bmp;
  TKelColumn* col = nullptr;
};

TEST_F(EmptyGraphics, CheckBoxColumnPlacesAnUncheckedBox) {
  col->SetCellType(ctCheckBox);
  col->SetGraphicHorAlignment(taRightJustify);
  col->SetGraphicVerAlignment(vtaTop);
  TRect out;
  Boolean fromField;
  EXPECT_EQ(Draw(1, Rect(100, 50, 160, 80), out, fromField, 5), ctCheckBox);
  EXPECT_FALSE(fromField);
  EXPECT_EQ(out, (TRect{60 - 4 - 5 - 11, 2, 11, 11}));
  EXPECT_EQ(Ink(100 + out.Left, 50 + out.Top), 0);
  // An attribute record alignment wins over the column's.
  GridAccess::CellData(g)->Init();
  GridAccess::CellData(g)->SetGraphicHorAlignment(taLeftJustify);
  Draw(1, Rect(100, 50, 160, 80), out, fromField);
  EXPECT_EQ(out, (TRect{4, 2, 11, 11}));
  GridAccess::CellData(g)->Init();
}

TEST_F(EmptyGraphics, BoundFieldDecidesTypeCheckStateAndRadioItem) {
  struct Case {
    TFieldType Field;
    TCellType Column;
    const char16_t* On;
    const char16_t* Off;
    Integer Row;
    TCellType Expected;
    bool Checked;
  } cases[] = {
      {ftBoolean, ctEdit, u"", u"", 0, ctCheckBox, true},
      {ftBoolean, ctEdit, u"", u"", 1, ctCheckBox, false},
      {ftString, ctEdit, u"Y", u"N", 0, ctCheckBox, true},
      {ftString, ctCombo, u"Y", u"N", 2, ctCheckBox, false},
      {ftString, ctCombo, u"", u"", 0, ctCombo, false},
      {ftDateTime, ctEdit, u"", u"", 0, ctDate, false},
      {ftTime, ctEdit, u"", u"", 0, ctDate, false},
  };
  col->SetGraphicHorAlignment(taLeftJustify);
  col->SetGraphicVerAlignment(vtaTop);
  g.Bound = true;
  for (const Case& k : cases) {
    RecordField field(k.Field, &link);
    GridAccess::SetField(col, &field);
    col->SetCellType(k.Column);
    col->SetValueChecked(k.On);
    col->SetValueUnChecked(k.Off);
    C()->FillRect(Rect(0, 0, 300, 200));
    TRect out;
    Boolean fromField;
    EXPECT_EQ(Draw(k.Row, Rect(0, 0, 60, 30), out, fromField), k.Expected) << k.Field << " row " << k.Row;
    if (k.Expected == ctCheckBox) {
      EXPECT_EQ(Ink(4, 2) > 0, k.Checked) << k.Field << " row " << k.Row;
    }
    EXPECT_EQ(link.Active, 7);  // the record is put back
    GridAccess::SetField(col, nullptr);
  }
  // Not a record cell: the column's own type, unchecked.
  g.Bound = false;
  RecordField field(ftBoolean, &link);
  GridAccess::SetField(col, &field);
  col->SetCellType(ctEdit);
  TRect out;
  Boolean fromField;
  EXPECT_EQ(Draw(0, Rect(0, 0, 60, 30), out, fromField), ctEdit);
}

TEST_F(EmptyGraphics, RadioColumnMarksNothingUnlessAnIntegerFieldSays) {
  TKelStrings items;
  items.Add(u"Off");
  items.Add(u"On");
  col->SetItems(items);
  col->SetCellType(ctRadioButton);
  C()->SetFont(*g.GetFont());
  const Integer th = CanvasTextHeight(C(), u"Wg");
  const Integer lift = (th - 11) / 2;
  const Integer second = 4 + 18 + CanvasTextWidth(C(), u"Off");
  auto marked = [&](Integer X) { return C()->GetPixel(X + 5, 2 + lift + 5) != static_cast<TColor>(ColorToRGB(clWindow)); };
  TRect out;
  Boolean fromField;
  EXPECT_EQ(Draw(0, Rect(0, 0, 200, 30), out, fromField), ctRadioButton);
  EXPECT_EQ(out, (TRect{4, 2, second + 15 + CanvasTextWidth(C(), u"On") - 4, 26}));
  EXPECT_FALSE(marked(4));
  EXPECT_FALSE(marked(second));

  RecordField field(ftSmallint, &link);
  GridAccess::SetField(col, &field);
  g.Bound = true;
  Draw(0, Rect(0, 0, 200, 30), out, fromField);  // record 0 holds 1
  EXPECT_TRUE(marked(second));
  EXPECT_FALSE(marked(4));
  EXPECT_EQ(link.Active, 7);
}

TEST_F(EmptyGraphics, PictureRoadSourcesAndLayout) {
  TRect out;
  Boolean fromField;
  // Nothing to show.
  Draw(0, Rect(0, 0, 88, 84), out, fromField);
  EXPECT_EQ(out, (TRect{-9, -9, -9, -9}));
  EXPECT_FALSE(fromField);

  // A 100 x 50 picture in an 80 x 80 area, proportionally: 80 x 40, centred.
  TBitmap red;
  red.SetSize(100, 50);
  red.GetCanvas()->GetBrush()->SetColor(clRed);
  red.GetCanvas()->FillRect(Rect(0, 0, 100, 50));
  TPicture pic;
  pic.SetGraphic(&red);
  col->SetGraphic(&pic);
  col->SetStretch(true);
  col->SetStretchFine(true);
  Draw(0, Rect(0, 0, 88, 84), out, fromField);
  EXPECT_EQ(out, (TRect{4, 22, 80, 40}));
  col->SetStretchFine(false);
  Draw(0, Rect(0, 0, 88, 84), out, fromField);
  EXPECT_EQ(out, (TRect{4, 2, 80, 80}));
  col->SetTileGraphic(true);
  C()->FillRect(Rect(0, 0, 300, 200));
  Draw(0, Rect(0, 0, 88, 84), out, fromField, 8);
  EXPECT_EQ(out, (TRect{4, 2, 72, 80}));
  EXPECT_EQ(C()->GetPixel(4, 2), clRed);
  EXPECT_EQ(C()->GetPixel(75, 81), clRed);
  EXPECT_EQ(C()->GetPixel(76, 40), clWhite);  // the button's room
  col->SetTileGraphic(false);
  col->SetGraphic(nullptr);

  // The picture field: only with AutoShowBlobField; a failure there draws
  // nothing and does not escape.
  Draw(0, Rect(0, 0, 88, 84), out, fromField);
  EXPECT_FALSE(fromField);
  GridAccess::AutoShowBlobField(g) = true;
  Draw(0, Rect(0, 0, 88, 84), out, fromField);
  EXPECT_TRUE(fromField);
  EXPECT_EQ(out, (TRect{4, 2, 80, 80}));
  g.Throw = true;
  EXPECT_NO_THROW(Draw(0, Rect(0, 0, 88, 84), out, fromField));
  EXPECT_FALSE(fromField);
  EXPECT_EQ(out, (TRect{-9, -9, -9, -9}));
}

TEST_F(EmptyGraphics, StretchedImageListImageKeepsItsSizeOnTheBitmapsBrush) {
  TImageList images(8, 8);
  TBitmap blue;
  blue.SetSize(8, 8);
  blue.GetCanvas()->GetBrush()->SetColor(clBlue);
  blue.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  images.Add(&blue, nullptr);
  g.SetImages(&images);
  col->SetImageIndex(0);
  col->SetStretch(true);
  TRect out;
  Boolean fromField;
  C()->GetBrush()->SetColor(clYellow);
  C()->FillRect(Rect(0, 0, 300, 200));
  // The picture takes the whole 40 x 40 area; the 8 x 8 image stays 8 x 8
  // at its top left, the rest is the bitmap's white brush.
  Draw(0, Rect(0, 0, 48, 44), out, fromField);
  EXPECT_EQ(out, (TRect{4, 2, 40, 40}));
  EXPECT_EQ(C()->GetPixel(4, 2), clBlue);
  EXPECT_EQ(C()->GetPixel(11, 9), clBlue);
  EXPECT_EQ(C()->GetPixel(12, 10), clWhite);
  EXPECT_EQ(C()->GetPixel(43, 41), clWhite);
  EXPECT_EQ(C()->GetPixel(44, 20), clYellow) << "the cell's graphic margin";
  // Proportional stretching sizes the bitmap the same way: 36 x 36 in a
  // 40 x 36 area, centred, the image at its top left.
  col->SetStretchFine(true);
  C()->FillRect(Rect(0, 0, 300, 200));
  Draw(0, Rect(0, 0, 48, 40), out, fromField);
  EXPECT_EQ(out, (TRect{6, 2, 36, 36}));
  EXPECT_EQ(C()->GetPixel(6, 2), clBlue);
  EXPECT_EQ(C()->GetPixel(13, 9), clBlue);
  EXPECT_EQ(C()->GetPixel(14, 10), clWhite);
  EXPECT_EQ(C()->GetPixel(41, 37), clWhite);
  EXPECT_EQ(C()->GetPixel(5, 20), clYellow);
  g.SetImages(nullptr);
}

// Word-wrapped text of a cell without an object.
class EmptyAutoText : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(4);
    g.SetCols(3);
    bmp.SetSize(300, 200);
    Clear();
    C()->SetFont(*g.GetFont());
    col = g.Columns(1);
  }
  void Clear() {
    C()->GetBrush()->SetStyle(bsSolid);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 300, 200));
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  // The ink's bounding box on the bitmap.
  TRect Ink() {
    TRect r{300, 200, -1, -1};
    for (Integer y = 0; y < 200; ++y)
      for (Integer x = 0; x < 300; ++x)
        if (C()->GetPixel(x, y) != clWhite) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }
  TKelGrid g;
  TBitmap bmp;
  TKelColumn* col = nullptr;
};

TEST_F(EmptyAutoText, AlignmentFromCallerEventAndAttributeRecord) {
  const TRect cell = Rect(0, 0, 300, 100);
  col->SetVerAlignment(vtaTop);
  EXPECT_FALSE(g.DrawEmptyCellAutoText(C(), 1, 1, col, u"MMM", cell, taLeftJustify, 0, 0, 0));
  const TRect left = Ink();
  EXPECT_LT(left.Left, 3 + 4);
  EXPECT_LT(left.Top, 2 + 6);

  // The event turns it right and bottom ...
  Clear();
  g.SetOnGetAlignment([](TObject*, Integer, Integer, TAlignment& H, TVerAlignment& V) {
    H = taRightJustify;
    V = vtaBottom;
  });
  g.DrawEmptyCellAutoText(C(), 1, 1, col, u"MMM", cell, taLeftJustify, 20, 0, 0);
  const TRect right = Ink();
  EXPECT_GT(right.Right, 300 - 4 - 20 - 4);
  EXPECT_LE(right.Right, 300 - 4 - 20);
  EXPECT_GT(right.Bottom, 100 - 2 - 6);

  // ... but assigned attributes win: centred.
  Clear();
  GridAccess::CellData(g)->Init();
  GridAccess::CellData(g)->SetAlignment(taCenter);
  g.DrawEmptyCellAutoText(C(), 1, 1, col, u"MMM", cell, taLeftJustify, 0, 0, 0);
  const TRect centre = Ink();
  EXPECT_NEAR((centre.Left + centre.Right) / 2, (3 + 296) / 2, 3);
  GridAccess::CellData(g)->Init();
  g.SetOnGetAlignment(nullptr);
}

TEST_F(EmptyAutoText, RowHeightChangesOnlyForTheDecidingColumnBeyondTwoPixels) {
  TCanvas* own = g.GetCanvas();
  own->SetFont(*g.GetFont());
  const WideString text = u"several words that wrap over a number of lines in a narrow column";
  g.SetColWidth(0, 60);
  g.SetColWidth(1, 60);
  g.Columns(0)->SetAutoHeight(true);
  col->SetAutoHeight(true);
  ASSERT_EQ(g.GetMaxRowAutoHeightIndex(1), 0);  // empty cells tie: the first column

  // The text's height inside the text margins (3, 2, 4, 2).
  TRect calc{0, 0, 60 - 3 - 4, 0};
  own->RequiredState(csHandleValid | csFontValid);
  KelDrawText(own->GetHandle(), text.c_str(), static_cast<Integer>(text.size()), calc,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  const Integer textH = calc.Height();
  ASSERT_GT(textH, 40);

  // Exactly 2 pixels off: drawn in the present height.
  g.SetRowHeight(1, textH + 2 + 2 + 2);
  const Integer before = g.GetRowHeight(1);
  EXPECT_FALSE(g.DrawEmptyCellAutoText(own, 1, 0, g.Columns(0), text, g.GetCellRect(1, 0), taLeftJustify, 0, 0, 0));
  EXPECT_EQ(g.GetRowHeight(1), before);

  // Three pixels off: the deciding column resizes the row and draws nothing;
  // another column, or another canvas, leaves it.
  g.SetRowHeight(1, textH + 3 + 2 + 2);
  const Integer wanted = g.GetRowAutoHeight(1, 0, text);
  ASSERT_NE(wanted, g.GetRowHeight(1));
  EXPECT_FALSE(g.DrawEmptyCellAutoText(own, 1, 1, col, text, g.GetCellRect(1, 1), taLeftJustify, 0, 0, 0));
  EXPECT_FALSE(g.DrawEmptyCellAutoText(C(), 1, 0, g.Columns(0), text, g.GetCellRect(1, 0), taLeftJustify, 0, 0, 0));
  EXPECT_EQ(g.GetRowHeight(1), textH + 7);
  EXPECT_TRUE(g.DrawEmptyCellAutoText(own, 1, 0, g.Columns(0), text, g.GetCellRect(1, 0), taLeftJustify, 0, 0, 0));
  EXPECT_EQ(g.GetRowHeight(1), wanted);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
