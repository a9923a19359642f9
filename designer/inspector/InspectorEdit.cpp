// In-place editing: the editor's keys, double-click stepping, the colour
// dialog, the editor buttons and the drop-down list of choices.
#include <algorithm>

#include "designer/inspector/Inspector.h"
#include "designer/inspector/InspectorButton.h"
#include "designer/inspector/PopupListBox.h"
#include "designer/inspector/ScopedFlag.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

// ---- TEditex

TEditex::TEditex(TInspector* AOwner) : TEdit(AOwner), FOwner(AOwner) {}

void TEditex::WMKillFocus(TWMKillFocus& Message) {
  TEdit::WMKillFocus(Message);
  // The list never takes the focus: whatever does, the list closes.
  if (FOwner && FOwner->GetListBox() &&
      (!FOwner->GetListBox()->HandleAllocated() || Message.FocusedWnd() != FOwner->GetListBox()->GetHandle()))
    FOwner->HideList();
}

void TEditex::CMCancelMode(TMessage& Message) {
  TEdit::CMCancelMode(Message);
  if (!FOwner) return;
  auto* sender = reinterpret_cast<TControl*>(Message.LParam);
  TPopupListBox* list = FOwner->GetListBox();
  const bool listOpen = list && list->IsOpen();
  // Presses on the editor or in the list keep it open. A press on the drop-down button's panel is
  // also left alone while the list is open: closing it here would make ComboBtnMouseDown find it
  // closed and open it again.
  if (sender != this && sender != list && !(sender == FOwner->GetComboPanel() && listOpen)) FOwner->HideList();
}

void TInspector::MouseWheelDown(TObject*, TShiftState Shift, TPoint MousePos, bool& Handled) {
  EditorWheel(true, Shift, MousePos, Handled);
}

void TInspector::MouseWheelUp(TObject*, TShiftState Shift, TPoint MousePos, bool& Handled) {
  EditorWheel(false, Shift, MousePos, Handled);
}

