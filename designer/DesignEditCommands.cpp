// The designer's editing commands on the working grid: the clipboard, rows
// and columns, merging, frames, pictures and embedded objects, the format
// dialog, and the wiring of every print, file and editing command to its
// menu items and tool buttons.
#include <algorithm>

#include "designer/DesignGrid.h"
#include "designer/DesignUpdateBatch.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/CellFormatForm.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/ObjList.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/rtl/SysUtils.h"
#include "resources/DesignFormStrings.h"
#include "resources/EditorDialogStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// A typical command here reads the current cell or the selected block from KelGrid1, changes the
// grid, refreshes the inspector pages and marks the work as changed. WireCommands ties the
// handlers to actions by name, so a menu item and its tool button run the same code. An area whose
// Row1 is -1 means that no block is selected; deleting and framing then fall back to the current
// cell, while merging does nothing. Loops over a block run inside a TDesignUpdateBatch, which
// lasts until its scope ends.
bool CmdBlockSelected(const TCellArea& Area) { return Area.Row1 != -1; }

}  // namespace

void TfrmDesign::WireCommands() {
  // The table holds only handlers that take nothing and return nothing. btnOpenClick returns a
  // Boolean and so does not fit the type; it is wired on its own below.
  const std::pair<const char16_t*, void (TfrmDesign::*)()> commands[] = {
      {u"menFileNew", &TfrmDesign::menFileNewClick},
      {u"btnFileNew", &TfrmDesign::menFileNewClick},
      {u"menImport", &TfrmDesign::btnImportClick},
      {u"btnImport", &TfrmDesign::btnImportClick},
      {u"menExport", &TfrmDesign::btnExportClick},
      {u"btnExport", &TfrmDesign::btnExportClick},
      {u"menPrintSetting", &TfrmDesign::menPrintSettingClick},
      {u"menPrint", &TfrmDesign::menPrintClick},
      {u"menPreview", &TfrmDesign::btnPrintClick},
      {u"btnPrint", &TfrmDesign::btnPrintClick},
      {u"menCopy", &TfrmDesign::btnCopyClick},
      {u"btnCopy", &TfrmDesign::btnCopyClick},
      {u"menCut", &TfrmDesign::menCutClick},
      {u"menPaste", &TfrmDesign::btnPasteClick},
      {u"btnPaste", &TfrmDesign::btnPasteClick},
      {u"menDeleteOle", &TfrmDesign::menDeleteOleClick},
      {u"menMerge", &TfrmDesign::btnMergeClick},
      {u"btnMerge", &TfrmDesign::btnMergeClick},
      {u"menUnMerge", &TfrmDesign::menUnMergeClick},
      {u"menInsertARow", &TfrmDesign::btnInsertRowClick},
      {u"btnInsertRow", &TfrmDesign::btnInsertRowClick},
      {u"menInsertOneRow", &TfrmDesign::btnInsertRowClick},
      {u"menInsertMoreRow", &TfrmDesign::menInsertRowsClick},
      {u"menInsertRows", &TfrmDesign::menInsertRowsClick},
      {u"menAddARow", &TfrmDesign::btnAppendRowClick},
      {u"btnAppendRow", &TfrmDesign::btnAppendRowClick},
      {u"menAddOneRow", &TfrmDesign::btnAppendRowClick},
      {u"menAddMoreRow", &TfrmDesign::menAddRowsClick},
      {u"menAddRows", &TfrmDesign::menAddRowsClick},
      {u"menInsertACol", &TfrmDesign::btnInsertColClick},
      {u"btnInsertCol", &TfrmDesign::btnInsertColClick},
      {u"menInsertOneCol", &TfrmDesign::btnInsertColClick},
      {u"menInsertMoreCol", &TfrmDesign::menInsertColsClick},
      {u"menInsertCols", &TfrmDesign::menInsertColsClick},
      {u"menAddACol", &TfrmDesign::btnAppendColClick},
      {u"btnAppendCol", &TfrmDesign::btnAppendColClick},
      {u"menAddOneCol", &TfrmDesign::btnAppendColClick},
      {u"menAddMoreCol", &TfrmDesign::menAddColsClick},
      {u"menAddCols", &TfrmDesign::menAddColsClick},
      {u"menDeleteRow", &TfrmDesign::btnDelRowClick},
      {u"btnDelRow", &TfrmDesign::btnDelRowClick},
      {u"menDeleteCol", &TfrmDesign::btnDelColClick},
      {u"btnDelCol", &TfrmDesign::btnDelColClick},
      {u"menAllFrame", &TfrmDesign::btnAllFrameClick},
      {u"btnAllFrame", &TfrmDesign::btnAllFrameClick},
      {u"menOutFrame", &TfrmDesign::btnFrameClick},
      {u"btnFrame", &TfrmDesign::btnFrameClick},
      {u"menNonFrame", &TfrmDesign::btnNoFrameClick},
      {u"btnNoFrame", &TfrmDesign::btnNoFrameClick},
      {u"menCellStyle", &TfrmDesign::menCellStyleClick},
      {u"btnCellStyle", &TfrmDesign::menCellStyleClick},
      {u"menColumnStyle", &TfrmDesign::menColumnStyleClick},
      {u"btnColumnStyle", &TfrmDesign::menColumnStyleClick},
      {u"menGetSizeFromPrinter", &TfrmDesign::menGetSizeFromPrinterClick},
      {u"menPageLine", &TfrmDesign::menPageLineClick},
      {u"btnPageLine", &TfrmDesign::btnPageLineClick},
      {u"menInsertGraphic", &TfrmDesign::menInsertGraphicClick},
      {u"menInsertOle", &TfrmDesign::menInsertOleClick},
  };
  // A name without an action is passed over silently, so a misspelt name leaves its command dead
  // with no error. The handler is copied into the lambda because the table is gone once this
  // method returns. FormCreate builds the menus and tool bars before it calls this.
  for (const auto& [name, handler] : commands)
    if (TDesignAction* a = FindAction(name)) Wire(a, [this, h = handler] { (this->*h)(); });
  for (const char16_t* name : {u"menOpen", u"btnOpen"})
    if (TDesignAction* a = FindAction(name)) Wire(a, [this] { btnOpenClick(); });
  KelGrid1->SetOnUpdateData(
      [this](TObject* Sender, Integer Row, Integer Col) { KelGrid1UpdateData(Sender, Row, Col); });
  // The form owns the bar. Import and export place it, show it and hide it through TCmdProgress.
  ProgressBar = new TDesignProgressBar(this);
  ProgressBar->SetParent(this);
  ProgressBar->SetMax(100);
}

