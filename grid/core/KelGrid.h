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
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/NameList.h"
#include "grid/cellmodel/ObjList.h"
#include "grid/core/KelGridTypes.h"
#include "grid/core/RowInfo.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Streams.h"
#include "platform/windows/Messages.h"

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

  // --- running totals and sizes (KelGridGeometry.cpp)
  // Recomputes the running totals from From on: Kind 0 rows and columns,
  // 1 rows, 2 columns.
  void CalTotalWH(Integer Kind, Integer From);
  // After a width change: page width, scroll range, view and repaint.
  void CalWidth(Integer ACol);
  Integer GetColsW(Integer Col) const;
  Integer GetShadowWidth() const;
  Integer GetMinColsW(Integer ACol) const;

  // --- update batches (KelGridUpdate.cpp)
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

  // ===== cell text, values and per-cell events (KelGridCellEvents.cpp)
  // The grid's private messages, posted to its own window: a cell changed
  // (OnChange) and a cell's data is to be taken over (OnUpdateData);
  // wParam = row, lParam = column.
  static constexpr UINT WM_GRIDCELLCHANGE = WM_USER + 115;
  static constexpr UINT WM_GRIDUPDATEDATA = WM_USER + 118;
  const TGridEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TGridEvent Value) { FOnChange = std::move(Value); }
  const TGridEvent& GetOnUpdateData() const { return FOnUpdateData; }
  void SetOnUpdateData(TGridEvent Value) { FOnUpdateData = std::move(Value); }
  // OnChange, then OnUpdateData, each when assigned: with DelayFireEvent
  // posted as the private messages, else called at once.
  void FireCellEvents(Integer Row, Integer Col);
  // Queues Msg for HandleGridMessage; it arrives after the message being
  // handled now has returned. Dropped when the grid is gone by then.
  virtual void PostGridMessage(UINT Msg, Integer Row, Integer Col);
  // The window procedure's branch for the private messages: fires the event
  // the message stands for. False for any other message.
  Boolean HandleGridMessage(TMessage& Message);
  // The text of a bound field: string-like fields their value, the others
  // their display text.
  String GetFieldText(TField* Field) const;
  // Writes Text as the field's edit text when it differs from it; the caller
  // has put the dataset into edit state.
  void SetFieldText(TField* Field, const String& Text);

  // Members of later layers called by the cell text code (KelGridLater.cpp).
  virtual Integer GetDBNo(Integer ARow, Integer ACol) const;
  // True when the in-place editor of that kind is open on (Row, Col) and,
  // with MustBeVisible, its window is visible.
  virtual Boolean EditorOnCell(TEditControlType Kind, Integer Row, Integer Col, Boolean MustBeVisible) const;
  virtual String GetEditorText(TEditControlType Kind) const;
  virtual void SetEditorText(TEditControlType Kind, const String& Text);
  void SaveRichEditorLines(TStream* Stream);
  String RichPlainText(const TCellInfo* Cell);
  void AddFormulaCell(TCellInfo* Cell);
  void AddFormulaCellList(Integer ARow, Integer ACol, const WideString& Formula);
  String CellDisplayText(Integer Row, Integer Col);
  void InvalidateTopPanel();

  TDataLink* FDataLink = nullptr;  // the data services own it
  String FBeforeText;
  TGridEvent FOnChange, FOnUpdateData;
  // Lives exactly as long as the grid: a queued event holds it weakly and is
  // dropped once the grid is gone.
  std::shared_ptr<int> FEventToken = std::make_shared<int>(0);
  // ===== end of cell text block

  // ===== fields =====
  TObject* FOwnerComponent;
  Integer FRows = 0;
  Integer FCols = 0;
  std::unique_ptr<TCellList> FCellList;
  std::unique_ptr<TObjList> FColumns;
  std::vector<TRowInfo> FRowHeights;
  std::vector<TRowInfo> FPrintRowHeights;  // print-zoom copies (sizes scaled)
  std::vector<TColInfo> FPrintColWidths;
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

  // ===== structure: rows and columns, merged blocks, titles and grid type
  // (KelGridStructure*.cpp, KelGridMerge.cpp, MergeList.cpp,
  // KelGridRowsCols.cpp, KelGridType.cpp)

  // Row and column counts. SetRows/SetCols rebuild the sheet and drop every
  // cell; the Internal forms only size the arrays (used while loading).
  void SetRows(Integer N);
  void InterSetRows(Integer N);
  void InternalSetRows(Integer N);
  void SetCols(Integer N);
  void InternalSetCols(Integer N);
  void AppendRow(Integer Count, Boolean CopyFormat);
  void AppendRow() { AppendRow(1, false); }
  void AppendCol(Integer Count, Boolean CopyFormat);
  void AppendCol() { AppendCol(1, false); }
  void InsertRow(Integer ARow, Integer Count, Boolean CopyFormat);
  void InsertCol(Integer ACol, Integer Count);
  void DeleteRow(Integer ARow);
  void DeleteCol(Integer ACol);

  // Merged blocks.
  void MergeCells(Integer Row1, Integer Col1, Integer Row2, Integer Col2);
  void MergeSelection();
  void CalMergeCell();
  void RestoreDraw();
  void DelColOfMergeCell(Integer ACol, Integer ACount);
  void DelRowOfMergeCell(Integer ARow, Integer ACount);
  TCellArea InternalGetSelection(Integer ARow1, Integer ACol1, Integer ARow2, Integer ACol2);
  TCellArea InternalGetSelection2(Integer Row1, Integer Col1, Integer Row2, Integer Col2, Boolean Flag);
  void UpdateCrossFlag();

  // Index checks (true = bad), visibility and the walkers over hidden or
  // zero-size rows and columns.
  Boolean ErrorRow(Integer ARow) const;
  Boolean ErrorCol(Integer ACol) const;
  Boolean GetColVisible(Integer ACol) const;
  void SetColVisible(Integer ACol, Boolean Value);
  Boolean GetRowVisible(Integer ARow) const;
  void SetRowVisible(Integer ARow, Boolean Value);
  Boolean CanShowHidden() const;
  Integer RealRows() const;
  Integer GetFirstNoHeightRow(Integer ARow) const;
  Integer GetFirstNoWidthCol(Integer ACol) const;
  Integer GetLastNoHeightRow(Integer ARow) const;
  Integer GetLastNoWidthCol(Integer ACol) const;
  Integer GetNextVisibleCol(Integer ACol) const;
  Integer GetNextVisibleRow(Integer ARow) const;
  Integer GetPriorVisibleCol(Integer ACol) const;
  Integer GetPriorVisibleRow(Integer ARow) const;

  // Frozen parts, header sizes, title and footer rows, column titles.
  Integer GetFixRowCount() const { return FFixRowCount; }
  void SetFixRowCount(Integer Value);
  Integer GetFixColCount() const { return FFixColCount; }
  void SetFixColCount(Integer Value);
  Integer GetTitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(Integer Value);
  Integer GetTitleWidth() const { return FTitleWidth; }
  void SetTitleWidth(Integer Value);
  void ChangeTitleWH();
  Integer GetTitleRows() const { return FTitleRows; }
  void SetTitleRows(Integer Value);
  Integer GetFooterRows() const { return FFooterRows; }
  void SetFooterRows(Integer Value);
  TKelStrings* GetColumnTitles();
  void SetColumnTitles(const TKelStrings& Value);
  TAlignment GetColumnTitleAlign() const { return FColumnTitleAlign; }
  void SetColumnTitleAlign(TAlignment Value) { FColumnTitleAlign = Value; }
  void TitleChange(TObject*) {}

  // Default sizes, grid type and emptying.
  Integer GetDefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(Integer Value);
  Integer GetDefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(Integer Value);
  TGridType GetGridType() const { return FGridType; }
  void SetGridType(TGridType Value);
  void ClearCol();
  void ClearRow();
  void SetOnRowVisibleChanged(TColumnEvent Value) { FOnRowVisibleChanged = std::move(Value); }

  // Members of later layers called by the structure code (KelGridLater.cpp).
  virtual Boolean DataLinkActive() const;     // a dataset is bound and active
  virtual Boolean DataSetRecordCount() const; // ... and it has records
  void SetGroupedFalse();
  void InternalDataChanged(Integer OldTitleRows, Integer OldFooterRows);
  void ResetFormula(Integer Index, Integer Count, Integer Operation, Boolean Flag1, Boolean Flag2);
  void ShowBlob();
  void ShowEditor();
  void ResetCellFrame(TCellInfo* Cell);
  void InternalInvalidateRect(const TRect& R, Boolean Erase);
  Boolean CalPosition(TScrollBarKind Kind);
  void SetPosition(Integer Pos, TScrollBarKind Kind);

  // Rows whose height was set one by one (non-zero entry); read while
  // Assigning. Cross flags: a merged block reaches out of the frozen part.
  std::vector<Byte> FCustomRows;
  std::unique_ptr<TKelStrings> FColumnTitles;
  Boolean FCrossFixRow = false, FCrossFixCol = false;
  TColumnEvent FOnRowVisibleChanged;  // (Sender, Row)
  // ===== end of structure block

  // ===== geometry block: update batches, sizes and units, cell geometry,
  // view regions, cell lookup and access (KelGridUpdate.cpp,
  // KelGridSizes.cpp, KelGridGeometry.cpp, KelGridLookup.cpp,
  // KelGridAccess.cpp)

  // Closes a batch and repaints only R (the whole window when R is empty).
  void EndUpdate(const TRect& R);

  // Sizes in pixels and in the physical unit; a bad index reads 0.
  Integer GetColWidth(Integer Col) const;
  Integer GetRowHeight(Integer Row) const;
  double GetPhyColWidth(Integer Col) const;
  double GetPhyRowHeight(Integer Row) const;
  Integer GetRowsH(Integer Row) const;
  Integer GetGridWidth() const;
  Integer GetGridHeight() const;
  void SetColWidth(Integer Col, Integer W);
  void SetPhyColWidth(Integer Col, double V);
  void SetRowHeight(Integer Row, Integer H);
  void SetPhyRowHeight(Integer Row, double V);
  void InternalSetRowHeight(Integer Row, Integer H);
  Integer GetLeftMargin() const { return FLeftMargin; }
  Integer GetTopMargin() const { return FTopMargin; }
  Integer GetRightMargin() const { return FRightMargin; }
  Integer GetBottomMargin() const { return FBottomMargin; }
  void SetLeftMargin(Integer M);
  void SetTopMargin(Integer M);
  void SetRightMargin(Integer M);
  void SetBottomMargin(Integer M);
  void InternalSetLeftMargin(Integer M);
  void InternalSetTopMargin(Integer M);
  void InternalSetRightMargin(Integer M);
  void InternalSetBottomMargin(Integer M);
  double GetPhyLeftMargin() const { return FPhyLeftMargin; }
  double GetPhyTopMargin() const { return FPhyTopMargin; }
  double GetPhyRightMargin() const { return FPhyRightMargin; }
  double GetPhyBottomMargin() const { return FPhyBottomMargin; }
  void SetPhyLeftMargin(double V);
  void SetPhyTopMargin(double V);
  void SetPhyRightMargin(double V);
  void SetPhyBottomMargin(double V);
  TUnitType GetUnitType() const { return FUnitType; }
  void SetUnitType(TUnitType U);
  // A pixel size in UnitType and back (X: widths, left, right; Y: heights,
  // top, bottom).
  double PixelToPhyX(Integer Pixels) const;
  double PixelToPhyY(Integer Pixels) const;
  Integer PhyToPixelX(double Value) const;
  Integer PhyToPixelY(double Value) const;

  // Cell rectangles: client pixels, without the frozen-part rule, and on the
  // printed sheet.
  TRect GetCellRect(Integer ARow, Integer ACol) const;
  TRect InternalCellRect(Integer ARow, Integer ACol) const;
  TRect GetCellPrintRect(Integer ARow, Integer ACol) const;
  Integer GetInnerWidth() const;
  Integer GetInnerHeight() const;
  Integer GetInnerPrintWidth() const;
  Integer GetInnerPrintHeight() const;
  void SetWidthHeight();
  void CalHeight(Integer ARow);
  Integer GetMinRowsH(Integer ARow) const;
  Boolean CheckFixRowCount() const;
  Boolean CheckFixColCount() const;
  Integer GetTopFixSpace() const;
  Integer GetLeftFixSpace() const;
  Integer GetTSpace() const;
  Integer GetLSpace() const;
  Integer GetLeftSpace() const { return FLeftSpace; }
  Integer GetTopSpace() const { return FTopSpace; }
  Integer GetRightSpace() const { return FRightSpace; }
  Integer GetBottomSpace() const { return FBottomSpace; }
  void SetLeftSpace(Integer Value);
  void SetTopSpace(Integer Value);
  void SetRightSpace(Integer Value);
  void SetBottomSpace(Integer Value);
  TRect GetRectInClient(const TRect& R) const;
  // Window stand-ins until the grid is a control: the client area is the
  // window size.
  TRect GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  Integer GetClientWidth() const { return FWidth; }
  Integer GetClientHeight() const { return FHeight; }

  // Position search and hit tests.
  Integer GetFirstCell(Integer APos, Boolean AIsCol, Integer AFrom, Integer ATo) const;
  Integer InternalFirstCell(Integer APos, Boolean AIsCol, Integer AFrom, Integer ATo) const;
  void CalFixViewRegion();
  TCellInfo* InternalCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol) const;
  void RealCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol) const;
  Boolean PeekCell(const TPoint& P) const;
  TCellInfo* CellFromPoint(const TPoint& P);

  // Cell access, current cell and selection.
  TCellInfo* Cells(Integer ARow, Integer ACol);
  Boolean PeekCell(Integer ARow, Integer ACol) const;
  Boolean Selected(Integer ARow, Integer ACol) const;
  Boolean GetCellReadOnly(Integer ARow, Integer ACol);
  Boolean InternalCellReadOnly(Integer ARow, Integer ACol);
  Boolean CellReadOnly(TCellInfo* Cell);
  Boolean CellIsReadOnly(Integer ARow, Integer ACol) const;
  void DeleteSelection();
  void SelectRow();
  void UpdateFields();
  TCellInfo* GetSelCell();
  Integer GetRow();
  Integer GetCol() const;
  Integer GetRealRow();
  Integer GetRealCol();
  Boolean EqualCellRect(Integer Index1, Integer Index2) const;
  void Clear();
  void DeleteItem(Integer Index);
  void DeleteItem2(Integer Index);
  void ClearSelection();
  void InternalClearSelection() { ClearSelection(); }
  void Init();
  void InternalSetRow(Boolean DrawFocus);
  void SetOnGetReadOnly(TGetReadOnlyEvent Value) { FOnGetReadOnly = std::move(Value); }
  void SetOnLeftTopChange(TNotifyEvent Value) { FOnLeftTopChange = std::move(Value); }
  void SetOnRowHeightChanged(TColumnEvent Value) { FOnRowHeightChanged = std::move(Value); }

  // Members of later layers called by this block (KelGridLater.cpp).
  void UpdateFormula(Boolean Full);
  void SetRedraw(Boolean On);
  void RestoreSelectionHotRect();
  void RestoreSelectionFocusRect();
  void DrawSelectionFocusRect();
  void EndUpdateOle();
  void EndUpdateUserControl();
  void EndUpdateChart();
  void ClearOleObject();
  void ClearChart();
  TRect CellEditRect(Integer ARow, Integer ACol);
  void UpdateEditorPos(const TRect& R);
  void ProcessMessages();
  TRect GetSelRect();
  void InternalUpdate(const TRect& R, Boolean Erase);
  void DrawFocusRect();
  void UpdateCell(TCellInfo* Cell, Boolean SingleCell);
  void UpdateEmptyCell(Integer ARow, Integer ACol);
  void DrawSheetEdge(const TPoint& From, const TPoint& To);
  TField* FindDataSetField(const String& FieldName);
  virtual Boolean DataCellReadOnly(Integer ARow, Integer ACol) const;

  TGetReadOnlyEvent FOnGetReadOnly;
  TNotifyEvent FOnLeftTopChange;
  TColumnEvent FOnRowHeightChanged;  // (Sender, Row)
  TCellArea FOldSelectionArea{-1, -1, -1, -1};
  // Window-redraw switches asked for (until the grid has a window).
  Integer FSetRedrawCount = 0;
  Boolean FRedrawOn = true;
  // ===== end of geometry block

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

// A size in pixels: halves to the even neighbour, NaN as 0, values beyond
// the 32-bit range held at its ends.
Integer RoundPixels(double Value);
// A client coordinate: a running total plus a margin and an offset, held
// inside the 32-bit range.
Integer ClientEdge(Integer Total, Integer Margin, Integer Offset);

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
