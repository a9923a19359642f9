// Moving a grid's content in and out of content objects: the exchange, the
// staging of a load in the grid's place and the freeing of content the
// grid no longer holds.
#include "grid/data/GridContent.h"

#include <exception>
#include <utility>

#include "grid/cellmodel/KelColumn.h"
#include "grid/data/GridStreamIO.h"
#include "platform/printing/PageUnits.h"
#include "platform/rtl/SmallBlocks.h"

namespace kelbox {

TGridContent::~TGridContent() { TGridStreamIO::FreeContent(*this); }

void TGridStreamIO::ExchangeContent(TCustomKelGrid& g, TGridContent& c) {
  g.FFormulas.ExchangeBook(c.Book);
  g.FSheet.Swap(c.Sheet);
  std::swap(g.FGridWidth, c.GridWidth);
  std::swap(g.FGridHeight, c.GridHeight);
  std::swap(g.FKeptPrint, c.KeptPrint);
  std::swap(g.FKeptOle, c.KeptOle);
  std::swap(g.FKeptCharts, c.KeptCharts);
}

void TGridStreamIO::FreeContent(TGridContent& c) noexcept {
  if (c.Sheet.Rows() == 0 && c.Sheet.Cols() == 0 && !c.Book) return;
  // A cell or column that goes takes its name out of its grid's sheet's
  // tables, so the content's sheet stands in the grid's place meanwhile;
  // the merge and formula upkeep is for the grid's own cells, which these
  // are not.
  TCustomKelGrid& g = c.Owner();
  g.FSheet.Swap(c.Sheet);
  {
    const auto freeing = g.FPhase.Enter(TLifePhase::psFreeingStaged);
    g.FSheet.Reset();
  }
  g.FSheet.Swap(c.Sheet);
  c.Book.reset();
  // The freed cells' blocks this thread keeps go back to their pools, as a
  // grid's do when it goes.
  ReleaseCachedSmallBlocks();
}

TGridStreamIO::TStagedBatch::TStagedBatch(TCustomKelGrid& G)
    : FGrid(G), FBatch(G, TBatchEnd::Quiet), FUncaught(std::uncaught_exceptions()) {}

TGridStreamIO::TStagedBatch::~TStagedBatch() noexcept(false) {
  // A batch's end forgets the positions changed inside and recomputes every
  // formula (with kgoAutoCalFormula), also of the formulas still to come
  // due: the quiet end then has nothing left to mark.
  if (std::uncaught_exceptions() > FUncaught) {
    // The build raised: its sheet goes, and nothing may raise meanwhile.
    try {
      FGrid.FFormulas.BatchEnded(false);
      FBatch.Close();
    } catch (...) {}
    return;
  }
  FGrid.FFormulas.BatchEnded(false);
  FBatch.Close();
  FGrid.UpdateFormula(false);
  FGrid.UpdateCrossFlag();
  if (FGrid.FNeedReCalHeight) {
    FGrid.CalTotalWH(1, 0);
    FGrid.FGridHeight = FGrid.GetGridHeight();
    FGrid.FNeedReCalHeight = false;
  }
}

void TGridStreamIO::SetColumnWidth(TCustomKelGrid& g, Integer Col, Integer W) {
  TKelColumn* c = g.Columns(Col);
  if (c == nullptr || W == c->FWidth) return;
  double phy = W;
  if (g.FUnitType == utMillimeter) phy = PixelToXmm(W);
  else if (g.FUnitType == utInch) phy = PixelToXInch(W);
  if (phy < 0) phy = 0;
  c->FPhyWidth = phy;
  c->FPhyCloneWidth = phy;
  const bool wasZero = c->FWidth == 0;
  if (W > 0) c->FVisible = true;
  c->FWidth = W < 0 ? 0 : W;
  c->CloneWidth = c->FWidth;
  g.CalTotalWH(2, c->FIndex);
  if (c->FWidth == 0) g.CalAutoHeight_Col(c->FIndex);
  g.FGridWidth = g.GetGridWidth();
  if (wasZero != (c->FWidth == 0)) c->ColumnFormulaPass();
}

void TGridStreamIO::HideColumn(TCustomKelGrid& g, Integer Col) {
  TKelColumn* c = g.Columns(Col);
  if (c == nullptr || !c->FVisible) return;
  const bool wasZero = c->FWidth == 0;
  c->FVisible = false;
  if (g.FUnitType != utPixel) {
    c->FPhyWidth = 0.0;
    c->FWidth = g.FUnitType == utMillimeter ? XmmToPixel(c->FPhyWidth) : XInchToPixel(c->FPhyWidth);
    c->CloneWidth = c->FWidth;
  } else {
    c->FWidth = 0;
  }
  g.CalTotalWH(2, c->FIndex);
  g.CalAutoHeight_Col(c->FIndex);
  g.FGridWidth = g.GetGridWidth();
  if (wasZero != (c->FWidth == 0)) c->ColumnFormulaPass();
}

void TGridStreamIO::TStaging::SaveView(const TKelView& f, TViewState& t) {
  t.LeftOff = f.LeftOff();
  t.TopOff = f.TopOff();
  t.LeftTop = f.LeftTop();
  t.RightBottom = f.RightBottom();
  t.FixLeftTop = f.FixLeftTop();
  t.FixRightBottom = f.FixRightBottom();
  t.FixRowCount = f.FixRowCount();
  t.FixColCount = f.FixColCount();
  t.Row = f.Row();
  t.Col = f.Col();
  t.SaveIndex = f.SaveIndex();
  t.FocusIndex = f.FocusIndex();
  t.MultiSelBegin = f.MultiSelBegin();
  t.MultiSelEnd = f.MultiSelEnd();
  t.OldSelectionArea = f.OldSelectionArea();
  t.PrintZoom = f.PrintZoom();
}

void TGridStreamIO::TStaging::LoadView(const TViewState& f, TKelView& t) {
  t.SetOffsets(f.LeftOff, f.TopOff);
  t.SetRegion(f.LeftTop, f.RightBottom);
  t.SetFixRegion(f.FixLeftTop, f.FixRightBottom);
  t.SetFixRowCount(f.FixRowCount);
  t.SetFixColCount(f.FixColCount);
  t.SetRow(f.Row);
  t.SetCol(f.Col);
  t.SetSaveIndex(f.SaveIndex);
  t.SetFocusIndex(f.FocusIndex);
  t.Select(f.MultiSelBegin, f.MultiSelEnd);
  t.SetOldSelectionArea(f.OldSelectionArea);
  t.SetPrintZoom(f.PrintZoom);
}

TGridStreamIO::TStaging::TStaging(TCustomKelGrid& G) : FGrid(G), FOwn(std::make_unique<TGridContent>(G)) {
  // An evaluation in progress holds on to the book that would go aside.
  FGrid.FFormulas.RefuseWhileEvaluating();
  KeepSettings(FGrid, *FOwn);
  SaveView(FGrid.FView, FView);
  // The build starts as on a new grid with this one's settings: a view of
  // no current cell, no selection and no region, the frozen counts kept.
  TViewState start;
  {
    const TKelSheet none;
    const TKelView fresh(none);
    SaveView(fresh, start);
  }
  start.FixRowCount = FView.FixRowCount;
  start.FixColCount = FView.FixColCount;
  FScrollH = FGrid.Position(sbHorizontal);
  FScrollV = FGrid.Position(sbVertical);
  FNeedReCalHeight = FGrid.FNeedReCalHeight;
  // Nothing below raises.
  ExchangeContent(FGrid, *FOwn);
  LoadView(start, FGrid.FView);
  FGrid.FBorderStyle = TGridContent::NewGridBorderStyle;
  FGrid.FNeedReCalHeight = false;
}

TGridStreamIO::TStaging::~TStaging() {
  if (FDone) return;
  // The build raised: what it made goes, and what it changed of the grid's
  // own state in passing (the scroll bars' range, the placed objects'
  // places, the page breaks) follows the grid's own content again.
  // A destructor runs while the build's exception passes: a step of this
  // that raised would end the program, so what cannot be done is left.
  try {
    {
      TGridContent built(FGrid);
      GiveBack(built);
    }
    {
      const auto inUpdate = FGrid.FCounters.Guard(TUpdateCounters::gkInUpdate);
      FGrid.UpdateScrollRange();
    }
    FGrid.SetPosition(FScrollH, sbHorizontal);
    FGrid.SetPosition(FScrollV, sbVertical);
    if (FGrid.FShowPagesLine) FGrid.GetPages();
    FGrid.UpdateControlPos();
  } catch (...) {}
}

void TGridStreamIO::TStaging::Finish(TGridContent& Loaded) {
  GiveBack(Loaded);
  FDone = true;
}

void TGridStreamIO::TStaging::GiveBack(TGridContent& Built) {
  ExchangeContent(FGrid, Built);
  KeepSettings(FGrid, Built);
  ExchangeContent(FGrid, *FOwn);
  // The grid's own settings come back as a load's are taken over: its
  // titles keep their fonts.
  const Boolean assigning = FGrid.FPhase.Assigning();
  FGrid.FPhase.SetAssigning(true);
  GiveSettings(*FOwn, FGrid);
  if (!FOwn->Settings.BackGround) FGrid.FBackGround.reset();
  FGrid.FPhase.SetAssigning(assigning);
  FGrid.FBorderStyle = FOwn->Settings.BorderStyle;
  LoadView(FView, FGrid.FView);
  FGrid.FNeedReCalHeight = FNeedReCalHeight;
  FOwn.reset();
}

}  // namespace kelbox