// ---- the page refreshes after a command

void TfrmDesign::SizeRefresh() {
  // The counts are read back from the grid rather than worked out from the command, so the page is
  // right even when the grid took fewer rows or columns than asked.
  TInspector* page = frmInspForm->GetGridInspector();
  // Updating stays raised while the page is written, which marks these writes as the program's
  // own.
  const TFlagGuard writing(Updating);
  page->SetPropValueByName(u"Cols", Variant(KelGrid1->GetCols()));
  page->SetPropValueByName(u"Rows", Variant(KelGrid1->GetRows()));
  page->ItemsChanged();
}

// A command can change the current cell without moving off it. The select handler is therefore
// called directly to fill the pages again.
void TfrmDesign::CellRefresh() { KelGrid1AfterSelectCell(KelGrid1, KelGrid1->GetRealRow(), KelGrid1->GetRealCol()); }

void TfrmDesign::GridRefresh() {
  UpdateGridProperty();
  UpdateReportProperty();
}

// MessageBox gives the focus back to the grid, so callers need no FocusGrid after a report.
void TfrmDesign::ReportFailure(const String& Text) { MessageBox(Text, SErrorCaption, MB_ICONINFORMATION); }

void TfrmDesign::KelGrid1UpdateData(TObject*, Integer ARow, Integer ACol) {
  // An edit the cell page made itself is already on the page.
  if (!Modifing) KelGrid1AfterSelectCell(KelGrid1, ARow, ACol);
  // An edit made on the cell page changes the work as well, so the mark does not depend on
  // Modifing.
  SetModifiedTrue();
}

// ---- clipboard

