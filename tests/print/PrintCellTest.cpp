// One printed cell, drawn onto a bitmap at screen scale and at 600 dpi:
// its background, pattern, raised face, owner drawing, merged block, text
// forms and the events that change them; and the grid is never changed by
// printing it.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr TColor kPaper = 0xB4B4B4, kYellow = 0x00FFFF, kGreen = 0x00C000, kRed = 0x0000FF, kBlue = 0xFF0000,
                 kCyan = 0xFFFF00;
constexpr double kScales[] = {1.0, 600.0 / 96.0};

TColor ColorAt(const QImage& Img, int X, int Y) {
  const QRgb p = Img.pixel(X, Y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

Boolean Dark(TColor C) { return (C & 0xFF) < 90 && ((C >> 8) & 0xFF) < 90 && ((C >> 16) & 0xFF) < 90; }

// How many pixels of the box (fractions of the image) satisfy Pred.
int CountIn(const QImage& Img, double X1, double Y1, double X2, double Y2, const std::function<bool(TColor)>& Pred) {
  int n = 0;
  for (int y = static_cast<int>(Y1 * Img.height()); y < static_cast<int>(Y2 * Img.height()); ++y)
    for (int x = static_cast<int>(X1 * Img.width()); x < static_cast<int>(X2 * Img.width()); ++x)
      n += Pred(ColorAt(Img, x, y));
  return n;
}
int DarkIn(const QImage& Img, double X1, double Y1, double X2, double Y2) {
  return CountIn(Img, X1, Y1, X2, Y2, [](TColor C) { return Dark(C); });
}

// The bounding box of the dark pixels.
TRect InkBox(const QImage& Img) {
  TRect box{Img.width(), Img.height(), -1, -1};
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x)
      if (Dark(ColorAt(Img, x, y))) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

class PrintCell : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    SetScreenPixelsPerInch(96, 96);
    grid.SetRows(6);
    grid.SetCols(4);
    for (Integer c = 0; c < 4; ++c) grid.SetColWidth(c, 120);
    for (Integer r = 0; r < 5; ++r) grid.SetRowHeight(r, 40);
    grid.SetRowHeight(5, 120);
    print.SetKelGrid(&grid);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }

  // The position printed alone on grey paper at Scale, the page's corner at
  // the position's own corner: through DrawCell when it has a cell object,
  // else through DrawEmptyCell.
  QImage Print(Integer Row, Integer Col, double Scale = 1.0, Boolean Mono = false) {
    const TRect p = grid.GetCellPrintRect(Row, Col);
    TBitmap bmp;
    bmp.SetSize(static_cast<Integer>(RoundHalfAway(p.Width() * Scale)),
                static_cast<Integer>(RoundHalfAway(p.Height() * Scale)));
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(kPaper);
    c->FillRect(TRect{0, 0, bmp.GetWidth(), bmp.GetHeight()});
    if (grid.PeekCell(Row, Col)) print.DrawCell(c, grid.Cells(Row, Col), p.Left, p.Top, 0, 0, Scale, Scale, Mono);
    else print.DrawEmptyCell(c, Row, Col, p.Left, p.Top, 0, 0, Scale, Scale, Mono);
    return bmp.GetImage().convertToFormat(QImage::Format_RGB32);
  }
  TColor Middle(const QImage& Img) { return ColorAt(Img, Img.width() / 2, Img.height() / 2); }
  Integer CellObjects() {
    Integer n = 0;
    for (Integer r = 0; r < grid.GetRows(); ++r)
      for (Integer c = 0; c < grid.GetCols(); ++c) n += grid.PeekCell(r, c);
    return n;
  }

  TKelGrid grid;
  TKelPrint print{nullptr};
};

