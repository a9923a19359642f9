// The designer hand-over through a stand-in designer: what the working grid
// is given, a confirmed internal design coming back (bound and unbound), a
// cancelled one and an external design that never touch the live grid.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/rtl/SysUtils.h"
#include "tests/data/TitledSheet.h"
#include "tests/dataaccess/MemDataSet.h"
#include "tests/data/GridImage.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// What the stand-in designer saw, and what it does to its working grid
// before answering with Result.
struct TDesignScript {
  std::function<void(TCustomKelGrid&)> Edit;
  Integer Result = mrOk;
  Boolean Internal = false;
  WideString FileName;
  int Shown = 0;
  Boolean WorkDesigning = false;
};

class TFakeDesigner : public TCustomKelGrid::TDesignerForm {
 public:
  explicit TFakeDesigner(TDesignScript& Script) : FScript(Script) {}
  void SetInternalDesign(Boolean Value) override { FScript.Internal = Value; }
  void SetFileName(const WideString& Value) override { FScript.FileName = Value; }
  TCustomKelGrid* GetWorkingGrid() override { return &FGrid; }
  Integer ShowModal() override {
    ++FScript.Shown;
    FScript.WorkDesigning = FGrid.GetDesigning();
    if (FScript.Edit) FScript.Edit(FGrid);
    return FScript.Result;
  }

 private:
  TDesignScript& FScript;
  TKelGrid FGrid;
};

// Registers the stand-in for one test and takes it away again, so that no
// other test meets a designer.
struct TDesignerScope {
  TDesignScript Script;
  TDesignerScope() {
    TCustomKelGrid::SetDesignerFactory([this] { return std::make_unique<TFakeDesigner>(Script); });
  }
  ~TDesignerScope() { TCustomKelGrid::SetDesignerFactory(nullptr); }
};

void Sheet(TKelGrid& g) {
  g.GetHandle();
  g.SetRows(5);
  g.SetCols(3);
  g.Cells(1, 1)->SetText(u"before");
  g.Cells(2, 2)->SetText(u"kept");
}

// A grid with a title and a footer row around the records of Numbers(10).
struct TBoundSheet {
  std::unique_ptr<TMemDataSet> Data = Numbers(10);
  TDataSource Source;
  TKelGrid G;
  TBoundSheet() {
    Source.SetDataSet(Data.get());
    G.GetHandle();
    TitleAndFooterOverIdAndName(G);
    G.SetDataSource(&Source);
    Data->Open();
  }
};

// A design hand-over that fails leaves a bound grid as it was: its cells,
// its dataset and its record rows.
void ExpectARefusedDesignLeavesABoundSheetAlone() {
  TBoundSheet b;
  const Bytes before = Image(b.G);
  EXPECT_FALSE(b.G.DesignCells(true, u""));
  EXPECT_EQ(Image(b.G), before);
  EXPECT_EQ(b.G.GetDataSource(), &b.Source);
  EXPECT_EQ(b.G.GetRows(), 1 + 10 + 1);
}

TEST(GridDesign, ConfirmedInternalDesignComesBackWithTheEdits) {
  TDesignerScope d;
  TKelGrid g;
  Sheet(g);
  WideString seen;
  d.Script.Edit = [&](TCustomKelGrid& w) {
    seen = w.GetCellText(1, 1);
    w.SetColWidth(2, 123);
    w.Cells(1, 1)->SetText(u"after");
    w.Cells(4, 0)->SetText(u"new text");
  };
  EXPECT_TRUE(g.DesignCells(true, u""));
  EXPECT_EQ(d.Script.Shown, 1);
  EXPECT_TRUE(d.Script.Internal);
  EXPECT_TRUE(d.Script.WorkDesigning);
  EXPECT_EQ(seen, u"before");  // the working grid was given a copy
  EXPECT_EQ(g.GetRows(), 5);
  EXPECT_EQ(g.GetColWidth(2), 123);
  EXPECT_EQ(g.GetCellText(1, 1), u"after");
  EXPECT_EQ(g.GetCellText(2, 2), u"kept");
  EXPECT_EQ(g.GetCellText(4, 0), u"new text");
  EXPECT_FALSE(g.GetDesigning());
}

// A grid whose window is gone (its parent's window was destroyed).
struct TWindowlessGrid : TKelGrid {
  void DropWindow() { DestroyHandle(); }
};

TEST(GridDesign, ConfirmedDesignComesBackToAGridWithoutAWindow) {
  TDesignerScope d;
  TWindowlessGrid g;
  g.SetRows(4);
  g.SetCols(3);
  g.Cells(1, 1)->SetText(u"before");
  g.DropWindow();
  ASSERT_FALSE(g.HandleAllocated());
  d.Script.Edit = [](TCustomKelGrid& w) {
    w.Cells(1, 1)->SetText(u"after");
    w.SetColWidth(2, 99);
  };
  EXPECT_TRUE(g.DesignCells(true, u""));
  EXPECT_EQ(g.GetCellText(1, 1), u"after");
  EXPECT_EQ(g.GetColWidth(2), 99);
}