void TfrmDesign::btnCopyClick() { KelGrid1->CopyToClipBoard(); }

// The cut cells are cleared by the paste that takes them.
void TfrmDesign::menCutClick() { KelGrid1->CutToClipBoard(); }

void TfrmDesign::btnPasteClick() {
  KelGrid1->PasteFromClipBoard(false);
  // The paste may have written over the current cell, whose old values are still on the pages.
  CellRefresh();
  SetModifiedTrue();
}

// ---- rows and columns

std::optional<Integer> TfrmDesign::AskCount(const String& Caption, const String& Label) {
  TdlgInsertCount dlg(this);
  dlg.GetLabel1()->SetCaption(Label);
  dlg.SetCaption(Caption);
  // Cancel gives an empty optional, which callers can tell from a typed 0. With OK, " 3 " gives 3,
  // "abc" or an empty box gives 1, and "0" gives 0.
  if (dlg.ShowModal() != mrOk) {
    FocusGrid();
    return std::nullopt;
  }
  // A count that is no number is one; any other goes to the grid as it is,
  // which adds nothing for one below 1 or one the sheet has no room for.
  return StrToIntDef(Trim(dlg.GetEdtCount()->GetText()), 1);
}

void TfrmDesign::btnInsertRowClick() {
  const Integer row = KelGrid1->GetRealRow();
  // The new row goes in at the current row, so without one there is no place for it.
  if (row < 0) return;
  KelGrid1->InsertRow(row, 1, true);
  SizeRefresh();
  SetModifiedTrue();
}

void TfrmDesign::btnAppendRowClick() {
  KelGrid1->AppendRow(1, true);
  SizeRefresh();
  // Appending needs no current cell, so the flag is set directly; SetModifiedTrue would do nothing
  // in a grid that has none.
  SetModified(true);
}

void TfrmDesign::btnInsertColClick() {
  const Integer col = KelGrid1->GetRealCol();
  if (col < 0) return;
  KelGrid1->InsertCol(col, 1);
  SizeRefresh();
  SetModifiedTrue();
}

void TfrmDesign::btnAppendColClick() {
  KelGrid1->AppendCol(1, true);
  SizeRefresh();
  SetModified(true);
}

void TfrmDesign::menInsertRowsClick() {
  // The count is asked for first and the current row is read once the dialog has closed. A
  // cancelled dialog and a missing row both leave the grid and the flag alone.
  const std::optional<Integer> n = AskCount(SInsertCountDlgCaption1, SInsertCountDlgLabelCaption1);
  const Integer row = KelGrid1->GetRealRow();
  if (!n || row < 0) return;
  KelGrid1->InsertRow(row, *n, true);
  SizeRefresh();
  SetModifiedTrue();
}

void TfrmDesign::menAddRowsClick() {
  const std::optional<Integer> n = AskCount(SInsertCountDlgCaption2, SInsertCountDlgLabelCaption1);
  if (!n) return;
  KelGrid1->AppendRow(*n, true);
  SizeRefresh();
  SetModifiedTrue();
}

void TfrmDesign::menInsertColsClick() {
  const std::optional<Integer> n = AskCount(SInsertCountDlgCaption3, SInsertCountDlgLabelCaption2);
  const Integer col = KelGrid1->GetRealCol();
  if (!n || col < 0) return;
  KelGrid1->InsertCol(col, *n);
  SizeRefresh();
  SetModifiedTrue();
}

void TfrmDesign::menAddColsClick() {
  // A cancelled dialog ends the command here; AskCount has already returned the focus to the grid.
  const std::optional<Integer> n = AskCount(SInsertCountDlgCaption4, SInsertCountDlgLabelCaption2);
  if (!n) return;
  KelGrid1->AppendCol(*n, true);
  SizeRefresh();
  SetModifiedTrue();
}