void TInspector::EditorWheel(bool Down, TShiftState Shift, TPoint MousePos, bool& Handled) {
  TPopupListBox* list = GetListBox();
  if (list && list->IsOpen()) {
    list->Perform(WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
    Handled = true;
    return;
  }
  // Handled, or the notch would go on to this control and scroll it again.
  Handled = Down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
}

// ---- keys and presses in the editor

void TInspector::Edit1KeyDown(Word& Key, TShiftState) {
  if (HideProperties) return;
  switch (Key) {
    case VK_ESCAPE:
      // The typing is undone: the row's own text comes back.
      if (TProp* p = CurItem()) Edit1->SetText(p->GetText());
      Edit1->SelectAll();
      // With the flag cleared, a following Enter does not commit the restored text as if it had
      // been typed.
      Edit1->SetModified(false);
      break;
    case VK_UP:
      if (FItemIndex > 0) SetItemIndex(FItemIndex - 1);
      // Cleared on the first row too, so the edit control does not also move its caret.
      Key = 0;
      break;
    case VK_DOWN:
      if (FItemIndex >= 0 && FItemIndex < GetCount() - 1) SetItemIndex(FItemIndex + 1);
      Key = 0;
      break;
    default: break;
  }
}

// On a row with dtHasEditor, Enter runs the editor event and commits nothing here. Other rows
// commit only a modified text, so Enter on an untouched value raises no OnModify.
void TInspector::Edit1KeyPress(Char& Key) {
  if (Key != u'\r') return;
  TProp* p = CurItem();
  if (p && p->GetDataType().Contains(dtHasEditor)) {
    EditBtnClick();
  } else if (p && Edit1->GetModified()) {
    SetItemValue(Edit1->GetText());
    Edit1->SetModified(false);
  }
  Edit1->SelectAll();
  // A single-line edit control would beep at an Enter that reached it.
  Key = 0;
}

void TInspector::Edit1MouseDown() {
  // A press on the editor soon after the press that made the row current
  // is the second half of a double-click on the row.
  if (GetTickCount() - FTickCount < GetDoubleClickTime()) Edit1DblClick();
}

void TInspector::OnEdit1Exit() { Deactivate(); }

// SetValue turns the typed value into the row's display text, and that text, not Value, goes to
// the editor and through SetItemValue to OnModify. The modified flag is cleared last so that the
// same text is not taken for a pending edit.
void TInspector::CommitStep(const Variant& Value) {
  TProp* p = CurItem();
  if (!p) return;
  p->SetValue(Value);
  Edit1->SetText(p->GetText());
  SetItemValue(p->GetText());
  Edit1->SetModified(false);
  Edit1->SelectAll();
}

// The first matching kind wins: a row with both dtEnum and dtHasEditor runs its editor event and
// does not step. String and number rows without an editor do nothing.
void TInspector::Edit1DblClick() {
  TProp* p = CurItem();
  if (!p || HideProperties) return;
  const TDataTypes t = p->GetDataType();
  if (t.Contains(dtHasEditor)) {
    EditBtnClick();
  } else if (t.Contains(dtColor)) {
    TKelColorDialog dialog(this);
    // A text that is no colour makes GetValue raise; the dialog then starts from black instead of
    // failing to open.
    try {
      dialog.SetColor(static_cast<TColor>(p->GetValue().AsInteger()));
    } catch (const std::exception&) {
      dialog.SetColor(clBlack);
    }
    if (dialog.Execute()) CommitStep(Variant(static_cast<Integer>(dialog.GetColor())));
  } else if (t.Contains(dtBoolean)) {
    CommitStep(Variant(!p->GetValue().AsBoolean()));
  } else if (t.Contains(dtEnum)) {
    if (p->IsEnumNull()) {
      TStringList* choices = p->GetEnum();
      const Integer n = choices ? choices->Count() : 0;
      if (n == 0) return;
      // A text that matches no choice leaves -1, so the step lands on choice 0. With three
      // choices, the last one (2) wraps to (2 + 1) % 3 = 0.
      Integer at = -1;
      for (Integer i = 0; i < n && at < 0; ++i)
        if (SameText(choices->GetStrings(i), p->GetText())) at = i;
      CommitStep(Variant(choices->GetStrings((at + 1) % n)));
    } else {
      // Here the typed values are compared, not the texts. The array is not empty in this branch,
      // so the modulo never divides by zero, and a text that does not convert steps to the first
      // value.
      const TEnumValues& values = p->GetEnumValues();
      Integer at = -1;
      try {
        const Variant v = p->GetValue();
        for (size_t i = 0; i < values.size() && at < 0; ++i)
          if (values[i] == v) at = static_cast<Integer>(i);
      } catch (const std::exception&) {
        at = -1;
      }
      CommitStep(values[static_cast<size_t>((at + 1) % static_cast<Integer>(values.size()))]);
    }
  }
}

void TInspector::EditBtnClick() {
  if (HideProperties) return;
  TProp* p = CurItem();
  if (p && p->GetEditor()) p->GetEditor()(CurObject);
  Edit1->SelectAll();
}

// ---- the drop-down list

void TInspector::HideList() {
  if (LB1) LB1->Conceal();
}

void TInspector::ComboBtnMouseDown() {
  if (LB1->IsOpen()) HideList();
  else ComboBtnClick();
}

void TInspector::ComboBtnClick() {
  // Moving the focus and refilling the list happen under this flag, which keeps Deactivate and
  // painting at rest meanwhile.
  TScopedFlag busy(BusyFlag, true);
  LB1->SetColorList(false);
  if (LB1->IsOpen()) {
    HideList();
    if (Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  // The one list serves every row, and only the enumeration branch below sets these links again,
  // so a boolean or colour row must not inherit those of the row before.
  LB1->SetPropName(String());
  LB1->SetPropObj(nullptr);
  LB1->SetPropInspector(nullptr);
  if (Edit1->GetVisible() && Edit1->CanFocus()) Edit1->SetFocus();
  TStrings* items = LB1->GetItems();
  items->Clear();
  LB1->SetItemHeight(13);
  TProp* p = CurItem();
  if (!p) return;
  const String key = Trim(FItems->GetStrings(FItemIndex));
  Integer itemHeight = 13, itemWidth = 0;
  if (FOnEnumItemHeightWidth) FOnEnumItemHeightWidth(this, key, itemHeight, itemWidth);
  const TDataTypes t = p->GetDataType();
  if (t.Contains(dtBoolean)) {
    items->Add(u"False");
    items->Add(u"True");
  } else if (t.Contains(dtColor)) {
    for (const TInspectorColor& c : InspectorColors()) items->Add(c.Name);
    LB1->SetColorList(true);
    // Replaces whatever height the handler gave; a width it added still counts below.
    itemHeight = 18;
  } else if (t.Contains(dtEnum)) {
    if (p->GetEnum()) items->AddStrings(p->GetEnum());
    LB1->SetPropName(key);
    LB1->SetPropObj(p);
    LB1->SetPropInspector(this);
  }
  LB1->SetItemHeight(std::max<Integer>(1, itemHeight));
  const Integer count = items->Count();
  if (count == 0) return;
  // The match is exact, case included. A text that is not in the list, such as a "$" colour
  // number, leaves nothing selected.
  Integer selected = -1;
  for (Integer i = 0; i < count && selected < 0; ++i)
    if (items->GetStrings(i) == p->GetText()) selected = i;
  LB1->SetItemIndex(selected);
  TCanvas* c = GetCanvas();
  c->SetFont(*GetFont());
  Integer width = 0;
  for (Integer i = 0; i < count; ++i) width = std::max<Integer>(width, c->TextWidth(items->GetStrings(i)));
  width += 8;
  Integer rows = count;
  // At most eight rows show at once, and a longer list gets 16 pixels more width. The 42 colours
  // at height 18 give (18 + 1) * 8 + 2 = 154 pixels; two booleans at height 13 give 30.
  if (count > 8) {
    rows = 8;
    width += 16;
  }
  width += itemWidth;
  const Integer height = (itemHeight + 1) * rows + 2;
  const Integer top = Edit1->ClientToScreen(TPoint{0, Edit1->GetHeight()}).Y;
  const Integer cw = GetClientWidth();
  Integer left = 0, w = width;
  // If the value column is wider than the list needs, the list fills it: client width 200,
  // splitter 80 and width 60 give left 81 and w 121. Otherwise it keeps its width and grows
  // leftwards over the names: width 150 gives left 52.
  if (cw - w1 > width) {
    w = cw - w1 + 1;
    left = w1 + 1;
  } else {
    left = cw - width + 2;
  }
  left = std::max<Integer>(0, ClientToScreen(TPoint{left, 0}).X);
  // Scrolls just far enough to show the selected item as the last visible row: item 20 with eight
  // rows gives top 13. No selection, or one among the first eight, stays at 0.
  LB1->SetTopIndex(std::max<Integer>(0, selected - rows + 1));
  LB1->Popup(Bounds(left, top, w, height));
}

// The list is closed and the focus is back in the editor before SetItemValue raises OnModify, so
// the handler runs with the list already gone. The choice's text is committed even on rows with a
// value array; conversion waits until the value is read.
void TInspector::LB1Click() {
  const Integer i = LB1->GetItemIndex();
  if (i < 0 || i >= LB1->GetCount()) return;
  const String text = LB1->GetItems()->GetStrings(i);
  Edit1->SetText(text);
  HideList();
  if (Edit1->GetVisible() && Edit1->CanFocus()) Edit1->SetFocus();
  SetItemValue(text);
}

}  // namespace kelbox
