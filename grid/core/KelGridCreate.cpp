// Construction and destruction of the grid: what a new grid holds, the order
// in which it creates its owned objects and the order in which it frees them.

#include <utility>

#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/GridCursors.h"
#include "grid/core/KelGrid.h"
#include "grid/core/HintPanel.h"
#include "grid/interaction/InnerPanel.h"
#include "grid/core/KelGridRich.h"
#include "grid/core/MergeList.h"
#include "platform/controls/Application.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

namespace {
void DisposeNothing(void*) {}

// The formula-dependency table keeps, per referenced cell, a list of memory
// blocks; releasing an entry frees the blocks and the list.
void DisposeFormulaCellList(void* Data) {
  auto* list = static_cast<TObjList*>(Data);
  if (list == nullptr) return;
  for (Integer i = 0; i < list->GetCount(); ++i) ::operator delete(list->Get(i));
  delete list;
}
}  // namespace

Word RegisterGridClipboardFormat(const String& Name) {
  // One number per name for the whole process, from $C000 on.
  return static_cast<Word>(RegisterClipboardFormat(Name));
}

TCustomKelGrid::TCustomKelGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  // 2
  FCustomCopyOldCellStreamList = std::make_unique<TObjList>();
  FOnlyStyle = false;
  FCustomCopying = false;
  FStreamLoading = false;
  FSelectionFocusRectIsEmpty = true;
  FSelectionHotRectIsEmpty = true;
  FDelayFireEvent = true;
  // 3
  if (GridList != nullptr) GridList->Add(this);
  // 4, 5 (the spin timer joins with the editors), 6
  FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
  // 7
  FFormulaUpdatedList = std::make_unique<TNameList>(1000, HashKey, DisposeNothing);
  FRefFormulaCell = std::make_unique<TNameList>(1000, HashKey, DisposeNothing);
  FFormulaCellList = std::make_unique<TNameList>(10000, HashKey, DisposeFormulaCellList);
  // 9
  FPasteReadOnly = true;
  // 10: the strips stay for the grid's life; a gtInvoice grid keeps them
  // at size 0.
  FLeftPanel = std::make_unique<TInnerPanel>(this, 1);
  FTopPanel = std::make_unique<TInnerPanel>(this, 0);
  // 11
  FUnitType = utPixel;
  // 13
  FTitleLineColor = 0x808080;
  FMoveDirEnter = mdBottom;
  FNeedReCalHeight = false;
  // 14
  FCellDataGet = std::make_unique<TCellData>();
  FCellData = std::make_unique<TCellData>();
  FTempCellData = std::make_unique<TCellData>();
  // 15
  FTileBackGround = false;
  FPrintZoom = 100;
  FLockBackGround = true;
  FCurrencySeparatorColor = 0xC0C0C0;
  FTitleColor = static_cast<TColor>(0xFF00000F);
  FCurrencyDigits = 2;
  FCurrencyCellWidth = 12;
  FDecimalSeparatorColor = 0x0000FF;
  FThousandSeparatorColor = 0x008000;
  FExportHiddenRow = true;
  FExportHiddenCol = true;
  // 17
  FColumnNameList = std::make_unique<TNameList>(100, HashKey, DisposeNameData);
  // 18
  FRTFLineSpace = 0.0;
  // 20
  GetFont()->SetName(u"Tahoma");
  // 22
  FShowGroupFooter = true;
  FGroupFooterColor = 0xFFFFFF;
  FGroupHeaderColor = 0xFFFFFF;
  FShadowColor = 0;
  FSortASC = true;
  FSortCol = -1;
  FDefaultRowHeight = 18;
  FDefaultColWidth = 60;
  // 23
  FPagesList = std::make_unique<TObjList>();
  FSortBeginRow = 0;
  FSortEndRow = -1;
  // 24
  FSortDownBmp = std::make_unique<TBitmap>();
  FSortDownBmp->LoadFromResourceName(u"SortDown");
  FSortUpBmp = std::make_unique<TBitmap>();
  FSortUpBmp->LoadFromResourceName(u"SortUp");
  FTitleBack = std::make_unique<TBitmap>();
  FFilterBeginRow = 0;
  FFilterEndRow = -1;
  // 25
  FColumnTitleAlign = taCenter;
  FColumnTitleFont = std::make_unique<TFont>();
  // 26
  FRefList = std::make_unique<TObjList>();
  FFormulaList = std::make_unique<TObjList>();
  FCellList = std::make_unique<TCellList>();
  FColumns = std::make_unique<TObjList>();
  FBeforeStream = std::make_unique<TMemoryStream>();
  // 27
  FTitleHeight = 20;
  FTitleWidth = 40;
  FUpdateCount = 0;
  // 28: the formula evaluator joins with the data services.
  // 29
  FCreating = true;
  // 32
  FMergeCells = std::make_unique<TMergeList>();
  FAutoHeightRows = std::make_unique<TObjList>();
  FOleObjectList = std::make_unique<TObjList>();
  FControlList = std::make_unique<TObjList>();
  FChartList = std::make_unique<TObjList>();
  FNameList = std::make_unique<TNameList>(100, HashKey, DisposeNameData);
  // 34: the red, green and blue bytes of the stored value, unresolved.
  FFocusColor = static_cast<TColor>(0xFF00000D);
  FRValue = static_cast<Byte>(FFocusColor & 0xFF);
  FGValue = static_cast<Byte>((FFocusColor >> 8) & 0xFF);
  FBValue = static_cast<Byte>((FFocusColor >> 16) & 0xFF);
  // 35
  FBackColor = static_cast<TColor>(0xFF00000C);
  // 36
  FLeftOff = FTopOff = 10;
  FTopSpace = FLeftSpace = FRightSpace = FBottomSpace = 10;
  FGridType = gtInvoice;
  // 37 (38-41: the in-place editors and renderers join with the editors)
  FDrawRichList = std::make_unique<TObjList>();
  FTempRichList = std::make_unique<TObjList>();
  // One renderer in each pool; both grow as nested users need them.
  GetRichEdt(FDrawRichList.get(), 5)->SetInUsing(false);
  GetRichEdt(FTempRichList.get(), 3)->SetInUsing(false);
  // 42
  State = gsNormal;
  // 43 (this platform's controls are new-style: no csFramed)
  SetControlStyle(csAcceptsControls | csCaptureMouse | csOpaque | csDoubleClicks | csReplicatable);
  FDoubleBuffered = true;
  FScrollBars = ssBoth;
  FBorderStyle = bsSingle;
  SetTabStop(true);
  // 44
  FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 30;
  // 45: one cross cursor for the whole process; the screen shows it for
  // crCross from the first grid on.
  FCopyCursor = GridCopyCursor();
  FCursorHandle = GridCrossCursor();
  if (Screen != nullptr) Screen->SetCursors(crCross, FCursorHandle);
  // 46
  FOptions = TKelGridOptions::FromBits(DefaultGridOptions);
  SetShowHint(true);
  FLineColor = 0xC0C0C0;
  SetColor(0xFFFFFF);
  // 47
  FCols = 4;
  FRows = 4;
  // 49
  FRowHeights.resize(FRows);
  Integer total = 0;
  for (TRowInfo& ri : FRowHeights) {
    ri.Height = ri.CloneHeight = FDefaultRowHeight;
    ri.PhyHeight = FUnitType == utMillimeter ? PixelToYmm(ri.Height)
                   : FUnitType == utInch     ? PixelToYInch(ri.Height)
                                             : ri.Height;
    ri.PhyCloneHeight = ri.PhyHeight;
    ri.Visible = true;
    total += ri.Height;
    ri.TotalHeight = total;
  }
  // 50
  total = 0;
  for (Integer i = 0; i < FCols; ++i) {
    auto* column = new TKelColumn(this);
    column->FIndex = i;
    column->FWidth = column->CloneWidth = FDefaultColWidth;
    column->FPhyWidth = FUnitType == utMillimeter ? PixelToXmm(FDefaultColWidth)
                        : FUnitType == utInch     ? PixelToXInch(FDefaultColWidth)
                                                  : FDefaultColWidth;
    column->FPhyCloneWidth = column->FPhyWidth;
    column->FVisible = true;
    total += FDefaultColWidth;
    column->TotalWidth = total;
    FColumns->Add(column);
  }
  // 51
  const Integer shadow = GetShadowWidth();
  SetBounds(GetLeft(), GetTop(),
            FCols * FDefaultColWidth + 4 + FLeftMargin + FRightMargin + shadow + FLeftSpace + FRightSpace,
            FRows * FDefaultRowHeight + 20 + FTopMargin + FBottomMargin + shadow + FTopSpace + FBottomSpace);
  // 52
  FGridWidth = GetColsW(FCols - 1) + FLeftMargin + FRightMargin + shadow;
  FGridHeight = FRowHeights.back().TotalHeight + FTopMargin + FBottomMargin + shadow;
  // 53
  FCellList->SetCount(FRows * FCols);
  // 54
  UpdateTitlePanelSize();
  // 55
  ClipFormat = RegisterGridClipboardFormat(u"KelGridFormat");
  CF_CSV = RegisterGridClipboardFormat(u"CSV");
  // The window exists from now on (hidden until the grid has a parent).
  try {
    EnsureWindow();
  } catch (...) {
    // No destructor runs for a half-made grid: leave no trace in the list.
    if (GridList != nullptr) GridList->Remove(this);
    ClearColumnObj();
    throw;
  }
}

