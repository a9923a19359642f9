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
void TCustomKelGrid::HideEditor() { FEditorMode = false; }
void TCustomKelGrid::RestoreFocus() {}
void TCustomKelGrid::DeleteFormulaCell(TCellInfo*) {}
void TCustomKelGrid::DeleteFormulaCellList(Integer, Integer, const WideString&, Boolean) {}
void TCustomKelGrid::UpdateFormulaFromCell(Integer, Integer) {}
Boolean TCustomKelGrid::CalAutoHeight_Col(Integer) { return false; }
void TCustomKelGrid::UpdateTitlePanelSize() {}
void TCustomKelGrid::UpdatePanel(Integer) {}
void TCustomKelGrid::UpdatePanelRect(Integer, const TRect&) {}
void TCustomKelGrid::UpdateScrollRange() {}
void TCustomKelGrid::GetPages() {}
void TCustomKelGrid::UpdateControlPos() {}
void TCustomKelGrid::ReGroup() {}

// Called by the row and column structure code.
Boolean TCustomKelGrid::DataLinkActive() const { return false; }
Boolean TCustomKelGrid::DataSetRecordCount() const { return false; }
void TCustomKelGrid::SetGroupedFalse() { FGrouped = false; }
void TCustomKelGrid::InternalDataChanged(Integer, Integer) {}
void TCustomKelGrid::ResetFormula(Integer, Integer, Integer, Boolean, Boolean) {}
void TCustomKelGrid::ShowBlob() {}
void TCustomKelGrid::ShowEditor() {}
void TCustomKelGrid::ResetCellFrame(TCellInfo*) {}
void TCustomKelGrid::InternalInvalidateRect(const TRect& R, Boolean Erase) { InvalidateRect(R, Erase); }
Boolean TCustomKelGrid::CalPosition(TScrollBarKind) { return false; }
void TCustomKelGrid::SetPosition(Integer, TScrollBarKind) {}


// Called by the cell text, check-mark and item-index code.
Integer TCustomKelGrid::GetDBNo(Integer, Integer) const { return -1; }
Boolean TCustomKelGrid::EditorOnCell(TEditControlType, Integer, Integer, Boolean) const { return false; }
String TCustomKelGrid::GetEditorText(TEditControlType) const { return String(); }
void TCustomKelGrid::SetEditorText(TEditControlType, const String&) {}
void TCustomKelGrid::SaveRichEditorLines(TStream*) {}
// Until the rich-text engine arrives a rich cell's plain text is its stored text.
String TCustomKelGrid::RichPlainText(const TCellInfo* Cell) { return Cell->FText.Get(); }
void TCustomKelGrid::AddFormulaCell(TCellInfo*) {}
void TCustomKelGrid::AddFormulaCellList(Integer, Integer, const WideString&) {}
// Until display formatting arrives a cell is shown with its text.
String TCustomKelGrid::CellDisplayText(Integer Row, Integer Col) { TCellInfo* c = ErrorRowCol(Row, Col) ? nullptr : FCellList->Get(Row * FCols + Col); return c ? c->GetText() : String(); }
void TCustomKelGrid::InvalidateTopPanel() {}
void TCellInfo::EvaluateFormula() {}
void TCellInfo::SetRichText(const String&) {}

// Called by the update batches, sizes, geometry, lookup and access code.
void TCustomKelGrid::UpdateFormula(Boolean) {}
void TCustomKelGrid::SetRedraw(Boolean On) { FRedrawOn = On; ++FSetRedrawCount; }
void TCustomKelGrid::RestoreSelectionHotRect() {}
void TCustomKelGrid::RestoreSelectionFocusRect() {}
void TCustomKelGrid::DrawSelectionFocusRect() {}
void TCustomKelGrid::EndUpdateOle() {}
void TCustomKelGrid::EndUpdateUserControl() {}
void TCustomKelGrid::EndUpdateChart() {}
void TCustomKelGrid::ClearOleObject() {}
void TCustomKelGrid::ClearChart() {}
TRect TCustomKelGrid::CellEditRect(Integer ARow, Integer ACol) { return GetCellRect(ARow, ACol); }
void TCustomKelGrid::UpdateEditorPos(const TRect&) {}
void TCustomKelGrid::ProcessMessages() {}
// Until the selection code arrives: the current cell's rectangle, empty without one.
TRect TCustomKelGrid::GetSelRect() { return ErrorRowCol(FRow, FCol) ? TRect{} : GetCellRect(FRow, FCol); }
void TCustomKelGrid::InternalUpdate(const TRect&, Boolean) { ++FInvalidateCount; }
void TCustomKelGrid::DrawFocusRect() {}
void TCustomKelGrid::UpdateCell(TCellInfo*, Boolean) { ++FInvalidateCount; }
void TCustomKelGrid::UpdateEmptyCell(Integer, Integer) { ++FInvalidateCount; }
void TCustomKelGrid::DrawSheetEdge(const TPoint&, const TPoint&) {}
TField* TCustomKelGrid::FindDataSetField(const String&) { return nullptr; }
Boolean TCustomKelGrid::DataCellReadOnly(Integer, Integer) const { return false; }

}  // namespace kelbox