void TfrmDesign::btnDelRowClick() {
  // The area is a copy, so the loop bounds stay fixed while rows go. With rows 2 to 4 selected,
  // DeleteRow(2) runs three times and takes the old rows 2, 3 and 4.
  const TCellArea a = KelGrid1->GetSelectionArea();
  if (CmdBlockSelected(a)) {
    const TDesignUpdateBatch batch(*KelGrid1);
    // The rows below move up into the first row's place each time; a
    // grouped grid refuses each one with its own message.
    for (Integer i = a.Row1; i <= a.Row2; ++i) KelGrid1->DeleteRow(a.Row1);
  } else if (KelGrid1->GetRealRow() >= 0) {
    KelGrid1->DeleteRow(KelGrid1->GetRealRow());
  }
  // The batch ended with the branch above, so the page reads the row count after the whole block
  // is done.
  SizeRefresh();
  SetModifiedTrue();
}

void TfrmDesign::btnDelColClick() {
  const TCellArea a = KelGrid1->GetSelectionArea();
  if (CmdBlockSelected(a)) {
    const TDesignUpdateBatch batch(*KelGrid1);
    // Columns close up to the left, so the same index is deleted each time: for columns 1 to 3,
    // DeleteCol(1) runs three times.
    for (Integer i = a.Col1; i <= a.Col2; ++i) KelGrid1->DeleteCol(a.Col1);
  } else if (KelGrid1->GetRealCol() >= 0) {
    KelGrid1->DeleteCol(KelGrid1->GetRealCol());
  }
  SizeRefresh();
  SetModifiedTrue();
}

// ---- merging

void TfrmDesign::btnMergeClick() {
  // A single current cell is not enough to merge; without a block neither the grid nor the flag
  // changes.
  if (!CmdBlockSelected(KelGrid1->GetSelectionArea())) return;
  KelGrid1->MergeSelection();
  SetModified(true);
}

void TfrmDesign::menUnMergeClick() {
  const Integer row = KelGrid1->GetRealRow(), col = KelGrid1->GetRealCol();
  // PeekCell is asked before Cells, so a place that holds no cell ends the command without a
  // change.
  if (row < 0 || col < 0 || !KelGrid1->PeekCell(row, col)) return;
  TCellInfo* cell = KelGrid1->Cells(row, col);
  // The spans are put back to 1 separately. A cell of 2 rows by 3 columns takes both branches, one
  // of 1 by 3 only the second, and a plain cell takes neither and leaves the work unmarked.
  if (cell->GetRows() > 1) {
    cell->SetRows(1);
    SetModified(true);
  }
  if (cell->GetCols() > 1) {
    cell->SetCols(1);
    SetModified(true);
  }
}

// ---- frames

void TfrmDesign::SetFrameFlags(TCellInfo* Cell, const std::array<bool, 4>& Sides, bool On, bool Lines) {
  // Sides runs left, right, top, bottom. A side that is false is left as it is, not cleared, and
  // On is the value written to the chosen ones. With Lines false the grid line flags are not
  // touched at all.
  if (Sides[0]) {
    Cell->SetLeftFrame(On);
    if (Lines) Cell->SetLeftLine(On);
  }
  if (Sides[1]) {
    Cell->SetRightFrame(On);
    if (Lines) Cell->SetRightLine(On);
  }
  if (Sides[2]) {
    Cell->SetTopFrame(On);
    if (Lines) Cell->SetTopLine(On);
  }
  if (Sides[3]) {
    Cell->SetBottomFrame(On);
    if (Lines) Cell->SetBottomLine(On);
  }
}

namespace {

constexpr std::array<bool, 4> kCmdAllSides{true, true, true, true};

}  // namespace

// All frames sets the borders and the grid lines; no frame takes the
// borders off and leaves the grid lines as they are.
void TfrmDesign::btnAllFrameClick() {
  TCellInfo* current = KelGrid1->GetSelCell();
  if (!current) return;
  const TCellArea a = KelGrid1->GetSelectionArea();
  // The current cell is set first and shown on the pages, which completes the command when there
  // is no block. Inside a block the loop may set it again with the same flags, which changes
  // nothing.
  SetFrameFlags(current, kCmdAllSides, true, true);
  CellRefresh();
  SetModified(true);
  if (!CmdBlockSelected(a)) return;
  // The batch lives until the method returns and so covers the whole loop.
  const TDesignUpdateBatch batch(*KelGrid1);
  for (Integer r = a.Row1; r <= a.Row2; ++r)
    for (Integer c = a.Col1; c <= a.Col2; ++c) SetFrameFlags(KelGrid1->Cells(r, c), kCmdAllSides, true, true);
}

