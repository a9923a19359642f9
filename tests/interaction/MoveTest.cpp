// Moving columns and rows: the cells, sizes, merged blocks, sort mark and
// formula references follow the moved block; refused moves change nothing.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/rtl/Streams.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Each cell holds "r,c" of where it started.
void Label(TCustomKelGrid& G) {
  for (Integer r = 0; r < G.GetRows(); ++r)
    for (Integer c = 0; c < G.GetCols(); ++c)
      NavCellAt(G, r, c)->SetText(String(u"") + char16_t(u'0' + r) + u"," + char16_t(u'0' + c));
}

String Text(TCustomKelGrid& G, Integer R, Integer C) { return GridAccess::StoredText(NavCellAt(G, R, C)); }

std::vector<String> RowTexts(TCustomKelGrid& G, Integer R) {
  std::vector<String> out;
  for (Integer c = 0; c < G.GetCols(); ++c) out.push_back(Text(G, R, c));
  return out;
}

TEST(MoveTest, ColumnsCarryTheirCellsWidthsAndIndexes) {
  NavSheet s(6, 6, gtExcel);
  Label(*s.G);
  for (Integer c = 0; c < 6; ++c) s.G->SetColWidth(c, 40 + c);
  std::vector<Integer> moved;
  s.G->SetOnColMoved([&](TObject*, Integer I) { moved.push_back(I); });
  struct Case {
    Integer From, Count, To;
    std::vector<Integer> Order;  // original column now at 0..5
  };
  const Case cases[] = {
      {2, 1, 0, {2, 0, 1, 3, 4, 5}},
      {0, 1, 2, {1, 2, 0, 3, 4, 5}},
      {1, 2, 5, {0, 3, 4, 5, 1, 2}},
      {4, 2, 1, {0, 4, 5, 1, 2, 3}},
  };
  for (const Case& k : cases) {
    Label(*s.G);
    for (Integer c = 0; c < 6; ++c) s.G->SetColWidth(c, 40 + c);
    ASSERT_TRUE(s.G->MoveCol(k.From, k.Count, k.To));
    for (Integer c = 0; c < 6; ++c) {
      const Integer o = k.Order[c];
      EXPECT_EQ(Text(*s.G, 3, c), String(u"3,") + char16_t(u'0' + o)) << k.From << "->" << k.To << " col " << c;
      EXPECT_EQ(s.G->GetColWidth(c), 40 + o) << k.From << "->" << k.To;
      EXPECT_EQ(NavCellAt(*s.G, 3, c)->GetCol(), c);
    }
    EXPECT_EQ(s.G->CheckInvariants(), "");
  }
  EXPECT_EQ(moved, (std::vector<Integer>{2, 0, 1, 4}));
}

TEST(MoveTest, RowsCarryTheirCellsAndHeights) {
  NavSheet s(8, 3, gtExcel);
  Label(*s.G);
  for (Integer r = 0; r < 8; ++r) s.G->SetRowHeight(r, 20 + r);
  ASSERT_TRUE(s.G->MoveRow(0, 2, 6));
  const Integer order[] = {2, 3, 4, 5, 6, 0, 1, 7};
  for (Integer r = 0; r < 8; ++r) {
    EXPECT_EQ(Text(*s.G, r, 1), String(1, char16_t(u'0' + order[r])) + u",1") << r;
    EXPECT_EQ(s.G->GetRowHeight(r), 20 + order[r]);
    EXPECT_EQ(NavCellAt(*s.G, r, 2)->GetRow(), r);
  }
  ASSERT_TRUE(s.G->MoveRow(5, 2, 0));
  for (Integer r = 0; r < 8; ++r) EXPECT_EQ(s.G->GetRowHeight(r), 20 + r) << "moved back";
  EXPECT_EQ(s.G->CheckInvariants(), "");
}

