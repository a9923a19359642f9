// Invalidation, single-cell repaints, the focus look and the end of update
// batches.
#include <string>
#include <vector>

#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// A grid on a form that records which cell objects are painted.
class Recording : public TKelGrid {
 public:
  explicit Recording(TComponent* Owner) : TKelGrid(Owner) {}
  // Logs "row,col" before forwarding to the real painting, so Painted keeps the paint order and
  // repeats. It reads the cell object, and the tests rely on positions without an object leaving
  // no entry.
  Boolean DrawCell(TCanvas* C, TCellInfo* Cell, Integer X, Integer Y, Boolean A, Boolean B) override {
    Painted.push_back(std::to_string(Cell->GetRow()) + "," + std::to_string(Cell->GetCol()));
    return TKelGrid::DrawCell(C, Cell, X, Y, A, B);
  }
  std::vector<std::string> Painted;
};

// An 8 x 6 grid on a shown form, handed to each test with its first paint already done and the log
// empty. G is created with Form as its owner, and nothing here deletes it.
struct Sheet {
  TForm Form{nullptr};
  Recording* G;
  Sheet() {
    Form.SetBounds(0, 0, 800, 600);
    G = new Recording(&Form);
    G->SetParent(&Form);
    G->SetGridType(gtExcel);
    G->SetRows(8);
    G->SetCols(6);
    G->SetBounds(0, 0, 500, 300);
    Form.Show();
    ProcessMessages();
    G->CalViewRegion();
    // Carries out the outstanding paint now; otherwise it would still be pending and would mix
    // with what a test causes.
    UpdateWindow(G->GetHandle());
    G->Painted.clear();
  }
  HWND Handle() { return G->GetHandle(); }
  // Tells whether the window has an update region and, given R, its bounding box. Asking does not
  // validate the region, so it can be asked again; the 0 leaves the background unerased.
  Boolean Pending(TRect* R = nullptr) {
    TRect r;
    return GetUpdateRect(Handle(), R ? R : &r, 0);
  }
};

TEST(InvalidateTest, NothingPaintsInsideABatchAndItsEndRepaintsTheWholeGridOnce) {
  Sheet s;
  TKelGrid& g = *s.G;
  CellAt(g, 2, 2)->SetText(u"x");
  s.G->Painted.clear();
  g.BeginUpdate();
  g.BeginUpdate();
  // Result starts at 99 so that the 0 below proves the message was answered inside the batch.
  TMessage m{WM_PAINT, 0, 0, 99};
  g.Perform(m);
  EXPECT_EQ(m.Result, 0);
  EXPECT_TRUE(s.G->Painted.empty());
  g.InternalEndUpdate();
  EXPECT_EQ(GridAccess::UpdateCount(g), 1);
  EXPECT_FALSE(s.Pending()) << "an inner end repaints nothing";
  g.EndUpdate();
  TRect r;
  ASSERT_TRUE(s.Pending(&r));
  EXPECT_EQ(r, g.GetClientRect());
  UpdateWindow(s.Handle());
  // The whole client area was repainted, yet one entry appears: only (2,2) has an object, and it
  // was painted once.
  EXPECT_EQ(s.G->Painted, std::vector<std::string>{"2,2"});

  // An unbalanced end leaves the count at 0 and still repaints.
  g.InternalEndUpdate();
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  EXPECT_TRUE(s.Pending());
  EXPECT_FALSE(g.GetLocking());
}

TEST(InvalidateTest, InternalUpdateInvalidatesOnlyWhatLiesInTheClientArea) {
  Sheet s;
  TKelGrid& g = *s.G;
  // Wholly outside the client area: refused, with nothing invalidated. The next rectangle is
  // clipped, its left edge going from -20 to 0.
  EXPECT_FALSE(g.InternalUpdate(Rect(-50, -50, -10, -10), false));
  EXPECT_FALSE(s.Pending());
  EXPECT_TRUE(g.InternalUpdate(Rect(-20, 10, 40, 30), false));
  TRect r;
  ASSERT_TRUE(s.Pending(&r));
  EXPECT_EQ(r, Rect(0, 10, 40, 30));
  // Validates the earlier rectangle, so the next one read comes from the empty rectangle alone,
  // which stands for the whole client area.
  UpdateWindow(s.Handle());
  EXPECT_TRUE(g.InternalUpdate(TRect{}, false));
  ASSERT_TRUE(s.Pending(&r));
  EXPECT_EQ(r, g.GetClientRect());
}

