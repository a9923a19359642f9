// The column page's editor buttons: the bound field, the column's picture,
// its item list, its edit mask and its title's font, each through its
// dialog. A dialog belongs to the designer while it is open and goes when
// the button's work is done, whatever the user chose.
#include <memory>

#include "designer/DesignColumnPage.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/MaskEditForm.h"
#include "dialogs/PictureEditor.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/KelColumn.h"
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
#include "platform/graphics/Graphic.h"
#include "platform/windows/Messages.h"
#include "resources/DesignFormStrings.h"

namespace kelbox {

namespace {

// The names of a data set's fields: those of its field list, or of its
// field definitions while it has no fields (a closed data set).
void ListFieldNames(TDataSet* DataSet, TStrings* Names) {
  if (DataSet->GetFieldCount() > 0) {
    for (Integer i = 0; i < DataSet->GetFieldCount(); ++i)
      if (TField* f = DataSet->GetFields(i)) Names->Add(f->GetFieldName());
    return;
  }
  for (const TFieldDef& d : DataSet->GetFieldDefs()) Names->Add(d.Name);
}

}  // namespace

void TfrmDesign::SelFieldName(TObject*) {
  if (!ColumnPageHasColumn(*this, true)) return;
  TDataSource* source = KelGrid1->GetDataSource();
  TDataSet* data = source ? source->GetDataSet() : nullptr;
  if (!data) return;
  const std::unique_ptr<TfrmFieldNames> dialog = std::make_unique<TfrmFieldNames>(this);
  TStrings* names = dialog->GetListBox1()->GetItems();
  try {
    ListFieldNames(data, names);
  } catch (const Exception&) {
    // A field list that cannot be read offers what was listed.
  }
  if (dialog->ShowModal() != mrOk || dialog->GetListBox1()->GetItemIndex() == -1) return;
  const String name = dialog->GetFieldName();
  SetModifiedTrue();
  KelGrid1->Columns(KelGrid1->GetRealCol())->SetFieldName(name);
  const TFlagGuard writing(Updating);
  frmInspForm->GetColumnInspector()->SetPropValueByName(u"FieldName", Variant(name));
  ColumnNameChange(Variant(name));
  ColumnTitleCaptionChange(Variant(name));
}

void TfrmDesign::SelColumnGraphic(TObject*) {
  if (!ColumnPageHasColumn(*this, true)) return;
  const Integer col = KelGrid1->GetRealCol();
  const std::unique_ptr<TPictureEditor> editor = std::make_unique<TPictureEditor>(this);
  editor->SetPicture(KelGrid1->Columns(col)->GetGraphic());
  if (!editor->Execute()) return;
  SetModifiedTrue();
  TPicture* picture = editor->GetPicture();
  ColumnPageApply(*this, col, true, [picture](TKelColumn& c) { c.SetGraphic(picture); });
}

void TfrmDesign::SelColumnItems(TObject*) {
  if (!ColumnPageHasColumn(*this, true)) return;
  const Integer col = KelGrid1->GetRealCol();
  const std::unique_ptr<TItemEditForm> dialog = std::make_unique<TItemEditForm>(this);
  dialog->SetCaption(SStringsEditor);
  dialog->SetLines(KelGrid1->Columns(col)->GetItems());
  if (dialog->ShowModal() != mrOk) return;
  SetModifiedTrue();
  TKelStrings lines;
  dialog->GetLines(&lines);
  ColumnPageApply(*this, col, true, [&lines](TKelColumn& c) { c.SetItems(lines); });
}

void TfrmDesign::SelColumnMask(TObject*) {
  if (!ColumnPageHasColumn(*this, true)) return;
  // The column read before the dialog opens is the one the mask is for.
  const Integer col = KelGrid1->GetRealCol();
  const std::unique_ptr<TfrmMasks> dialog = std::make_unique<TfrmMasks>(this);
  const String mask = KelGrid1->Columns(col)->GetMask();
  dialog->GetEdtInput()->SetText(mask);
  dialog->GetEdtTest()->SetEditMask(mask);
  if (dialog->ShowModal() != mrOk) return;
  SetModifiedTrue();
  const String text = dialog->GetEdtInput()->GetText();
  {
    const TFlagGuard writing(Updating);
    frmInspForm->GetColumnInspector()->SetPropValueByName(u"Mask", Variant(text));
  }
  ColumnPageApply(*this, col, true, [&text](TKelColumn& c) { c.SetMask(text); });
}

void TfrmDesign::SelColumnTitleFont(TObject*) {
  if (!ColumnPageHasColumn(*this, true)) return;
  const Integer col = KelGrid1->GetRealCol();
  FontDialog->GetFont()->Assign(*KelGrid1->Columns(col)->GetTitle()->GetFont());
  if (FontDialog->Execute()) {
    SetModifiedTrue();
    const TFont* font = FontDialog->GetFont();
    ColumnPageApply(*this, col, true, [font](TKelColumn& c) { c.GetTitle()->SetFont(*font); });
  }
  if (KelGrid1->CanFocus()) KelGrid1->SetFocus();
  KelGrid1->Perform(CM_UIACTIVATE, 0, 0);
}

}  // namespace kelbox
