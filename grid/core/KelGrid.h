// TCustomKelGrid: the grid control. It owns the sheet: cell objects, columns,
// the row array, merged blocks, name and formula tables, the scratch
// attribute records, header strips, in-place editors, pictures and the
// formula evaluator.
//
// The grid is a custom-drawn windowed control. Its window exists from
// construction to destruction, so settings made from code before the grid is
// first shown are applied at once.
//
// The grid's fields are private and grouped by concern at the end of the
// class, each group with the invariant that ties it. The classes of the
// grid's own unit (cells, columns, titles; the merged-cell list is the
// grid's own) are friends and use the fields directly, as a unit's classes
// see each other's fields; everything else goes through member functions.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engines/kelexp/ExpTree.h"
#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/NameList.h"
#include "grid/cellmodel/ObjList.h"
#include "grid/cellmodel/StoredEnums.h"
#include "grid/core/KelGridTypes.h"
#include "grid/core/RowInfo.h"
#include "grid/core/LifePhase.h"
#include "grid/core/UpdateCounters.h"
#include "grid/core/SheetMargins.h"
#include "grid/core/CurrencyLook.h"
#include "grid/core/GridColours.h"
#include "grid/core/editor/EditorHost.h"
#include "grid/core/pointer/GridHints.h"
#include "grid/core/pointer/LastFill.h"
#include "grid/core/pointer/PointerGesture.h"
#include "grid/core/render/RenderCaches.h"
#include "grid/core/sheet/KelSheet.h"
#include "grid/core/view/KelView.h"
#include "grid/data/FormulaHost.h"
#include "grid/data/SortFilterRanges.h"
#include "platform/controls/CustomControl.h"
#include "platform/controls/ListBox.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"
#include "platform/printing/PageUnits.h"
#include "platform/rtl/Streams.h"
#include "platform/windows/Messages.h"

namespace kelbox {

class TCustomImageList;
class TChangeLink;
class TInnerPanel;
class TKelOleContainer;
class TInnerControl;
class TKelChart;
struct TSortKey;
struct TSortData;
class THintPanel;
class TLumiHint;
class TPopupMenu;
class TKelFindDialog;
class TBaseRichEdit;
class TKelCustomRichEdit;
class TKelGridBinding;
class TKelGridDataLink;
class TKelExpression;
class TCellRenderer;
class TTimer;
class TPopupEditListbox;
class TPopupMonthCalendar;
class TDataSource;
class TProgressBar;

// The standard option set of a new grid.
constexpr uint32_t DefaultGridOptions = 0x35FFC1FC;

// The print component linked to a grid. Printing lives in a layer above the
// grid, so the grid reaches it only through this interface: for the print
// settings record its file carries, and to tell it that another print
// component took its place.
class KELBOX_API IGridPrintControl {
 public:
  // The version of the stream whose settings record comes next.
  virtual void SetVersion(Integer Version) = 0;
  // Raises (and changes nothing) when the record is damaged.
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void PrintControlReleased(TCustomKelGrid* Grid) = 0;
  // The logical pages of the grid, for its page-break lines.
  virtual void GetPagesRect(std::vector<TRect>& List) = 0;

 protected:
  ~IGridPrintControl() = default;
};

// Rewrites a print settings record read from a stream of an older version
// as the current version writes it, so that a grid without a print
// component does not carry old-form texts into a newer file. The print
// library registers it; without it such a record is left out of the file
// rather than written in a form the file's version would misread.
using TPrintSettingsUpgrade = std::function<std::vector<uint8_t>(const uint8_t* Data, size_t Size, Integer Version)>;
KELBOX_API void SetPrintSettingsUpgrade(TPrintSettingsUpgrade Upgrade);

class KELBOX_API TCustomKelGrid : public TCustomControl {
 public:
  // AOwner frees the grid when it goes; nullptr makes a grid that its
  // creator frees.
  explicit TCustomKelGrid(TComponent* AOwner = nullptr);
  ~TCustomKelGrid() override;

  // --- cell and column access
  TKelColumn* Columns(Integer Index) const { return FSheet.Column(Index); }
  // The cell objects by slot (Row * GetCols() + Col); an empty slot is a
  // cell without an object. The list does not own the cells: the grid does.
  TCellList* GetCellList() const { return FSheet.CellList(); }
  // The sheet: rows, columns, cells, merged blocks and names.
  TKelSheet& Sheet() { return FSheet; }
  const TKelSheet& Sheet() const { return FSheet; }
  // The view: scroll position, frozen parts, current cell, selection.
  TKelView& View() { return FView; }
  const TKelView& View() const { return FView; }

  // --- read access to the state for the other subsystems (each answers the
  // field it is named after; the fields and their invariants are listed at
  // the end of the class).
  // The sheet: row records (one per row), the merged blocks' origins.
  const std::vector<TRowInfo>& GetRowHeights() const { return FSheet.RowRecordList(); }
  TObjList* GetMergeCells() const { return FSheet.MergeCells(); }
  Boolean GetCrossFixRow() const { return FSheet.CrossFixRow(); }
  Boolean GetCrossFixCol() const { return FSheet.CrossFixCol(); }
  Integer GetGroupHeaderRow() const { return FGroupHeaderRow; }
  Integer GetGroupFooterRow() const { return FGroupFooterRow; }
  // The current cell as last set (-1: none) and its slot; GetRow()/GetCol()
  // answer the row and column of the focused slot instead.
  Integer GetCurrentRow() const { return FView.Row(); }
  Integer GetCurrentCol() const { return FView.Col(); }
  Integer GetFocusIndex() const { return FView.FocusIndex(); }
  // The view: the sheet's offset and the first and last positions in view.
  Integer GetLeftOff() const { return FView.LeftOff(); }
  Integer GetTopOff() const { return FView.TopOff(); }
  TRowCol GetLeftTop() const { return FView.LeftTop(); }
  TRowCol GetRightBottom() const { return FView.RightBottom(); }
  TRowCol GetFixLeftTop() const { return FView.FixLeftTop(); }
  TRowCol GetFixRightBottom() const { return FView.FixRightBottom(); }
  Boolean GetShowingCell() const { return FView.ShowingCell(); }
  Boolean GetShowCelling() const { return FCounters.ShowCelling(); }
  Boolean GetShowPagesLine() const { return FShowPagesLine; }
  // Page-break lines from the linked print component's pagination.
  void SetShowPagesLine(Boolean Value);
  // The logical pages the lines outline, in sheet pixels.
  const std::vector<TRect>& GetPageRects() const { return FPageRects; }
  // Batches and phases.
  Integer GetUpdateCount() const { return FCounters.UpdateCount(); }
  // The row's automatic height is measured again on the next pass (a bad
  // row is ignored).
  void ClearRowCaled(Integer Row) {
    if (Row >= 0 && Row < FSheet.Rows()) FSheet.RowRecords()[static_cast<size_t>(Row)].Caled = false;
  }
  // While set, change notifications of cells, columns and pictures repaint
  // nothing (settings are being taken over).
  void SetAssigning(Boolean Value) { FPhase.SetAssigning(Value); }
  Boolean GetDesigning() const { return FPhase.Designing(); }
  Boolean GetOnlyStyle() const { return FPhase.OnlyStyle(); }
  Boolean GetCustomCopying() const { return FCounters.CustomCopying(); }
  Boolean GetEditChanging() const { return FPhase.EditChanging(); }
  // In-place editing, the in-cell button and the later layers' objects.
  Boolean GetEditorMode() const { return FEditors.EditorMode(); }
  TEditControlType GetEditType() const { return FEditors.EditType(); }
  Boolean GetCellPressUp() const { return FPointer.Press().ButtonUp; }
  Boolean GetCellPressDown() const { return FPointer.Press().ButtonDown; }
  TInnerPanel* GetTopPanel() const { return FTopPanel.get(); }
  TInnerPanel* GetLeftPanel() const { return FLeftPanel.get(); }
  // The size hint panel, made on first use by CheckHintPanel.
  THintPanel* GetHintPanel() const { return FHints.Panel(); }
  void CheckHintPanel();
  TDataLink* GetDataLink() const { return FDataLink; }
  TObjList* GetOleObjectList() const { return FOleObjectList.get(); }
  TObjList* GetControlList() const { return FControlList.get(); }
  TObjList* GetChartList() const { return FChartList.get(); }
  // Paints the user controls, charts and embedded objects placed over cells
  // (in that order, visible ones only) onto ACanvas for a picture of the
  // sheet: each one whose bounds, moved by (-X - left margin, -Y - top
  // margin), meet (0, 0, AWidth, AHeight) paints itself into a metafile of
  // its own size that is then drawn at its moved top-left corner.
  void DrawPlacedControls(TCanvas* ACanvas, Integer AWidth, Integer AHeight, Integer X, Integer Y);
  // Embedded objects and user controls anchored to cells
  // (grid/interaction/PlacedControls.h). Insertion answers nil when the
  // name is taken; indexes out of range answer nil or -1 or do nothing.
  TKelOleContainer* InsertOleObject(Integer ARow, Integer ACol, const String& Name, Boolean ShowDialog);
  TKelOleContainer* InsertOleObjectByPos(Integer X, Integer Y, const String& Name, Boolean ShowDialog);
  TKelOleContainer* GetOleObject(Integer Index) const;
  TKelOleContainer* GetOleObject(const String& Name) const;
  Integer GetOleObjectCount() const;
  Integer FindOleObject(const TControl* Control) const;
  void DeleteOleObject(Integer Index);
  void DeleteOleObject(const String& Name);
  TKelOleContainer* ActivedOleObject() const;
  Integer ActivedOleObject2() const;
  void InsertUserControl(TWinControl* Control, Integer ARow, Integer ACol, Boolean FixPosSize);
  void InsertUserControlByPos(TWinControl* Control, Integer X, Integer Y, Boolean FixPosSize);
  void SetUserControlPos(TWinControl* Control, Integer X, Integer Y);
  void RemoveUserControl(TWinControl* Control);
  void ClearUserControl();
  Integer FindUserControl(const TControl* Control) const;
  TWinControl* GetUserControl(Integer Index) const;
  Integer GetUserControlCount() const;
  void FixUserControl(TWinControl* Control, Boolean Fix);
  void FixUserControl(Integer Index, Boolean Fix);
  TWinControl* ActivedUserControl() const;
  Integer ActivedUserControl2() const;
  // Adopts a windowed control put on the grid as a user control where it
  // stands: fixed at run time, movable at design time (charts are the
  // grid's own and skipped).
  void AddControl(TWinControl* Control);
  // Parents one of the grid's own controls to it without adopting it.
  void InsertOwnControl(TControl* Control);
  // Repaint now the embedded objects, the user controls (with the charts
  // and the fill-options button) and the charts over the focused cell.
  void UpdateOle();
  void UpdateUserControl();
  void UpdateChart();
  // The row and then the column header strip come to the front, above
  // every floated control.
  void ControlChange();
  // True when Owner or a component up its owner chain owns one named Name.
  static Boolean ValidateName(TComponent* Owner, const String& Name);
  // Charts anchored to cells (grid/interaction/KelGridCharts.cpp): the grid
  // owns each TKelChart it made; its chart control floats over the cells.
  // Insertion answers nil when the name is taken (a component up the owner
  // chain or another chart has it); indexes out of range answer nil or -1
  // or do nothing.
  TKelChart* InsertChart(const String& Name, Integer ARow, Integer ACol, Boolean FixPosSize);
  TKelChart* InsertChartByPos(const String& Name, Integer X, Integer Y, Boolean FixPosSize);
  TKelChart* GetChart(Integer Index) const;
  TKelChart* GetChart(const String& Name) const;
  Integer GetKelChartCount() const;
  Integer FindChart(const TKelChart* Chart) const;
  Integer FindChart(const String& Name) const;
  Integer FindKelChart(const TControl* Control) const;
  void DeleteChart(Integer Index);
  void DeleteChart(const String& Name);
  void DeleteChart(TKelChart* Chart);
  void SetChartPos(TKelChart* Chart, Integer X, Integer Y);
  void SetChartPos(const String& Name, Integer X, Integer Y);
  void SetChartPos(Integer Index, Integer X, Integer Y);
  void FixChart(TKelChart* Chart, Boolean Fix);
  void FixChart(const String& Name, Boolean Fix);
  void FixChart(Integer Index, Boolean Fix);
  TKelChart* ActivedChart() const;
  Integer ActivedChart2() const;
  // The holder of chart Index (its anchor and fixed flag), nil outside.
  TInnerControl* GetChartHolder(Integer Index) const;
  // Anchors follow Count lines inserted at Pos (Count < 0: one deleted).
  void MovePlacedAnchors(Boolean IsRow, Integer Pos, Integer Count);
  // A control that leaves the grid leaves its list (a holder goes with it).
  void ForgetPlacedControl(TControl* Control);
  // Sorting and grouping.
  Boolean GetGrouped() const { return FRanges.Grouped(); }
  Boolean GetSorted() const { return FRanges.Sorted(); }
  Integer GetSortCol() const { return FRanges.SortCol(); }
  // The scratch attribute records (see CellDataOverride).
  TCellData* GetCellData() const { return FRenderCaches.CellData(); }
  TCellData* GetCellDataGet() const { return FRenderCaches.CellDataGet(); }
  TCellData* GetTempCellData() const { return FRenderCaches.TempCellData(); }
  // Events as set.
  const TGetCellDataEvent& GetOnGetCellData() const { return FOnGetCellData; }
  const TGetReadOnlyEvent& GetOnGetReadOnly() const { return FOnGetReadOnly; }
  const TTextEvent& GetOnGetText() const { return OnGetText; }
  const TGridEvent& GetOnAfterEnterCell() const { return OnAfterEnterCell; }
  const TDrawCellEvent& GetOnDrawCell() const { return FOnDrawCell; }
  const TDrawCellColorEvent& GetOnDrawCellColor() const { return FOnDrawCellColor; }
  const TGetAlignmentEvent& GetOnGetAlignment() const { return FOnGetAlignment; }
  Integer GetRows() const { return FSheet.Rows(); }
  Integer GetCols() const { return FSheet.Cols(); }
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

 private:
  // The saved focus slot, the auto-height phases, the taking-over flag and
  // the in-cell button's width: the grid's own working state, which the
  // classes of its unit (cells, columns, strips, the renderer) read as
  // friends.
  Integer GetSaveIndex() const { return FView.SaveIndex(); }
  Boolean GetNeedReCalHeight() const { return FNeedReCalHeight; }
  Boolean GetAutoHeightUpdating() const { return FCounters.AutoHeightUpdating(); }
  Boolean GetAssigning() const { return FPhase.Assigning(); }
  Integer GetButtonWidth() const { return FButtonWidth; }

 public:
  // --- invariants (KelGridInvariants.cpp)
  // The first broken invariant of the sheet's structures, described, or
  // empty when all hold (the invariants are listed with the fields they
  // tie). Every structure operation checks them as it returns: debug builds
  // assert, and an installed report hears of a broken one in any build.
  std::string CheckInvariants() const;
  using TInvariantReport = void (*)(const TCustomKelGrid& Grid, const std::string& Broken);
  // Process-wide; nullptr removes it.
  static void SetInvariantReport(TInvariantReport Report);
  static TInvariantReport GetInvariantReport();

  // --- running totals and sizes (KelGridGeometry.cpp)
  // Recomputes the running totals from From on: Kind 0 rows and columns,
  // 1 rows, 2 columns.
  void CalTotalWH(Integer Kind, Integer From);
  // After a width change: page width, scroll range, view and repaint.
  void CalWidth(Integer ACol);
  Integer GetColsW(Integer Col) const;
  Integer GetShadowWidth() const;
  Integer GetMinColsW(Integer ACol) const;

