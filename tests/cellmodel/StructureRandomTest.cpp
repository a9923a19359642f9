// Random runs of structure operations against a plain model of the sheet:
// after every step the grid's invariants hold (sheet, sizes, formula host)
// and every cell holds the text the model says.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/cellmodel/GridFixture.h"
#include "tests/cellmodel/StructureSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using Model = std::vector<std::vector<std::string>>;

// A position without a cell object and a cell whose stored text is empty both read as "", so the
// model needs only one kind of blank. The lookup goes through the const sheet, and a null result
// is an expected answer here.
std::string TextAt(const TCustomKelGrid& g, Integer Row, Integer Col) {
  const TCellInfo* cell = g.Sheet().CellAt(Row, Col);
  return cell == nullptr ? std::string() : StringToUtf8(GridAccess::StoredText(cell));
}

// The grid's own check runs first because the cell reads below rely on its counts and positions. A
// failing ASSERT leaves only this helper, so the caller has to look for a fatal failure itself.
void ExpectMatches(const TCustomKelGrid& g, const Model& m, int Step) {
  ASSERT_EQ(g.CheckInvariants(), "") << "after step " << Step;
  ASSERT_TRUE(GridAccess::Counters(g).Idle()) << "after step " << Step;
  ASSERT_EQ(g.GetRows(), static_cast<Integer>(m.size())) << "after step " << Step;
  for (Integer r = 0; r < g.GetRows(); ++r) {
    // The model keeps its width only in its rows, so the column count is compared once per row and
    // would go unchecked on a sheet without rows.
    ASSERT_EQ(g.GetCols(), static_cast<Integer>(m[static_cast<size_t>(r)].size())) << "after step " << Step;
    for (Integer c = 0; c < g.GetCols(); ++c)
      ASSERT_EQ(TextAt(g, r, c), m[static_cast<size_t>(r)][static_cast<size_t>(c)])
          << "cell " << r << "," << c << " after step " << Step;
  }
}

// Each operation is applied to the grid and then to the model in the same terms, so the two can
// differ only if the grid moves or loses a text. The trace gives the seed and the messages give
// the step, which together locate a failure.
TEST(StructureRandomTest, OperationsKeepTheSheetAndItsTexts) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Both bounds are inclusive and Low must not exceed High, which is why the cases check for an
    // empty sheet before picking an index. The engine's numbers are fixed by the standard but the
    // distribution's are not, so a seed repeats the same run only with the same standard library.
    const auto pick = [&rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(rng); };
    TKelGrid g;
    g.SetRows(3);
    // The four columns must equal the width a new grid starts with, since only the row count is
    // set above.
    Model m(3, std::vector<std::string>(4));
    int named = 0;
    for (int step = 0; step < 160; ++step) {
      const Integer rows = g.GetRows(), cols = g.GetCols();
      switch (pick(0, 6)) {
        case 0: {  // a text
          if (rows == 0 || cols == 0) break;
          const Integer r = pick(0, rows - 1), c = pick(0, cols - 1);
          // The running number makes every text unique within a seed, so a cell that ends up in
          // the wrong place cannot match by chance.
          const std::string text = "t" + std::to_string(++named);
          GridAccess::SetStoredText(test::CellAt(g, r, c), Utf8ToString(text));
          m[static_cast<size_t>(r)][static_cast<size_t>(c)] = text;
          break;
        }
        case 1: {  // rows inserted inside the sheet
          // Growth stops once the sheet has more than 30 rows: 30 rows plus 3 gives at most 33. A
          // skipped operation still goes through the comparison after the switch.
          if (rows == 0 || rows > 30) break;
          // The index is that of an existing row, so new rows land before it and not after the
          // last one; that is left to the append case. With at = 1 and n = 2, the old row 1
          // becomes row 3 in grid and model alike.
          const Integer at = pick(0, rows - 1), n = pick(1, 3);
          g.InsertRow(at, n, false);
          m.insert(m.begin() + at, static_cast<size_t>(n), std::vector<std::string>(static_cast<size_t>(cols)));
          break;
        }
        case 2: {  // a row deleted
          // One row has to remain, otherwise no later step could pick a row and the text and
          // insert cases would stay idle until an append.
          if (rows < 2) break;
          const Integer at = pick(0, rows - 1);
          g.DeleteRow(at);
          m.erase(m.begin() + at);
          break;
        }
        case 3: {  // columns inserted
          if (cols == 0 || cols > 20) break;
          const Integer at = pick(0, cols - 1), n = pick(1, 2);
          g.InsertCol(at, n);
          // The model has no columns of its own, so the same gap is opened in every row.
          for (auto& row : m) row.insert(row.begin() + at, static_cast<size_t>(n), std::string());
          break;
        }
        case 4: {  // a column deleted
          if (cols < 2) break;
          const Integer at = pick(0, cols - 1);
          g.DeleteCol(at);
          for (auto& row : m) row.erase(row.begin() + at);
          break;
        }
        case 5: {  // rows appended
          if (rows > 30) break;
          const Integer n = pick(1, 3);
          g.AppendRow(n, false);
          m.insert(m.end(), static_cast<size_t>(n), std::vector<std::string>(static_cast<size_t>(cols)));
          break;
        }
        case 6: {  // columns appended
          if (cols > 20) break;
          const Integer n = pick(1, 2);
          g.AppendCol(n, false);
          for (auto& row : m) row.insert(row.end(), static_cast<size_t>(n), std::string());
          break;
        }
      }
      ExpectMatches(g, m, step);
      // Going on after a mismatch would compare a grid and a model that have already parted, and
      // bury the first failing step under later ones.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Merged blocks made and dropped at random among the same operations: the
// invariants (every covered cell names a listed origin whose block holds it)
// hold after every step.
TEST(StructureRandomTest, MergedBlocksStayCoveredThroughTheOperations) {
  // No texts are modelled here; the grid's invariants are the only measure. The guards below keep
  // the sheet between 4 and 15 rows and between 3 and 10 columns, so every index range is valid
  // without a check for emptiness.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto pick = [&rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(rng); };
    TKelGrid g;
    g.SetCols(6);
    g.SetRows(8);
    for (int step = 0; step < 160; ++step) {
      const Integer rows = g.GetRows(), cols = g.GetCols();
      switch (pick(0, 5)) {
        // Two of the six draws merge, so that blocks keep appearing while insertions and deletions
        // cut through them.
        case 0:
        case 1: {
          const Integer r1 = pick(0, rows - 1), c1 = pick(0, cols - 1);
          // The far corner is at most two cells on and is clamped to the sheet: with 8 rows, r1 =
          // 7 and a draw of 2 give row 7, not 9. Two draws of 0 ask for a block of a single cell.
          g.MergeCells(r1, c1, std::min(rows - 1, r1 + pick(0, 2)), std::min(cols - 1, c1 + pick(0, 2)));
          break;
        }
        case 2:
          if (rows < 14) g.InsertRow(pick(0, rows - 1), pick(1, 2), pick(0, 1) == 1);
          break;
        case 3:
          if (rows > 4) g.DeleteRow(pick(0, rows - 1));
          break;
        case 4:
          if (cols < 10) g.InsertCol(pick(0, cols - 1), 1);
          break;
        case 5:
          if (cols > 3) g.DeleteCol(pick(0, cols - 1));
          break;
      }
      ASSERT_EQ(g.CheckInvariants(), "") << "after step " << step;
      ASSERT_TRUE(GridAccess::Counters(g).Idle()) << "after step " << step;
    }
  }
}

