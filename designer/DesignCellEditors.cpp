// The editor buttons of the designer's cell page: the font, the picture,
// the item list, the edit mask and the bound field of the current cell,
// each through its dialog. What a dialog starts from is read without
// making a cell object, so a cancelled dialog leaves the grid as it was; an
// accepted one goes to the current cell and then to every cell of the
// selected block, in one update batch.
#include <functional>
#include <memory>

#include "designer/DesignCellValues.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/MaskEditForm.h"
#include "dialogs/PictureEditor.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/graphics/Picture.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// True when the grid has a current cell; otherwise says so.
bool CellEditorHasCell(TfrmDesign& D) {
  TKelGrid* g = D.GetKelGrid1();
  if (g->GetRealRow() >= 0 && g->GetRealCol() >= 0) return true;
  D.MessageBox(SNeedSelectACell, SErrorCaption, MB_ICONINFORMATION);
  return false;
}

// Applies to the current cell and then to every cell of the selected block
// (rows outer, columns inner), inside one update batch when there is a
// block. AfterCurrent runs right after the current cell took the value.
void CellEditorApply(TKelGrid& G, const std::function<void(TCellInfo&)>& Apply,
                     const std::function<void(TCellInfo&)>& AfterCurrent = nullptr) {
  const TCellArea area = G.GetSelectionArea();
  const bool block = area.Row1 >= 0;
  if (block) G.BeginUpdate();
  struct TEnd {
    TKelGrid& G;
    bool Open;
    ~TEnd() {
      if (Open) G.EndUpdate();
    }
  } end{G, block};
  if (TCellInfo* current = G.GetSelCell()) {
    Apply(*current);
    if (AfterCurrent) AfterCurrent(*current);
  }
  if (!block) return;
  for (Integer r = area.Row1; r <= area.Row2; ++r)
    for (Integer c = area.Col1; c <= area.Col2; ++c)
      if (TCellInfo* cell = G.Cells(r, c)) Apply(*cell);
}

}  // namespace

void TfrmDesign::SelFont(TObject*) {
  if (!CellEditorHasCell(*this)) return;
  TKelGrid* g = KelGrid1;
  {
    const TCellPageCell shown(*g, g->GetRealRow(), g->GetRealCol());
    FontDialog->SetFont(*shown.Get()->GetFont());
  }
  if (FontDialog->Execute()) {
    SetModifiedTrue();
    TFont chosen;
    chosen.Assign(*FontDialog->GetFont());
    CellEditorApply(
        *g, [&](TCellInfo& Cell) { Cell.SetFont(chosen); }, [this](TCellInfo& Cell) { UpdateToolBarControl(&Cell); });
  }
  FocusGrid();
}

void TfrmDesign::SelGraphic(TObject*) {
  if (!CellEditorHasCell(*this)) return;
  TKelGrid* g = KelGrid1;
  const std::unique_ptr<TPictureEditor> editor = std::make_unique<TPictureEditor>(this);
  {
    const TCellPageCell shown(*g, g->GetRealRow(), g->GetRealCol());
    editor->SetPicture(shown.Get()->GetGraphic());
  }
  if (!editor->Execute()) return;
  SetModifiedTrue();
  TPicture* chosen = editor->GetPicture();
  CellEditorApply(*g, [chosen](TCellInfo& Cell) { Cell.SetGraphic(chosen); });
}

void TfrmDesign::SelItems(TObject*) {
  if (!CellEditorHasCell(*this)) return;
  TKelGrid* g = KelGrid1;
  const std::unique_ptr<TItemEditForm> form = std::make_unique<TItemEditForm>(this);
  form->SetCaption(SStringsEditor);
  {
    const TCellPageCell shown(*g, g->GetRealRow(), g->GetRealCol());
    form->SetLines(shown.Get()->GetItems());
  }
  if (form->ShowModal() != mrOk) return;
  SetModifiedTrue();
  TKelStrings chosen;
  form->GetLines(&chosen);
  CellEditorApply(*g, [&chosen](TCellInfo& Cell) { Cell.SetItems(chosen); });
}

void TfrmDesign::SelMask(TObject*) {
  if (!CellEditorHasCell(*this)) return;
  TKelGrid* g = KelGrid1;
  const std::unique_ptr<TfrmMasks> form = std::make_unique<TfrmMasks>(this);
  String mask;
  {
    const TCellPageCell shown(*g, g->GetRealRow(), g->GetRealCol());
    mask = shown.Get()->GetMask();
  }
  form->GetEdtInput()->SetText(mask);
  form->GetEdtTest()->SetEditMask(mask);
  if (form->ShowModal() != mrOk) return;
  SetModifiedTrue();
  const String chosen = form->GetEdtInput()->GetText();
  {
    const TFlagGuard writing(Updating);
    frmInspForm->GetCellInspector()->SetPropValueByName(u"Mask", chosen);
  }
  CellEditorApply(*g, [&chosen](TCellInfo& Cell) { Cell.SetMask(chosen); });
}

void TfrmDesign::SelCellFieldName(TObject*) {
  if (!CellEditorHasCell(*this)) return;
  TKelGrid* g = KelGrid1;
  TDataSource* source = g->GetMasterDataSource();
  TDataSet* data = source ? source->GetDataSet() : nullptr;
  if (!data) return;
  const std::unique_ptr<TfrmFieldNames> form = std::make_unique<TfrmFieldNames>(this);
  TStrings* names = form->GetListBox1()->GetItems();
  try {
    // The fields of an open dataset; a closed one names its stored columns.
    if (data->GetFieldCount() > 0) {
      for (Integer i = 0; i < data->GetFieldCount(); ++i) names->Add(data->GetFields(i)->GetFieldName());
    } else {
      for (const TFieldDef& d : data->GetFieldDefs()) names->Add(d.Name);
    }
  } catch (const std::exception&) {
    // A dataset that cannot list its fields offers what it listed.
  }
  if (form->ShowModal() != mrOk) return;
  const Integer chosen = form->GetListBox1()->GetItemIndex();
  if (chosen < 0 || chosen >= names->GetCount()) return;
  const String name = names->GetStrings(chosen);
  SetModifiedTrue();
  // The position itself, also inside a merged block: a covered cell keeps a
  // field of its own.
  if (TCellInfo* cell = g->Cells(g->GetRealRow(), g->GetRealCol())) cell->SetFieldName(name);
  const TFlagGuard writing(Updating);
  frmInspForm->GetCellInspector()->SetPropValueByName(u"FieldName", name);
}

}  // namespace kelbox