void TfrmDesign::btnNoFrameClick() {
  TCellInfo* current = KelGrid1->GetSelCell();
  if (!current) return;
  const TCellArea a = KelGrid1->GetSelectionArea();
  // The first false takes the borders off; the second keeps SetFrameFlags away from the grid
  // lines.
  SetFrameFlags(current, kCmdAllSides, false, false);
  CellRefresh();
  SetModified(true);
  if (!CmdBlockSelected(a)) return;
  const TDesignUpdateBatch batch(*KelGrid1);
  for (Integer r = a.Row1; r <= a.Row2; ++r)
    for (Integer c = a.Col1; c <= a.Col2; ++c) SetFrameFlags(KelGrid1->Cells(r, c), kCmdAllSides, false, false);
}

// The outer frame of a block: each cell gets the sides it has on the
// block's edge (a corner two, a cell of a one-row block three or four).
void TfrmDesign::btnFrameClick() {
  TCellInfo* current = KelGrid1->GetSelCell();
  if (!current) return;
  const TCellArea a = KelGrid1->GetSelectionArea();
  // One cell is its own outer edge, so without a block it gets all four sides.
  if (!CmdBlockSelected(a)) {
    SetFrameFlags(current, kCmdAllSides, true, true);
    CellRefresh();
    SetModified(true);
    return;
  }
  SetModified(true);
  const TDesignUpdateBatch batch(*KelGrid1);
  for (Integer r = a.Row1; r <= a.Row2; ++r)
    for (Integer c = a.Col1; c <= a.Col2; ++c) {
      // For rows 1 to 3 and columns 2 to 4, cell (1,2) gets left and top, cell (2,4) gets right
      // only, and cell (2,3) gets nothing.
      const std::array<bool, 4> sides{c == a.Col1, c == a.Col2, r == a.Row1, r == a.Row2};
      // Cells inside the block are skipped, so they keep the frames they had.
      if (sides[0] || sides[1] || sides[2] || sides[3]) SetFrameFlags(KelGrid1->Cells(r, c), sides, true, true);
    }
}

// ---- pictures and embedded objects

void TfrmDesign::menInsertGraphicClick() { SelGraphic(this); }

void TfrmDesign::menInsertOleClick() {
  const Integer row = KelGrid1->GetRealRow(), col = KelGrid1->GetRealCol();
  // An object is inserted at a cell, so the user is told to select one when there is none.
  if (row < 0 || col < 0) {
    MessageBox(SNeedSelectACell, SErrorCaption, MB_ICONINFORMATION);
    return;
  }
  KelGrid1->InsertOleObject(row, col, String(), true);
  SetModifiedTrue();
}

void TfrmDesign::menDeleteOleClick() {
  const Integer index = KelGrid1->ActivedOleObject2();
  // An index of -1 means there is no object to delete, and the work stays unmarked.
  if (index == -1) return;
  KelGrid1->DeleteOleObject(index);
  SetModified(true);
}

// ---- the format dialog

void TfrmDesign::menCellStyleClick() {
  TfrmEntityStyle dlg(this);
  dlg.SetCell(KelGrid1->GetRealRow(), KelGrid1->GetRealCol(), KelGrid1);
  // Only OK marks the work and fills the pages again; after Cancel the command just returns the
  // focus.
  if (dlg.ShowModal() == mrOk) {
    SetModified(true);
    CellRefresh();
  }
  FocusGrid();
}

void TfrmDesign::menColumnStyleClick() {
  const Integer col = KelGrid1->GetRealCol();
  // The column is checked before the dialog is made, because Columns(col) below needs a real
  // index.
  if (col < 0) {
    MessageBox(SNeedSelectAColumn, SErrorCaption, MB_ICONINFORMATION);
    return;
  }
  TfrmEntityStyle dlg(this);
  dlg.SetColumn(KelGrid1->Columns(col), KelGrid1);
  if (dlg.ShowModal() == mrOk) {
    SetModified(true);
    CellRefresh();
  }
  FocusGrid();
}

}  // namespace kelbox
