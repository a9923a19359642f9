// TCustomKelGrid: the grid control. It owns the sheet: cell objects, columns,
// the row array, merged blocks, name and formula tables, the scratch
// attribute records and (as the later layers arrive) header strips, in-place
// editors, pictures and the formula evaluator.
//
// The window side (TCustomControl) is not there yet: the grid derives from
// TObject for now, and its window size, style and handle are plain fields.
// The grid's window counts as existing from construction, so settings made
// from code before the grid is first shown are applied at once.
//
// The cell model lives in the same unit as the grid and reads and writes the
// grid's fields directly; they are public for that reason.
#pragma once

#include <memory>
#include <vector>

#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/NameList.h"
#include "grid/cellmodel/ObjList.h"
#include "grid/core/KelGridTypes.h"
#include "grid/core/RowInfo.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

class TCustomKelGrid : public TObject {
 public:
  explicit TCustomKelGrid(TObject* AOwner = nullptr);
  ~TCustomKelGrid() override;

  // --- cell and column access
  TKelColumn* Columns(Integer Index) const;
  Integer GetRows() const { return FRows; }
  Integer GetCols() const { return FCols; }
  // True when ARow or ACol is not a position of the grid.
  Boolean ErrorRowCol(Integer ARow, Integer ACol) const;
  Integer GetRowByIndex(Integer Index) const;
  Integer GetColByIndex(Integer Index) const;
  TAlignment GetDefaultAlignment(Integer Row, Integer Col) const;
  TCellType GetDefaultCellType(Integer Row, Integer Col) const;
  void DeleteMergeCell(TCellInfo* Cell);
  void AddMergeCell(TCellInfo* Cell);
  // The attribute record that overrides the cell's own values: CellData when
  // given; else, with OnGetCellData assigned, FCellDataGet cleared and filled
  // by the event; else nil.
  TCellData* CellDataOverride(Integer Row, Integer Col, TCellData* CellData);
  Boolean CellTopLine(Integer Row, Integer Col, TCellData* CellData = nullptr);
  Boolean CellBottomLine(Integer Row, Integer Col, TCellData* CellData = nullptr);
  Boolean CellLeftLine(Integer Row, Integer Col, TCellData* CellData = nullptr);
  Boolean CellRightLine(Integer Row, Integer Col, TCellData* CellData = nullptr);

  // --- running totals and sizes
  void CalTotalWH(Integer Kind, Integer From);
  void CalWidth(Integer From);
  Integer GetColsW(Integer Col) const;
  Integer GetShadowWidth() const;
  Integer GetMinColsW(Integer Col) const;

  // --- update batches (the repaint at the end comes with painting)
  void BeginUpdate();
  void EndUpdate();
  void DecUpdateCount();

  // --- window side, stand-ins until the grid has a window
  Boolean HandleAllocated() const { return FHandleAllocated; }
  void Invalidate();
  void Refresh() { Invalidate(); }
  Boolean GetVisible() const { return FVisible; }
  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  TFont* GetFont() const { return FFont.get(); }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // The showing state changed (first show ends the creating phase).
  void CMShowingChanged(Boolean Showing);

  // --- appearance properties set here
  TColor GetBackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  TColor GetLineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor GetTitleLineColor() const { return FTitleLineColor; }
  void SetTitleLineColor(TColor Value);
  String GetAbout() const { return FAbout; }
  void SetAbout(const String&) {}
  String GetVersion() const { return u"7.19"; }
  void SetVersion(const String&) {}
  TKelGridOptions GetOptions() const { return FOptions; }
  Boolean GetDelayFireEvent() const { return FDelayFireEvent; }
  void SetDelayFireEvent(Boolean Value) { FDelayFireEvent = Value; }
  void SetOnGetCellData(TGetCellDataEvent Value) { FOnGetCellData = std::move(Value); }
  void SetOnColWidthChanged(TColumnEvent Value) { FOnColWidthChanged = std::move(Value); }
  void SetOnColVisibleChanged(TColumnEvent Value) { FOnColVisibleChanged = std::move(Value); }