TEST(GridDesign, ConfirmedDesignOfABoundGridStaysBoundToItsDataset) {
  TDesignerScope d;
  TBoundSheet b;
  TKelGrid& g = b.G;
  ASSERT_EQ(g.GetRows(), 1 + 10 + 1);
  Integer workRows = 0;
  WideString workRecord;
  d.Script.Edit = [&](TCustomKelGrid& w) {
    workRows = w.GetRows();
    workRecord = w.GetCellText(3, 1);
    EXPECT_EQ(w.GetDataSource(), &b.Source);
    w.Cells(0, 0)->SetText(u"Head 2");
    w.Cells(w.GetRows() - 1, 1)->SetText(u"Foot 2");
  };
  EXPECT_TRUE(g.DesignCells(true, u""));
  EXPECT_EQ(workRows, 1 + 10 + 1);
  EXPECT_EQ(workRecord, u"n3");
  EXPECT_EQ(g.GetDataSource(), &b.Source);
  ASSERT_EQ(g.GetRows(), 1 + 10 + 1);
  EXPECT_EQ(g.GetCellText(0, 0), u"Head 2");
  EXPECT_EQ(g.GetCellText(11, 1), u"Foot 2");
  EXPECT_EQ(g.GetCellText(1, 1), u"n1");
  EXPECT_EQ(g.GetCellText(10, 0), u"10");
  // Still following the dataset: a new record adds a row.
  b.Data->Append();
  b.Data->FieldByName(u"name")->SetAsString(u"n11");
  b.Data->Post();
  EXPECT_EQ(g.GetRows(), 1 + 11 + 1);
  EXPECT_EQ(g.GetCellText(11, 1), u"n11");
  EXPECT_EQ(g.GetCellText(12, 1), u"Foot 2");
}

TEST(GridDesign, TheDatasetsOwnRefreshHandlerSurvivesTheHandOver) {
  TDesignerScope d;
  int userRefreshes = 0;
  auto data = Numbers(3);
  data->SetAfterRefresh([&](TDataSet*) { ++userRefreshes; });
  TDataSource source;
  source.SetDataSet(data.get());
  {
    TKelGrid g;
    g.GetHandle();
    g.SetDataSource(&source);
    data->Open();
    EXPECT_TRUE(g.DesignCells(true, u""));
    data->Refresh();
    EXPECT_EQ(userRefreshes, 1);
  }
  // The grid gone, the dataset calls its own handler alone.
  ASSERT_TRUE(data->GetAfterRefresh());
  data->Refresh();
  EXPECT_EQ(userRefreshes, 2);
}

TEST(GridDesign, AnythingButOkLeavesTheGridAsItWas) {
  for (const Integer result : {mrCancel, mrNone, mrAbort}) {
    SCOPED_TRACE(result);
    TDesignerScope d;
    d.Script.Result = result;
    d.Script.Edit = [](TCustomKelGrid& w) {
      w.SetRows(2);
      w.Cells(0, 0)->SetText(u"thrown away");
    };
    TKelGrid g;
    Sheet(g);
    const Bytes before = Image(g);
    EXPECT_FALSE(g.DesignCells(true, u""));
    EXPECT_EQ(d.Script.Shown, 1);
    EXPECT_EQ(Image(g), before);

    ExpectARefusedDesignLeavesABoundSheetAlone();
  }
}

TEST(GridDesign, ExternalDesignOpensTheFileAndNeverTouchesTheGrid) {
  QTemporaryDir dir;
  const String name = dir.filePath("outside.kld").toStdU16String();
  {
    TKelGrid other;
    other.SetRows(3);
    other.SetCols(2);
    other.Cells(0, 1)->SetText(u"from file");
    other.SaveToFile(name);
  }
  for (const Integer result : {mrOk, mrCancel}) {
    SCOPED_TRACE(result);
    TDesignerScope d;
    d.Script.Result = result;
    WideString seen, seenOwn;
    d.Script.Edit = [&](TCustomKelGrid& w) {
      seen = w.GetCellText(0, 1);
      seenOwn = w.GetRows() > 1 ? w.GetCellText(1, 1) : WideString();
      w.Cells(0, 0)->SetText(u"edited");
    };
    TKelGrid g;
    Sheet(g);
    const Bytes before = Image(g);
    EXPECT_EQ(g.DesignCells(false, name), result == mrOk);
    EXPECT_FALSE(d.Script.Internal);
    EXPECT_EQ(d.Script.FileName, name);
    EXPECT_EQ(seen, u"from file");
    EXPECT_NE(seenOwn, u"before");
    EXPECT_EQ(Image(g), before);
  }
}

TEST(GridDesign, ExternalDesignOfAMissingFileStartsFromACopy) {
  TDesignerScope d;
  WideString seen;
  d.Script.Edit = [&](TCustomKelGrid& w) {
    seen = w.GetCellText(1, 1);
    w.Cells(1, 1)->SetText(u"edited");
  };
  QTemporaryDir dir;
  TKelGrid g;
  Sheet(g);
  const Bytes before = Image(g);
  EXPECT_TRUE(g.DesignCells(false, dir.filePath("missing.kld").toStdU16String()));
  EXPECT_EQ(seen, u"before");
  EXPECT_EQ(Image(g), before);
}

TEST(GridDesign, NoDesignerRegisteredLeavesTheGridAndItsBindingAlone) {
  ASSERT_FALSE(TCustomKelGrid::HasDesigner());
  ExpectARefusedDesignLeavesABoundSheetAlone();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
