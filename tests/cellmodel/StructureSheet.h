// Sheets written as text for the structure tests. A row is a line of
// space-separated tokens: "." an empty cell, a word the cell's text. When a
// sheet is read back, a merge origin shows its span ("a@2x3"), a covered
// cell shows "#", and CheckConsistent verifies that the cell list, the cells'
// own positions, the covered marks and the merge list agree.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox::test {

using Sheet = std::vector<std::string>;

inline std::vector<std::string> Tokens(const std::string& Line) {
  std::istringstream in(Line);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// Sizes the grid to the sheet and fills the texts.
inline void LoadSheet(TCustomKelGrid& g, const Sheet& S) {
  const Integer cols = S.empty() ? 0 : static_cast<Integer>(Tokens(S[0]).size());
  g.SetRows(0);
  g.SetCols(cols);
  g.SetRows(static_cast<Integer>(S.size()));
  for (Integer r = 0; r < static_cast<Integer>(S.size()); ++r) {
    const auto tokens = Tokens(S[r]);
    for (Integer c = 0; c < static_cast<Integer>(tokens.size()) && c < cols; ++c)
      if (tokens[c] != ".") GridAccess::SetStoredText(CellAt(g, r, c), Utf8ToString(tokens[c]));
  }
}

inline Sheet ReadSheet(const TCustomKelGrid& g) {
  Sheet out;
  for (Integer r = 0; r < g.GetRows(); ++r) {
    std::string line;
    for (Integer c = 0; c < g.GetCols(); ++c) {
      const TCellInfo* cell = g.GetCellList()->Get(r * g.GetCols() + c);
      std::string token;
      if (cell != nullptr && !cell->GetNeedDraw()) {
        token = "#";
      } else {
        token =
            cell == nullptr || GridAccess::StoredText(cell).empty() ? "." : StringToUtf8(GridAccess::StoredText(cell));
        if (cell != nullptr && (cell->GetRows() > 1 || cell->GetCols() > 1))
          token += "@" + std::to_string(cell->GetRows()) + "x" + std::to_string(cell->GetCols());
      }
      line += (c ? " " : "") + token;
    }
    out.push_back(line);
  }
  return out;
}

// Every structure agrees with every other one: the grid's own check, and
// the same agreements spelled out here so that a failure names the place.
inline void CheckConsistent(const TCustomKelGrid& g) {
  EXPECT_EQ(g.CheckInvariants(), "");
  ASSERT_EQ(g.GetCellList()->GetCount(), g.GetRows() * g.GetCols());
  ASSERT_EQ(static_cast<Integer>(GridAccess::RowHeights(g).size()), g.GetRows());
  ASSERT_EQ(GridAccess::Columns(g)->GetCount(), g.GetCols());
  Integer total = 0;
  for (Integer r = 0; r < g.GetRows(); ++r) {
    total += GridAccess::RowHeights(g)[r].Height;
    EXPECT_EQ(GridAccess::RowHeights(g)[r].TotalHeight, total) << "row total " << r;
  }
  total = 0;
  for (Integer c = 0; c < g.GetCols(); ++c) {
    const TKelColumn* col = g.Columns(c);
    total += col->GetWidth();
    EXPECT_EQ(col->GetIndex(), c);
    EXPECT_EQ(col->GetTotalWidth(), total) << "column total " << c;
  }
  for (Integer r = 0; r < g.GetRows(); ++r) {
    for (Integer c = 0; c < g.GetCols(); ++c) {
      const TCellInfo* cell = g.GetCellList()->Get(r * g.GetCols() + c);
      if (cell == nullptr) continue;
      EXPECT_EQ(cell->GetRow(), r);
      EXPECT_EQ(cell->GetCol(), c);
      if (!cell->GetNeedDraw()) {
        // A covered cell names an origin whose block contains it.
        const Integer mr = cell->GetMergeRow(), mc = cell->GetMergeCol();
        ASSERT_FALSE(g.ErrorRowCol(mr, mc)) << "covered cell " << r << "," << c;
        const TCellInfo* origin = g.GetCellList()->Get(mr * g.GetCols() + mc);
        ASSERT_NE(origin, nullptr) << "covered cell " << r << "," << c;
        EXPECT_TRUE(origin->GetNeedDraw());
        EXPECT_TRUE(r >= mr && r < mr + origin->GetRows() && c >= mc && c < mc + origin->GetCols())
            << "covered cell " << r << "," << c << " outside its block";
        EXPECT_EQ(cell->GetRows(), 1);
        EXPECT_EQ(cell->GetCols(), 1);
      } else if (cell->GetRows() > 1 || cell->GetCols() > 1) {
        // An origin is listed, lies inside the sheet and covers its block.
        EXPECT_GE(GridAccess::MergeCells(g)->IndexOf(cell), 0) << "origin " << r << "," << c << " not listed";
        EXPECT_LE(r + cell->GetRows(), g.GetRows());
        EXPECT_LE(c + cell->GetCols(), g.GetCols());
        for (Integer i = 0; i < cell->GetRows(); ++i)
          for (Integer j = 0; j < cell->GetCols(); ++j) {
            if (i == 0 && j == 0) continue;
            const TCellInfo* covered = g.GetCellList()->Get((r + i) * g.GetCols() + c + j);
            ASSERT_NE(covered, nullptr);
            EXPECT_FALSE(covered->GetNeedDraw());
            EXPECT_EQ(covered->GetMergeRow(), r);
            EXPECT_EQ(covered->GetMergeCol(), c);
          }
      }
    }
  }
  // The list holds cells of this sheet only, each once.
  for (Integer i = 0; i < GridAccess::MergeCells(g)->GetCount(); ++i) {
    const auto* cell = static_cast<const TCellInfo*>(GridAccess::MergeCells(g)->Get(i));
    ASSERT_FALSE(g.ErrorRowCol(cell->GetRow(), cell->GetCol()));
    EXPECT_EQ(g.GetCellList()->Get(cell->GetRow() * g.GetCols() + cell->GetCol()), cell);
    EXPECT_EQ(GridAccess::MergeCells(g)->IndexOf(cell), i);
  }
}

}  // namespace kelbox::test
