// The filter dialogs' forms: their controls, captions and lists.
#include "dialogs/FilterForms.h"

#include "dialogs/FilterText.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Places a new control of the form.
template <class T>
T* Put(TForm* Form, Integer Left, Integer Top, Integer Width, Integer Height, const String& Caption = String()) {
  // The form is both owner, which frees the control, and parent, which the bounds are relative to.
  auto* c = new T(Form);
  c->SetParent(Form);
  c->SetBounds(Left, Top, Width, Height);
  if (!Caption.empty()) c->SetCaption(Caption);
  return c;
}

void SetDialogFont(TForm* Form, const String& Name, const String& Size) {
  TFont* f = Form->GetFont();
  f->SetName(Name);
  f->SetSize(StrToIntDef(Size, 8));
  f->SetCharset(Name == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
}

// The modal results are what ends ShowModal; TFilterDialogs reads the controls back for mrOk
// alone.
void SetButtons(TButton* OK, TButton* Cancel) {
  OK->SetCaption(SOK);
  OK->SetDefault(true);
  OK->SetModalResult(mrOk);
  Cancel->SetCaption(SCancel);
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
}

void StartDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight) {
  Form->SetBorderStyle(bsDialog);
  Form->SetPosition(poScreenCenter);
  Form->SetBounds(0, 0, ClientWidth, ClientHeight);
}

}  // namespace

// ---- top 10

TfrmFilterTop10::TfrmFilterTop10(TComponent* AOwner) : TForm(AOwner) {
  // Positions are in pixels inside the form. The up-down starts at 184, the right edge of the edit
  // (120 + 64), so the two look like one control. FormCreate comes last because it fills the
  // controls made here.
  StartDialog(this, 330, 118);
  Label1 = Put<TLabel>(this, 8, 6, 60, 16);
  Bevel1 = Put<TBevel>(this, 8, 24, 314, 48);
  cbbOption = Put<TComboBox>(this, 16, 36, 96, 22);
  edtValue = Put<TEdit>(this, 120, 36, 64, 22);
  udValue = Put<TUpDown>(this, 184, 36, 16, 22);
  cbbRange = Put<TComboBox>(this, 208, 36, 104, 22);
  btnOK = Put<TButton>(this, 160, 84, 75, 25);
  btnCancel = Put<TButton>(this, 246, 84, 75, 25);
  // Ties the up-down to the edit, so that the number shown there and the position the caller reads
  // belong together.
  udValue->SetAssociate(edtValue);
  FormCreate();
}

void TfrmFilterTop10::FormCreate() {
  SetCaption(STop10FilterDlgCaption);
  Label1->SetCaption(STop10FilterShowCaption);
  // The item order carries meaning: TFilterDialogs reads item 0 of cbbOption as MaxTop and item 0
  // of cbbRange as Item. Note that the text named Ranges fills cbbOption and the one named Options
  // fills cbbRange.
  SplitText(STop10FilterRanges, u";", cbbOption->GetItems());
  cbbOption->SetItemIndex(0);
  SplitText(STop10FilterOptions, u";", cbbRange->GetItems());
  cbbRange->SetItemIndex(0);
  // The value offered when the caller presets nothing.
  udValue->SetPosition(10);
  SetDialogFont(this, STop10FilterFontName, STop10FilterFontSize);
  SetButtons(btnOK, btnCancel);
}

// ---- custom filter

TfrmCustomFilter::TfrmCustomFilter(TComponent* AOwner) : TForm(AOwner) {
  StartDialog(this, 380, 178);
  lblShowRows = Put<TLabel>(this, 8, 6, 120, 16);
  Bevel1 = Put<TBevel>(this, 8, 24, 364, 112);
  cbbOption1 = Put<TComboBox>(this, 16, 34, 140, 22);
  edtValue1 = Put<TEdit>(this, 164, 34, 200, 22);
  rdbAnd = Put<TRadioButton>(this, 40, 64, 80, 20);
  rdbOR = Put<TRadioButton>(this, 128, 64, 80, 20);
  cbbOption2 = Put<TComboBox>(this, 16, 92, 140, 22);
  edtValue2 = Put<TEdit>(this, 164, 92, 200, 22);
  chbNumber = Put<TCheckBox>(this, 8, 146, 130, 20);
  btnOK = Put<TButton>(this, 210, 144, 75, 25);
  btnCancel = Put<TButton>(this, 296, 144, 75, 25);
  FormCreate();
}