  // --- update batches (KelGridUpdate.cpp). Inside the library a batch is
  // a TUpdateBatch (UpdateBatch.h), which closes on every way out of its
  // scope; these pair by hand for callers.
  void BeginUpdate();
  void EndUpdate();
  void DecUpdateCount();
  friend class TUpdateBatch;

  // --- the window (KelGridWindow.cpp). A grid without a parent keeps its
  // window hidden; a parent takes the window over and shows it.
  String ClassName() const override { return u"TCustomKelGrid"; }
  // The framework's handling first, then the grid's private messages.
  void WndProc(TMessage& Message) override;
  void SetParent(TWinControl* AParent) override;
  // Counts the request (the counters' InvalidateCount), then invalidates the window.
  void Invalidate() override;
  // Private messages: the mouse is released (ignored) and the in-place
  // editor is to be shown after the key that asked for it.
  static constexpr UINT WM_RELEASEMOUSE = WM_USER + 110;
  static constexpr UINT WM_SHOWEDITOR = WM_USER + 111;
  // The formulas due for recomputing are recomputed (TFormulaHost).
  static constexpr UINT WM_GRIDRECALC = WM_USER + 120;

 protected:
  // Clears the size hint panel pointer when the window it sits on frees it.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Without a parent the window is made hidden.
  void CreateHandle() override;
  void Dispatch(TMessage& Message) override;
  // Message handlers: sizing and scrolling (KelGridScrollInto.cpp), focus,
  // keys and the cursor (the interaction layer), colour and font changes.
  void WMSize(TWMSize& Message) override;
  void WMWindowPosChanged(TWMWindowPosChanged& Message) override;
  void WMVScroll(TWMScroll& Message) override;
  void WMHScroll(TWMScroll& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void WMSetFocus(TWMSetFocus& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void WMChar(TWMKey& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void WMSetCursor(TWMSetCursor& Message) override;
  // The first change of the showing state ends the creating phase.
  void CMShowingChanged(TMessage& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;
  void CMDesignHitTest(TMessage& Message) override;
  void WMNCHitTest(TWMNCHitTest& Message) override;
  void CMCancelMode(TMessage& Message) override;
  void WMCancelMode(TWMCancelMode& Message) override;
  void CMHintShow(TMessage& Message) override;
  void WMCommand(TWMCommand& Message) override;
  void WMSysCommand(TMessage& Message) override;
  void WMLButtonDown(TWMMouse& Message) override;
  void WMNCLButtonDown(TWMMouse& Message) override;
  void WMLButtonUp(TWMMouse& Message) override;
  void CMControlChange(TMessage& Message) override;
  void WMPaint(TWMPaint& Message) override;
  void WMTimer(TWMTimer& Message) override;
  virtual void WMReleaseMouse(TMessage& Message);
  virtual void WMShowEditor(TMessage& Message);

 public:
  // Makes the window when there is none (hidden while the grid has no
  // parent).
  void EnsureWindow();

  // --- appearance properties set here
  TColor GetBackColor() const { return FColours.Back; }
  void SetBackColor(TColor Value);
  TColor GetLineColor() const { return FColours.Line; }
  void SetLineColor(TColor Value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor GetTitleLineColor() const { return FColours.TitleLine; }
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

  // --- members the cell model calls that the data layer (bound cells,
  // groups), the message box and the grid's upkeep define.
  virtual TField* MasterDBField(Integer Row, Integer Col) const;
  virtual Boolean IsBodyDBCell(Integer Row, Integer Col) const;
  virtual Boolean Expanded(Integer Row) const;
  virtual Integer MessageBox(const String& Text, const String& Caption, Integer Flags);
  void HideCustomCopyPanel();
  void HideEditor();
  void RestoreFocus();
  // KeepValue: the cell's last formula value goes back to its record.
  void DeleteFormulaCell(TCellInfo* Cell, Boolean KeepValue = true);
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
  // Rebuilds the background bitmaps from the background picture.
  void BackGroundChange(TObject* Sender);
  // Opens the in-place editor on the current cell; ToType: for a typed
  // character that replaces the cell's text.
  void InternalShowEditor(Boolean ToType = false);

  // ===== in-place editing (grid/interaction/KelGridEditor*.cpp, InplaceEdit*.cpp)
  // The text editor (a TInplaceEditor, owned by the grid) is made
  // on first use and shown over the current cell. While it is open each
  // change of its text is stored in the cell and fires OnChange; closing it
  // commits (OnSetText, formulas, OnUpdateData, OnAfterEdit). Spin cells
  // swap it for the spin editor; memo cells open the memo editor, rich-text
  // cells the rich-text editor (stored in the cell only at the commit).
  friend class TInplaceEditor;
  // Opens the editor on the current cell when it may be edited, and gives
  // the grid the focus.
  void Edit();
  // Commits and hides the editor window, leaving EditorMode alone.
  void HideEdit();
  // Makes, loads and places the editor for the current cell.
  void UpdateEdit();
  Boolean CanEditShow();
  // The text the editor shows for a cell (OnGetText, separators removed,
  // OnEditText).
  WideString GetEditText(TCellInfo* ACell, const WideString& AText);
  // The commit of the text editor (column first). While FChanging it is a
  // live update: the text is stored and OnChange fires, nothing more.
  void SetEditText(Integer ACol, Integer ARow, const WideString& Value, Boolean WriteField);
  // The commit of the rich-text editor over (ARow, ACol): its content goes
  // into the cell; a live update (while the user types) only fires OnChange.
  void SetRichEditText(Integer ACol, Integer ARow);
  // An editor's colour over the cell: its back colour, then what
  // OnDrawCellColor makes of it on a data row.
  TColor EditorBackColor(TCellInfo* Cell, Integer ARow, Integer ACol);
  // Reads the open editor and commits it.
  void UpdateText();
  // Puts back the text the cell had when the editor opened and closes it.
  void Cancel();
  // The text editor, nullptr until first shown.
  TObject* GetInplaceEditor() const;
  Boolean GetDirectInputEdit() const { return FEditors.DirectInputEdit(); }
  void SetOnShowEditor(TGridEvent Value) { OnShowEditor = std::move(Value); }
  void SetOnSetText(TTextEvent Value) { OnSetText = std::move(Value); }
  void SetOnEditText(TTextEvent Value) { OnEditText = std::move(Value); }

 private:
  TField* BoundField(Integer Row, Integer Col) const;
  TGridEvent OnShowEditor;

 public:
  // ===== end of in-place editing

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
  // Fires Event for the cell at once, or posts Msg for the window procedure
  // to fire it when DelayFireEvent is set; nothing when it is unassigned.
  void FireCellEvent(const TGridEvent& Event, UINT Msg, Integer Row, Integer Col);
  // Queues Msg for HandleGridMessage; it arrives after the message being
  // handled now has returned. Dropped when the grid is gone by then.
  virtual void PostGridMessage(UINT Msg, Integer Row, Integer Col);
  // The window procedure's branch for the private messages: fires the event
  // the message stands for. False for any other message.
  Boolean HandleGridMessage(TMessage& Message);
  // The text of a bound field: string-like fields their value, the others
  // their display text.
  String GetFieldText(TField* Field) const;
  // Writes Text into the field: string-like fields always take it, other
  // fields as their edit text when it differs, BLOBs never; the caller has
  // put the dataset into edit state.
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
  // The plain text of the rich content a BLOB field holds for a rich
  // position bound to it (empty when the position is not such a one).
  String BoundRichPlainText(Integer Row, Integer Col);
  void AddFormulaCell(TCellInfo* Cell);
  void AddFormulaCellList(Integer ARow, Integer ACol, const WideString& Formula);
  String CellDisplayText(Integer Row, Integer Col);
  void InvalidateTopPanel();

  // ===== end of cell text block

  // ===== formulas (grid/data/Formula*.cpp)
  // A formula cell is compiled once into postfix code and registered in a
  // reverse-dependency index (one edge per referenced cell, long ranges kept
  // as ranges); recalculation walks an explicit work list in topological
  // order. The grid's formula host (FFormulas) holds the index, the
  // evaluator and the evaluations in progress; the index takes the place of
  // the formula key tables and lists, and FormulaCells and FormulaReaders
  // answer what they held.
  // The value of Formula (without "="), cell references replaced by the
  // cells' values; raises the evaluator's errors.
  Variant Evaluate(const String& Formula);
  // The evaluator's handler for names it does not know: fires OnEvaluate.
  void DoEvaluate(TObject* Sender, const String& Eval, const std::vector<Variant>& Args, Integer ArgCount,
                  Variant& Value, Boolean& Done);
  void RefreshFormula() { UpdateFormula(true); }
  const TOnEvaluate& GetOnEvaluate() const { return FOnEvaluate; }
  void SetOnEvaluate(TOnEvaluate Value) { FOnEvaluate = std::move(Value); }
  Boolean GetIncludeHiddenData() const { return FIncludeHiddenData; }
  void SetIncludeHiddenData(Boolean Value);
  // The cells that hold a formula (in no particular order).
  std::vector<TCellInfo*> FormulaCells() const;
  // The formula cells that read (ARow, ACol), as (row, column) pairs.
  std::vector<TRowCol> FormulaReaders(Integer ARow, Integer ACol) const;
  // True when the formula at (ARow, ACol) shows an error instead of a value.
  Boolean FormulaHasError(Integer ARow, Integer ACol) const;
  // What every formula cell computes when hidden rows and columns count as
  // shown ones do, as a sheet without the filter computes it; the grid's
  // own values stay as they are. Failed: an error, its message the value.
  struct TFormulaOutcome {
    Variant Value;
    Boolean Failed = false;
  };
  std::unordered_map<const TCellInfo*, TFormulaOutcome> FormulaValuesCountingHidden();
  // Bytes held by the formula bookkeeping (code, records, index).
  size_t FormulaBytes() const;
  // The grid's evaluator (its user functions, its evaluation order).
  TKelExpression* GetKelExp();
  // Cell labels: the column letters of ACol and the 1-based row ("AB10" for
  // row 9, column 27); empty when ARow or ACol is negative. ColToText gives
  // the letters alone, TextToCol the 0-based column of letters (-1 for a
  // text that is not letters).
  WideString GetCellLabel(Integer ARow, Integer ACol) const;
  static WideString ColToText(Integer ACol);
  static Integer TextToCol(const WideString& Text);
  // The cell or the column of that name, whatever the letter case; nil
  // when none has it.
  TCellInfo* CellByName(const WideString& Name) const;
  TKelColumn* ColumnByName(const WideString& Name) const;

 private:
  friend class TFormulaHost;
  struct TFormulaRun;
  TFormulaBook& FormulaBook() { return FFormulas.MakeBook(); }
  void CompileFormulaCell(Integer Id, TCellInfo* Cell, const String& Formula);
  void RunFormula(Integer Id, Boolean Repaint);
  void RecalcPlan(const std::vector<int32_t>& Order, const std::vector<int32_t>& Cyclic, Boolean Repaint);
  // The cells Above (or Below) stands for in a formula at (ARow, ACol).
  TCellArea AboveBelowBlock(Integer ARow, Integer ACol, Boolean Above) const;
  TOnEvaluate FOnEvaluate;
  TFormulaHost FFormulas{*this};

 public:
  // ===== end of formulas block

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
  // Insert goes before the nearest row (column) to the index given, so an
  // index past the last one inserts before the last one. Delete takes an
  // index below the count; any other raises EListError and changes nothing.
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
  // Whether a merged block reaches out of the frozen rows (columns).
  void FindCrossFix(bool& crossRow, bool& crossCol);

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
  // The first FixRowCount rows and FixColCount columns stay in place while
  // the rest scrolls only in a gtExcel or gtGrid grid. A gtInvoice grid,
  // the type a new grid has, keeps the counts (the getters answer them)
  // but freezes nothing until its type changes (SetGridType).
  Integer GetFixRowCount() const { return FView.FixRowCount(); }
  void SetFixRowCount(Integer Value);
  Integer GetFixColCount() const { return FView.FixColCount(); }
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
  void SetColumnTitleAlign(TAlignment Value) {
    if (StoredValueOk(Value)) FColumnTitleAlign = Value;
  }

 private:
  // The handler the grid gives its column titles.
  void TitleChange(TObject*) {}

 public:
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
  Integer GetLeftMargin() const { return FMargins.Left(); }
  Integer GetTopMargin() const { return FMargins.Top(); }
  Integer GetRightMargin() const { return FMargins.Right(); }
  Integer GetBottomMargin() const { return FMargins.Bottom(); }
  void SetLeftMargin(Integer M);
  void SetTopMargin(Integer M);
  void SetRightMargin(Integer M);
  void SetBottomMargin(Integer M);
  double GetPhyLeftMargin() const { return FMargins.PhyLeft(); }
  double GetPhyTopMargin() const { return FMargins.PhyTop(); }
  double GetPhyRightMargin() const { return FMargins.PhyRight(); }
  double GetPhyBottomMargin() const { return FMargins.PhyBottom(); }
  void SetPhyLeftMargin(double V);
  void SetPhyTopMargin(double V);
  void SetPhyRightMargin(double V);
  void SetPhyBottomMargin(double V);

 private:
  // The common tail of the pixel and physical margin setters.
  void InternalSetLeftMargin(Integer M);
  void InternalSetTopMargin(Integer M);
  void InternalSetRightMargin(Integer M);
  void InternalSetBottomMargin(Integer M);

 public:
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

 private:
  // The rectangle without the frozen-part rule, for the grid's own steps.
  TRect InternalCellRect(Integer ARow, Integer ACol) const;

 public:
  TRect GetCellPrintRect(Integer ARow, Integer ACol) const;
  Integer GetInnerWidth() const;
  Integer GetInnerHeight() const;
  Integer GetInnerPrintWidth() const;
  Integer GetInnerPrintHeight() const;
  // The print zoom in per cent: setting it rebuilds the print copies of the
  // row heights and column widths at that zoom.
  Integer GetPrintZoom() const { return FView.PrintZoom(); }
  void SetZoom(Integer Percent);
  void SetPrintZoom(Integer Percent) { SetZoom(Percent); }

 private:
  // The print copies at the zoom in force, taken again when the sizes or
  // counts they were taken from have changed since.
  void EnsurePrintSizes() const;
  void RebuildPrintSizes() const;

 public:
  // The print component linked to the grid; set and cleared only by it.
  // Linking another one tells the one before.
  IGridPrintControl* GetPrintControl() const { return FPrintControl; }
  // The column-title height at the print zoom.
  Integer GetPrintTitleHeight() const;
  Integer GetPrintTitleWidth() const;
  const TGetPageBreakEvent& GetOnGetPageBreak() const { return FOnGetPageBreak; }
  void SetOnGetPageBreak(TGetPageBreakEvent Value) { FOnGetPageBreak = std::move(Value); }
  void SetPrintControl(IGridPrintControl* Value);
  // Clears the link when Control is the one linked.
  void ReleasePrintControl(IGridPrintControl* Control);
  void SetWidthHeight();
  void CalHeight(Integer ARow);
  Integer GetMinRowsH(Integer ARow) const;
  Boolean CheckFixRowCount() const;
  Boolean CheckFixColCount() const;
  Integer GetTopFixSpace() const;
  Integer GetLeftFixSpace() const;
  Integer GetTSpace() const;
  Integer GetLSpace() const;
  Integer GetLeftSpace() const { return FMargins.LeftSpace(); }
  Integer GetTopSpace() const { return FMargins.TopSpace(); }
  Integer GetRightSpace() const { return FMargins.RightSpace(); }
  Integer GetBottomSpace() const { return FMargins.BottomSpace(); }
  void SetLeftSpace(Integer Value);
  void SetTopSpace(Integer Value);
  void SetRightSpace(Integer Value);
  void SetBottomSpace(Integer Value);
  TRect GetRectInClient(const TRect& R);

  // Position search and hit tests.
  Integer GetFirstCell(Integer APos, Boolean AIsCol, Integer AFrom, Integer ATo) const;

 private:
  // GetFirstCell without its frozen-part rule, for the grid's own steps.
  Integer InternalFirstCell(Integer APos, Boolean AIsCol, Integer AFrom, Integer ATo) const;

 public:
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
  // UpdateFields inside an update batch, as after a sheet was loaded.
  void UpdateFieldsInBatch();
  // Loads a stored sheet into a grid that may show a dataset's records: the
  // grid is unbound for the load and bound again (also when it fails), which
  // fills the record rows once more. False when the load failed, with the
  // reason in *Reason when given.
  Boolean LoadFromStreamUnbound(TStream* Stream, String* Reason = nullptr);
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
  // Whether the grid holds the keyboard focus: its form's active control,
  // or, without a form, the focused window or one of its parents.
  Boolean IsActiveControl();
  // The top of Control's parent chain when it is a form, else nil.
  static TCustomForm* FindParentForm(TControl* Control);
  // Whether the focus may be given to Control (the grid, after a control
  // placed on it went): its form and it are shown and enabled and it takes
  // the focus. False without a parent form.
  static Boolean CanFocusGrid(TControl* Control);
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
  // The editor's rectangle for a cell, column first.
  TRect CellEditRect(Integer ACol, Integer ARow);
  void UpdateEditorPos(const TRect& R);
  void ProcessMessages();
  TRect GetSelRect();
  Boolean InternalUpdate(const TRect& R, Boolean Erase);
  void DrawFocusRect();
  void UpdateCell(TCellInfo* Cell, Boolean SingleCell);
  void UpdateEmptyCell(Integer ARow, Integer ACol);
  void DrawSheetEdge(const TPoint& From, const TPoint& To);
  TField* FindDataSetField(const String& FieldName);
  virtual Boolean DataCellReadOnly(Integer ARow, Integer ACol) const;

  // ===== end of geometry block

  // ===== cell frames and shared borders (KelGridFrames.cpp,
  // KelGridCorners.cpp, KelGridBorders.cpp)
  // Side queries: a cell without an object has its grid lines and no frame
  // of width 1; a line inside a merged block is never there. With
  // OnGetCellData assigned, what the event (or a given CellData) assigns
  // wins; without it a given CellData is ignored. Line queries are declared
  // with the cell access above.
  Boolean CellTopFrame(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Boolean CellBottomFrame(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Boolean CellLeftFrame(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Boolean CellRightFrame(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer CellTopFrameWidth(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer CellBottomFrameWidth(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer CellLeftFrameWidth(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer CellRightFrameWidth(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  // Where four line arms (west, north, east, south) meet at a corner, the
  // heaviest runs through and the others stop against it: the offset of
  // the named arm's end at that corner. A missing arm (outside the grid) is
  // passed as (false, false, -2).
  static Integer Cross_LeftOff(Boolean Line1, Boolean Frame1, Integer Width1, Boolean Line2, Boolean Frame2,
                               Integer Width2, Boolean Line3, Boolean Frame3, Integer Width3, Boolean Line4,
                               Boolean Frame4, Integer Width4);
  static Integer Cross_TopOff(Boolean Line1, Boolean Frame1, Integer Width1, Boolean Line2, Boolean Frame2,
                              Integer Width2, Boolean Line3, Boolean Frame3, Integer Width3, Boolean Line4,
                              Boolean Frame4, Integer Width4);
  static Integer Cross_RightOff(Boolean Line1, Boolean Frame1, Integer Width1, Boolean Line2, Boolean Frame2,
                                Integer Width2, Boolean Line3, Boolean Frame3, Integer Width3, Boolean Line4,
                                Boolean Frame4, Integer Width4);
  static Integer Cross_BottomOff(Boolean Line1, Boolean Frame1, Integer Width1, Boolean Line2, Boolean Frame2,
                                 Integer Width2, Boolean Line3, Boolean Frame3, Integer Width3, Boolean Line4,
                                 Boolean Frame4, Integer Width4);
  // The offset of one end of one side of (ARow, ACol); CellData is used for
  // the cell's own sides, the neighbours are asked without one.
  Integer BottomLine_RightOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer BottomLine_LeftOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer LeftLine_BottomOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer LeftLine_TopOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer RightLine_BottomOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer RightLine_TopOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer TopLine_LeftOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);
  Integer TopLine_RightOff(Integer ARow, Integer ACol, TCellData* CellData = nullptr);

  // One edge line with the canvas pen (Side 1 left, 2 top, 3 right, 4
  // bottom): a square-capped geometric pen, the ends pulled in so the caps
  // end where the points say; broken styles show white in their gaps.
  void LineTo(TCanvas* Canvas, const TPoint& P1, const TPoint& P2, Integer Side);
  // The edges of a cell object's whole block (Index = its cell-list slot),
  // Rect its rectangle on the canvas. The canvas pen is left as it was.
  void Rectangle(TCanvas* Canvas, const TRect& Rect, Integer Index, Integer OffX, Integer OffY, Boolean NoEffect,
                 Boolean OnlyDrawText, Boolean Selected, Boolean UseColor, TColor Color);
  // Color mixed 40/60 with the focus colour (the tint of frames inside a
  // selection); system colours mix their index bytes.
  TColor GetTransColor(TColor Color) const;
  // The stored back colour (the grid's Color outside the grid).
  TColor GetCellBackColor(Integer ARow, Integer ACol) const;
  // The colour a cell object is painted in, with the events' say; nil: the
  // canvas brush colour.
  TColor GetCellDrawColor(TCellInfo* Cell);
  // The grid lines of a position as printed (True outside the grid).
  Boolean GetCellTopLine(Integer ARow, Integer ACol);
  Boolean GetCellBottomLine(Integer ARow, Integer ACol);

  // Open in-place editor upkeep of the cell setters (KelGridLater.cpp until
  // the editors arrive).
  void SetEditorColor(TEditControlType Kind, TColor Value);
  void SetEditorWordWrap(TEditControlType Kind, Boolean Value);
  void SetEditorMaxLength(TEditControlType Kind, Integer Value);
  void SetEditorPasswordChar(AnsiChar Value);
  void SetEditorEditMask(const String& Value);
  // ===== end of frames block

  // ===== paint loop, cells without a cell object, single-cell repaint
  // (KelGridPaint.cpp, KelGridDrawEmptyCell.cpp, KelGridRepaint.cpp)
  using TDrawGridRectEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& Rect)>;
  // Paints the visible cells onto Canvas, moved by (-Offx, -Offy); the flag
  // is the black-on-white text-only mode of picture export.
  void DrawTo(TCanvas* Canvas, Integer Offx, Integer Offy, Boolean OnlyDrawText);
  // Fills R with the canvas brush except the rectangle Ex.
  void FillExcludeRect(TCanvas* Canvas, const TRect& R, const TRect& Ex);
  // Paints one cell that has no cell object; True when the cell changed its
  // row's height (the paint pass then stops, a new one follows).
  Boolean DrawEmptyCell(TCanvas* ACanvas, Integer ARow, Integer ACol, Integer OffX, Integer OffY, Boolean ASelected,
                        Boolean OnlyDrawText);

 protected:
  // Repaint of one cell outside the paint pass, kept off the frozen part.
  void UpdateEmptyCell(TCanvas* ACanvas, Integer ARow, Integer ACol, Integer OffX, Integer OffY, Boolean ASelected,
                       Boolean OnlyDrawText);
  // After a cell repainted on its own: the edges of the neighbours a full
  // paint draws after it, where they differ from plain grid lines.
  void RepaintLaterNeighbourEdges(TCanvas* Canvas, Integer ARow, Integer ACol);

 public:
  void UpdateCell(TCanvas* ACanvas, TCellInfo* Cell, Integer OffX, Integer OffY, Boolean Flag1, Boolean Flag2);

 protected:
  // Narrows the grid canvas's clipping for a repaint of (ARow, ACol) so it
  // stays off the frozen part; True when it did (Rgn holds the old clipping,
  // Prev the result of reading it).
  Boolean SaveUpdateRegion(Integer ARow, Integer ACol, HRGN& Rgn, Integer& Prev);
  void RestoreUpdateRegion(HRGN Rgn, Integer Prev);

 public:
  // A copy of the graphic a cell shows and its place as fractions of the
  // cell's size; False when the cell shows none.
  Boolean GetDrawBmpOfCell(Integer Row, Integer Col, TBitmap* CellDrawBmp, double& XPercent, double& YPercent);
  void SetOnDrawGridBackground(TDrawGridRectEvent Value) { FOnDrawGridBackground = std::move(Value); }
  void SetOnDrawGridForeground(TDrawGridRectEvent Value) { FOnDrawGridForeground = std::move(Value); }
  // Paints the header strips' background (Rect in grid coordinates).
  void SetOnDrawTitle(TDrawGridRectEvent Value) { FOnDrawTitle = std::move(Value); }
  void SetOnDrawCell(TDrawCellEvent Value) { FOnDrawCell = std::move(Value); }
  void SetOnDrawCellColor(TDrawCellColorEvent Value) { FOnDrawCellColor = std::move(Value); }
  void SetOnGetAlignment(TGetAlignmentEvent Value) { FOnGetAlignment = std::move(Value); }
  TColor GetShadowColor() const { return FColours.Shadow; }

  // Members of other layers called by the painting code.
  virtual Boolean DrawCell(TCanvas* ACanvas, TCellInfo* Cell, Integer OffX, Integer OffY, Boolean OnlyDrawText,
                           Boolean SingleCell);
  TCellType DrawEmptyCellGraphic(TCanvas* Canvas, Integer ARow, Integer ACol, const TRect& Rect,
                                 Boolean& GraphicDBCell, TRect& DrawRect, Integer ButtonWidth);
  Boolean DrawEmptyCellAutoText(TCanvas* Canvas, Integer ARow, Integer ACol, TKelColumn* Column, const WideString& Text,
                                const TRect& Rect, TAlignment Alignment, Integer ButtonWidth, Integer OffX, Integer OffY);
  void RectangleEmptyCell(TCanvas* Canvas, const TRect& Rect, Integer ARow, Integer ACol, Boolean BottomLine,
                          Boolean TopLine, Integer OffX, Integer OffY, Boolean NoEffect, Boolean OnlyDrawText,
                          Boolean Selected, Boolean Focused, TColor Color);
  void AddEmptyCellThousandSept(Integer Row, Integer Col, TKelColumn* Column, WideString& Text, TCellData* CellData);
  void AddEmptyCellPassWord(TKelColumn* Column, WideString& Text);
  TRect GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& R, TAlignment Alignment,
                    TVerAlignment VerAlignment, Integer Angle);
  void DrawVerticalText(Integer Space, TCanvas* Canvas, const TRect& R, const WideString& Text, TAlignment Alignment,
                        TVerAlignment VerAlignment);
  Boolean CalAutoHeight_Row(Integer ARow);
  WideString GetCellText(Integer ARow, Integer ACol);
  TAlignment GetCellAlignment(Integer ARow, Integer ACol);
  TColor BrushColor(TColor Color, Boolean Selected);
  void DrawPagesLine(TCanvas* Canvas);
  void DrawSelectionHotRect(Integer Row1, Integer Col1, Integer Row2, Integer Col2);
  // The background picture when one is drawable, else nullptr.
  TGraphic* BackGroundGraphic();
  Boolean PrecedingRow3D(Integer ARow, Integer ACol);
  Boolean PrecedingCol3D(Integer ARow, Integer ACol);
  void DrawCurrenyCell(TCanvas* Canvas, const TRect& CellRect, const TRect& TextRect, Integer TextTop,
                       TColor DecimalSeparatorColor, TColor ThousandSeparatorColor, const WideString& Symbol,
                       const WideString& Text, double Value, AnsiChar PasswordChar, Boolean Chinese);
  void PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle EditStyle, Boolean Pressed);
  void PaintSpinButton(TCanvas* Canvas, const TRect& R, Boolean UpPressed, Boolean DownPressed);

  // ===== end of paint block

  // ===== cell editors
  // The in-cell button of a cell painted in R (the drop-down or ellipsis
  // button, and the wider spin button), and whether P lies on it; for the
  // spin button also which half (the middle row belongs to the up half).
  TRect CellButtonRect(const TRect& R) const;
  TRect CellSpinButtonRect(const TRect& R) const;
  Boolean OverCellButton(const TRect& R, const TPoint& P) const;
  Boolean OverCellSpinButton(const TRect& R, const TPoint& P, Boolean& DownHalf, Boolean& UpHalf) const;
  // The mouse on an in-cell button: a left press on it draws it pressed and
  // holds it; the release draws it released and answers True when the
  // release belonged to the held button (the grid's release ends there).
  void PressCellButton(TMouseButton Button, const TPoint& P);
  Boolean ReleaseCellButton(TShiftState Shift, const TPoint& P);
  // The open text editor's button looks pressed while the cell's is held.
  void PressEditorButton(Boolean Pressed);
  Boolean GetCellButtonPress() const { return FPointer.Press().ButtonPress; }
  // Whether the in-cell button of (Row, Col) is the one held down, so that a
  // repaint while it is held keeps it pressed.
  Boolean CellButtonHeld(Integer Row, Integer Col) const {
    const TPointerGesture::TPress& press = FPointer.Press();
    return press.ButtonPress && Row == press.ButtonRow && Col == press.ButtonCol;
  }
  // Paints the in-cell button a cell of type Type at (Row, Col) carries
  // inside R: pressed while held, hot while the pointer is over it.
  void PaintCellButtons(TCanvas* Canvas, const TRect& R, Integer Row, Integer Col, TCellType Type);
  void PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle EditStyle, Boolean Pressed, Boolean Hot);
  void PaintSpinButton(TCanvas* Canvas, const TRect& R, Boolean UpPressed, Boolean DownPressed, Boolean UpHot,
                       Boolean DownHot);
  // The pointer moved to P (client coordinates; outside the window: -1,
  // -1): the in-cell button under it looks hot, the one it left normal.
  void TrackCellButtonHot(const TPoint& P);
  // The cell whose button is hot (-1, -1: none) and, for a spin button,
  // whether the up half is the hot one.
  TRowCol GetHotButtonCell() const { return FHotButton; }
  Boolean GetHotButtonUp() const { return FHotButtonUp; }
  // May (Row, Col) be edited at all (range, read-only rules, kgoEditing,
  // cell type)? Makes the cell object when it says yes.
  Boolean CellCanEdit(Integer Row, Integer Col);
  // Fires OnButtonClick for the cell (posted with DelayFireEvent).
  void DoCellButtonClick(Integer Row, Integer Col);
  // Value stepping of spin cells: the text read as a number of the cell's
  // value type (not a number: 0), written back rounded half to even for
  // the integer types, and stepped by the cell's increment.
  double GetCellValue(TCellInfo* Cell);
  void SetCellValue(TCellInfo* Cell, double Value);
  void IncCellText(TCellInfo* Cell);
  void DecCellText(TCellInfo* Cell);

 private:
  // The held in-cell spin button steps its cell once: at the press, then
  // after 400 ms and every 100 ms while the button stays held.
  void OnSpinTimer(TObject* Sender);

 public:
  TTimer* GetSpinTimer() const { return FSpinTimer; }

  // The grid's own pop-up list and calendar, used while no editor is open:
  // the pick list (or lookup list) of a combo cell and the calendar of a
  // date cell, dropped under the cell and closed by Enter, Esc, a click or
  // the loss of the focus. They are top-level tool windows that never take
  // the focus: the grid keeps it and hands them its keys.
  friend class TPopupEditListbox;
  friend class TPopupMonthCalendar;
  friend class TInplaceEditorList;
  friend class TInplaceSpinEditor;
  friend class TInplaceMemo;
  friend class TInplaceRichEdit;
  friend class TCellEditorKeys;
  friend class TMultiLineCellEditor;
  template <class TBase>
  friend class TInplaceControl;
  TPopupEditListbox* GetPickList(Integer Row, Integer Col);
  // Fills the pick list from the cell's items (else its column's) and
  // decides the edit style and the active list of the cell.
  void InitPopupList(Integer Row, Integer Col);
  void DropDownPopupList();
  // Hides the list; with Accept the selected item (or lookup key) becomes
  // the cell's text.
  void CloseUp(Boolean Accept);
  void CreatePopupCalendar();
  void DropDownPopupCalendar(Integer Row, Integer Col);
  // Hides the calendar; with Accept its date is committed to its cell when
  // the cell's text differs.
  void ClosePopupCalendar(Boolean Accept);
  // The arrows while the grid's list is open: they step the cell through
  // the items.
  void DoPopupListKeyDown(Word& Key, TShiftState Shift);
  // The edit style of a cell (esPickList for combo, date and editable
  // lookup cells, esEllipsis for button cells). GetSelfEditStyle records
  // whether the cell picks from a lookup list for the grid's own list,
  // GetEditStyle for the text editor's. Both take the column first, as
  // CellEditRect does (CellRect takes the row first).
  TEditStyle GetSelfEditStyle(Integer Col, Integer Row);
  TEditStyle GetEditStyle(Integer Col, Integer Row);
  // The lookup field a cell picks through a lookup list: a lookup field
  // that is not read-only, whose key field can be written and whose lookup
  // dataset is open, through a data link that is active and not read-only;
  // nullptr when the cell edits no such field.
  TField* LookupListField(Integer Row, Integer Col) const;
  // A text picked from the grid's lookup list: the lookup field takes it
  // (which writes its key) and the cell shows it.
  void UpdateDataList(const WideString& Value);
  // The items of the combo lists (the editor's and the grid's) are drawn
  // and measured by these when they are set: owner-drawn items of one
  // height with OnDrawComboItem alone, of each item's own height with both.
  const TDrawItemEvent& GetOnDrawComboItem() const { return FOnDrawComboItem; }
  void SetOnDrawComboItem(TDrawItemEvent Value) { FOnDrawComboItem = std::move(Value); }
  const TMeasureItemEvent& GetOnMeasureComboItem() const { return FOnMeasureComboItem; }
  void SetOnMeasureComboItem(TMeasureItemEvent Value) { FOnMeasureComboItem = std::move(Value); }
  // Gives a combo list the item events, the style they ask for and the
  // item height.
  void ApplyComboItemEvents(TCustomListBox* List, Integer ItemHeight);
  // The height of a combo list that shows its first Rows items (and its
  // frame).
  Integer ComboListHeight(TCustomListBox* List, Integer Rows);
  Boolean GetListVisible() const { return FEditors.ListVisible(); }
  Boolean GetPopupCalendarVisible() const { return FEditors.PopupCalendarVisible(); }
  Boolean GetDoKeyExit() const { return FDoKeyExit; }
  TPopupEditListbox* GetPopupPickList() const { return FEditors.PickList(); }
  TPopupMonthCalendar* GetPopupCalendar() const { return FEditors.PopupCalendar(); }
  TWinControl* GetActiveList() const { return FEditors.ActiveList(); }
  // The number of rows a drop-down list of the cell shows (OnGetCellData,
  // the cell's drop-down count, else 7).
  Integer DropDownRows(Integer Row, Integer Col);
  // Upkeep of an open editor by the cell setters: the font, and the items
  // of an open list.
  void SetEditorFont(Integer Row, Integer Col, const TFont& Value);
  void EditorItemsChanged(Integer Row, Integer Col);

 protected:
  // The pointer left the window: no button stays hot, no cell hint stays.
  void CMMouseLeave(TMessage& Message) override;

 private:
  TRowCol FHotButton{-1, -1};
  Boolean FHotButtonUp = false;
  // Owned by the grid as a component; made on the first spin press.
  TTimer* FSpinTimer = nullptr;
  void StartSpinRepeat();
  void StopSpinRepeat();
  // The action of a released button (OverButton: the release was on it).
  void CellButtonReleased(TCellType Type, Integer Row, Integer Col, Boolean OverButton);
  // The drop-down button of a combo or date cell without an editor.
  void DropDownCellList(TCellType Type, Integer Row, Integer Col);

 public:
  // ===== end of cell editors

 protected:
  void Paint() override;

 public:

  // ===== cell painting: one cell object, its selection look and the
  // selection drag (KelGridDrawCell*.cpp, KelGridDrawFocused.cpp,
  // KelGridSelection.cpp)

  // DrawCell (declared with the paint loop above) paints a cell object (the
  // whole block for a cell of a merged block) on Canvas, its rectangle moved
  // by (-Offx, -Offy). OnlyDrawText paints the plain look: black lines, white
  // background and, on a canvas other than the grid's own, no background at
  // all. SingleCell is not read. True when a row height changed while the
  // text was laid out: the caller stops its pass.
  // DrawFocusSelectCell paints it with the selection look asked for by the
  // caller (the selection drag), also while an update batch is open.
  virtual Boolean DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, Boolean Selected, Integer Offx, Integer Offy);
  // Moves the dragged selection's end to (Row, Col) and repaints only the
  // cells whose selected state changed (and the current cell).
  void DrawSelection(TCellInfo* Cell, Integer Row, Integer Col);
  // BrushColor (declared above): the background colour of a cell in its
  // selected (or plain) state.
  // Color moved half way to Base, then towards light grey (and back a
  // little with Strong).
  static TColor LightenColor(TColor Color, TColor Base, Boolean Strong);
  // The keyboard focus is in this grid, its in-place editors or its
  // fill-options panel.
  Boolean IsSelectionActive();
  // Another grid nested with this one (its parent grid, or a grid among the
  // parent's or this grid's controls) has the keyboard focus.
  Boolean IsOtherGridActive();
  // Tints a 24-bit bitmap towards the focus colour (60 %).
  void AlphaBlendColor(TBitmap* Bitmap) const;
  // The dotted XOR line shown while a row or column is sized or moved;
  // drawing it twice removes it.
  void DrawMovingLine(const TPoint& P1, const TPoint& P2);
  // A covered cell's position becomes its merge origin's.
  void GetRealRowCol(Integer& Row, Integer& Col) const;
  // The cell-format dialog for a cell or a column.
  void CellSetting(Integer Row, Integer Col);
  void ColumnSetting(Integer Col);
  // The dialog lives above the grid and registers how it is shown (an empty
  // one takes it away: the commands then do nothing).
  using TCellFormatDialog = std::function<void(TCustomKelGrid& Grid, Integer Row, Integer Col, TKelColumn* Column)>;
  static void SetCellFormatDialog(TCellFormatDialog Dialog);
  static Boolean HasCellFormatDialog();
  TColor GetFocusColor() const { return FColours.Focus; }

  // Members of other layers called by the cell painting code.
  // The cell's picture or glyph inside ARect (left of an in-cell button of
  // btnWidth); True when it is the cell's whole content.
  Boolean DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, const TRect& ARect, TRect& DrawRect, Integer btnWidth,
                      Integer Offx, Integer Offy);
  // Shows the cell-format dialog modally for a cell (Column nil) or a column.
  void ShowCellFormatDialog(Integer Row, Integer Col, TKelColumn* Column);
  // ===== end of cell painting block

  // ===== display text, text layout in cells and row auto height
  // (KelGridDisplayFormat.cpp, KelGridDisplayText.cpp, KelGridCurrencyCell.cpp,
  // KelGridTextLayout.cpp, KelGridAutoHeight.cpp)

  // The display text of a stored text by value type, grouping, decimals and
  // zero trimming. Attributes assigned in CellData win over the cell's (the
  // column's, for a cell without an object); without CellData the grid's
  // FTempCellData is cleared and filled by OnGetCellData. Nothing for a nil
  // cell.
  void AddThousandSept(TCellInfo* Cell, WideString& Text, TCellData* CellData);
  // Removes the grouping commas from the text handed to the in-place editor
  // of a numeric cell that shows separators.
  void DeleteThousandSept(TCellInfo* Cell, WideString& Text);
  // Text becomes one PasswordChar per UTF-16 unit.
  static void AddPassWord(AnsiChar PasswordChar, WideString& Text);
  // A formula result is a string (wide or code-page string; a varUString
  // result is not).
  static Boolean IsStringValue(const Variant& Value);
  // Draws the cell's display text word-wrapped inside its text margins (and
  // left of an in-cell button of ButtonWidth). True when the cell's
  // automatic height changed the row instead: nothing was drawn and the
  // paint pass stops.
  Boolean DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, const TRect& Rect, Integer ButtonWidth);

  // Currency display settings; a change repaints the grid outside update
  // batches.
  const WideString& GetCurrencySymbol() const { return FCurrency.Symbol; }
  void SetCurrencySymbol(const WideString& Value);
  TColor GetDecimalSeparatorColor() const { return FCurrency.DecimalSeparatorColor; }
  void SetDecimalSeparatorColor(TColor Value);
  TColor GetThousandSeparatorColor() const { return FCurrency.ThousandSeparatorColor; }
  void SetThousandSeparatorColor(TColor Value);
  TColor GetCurrencySeparatorColor() const { return FCurrency.SeparatorColor; }
  void SetCurrencySeparatorColor(TColor Value);
  Integer GetCurrencyCellWidth() const { return FCurrency.CellWidth; }
  void SetCurrencyCellWidth(Integer Value);
  Integer GetCurrencyDigits() const { return FCurrency.Digits; }
  void SetCurrencyDigits(Integer Value);
  void SetOnGetText(TTextEvent Value) { OnGetText = std::move(Value); }

  // The Width x Height box placed inside R by the two alignments.
  static TRect GetDrawRect(const TRect& R, Integer Width, Integer Height, TAlignment Alignment,
                           TVerAlignment VerAlignment);
  // False for a cell whose text the grouped display hides.
  Boolean CellTextCanDraw(Integer ARow, Integer ACol) const;

  // The row height (ARow, ACol) needs to show Text, at least the default
  // row height.
  Integer GetRowAutoHeight(Integer ARow, Integer ACol, const WideString& Text);
  // Every row (shown rows only) takes the largest height its automatic
  // height cells need.
  void CalAutoHeight();
  // The column whose cell needs the largest height in ARow; -1 for none.
  Integer GetMaxRowAutoHeightIndex(Integer ARow);
  // The canvas text is measured on (an off-screen bitmap's).
  TCanvas* MeasureCanvas();

  // ===== end of display text block

  // ===== rich text (KelGridRich*.cpp; the renderer classes in KelGridRich.h)
  // A free renderer of List, marked in use and word wrap off; when none is
  // free a new one, pooled while List holds fewer than MaxCount renderers,
  // else a one-off (FNew) that its user frees. Give it back with TRichLease.
  TBaseRichEdit* GetRichEdt(TObjList* List, Integer MaxCount);
  // Frees every renderer of List and empties it.
  void ClearRichList(TObjList* List);
  // Loads the content of (Row, Col) into a renderer (nothing for nil): the
  // open in-place rich editor's text on that cell, else the cell's stream;
  // a cell without one leaves the renderer empty.
  void AssignToRich(Integer Row, Integer Col, TObject* RichEdit);
  // The height in pixels the renderer's content needs at its width (word
  // wrap on), plus its font size as a margin; the default row height when
  // it cannot be measured.
  Integer GetRTFHeight(TObject* RichEdit);
  // The stream's bytes from position 0 as code-page text; position left at 0.
  static void GetRichString(TStream* Stream, WideString& S);
  // Millimetres of line spacing for every rich cell and the open editor.
  double GetRTFLineSpace() const { return FRTFLineSpace; }
  void SetRTFLineSpace(double Value);
  Integer GetLineSpace() const { return FLineSpace; }
  // The in-place rich editor while it is open and shown, else nil.
  TKelCustomRichEdit* GetRichEdit();
  void RichEditSelectionChange(TObject* Sender);
  void SetOnRichEditSelectionChange(TNotifyEvent E) { FOnRichEditSelectionChange = std::move(E); }
  // Draws the rich content of (Row, Col) into Rect of the canvas with a
  // renderer of the painting pool, clipped to Rect.
  void DrawRichText(TCanvas* Canvas, Integer Row, Integer Col, const TRect& Rect, Boolean WordWrap);

 private:
  Integer FLineSpace = 0;  // FRTFLineSpace in twips
  TNotifyEvent FOnRichEditSelectionChange;

 public:
  // ===== end of rich text block

  // ===== graphics in cells and radio buttons in cells
  // (KelGridCellGraphics.cpp, KelGridRadio.cpp, KelGridEmptyGraphics.cpp)

  // DrawGraphic and DrawEmptyCellGraphic (declared with the painters above)
  // report where they drew as (left - ARect.Left, top - ARect.Top, width,
  // height) and leave DrawRect alone when nothing was drawn.
  //
  // Draws Items as radio buttons inside Rect in the canvas font, ItemIndex
  // marked (-1: none); all on one line when they fit, else in columns.
  // Answers the width used from Rect.Left, at most Rect's width.
  Integer DrawRadioButton(TCanvas* Canvas, const TRect& Rect, TKelStrings* Items, Integer ItemIndex);
  // The radio item of (ARow, ACol) (its merge origin when covered) whose area
  // holds the client point Pt, laid out as DrawRadioButton lays it out; -1
  // for none. Measures with the grid's canvas and leaves its font changed.
  Integer GetRadioButton(Integer ARow, Integer ACol, const TPoint& Pt);
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  Boolean GetAutoShowBlobField() const { return FAutoShowBlobField; }

  // A new graphic read from the picture field bound to (ARow, ACol), or nil
  // (grid/data).
  virtual std::unique_ptr<TGraphic> GetDBCellGraphic(Integer ARow, Integer ACol);

  // ===== end of graphics block

  // ===== scrolling, the window procedure's own work, invalidation and
  // focus drawing (KelGridScroll.cpp, KelGridScrollInto.cpp,
  // KelGridWndProc.cpp, KelGridInvalidate.cpp)

  // The window scroll bar of Kind: its position, the maximum of its range,
  // and the largest position it can reach (maximum - page + 1).
  Integer Position(TScrollBarKind Kind);
  Integer GetRang(TScrollBarKind Kind);
  Integer RealRange(TScrollBarKind Kind);
  // Interprets one scroll request for the view's bar and moves its position;
  // False when a thumb drag was refused. Code 255 snaps the position the
  // bar has now (its caller placed it) as a thumb position is snapped.
  Boolean ScrollMessage(TWMScroll& Message);
  static constexpr WORD SB_RESNAP = 255;
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  Boolean GetHorzScrollTracking() const { return FView.HorzTracking(); }
  void SetHorzScrollTracking(Boolean Value) { FView.SetHorzTracking(Value); }
  Boolean GetVertScrollTracking() const { return FView.VertTracking(); }
  void SetVertScrollTracking(Boolean Value) { FView.SetVertTracking(Value); }
  // The client extent along Kind, corrected for the other bar coming or
  // going (see SetScrollPageSize).
  Integer ControlSize(TScrollBarKind Kind, Boolean Fixed, Boolean OtherBarShown);
  // Range and page of one bar in one call; the grid itself sets no pages.
  void SetScrollPageSize(TScrollBarKind Kind, Integer Max);
  // Line and page steps in pixels at the edge of the scrolling area (0 when
  // there is no such row or column).
  Integer GetNextRowHeight();
  Integer GetNextColWidth();
  Integer GetUpRowHeight();
  Integer GetUpColWidth();
  Integer GetNext18RowHeight();
  Integer GetNext18ColWidth();
  Integer GetUp18RowHeight();
  Integer GetUp18ColWidth();
  // Puts the first scrolling row (column) of the view's bar at the edge.
  void CheckScroll();
  // Scrolls so that the cell is in view; True when it scrolled.
  Boolean ShowCell(Integer ARow, Integer ACol);

  // Deferred events and the window's small reactions.
  static constexpr UINT WM_GRIDAFTEREDIT = WM_USER + 112;
  static constexpr UINT WM_GRIDAFTERENTERCELL = WM_USER + 113;
  static constexpr UINT WM_GRIDBUTTONCLICK = WM_USER + 114;
  static constexpr UINT WM_GRIDCOLUMNTITLECLICK = WM_USER + 116;
  static constexpr UINT WM_GRIDROWTITLECLICK = WM_USER + 117;
  static constexpr UINT WM_GRIDFILLOPTIONS = WM_USER + 119;
  // The deferred events other than OnChange/OnUpdateData; False for any
  // other message.
  Boolean HandleDeferredEvent(TMessage& Message);
  // A drag that sizes a row or column ends: its line is erased.
  void CancelMode();
  void SetOnAfterEdit(TGridEvent Value) { OnAfterEdit = std::move(Value); }
  void SetOnAfterEnterCell(TGridEvent Value) { OnAfterEnterCell = std::move(Value); }
  void SetOnButtonClick(TGridEvent Value) { OnButtonClick = std::move(Value); }
  void SetOnClickColumnTitle(TColumnTitleEvent Value) { OnClickColumnTitle = std::move(Value); }
  void SetOnClickRowTitle(TRowTitleEvent Value) { OnClickRowTitle = std::move(Value); }

  // Invalidation, focus drawing and batches.
  Boolean GetLocking() const { return FCounters.UpdateCount() > 0; }
  void ResetUpdate() { FCounters.ResetUpdate(); }
  void InternalEndUpdate();
  void RefreshCell(Integer ARow, Integer ACol);
  void RefreshCell(TCellInfo* Cell);
  void UpdateRoundCell(TCanvas* Canvas, Integer ARow, Integer ACol);
  void UpdateBoldText() {}

  // Members of other layers called here (KelGridLater.cpp until built).
  void PopupFillOptionsMenu();
  void DoDropDownKeys(Word& Key, TShiftState Shift);
  void DoPopupListKeyUp(Word& Key, TShiftState Shift);
  HWND ActiveListWindow();
  Boolean ToMoveCol(const TPoint& P, Integer& ACol);
  void ClickGroupHeader();
  // ===== grouping, auto width, auto-filter menu
  // Fits column ACol's width to its content (TKelColumn::AutoWidth); other
  // numbers are ignored.
  void AutoWidthColumn(Integer ACol);
  // Sets or clears the expanded flag of a group header row.
  void SetRowState(Integer ARow, Boolean AExpanded);
  // The grouping kind of a row (0 record, 1 group header, 2 group footer,
  // 3 grand total); State: the flags of a header row, else 0; GroupIndex:
  // the group's level column on a grouped grid, else -1.
  Integer RowType(Integer ARow, Integer& State, Integer& GroupIndex) const;
  // Open or close the group of a header row (a grouped grid only); a click
  // on a header row toggles the group of the current row.
  void ExpandNode(Integer ARow);
  void CloseNode(Integer ARow);

 private:
  // Shows the rows of a header's group (sub-groups only when expanded) or,
  // with Expand false, only counts them; answers the rows after the header
  // that belong to the group.
  Integer InternalExpandNode(Integer ARow, Boolean Expand);

 public:
  // Renews the group-line marks (Reserved) of a header's group and its
  // sub-groups; answers the group's row count.
  Integer SetExpandNode(Integer ARow);

 private:
  Integer GroupBlockEnd() const;
  Boolean IsGroupHeader(Integer ARow) const;
  void SetGroupGlyph(Integer ARow, const String& Name);
  void MarkOuterGroup(Integer ARow);

 public:
  Boolean CellCanSetFocus(Integer Index, Boolean Flag);
  TRect CellRect(Integer ARow, Integer ACol);
  // The header strips (1 the row headers, 2 the column headers): repaint
  // now, invalidate a rectangle of the strip's own, its size.
  void RefreshPanel(Integer Which);
  void InvalidatePanel(Integer Which, const TRect& R);
  TSize PanelSize(Integer Which);
  // Asks the strips to repaint the titles along Dirty (grid coordinates).
  void InvalidateStripsAlong(const TRect& Dirty);
  // Moves the scrolling part of a strip's pixels with a scroll of the
  // sheet by D pixels; false where the strip has to be painted again.
  Boolean ScrollStrip(Integer Which, Integer D);
  // Paints what is waiting to be painted in both strips.
  void UpdateStrips();
  // The strips mark the titles of the current cell's rows and columns (its
  // merged block's) and of the selected ones bold: once those change, the
  // titles that gain or lose the mark are invalidated, so that the strips
  // follow the current cell as it moves, not at the window's next repaint.
  void MarkCurrentTitles();

 private:
  // The current cell's block and the selection the strips were last asked
  // to mark (Row1 -1: none).
  TCellArea FMarkedFocus{-1, -1, -1, -1};
  TCellArea FMarkedSel{-1, -1, -1, -1};

 protected:
  void KeyUp(Word& Key, TShiftState Shift) override;
  void Click() override;
  void DblClick() override;

 public:
  // ===== end of scrolling and window block

  // ===== strips mouse, sizing, dragging, fill handle, moves
  // (grid/interaction: KelGridSizing.cpp, InnerPanelMouse.cpp;
  // grid/data: KelGridMove.cpp)

  // --- sizing columns and rows by their edges. Without a title strip the
  // edges react on the band of row ResizeColOnRow (column ResizeRowOnCol).
  using TSizeChangeEvent = std::function<void(TObject* Sender, Integer Index, Boolean& CanChange)>;
  Integer GetMovingOnRow() const { return FMovingOnRow; }
  void SetMovingOnRow(Integer Value);
  Integer GetMovingOnCol() const { return FMovingOnCol; }
  void SetMovingOnCol(Integer Value);
  void SetOnBeforeColumnWidthChange(TSizeChangeEvent Value) { FOnBeforeColumnWidthChange = std::move(Value); }
  void SetOnBeforeRowHeightChange(TSizeChangeEvent Value) { FOnBeforeRowHeightChange = std::move(Value); }
  // The row whose bottom edge is within 2 pixels of P (client
  // coordinates); ARow -1 and False when none or when the application
  // refuses the change.
  Boolean ToMoveRow(const TPoint& P, Integer& ARow);
  // Where edges coincide (sizes 0): the column (row) that a drag from
  // X (Y) picks.
  Integer MoveColIndex(Integer X, Integer ACol, Integer ARow);
  Integer MoveRowIndex(Integer Y, Integer ARow, Integer ACol);
  // The size hint's text in the grid's UnitType.
  WideString WidthInfo(Integer AWidth);
  WideString HeightInfo(Integer AHeight);
  // A sizing drag: started on an edge at P, following the pointer, and
  // applied (never below 0) on release.
  void BeginSizing(Boolean Columns, Integer AIndex, const TPoint& P);
  void TrackSizing(const TPoint& P);
  // Ends a sizing drag with the size it reached; false when none ran.
  Boolean EndSizing(const TPoint& P);
  // Hides the size hint panel (it is kept for the next drag).
  void HideSizeHint();

  // --- moving a block of Count columns (rows) from FromIndex so that it
  // starts at ToIndex (toward lower indexes) or ends there (toward higher
  // ones). False, and nothing changed, for an empty block, a target inside
  // it or an index outside the grid.
  using TMovedEvent = std::function<void(TObject* Sender, Integer Index)>;
  Boolean MoveCol(Integer FromIndex, Integer Count, Integer ToIndex);
  Boolean MoveRow(Integer FromIndex, Integer Count, Integer ToIndex);
  void GetToNewCol(Integer FromIndex, Integer Count, Integer ToIndex, Integer& Index);
  void GetToNewRow(Integer FromIndex, Integer Count, Integer ToIndex, Integer& Index);
  void ResetColOfMergeCell(Integer ACol, Integer ACount);
  void ResetRowOfMergeCell(Integer ARow, Integer ACount);
  void SetOnColMoved(TMovedEvent Value) { FOnColMoved = std::move(Value); }
  void SetOnRowMoved(TMovedEvent Value) { FOnRowMoved = std::move(Value); }
  // Formula with the references to moved columns (rows) following them;
  // a range keeps an end that would otherwise pass its other end.
  static String RewriteMovedReferences(const String& Formula, Boolean Columns, Integer FromIndex, Integer Count,
                                       Integer ToIndex);
  // Every formula of the sheet after a move.
  void RewriteFormulasAfterMove(Boolean Columns, Integer FromIndex, Integer Count, Integer ToIndex);

  // --- cursors: split cursors over sizing edges (and while sizing), the
  // hand over hyperlinks, the cell's own cursor, then OnSetCursor.
  using TSetCursorEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, const TRect& R, Integer X,
                                             Integer Y, TCursor& ACursor)>;
  void SetOnSetCursor(TSetCursorEvent Value) { FOnSetCursor = std::move(Value); }
  // The cell under a client point for cursors and hints, at its merge
  // origin; nil without a cell object, ARow and ACol -1 outside the sheet.
  TCellInfo* HintCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol);
  // The cursor the grid shows at client point P.
  TCursor CursorAt(const TPoint& P);

  // --- auto-scroll of a drag selection: brings the cell under the pointer
  // (at its merge origin) into view with one more line beyond it.
  // P is the pointer, which the next tick compares with.
  void AutoScrollToCell(TCellInfo* Cell, Integer ARow, Integer ACol, const TPoint& P);
  // The cell a drag at client point P reaches (at its merge origin): the
  // point held inside the sheet, the scrolling part searched first, a
  // frozen row or column only while the scrolling part starts right after
  // it, and fixed cells of the frozen part passed over. -1 when none.
  TCellInfo* DragCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol);
  // A drag that leaves the frozen rows (columns) towards the scrolling
  // part while that is scrolled on first shows its first line; true when
  // that happened and the drag waits for the next move.
  Boolean DragLeavesFrozenPart(const TPoint& P);

  // --- the mouse wheel: a line per notch (sideways over the horizontal
  // bar), or the open drop-down list. MousePos in screen coordinates. The
  // application's OnMouseWheelDown / OnMouseWheelUp comes first and its
  // answer is the answer, unless the sheet scrolls.
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // The screen rectangle of Wnd's horizontal bar (Kind 0), vertical bar (1)
  // or the box between them (3); empty when absent.
  static void GetScrollBarRect(HWND Wnd, Integer Kind, TRect& R);

 private:
  Boolean SizingEdgeAt(Boolean Columns, const TPoint& P, Integer& AIndex);
  Integer SizingIndex(Boolean Columns, Integer Pos, Integer C) const;
  void DrawSizingLine(const TPoint& P);
  void SplitMergesAt(Integer Index, Integer Count, Boolean Rows);
  Boolean WheelNotch(Boolean Down, Boolean Handled, const TPoint& MousePos);
  TSizeChangeEvent FOnBeforeColumnWidthChange, FOnBeforeRowHeightChange;
  TMovedEvent FOnColMoved, FOnRowMoved;
  TSetCursorEvent FOnSetCursor;

 public:
  // ===== end of strips mouse, sizing, dragging, fill handle, moves

  // ===== fill handle, cell hints, drag marker (grid/interaction:
  // KelGridFillHandle*.cpp, FillOptions*.cpp, KelGridCellHint*.cpp,
  // DragControl.*)

  // --- the fill handle. Dragging the handle at the selection outline's
  // bottom-right corner outlines a fill area that grows from the selection
  // in one direction; the release fills the new cells from the selected
  // ones (a series where the values allow it, copies otherwise) and shows
  // the fill-options button at the area's corner. Choosing an option puts
  // back the cells the fill overwrote and fills again.
  // The fill options (the last fill's option): ccNew a new fill, then the
  // menu's four items in order.
  enum TCustomCopyKind : Integer {
    ccNew = -1,
    ccCopyCells = 0,
    ccFillSeries = 1,
    ccFormatsOnly = 2,
    ccWithoutFormats = 3
  };
  // The fill area follows the pointer (a move while the handle is held).
  void SetCopyArea();
  // Applies the last fill's area from its source block with the current
  // option; a later pass first puts back the saved cells.
  void DoCustomCopy();
  // Appends new values to Strings (the source values in fill order) until
  // it holds Count; False when it holds none or already Count.
  Boolean GetAutoCellValueList(std::vector<WideString>& Strings, Integer Count);
  // The saved copies of the cells the last fill overwrote.
  void ClearCustomOldCellStream();
  TMemoryStream* FindCustomOldCellStream(Integer ARow, Integer ACol);
  // Shows the fill-options button at the corner of cell (ARow, ACol).
  void CreateCustomCopyPanel(Integer ARow, Integer ACol);
  // Puts a showing button back at its cell's corner (after a scroll or a
  // size change).
  void PlaceCustomCopyPanel();
  // The option of a menu item (its tag) applied to the last fill.
  void CustomCopyClickMenu(TObject* Sender);
  // Puts back every cell the last fill overwrote and forgets the fill;
  // False when there is nothing to undo.
  Boolean UndoCustomCopy();
  Integer GetCustomCopyType() const { return FLastFill.Option(); }
  TCellArea GetCustomCopyArea() const { return FLastFill.Area(); }
  Integer GetCustomCopyDir() const { return FLastFill.Direction(); }
  // The options button (nil before the first fill) and its menu.
  TCustomControl* GetCustomCopyButton() const;
  TPopupMenu* GetCustomCopyMenu() const;
  Boolean CustomCopyPanelShowing() const;

  // --- cell hints: the balloon with a cell's (or its column's) hint text,
  // shown when the pointer reaches the cell (with kgoShowHintSymbol and
  // without kgoQuickShowHint: the hint symbol) and cancelled when it leaves
  // the cell or the grid.
  TLumiHint* GetKelHint();
  TRowCol GetHintCell() const { return FHints.Cell(); }
  // The hint text of a cell: its own, its column's, then OnGetCellData's.
  WideString CellHintText(TCellInfo* Cell, Integer ARow, Integer ACol);
  void CancelCellHint();
  void CellHintMouseLeave(const TMessage& Message);

 private:
  // The release of a fill drag: direction, fill, selection of the area.
  void EndCopyArea();
  // The WM_SETCURSOR part of the hints (P in client coordinates).
  void UpdateCellHint(const TPoint& P);
  void ShowPendingCellHint();
  // The source block of a fill: the block selection or the focus cell.
  TCellArea CustomCopySource() const;
  Integer CustomCopyDirection(const TCellArea& Source, const TCellArea& Area) const;
  void CustomCopyLine(Integer Line, Boolean FirstPass);

  // The last fill: its area, source block, direction, option, the cells
  // it overwrote and the options button, with its invariant
  // (pointer/LastFill.h).
  TLastFill FLastFill;
  // The cell hint's balloon, the cell waiting for it and the size panel,
  // with their invariant (pointer/GridHints.h).
  TGridHints FHints;

 public:
  // ===== end of fill handle, cell hints, drag marker

  // ===== navigation, selection, keyboard, mouse (grid/interaction:
  // KelGridNav*.cpp, KelGridSelection*.cpp, KelGridKeys*.cpp, KelGridMouse*.cpp)

  // --- the focus cell. Every move runs OnLeaveCell for the old cell,
  // OnBeforeEnterCell for the new one (it may refuse), commits an open
  // editor, clears the block selection and ends with OnAfterEnterCell.
  using TGridBeforeEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, Boolean& CanSelect)>;
  void SetOnLeaveCell(TGridEvent Value) { FOnUnSelectCell = std::move(Value); }
  void SetOnBeforeEnterCell(TGridBeforeEvent Value) { FOnBeforeSelectCell = std::move(Value); }
  // Row and Col as published: -1 clears the focus; out-of-range values and
  // the current value do nothing.
  void SetRow(Integer Value);
  void SetCol(Integer Value);
  // Moves the focus to the cell and scrolls it into view.
  void SetFocusCell(Integer ARow, Integer ACol);
  // The next enterable cell to the right (wrapping with kgoAutoNextRowCol).
  void SelectNext();

 private:
  // SelectNext's step, also after Enter (FromEnter).
  void InternalSelectNext(Boolean FromEnter);

 public:
  // The nearest enterable cell in one direction; on success the arguments
  // hold it. Each position is looked at once, and OnBeforeEnterCell is asked
  // at most once per candidate.
  Boolean FindLeftEnterCell(Integer& ARow, Integer& ACol);
  Boolean FindRightEnterCell(Integer& ARow, Integer& ACol);
  Boolean FindTopEnterCell(Integer& ARow, Integer& ACol);
  Boolean FindBottomEnterCell(Integer& ARow, Integer& ACol);
  // Tab on this cell leaves the grid.
  Boolean IsLastTabCell(Integer ARow, Integer ACol);
  // The cell, or the origin of the block covering it, is a fixed cell.
  Boolean CellFixed(TCellInfo* ACell) const;
  // A focus cell on a hidden row or column moves to the next shown one.
  void GetNearSelectCell(Boolean ASetIndex);
  TMoveDirectory GetMoveDirEnter() const { return FMoveDirEnter; }
  void SetMoveDirEnter(TMoveDirectory Value) {
    if (StoredValueOk(Value)) FMoveDirEnter = Value;
  }

  // --- the block selection.
  // Makes the block from corner to corner, widened over merged blocks, the
  // selection; corners out of range do nothing.
  void SelectCells(Integer ARow1, Integer ACol1, Integer ARow2, Integer ACol2);
  // The dragged block while the mouse selects, else the settled block
  // (-1 values when none).
  TCellArea GetSelectionArea() const;
  // From the top-left of the first cell to the bottom-right of the second
  // (their merged blocks included); empty for an inverted or undefined block.
  TRect RegionRect(Integer ARow1, Integer ACol1, Integer ARow2, Integer ACol2);
  void UpdateSelection();
  // The selection outline as last drawn, and whether it is off the screen.
  TRect GetSelectionFocusRect() const { return FView.FocusOutline(); }
  Boolean GetSelectionFocusRectIsEmpty() const { return !FView.FocusOutlineShown(); }

  // --- keys. Commands that later layers fill (clipboard, find dialog) are
  // members of their own, called from the key table.
  void DoKeyDown(Word& Key, TShiftState Shift, Boolean FromEnter);
  // Opens the grid's find dialog (modeless); its find searches the focus
  // column from the row after (or before) the focus row, without wrapping,
  // and moves to the first match.
  void ShowFindDialog();
  void DoFind(TObject* Sender);
  TKelFindDialog* GetFindDialog();
  // Asks before a row is deleted with Ctrl+Delete (kgoConfirmDelete).
  Boolean ConfirmDelete();
  // Opens the editor with the typed character as its new text. The
  // opening is never deferred, so no character of a fast typist or of an
  // input method's phrase is lost or reordered.
  void ShowEditorChar(Char Ch);

  // --- the mouse over the grid body.
  TCellType TestCellType(Integer ARow, Integer ACol, TRect& ARect);
  Boolean MouseInTitle(Integer ARow, Integer ACol, const TPoint& P);
  Boolean CheckMouseDown(Integer ARow, Integer ACol, const TPoint& P);
  // One tick of a drag selection: the block follows the pointer.
  void Timer(TObject* Sender);
  // Opens a hyperlink cell's target with the desktop's handler.
  virtual void OpenHyperLink(const WideString& Target);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  // The protocol steps every focus move shares.
  void FireLeaveCell(Integer ARow, Integer ACol);
  Boolean FireBeforeEnterCell(Integer ARow, Integer ACol);
  void FireAfterEnterCell();
  // kgoAlwaysShowEditor after a move, then the BLOB viewer.
  void AfterEnterCellEditor();
  // Focus rectangle after a move: kept off where the editor takes its place.
  void DrawFocusAfterMove();
  // A keyboard move with one of the search routines (Left, Up, Down).
  void KeyboardMove(Word Key);
  // Shift with an arrow key grows the block from the focus cell.
  void GrowSelection(Word Key);
  // The cell click of a press on another cell than the focus cell.
  void MouseCellClick(TMouseButton Button, TShiftState Shift, const TPoint& P, Integer ARow, Integer ACol,
                      Boolean FormulaClick);
  // Its focus change (leave, the question, the move, the editor or the
  // toggle); the click's end steps follow it whatever it does.
  void MouseCellEnter(TMouseButton Button, TShiftState Shift, const TPoint& P, Integer ARow, Integer ACol,
                      TCellInfo* Cell);
  // A press on a cell starts a drag selection anchored there.
  void StartDragSelection(Integer ARow, Integer ACol);
  // Read-only as the mouse decides it (and the data read-only part alone).
  Boolean MouseReadOnly(Integer ARow, Integer ACol, TCellInfo* Cell, Boolean* DataReadOnly);
  // The target of a hyperlink cell (its text through OnGetText).
  WideString HyperLinkTarget(Integer ARow, Integer ACol, TCellInfo* Cell);
  void ToggleChecked(TCellInfo* Cell);
  void PickRadioItem(TCellInfo* Cell, const TPoint& P);

  // Focus events; the change in progress (a key, a setter) and the window
  // losing the focus.
  TGridEvent FOnUnSelectCell;
  TGridBeforeEvent FOnBeforeSelectCell;
  Boolean FChangingCell = false, FKilledFocus = false;
  // The outlines as last drawn are the view's.

 public:
  // ===== end of navigation, selection, keyboard, mouse

  // ===== data services: the grid stream and files (grid/data)
  // The grid stream: version, "KGRD", the grid block, the print chunk, the
  // cells that differ from a blank cell, the OLE and chart chunks and a
  // trailer. Written from the stream's position on (bytes before it stay);
  // with Compress the image is a zlib image behind its length. SaveData
  // false keeps only the title and footer rows.
  void SaveToStream(TStream* Stream, Boolean Compress = true, Boolean SaveData = true);
  // Reads a grid stream from the stream's position to its end (any version
  // from 1 on, compressed or plain, with or without a trailer). A stream
  // that is damaged in any way raises and leaves the grid as it was.
  void LoadFromStream(TStream* Stream);
  // Whether the position must be stored as a cell chunk.
  Boolean CellChanged(TCellInfo* Cell, Integer ARow, Integer ACol);
  // One cell record for a position, the cell object's own or the record of
  // a cell without one; Stream is emptied first and left at 0. A position
  // without a cell takes the text OnGetText shows for it, unless ShownText
  // is false: a copy that is put back into the grid (the fill's undo) must
  // not turn the handler's text into the cell's own.
  void SaveCellToStream(Integer ARow, Integer ACol, TStream* Stream, Boolean ShownText = true);
  // Grid files: always compressed. Saving writes a temporary file beside
  // the target and renames it over it, so a failed save keeps the old file.
  void SaveToFile(const WideString& FileName, Boolean SaveData = true);
  // A file that cannot be opened (missing, a folder, unreadable) raises
  // EFOpenError naming it, one that does not read as a grid the reader's
  // error; either way the grid keeps what it had.
  void LoadFromFile(const WideString& FileName);
  // The form property "GridCells" (a form's filer calls these): the data
  // read is kept aside until Loaded applies it, so that properties read
  // after it are in place when it is applied.
  void ReadBinaryData(TStream* Stream);
  void WriteBinaryData(TStream* Stream);
  // Cell blocks: a rectangle of cells with every attribute. A stream that
  // holds no block ("Cells" missing) or a destination outside the grid does
  // nothing; a damaged block raises and no cell changes.
  void SaveCellsToStream(Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen, TStream* Stream);
  void SaveSelectionToStream(TStream* Stream);
  void LoadCellsFromStream(TStream* Stream, Integer DestRow, Integer DestCol, Boolean WithSize, Boolean IgnoreHidden);
  void LoadCellsFromStream_OnlyText(TStream* Stream, Integer DestRow, Integer DestCol);
  void SaveCellsToFile(Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen,
                       const WideString& FileName);
  void SaveSelectionToFile(const WideString& FileName);
  void LoadCellsFromFile(const WideString& FileName, Integer DestRow, Integer DestCol, Boolean WithSize);
  void CopyStructure(Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen, Integer DestRow,
                     Integer DestCol, Boolean IncludeText);
  // The type of picture bytes that come without one, from their first
  // bytes. Bitmap, JPEG, GIF, icon and Paradox graphic look from position 0
  // (the first three and the Paradox test leave the stream at 0, the icon
  // test behind its 6-byte header); EMF and WMF look at the current
  // position and leave it there. A stream too short for a test is not of
  // its type. The field form tests a BLOB field's content.
  static Boolean IsBitmap(TStream* Stream);
  static Boolean IsJpegImage(TStream* Stream);
  static Boolean IsGifImage(TStream* Stream);
  static Boolean IsEmfImage(TStream* Stream);
  static Boolean IsWmfImage(TStream* Stream);
  static Boolean IsIconImage(TStream* Stream);
  static Boolean IsParadoxGraphic(TStream* Content);
  static Boolean IsParadoxGraphic(TField* Field);
  // ===== sorting, filtering, grouping, clipboard
  // Copy and cut place the selection (or the focus cell) on the clipboard as
  // a cell block, CSV and tab-separated text. A cut changes no cell until its
  // block is pasted back into this grid while the clipboard still holds it.
  void CopyToClipBoard();
  void CutToClipBoard();
  // Pastes at the focus cell: a cell block first, then tabular text, then
  // plain text; with OnlyCopyText a block gives only its texts.
  void PasteFromClipBoard(Boolean OnlyCopyText = false);
  // The in-place editor's own cut, copy and paste of its text; the editor
  // answers True when it handled the action (it is open).
  enum TEditorClipAction : uint8_t { ecaCopy, ecaCut, ecaPaste };
  Boolean EditorClipboardAction(TEditorClipAction Action);

  // Sorting rows by one column. Sort answers False when nothing moved: a
  // column outside the grid, a sort already running, or merged cells that
  // do not tile the range (with a message). The order of equal keys is
  // the one the quick sort's exchanges leave.
  Boolean Sort(Integer ACol, Boolean ASC);
  // True when the merged cells in or across the sort range forbid sorting.
  Boolean FindErrorMerge();
  Integer GetSortingColIndex() const { return FRanges.SortCol(); }
  Boolean GetSortingColASC() const { return FRanges.SortASC(); }
  Integer GetSortBeginRow() const { return FRanges.SortBeginRow(); }
  Integer GetSortEndRow() const { return FRanges.SortEndRow(); }
  void SetSortBeginRow(Integer Value);
  void SetSortEndRow(Integer Value);
  // Decides the ascending order of two texts of column Col (Result < 0: the
  // first comes first); the grid applies the direction.
  using TOnCompareFunc = std::function<void(TObject* Sender, Integer Col, const WideString& Data1,
                                            const WideString& Data2, Integer& Result)>;
  using TChangeEvent = std::function<void(TObject* Sender, Integer Index)>;
  void SetOnSortCompareFunc(TOnCompareFunc Value) { FOnCompareFunc = std::move(Value); }
  void SetOnSorted(TChangeEvent Value) { FOnSorted = std::move(Value); }
  // Filtering: a row of the filter range stays visible only when the text
  // of each filtered column passes that column's test; the others are
  // hidden with height 0 and keep their clone height.
  void DoFilter();
  // Sets every column back to no filter; True when one had a filter. Rows
  // come back at the next DoFilter.
  Boolean ResetFilter();
  Integer GetFilterBeginRow() const { return FRanges.FilterBeginRow(); }
  Integer GetFilterEndRow() const { return FRanges.FilterEndRow(); }
  void SetFilterBeginRow(Integer Value);
  void SetFilterEndRow(Integer Value);
  // The rows a filter covers, First to Last (none when First > Last): the
  // filter range (FilterEndRow -1 meaning the last row) less the frozen and
  // title rows above and the footer rows below, which a filter never hides.
  struct TRowSpan {
    Integer First, Last;
  };
  TRowSpan FilterRows() const;
  using TFilterEvent = std::function<void(TObject* Sender, Boolean& CanFilter)>;
  void SetOnBeforeFilter(TFilterEvent Value) { FOnBeforeFilter = std::move(Value); }
  void SetOnFiltered(TNotifyEvent Value) { FOnFiltered = std::move(Value); }
  // The keys of column ACol over the filter range in sorted order; True
  // when every text is a number (or empty).
  Boolean GetSortData(Integer ACol, Boolean ASC, std::vector<TSortKey>& List);
  // Negative, zero or positive as Item1 sorts before, with or after Item2:
  // by row type, then key by key (Numeric[k] compares key k as a number,
  // else as text in the user's locale, letter case counting), each in its
  // own direction; OnSortCompareFunc, when set, decides the ascending order
  // of two texts of equal row type.
  Integer Compare(const TSortData& Item1, const TSortData& Item2, const std::vector<Boolean>& Numeric);
  // Sorts the entries L..R of List by Compare; nothing unless
  // 0 <= L <= R < List's size.
  void QuickSort(std::vector<TSortData>& List, Integer L, Integer R, const std::vector<Boolean>& Numeric);
  // The text a filter or sort sees in a cell: the drawn cell's text, empty
  // under a merge, else the bound field's text or what OnGetText supplies.
  WideString CellKeyText(Integer ARow, Integer ACol, Boolean& Hidden);

 private:
  void PlaceSelection(Boolean Cut);
  void PasteBlock(Boolean OnlyCopyText);
  void PasteTabularText(const WideString& Text);
  void PastePlainText();
  void ResetCutCell(Integer ARow, Integer ACol);
  // The selected block after a paste (the selection code keeps the rest).
  void SelectPastedCells(Integer Row1, Integer Col1, Integer Row2, Integer Col2);
  // Says, in the grid's message box, how many of the Pasted cells found no
  // place in the sheet; nothing when LeftOut is 0.
  void TellLeftOut(size_t Pasted, size_t LeftOut);
  // The cut this grid placed last: its number among this process's copies
  // and cuts and a digest of the bytes it placed (0: none pending).
  uint64_t FCutSerial = 0;
  size_t FCutDigest = 0;
  // The sort range in the sorting column: [B, E] after the data-bound limits.
  void SortRange(Integer& B, Integer& E);
  TOnCompareFunc FOnCompareFunc;
  TChangeEvent FOnSorted;
  TFilterEvent FOnBeforeFilter;
  TNotifyEvent FOnFiltered;

 public:
  // ===== grouping (grid/data/GridGroup*.cpp; the row reorder in GridSort.cpp)
  // Groups the rows of the sort range like an outline. Spec names the group
  // columns, outermost first, as "col[:ASC|DESC[:True|False]]" joined by
  // ";" (0-based columns; ascending and footer rows when left out). The
  // group columns move to the front; SortCol (-1: none) orders the records
  // inside the innermost groups. False when nothing changed: a sort or
  // grouping already running, a bad Spec, fewer than two rows, or merged
  // cells that do not tile the range (with a message).
  Boolean Group(const WideString& Spec, Integer SortCol, Boolean SortASC);
  // Removes the header, footer and grand-total rows and shows every row;
  // the records keep their grouped order.
  void CancelGroup();
  void ExpandAllNode();
  void CloseAllNode();
  Boolean GetShowGroupFooter() const { return FShowGroupFooter; }
  // A grand-total row closes the grouped block; a change groups again.
  void SetShowGroupFooter(Boolean Value);
  // The totals of one column over the record rows of one group.
  struct TFooterFormulaData {
    Integer Count = 0;
    double Sum = 0;
  };
  // Writes column ACol's footer value (by its formula kind) into row ARow;
  // the formulas reach over FirstRow .. LastRow.
  void SetFooterFormula(Integer ARow, Integer ACol, Integer FirstRow, Integer LastRow, const TFooterFormulaData& Data);

 private:
  friend struct TGrouper;
  // Lays row Sources[i] down at row B + i, Sources being a permutation of
  // B .. B + size - 1: row records and cell objects move once, each moved
  // cell learns its row once, and edges are mirrored only for cells that
  // carry any.
  void LayRows(Integer B, std::span<const Integer> Sources);
  // After a sort laid rows down from B on, row B + i having stood at
  // Sources[i]: a formula's references to its own row follow it there.
  void RewriteFormulasAfterSort(Integer B, std::span<const Integer> Sources);
  // The first header row of the grouped block; -1 when there is none.
  Integer FirstGroupHeader() const;
  // ===== end of grouping

 public:
  // Column widths in one section of an ini file (slIniFile) or of the
  // user's configuration file named FileName (slRegistry).
  enum TLocation : uint8_t { slRegistry, slIniFile };
  void SaveLayout(const WideString& FileName, const WideString& Section, TLocation Location);
  void LoadLayout(const WideString& FileName, const WideString& Section, TLocation Location);
  // Progress of a save (Count: positions - 1, Pos: the position reached)
  // and of a load (Count: bytes of the plain image - 1, Pos: the byte
  // reached); called at most about a hundred times per operation.
  using TSaveProgressEvent = std::function<void(TObject* Sender, Integer Count, Integer Pos)>;
  void SetOnSaveProgress(TSaveProgressEvent Value) { FOnSaveProgress = std::move(Value); }
  void SetOnLoadProgress(TSaveProgressEvent Value) { FOnLoadProgress = std::move(Value); }
  // ===== spreadsheet and picture export (grid/data/GridExportXlsx*.cpp,
  // GridPictureExport.cpp)
  // Before a numeric or formula cell's number format is chosen; IsString
  // (False on entry) True exports it text-formatted.
  using TExportCellEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, Boolean& IsString)>;
  // Writes the sheet as worksheet SheetIndex (0-based) of the .xlsx
  // workbook FileName. A workbook that exists keeps its other sheets: the
  // grid's sheet takes the place of sheet SheetIndex (with its name unless
  // SheetName is given), or goes after the last one, with empty sheets
  // between, named as the spreadsheet names new sheets; a new workbook has
  // empty sheets before it. The file is replaced only once the workbook is
  // complete. Progress (optional) runs from 0 to the steps of the export
  // and is shown meanwhile. False on any failure, with the reason in
  // GetExportError(); the file is then as it was.
  Boolean ExportToExcel(const WideString& FileName, const WideString& Title, TFont* TitleFont, Boolean AutoAddFrame,
                        TProgressBar* Progress, Boolean ExportPic, Integer SheetIndex, const WideString& SheetName);
  Boolean ExportToExcel(const WideString& FileName, TProgressBar* Progress = nullptr);
  const String& GetExportError() const { return FExportError; }
  Boolean GetExportHiddenRow() const { return FExportHiddenRow; }
  void SetExportHiddenRow(Boolean Value) { FExportHiddenRow = Value; }
  Boolean GetExportHiddenCol() const { return FExportHiddenCol; }
  void SetExportHiddenCol(Boolean Value) { FExportHiddenCol = Value; }
  void SetOnImportExportProgress(TSaveProgressEvent Value) { FOnImportExportProgress = std::move(Value); }
  const TSaveProgressEvent& GetOnImportExportProgress() const { return FOnImportExportProgress; }
  void SetOnExportCell(TExportCellEvent Value) { FOnExportCell = std::move(Value); }
  const TExportCellEvent& GetOnExportCell() const { return FOnExportCell; }
  // The whole sheet as one picture, its kind from the extension (any case):
  // .bmp, .jpg/.jpeg, .png, .gif, .emf, .wmf; another extension writes
  // nothing. The file is replaced only once the picture is complete; a
  // failure raises.
  void SaveToImageFile(const String& FileName);
  // Paints the part of the sheet that starts Offx, Offy pixels right of and
  // below the sheet's drawing origin into (0, 0, AWidth, AHeight) of
  // ACanvas: the cells through the screen's cell painters, then the
  // controls placed over them.
  void DrawPrn(TCanvas* ACanvas, Integer AWidth, Integer AHeight, Integer Offx, Integer Offy, Boolean OnlyDrawText);
  // The rows and columns whose cells, moved X pixels left and Y up, meet
  // (0, 0, AWidth, AHeight).
  TCellArea CalPrintViewRegion(Integer AWidth, Integer AHeight, Integer X, Integer Y) const;
  // Spreadsheet import (grid/data/GridImport*.cpp): the grid takes a
  // rectangle of one sheet of a workbook, or stays as it was when the file
  // cannot be read (False). Rows and columns are 0-based sheet positions,
  // -1 for the last used; ImportWorkbook (GridImport.h) says why it failed.
  // Progress, when given, follows the import's steps and is hidden again
  // at its end when it was hidden.
  Boolean ImportFromExcel(const WideString& FileName, Integer FirstRow, Integer FirstCol, Integer LastRow,
                          Integer LastCol, Integer Sheet, TProgressBar* Progress = nullptr);
  Boolean ImportFromExcel(const WideString& FileName, TProgressBar* Progress = nullptr);
  // Value arrives holding the sheet cell's formula (or its entered value);
  // Handled makes Value the cell's text.
  using TImportCellEvent =
      std::function<void(TObject* Sender, Integer Row, Integer Col, WideString& Value, Boolean& Handled)>;
  void SetOnImportCell(TImportCellEvent Value) { FOnImportCell = std::move(Value); }
  // Settings that only the stream carries so far.
  Boolean GetCtl3D() const { return FCtl3D; }
  void SetCtl3D(Boolean Value) { FCtl3D = Value; }
  // ===== display settings (KelGridOptions.cpp, KelGridDisplay.cpp,
  // KelGridBackGround.cpp)
  // Switching an option runs its side effects; a grouped grid keeps
  // kgoShowFilter off.
  void SetOptions(TKelGridOptions Value);
  // The background picture under every cell: from cell (0, 0) and scrolling
  // with the sheet (gtInvoice, or LockBackGround off), else fixed to the
  // window below and right of the header strips; repeated when tiled.
  TPicture* GetBackGround();
  // The background picture when there is one; none is made.
  const TPicture* PeekBackGround() const { return FBackGround.get(); }
  void SetBackGround(TPicture* Value);
  Boolean GetTileBackGround() const { return FTileBackGround; }
  void SetTileBackGround(Boolean Value);
  Boolean GetLockBackGround() const { return FLockBackGround; }
  void SetLockBackGround(Boolean Value);
  // Paints the part of the background under CellRect (client pixels) into
  // DestRect, tinted towards the focus colour when Focused.
  void CopyBackGround(TCanvas* Canvas, const TRect& CellRect, const TRect& DestRect, Boolean Focused);
  void SetFocusColor(TColor Value);
  TColor GetTitleColor() const { return FColours.Title; }
  void SetTitleColor(TColor Value);
  void SetShadowColor(TColor Value);
  TFont* GetColumnTitleFont() const { return FColumnTitleFont.get(); }
  void SetColumnTitleFont(TFont* Value);

