// A number wider than its cell shows as a row of '#' on the screen, as a
// spreadsheet shows it, never with its leading digits cut off (which reads
// as another number), also where a text cell holds the number's digits; a
// text that is no number, or a number that fits, shows as it is.
#include <QImage>

#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

TEST(NumberFit, ANumberTooWideForItsCellShowsAsHashes) {
  ScrollSheet S(gtGrid, 6, 3, 500, 300);
  TKelGrid& g = *S.G;
  g.SetColWidth(1, 50);
  g.SetColWidth(2, 150);
  // In the narrow column and in a wide one: a number, and the same digits
  // as a text.
  for (Integer c : {1, 2}) {
    TCellInfo* number = g.Cells(1, c);
    number->SetValueType(vtFloat);
    number->SetDigits(2);
    number->SetThousandSeparators(true);
    number->SetAsFloat(507403.3);
    g.Cells(2, c)->SetText(u"507,403.30");
    for (Integer r = 1; r <= 3; ++r) g.Cells(r, c)->SetAlignment(taRightJustify);
  }
  ASSERT_EQ(g.CellDisplayText(1, 1), u"507,403.30");
  auto cell = [&](Integer Row, Integer Col) {
    const QImage shown = S.Painted();
    const TRect r = g.GetCellRect(Row, Col);
    return shown.copy(r.Left, r.Top + 1, r.Right - r.Left - 1, r.Bottom - r.Top - 2);
  };
  // Narrow: the number, and its digits as a text, are no cut text but a
  // row of '#', flush right as a text of as many '#' would be.
  const QImage number = cell(1, 1);
  EXPECT_TRUE(number == cell(2, 1)) << "the digits as a text show cut off";
  bool hashes = false;
  for (size_t n = 1; n <= 20 && !hashes; ++n) {
    g.Cells(3, 1)->SetText(String(n, u'#'));
    hashes = cell(3, 1) == number;
  }
  EXPECT_TRUE(hashes) << "the number shows as no row of '#'";
  // Wide: the number shows its digits; a text too wide is clipped as before.
  EXPECT_TRUE(cell(1, 2) == cell(2, 2));
  g.Cells(3, 1)->SetText(String(30, u'#'));
  EXPECT_TRUE(cell(3, 1) != number);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