  // --- members of the later layers. Until their code arrives they do
  // nothing (or answer "no"), so the cell model runs without them.
  virtual TField* MasterDBField(Integer Row, Integer Col) const;
  virtual Boolean IsBodyDBCell(Integer Row, Integer Col) const;
  virtual Boolean Expanded(Integer Row) const;
  virtual Integer MessageBox(const String& Text, const String& Caption, Integer Flags);
  void HideCustomCopyPanel();
  void HideEditor();
  Integer GetRealCol() const { return FCol; }
  Integer GetRealRow() const { return FRow; }
  void RestoreFocus();
  void DeleteFormulaCell(TCellInfo* Cell);
  void DeleteFormulaCellList(Integer ARow, Integer ACol, const WideString& Formula, Boolean Flag);
  void UpdateFormulaFromCell(Integer ARow, Integer ACol);
  Boolean CalAutoHeight_Col(Integer Col);
  void UpdateTitlePanelSize();
  void UpdatePanel(Integer Which);
  void UpdatePanelRect(Integer Which, const TRect& R);
  void UpdateScrollRange();
  void CalViewRegion();
  void GetPages();
  void UpdateControlPos();
  void ReGroup();
  void InvalidateRect(const TRect& R, Boolean Erase);

  // ===== fields =====
  TObject* FOwnerComponent;
  Integer FRows = 0;
  Integer FCols = 0;
  std::unique_ptr<TCellList> FCellList;
  std::unique_ptr<TObjList> FColumns;
  std::vector<TRowInfo> FRowHeights;
  std::vector<Integer> FPrintRowHeights;
  std::vector<Integer> FPrintColWidths;
  std::unique_ptr<TObjList> FMergeCells;
  Integer FRow = -1;
  Integer FCol = -1;
  Integer FSaveIndex = -1;
  Integer FFocusIndex = -1;
  TRowCol FMultiSelBegin{-1, -1};
  TRowCol FMultiSelEnd{-1, -1};
  TRowCol FLeftTop, FRightBottom, FFixLeftTop, FFixRightBottom;
  TRowCol FHintCell{-1, -1};
  Integer FUpdateCount = 0;
  Boolean InUpdate = false;
  TKelGridOptions FOptions;
  TGridType FGridType = gtInvoice;
  Integer FDefaultRowHeight = 0;
  Integer FDefaultColWidth = 0;
  Integer FLeftMargin = 0, FTopMargin = 0, FRightMargin = 0, FBottomMargin = 0;
  double FPhyLeftMargin = 0, FPhyTopMargin = 0, FPhyRightMargin = 0, FPhyBottomMargin = 0;
  Integer FLeftSpace = 0, FTopSpace = 0, FRightSpace = 0, FBottomSpace = 0;
  Integer FLeftOff = 0, FTopOff = 0;
  Integer FGridWidth = 0, FGridHeight = 0;
  TUnitType FUnitType = utPixel;
  Integer FTitleWidth = 0, FTitleHeight = 0;
  Integer FFixRowCount = 0, FFixColCount = 0;
  Integer FTitleRows = 0, FFooterRows = 0;
  Integer FGroupHeaderRow = 0, FGroupFooterRow = -1;
  TObject* FLeftPanel = nullptr;  // header strips: the interaction layer
  TObject* FTopPanel = nullptr;
  TObject* FEdit = nullptr;       // in-place editors: the interaction layer
  TObject* FRichEdit = nullptr;
  TObject* FMemoEdit = nullptr;
  TEditControlType FEditType = ectEdit;
  Boolean FEditorMode = false;
  std::unique_ptr<TObjList> FDrawRichList, FTempRichList;
  std::unique_ptr<TNameList> FNameList;
  std::unique_ptr<TNameList> FColumnNameList;
  std::unique_ptr<TNameList> FFormulaCellList;
  std::unique_ptr<TNameList> FRefFormulaCell;
  std::unique_ptr<TNameList> FFormulaUpdatedList;
  std::unique_ptr<TObjList> FFormulaList, FRefList;
  TObject* FKelExp = nullptr;  // formula evaluator: the data services
  std::unique_ptr<TObjList> FOleObjectList, FControlList, FChartList;
  std::unique_ptr<TObjList> FAutoHeightRows, FPagesList;
  std::unique_ptr<TObjList> FCustomCopyOldCellStreamList;
  std::unique_ptr<TCellData> FCellDataGet, FCellData, FTempCellData;
  Boolean FGrouped = false, FSorted = false, FSortASC = false, FSortting = false;
  Integer FSortCol = -1;
  Integer FSortBeginRow = 0, FSortEndRow = -1, FFilterBeginRow = 0, FFilterEndRow = -1;
  Boolean FDelayFireEvent = false;
  Boolean FDesigning = false, FCreating = false, FDestroying = false, FLoaded = false;
  Boolean FStreamLoading = false, Assigning = false;
  Boolean FOnlyStyle = false, FCustomCopying = false;
  Boolean FSelectionFocusRectIsEmpty = false, FSelectionHotRectIsEmpty = false;
  Boolean FSelMonth = false, FKeyFired = false, FRestoreFocused = false, FUseDataList = false;
  Boolean FDoKeyExit = false, FListVisible = false, FPasteReadOnly = false;
  Integer FButtonWidth = 0;
  TColor FTitleLineColor = 0;
  String FAbout;
  TMoveDirectory FMoveDirEnter = mdNone;
  Boolean FNeedReCalHeight = false;
  Boolean FTileBackGround = false, FLockBackGround = false, FAutoHeightUpdating = false;
  Integer FPrintZoom = 0;
  TColor FCurrencySeparatorColor = 0, FTitleColor = 0;
  Integer FCurrencyDigits = 0, FCurrencyCellWidth = 0;
  String FCurrencySymbol;
  TColor FDecimalSeparatorColor = 0, FThousandSeparatorColor = 0;
  Boolean FExportHiddenRow = false, FExportHiddenCol = false;
  Boolean FColumnUserDefined = false, FIncludeHiddenData = false;
  Boolean FEditChanging = false;
  double FRTFLineSpace = 0.0;
  Boolean FUpdateBufferCount = false, FAutoShowBlobField = false;
  Boolean FShowGroupFooter = false;
  TColor FGroupFooterColor = 0, FGroupHeaderColor = 0, FShadowColor = 0;
  Boolean FShowingEdit = false;
  TPoint FLinkDownPoint{-1, -1};
  Boolean FLoadText = false;
  TAlignment FColumnTitleAlign = taLeftJustify;
  std::unique_ptr<TFont> FColumnTitleFont;
  std::unique_ptr<TMemoryStream> FBeforeStream;
  Boolean FInvalidating = false, FPrinting = false;
  Integer FMovingOnRow = 0, FMovingOnCol = 0;
  Boolean FInserting = false, FChanging = false;
  Boolean FShowW = false, FShowH = false, FShowCelling = false;
  Boolean FPtInRect = false;
  Integer FPtIndex = -1, FMovingCol = -1, FMovingRow = -1;
  TRowCol OldMoveSelRowCol{-1, -1}, OldMaxMoveSelRowCol{-1, -1}, OldMinMoveSelRowCol{-1, -1};
  TRowCol MoveDownRowCol{-1, -1};
  TPoint FDownPoint{-1, -1}, OldPoint{-1, -1};
  Boolean FInScroll = false;
  TColor FFocusColor = 0;
  Byte FRValue = 0, FGValue = 0, FBValue = 0;
  Boolean FUpdateShowCell = false, TimerUpdate = false;
  TColor FBackColor = 0;
  TColor FLineColor = 0;
  TGridState State = gsNormal;
  TScrollStyle FScrollBars = ssNone;
  TBorderStyle FBorderStyle = bsNone;
  Boolean FShowPagesLine = false;
  Word ClipFormat = 0, CF_CSV = 0;

