// Members of the grid that belong to later layers (data binding, formulas,
// editors, header strips, scrolling, printing, grouping). The cell model
// calls them; until their own code arrives they do nothing or answer "no".
#include "grid/core/KelGrid.h"

namespace kelbox {

TField* TCustomKelGrid::MasterDBField(Integer, Integer) const { return nullptr; }
Boolean TCustomKelGrid::IsBodyDBCell(Integer, Integer) const { return false; }
Boolean TCustomKelGrid::Expanded(Integer) const { return false; }
Integer TCustomKelGrid::MessageBox(const String&, const String&, Integer) { return 0; }
void TCustomKelGrid::HideCustomCopyPanel() {}
void TCustomKelGrid::DeleteFormulaCell(TCellInfo*) {}
void TCustomKelGrid::DeleteFormulaCellList(Integer, Integer, const WideString&, Boolean) {}
void TCustomKelGrid::UpdateFormulaFromCell(Integer, Integer) {}
void TCustomKelGrid::GetPages() {}
void TCustomKelGrid::UpdateControlPos() {}
void TCustomKelGrid::ReGroup() {}
void TCustomKelGrid::BackGroundChange(TObject*) {}

// Called by the row and column structure code.
Boolean TCustomKelGrid::DataLinkActive() const { return false; }
Boolean TCustomKelGrid::DataSetRecordCount() const { return false; }
void TCustomKelGrid::SetGroupedFalse() { FGrouped = false; }
void TCustomKelGrid::InternalDataChanged(Integer, Integer) {}
void TCustomKelGrid::ResetFormula(Integer, Integer, Integer, Boolean, Boolean) {}
void TCustomKelGrid::ShowBlob() {}

// Called by the cell text, check-mark and item-index code.
Integer TCustomKelGrid::GetDBNo(Integer, Integer) const { return -1; }
void TCustomKelGrid::SaveRichEditorLines(TStream*) {}
// Until the rich-text engine arrives a rich cell's plain text is its stored text.
String TCustomKelGrid::RichPlainText(const TCellInfo* Cell) { return Cell->FText.Get(); }
void TCustomKelGrid::AddFormulaCell(TCellInfo*) {}
void TCustomKelGrid::AddFormulaCellList(Integer, Integer, const WideString&) {}
void TCellInfo::EvaluateFormula() {}
void TCellInfo::SetRichText(const String&) {}

// Called by the update batches, sizes, geometry, lookup and access code.
void TCustomKelGrid::UpdateFormula(Boolean) {}
void TCustomKelGrid::EndUpdateOle() {}
void TCustomKelGrid::EndUpdateUserControl() {}
void TCustomKelGrid::EndUpdateChart() {}
void TCustomKelGrid::ClearOleObject() {}
void TCustomKelGrid::ClearChart() {}
void TCustomKelGrid::DrawSheetEdge(const TPoint&, const TPoint&) {}
TField* TCustomKelGrid::FindDataSetField(const String&) { return nullptr; }
Boolean TCustomKelGrid::DataCellReadOnly(Integer, Integer) const { return false; }

// Called by the paint loop and the painting of cells without a cell object.
WideString TCustomKelGrid::GetCellText(Integer ARow, Integer ACol) { TCellInfo* c = ErrorRowCol(ARow, ACol) ? nullptr : FCellList->Get(ARow * FCols + ACol); return c ? c->GetText() : WideString(); }  // placeholder until built
TAlignment TCustomKelGrid::GetCellAlignment(Integer ARow, Integer ACol) { return GetDefaultAlignment(ARow, ACol); }
void TCustomKelGrid::DrawPagesLine(TCanvas*) {}
TGraphic* TCustomKelGrid::BackGroundGraphic() { return nullptr; }
void TCustomKelGrid::CopyBackGround(TCanvas*, const TRect&, Boolean) {}
void TCustomKelGrid::PaintButton(TCanvas*, const TRect&, TEditStyle, Boolean) {}
void TCustomKelGrid::PaintSpinButton(TCanvas*, const TRect&, Boolean, Boolean) {}

// Called by the cell painting code.
void TCustomKelGrid::ShowCellFormatDialog(Integer, Integer, TKelColumn*) {}  // placeholder until built

// Called by the row auto height code.
TObject* TCustomKelGrid::GetRichEdt(TObjList*, Integer) { return nullptr; }  // placeholder until built
void TCustomKelGrid::AssignToRich(Integer, Integer, TObject*) {}  // placeholder until built
Integer TCustomKelGrid::GetRTFHeight(TObject*) { return FDefaultRowHeight; }  // placeholder until built

// Called by the cell graphic painters.
void TCustomKelGrid::SetImages(TCustomImageList* Value) { FImages = Value; Invalidate(); }  // placeholder until built
std::unique_ptr<TGraphic> TCustomKelGrid::GetDBCellGraphic(Integer, Integer) { return nullptr; }  // placeholder until built

// Called by the scrolling, window-procedure and focus-drawing code.
void TCustomKelGrid::PopupFillOptionsMenu() {}  // placeholder until built
void TCustomKelGrid::DoDropDownKeys(Word&, TShiftState) {}  // placeholder until built
void TCustomKelGrid::DoPopupListKeyUp(Word&, TShiftState) {}  // placeholder until built
HWND TCustomKelGrid::ActiveListWindow() { return nullptr; }   // placeholder until built
void TCustomKelGrid::AutoWidthColumn(Integer) {}  // placeholder until built
void TCustomKelGrid::ClickGroupHeader() {}  // placeholder until built

// Called by the key table (clipboard, find dialog, typing into a cell).
void TCustomKelGrid::CopyToClipBoard() {}                    // placeholder until built
void TCustomKelGrid::CutToClipBoard() {}                     // placeholder until built
void TCustomKelGrid::PasteFromClipBoard(Boolean) {}          // placeholder until built
void TCustomKelGrid::ShowFindDialog() {}                     // placeholder until built

// Called by the column header strip on a title click.
void SortByTitleClick(TCustomKelGrid&, Integer, Boolean) {}  // placeholder until built: Grid.Sort(ACol, ASC)

}  // namespace kelbox
