// What painting remembers between repaints (text sizes, drawing state)
// must follow every change: a grid painted, changed and painted again shows
// the same picture as a grid built with the change from the start.
#include <functional>
#include <string>
#include <vector>

#include "grid/core/KelGridNumberMemo.h"
#include "grid/core/KelGridTextMeasure.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

// Numbers with thousands separators, centred labels, bold and coloured
// cells given per paint, a frame here and there.
void Base(TKelGrid& G) {
  for (Integer c = 0; c < G.GetCols(); ++c) {
    TKelColumn* column = G.Columns(c);
    if (c % 2 == 0) {
      column->SetValueType(vtFloat);
      column->SetDigits(2);
      column->SetThousandSeparators(true);
      column->SetAlignment(taRightJustify);
      // Wide enough for the numbers: one that does not fit shows as '#'.
      G.SetColWidth(c, 110);
    } else {
      column->SetAlignment(taCenter);
    }
  }
  G.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    if (Col % 2 == 0) {
      const std::string s = std::to_string(Row * 1234567 + Col * 89) + ".5";
      Text.assign(s.begin(), s.end());
    } else if (Col != 3) {
      Text = u"Row " + String(1, static_cast<char16_t>(u'A' + Row % 26));
    }
  });
  G.SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* D) {
    if (Row % 5 == 0) D->SetFontBold(true);
    if ((Row + Col) % 7 == 0) D->SetBackColor(0xCCF2FF);
    if (Row % 4 == 2) {
      D->SetTopFrame(true);
      D->SetBottomFrame(true);
    }
  });
  G.Cells(2, 3)->SetText(u"Hello");
  G.Cells(4, 3)->SetText(u"Second line of text");
  G.Cells(4, 3)->GetFont()->SetStyle(TFontStyles{fsItalic});
}

QImage FullRepaint(ScrollSheet& S) {
  InvalidateRect(S.Handle(), nullptr, 0);
  return S.Painted();
}

TEST(PaintCache, ChangesBetweenTwoPaintsShowAsOnAFreshGrid) {
  struct TChange {
    const char* What;
    std::function<void(TKelGrid&)> Apply;
  };
  const std::vector<TChange> changes = {
      {"cell text", [](TKelGrid& G) { G.Cells(2, 3)->SetText(u"Hello, world"); }},
      {"cell font", [](TKelGrid& G) { G.Cells(4, 3)->GetFont()->SetStyle(TFontStyles{fsBold}); }},
      {"cell font size", [](TKelGrid& G) { G.Cells(2, 3)->GetFont()->SetSize(12); }},
      {"column alignment", [](TKelGrid& G) { G.Columns(1)->SetAlignment(taLeftJustify); }},
      {"column digits", [](TKelGrid& G) { G.Columns(0)->SetDigits(0); }},
      {"column width", [](TKelGrid& G) { G.SetColWidth(2, 95); }},
      {"column separators", [](TKelGrid& G) { G.Columns(2)->SetThousandSeparators(false); }},
      {"column back colour", [](TKelGrid& G) { G.Columns(5)->SetBackColor(0xE0FFE0); }},
      {"grid font", [](TKelGrid& G) { G.GetFont()->SetSize(11); }},
      {"grid font face", [](TKelGrid& G) { G.GetFont()->SetName(u"DejaVu Serif"); }},
      {"line colour", [](TKelGrid& G) { G.SetLineColor(clTeal); }},
  };
  for (const TChange& change : changes) {
    // The reference first, from nothing remembered; then the grid that
    // remembers the old state when it changes.
    paint::ForgetTextMeasures();
    ScrollSheet fresh(gtExcel, 30, 8, 520, 360);
    Base(*fresh.G);
    change.Apply(*fresh.G);
    const QImage reference = FullRepaint(fresh);
    paint::ForgetTextMeasures();

    ScrollSheet changed(gtExcel, 30, 8, 520, 360);
    Base(*changed.G);
    const QImage before = FullRepaint(changed);
    change.Apply(*changed.G);
    const QImage after = FullRepaint(changed);
    EXPECT_FALSE(after == before) << change.What << ": the change shows";
    EXPECT_TRUE(after == reference) << change.What;
  }
}

// A cell whose value changes at every repaint of it measures and formats
// each value once and leaves none of them remembered; the window's texts,
// painted twice, stay remembered, and the cell shows its last value as a
// fresh grid does.
TEST(PaintCache, AValueShownOnceIsNotRemembered) {
  static long long bump = 0;
  auto build = [](TKelGrid& G) {
    Base(G);
    G.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
      const long long v = Row * 1234567LL + Col * 89 + (Row == 4 && Col == 2 ? bump : 0);
      // The text columns carry a unit: a number alone is measured from its
      // font's table of number glyphs, never remembered.
      const std::string s = std::to_string(v) + (Col % 2 == 0 ? ".5" : ".5 kg");
      Text.assign(s.begin(), s.end());
    });
  };
  paint::ForgetTextMeasures();
  ScrollSheet changed(gtExcel, 30, 8, 520, 360);
  build(*changed.G);
  FullRepaint(changed);
  FullRepaint(changed);
  const size_t sizes = paint::TextMeasureCount(), forms = paint::NumberTextCount();
  EXPECT_GT(sizes, 0u);
  EXPECT_GT(forms, 0u);
  for (int i = 0; i < 3000; ++i) {
    bump += 1000;
    changed.G->RefreshCell(4, 2);
  }
  EXPECT_EQ(paint::TextMeasureCount(), sizes);
  EXPECT_EQ(paint::NumberTextCount(), forms);
  const QImage after = changed.Painted();

  paint::ForgetTextMeasures();
  ScrollSheet fresh(gtExcel, 30, 8, 520, 360);
  build(*fresh.G);
  EXPECT_TRUE(FullRepaint(fresh) == after);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
