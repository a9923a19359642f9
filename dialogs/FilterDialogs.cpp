// The grid's filter menu reaches the filter dialogs through the interface
// the grid declares; this fills each form from the column's record, shows
// it modally and reads it back when the user confirms.
#include <algorithm>
#include <memory>

#include "dialogs/FilterForms.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {

// Runs the column's filter dialogs for the grid through one static object, whose address is
// registered while the program's statics are initialised. Its three methods share one course:
// build the form, copy the caller's values in, show it, and write back only after mrOk, so a
// cancelled dialog leaves the caller's data untouched. Where Preset is false the form keeps the
// defaults its own FormCreate chose. List positions stand for values in both directions, and
// ConditionOf turns a position outside the known conditions, such as -1 for no selection, into
// fcNone.
TFilterCondition ConditionOf(Integer Index) {
  return Index <= fcNone || Index > fcDoesNotContain ? fcNone : static_cast<TFilterCondition>(Index);
}

class TFilterDialogs : public IFilterDialogs {
 public:
  Boolean Top10(TComponent* Owner, TTop10Filter& Filter, Boolean Preset) override {
    auto form = std::make_unique<TfrmFilterTop10>(Owner);
    if (Preset) {
      // Position 0 stands for true in both lists, so on the way back an index of 1 or -1 reads as
      // false.
      form->GetCbbOption()->SetItemIndex(Filter.MaxTop ? 0 : 1);
      form->GetUdValue()->SetPosition(Filter.Value);
      form->GetCbbRange()->SetItemIndex(Filter.Item ? 0 : 1);
    }
    if (form->ShowModal() != mrOk) return false;
    Filter.MaxTop = form->GetCbbOption()->GetItemIndex() == 0;
    Filter.Value = form->GetUdValue()->GetPosition();
    Filter.Item = form->GetCbbRange()->GetItemIndex() == 0;
    return true;
  }

  Boolean Custom(TComponent* Owner, TCustomFilter& Filter, Boolean Preset) override {
    auto form = std::make_unique<TfrmCustomFilter>(Owner);
    if (Preset) {
      // The condition goes in as an index unchanged, which works because FormCreate puts an empty
      // item in front of the named conditions.
      form->GetCbbOption1()->SetItemIndex(Filter.Condition1);
      form->GetCbbOption2()->SetItemIndex(Filter.Condition2);
      form->GetEdtValue1()->SetText(Filter.Value1);
      form->GetEdtValue2()->SetText(Filter.Value2);
      form->GetRdbAnd()->SetChecked(Filter.And2);
      form->GetRdbOR()->SetChecked(!Filter.And2);
      form->GetChbNumber()->SetChecked(Filter.IsNumber);
    }
    if (form->ShowModal() != mrOk) return false;
    Filter.Condition1 = ConditionOf(form->GetCbbOption1()->GetItemIndex());
    Filter.Condition2 = ConditionOf(form->GetCbbOption2()->GetItemIndex());
    Filter.Value1 = form->GetEdtValue1()->GetText();
    Filter.Value2 = form->GetEdtValue2()->GetText();
    Filter.And2 = form->GetRdbAnd()->GetChecked();
    Filter.IsNumber = form->GetChbNumber()->GetChecked();
    return true;
  }

  // Checked runs parallel to Captions; captions beyond its end start unticked.
  Boolean ByText(TComponent* Owner, const std::vector<String>& Captions, std::vector<bool>& Checked) override {
    auto form = std::make_unique<TfrmFilterByText>(Owner);
    TCheckTreeView* tree = form->GetTreeView();
    TTreeNodes* nodes = tree->GetItems();
    nodes->BeginUpdate();
    for (size_t i = 0; i < Captions.size(); ++i) {
      TTreeNode* n = nodes->Add(nullptr, Captions[i]);
      // The form's FUpdating is still true before the dialog is shown, so a mark set here does not
      // spread to other nodes through OnToggleNode.
      tree->SetCheckedState(n, i < Checked.size() && Checked[i]);
    }
    nodes->EndUpdate();
    if (form->ShowModal() != mrOk) return false;
    // Resized to one mark per caption, whatever length came in; entry 0 carries the mark of the
    // "all" node.
    Checked.assign(Captions.size(), false);
    for (Integer i = 0; i < nodes->GetCount() && static_cast<size_t>(i) < Checked.size(); ++i)
      Checked[static_cast<size_t>(i)] = tree->GetChecked(nodes->GetItem(i));
    return true;
  }
};

// Has to stay above Registered: statics of one source file are initialised in the order they are
// defined, and Registered hands out this object's address.
TFilterDialogs TheDialogs;

// An application linked with the dialogs has them without asking.
[[maybe_unused]] const bool Registered = (RegisterFilterDialogs(), true);

}  // namespace

void RegisterFilterDialogs() { SetFilterDialogs(&TheDialogs); }

}  // namespace kelbox
