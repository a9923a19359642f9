// What a setter changes shows at once: a new image index repaints its cell
// or column where the grid has images, and an open in-place editor takes a
// new setting of its column, or its cell's font changed in place.
#include <QColor>
#include <QImage>
#include <memory>

#include "grid/interaction/InplaceEdit.h"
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

TEST(SetterFollowUp, AnOpenEditorTakesItsColumnsSettingsAndItsCellsFont) {
  ScrollSheet S(gtGrid, 6, 4, 500, 300);
  TKelGrid& g = *S.G;
  g.SetRow(1);
  g.SetCol(1);
  g.SetFocus();
  g.ShowEditor();
  ProcessMessages();
  ASSERT_TRUE(g.GetEditorMode());
  auto* editor = static_cast<TInplaceEditor*>(g.GetInplaceEditor());
  ASSERT_NE(editor, nullptr);

  g.Cells(1, 1)->GetFont()->SetSize(21);
  EXPECT_EQ(editor->GetFont()->GetSize(), 21) << "the font changed in place";
  g.Columns(1)->SetBackColor(0x00C0FF);
  EXPECT_EQ(editor->GetColor(), 0x00C0FF);
  g.Columns(1)->SetMaxLength(4);
  EXPECT_EQ(editor->GetMaxLength(), 4);
  g.Columns(1)->SetPasswordChar('*');
  EXPECT_EQ(editor->GetPasswordChar(), u'*');
  g.Columns(1)->SetMask(u"000;1;_");
  EXPECT_EQ(editor->GetEditMask(), u"000;1;_");
  // Another column's settings leave the editor alone.
  g.Columns(2)->SetBackColor(0x123456);
  g.Columns(2)->SetMaxLength(9);
  EXPECT_EQ(editor->GetColor(), 0x00C0FF);
  EXPECT_EQ(editor->GetMaxLength(), 4);
  g.HideEditor();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
