// The tests' one view of the grid unit's inside state. The tests drive the
// grid through its public members; where a test must set up or observe what
// no member offers (a stored text without the setter's upkeep, a column bound
// to a field without a dataset, the repaint counter), it goes through a named
// function here. The grid-unit classes declare this class a friend; only the
// tests (and the benchmarks that build large sheets fast) include this header.
#pragma once

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

// One named function per grid field a test reads or sets up, answering the
// field itself (a reference, const for a const grid).
#define KELBOX_GRID_INSIDE(Name, Field)                          \
  static auto& Name(TCustomKelGrid& Grid) { return Grid.Field; } \
  static const auto& Name(const TCustomKelGrid& Grid) { return Grid.Field; }

class TKelGridTestAccess {
 public:
  // --- the sheet: counts, lists, row records and merged blocks
  KELBOX_GRID_INSIDE(Rows, FSheet.FRows)
  KELBOX_GRID_INSIDE(RowHeights, FSheet.FRowHeights)
  KELBOX_GRID_INSIDE(Columns, FSheet.FColumns)
  KELBOX_GRID_INSIDE(MergeCells, FSheet.FMergeCells)
  KELBOX_GRID_INSIDE(CustomRows, FSheet.FCustomRows)
  KELBOX_GRID_INSIDE(CrossFixRow, FSheet.FCrossFixRow)
  KELBOX_GRID_INSIDE(CrossFixCol, FSheet.FCrossFixCol)
  KELBOX_GRID_INSIDE(ColumnTitles, FColumnTitles)
  KELBOX_GRID_INSIDE(ColumnUserDefined, FColumnUserDefined)
  KELBOX_GRID_INSIDE(PrintRowHeights, FPrintRowHeights)
  KELBOX_GRID_INSIDE(PrintColWidths, FPrintColWidths)
  KELBOX_GRID_INSIDE(PrintZoom, FView.FPrintZoom)
  KELBOX_GRID_INSIDE(FixRowCount, FView.FFixRowCount)
  KELBOX_GRID_INSIDE(FixColCount, FView.FFixColCount)
  KELBOX_GRID_INSIDE(FooterRows, FFooterRows)
  KELBOX_GRID_INSIDE(TitleRows, FTitleRows)
  KELBOX_GRID_INSIDE(UnitType, FUnitType)
  KELBOX_GRID_INSIDE(Margins, FMargins)
  // --- the view: offsets, sizes and the visible region
  KELBOX_GRID_INSIDE(LeftOff, FView.FLeftOff)
  KELBOX_GRID_INSIDE(TopOff, FView.FTopOff)
  KELBOX_GRID_INSIDE(GridWidth, FGridWidth)
  KELBOX_GRID_INSIDE(GridHeight, FGridHeight)
  KELBOX_GRID_INSIDE(LeftTop, FView.FLeftTop)
  KELBOX_GRID_INSIDE(RightBottom, FView.FRightBottom)
  KELBOX_GRID_INSIDE(FixLeftTop, FView.FFixLeftTop)
  KELBOX_GRID_INSIDE(FixRightBottom, FView.FFixRightBottom)
  KELBOX_GRID_INSIDE(ScrollBars, FScrollBars)
  KELBOX_GRID_INSIDE(ShowingCell, FView.FShowingCell)
  KELBOX_GRID_INSIDE(VScrolling, FView.FVScrolling)
  // --- the current cell, the selection and the mouse
  static std::unique_ptr<TObjList>& DrawRichList(TCustomKelGrid& Grid) { return Grid.FRenderCaches.DrawRichList(); }
  static std::unique_ptr<TObjList>& TempRichList(TCustomKelGrid& Grid) { return Grid.FRenderCaches.TempRichList(); }
  KELBOX_GRID_INSIDE(Row, FView.FRow)
  KELBOX_GRID_INSIDE(Col, FView.FCol)
  KELBOX_GRID_INSIDE(FocusIndex, FView.FFocusIndex)
  KELBOX_GRID_INSIDE(SaveIndex, FView.FSaveIndex)
  KELBOX_GRID_INSIDE(MultiSelBegin, FView.FMultiSelBegin)
  KELBOX_GRID_INSIDE(MultiSelEnd, FView.FMultiSelEnd)
  KELBOX_GRID_INSIDE(OldSelectionArea, FView.FOldSelectionArea)
  KELBOX_GRID_INSIDE(Pointer, FPointer)
  // The gesture's fields as they are stored, to plant a fault the verbs
  // never leave.
  static TPointerGesture::TPress& PressFields(TCustomKelGrid& Grid) { return Grid.FPointer.FPress; }
  static TPointerGesture::TFill& FillFields(TCustomKelGrid& Grid) { return Grid.FPointer.FFill; }
  static TPointerGesture::TSizing& SizingFields(TCustomKelGrid& Grid) { return Grid.FPointer.FSizing; }
  static TRowCol OldMaxMoveSelRowCol(const TCustomKelGrid& Grid) { return Grid.FPointer.PaintedMax(); }
  static TRowCol OldMinMoveSelRowCol(const TCustomKelGrid& Grid) { return Grid.FPointer.PaintedMin(); }
  static TGridState State(const TCustomKelGrid& Grid) { return Grid.FPointer.Mode(); }
  static TPoint HitTest(const TCustomKelGrid& Grid) { return Grid.FPointer.HitTest(); }
  KELBOX_GRID_INSIDE(MoveDirEnter, FMoveDirEnter)
  KELBOX_GRID_INSIDE(ShowW, FView.FHorzBarShown)
  KELBOX_GRID_INSIDE(ShowH, FView.FVertBarShown)
  KELBOX_GRID_INSIDE(ButtonWidth, FButtonWidth)
  static void SetEditorMode(TCustomKelGrid& Grid, Boolean On) {
    if (On) Grid.FEditors.EnterEditorMode();
    else Grid.FEditors.LeaveEditorMode();
  }
  static Boolean EditorMode(const TCustomKelGrid& Grid) { return Grid.FEditors.EditorMode(); }
  KELBOX_GRID_INSIDE(Editors, FEditors)
  KELBOX_GRID_INSIDE(RestoreFocused, FRestoreFocused)
  // --- batches, repaints and phases
  KELBOX_GRID_INSIDE(Counters, FCounters)
  static Integer UpdateCount(const TCustomKelGrid& Grid) { return Grid.FCounters.UpdateCount(); }
  static Integer InvalidateCount(const TCustomKelGrid& Grid) { return Grid.FCounters.InvalidateCount(); }
  static Integer SetRedrawCount(const TCustomKelGrid& Grid) { return Grid.FCounters.SetRedrawCount(); }
  static Boolean RedrawOn(const TCustomKelGrid& Grid) { return Grid.FCounters.RedrawOn(); }
  KELBOX_GRID_INSIDE(NeedReCalHeight, FNeedReCalHeight)
  static Boolean AutoHeightUpdating(const TCustomKelGrid& Grid) { return Grid.FCounters.AutoHeightUpdating(); }
  KELBOX_GRID_INSIDE(Phase, FPhase)
  static Boolean Creating(const TCustomKelGrid& Grid) { return Grid.FPhase.Creating(); }
  static Boolean Assigning(const TCustomKelGrid& Grid) { return Grid.FPhase.Assigning(); }
  // --- appearance, options and the cursors and clipboard formats of the process
  KELBOX_GRID_INSIDE(Options, FOptions)
  KELBOX_GRID_INSIDE(AutoShowBlobField, FAutoShowBlobField)
  KELBOX_GRID_INSIDE(FocusColor, FColours.Focus)
  // The background picture as drawn, plain and tinted.
  static const TBitmap* BackBmp(const TCustomKelGrid& G) { return &G.FRenderCaches.BackBitmap(false); }
  static const TBitmap* BackFocusBmp(const TCustomKelGrid& G) { return &G.FRenderCaches.BackBitmap(true); }
  KELBOX_GRID_INSIDE(RValue, FColours.FocusR)
  KELBOX_GRID_INSIDE(GValue, FColours.FocusG)
  KELBOX_GRID_INSIDE(BValue, FColours.FocusB)
  KELBOX_GRID_INSIDE(ShadowColor, FColours.Shadow)
  KELBOX_GRID_INSIDE(TitleColor, FColours.Title)
  KELBOX_GRID_INSIDE(CopyCursor, FCopyCursor)
  KELBOX_GRID_INSIDE(CursorHandle, FCursorHandle)
  KELBOX_GRID_INSIDE(ClipFormat, ClipFormat)
  KELBOX_GRID_INSIDE(CF_CSV, CF_CSV)
  // --- scratch records, name tables and the later layers' state
  static TCellData* CellData(const TCustomKelGrid& G) { return G.FRenderCaches.CellData(); }
  static const String& BeforeText(const TCustomKelGrid& Grid) { return Grid.FEditors.BeforeText(); }
  KELBOX_GRID_INSIDE(NameList, FSheet.FNameList)
  KELBOX_GRID_INSIDE(DataLink, FDataLink)
  KELBOX_GRID_INSIDE(Ranges, FRanges)
  static Boolean& Grouped(TCustomKelGrid& Grid) { return Grid.FRanges.Grouped(); }
  static Boolean& Sorted(TCustomKelGrid& Grid) { return Grid.FRanges.Sorted(); }
  static Integer& SortCol(TCustomKelGrid& Grid) { return Grid.FRanges.SortCol(); }
  static Integer& SortEndRow(TCustomKelGrid& Grid) { return Grid.FRanges.SortEndRow(); }
  static Integer& FilterEndRow(TCustomKelGrid& Grid) { return Grid.FRanges.FilterEndRow(); }
  KELBOX_GRID_INSIDE(GroupHeaderRow, FGroupHeaderRow)
  KELBOX_GRID_INSIDE(GroupFooterRow, FGroupFooterRow)
  // --- events that the grid has no setter for yet
  KELBOX_GRID_INSIDE(OnGetText, OnGetText)
  KELBOX_GRID_INSIDE(OnSetText, OnSetText)
  KELBOX_GRID_INSIDE(OnAfterEnterCell, OnAfterEnterCell)
  // --- the fill handle
  KELBOX_GRID_INSIDE(LastFill, FLastFill)
  KELBOX_GRID_INSIDE(Hints, FHints)