 private:
  // The handlers the grid gives its title font and image list.
  void ColumnTitleFontChange(TObject*) {}
  void ImageListChange(TObject* Sender);
  // Paints Rect of Canvas (in Control's coordinates, Control the grid or a
  // control inside it) with the part of the title background OnDrawTitle
  // paints there; False, leaving the canvas alone, without a handler.
  Boolean PaintTitleBackground(TControl* Control, TCanvas* Canvas, const TRect& Rect);

 public:
  // Bitmaps only: a picture of another kind becomes an empty bitmap.
  TPicture* GetScroll16Bitmap() const { return FRenderCaches.Scroll16(); }
  void SetScroll16Bitmap(TPicture* Value) { FRenderCaches.Scroll16()->Assign(Value); }
  TPicture* GetScroll18Bitmap() const { return FRenderCaches.Scroll18(); }
  void SetScroll18Bitmap(TPicture* Value) { FRenderCaches.Scroll18()->Assign(Value); }

 private:
  void Scroll16BitmapChange(TObject* Sender);
  void Scroll18BitmapChange(TObject* Sender);
  // Draws the picture into the render caches' background and tints it.
  void PrepareBackGround();
  void TintBackGround();
  std::unique_ptr<TChangeLink> FImageChangeLink;
  // ===== end of display settings