void TfrmCustomFilter::FormCreate() {
  for (TComboBox* c : {cbbOption1, cbbOption2}) {
    // SplitText clears the list first, so the empty item can only be inserted afterwards. A text
    // "a;b" ends as "", "a", "b", which puts "a" at index 1; the parts must therefore follow the
    // order of TFilterCondition.
    SplitText(SCustomFilterCondition, u";", c->GetItems());
    // An empty first item: the item index is the condition's ordinal.
    c->GetItems()->Insert(0, String());
  }
  SetCaption(SCustomFilterDlgCaption);
  lblShowRows->SetCaption(SCustomFilterShowCaption);
  chbNumber->SetCaption(SCustomFilterNumber);
  rdbAnd->SetCaption(SCustomFilterAnd);
  rdbOR->SetCaption(SCustomFilterOr);
  // Selected after the lists are filled; the empty item means no condition, so an untouched form
  // reads back as fcNone twice.
  cbbOption1->SetItemIndex(0);
  cbbOption2->SetItemIndex(0);
  rdbAnd->SetChecked(true);
  SetDialogFont(this, SCustomFilterFontName, SCustomFilterFontSize);
  SetButtons(btnOK, btnCancel);
}

// ---- by text

TfrmFilterByText::TfrmFilterByText(TComponent* AOwner) : TForm(AOwner) {
  // The tree does not exist until FormCreate has run; the caller then adds its nodes between
  // construction and ShowModal.
  StartDialog(this, 321, 338);
  btnOK = Put<TButton>(this, 152, 305, 75, 25);
  btnCancel = Put<TButton>(this, 238, 305, 75, 25);
  SetButtons(btnOK, btnCancel);
  SetCaption(SFilterByTextCaption);
  SetOnShow([this](TObject*) { FormShow(); });
  FormCreate();
}

void TfrmFilterByText::FormCreate() {
  // Stays true until FormShow, so the marks the caller sets while filling the tree are left
  // exactly as given.
  FUpdating = true;
  FTreeView = new TCheckTreeView(this);
  FTreeView->SetParent(this);
  FTreeView->SetBounds(8, 8, 305, 289);
  FTreeView->SetOnToggleNode([this](TObject* Sender, TCheckTreeNode* Node) { OnToggleNode(Sender, Node); });
}

// Runs on show, after the caller's filling, and from then on lets OnToggleNode react to the user.
void TfrmFilterByText::FormShow() {
  FUpdating = false;
  // The marks are drawn once the caller has filled the nodes.
  FTreeView->Loaded();
}

// Keeps node 0 in step with the rest. With nodes 0 to 3 and nodes 1 and 3 ticked, ticking node 2
// ticks node 0 as well; unticking any of them clears node 0 again.
void TfrmFilterByText::OnToggleNode(TObject*, TCheckTreeNode* Node) {
  if (FUpdating || !Node) return;
  // The SetChecked calls below may report toggles of their own; the flag makes those nested calls
  // return at once, otherwise a change to node 0 would spread back over the other nodes.
  FUpdating = true;
  TTreeNodes* nodes = FTreeView->GetItems();
  const Integer count = nodes->GetCount();
  if (Node->GetAbsoluteIndex() == 0) {
    const bool all = FTreeView->GetChecked(Node);
    // Copies the state of node 0 either way, so unticking it clears every other node.
    for (Integer i = 1; i < count; ++i) FTreeView->SetChecked(nodes->GetItem(i), all);
  } else if (count > 0) {
    bool all = true;
    // Starts at 1, since node 0 is the result and not part of the test, and stops at the first
    // unticked node.
    for (Integer i = 1; i < count && all; ++i) all = FTreeView->GetChecked(nodes->GetItem(i));
    FTreeView->SetChecked(nodes->GetItem(0), all);
  }
  FUpdating = false;
}

}  // namespace kelbox