  // --- steps of the grid's own that a test drives one at a time
  static TRect InternalCellRect(const TCustomKelGrid& Grid, Integer ARow, Integer ACol) {
    return Grid.InternalCellRect(ARow, ACol);
  }
  static Integer InternalFirstCell(const TCustomKelGrid& Grid, Integer APos, Boolean AIsCol, Integer AFrom,
                                   Integer ATo) {
    return Grid.InternalFirstCell(APos, AIsCol, AFrom, ATo);
  }
  static void InternalSetLeftMargin(TCustomKelGrid& Grid, Integer M) { Grid.InternalSetLeftMargin(M); }
  static void UpdateEmptyCell(TCustomKelGrid& Grid, TCanvas* Canvas, Integer ARow, Integer ACol, Integer OffX,
                              Integer OffY, Boolean ASelected, Boolean OnlyDrawText) {
    Grid.UpdateEmptyCell(Canvas, ARow, ACol, OffX, OffY, ASelected, OnlyDrawText);
  }
  static Boolean SaveUpdateRegion(TCustomKelGrid& Grid, Integer ARow, Integer ACol, HRGN& Rgn, Integer& Prev) {
    return Grid.SaveUpdateRegion(ARow, ACol, Rgn, Prev);
  }
  static void RestoreUpdateRegion(TCustomKelGrid& Grid, HRGN Rgn, Integer Prev) { Grid.RestoreUpdateRegion(Rgn, Prev); }