 public:
  // The chunks of the last load that no engine of this grid read: print
  // settings when no print component is linked (rewritten at the current
  // version when older), saved again in their order; OLE and chart chunks
  // only between reading and the placing of their objects, which are
  // saved from the grid's lists.
  // Index is the chunk's stored index.
  struct TKeptChunk {
    Integer Index = 0;
    std::vector<uint8_t> Bytes;
  };
  const std::vector<TKeptChunk>& GetKeptPrintChunks() const { return FKeptPrint; }
  const std::vector<TKeptChunk>& GetKeptOleChunks() const { return FKeptOle; }
  const std::vector<TKeptChunk>& GetKeptChartChunks() const { return FKeptCharts; }
  // ===== designer hand-over (grid/data/GridDesign.cpp)
  // The designer form lives above the grid; it reaches the grid only through
  // this interface, made by the factory the designer layer registers.
  class TDesignerForm {
   public:
    virtual ~TDesignerForm() = default;
    virtual void SetInternalDesign(Boolean Value) = 0;
    virtual void SetFileName(const WideString& Value) = 0;
    // The grid the user edits; owned by the form.
    virtual TCustomKelGrid* GetWorkingGrid() = 0;
    // The modal result; mrOk (1) confirms the design.
    virtual Integer ShowModal() = 0;
    // How a confirmed internal design comes back: the form runs Apply before
    // it ends with mrOk; Apply answers true when the work is back in the
    // grid, else false with the reason, and the form then says so and stays
    // open with the work. A form that never runs it has the work taken back
    // after it ended.
    using TApplyWork = std::function<Boolean(String& Reason)>;
    virtual void SetOnApply(TApplyWork Apply) { (void)Apply; }
  };
  using TDesignerFactory = std::function<std::unique_ptr<TDesignerForm>()>;
  // Registers the designer (an empty factory takes it away again).
  static void SetDesignerFactory(TDesignerFactory Factory);
  static Boolean HasDesigner();
  // Opens the designer on a copy of the grid (or, for an external design,
  // on FileName when it exists) and, when an internal design is confirmed,
  // takes the working grid back with the data sources bound again. True
  // only when the user confirmed and a confirmed internal design came back
  // whole; with no designer registered the answer is false and the grid
  // stays as it is.
  Boolean DesignCells(Boolean Internal, const WideString& FileName);
  // ===== end designer hand-over

