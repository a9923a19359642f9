// A text of a million characters in a small cell: laying it out, measuring
// it and drawing it hand the device about what the cell shows, and what
// shows is what the whole text would show.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// Words of varied length, so that lines break at different places.
String Words(size_t Length) {
  static const char16_t* const kWords[] = {u"alpha ", u"be ", u"gamma ", u"delta ", u"epsilon ", u"z "};
  String s;
  s.reserve(Length + 8);
  for (size_t i = 0; s.size() < Length; ++i) s += kWords[i % 6];
  s.resize(Length);
  return s;
}

constexpr size_t kLong = 1000000;
// What a cell of a few lines may cost: well below the text's length.
constexpr uint64_t kCellBudget = 100000;

class LongText : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(4);
    g.SetCols(4);
    bmp.SetSize(200, 120);
  }
  // The picture of cell (0, 0) holding Text, drawn as a wrapped cell into
  // a 150 x 80 box.
  QImage Wrapped(const String& Text, TVerAlignment V) {
    TCellInfo* c = CellAt(g, 0, 0);
    c->SetWordWrap(true);
    c->SetVerAlignment(V);
    c->SetText(Text);
    Clear();
    g.DrawAutoText(bmp.GetCanvas(), c, Rect(0, 0, 150, 80), 0);
    return bmp.GetImage().copy();
  }
  QImage Line(const String& Text, Integer X) {
    Clear();
    bmp.GetCanvas()->GetFont()->SetColor(clBlack);
    CanvasTextRect(bmp.GetCanvas(), Rect(10, 10, 150, 40), X, 12, Text);
    return bmp.GetImage().copy();
  }
  void Clear() {
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 200, 120));
    c->GetBrush()->SetStyle(bsClear);
  }
  TKelGrid g;
  TBitmap bmp;
};

TEST_F(LongText, AWrappedCellLaysOutOnlyWhatItShows) {
  const String text = Words(kLong);
  for (TVerAlignment v : {vtaTop, vtaCenter, vtaBottom}) {
    SCOPED_TRACE(static_cast<int>(v));
    const uint64_t before = TextCharsLaidOut();
    const QImage whole = Wrapped(text, v);
    EXPECT_LT(TextCharsLaidOut() - before, kCellBudget);
    // Far taller than the cell: it shows its first lines, as the start of
    // it drawn from the top does.
    EXPECT_EQ(whole, Wrapped(text.substr(0, 3000), vtaTop));
  }
  // A text that fits is placed by its alignment as before.
  EXPECT_NE(Wrapped(u"alpha be gamma", vtaBottom), Wrapped(u"alpha be gamma", vtaTop));
}

TEST_F(LongText, RowAutoHeightStopsAtTheTallestRow) {
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetTextTMargin(2);
  c->SetTextBMargin(3);
  const uint64_t before = TextCharsLaidOut();
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, Words(kLong)), 32767 + 5);
  // The tallest row's lines, laid out a few times over while the start
  // grows: a fraction of the text.
  EXPECT_LT(TextCharsLaidOut() - before, kLong / 2);

  // A long text that fits is measured whole: the same height as all its
  // lines laid out at once.
  g.SetColWidth(0, 400);
  const String fits = Words(6000);
  TCanvas* canvas = g.MeasureCanvas();
  canvas->SetFont(*g.GetFont());
  canvas->RequiredState(csHandleValid | csFontValid);
  const TRect cell = c->GetRect();
  TRect r = Rect(0, 0, cell.Right - cell.Left - c->GetTextLMargin() - c->GetTextRMargin(), 0);
  const Integer lines = KelDrawText(canvas->GetHandle(), fits.c_str(), static_cast<Integer>(fits.size()), r,
                                    DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_LEFT);
  ASSERT_GT(lines, 100);
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, fits), lines + 5);
}

TEST_F(LongText, ALongLineIsMeasuredAndDrawnOnlyPastTheBox) {
  const String text = Words(kLong);
  uint64_t before = TextCharsLaidOut();
  const TRect box = g.GetTextRect(bmp.GetCanvas(), text, Rect(10, 10, 150, 40), taCenter, vtaCenter, 0);
  EXPECT_LT(TextCharsLaidOut() - before, kCellBudget);
  EXPECT_EQ(box.Left, 10);
  EXPECT_GT(box.Right, 150);

  before = TextCharsLaidOut();
  const QImage whole = Line(text, 10);
  EXPECT_LT(TextCharsLaidOut() - before, kCellBudget);
  EXPECT_EQ(whole, Line(text.substr(0, 200), 10));
  // Started left of the box, the line still shows the same glyphs.
  EXPECT_EQ(Line(text, -40), Line(text.substr(0, 300), -40));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