TEST_F(PrintCell, BackgroundFillPatternAndBlackAndWhite) {
  grid.Cells(0, 0)->SetBackColor(kYellow);
  grid.Cells(0, 1)->SetBackColor(clWhite);
  grid.Cells(0, 2)->SetBackColor(kGreen);
  grid.Cells(0, 2)->SetBrushStyle(bsCross);
  grid.Cells(0, 2)->SetBiasColor(kRed);
  grid.Columns(3)->SetBackColor(kCyan);  // (0, 3) has no cell object
  grid.Cells(1, 0)->SetBackColor(kYellow);
  grid.Cells(1, 0)->SetText(u"WWW");
  grid.Cells(1, 0)->SetPrintable(false);
  for (double scale : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    EXPECT_EQ(Middle(Print(0, 0, scale)), kYellow);
    // White solid is the paper's own colour: no fill at all.
    EXPECT_EQ(Middle(Print(0, 1, scale)), kPaper);
    // The pattern's lines in the bias colour over the background colour.
    const QImage pattern = Print(0, 2, scale);
    EXPECT_GT(CountIn(pattern, 0.1, 0.1, 0.9, 0.9, [](TColor C) { return C == kGreen; }), 0);
    EXPECT_GT(CountIn(pattern, 0.1, 0.1, 0.9, 0.9, [](TColor C) { return C == kRed; }), 0);
    EXPECT_EQ(CountIn(pattern, 0.1, 0.1, 0.9, 0.9, [](TColor C) { return C == kPaper; }), 0);
    EXPECT_EQ(Middle(Print(0, 3, scale)), kCyan);
    // Black and white printing fills nothing.
    EXPECT_EQ(Middle(Print(0, 0, scale, true)), kPaper);
    EXPECT_EQ(Middle(Print(0, 3, scale, true)), kPaper);
    // A cell that is not printable prints nothing at all.
    const QImage hidden = Print(1, 0, scale);
    EXPECT_EQ(CountIn(hidden, 0, 0, 1, 1, [](TColor C) { return C != kPaper; }), 0);
  }
}

TEST_F(PrintCell, WithoutAColourPrinterTextPrintsBlack) {
  TFont red;
  red.Assign(*grid.GetFont());
  red.SetColor(kRed);
  red.SetSize(14);
  grid.Cells(1, 0)->SetFont(red);
  grid.Cells(1, 0)->SetText(u"WWW");
  auto redInk = [](const QImage& Img) { return CountIn(Img, 0, 0, 1, 1, [](TColor C) { return C == kRed; }); };
  EXPECT_GT(redInk(Print(1, 0)), 0);
  print.SetColorPrinter(false);
  const QImage mono = Print(1, 0, 1.0, true);
  EXPECT_EQ(redInk(mono), 0);
  EXPECT_GT(DarkIn(mono, 0, 0, 1, 1), 0);
}

TEST_F(PrintCell, RaisedFaceStartsFurtherInBelowARaisedCell) {
  for (Integer r : {1, 2}) {
    grid.Cells(r, 1)->SetCtl3D(true);
    grid.Cells(r, 1)->SetBackColor(kYellow);
  }
  for (double scale : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const Integer px = static_cast<Integer>(RoundHalfAway(scale));
    const QImage top = Print(1, 1, scale), below = Print(2, 1, scale);
    EXPECT_EQ(Middle(top), kYellow);
    EXPECT_EQ(ColorAt(top, top.width() / 2, 0), clWhite);   // lit top edge
    EXPECT_EQ(ColorAt(top, 0, top.height() / 2), clWhite);  // lit left edge
    // The face under a raised cell starts one print pixel further down.
    EXPECT_EQ(ColorAt(below, below.width() / 2, px - 1), kYellow);
    EXPECT_EQ(ColorAt(below, below.width() / 2, px), clWhite);
    EXPECT_EQ(ColorAt(Print(1, 1, scale, true), top.width() / 2, 0), kPaper);  // no face in black and white
  }
}

TEST_F(PrintCell, ARaisedPositionWithoutGridLinesGetsNoFace) {
  grid.Columns(3)->SetBackColor(kCyan);
  grid.SetOnGetCellData([](TObject*, Integer Row, Integer, TCellData* Data) {
    if (Row == 3) Data->SetCtl3D(true);
  });
  for (double scale : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const Integer px = static_cast<Integer>(RoundHalfAway(scale));
    print.SetPrintGridLine(true);
    const QImage face = Print(3, 3, scale);
    EXPECT_EQ(ColorAt(face, face.width() / 2, 0), clWhite);
    EXPECT_EQ(Middle(face), kCyan);
    // No face, and the fill still leaves the lit edge's place to the paper.
    print.SetPrintGridLine(false);
    const QImage plain = Print(3, 3, scale);
    EXPECT_EQ(ColorAt(plain, plain.width() / 2, px - 1), kPaper);
    EXPECT_EQ(ColorAt(plain, px - 1, plain.height() / 2), kPaper);
    EXPECT_EQ(ColorAt(plain, plain.width() / 2, px), kCyan);
    EXPECT_FALSE(grid.PeekCell(3, 3));
  }
}