 protected:
  // Defines "GridCells"; Loaded applies what was read for it.
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

 private:
  // The stream's readers and writers (grid/data).
  friend struct TGridStreamIO;
  friend struct TGridImport;
  // Settings, kept chunks and hand-over state of the grid stream and files.
  Boolean FCtl3D = true;
  std::unique_ptr<TPicture> FBackGround;
  std::vector<TKeptChunk> FKeptPrint, FKeptOle, FKeptCharts;
  TSaveProgressEvent FOnSaveProgress, FOnLoadProgress;
  // Spreadsheet export: its events and the reason of its last failure.
  TSaveProgressEvent FOnImportExportProgress;
  TExportCellEvent FOnExportCell;
  String FExportError;
  TImportCellEvent FOnImportCell;
  // "GridCells" held between reading and Loaded.
  std::unique_ptr<TMemoryStream> FDFMStream;
  // ===== end of data services block

  // ===== dataset binding (grid/data/Binding*.cpp)
 public:
  // The detail source fills the record rows between the title and footer
  // rows; the master source binds single cells by their FieldName. The
  // grid hooks the detail dataset's AfterRefresh and gives the old handler
  // back when the source changes or the grid goes.
  TDataSource* GetDataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  TDataSource* GetMasterDataSource() const { return FMasterDataSource; }
  void SetMasterDataSource(TDataSource* Value);
  // The data events the links pass on.
  void DataChanged(TDataLink* Link);
  void InternalDataChanged(TDataLink* Link, Integer OldTitleRows, Integer OldFooterRows);
  void DataScroll(TDataLink* Link);
  virtual void LinkActive(TDataLink* Link, Boolean Value);
  void LayoutChanged(TDataLink* Link);
  void DBAfterRefresh(TDataSet* DataSet);
  // Rebuilds the rows around the record count; false when the count of
  // rows stays.
  Boolean UpdateRows(Integer OldRowCount, Integer OldTitleRows, Integer OldFooterRows);
  // Binding queries (positions outside the grid answer false, nullptr, -1).
  Boolean MasterDataSetActive() const;
  Boolean IsMasterDBCell(Integer ARow, Integer ACol) const;
  Boolean IsDBCell(Integer ARow, Integer ACol) const;
  Boolean InDBBody(Integer ARow, Integer ACol) const;
  Integer GetActiveRow(Integer ARow) const;
  Integer GetRowByActiveRecord(Integer ARecord) const;
  Boolean DataSetRecordCount(TDataSet* DataSet) const;
  TField* FindField(const WideString& FieldName) const;
  TField* GetSelectedField() const;
  // The record rows the detail dataset asks for (Data model of the rows).
  Integer DBRecordRows() const;
  // Posts the detail dataset when it is being edited, without moving the
  // records the rows show.
  void PostDataSet();
  // Writes a cell's text, bound or not (a bound cell of another record is
  // posted at once and that record's neighbour made active again).
  void SetCellText(Integer ARow, Integer ACol, const WideString& Text);
  // Makes the record of 1-based buffer position RecNo the dataset's
  // current one; the notifications of the move are ignored.
  void SetActiveRecNo(Integer RecNo);
  // Posts a record the grid made active only to write it (the data link
  // moved to another row's record): the focus stays where it is.
  void PostOtherRecord(TDataSet* DataSet);
  // The focus moving from OldRow into (ARow, ACol) takes the dataset to
  // that row's record when the cell is a record cell of the detail source.
  void FollowRecord(Integer OldRow, Integer ARow, Integer ACol);
  // Before rows move: the record being edited is posted, an untouched
  // new one dropped.
  void SettleDataSetRecord();
  // The current column becomes the first one showing Field (nullptr: no
  // current column).
  void SetSelectedField(TField* Field);
  // A field asking for the focus always gets the grid's.
  Boolean AcquireFocus() const { return true; }
  // Check state and radio item of a position, bound or not, with or
  // without a cell object.
  Boolean GetCellChecked(Integer ARow, Integer ACol);
  Integer GetCellItemIndex(Integer ARow, Integer ACol);
  // The scroll positions kept across a rebuild of the rows.
  void SaveBookmark();
  void RestoreBookmark();
  // The first scrolling row and column in view, and the last row and
  // column in view.
  Integer GetTopRow() const;
  Integer GetLeftCol() const;
  Integer GetBottomRow() const;
  Integer GetRightCol() const;
  // Scrolls the view so that row (column) Value is the first one after the
  // frozen rows (columns), as far as the scroll range goes; a position
  // outside the grid does nothing.
  void SetTopRow(Integer Value);
  void SetLeftCol(Integer Value);
  // A new picture made from a BLOB field's bytes (JPEG, GIF, metafile,
  // bitmap, Paradox graphic); false, Graphic untouched, for anything else.
  Boolean IsGraphiField(TField* Field, std::unique_ptr<TGraphic>& Graphic);
  // The BLOB viewer follows the current cell.
  void SetAutoShowBlobField(Boolean Value);
  // The dataset commands of the keyboard: Insert, Ctrl+Delete, Down past
  // the last record and Esc. Each answers whether the key was the
  // dataset's.
  Boolean DBInsertKey();
  Boolean DBDeleteKey();
  Boolean DBDownKey(Boolean FromEnter);
  void DBEscapeKey(Boolean EditorWasOpen);
  // The detail dataset holds a new record that nobody has written to yet
  // (nor typed into the open editor).
  Boolean DBInsertUntouched() const;

