// The grid's title background: what OnDrawTitle paints shows under every
// header cell and in the strip beyond the last one, in the grid's
// coordinates wherever a strip lies.
#include <QColor>
#include <QImage>
#include <algorithm>

#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

TEST(TitleBackground, TheHandlerPaintsUnderTheTitlesAndBeyondThem) {
  ScrollSheet S(gtExcel, 6, 3, 500, 300);
  TKelGrid& g = *S.G;
  // Left of x = 150 (grid coordinates) red, right of it blue: a title
  // shows the colour of where it lies in the grid.
  g.SetOnDrawTitle([](TObject*, TCanvas* Canvas, const TRect& R) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clRed);
    Canvas->FillRect(R);
    Canvas->GetBrush()->SetColor(clBlue);
    Canvas->FillRect(TRect{std::max<Integer>(R.Left, 150), R.Top, std::max<Integer>(R.Right, 150), R.Bottom});
  });
  g.Invalidate();
  for (TInnerPanel* p : S.Strips()) p->Invalidate();
  const QImage shown = S.Painted();
  auto at = [&](Integer X, Integer Y) { return QColor(shown.pixel(X, Y)); };
  const TRect first = g.GetCellRect(0, 0), last = g.GetCellRect(0, 2);
  const Integer top = g.GetTopPanel()->GetTop() + 3;
  ASSERT_LT(first.Left + 3, 150);
  ASSERT_GT(last.Left + 3, 150);
  EXPECT_EQ(at(first.Left + 3, top), QColor(Qt::red)) << "a column title keeps the plain fill";
  EXPECT_EQ(at(last.Left + 3, top), QColor(Qt::blue)) << "the title takes the grid's place, not the strip's";
  EXPECT_EQ(at(last.Right + 20, top), QColor(Qt::blue)) << "the strip beyond the titles";
  const Integer rowTitle = g.GetCellRect(2, 0).Top + 3;
  EXPECT_EQ(at(3, rowTitle), QColor(Qt::red)) << "a row title keeps the plain fill";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