TEST(MoveTest, RefusedMovesChangeNothing) {
  NavSheet s(5, 5, gtExcel);
  Label(*s.G);
  const auto before = RowTexts(*s.G, 2);
  struct Case {
    Integer From, Count, To;
    bool Result;
  };
  const Case cases[] = {{1, 1, 1, true},   {1, 0, 3, false}, {1, 2, 2, false}, {1, 2, 1, true},
                        {-1, 1, 3, false}, {4, 2, 0, false}, {1, 1, 5, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(s.G->MoveCol(k.From, k.Count, k.To), k.Result) << k.From << "," << k.Count << "," << k.To;
    EXPECT_EQ(s.G->MoveRow(k.From, k.Count, k.To), k.Result) << k.From << "," << k.Count << "," << k.To;
  }
  EXPECT_EQ(RowTexts(*s.G, 2), before);
}

TEST(MoveTest, FormulaReferencesFollowTheMovedColumns) {
  struct Case {
    const char16_t* Before;
    Integer From, Count, To;
    const char16_t* After;
  };
  const Case cases[] = {
      {u"=A1+C1", 0, 1, 2, u"=C1+B1"},
      {u"=SUM(A1:C1)", 0, 3, 5, u"=SUM(D1:F1)"},  // the range moves whole
      {u"=SUM(A1:C1)", 0, 1, 4, u"=SUM(A1:B1)"},  // left end would pass the right one
      {u"=B2*2-D10/A3", 3, 1, 0, u"=C2*2-A10/B3"},
      {u"=A1+B1", 5, 1, 7, u"=A1+B1"},  // nothing in the moved range
      {u"plain A1", 0, 1, 2, u"plain A1"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(TCustomKelGrid::RewriteMovedReferences(k.Before, true, k.From, k.Count, k.To), String(k.After))
        << std::string(QString::fromStdU16String(k.Before).toStdString());
  EXPECT_EQ(TCustomKelGrid::RewriteMovedReferences(u"=A1+A3", false, 0, 1, 2), String(u"=A3+A2"));

  NavSheet s(6, 6, gtExcel);
  NavCellAt(*s.G, 5, 5)->SetText(u"=A1+C1");
  ASSERT_TRUE(s.G->MoveCol(0, 1, 2));
  EXPECT_EQ(Text(*s.G, 5, 5), String(u"=C1+B1"));
  ASSERT_TRUE(s.G->MoveRow(0, 1, 3));
  EXPECT_EQ(Text(*s.G, 5, 5), String(u"=C4+B4"));
}

// Where each original row (or column) stands after moving [From, From +
// Count) to To, from the plain list operation: take the block out and put
// it back in at its new first place.
std::vector<Integer> MovedOrder(Integer N, Integer From, Integer Count, Integer To) {
  std::vector<Integer> order(static_cast<size_t>(N));
  for (Integer i = 0; i < N; ++i) order[static_cast<size_t>(i)] = i;
  const std::vector<Integer> block(order.begin() + From, order.begin() + From + Count);
  order.erase(order.begin() + From, order.begin() + From + Count);
  const Integer first = From > To ? To : To - Count + 1;
  order.insert(order.begin() + first, block.begin(), block.end());
  return order;
}

TEST(MoveTest, MergedBlocksTravelWithTheirColumnAndKeepTheirWidthAtTheTarget) {
  NavSheet s(8, 8, gtExcel);
  // A tall block inside column 1 moves with it; a wide block the column
  // lands in keeps its width: the column joins it and its last column
  // leaves it.
  s.G->MergeCells(2, 1, 4, 1);
  s.G->MergeCells(6, 4, 6, 6);
  ASSERT_TRUE(s.G->MoveCol(1, 1, 5));
  TCellInfo* origin = NavCellAt(*s.G, 2, 5);
  EXPECT_EQ(origin->GetRows(), 3);
  EXPECT_EQ(NavCellAt(*s.G, 4, 5)->GetMergeRow(), 2);
  EXPECT_EQ(NavCellAt(*s.G, 4, 5)->GetMergeCol(), 5);
  EXPECT_EQ(NavCellAt(*s.G, 2, 1)->GetRows(), 1) << "nothing left behind";
  EXPECT_EQ(NavCellAt(*s.G, 6, 3)->GetCols(), 3);
  EXPECT_EQ(NavCellAt(*s.G, 6, 4)->GetMergeCol(), 3);
  EXPECT_EQ(NavCellAt(*s.G, 6, 5)->GetMergeCol(), 3);
  EXPECT_EQ(NavCellAt(*s.G, 6, 6)->GetMergeRow(), -1);
  EXPECT_TRUE(NavCellAt(*s.G, 6, 6)->GetNeedDraw());
  EXPECT_EQ(s.G->CheckInvariants(), "");
}

TEST(MoveTest, MergedBlocksTravelWithTheirRowsAndKeepTheirHeightAtTheTarget) {
  NavSheet s(8, 4, gtExcel);
  s.G->MergeCells(2, 1, 3, 2);
  // Row 0 to the end: the block moves up a row, whole.
  ASSERT_TRUE(s.G->MoveRow(0, 1, 5));
  EXPECT_EQ(NavCellAt(*s.G, 1, 1)->GetRows(), 2);
  EXPECT_EQ(NavCellAt(*s.G, 1, 1)->GetCols(), 2);
  EXPECT_EQ(NavCellAt(*s.G, 2, 2)->GetMergeRow(), 1);
  EXPECT_EQ(NavCellAt(*s.G, 2, 2)->GetMergeCol(), 1);
  // A row moved into the block joins it; the block's last row leaves it.
  ASSERT_TRUE(s.G->MoveRow(6, 1, 2));
  EXPECT_EQ(NavCellAt(*s.G, 1, 1)->GetRows(), 2);
  EXPECT_EQ(NavCellAt(*s.G, 1, 1)->GetCols(), 2);
  EXPECT_EQ(NavCellAt(*s.G, 2, 1)->GetMergeRow(), 1);
  EXPECT_EQ(NavCellAt(*s.G, 2, 2)->GetMergeCol(), 1);
  for (Integer c : {1, 2}) {
    EXPECT_TRUE(NavCellAt(*s.G, 3, c)->GetNeedDraw()) << c;
    EXPECT_EQ(NavCellAt(*s.G, 3, c)->GetMergeRow(), -1) << c;
  }
  EXPECT_EQ(s.G->CheckInvariants(), "");
}

// Whether the picture of the grid shows text (dark pixels) inside a rect.
bool ShowsInk(const QImage& Img, const TRect& R) {
  for (int y = R.Top + 2; y < R.Bottom - 2; ++y)
    for (int x = R.Left + 2; x < R.Right - 2; ++x) {
      const QColor c = Img.pixelColor(x, y);
      if (c.red() < 100 && c.green() < 100 && c.blue() < 100) return true;
    }
  return false;
}

// A move into, out of or along a merged block: every cell ends as the
// origin of a block, covered by a block that holds it or on its own, and
// every cell that is not covered shows its text.
TEST(MoveTest, BlocksAMoveCutOrEntersLeaveEveryCellDrawnOrCoveredByItsBlock) {
  struct Case {
    const char* Name;
    bool Rows;
    TCellArea Block;  // in rows and columns of a sheet 2 across and 5 along
    Integer From, Count, To;
    // Each cell along line 0 and line 1 after the move: "RxC" an origin of
    // that span, "c" covered, "." on its own.
    std::vector<std::vector<std::string>> Want;
  };
  const Case cases[] = {
      {"a column out of a 1x3 block",
       false,
       {0, 0, 0, 2},
       1,
       1,
       3,
       {{"1x2", "c", ".", ".", "."}, {".", ".", ".", ".", "."}}},
      {"a column into a 1x2 block, toward higher",
       false,
       {0, 2, 0, 3},
       0,
       1,
       2,
       {{".", "1x2", "c", ".", "."}, {".", ".", ".", ".", "."}}},
      {"a column into a 1x2 block, toward lower",
       false,
       {0, 1, 0, 2},
       4,
       1,
       2,
       {{".", "1x2", "c", ".", "."}, {".", ".", ".", ".", "."}}},
      {"a block's first column moves away",
       false,
       {0, 1, 0, 3},
       1,
       1,
       0,
       {{".", ".", "1x2", "c", "."}, {".", ".", ".", ".", "."}}},
      {"a column into a 2x2 block",
       false,
       {0, 2, 1, 3},
       0,
       1,
       2,
       {{".", "2x2", "c", "2x1", "."}, {".", "c", "c", "c", "."}}},
      {"a column into the middle of a block it leaves",
       false,
       {0, 0, 0, 4},
       1,
       1,
       3,
       {{"1x4", "c", "c", "c", "."}, {".", ".", ".", ".", "."}}},
      {"a row out of a 3x1 block",
       true,
       {0, 0, 2, 0},
       1,
       1,
       3,
       {{"2x1", "c", ".", ".", "."}, {".", ".", ".", ".", "."}}},
      {"a row into a 2x1 block, toward lower",
       true,
       {1, 0, 2, 0},
       4,
       1,
       2,
       {{".", "2x1", "c", ".", "."}, {".", ".", ".", ".", "."}}},
  };
  for (const Case& k : cases) {
    NavSheet s(k.Rows ? 5 : 2, k.Rows ? 2 : 5, gtExcel);
    Label(*s.G);
    s.G->MergeCells(k.Block.Row1, k.Block.Col1, k.Block.Row2, k.Block.Col2);
    ASSERT_TRUE(k.Rows ? s.G->MoveRow(k.From, k.Count, k.To) : s.G->MoveCol(k.From, k.Count, k.To)) << k.Name;
    EXPECT_EQ(s.G->CheckInvariants(), "") << k.Name;
    s.G->Invalidate();
    s.Flush();
    const QImage img = s.Image();
    const std::vector<Integer> order = MovedOrder(5, k.From, k.Count, k.To);
    for (Integer l = 0; l < 2; ++l)
      for (Integer a = 0; a < 5; ++a) {
        const Integer r = k.Rows ? a : l, c = k.Rows ? l : a;
        TCellInfo* cell = NavCellAt(*s.G, r, c);
        const std::string at = std::string(k.Name) + " at " + std::to_string(r) + "," + std::to_string(c);
        const Integer o = order[static_cast<size_t>(a)];
        const Integer oR = k.Rows ? o : l, oC = k.Rows ? l : o;
        EXPECT_EQ(Text(*s.G, r, c), String(1, char16_t(u'0' + oR)) + u"," + char16_t(u'0' + oC)) << at;
        std::string got = ".";
        if (!cell->GetNeedDraw()) got = "c";
        else if (cell->GetRows() > 1 || cell->GetCols() > 1)
          got = std::to_string(cell->GetRows()) + "x" + std::to_string(cell->GetCols());
        EXPECT_EQ(got, k.Want[static_cast<size_t>(l)][static_cast<size_t>(a)]) << at;
        if (cell->GetNeedDraw()) {
          EXPECT_TRUE(ShowsInk(img, s.G->CellRect(r, c))) << at << ": its text is drawn";
        }
      }
  }
}

// Moves of every kind over sheets of merged blocks, blocks cut, entered and
// carried: afterwards every covered cell lies in the block it names and
// every block is whole.
TEST(MoveTest, MovesOverMergedBlocksLeaveEveryBlockWhole) {
  std::mt19937 random(20261216);
  auto below = [&](Integer N) { return static_cast<Integer>(random() % static_cast<uint32_t>(N)); };
  for (int round = 0; round < 200; ++round) {
    const Integer rows = 3 + below(6), cols = 3 + below(6);
    NavSheet s(rows, cols, gtExcel);
    for (int k = 0; k < 3; ++k) {
      const Integer r = below(rows), c = below(cols);
      s.G->MergeCells(r, c, std::min(rows - 1, r + below(3)), std::min(cols - 1, c + below(3)));
    }
    for (int step = 0; step < 6; ++step) {
      const bool byRows = below(2) == 0;
      const Integer n = byRows ? rows : cols;
      const Integer count = 1 + below(2), from = below(n - count + 1), to = below(n);
      byRows ? s.G->MoveRow(from, count, to) : s.G->MoveCol(from, count, to);
      ASSERT_EQ(s.G->CheckInvariants(), "") << "round " << round << " step " << step << (byRows ? " rows " : " cols ")
                                            << from << "+" << count << "->" << to;
    }
  }
}

TEST(MoveTest, FramesAgreeAcrossTheEdgesAMoveMakes) {
  NavSheet s(8, 4, gtExcel);
  Label(*s.G);
  NavCellAt(*s.G, 1, 1)->SetBottomFrame(true);
  NavCellAt(*s.G, 5, 2)->SetRightFrame(true);
  ASSERT_TRUE(s.G->MoveRow(1, 1, 4));
  ASSERT_TRUE(s.G->MoveCol(2, 1, 0));
  // The framed cells carry their frames, and their new neighbours across
  // the framed sides take them too.
  EXPECT_EQ(Text(*s.G, 4, 2), String(u"1,1"));
  EXPECT_TRUE(NavCellAt(*s.G, 4, 2)->GetBottomFrame());
  EXPECT_TRUE(NavCellAt(*s.G, 5, 2)->GetTopFrame());
  EXPECT_EQ(Text(*s.G, 5, 0), String(u"5,2"));
  EXPECT_TRUE(NavCellAt(*s.G, 5, 0)->GetRightFrame());
  EXPECT_TRUE(NavCellAt(*s.G, 5, 1)->GetLeftFrame());
  EXPECT_EQ(s.G->CheckInvariants(), "");
}

// Every cell lands where the move sends it, knows its new place, and a cell
// framed toward a neighbour it only meets through the move hands the frame
// on. The cases take both ways through the sheet, blocks shorter and longer
// than the distance they travel, and the first and last row and column.
TEST(MoveTest, EveryCellLandsInPlaceAndFramesMeetTheirNewNeighbours) {
  struct Case {
    bool Rows;
    Integer From, Count, To;
    Integer Framed;  // the moved-along index of the framed cell, before the move
    bool Forward;    // framed on its far side (bottom or right), else its near side
  };
  const Case cases[] = {
      {true, 1, 1, 5, 1, true},  {true, 1, 1, 5, 2, false},  {true, 1, 2, 6, 1, false}, {true, 6, 1, 1, 6, true},
      {true, 6, 1, 1, 5, true},  {true, 3, 3, 1, 5, true},   {true, 0, 1, 7, 0, false}, {true, 7, 1, 0, 7, true},
      {false, 1, 1, 5, 1, true}, {false, 6, 1, 1, 5, true},  {false, 3, 3, 1, 5, true}, {false, 0, 1, 7, 0, false},
      {false, 7, 1, 0, 7, true}, {false, 1, 2, 6, 1, false},
  };
  constexpr Integer kLong = 8, kAcross = 4, kLine = 2;
  for (const Case& k : cases) {
    const std::string name = std::string(k.Rows ? "rows " : "cols ") + std::to_string(k.From) + "+" +
                             std::to_string(k.Count) + "->" + std::to_string(k.To);
    NavSheet s(k.Rows ? kLong : kAcross, k.Rows ? kAcross : kLong, gtExcel);
    Label(*s.G);
    auto at = [&](Integer Along, Integer Line) {
      return k.Rows ? NavCellAt(*s.G, Along, Line) : NavCellAt(*s.G, Line, Along);
    };
    const std::vector<Integer> order = MovedOrder(kLong, k.From, k.Count, k.To);
    const Integer lands = static_cast<Integer>(std::find(order.begin(), order.end(), k.Framed) - order.begin());
    // The far side when there is a neighbour beyond it, else the near one.
    const bool far = k.Forward ? lands + 1 < kLong : lands == 0;
    const Integer neighbour = far ? lands + 1 : lands - 1;
    TCellInfo* framed = at(k.Framed, kLine);
    TCellInfo* meets = at(order[static_cast<size_t>(neighbour)], kLine);
    if (k.Rows) far ? framed->SetBottomFrame(true) : framed->SetTopFrame(true);
    else far ? framed->SetRightFrame(true) : framed->SetLeftFrame(true);
    auto hasFacing = [&](TCellInfo* c) {
      if (k.Rows) return far ? c->GetTopFrame() : c->GetBottomFrame();
      return far ? c->GetLeftFrame() : c->GetRightFrame();
    };
    ASSERT_FALSE(hasFacing(meets)) << name << ": the case must bring new neighbours together";

    ASSERT_TRUE(k.Rows ? s.G->MoveRow(k.From, k.Count, k.To) : s.G->MoveCol(k.From, k.Count, k.To)) << name;
    for (Integer a = 0; a < kLong; ++a)
      for (Integer l = 0; l < kAcross; ++l) {
        const Integer o = order[static_cast<size_t>(a)];
        const String want = k.Rows ? String(1, char16_t(u'0' + o)) + u"," + char16_t(u'0' + l)
                                   : String(1, char16_t(u'0' + l)) + u"," + char16_t(u'0' + o);
        TCellInfo* c = at(a, l);
        EXPECT_EQ(GridAccess::StoredText(c), want) << name << " at " << a << "," << l;
        EXPECT_EQ(k.Rows ? c->GetRow() : c->GetCol(), a) << name;
        EXPECT_EQ(k.Rows ? c->GetCol() : c->GetRow(), l) << name;
      }
    EXPECT_EQ(at(lands, kLine), framed) << name;
    EXPECT_EQ(at(neighbour, kLine), meets) << name;
    EXPECT_TRUE(hasFacing(meets)) << name << ": the new neighbour takes the frame";
    EXPECT_EQ(s.G->CheckInvariants(), "") << name;
  }
}

// After moves, the other structure changes (inserting, deleting and
// appending rows and columns, a save and load, a new cell in a moved row)
// still leave every cell in its own slot with the text a plain table model
// gives, and further moves still work on the result.
TEST(MoveTest, StructureChangesAfterMovesKeepEveryCellInPlace) {
  using TModel = std::vector<std::vector<String>>;
  NavSheet s(6, 5, gtExcel);
  Label(*s.G);
  TModel model(6, std::vector<String>(5));
  for (Integer r = 0; r < 6; ++r)
    for (Integer c = 0; c < 5; ++c) model[static_cast<size_t>(r)][static_cast<size_t>(c)] = Text(*s.G, r, c);
  auto moveRows = [&](Integer From, Integer Count, Integer To) {
    ASSERT_TRUE(s.G->MoveRow(From, Count, To));
    const std::vector<Integer> order = MovedOrder(static_cast<Integer>(model.size()), From, Count, To);
    TModel next;
    for (Integer o : order) next.push_back(model[static_cast<size_t>(o)]);
    model = next;
  };
  auto moveCols = [&](Integer From, Integer Count, Integer To) {
    ASSERT_TRUE(s.G->MoveCol(From, Count, To));
    const std::vector<Integer> order = MovedOrder(static_cast<Integer>(model[0].size()), From, Count, To);
    for (auto& row : model) {
      std::vector<String> next;
      for (Integer o : order) next.push_back(row[static_cast<size_t>(o)]);
      row = next;
    }
  };
  auto insertCol = [&](Integer At) {
    s.G->InsertCol(At, 1);
    for (auto& row : model) row.insert(row.begin() + At, String());
  };
  auto deleteCol = [&](Integer At) {
    s.G->DeleteCol(At);
    for (auto& row : model) row.erase(row.begin() + At);
  };
  auto reload = [&] {
    TMemoryStream m;
    s.G->SaveToStream(&m, true, true);
    m.SetPosition(0);
    s.G->LoadFromStream(&m);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"move rows down", [&] { moveRows(0, 1, 5); }},
      {"move a column left", [&] { moveCols(4, 1, 0); }},
      {"insert rows",
       [&] {
         s.G->InsertRow(2, 2, false);
         model.insert(model.begin() + 2, 2, std::vector<String>(model[0].size()));
       }},
      {"a new cell in an inserted row",
       [&] {
         s.G->Cells(3, 1)->SetText(u"new");
         model[3][1] = u"new";
       }},
      {"delete a row",
       [&] {
         s.G->DeleteRow(0);
         model.erase(model.begin());
       }},
      {"insert a column", [&] { insertCol(1); }},
      {"move rows up", [&] { moveRows(5, 2, 1); }},
      {"delete a column", [&] { deleteCol(3); }},
      {"append rows",
       [&] {
         s.G->AppendRow(2, false);
         model.resize(model.size() + 2, std::vector<String>(model[0].size()));
       }},
      {"move columns right", [&] { moveCols(0, 2, 3); }},
      {"save and load", [&] { reload(); }},
      {"move the last row to the top", [&] { moveRows(static_cast<Integer>(model.size()) - 1, 1, 0); }},
      {"move the first column to the end", [&] { moveCols(0, 1, static_cast<Integer>(model[0].size()) - 1); }},
  };
  for (const auto& [name, step] : steps) {
    step();
    ASSERT_EQ(s.G->GetRows(), static_cast<Integer>(model.size())) << name;
    ASSERT_EQ(s.G->GetCols(), static_cast<Integer>(model[0].size())) << name;
    for (Integer r = 0; r < s.G->GetRows(); ++r)
      for (Integer c = 0; c < s.G->GetCols(); ++c)
        EXPECT_EQ(Text(*s.G, r, c), model[static_cast<size_t>(r)][static_cast<size_t>(c)])
            << name << " at " << r << "," << c;
    EXPECT_EQ(s.G->CheckInvariants(), "") << name;
  }
}

TEST(MoveTest, TheSortMarkFollowsAColumnAndARowMoveClearsIt) {
  NavSheet s(6, 6, gtExcel);
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoSorting);
  s.G->SetOptions(o);
  s.G->GetTopPanel()->SortCol(1, true);
  ASSERT_TRUE(s.G->MoveCol(1, 1, 4));
  EXPECT_EQ(s.G->GetSortCol(), 4);
  ASSERT_TRUE(s.G->MoveCol(5, 1, 0));
  EXPECT_EQ(s.G->GetSortCol(), 5) << "shifted by the block passing it";
  ASSERT_TRUE(s.G->MoveRow(0, 1, 3));
  EXPECT_EQ(s.G->GetSortCol(), -1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