TEST_F(PrintCell, OwnerDrawingUnderTheTextOrInsteadOfIt) {
  grid.Cells(1, 2)->SetText(u"WWWW");
  Boolean handled = false;
  std::vector<std::pair<Integer, Integer>> asked;
  TRect given{};
  grid.SetOnDrawCell([&](TObject*, Integer Row, Integer Col, TCanvas* Canvas, const TRect& R, Boolean& Handled) {
    asked.emplace_back(Row, Col);
    given = R;
    Canvas->GetBrush()->SetColor(kRed);
    Canvas->FillRect(R);
    Handled = handled;
  });
  for (double scale : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    handled = false;
    const QImage under = Print(1, 2, scale);
    EXPECT_EQ(given, (TRect{0, 0, 120, 40}));  // print pixels: the picture is stretched
    EXPECT_EQ(ColorAt(under, under.width() - 4 * static_cast<int>(scale), under.height() / 2), kRed);
    EXPECT_GT(DarkIn(under, 0.05, 0.1, 0.95, 0.9), 0);  // the text over it
    handled = true;
    const QImage instead = Print(1, 2, scale);
    EXPECT_EQ(Middle(instead), kRed);
    EXPECT_EQ(DarkIn(instead, 0.05, 0.1, 0.95, 0.9), 0);
    // A position without a cell object: its picture too.
    const QImage empty = Print(2, 2, scale);
    EXPECT_EQ(Middle(empty), kRed);
  }
  EXPECT_EQ(asked.front(), (std::pair<Integer, Integer>{1, 2}));
  EXPECT_FALSE(grid.PeekCell(2, 2));
  // A handler that raises: the error reaches the caller and the recording
  // is freed on the way (the sanitizer build would see it leak).
  grid.SetOnDrawCell(
      [](TObject*, Integer, Integer, TCanvas*, const TRect&, Boolean&) { throw EInvalidOperation(u"drawing failed"); });
  EXPECT_THROW(Print(1, 2), EInvalidOperation);
  EXPECT_THROW(Print(2, 2), EInvalidOperation);
}

TEST_F(PrintCell, ACoveredCellPrintsItsMergeOrigin) {
  grid.MergeCells(3, 0, 4, 1);
  grid.Cells(3, 0)->SetBackColor(kGreen);
  std::vector<std::pair<Integer, Integer>> asked;
  grid.SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData*) { asked.emplace_back(Row, Col); });
  ASSERT_TRUE(grid.PeekCell(4, 1));
  for (double scale : kScales) {
    asked.clear();
    EXPECT_EQ(Middle(Print(4, 1, scale)), kGreen);
    ASSERT_FALSE(asked.empty());
    for (const auto& a : asked) EXPECT_EQ(a, (std::pair<Integer, Integer>{3, 0}));
  }
}

TEST_F(PrintCell, PrintingNeverMakesCellObjects) {
  grid.MergeCells(3, 2, 4, 3);
  grid.Cells(0, 0)->SetText(u"1");
  grid.Cells(2, 1)->SetLeftText(u"L");
  grid.Cells(2, 1)->SetRightText(u"R");
  grid.Columns(2)->SetValueType(vtCurrency);
  grid.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* Data) { Data->SetFontAngle(0); });
  grid.SetOnDrawCellColor([](TObject*, Integer, Integer, TColor&) {});
  grid.SetOnGetText([](TObject*, Integer, Integer, WideString& Text) { Text += u"x"; });
  grid.SetOnGetAlignment([](TObject*, Integer, Integer, TAlignment&, TVerAlignment&) {});
  grid.SetOnDrawCell([](TObject*, Integer, Integer, TCanvas*, const TRect&, Boolean&) {});
  const Integer before = CellObjects();
  for (Integer r = 0; r < grid.GetRows(); ++r)
    for (Integer c = 0; c < grid.GetCols(); ++c) Print(r, c, 600.0 / 96.0);
  EXPECT_EQ(CellObjects(), before);
}