  // Window stand-ins: size, style and state of the grid's window.
  Integer FWidth = 0, FHeight = 0;
  Boolean FVisible = true;
  Boolean FHandleAllocated = true;
  Boolean FShowHint = false, FTabStop = false, FDoubleBuffered = false;
  TColor FColor = 0;
  std::unique_ptr<TFont> FFont;
  // How often the window was asked to repaint (until painting exists).
  Integer FInvalidateCount = 0;
  Integer FRecreateWndCount = 0;

  // Events.
  TGridEvent OnAfterEnterCell, OnBeforeEnterCell;
  TTextEvent OnGetText, OnSetText, OnEditText;
  TGetCellDataEvent FOnGetCellData;
  TColumnEvent FOnColWidthChanged, FOnColVisibleChanged;

 protected:
  // Frees every cell object and empties the cell list.
  void ClearItem();
  // Frees every column object and empties the column list.
  void ClearColumnObj();
};

class TKelGrid : public TCustomKelGrid {
 public:
  explicit TKelGrid(TObject* AOwner = nullptr) : TCustomKelGrid(AOwner) {}
};

// The standard option set of a new grid.
constexpr uint32_t DefaultGridOptions = 0x35FFC1FC;

// Registers the clipboard formats of the grid once per process and answers
// their numbers ("KelGridFormat", "CSV").
Word RegisterGridClipboardFormat(const String& Name);

// Pixel / physical-unit conversions at the screen's 96 pixels per inch.
double PixelToXmm(Integer Value);
double PixelToYmm(Integer Value);
double PixelToXInch(Integer Value);
double PixelToYInch(Integer Value);
Integer XmmToPixel(double Value);
Integer YmmToPixel(double Value);
Integer XInchToPixel(double Value);
Integer YInchToPixel(double Value);

}  // namespace kelbox