 private:
  friend class TKelGridDataLink;
  friend class TKelGridBinding;
  struct TBindingDeleter {
    void operator()(TKelGridBinding* Binding) const;
  };
  void WalkToLastRecord(TDataSet* DataSet);
  void SetLinkBufferCount(Integer Count);
  TKelGridBinding* Binding();
  // FDataSource / FMasterDataSource as set. FBinding holds the two links
  // (FDataLink above points at the detail one), hears when a source or the
  // hooked dataset goes and gives the dataset its AfterRefresh handler
  // back when the grid goes. FInSetRow, FGettingCount: see the binding code.
  TDataSource* FDataSource = nullptr;
  TDataSource* FMasterDataSource = nullptr;
  std::unique_ptr<TKelGridBinding, TBindingDeleter> FBinding;
  Boolean FInSetRow = false, FGettingCount = false;
  // Vertical and horizontal scroll positions from SaveBookmark.
  Integer FOldVertBookmark = 0, FOldHorzBookmark = 0;
  // ===== end of dataset binding

 protected:
  // Frees every cell object and empties the cell list.
  void ClearItem();
  // Frees every column object and empties the column list.

 private:
  // The grid unit's classes read and write the fields directly.
  friend class TCellInfo;
  friend class TKelColumn;
  friend class TKelColumnTitle;
  friend class TInnerPanel;
  // Test-only view of the inside state (defined with the tests).
  friend class TKelGridTestAccess;
  // The unit's shared helpers (KelGridCells.h, KelGridStructureUtil.h): the
  // steps several of the grid's source files share.
  friend TCellInfo* PeekCellAt(const TCustomKelGrid& Grid, Integer Row, Integer Col);
  friend TCellInfo* EnsureCellAt(TCustomKelGrid& Grid, Integer Row, Integer Col);
  friend void BuildRows(TCustomKelGrid& g, Integer N);
  friend void BuildColumns(TCustomKelGrid& g, Integer N);
  friend void FreezeRecordNumbers(TCustomKelGrid& g);
  friend void LayoutAfterRebuild(TCustomKelGrid& g);
  // The cell renderer (grid/core/render) reads what a cell's painting needs.
  friend class TCellRenderer;