TEST_F(PrintCell, NumbersAreCutToTheirDigitsAndMoneyGetsItsSymbol) {
  TCellInfo* cell = grid.Cells(1, 0);
  cell->SetAlignment(taLeftJustify);
  // The printed picture of a plain text, for comparison.
  auto plain = [&](const String& Text) {
    cell->SetValueType(vtString);
    cell->SetText(Text);
    return Print(1, 0);
  };
  const struct {
    double Value;
    Integer Digits;
    const char16_t* Printed;
  } cases[] = {{3.14159, 2, u"3.14"}, {3.14159, 0, u"3."}, {3.146, 2, u"3.14"}, {3.5, 4, u"3.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " with " << c.Digits << " digits");
    const QImage expected = plain(c.Printed);
    cell->SetAsFloat(c.Value);
    cell->SetDigits(c.Digits);
    EXPECT_EQ(Print(1, 0), expected);
  }

  grid.SetCurrencySymbol(u"$");
  cell->SetValueType(vtCurrency);
  cell->SetShowCurrencyLine(false);
  cell->SetText(u"12");
  String shown = u"12";
  print.AddThousandSept(cell, shown);  // the money display form
  const QImage dollars = plain(u"$" + shown);
  cell->SetValueType(vtCurrency);
  cell->SetText(u"12");
  EXPECT_EQ(Print(1, 0), dollars);
  cell->SetText(u"");
  EXPECT_EQ(DarkIn(Print(1, 0), 0, 0, 1, 1), 0);  // no symbol alone
}

TEST_F(PrintCell, RuledMoneyThatIsNoNumberPrintsZero) {
  TCellInfo* cell = grid.Cells(1, 0);
  cell->SetValueType(vtCurrency);
  cell->SetShowCurrencyLine(true);
  auto money = [&](const String& Text) {
    cell->SetText(Text);
    return Print(1, 0, 600.0 / 96.0);
  };
  const QImage zero = money(u"0");
  EXPECT_NE(money(u"12"), zero);
  EXPECT_EQ(money(u"abc"), zero);
  EXPECT_EQ(money(u"1e999"), zero);  // out of range counts as no number
}

TEST_F(PrintCell, AnEmptyMoneyPositionPrintsItsRulingOnlyWhenAsked) {
  grid.Columns(2)->SetValueType(vtCurrency);  // ruled by default
  auto marks = [&] { return CountIn(Print(1, 2), 0, 0, 1, 1, [](TColor C) { return C != kPaper; }); };
  EXPECT_GT(marks(), 0);
  grid.Columns(2)->SetPrintCurrencyLine(false);
  EXPECT_EQ(marks(), 0);
  EXPECT_FALSE(grid.PeekCell(1, 2));
}

TEST_F(PrintCell, DiagonalHeaderInBothDirections) {
  TCellInfo* cell = grid.Cells(5, 3);  // 120 x 120
  cell->SetLeftText(u"L");
  cell->SetRightText(u"R");
  cell->SetBiasColor(kRed);
  for (double scale : kScales) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    cell->SetBiasDirection(bdDown);
    const QImage down = Print(5, 3, scale);
    EXPECT_GT(CountIn(down, 0.4, 0.4, 0.6, 0.6, [](TColor C) { return C == kRed; }), 0);  // the line
    EXPECT_GT(DarkIn(down, 0, 0.65, 0.35, 1), 0);                                         // L bottom left
    EXPECT_GT(DarkIn(down, 0.65, 0, 1, 0.35), 0);                                         // R top right
    EXPECT_EQ(DarkIn(down, 0, 0, 0.35, 0.35), 0);
    EXPECT_EQ(DarkIn(down, 0.65, 0.65, 1, 1), 0);

    cell->SetBiasDirection(bdUp);
    const QImage up = Print(5, 3, scale);
    EXPECT_GT(CountIn(up, 0.4, 0.4, 0.6, 0.6, [](TColor C) { return C == kRed; }), 0);
    EXPECT_GT(DarkIn(up, 0, 0, 0.35, 0.35), 0);  // L top left
    EXPECT_GT(DarkIn(up, 0.65, 0.65, 1, 1), 0);  // R bottom right
    EXPECT_EQ(DarkIn(up, 0, 0.65, 0.35, 1), 0);
    EXPECT_EQ(DarkIn(up, 0.65, 0, 1, 0.35), 0);
  }
  // Only a cell with a left or right text gets the line.
  grid.Cells(5, 2)->SetBiasColor(kRed);
  EXPECT_EQ(CountIn(Print(5, 2), 0, 0, 1, 1, [](TColor C) { return C == kRed; }), 0);
}

