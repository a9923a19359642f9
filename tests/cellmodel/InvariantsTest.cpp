// The grid's own check of its structure: silent on sheets the operations
// leave, and naming the first broken invariant when one is planted.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/cellmodel/GridFixture.h"
#include "tests/cellmodel/StructureSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::LoadSheet;

// A 4 x 3 sheet with texts, a 2 x 2 block at (1, 0) and a hidden row.
void Build(TKelGrid& g) {
  LoadSheet(g, {"a b c", "d e f", "g h i", "j k l"});
  g.MergeCells(1, 0, 2, 1);
  g.SetRowVisible(3, false);
}

TEST(InvariantsTest, HoldAfterTheStructureOperations) {
  TKelGrid g;
  Build(g);
  EXPECT_EQ(g.CheckInvariants(), "");
  g.InsertRow(1, 2, true);
  EXPECT_EQ(g.CheckInvariants(), "");
  g.DeleteCol(0);
  EXPECT_EQ(g.CheckInvariants(), "");
  g.SetColWidth(1, 0);
  g.SetRowHeight(0, 40);
  EXPECT_EQ(g.CheckInvariants(), "");
  g.SetRows(0);
  EXPECT_EQ(g.CheckInvariants(), "");
}

// A sheet with a frozen row and a merged title over it loads from its own
// file with the invariants holding at every step of the load, also into a
// grid that already holds it (the build starts from that grid's frozen
// lines).
TEST(InvariantsTest, HoldWhileASheetWithAFrozenMergedTitleLoads) {
  for (const TGridType type : {gtExcel, gtGrid, gtInvoice}) {
    TKelGrid g;
    g.SetGridType(type);
    LoadSheet(g, {"title x y", "a b c", "d e f"});
    g.SetFixRowCount(1);
    g.MergeCells(0, 0, 0, 2);
    g.SetFixColCount(1);
    TMemoryStream saved;
    g.SaveToStream(&saved);
    saved.SetPosition(0);
    TKelGrid loaded;
    for (int pass = 0; pass < 2; ++pass) {
      saved.SetPosition(0);
      loaded.LoadFromStream(&saved);
      EXPECT_EQ(loaded.CheckInvariants(), "");
      EXPECT_EQ(loaded.GetFixRowCount(), 1);
      EXPECT_EQ(loaded.GetFixColCount(), 1);
      EXPECT_EQ(loaded.Cells(0, 0)->GetCols(), 3);
    }
  }
}

// Each fault is planted through the test accessor, checked, and taken back
// so that the grid frees what it owns.
struct Planted {
  const char* name;
  const char* expected;  // the start of the description
  std::function<void(TKelGrid&)> plant, restore;
};

TCellInfo* Slot(TKelGrid& g, Integer Index) { return g.GetCellList()->Get(Index); }