TEST(InvalidateTest, ThickFrameRepaintsTheNeighboursItOverlapsAndNothingElse) {
  Sheet s;
  TKelGrid& g = *s.G;
  // Gives the cell and all eight neighbours an object, so that a neighbour missing from the log
  // was really not painted.
  for (Integer r = 1; r <= 3; ++r)
    for (Integer c = 1; c <= 3; ++c) CellAt(g, r, c);
  TCellInfo* mid = CellAt(g, 2, 2);
  mid->SetRightFrame(true);
  mid->SetRightFrameWidth(3);
  s.G->Painted.clear();
  g.UpdateRoundCell(g.GetCanvas(), 2, 2);
  // A right frame 3 wide reaches into column 3: the cell comes first, then its right neighbour,
  // then the cells above and below that neighbour.
  EXPECT_EQ(s.G->Painted, (std::vector<std::string>{"2,2", "2,3", "1,3", "3,3"}));
  EXPECT_FALSE(s.Pending()) << "painted at once, nothing invalidated";

  // A thin frame touches only the cell; a position without an object
  // nothing at all.
  mid->SetRightFrameWidth(1);
  s.G->Painted.clear();
  g.UpdateRoundCell(g.GetCanvas(), 2, 2);
  EXPECT_EQ(s.G->Painted, std::vector<std::string>{"2,2"});
  s.G->Painted.clear();
  g.UpdateRoundCell(g.GetCanvas(), 6, 5);
  EXPECT_TRUE(s.G->Painted.empty());

  // What OnGetCellData assigns wins over the cell's own frame.
  g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* CD) {
    // The cell's own right frame is 1 wide by now, so the event's top frame alone causes the extra
    // repaints: (1,2) above, then its left and right neighbours.
    CD->SetTopFrame(true);
    CD->SetTopFrameWidth(2);
  });
  g.UpdateRoundCell(g.GetCanvas(), 2, 2);
  EXPECT_EQ(s.G->Painted, (std::vector<std::string>{"2,2", "1,2", "1,1", "1,3"}));
}

TEST(InvalidateTest, FocusLookFollowsTheCurrentCellUnlessRowSelectOrEditor) {
  Sheet s;
  TKelGrid& g = *s.G;
  CellAt(g, 1, 1);
  GridAccess::Row(g) = 1;
  GridAccess::Col(g) = 1;
  g.DrawFocusRect();
  // The focused cell is remembered as row * column count + column, here 1 * 6 + 1 = 7; -1 means no
  // cell has the focus look.
  EXPECT_EQ(GridAccess::SaveIndex(g), 1 * 6 + 1);
  EXPECT_EQ(s.G->Painted, std::vector<std::string>{"1,1"});

  // Moving on repaints the old cell plainly and the new one with focus.
  GridAccess::Row(g) = 3;
  GridAccess::Col(g) = 4;
  s.G->Painted.clear();
  g.DrawFocusRect();
  EXPECT_EQ(s.G->Painted, std::vector<std::string>{"1,1"}) << "the new cell has no object: painted as empty";
  EXPECT_EQ(GridAccess::SaveIndex(g), 3 * 6 + 4);

  // Refreshing the current cell keeps its focus look.
  g.RefreshCell(3, 4);
  EXPECT_EQ(GridAccess::SaveIndex(g), 3 * 6 + 4);

  // With row select on, the remembered index drops from 22 to -1.
  GridAccess::Options(g).Include(kgoRowSelect);
  g.DrawFocusRect();
  EXPECT_EQ(GridAccess::SaveIndex(g), -1);
  GridAccess::Options(g).Exclude(kgoRowSelect);
  GridAccess::SetEditorMode(g, true);
  g.DrawFocusRect();
  EXPECT_EQ(GridAccess::SaveIndex(g), -1);
  GridAccess::SetEditorMode(g, false);
  g.BeginUpdate();
  g.DrawFocusRect();
  EXPECT_EQ(GridAccess::SaveIndex(g), -1);
  g.EndUpdate();
}

TEST(InvalidateTest, PrecedingThreeDLooksAtTheNeighbourOrTheHeaderStrip) {
  Sheet s;
  TKelGrid& g = *s.G;
  g.SetGridType(gtInvoice);
  EXPECT_FALSE(g.PrecedingCol3D(2, 0)) << "no header strip on the page look";
  EXPECT_FALSE(g.PrecedingRow3D(0, 2));
  EXPECT_FALSE(g.PrecedingCol3D(2, 3));
  // The one 3D cell is the left neighbour of (2,3) and the upper neighbour of (3,2); above (2,3)
  // lies (1,3), which is not 3D.
  CellAt(g, 2, 2)->SetCtl3D(true);
  EXPECT_TRUE(g.PrecedingCol3D(2, 3));
  EXPECT_TRUE(g.PrecedingRow3D(3, 2));
  EXPECT_FALSE(g.PrecedingRow3D(2, 3));
  // The event decides for a position without an object and overrides one
  // with an object.
  g.SetOnGetCellData([](TObject*, Integer Row, Integer, TCellData* CD) { CD->SetCtl3D(Row == 4); });
  EXPECT_TRUE(g.PrecedingRow3D(5, 1));
  EXPECT_FALSE(g.PrecedingCol3D(2, 3));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