TEST_F(PrintCell, TurnedTextUnlessShrunkToFit) {
  TCellInfo* cell = grid.Cells(5, 0);  // 120 x 120
  cell->SetText(u"WWWWW");
  cell->SetAlignment(taLeftJustify);
  cell->SetVerAlignment(vtaTop);
  auto box = [&] { return InkBox(Print(5, 0)); };
  const TRect flat = box();
  ASSERT_GT(flat.Width(), flat.Height());
  cell->SetFontAngle(90);
  const TRect turned = box();
  EXPECT_GT(turned.Height(), turned.Width());
  // Placed by its turned box: it reads upwards from the top-left corner's
  // part of the cell, all of it inside.
  EXPECT_LT(turned.Left, 15);
  EXPECT_LT(turned.Top, 15);
  EXPECT_GT(turned.Height(), flat.Width() - 4);
  cell->SetShrinkToFit(true);
  const TRect shrunk = box();
  EXPECT_GT(shrunk.Width(), shrunk.Height());
}

TEST_F(PrintCell, WhichEventHasTheLastWord) {
  grid.Cells(1, 3)->SetText(u"II");
  grid.SetOnGetText([](TObject*, Integer, Integer, WideString& Text) {
    if (Text.empty()) Text = u"II";
  });
  grid.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* Data) {
    Data->SetBackColor(kGreen);
    Data->SetAlignment(taLeftJustify);
  });
  grid.SetOnDrawCellColor([](TObject*, Integer, Integer, TColor& Color) { Color = kBlue; });
  grid.SetOnGetAlignment([](TObject*, Integer, Integer, TAlignment& Horz, TVerAlignment&) { Horz = taRightJustify; });
  // A cell object: the cell-data colour, the alignment event's alignment.
  const QImage object = Print(1, 3);
  EXPECT_EQ(ColorAt(object, 2, 2), kGreen);
  EXPECT_GT(DarkIn(object, 0.5, 0, 1, 1), 0);
  EXPECT_EQ(DarkIn(object, 0, 0, 0.5, 1), 0);
  // A position without one: the other way round.
  const QImage empty = Print(2, 3);
  EXPECT_EQ(ColorAt(empty, 2, 2), kBlue);
  EXPECT_GT(DarkIn(empty, 0, 0, 0.5, 1), 0);
  EXPECT_EQ(DarkIn(empty, 0.5, 0, 1, 1), 0);
}

TEST(PrintCellPlacement, GetDrawRect) {
  const struct {
    TRect Rect;
    Integer W, H;
    TAlignment Align;
    TVerAlignment VerAlign;
    TRect Expected;
  } cases[] = {
      {{0, 0, 6, 6}, 10, 10, taCenter, vtaCenter, {0, 0, 10, 10}},  // a centred box never starts outside
      {{0, 0, 6, 6}, 10, 10, taRightJustify, vtaBottom, {-4, -4, 6, 6}},
      {{10, 20, 110, 60}, 20, 10, taLeftJustify, vtaTop, {10, 20, 30, 30}},
      {{10, 20, 110, 60}, 20, 10, taCenter, vtaCenter, {50, 35, 70, 45}},
      {{0, 0, 7, 7}, 2, 2, taCenter, vtaCenter, {2, 2, 4, 4}},  // halves truncate
      {{10, 20, 110, 60}, 20, 10, taRightJustify, vtaBottom, {90, 50, 110, 60}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TKelPrint::GetDrawRect(c.Rect, c.W, c.H, c.Align, c.VerAlign), c.Expected)
        << c.Rect.Left << "," << c.Rect.Top << " " << c.W << "x" << c.H;
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