  // Marks one structure operation: when the outermost one returns (not by
  // an exception), the invariants are checked. One at the top of every
  // operation that changes the sheet's shape, sizes or merged blocks.
  class TStructureOp {
   public:
    explicit TStructureOp(const TCustomKelGrid& Grid);
    ~TStructureOp();
    TStructureOp(const TStructureOp&) = delete;
    TStructureOp& operator=(const TStructureOp&) = delete;

   private:
    const TCustomKelGrid& FGrid;
  };

  // Steps of single source files that set the state (each file names its
  // own): the sheet's relayout after a size change (KelGridGeometry.cpp),
  // the frozen counts (KelGridRowsCols.cpp), the focused slot
  // (KelGridStructureEdit.cpp), emptying the sheet (KelGridType.cpp),
  // snapping a scroll position (KelGridScroll.cpp), the end of a batch
  // (KelGridUpdate.cpp) and a run of automatic heights
  // (KelGridAutoHeight.cpp).
  static void RelayoutAfterResize(TCustomKelGrid& g, Integer Pos, bool Vertical);
  static void SetFixCount(TCustomKelGrid& g, Boolean Rows, Integer Value);
  static void RecomputeFocusIndex(TCustomKelGrid& g);
  static void BeginEmptying(TCustomKelGrid& g);
  static void FinishEmptying(TCustomKelGrid& g);
  static Integer Snap(TCustomKelGrid& g, TScrollBarKind Kind, Integer P);
  static bool CountDown(TCustomKelGrid& g);
  static void ClosingSteps(TCustomKelGrid& g);
  static void RunClosingSteps(TCustomKelGrid& g);
  static void RecalHeightsAfterBatch(TCustomKelGrid& g);
  // Moves the scrolling area's pixels by a scroll instead of painting it again.
  Boolean MovePixels(Boolean Vertical, Integer D);
  // Whether the scrolling row (Vertical) or column at a client position
  // begins there or a pixel before, so the pixels just before that position
  // must be painted again, with the row (column) before it, after a scroll.
  Boolean LineBeginsNear(Boolean Vertical, Integer Pos) const;
  // The extent of the scrolling row (Vertical) or column at a client position.
  Boolean ScrollingLineAt(Boolean Vertical, Integer Pos, Integer& Near, Integer& Far) const;
  static void RedrawOnWhenHidden(TCustomKelGrid& g);
  class AutoHeightRun;

