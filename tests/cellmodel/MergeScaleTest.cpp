// Merging, loading and taking apart many blocks: the work the merge routines
// do (list entries and cells visited) grows with the number of blocks, and
// the list stays what the invariant check and the sheet expect. Every
// structure operation here is checked against the grid's invariants.
#include <gtest/gtest.h>

#include <memory>

#include "grid/core/KelGrid.h"
#include "grid/core/MergeList.h"
#include "platform/rtl/Streams.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kCols = 8;

// n blocks of 2 x 2, four to a band of two rows.
std::unique_ptr<TKelGrid> SheetFor(Integer Blocks) {
  auto g = std::make_unique<TKelGrid>();
  g->SetCols(kCols);
  g->SetRows((Blocks + 3) / 4 * 2);
  return g;
}

TCellInfo* OriginOf(TKelGrid& g, Integer Block) { return g.Cells(Block / 4 * 2, Block % 4 * 2); }

void MergeAll(TKelGrid& g, Integer Blocks) {
  for (Integer i = 0; i < Blocks; ++i) {
    const Integer row = i / 4 * 2, col = i % 4 * 2;
    g.MergeCells(row, col, row + 1, col + 1);
  }
}

// The merge routines' steps for merging, loading and unmerging n blocks.
struct Steps {
  uint64_t Merge = 0, Load = 0, Unmerge = 0;
};

Steps Measure(Integer Blocks) {
  Steps s;
  auto g = SheetFor(Blocks);
  uint64_t at = MergeScanSteps();
  MergeAll(*g, Blocks);
  s.Merge = MergeScanSteps() - at;
  EXPECT_EQ(g->GetMergeCells()->GetCount(), Blocks);

  TMemoryStream image;
  g->SaveToStream(&image, false, true);
  image.SetPosition(0);
  TKelGrid loaded;
  at = MergeScanSteps();
  loaded.LoadFromStream(&image);
  s.Load = MergeScanSteps() - at;
  EXPECT_EQ(loaded.GetMergeCells()->GetCount(), Blocks);
  EXPECT_EQ(loaded.CheckInvariants(), "");

  at = MergeScanSteps();
  for (Integer i = 0; i < Blocks; ++i) {
    OriginOf(*g, i)->SetRows(1);
    OriginOf(*g, i)->SetCols(1);
  }
  s.Unmerge = MergeScanSteps() - at;
  EXPECT_EQ(g->GetMergeCells()->GetCount(), 0);
  return s;
}

TEST(MergeScale, WorkGrowsWithTheNumberOfBlocks) {
  const Steps n = Measure(64), n4 = Measure(256);
  // Scanning the list on every merge made four times the blocks sixteen
  // times the work.
  EXPECT_LE(n4.Merge, 5 * n.Merge + 64);
  EXPECT_LE(n4.Load, 5 * n.Load + 64);
  EXPECT_LE(n4.Unmerge, 5 * n.Unmerge + 64);
}

// A block merged over others takes them in, whether the cells on its edges
// (many blocks) or the list (few blocks) are looked at; the frozen part's
// cross flags see the blocks that end beyond it either way.
TEST(MergeScale, WideningAndCrossFlagsFindTheBlocks) {
  for (Integer blocks : {4, 64}) {
    SCOPED_TRACE(blocks);
    auto g = SheetFor(std::max<Integer>(blocks, 16));
    MergeAll(*g, blocks);
    // Rows 1..2, columns 1..2 overlap the first two blocks of the first
    // band and, when it is merged, of the second: the block holds them all.
    g->MergeCells(1, 1, 2, 2);
    TCellInfo* origin = g->Cells(0, 0);
    EXPECT_EQ(origin->GetRows(), blocks > 4 ? 4 : 3);
    EXPECT_EQ(origin->GetCols(), 4);
    EXPECT_EQ(g->CheckInvariants(), "");

    g->SetGridType(gtExcel);  // an invoice has no frozen part
    g->SetFixRowCount(1);
    g->SetFixColCount(3);
    g->UpdateCrossFlag();
    EXPECT_TRUE(g->GetCrossFixRow());
    EXPECT_TRUE(g->GetCrossFixCol());
    // Frozen past every block: none ends beyond the frozen part.
    g->SetFixRowCount(g->GetRows());
    g->SetFixColCount(g->GetCols());
    g->UpdateCrossFlag();
    EXPECT_FALSE(g->GetCrossFixRow());
    EXPECT_FALSE(g->GetCrossFixCol());
  }
}

// The list may be changed behind the index (the grid hands it out): the next
// look-up notices and finds the entries where they are.
TEST(MergeScale, TheIndexFollowsChangesMadeThroughTheList) {
  auto g = SheetFor(16);
  MergeAll(*g, 16);
  TObjList* list = g->GetMergeCells();
  TCellInfo* first = OriginOf(*g, 0);
  list->Remove(first);
  list->Add(first);
  list->Exchange(0, 5);
  EXPECT_EQ(g->CheckInvariants(), "");
  first->SetRows(1);
  first->SetCols(1);
  EXPECT_EQ(list->IndexOf(first), -1);
  EXPECT_EQ(list->GetCount(), 15);
  OriginOf(*g, 7)->SetCols(1);
  OriginOf(*g, 7)->SetRows(1);
  EXPECT_EQ(list->GetCount(), 14);
  EXPECT_EQ(g->CheckInvariants(), "");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