  // --- a cell's format record (nil until the first attribute write)
  static TCellRec* Record(const TCellInfo* Cell) { return Cell->FData(); }
  // Whether the cell holds a record of its own, or one shared with others.
  static bool OwnsRecord(const TCellInfo* Cell) { return Cell->Side() != nullptr && Cell->Side()->Data != nullptr; }
  static bool SharesRecord(const TCellInfo* Cell) { return Cell->SharedRecord() != nullptr; }
  // The record's block of rarely set strings (nil while all are empty).
  static const TCellRecStrings* RecordStrings(const TCellRec& Rec) { return Rec.FStrings.get(); }

  // --- a cell's stored text, without the text setter's upkeep
  static String StoredText(const TCellInfo* Cell) { return Cell->FText.Get(); }
  static void SetStoredText(TCellInfo* Cell, const String& Text) { Cell->FText.Set(Text); }

  // --- column state that the data services set
  static void SetField(TKelColumn* Column, TField* Field) { Column->FField = Field; }
  static void SetColGrouped(TKelColumn* Column, Boolean Value) { Column->FColGrouped = Value; }
  static void SetGroupedASC(TKelColumn* Column, Boolean Value) { Column->FGroupedASC = Value; }
  static void SetOriGroupCol(TKelColumn* Column, Integer Value) { Column->FOriGroupCol = Value; }
  static void SetFilterType(TKelColumn* Column, TFilterType Value) { Column->FilterType = Value; }
  // The running total the grid keeps in the column (to plant a fault).
  static Integer& TotalWidth(TKelColumn* Column) { return Column->TotalWidth; }

  // --- a test that damages the sheet on purpose (to see how a repair step
  // copes) keeps the structure operations in its scope from reporting the
  // damage as a broken invariant.
  class TIgnoreInvariants {
   public:
    TIgnoreInvariants() : FSaved(TCustomKelGrid::GetInvariantReport()) {
      TCustomKelGrid::SetInvariantReport([](const TCustomKelGrid&, const std::string&) {});
    }
    ~TIgnoreInvariants() { TCustomKelGrid::SetInvariantReport(FSaved); }
    TIgnoreInvariants(const TIgnoreInvariants&) = delete;
    TIgnoreInvariants& operator=(const TIgnoreInvariants&) = delete;

   private:
    TCustomKelGrid::TInvariantReport FSaved;
  };
};

#undef KELBOX_GRID_INSIDE

using GridAccess = TKelGridTestAccess;

}  // namespace kelbox
