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
void TCustomKelGrid::CalViewRegion() {}
void TCustomKelGrid::GetPages() {}
void TCustomKelGrid::UpdateControlPos() {}
void TCustomKelGrid::ReGroup() {}

}  // namespace kelbox