// The view among the operations: the current cell, the block selection,
// the frozen counts and scrolling changed at random between insertions and
// deletions on a grid that shows its frozen part; the invariants (the
// view's among them) hold after every step.
TEST(StructureRandomTest, TheViewFollowsTheOperations) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto pick = [&rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(rng); };
    TKelGrid g;
    g.SetGridType(gtExcel);
    g.SetCols(6);
    g.SetRows(8);
    for (int step = 0; step < 200; ++step) {
      const Integer rows = g.GetRows(), cols = g.GetCols();
      switch (pick(0, 9)) {
        case 0: g.SetFocusCell(pick(0, rows - 1), pick(0, cols - 1)); break;
        case 1: {
          const Integer r = pick(0, rows - 1), c = pick(0, cols - 1);
          g.SelectCells(r, c, std::min(rows - 1, r + pick(0, 3)), std::min(cols - 1, c + pick(0, 3)));
          break;
        }
        // The range runs one past the row count, so freezing the whole sheet and asking for more
        // rows than exist are both tried. The column count below is drawn in the same way.
        case 2: g.SetFixRowCount(pick(0, rows + 1)); break;
        case 3: g.SetFixColCount(pick(0, cols + 1)); break;
        case 4: g.ShowCell(pick(0, rows - 1), pick(0, cols - 1)); break;
        case 5:
          if (rows < 16) g.InsertRow(pick(0, rows - 1), pick(1, 2), false);
          break;
        case 6:
          if (rows > 2) g.DeleteRow(pick(0, rows - 1));
          break;
        case 7:
          if (cols < 10) g.InsertCol(pick(0, cols - 1), 1);
          break;
        case 8:
          if (cols > 2) g.DeleteCol(pick(0, cols - 1));
          break;
        // The corners are drawn independently, so the second may lie above or left of the first,
        // as in (3,2) to (1,4), and a block may also span the frozen border or the entire sheet.
        case 9: g.MergeCells(pick(0, rows - 1), pick(0, cols - 1), pick(0, rows - 1), pick(0, cols - 1)); break;
      }
      ASSERT_EQ(g.CheckInvariants(), "") << "after step " << step;
      ASSERT_TRUE(GridAccess::Counters(g).Idle()) << "after step " << step;
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
