// Cell and column pictures: made on demand, copied from the column once,
// pushed from the column only into cells that own one, and repainting the
// cell when they change.
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// A picture holding a bitmap of the given size.
void GiveBitmap(TPicture* P, Integer W, Integer H) {
  TBitmap bmp;
  bmp.SetSize(W, H);
  P->SetGraphic(&bmp);
}

TEST(CellPictureTest, CellPictureIsMadeOnDemandAsACopyOfTheColumns) {
  TKelGrid g;
  GiveBitmap(g.Columns(1)->GetGraphic(), 8, 6);
  TCellInfo* plain = CellAt(g, 0, 0);
  TCellInfo* c = CellAt(g, 0, 1);
  EXPECT_FALSE(c->PeekGraphic());
  EXPECT_EQ(c->GraphicIfAny(), nullptr);

  const Integer repaints = GridAccess::InvalidateCount(g);
  TPicture* p = c->GetGraphic();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(c->PeekGraphic());
  EXPECT_EQ(c->GetGraphic(), p) << "made once";
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints) << "the copy from the column repaints nothing";
  EXPECT_EQ(GridAccess::Record(c), nullptr) << "a picture needs no format record";
  EXPECT_EQ(p->GetWidth(), 8);
  EXPECT_EQ(p->GetHeight(), 6);
  EXPECT_NE(p->GetGraphic(), g.Columns(1)->GetGraphic()->GetGraphic()) << "a copy, owned by the cell";
  EXPECT_EQ(plain->GetGraphic()->GetGraphic(), nullptr) << "a column without a picture gives an empty one";

  // A change of the cell's own picture repaints the cell and leaves the
  // column's alone.
  GiveBitmap(p, 3, 3);
  EXPECT_GT(GridAccess::InvalidateCount(g), repaints);
  EXPECT_EQ(g.Columns(1)->GetGraphic()->GetWidth(), 8);

  // SetGraphic copies the value in; nullptr empties the picture.
  TPicture other;
  GiveBitmap(&other, 5, 4);
  c->SetGraphic(&other);
  EXPECT_EQ(c->GetGraphic(), p) << "the same object, new content";
  EXPECT_EQ(p->GetWidth(), 5);
  c->SetGraphic(nullptr);
  EXPECT_EQ(p->GetGraphic(), nullptr);
}

TEST(CellPictureTest, PictureChangesRepaintUnlessTheGridIsAssigning) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 2, 2);
  TPicture* p = c->GetGraphic();
  Integer repaints = GridAccess::InvalidateCount(g);
  g.SetAssigning(true);
  GiveBitmap(p, 4, 4);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints) << "a bulk copy stores only";
  g.SetAssigning(false);
  g.BeginUpdate();
  repaints = GridAccess::InvalidateCount(g);
  GiveBitmap(p, 2, 2);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints) << "no repaint inside a batch";
  g.EndUpdate();
  repaints = GridAccess::InvalidateCount(g);
  GiveBitmap(p, 6, 6);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 1);
}

TEST(CellPictureTest, ColumnPictureReachesOnlyCellsWithTheirOwn) {
  TKelGrid g;
  TKelColumn* col = g.Columns(0);
  TCellInfo* owning = CellAt(g, 0, 0);
  TCellInfo* without = CellAt(g, 1, 0);
  TCellInfo* otherColumn = CellAt(g, 0, 1);
  owning->GetGraphic();
  otherColumn->GetGraphic();

  const Integer slotCount = g.GetCellList()->GetCount();
  GiveBitmap(col->GetGraphic(), 7, 7);
  EXPECT_EQ(owning->GetGraphic()->GetWidth(), 7);
  EXPECT_FALSE(without->PeekGraphic()) << "a cell without its own shows the column's";
  EXPECT_EQ(otherColumn->GetGraphic()->GetWidth(), 0);
  EXPECT_EQ(g.GetCellList()->Get(2 * 4 + 0), nullptr) << "no cell object is created";
  EXPECT_EQ(g.GetCellList()->GetCount(), slotCount);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0) << "the push runs inside one closed batch";

  col->SetGraphic(nullptr);
  EXPECT_EQ(owning->GetGraphic()->GetGraphic(), nullptr);

  // Nothing is pushed while the grid copies in bulk.
  g.SetAssigning(true);
  GiveBitmap(col->GetGraphic(), 9, 9);
  g.SetAssigning(false);
  EXPECT_EQ(owning->GetGraphic()->GetGraphic(), nullptr);
}

TEST(CellPictureTest, ColumnAssignCopiesThePictureAndGivesItToOwningCells) {
  TKelGrid g;
  TKelColumn* source = g.Columns(3);
  GiveBitmap(source->GetGraphic(), 11, 12);
  TKelColumn* target = g.Columns(0);
  TCellInfo* owning = CellAt(g, 1, 0);
  owning->GetGraphic();
  TCellInfo* without = CellAt(g, 2, 0);

  target->Assign(source);
  EXPECT_EQ(target->GetGraphic()->GetWidth(), 11);
  EXPECT_NE(target->GetGraphic()->GetGraphic(), source->GetGraphic()->GetGraphic());
  EXPECT_EQ(owning->GetGraphic()->GetHeight(), 12);
  EXPECT_FALSE(without->PeekGraphic());
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
}

TEST(CellPictureTest, GridWithPicturesEverywhereGoesCleanly) {
  // Run under the sanitizers: cell and column pictures are freed with their
  // handlers detached first.
  auto* g = new TKelGrid;
  for (Integer col = 0; col < 4; ++col) GiveBitmap(g->Columns(col)->GetGraphic(), 4, 4);
  for (Integer r = 0; r < 4; ++r) GiveBitmap(CellAt(*g, r, r)->GetGraphic(), 2, 2);
  delete g;
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