  // ===== the grid's state, by concern. Each group says what it holds and
  // the invariant that ties it; CheckInvariants() verifies the structural
  // ones after every structure operation.

  // --- the sheet: rows and their records, columns, the cell list, merged
  // blocks and names, with its invariant (sheet/KelSheet.h). Every change
  // of the row or column count goes through it.
  TKelSheet FSheet;
  // --- the view: the sheet's offset in the client area, the first and last
  // positions in view, the frozen counts, the current cell, the selection,
  // the print zoom, the scrolling state and the outlines as last drawn,
  // with its invariant (view/KelView.h). It reads the sheet, so it comes
  // after it.
  TKelView FView{FSheet};

  // --- sizes. Each row record's TotalHeight (each column's TotalWidth) is
  // the sum of the heights (widths) up to and including it, held inside the
  // 32-bit range; a hidden row or column has size 0. An open update
  // batch defers the row totals (FNeedReCalHeight) until it closes. The
  // physical sizes follow the pixel sizes in FUnitType. FGridWidth and
  // FGridHeight are the sheet's extent with margins and shadow as last
  // computed.
  Integer FDefaultRowHeight = 18;
  Integer FDefaultColWidth = 60;
  TUnitType FUnitType = utPixel;
  // The margins around the cells and the spaces around the sheet, with
  // their invariant (SheetMargins.h).
  TSheetMargins FMargins;
  Integer FGridWidth = 0, FGridHeight = 0;
  Boolean FNeedReCalHeight = false;
  // The print-zoom copies of the row and column sizes (sizes scaled by the
  // view's print zoom per cent). They hold one entry per row and column
  // once FPrintSizesStale is false; any change of a size or count marks
  // them stale and the next print size asked for takes them again.
  mutable std::vector<TRowInfo> FPrintRowHeights;
  mutable std::vector<TColInfo> FPrintColWidths;
  mutable Boolean FPrintSizesStale = false;
  IGridPrintControl* FPrintControl = nullptr;
  std::vector<TRect> FPageRects;
  TGetPageBreakEvent FOnGetPageBreak;

  // --- header strips, title, footer and group rows (the frozen counts are
  // the view's). FTitleRows and FFooterRows are the title and footer rows
  // of a bound grid; the group rows are those of the grouped display.
  Integer FTitleWidth = 40, FTitleHeight = 20;
  Integer FTitleRows = 0, FFooterRows = 0;
  Integer FGroupHeaderRow = 0, FGroupFooterRow = -1;
  std::unique_ptr<TKelStrings> FColumnTitles;
  TAlignment FColumnTitleAlign = taCenter;
  std::unique_ptr<TFont> FColumnTitleFont = std::make_unique<TFont>();

  // --- the scroll bars (the scrolling state, the offsets and the region
  // in view are the view's).
  TScrollStyle FScrollBars = ssBoth;

  // --- around the current cell and the selection (which are the view's):
  // where Enter moves.
  TMoveDirectory FMoveDirEnter = mdBottom;

  // --- the pointer: the one gesture a press starts and its release ends,
  // the pointer mode and what a gesture leaves for the next one, with its
  // invariant (pointer/PointerGesture.h).
  TPointerGesture FPointer;
  // The row (column) whose band the edges of the columns (rows) are sized
  // on where there is no header strip.
  Integer FMovingOnRow = 0, FMovingOnCol = 0;

  // --- the update batches, the redraw and repaint tallies and the re-entry
  // guards, saying which may nest (UpdateCounters.h). Mutable: a structure
  // operation on a const grid counts its depth too.
  mutable TUpdateCounters FCounters;
  // Every window of this layer paints into a backing image, so the grid is
  // double-buffered whatever this says; it records the request.
  Boolean FDoubleBuffered = true;

  // --- phases of the grid's life and of loading, copying and editing, the
  // scoped ones raised for a piece of work, with their invariant
  // (LifePhase.h).
  TLifePhase FPhase;

  // --- appearance and options.
  TKelGridOptions FOptions = TKelGridOptions::FromBits(DefaultGridOptions);
  TGridType FGridType = gtInvoice;
  // The sheet's colours (GridColours.h).
  TGridColours FColours;
  Boolean FShowGroupFooter = true;
  TBorderStyle FBorderStyle = bsSingle;
  Boolean FShowPagesLine = false;
  Boolean FTileBackGround = false, FLockBackGround = true;
  Integer FButtonWidth = 0;
  TEditStyle FEditStyle = esSimple;
  String FAbout;
  Boolean FDelayFireEvent = true;
  Boolean FKeyFired = false, FRestoreFocused = false;
  Boolean FDoKeyExit = false, FPasteReadOnly = true;
  Boolean FExportHiddenRow = true, FExportHiddenCol = true;
  Boolean FColumnUserDefined = false, FIncludeHiddenData = false;
  Boolean FAutoShowBlobField = false;
  double FRTFLineSpace = 0.0;
  TCustomImageList* FImages = nullptr;  // not owned
  // Currency display (CurrencyLook.h).
  TCurrencyLook FCurrency;
  // The process-wide "CUR_BLACKCROSS" and "CROSS" cursors (never destroyed)
  // and clipboard formats.
  HCURSOR FCopyCursor = nullptr, FCursorHandle = nullptr;
  Word ClipFormat = 0, CF_CSV = 0;

  // --- the sort and filter ranges the data operations work on, and whether
  // the rows stand sorted or grouped, with its invariant
  // (grid/data/SortFilterRanges.h).
  TSortFilterRanges FRanges;

  // --- what painting keeps between paints: the measuring bitmap, the
  // title bitmaps and the rich-text renderers' pools, with their invariant
  // (render/RenderCaches.h).
  TRenderCaches FRenderCaches;
  // --- the in-place editors, the grid's pick list and calendar and the
  // texts of an edit, with the rule of which editor may be shown
  // (editor/EditorHost.h).
  TEditorHost FEditors;

  // --- the objects of the other layers: the header strips (the interaction
  // layer), the find dialog, the dataset link and the lists of placed
  // controls, OLE objects and charts (the size hint panel is the hints',
  // the fill-options panel the last fill's).
  std::unique_ptr<TInnerPanel> FLeftPanel, FTopPanel;
  // The find dialog, made on first use and owned by the grid.
  TKelFindDialog* FFindDialog = nullptr;
  TDataLink* FDataLink = nullptr;
  std::unique_ptr<TObjList> FOleObjectList = std::make_unique<TObjList>(), FControlList = std::make_unique<TObjList>(),
                            FChartList = std::make_unique<TObjList>();
  std::unique_ptr<TObjList> FAutoHeightRows = std::make_unique<TObjList>();

  // --- events (each set through its setter).
  TGridEvent FOnChange, FOnUpdateData;
  TGridEvent OnAfterEnterCell, OnBeforeEnterCell;
  TGridEvent OnAfterEdit, OnButtonClick;
  TColumnTitleEvent OnClickColumnTitle;
  TRowTitleEvent OnClickRowTitle;
  TTextEvent OnGetText, OnSetText, OnEditText;
  TGetCellDataEvent FOnGetCellData;
  TGetReadOnlyEvent FOnGetReadOnly;
  TNotifyEvent FOnLeftTopChange;
  TColumnEvent FOnColWidthChanged, FOnColVisibleChanged;
  TColumnEvent FOnRowHeightChanged;   // (Sender, Row)
  TColumnEvent FOnRowVisibleChanged;  // (Sender, Row)
  TDrawGridRectEvent FOnDrawGridBackground, FOnDrawGridForeground, FOnDrawTitle;
  TDrawCellEvent FOnDrawCell;
  TDrawCellColorEvent FOnDrawCellColor;
  TDrawItemEvent FOnDrawComboItem;
  TMeasureItemEvent FOnMeasureComboItem;
  TGetAlignmentEvent FOnGetAlignment;
};

// The grid with its properties published.
class KELBOX_API TKelGrid : public TCustomKelGrid {
 public:
  explicit TKelGrid(TComponent* AOwner = nullptr) : TCustomKelGrid(AOwner) {}
  String ClassName() const override { return u"TKelGrid"; }
};

// Registers the clipboard formats of the grid once per process and answers
// their numbers ("KelGridFormat", "CSV").
KELBOX_API Word RegisterGridClipboardFormat(const String& Name);

// A client coordinate: a running total plus a margin and an offset, held
// inside the 32-bit range.
KELBOX_API Integer ClientEdge(Integer Total, Integer Margin, Integer Offset);

// ===== auto-filter menu
// The filter menu of the column header strip asks for a filter's details in
// dialogs that live in a layer above the grid; that layer registers them
// here. Without them the menu's "top 10", "custom" and "more" items act as
// a cancelled dialog.
class KELBOX_API IFilterDialogs {
 public:
  virtual ~IFilterDialogs() = default;
  // Each shows its dialog modally (Owner: the strip) and answers true when
  // the user confirmed it; only then is the record written. Preset: the
  // column already filters this way, so the dialog starts from Filter.
  virtual Boolean Top10(TComponent* Owner, TTop10Filter& Filter, Boolean Preset) = 0;
  virtual Boolean Custom(TComponent* Owner, TCustomFilter& Filter, Boolean Preset) = 0;
  // One check node per caption, Checked giving their marks; on OK Checked
  // holds the marks the user left.
  virtual Boolean ByText(TComponent* Owner, const std::vector<String>& Captions, std::vector<bool>& Checked) = 0;
};
// Installs the dialogs (nullptr: none) and returns the ones they replace.
KELBOX_API IFilterDialogs* SetFilterDialogs(IFilterDialogs* Dialogs);
KELBOX_API IFilterDialogs* GetFilterDialogs();
// ===== end of auto-filter menu

}  // namespace kelbox