TCustomKelGrid::~TCustomKelGrid() {
  // 1
  FDestroying = true;
  // 2
  FCellDataGet.reset();
  FCellData.reset();
  FTempCellData.reset();
  // 4
  if (FPagesList) {
    for (Integer i = 0; i < FPagesList->GetCount(); ++i) delete static_cast<TRect*>(FPagesList->Get(i));
    FPagesList.reset();
  }
  FSortDownBmp.reset();
  FSortUpBmp.reset();
  FTitleBack.reset();
  if (FColumnTitleFont) FColumnTitleFont->SetOnChange(nullptr);
  FColumnTitleFont.reset();
  // 5: the cursors are process-wide and stay (the screen's crCross entry
  // keeps pointing at a live cursor).
  // 6: OLE objects, user controls and charts join with the content engines.
  FOleObjectList.reset();
  FControlList.reset();
  FChartList.reset();
  // 7
  ClearItem();
  FRefList.reset();
  // 8
  ClearRichList(FDrawRichList.get());
  ClearRichList(FTempRichList.get());
  FDrawRichList.reset();
  FTempRichList.reset();
  // 9
  FBeforeStream.reset();
  FRowHeights.clear();
  FCellList.reset();
  // 11
  FMergeCells.reset();
  FFormulaList.reset();
  FAutoHeightRows.reset();
  FNameList.reset();
  ClearColumnObj();
  FColumns.reset();
  FColumnNameList.reset();
  // 12
  FLeftPanel.reset();
  FTopPanel.reset();
  // 13
  FPrintRowHeights.clear();
  FPrintColWidths.clear();
  if (THintPanel* panel = std::exchange(FHintPanel, nullptr)) {
    panel->RemoveFreeNotification(this);
    delete panel;
  }
  // 15
  FFormulaCellList.reset();
  FRefFormulaCell.reset();
  FFormulaUpdatedList.reset();
  // 16
  if (GridList != nullptr) GridList->Remove(this);
  // 17
  ClearCustomOldCellStream();
  FCustomCopyOldCellStreamList.reset();
  // The freed cells' blocks this thread keeps go back to their pools, so
  // that a large sheet's memory returns to the system with the grid.
  ReleaseCachedSmallBlocks();
}

void TCustomKelGrid::ClearColumnObj() {
  if (!FColumns) return;
  for (Integer i = 0; i < FColumns->GetCount(); ++i) delete static_cast<TKelColumn*>(FColumns->Get(i));
  FColumns->Clear();
}

}  // namespace kelbox
