// A rich cell holding a table draws it as a table: its cells side by side
// inside the grid cell, with their borders.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/Bitmap.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// Two rows of three bordered cells, one inch, two inches and one inch wide.
const char* const kTable =
    "{\\rtf1\\ansi "
    "\\trowd\\trgaph60\\trleft-60"
    "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx1380"
    "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx4260"
    "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx5700"
    "\\pard\\intbl\\fs20 AAAA\\cell BBBB\\cell CCCC\\cell\\row"
    "\\pard\\intbl\\fs20 DDDD\\cell EEEE\\cell FFFF\\cell\\row"
    "\\pard\\par}";

TEST(RichTableCell, DrawsTheTableWithItsCellsSideBySide) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(2);
  g.SetColWidth(1, 420);
  g.SetRowHeight(1, 90);
  TCellInfo* cell = CellAt(g, 1, 1);
  cell->SetCellType(ctRichEdit);
  TMemoryStream m;
  m.WriteBuffer(kTable, static_cast<int64_t>(std::strlen(kTable)));
  m.SetPosition(0);
  cell->LoadRichTextFromStream(&m);

  TBitmap bmp;
  bmp.SetSize(800, 300);
  bmp.GetCanvas()->GetBrush()->SetStyle(bsSolid);
  bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
  bmp.GetCanvas()->FillRect(Rect(0, 0, 800, 300));
  g.DrawCell(bmp.GetCanvas(), cell, 0, 0, false, false);
  const TRect r = cell->GetRect();
  const QImage shot = bmp.GetImage().copy(r.Left - g.GetLeftMargin(), r.Top - g.GetTopMargin(), r.Width(), r.Height());

  // The table's vertical borders: columns of the picture dark over the
  // table's height, at its four cell edges (96, 192 and 96 pixels apart).
  std::vector<int> borders;
  for (int x = 0; x < shot.width(); ++x) {
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y) dark += qGray(shot.pixel(x, y)) < 100;
    if (dark >= 30 && (borders.empty() || x > borders.back() + 2)) borders.push_back(x);
  }
  ASSERT_GE(borders.size(), 4u);
  EXPECT_NEAR(borders[1] - borders[0], 96, 3);
  EXPECT_NEAR(borders[2] - borders[1], 192, 3);
  EXPECT_NEAR(borders[3] - borders[2], 96, 3);
  // Its horizontal borders: above, between and below the two rows.
  std::vector<int> rules;
  for (int y = 0; y < shot.height(); ++y) {
    int dark = 0;
    for (int x = borders[0]; x <= borders[3]; ++x) dark += qGray(shot.pixel(x, y)) < 100;
    if (dark > (borders[3] - borders[0]) * 9 / 10 && (rules.empty() || y > rules.back() + 2)) rules.push_back(y);
  }
  ASSERT_EQ(rules.size(), 3u);
  // Every cell's text inside its own column and row.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      int ink = 0;
      for (int y = rules[row] + 2; y < rules[row + 1] - 1; ++y)
        for (int x = borders[col] + 3; x < borders[col + 1] - 2; ++x) ink += qGray(shot.pixel(x, y)) < 100;
      EXPECT_GT(ink, 20) << row << "," << col;
    }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
