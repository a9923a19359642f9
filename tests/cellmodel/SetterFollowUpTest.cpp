// What a setter changes shows at once: a new image index repaints its cell
// or column where the grid has images.
#include <QColor>
#include <QImage>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

std::unique_ptr<TBitmap> Filled(TColor Color) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(8, 8);
  b->GetCanvas()->GetBrush()->SetColor(Color);
  b->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  return b;
}

// How many pixels of the cell show Color.
int Count(const QImage& Shown, const TRect& R, QColor Color) {
  int n = 0;
  for (Integer y = R.Top; y < R.Bottom; ++y)
    for (Integer x = R.Left; x < R.Right; ++x) n += QColor(Shown.pixel(x, y)) == Color;
  return n;
}

TEST(SetterFollowUp, ANewImageIndexRepaintsTheCellAndTheColumn) {
  ScrollSheet S(gtGrid, 6, 4, 500, 300);
  TKelGrid& g = *S.G;
  TImageList images(8, 8);
  auto red = Filled(clRed), blue = Filled(clBlue);
  images.Add(red.get(), nullptr);
  images.Add(blue.get(), nullptr);
  g.SetImages(&images);
  g.Cells(1, 1)->SetImageIndex(0);
  g.Columns(2)->SetImageIndex(0);
  QImage shown = S.Painted();
  ASSERT_EQ(Count(shown, g.GetCellRect(1, 1), Qt::red), 64);
  ASSERT_EQ(Count(shown, g.GetCellRect(3, 2), Qt::red), 64);
  // Painting only what the setters marked shows the new images.
  g.Cells(1, 1)->SetImageIndex(1);
  g.Columns(2)->SetImageIndex(1);
  shown = S.Painted();
  EXPECT_EQ(Count(shown, g.GetCellRect(1, 1), Qt::blue), 64) << "the cell";
  EXPECT_EQ(Count(shown, g.GetCellRect(3, 2), Qt::blue), 64) << "the column";
  g.SetImages(nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