TEST(InvariantsTest, NameThePlantedFault) {
  const Planted cases[] = {
      {"a row record too many", "row records: 5 for 4 rows",
       [](TKelGrid& g) { GridAccess::RowHeights(g).emplace_back(); },
       [](TKelGrid& g) { GridAccess::RowHeights(g).pop_back(); }},
      {"a row total off by one", "running total of row 2",
       [](TKelGrid& g) { ++GridAccess::RowHeights(g)[2].TotalHeight; },
       [](TKelGrid& g) { --GridAccess::RowHeights(g)[2].TotalHeight; }},
      {"a negative row height", "negative height of row 0",
       [](TKelGrid& g) { GridAccess::RowHeights(g)[0].Height = -1; },
       [](TKelGrid& g) { GridAccess::RowHeights(g)[0].Height = g.GetDefaultRowHeight(); }},
      {"a hidden row with a height", "hidden row with a height: 3",
       [](TKelGrid& g) { GridAccess::RowHeights(g)[3].Height = 5; },
       [](TKelGrid& g) { GridAccess::RowHeights(g)[3].Height = 0; }},
      {"a column total off by one", "running total of column 1",
       [](TKelGrid& g) { ++GridAccess::TotalWidth(g.Columns(1)); },
       [](TKelGrid& g) { --GridAccess::TotalWidth(g.Columns(1)); }},
      {"a cell object in another slot", "cell object out of its slot at 0,1",
       [](TKelGrid& g) {
         TCellInfo* c = Slot(g, 1);
         g.GetCellList()->Put(1, Slot(g, 2));
         g.GetCellList()->Put(2, c);
       },
       [](TKelGrid& g) {
         TCellInfo* c = Slot(g, 1);
         g.GetCellList()->Put(1, Slot(g, 2));
         g.GetCellList()->Put(2, c);
       }},
      {"a covered cell naming another origin", "block not covered by its origin at 2,1",
       [](TKelGrid& g) { GridAccess::Record(Slot(g, 7))->FMergeRow = 0; },
       [](TKelGrid& g) { GridAccess::Record(Slot(g, 7))->FMergeRow = 1; }},
      {"an origin left out of the merge list", "merge origin not listed at 1,0",
       [](TKelGrid& g) { g.GetMergeCells()->Remove(Slot(g, 3)); },
       [](TKelGrid& g) { g.GetMergeCells()->Add(Slot(g, 3)); }},
      {"an origin listed twice", "merge list entry listed twice at 1",
       [](TKelGrid& g) { g.GetMergeCells()->Add(Slot(g, 3)); }, [](TKelGrid& g) { g.GetMergeCells()->Delete(1); }},
      {"a press field with no press", "a press field outlives its gesture",
       [](TKelGrid& g) { GridAccess::PressFields(g).PtIndex = 4; },
       [](TKelGrid& g) { GridAccess::PressFields(g).PtIndex = -1; }},
      {"a fill field in a plain press", "a fill field outlives its gesture",
       [](TKelGrid& g) {
         GridAccess::Pointer(g).BeginPress(TPoint{5, 5}, 0, 0, true);
         GridAccess::FillFields(g).HandlePoint = TPoint{5, 5};
       },
       [](TKelGrid& g) { GridAccess::Pointer(g).End(); }},
      {"a sizing field left after the sizing", "a sizing field outlives its gesture",
       [](TKelGrid& g) { GridAccess::SizingFields(g).Col = 1; },
       [](TKelGrid& g) { GridAccess::SizingFields(g).Col = -1; }},
      {"a sizing that names no column", "a sizing gesture without its one row or column",
       [](TKelGrid& g) {
         GridAccess::Pointer(g).BeginSizing(true, 1, TPoint{5, 5});
         GridAccess::SizingFields(g).Col = -1;
       },
       [](TKelGrid& g) { GridAccess::Pointer(g).End(); }},
      {"a saved cell with no fill", "saved copies outlive the last fill",
       [](TKelGrid& g) { GridAccess::LastFill(g).Record(0, 0, std::make_unique<TMemoryStream>()); },
       [](TKelGrid& g) { GridAccess::LastFill(g).ForgetSaved(); }},
      {"a hint waiting for no cell", "a cell hint waits without its cell",
       [](TKelGrid& g) {
         GridAccess::Hints(g).Wait(TRowCol{-1, -1}, u"hint", TPoint{0, 0});
       },
       [](TKelGrid& g) { GridAccess::Hints(g).Cancel(); }},
      {"a batch closed twice", "update batches closed more often than opened",
       [](TKelGrid& g) { GridAccess::Counters(g).LeaveUpdate(); },
       [](TKelGrid& g) { GridAccess::Counters(g).EnterUpdate(); }},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.name);
    TKelGrid g;
    Build(g);
    ASSERT_EQ(g.CheckInvariants(), "");
    c.plant(g);
    EXPECT_EQ(g.CheckInvariants().rfind(c.expected, 0), 0u) << g.CheckInvariants();
    c.restore(g);
    EXPECT_EQ(g.CheckInvariants(), "");
  }
}

// A structure operation that leaves a planted fault behind reports it
// through the installed report (the tests install one that fails the test;
// here a recording one stands in for it).
std::string gHeard;
void Record(const TCustomKelGrid&, const std::string& Broken) { gHeard = Broken; }

TEST(InvariantsTest, StructureOperationsReportABrokenInvariant) {
  TKelGrid g;
  Build(g);
  const TCustomKelGrid::TInvariantReport saved = TCustomKelGrid::GetInvariantReport();
  TCustomKelGrid::SetInvariantReport(&Record);
  gHeard.clear();
  g.GetMergeCells()->Remove(Slot(g, 3));
  g.SetColWidth(2, 70);
  TCustomKelGrid::SetInvariantReport(saved);
  EXPECT_EQ(gHeard, "merge origin not listed at 1,0");
  g.GetMergeCells()->Add(Slot(g, 3));
  EXPECT_EQ(g.CheckInvariants(), "");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
