// The drop-down editor: its button (painted over the right edge of the
// window, beside the text), the pick list and calendar it drops down, the
// keys and clicks that open and close them, and the commit of a value
// chosen in them.
#include <QWidget>
#include <algorithm>

#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PopupList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"

namespace kelbox {

TKelStrings* CellPickItems(TCustomKelGrid& Grid, TCellInfo* Cell);

TInplaceEditorList::TInplaceEditorList(TComponent* AOwner) : TInplaceEditor(AOwner) {
  FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
}

TPopupEditListbox* TInplaceEditorList::GetPickList() {
  if (!FPickList) {
    FPickList = new TPopupEditListbox(this);
    FPickList->SetVisible(false);
    FPickList->SetCell(FGrid, this, FRow, FCol);
    FPickList->SetIntegralHeight(true);
    FPickList->SetItemHeight(11);
    FMonthCalendar = new TPopupMonthCalendar(this);
    FMonthCalendar->SetVisible(false);
    FMonthCalendar->SetAutoSize(true);
  }
  return FPickList;
}

void TInplaceEditorList::UpdateContents() {
  FActiveList = nullptr;
  FPickListLoaded = false;
  if (FGrid && !FGrid->ErrorRowCol(FRow, FCol)) {
    TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
    TKelStrings* items = CellPickItems(*FGrid, cell);
    const Boolean hasItems = items && items->GetCount() > 0;
    FUseDataList = false;
    FEditStyle = FGrid->GetEditStyle(FCol, FRow);
    const TCellType type = cell->GetCellType();
    // A combo cell with nothing to pick hands the choice to the host.
    if (CellKind(type).Choice == TCellChoice::Text && !hasItems && !FUseDataList) FEditStyle = esEllipsis;
    GetPickList()->SetCell(FGrid, this, FRow, FCol);
    FMonthCalendar->SetCell(FGrid, FRow, FCol);
    if (LoadLookupList()) {
      FActiveList = FPickList;
    } else if (CellKind(type).Choice == TCellChoice::Text && hasItems) {
      FPickList->GetItems()->Assign(items);
      FGrid->ApplyComboItemEvents(FPickList, cell->GetComboItemHeight());
      FActiveList = FPickList;
    } else if (CellKind(type).DateText) {
      FActiveList = FMonthCalendar;
    }
  }
  TInplaceEditor::UpdateContents();
  BoundsChanged();
}

TRect TInplaceEditorList::ButtonRect() {
  if (RightToLeft()) return TRect{0, 0, FButtonWidth, GetHeight()};
  return TRect{GetWidth() - FButtonWidth + 1, 0, GetWidth(), GetHeight()};
}

Boolean TInplaceEditorList::RightToLeft() const { return FGrid && FGrid->UseRightToLeftAlignment(); }

void TInplaceEditorList::FitEditWidget(Integer ButtonRoom) {
  if (QWidget* w = GetEditWidget(); w && HandleAllocated()) {
    TRect client;
    ::kelbox::GetClientRect(GetHandle(), &client);
    // The text takes the side away from the button, which stands on the
    // left when the grid is laid out right to left.
    const Integer room = std::min(std::max(0, ButtonRoom), client.Width());
    w->setGeometry(RightToLeft() ? room : 0, 0, client.Width() - room, client.Height());
  }
}

void TInplaceEditorList::BoundsChanged() {
  TInplaceEditor::BoundsChanged();
  FitEditWidget(FEditStyle == esSimple ? 0 : FButtonWidth);
  if (FListVisible && FActiveList) {
    // An open list moves with the editor.
    const TPoint o = ClientToScreen(TPoint{0, 0});
    const TPoint at = PlacePopup(TRect{o.X, o.Y, o.X + GetWidth(), o.Y + GetHeight()}, FActiveList->GetWidth(),
                                 FActiveList->GetHeight());
    FActiveList->SetBounds(at.X, at.Y, FActiveList->GetWidth(), FActiveList->GetHeight());
  }
}

void TInplaceEditorList::WndProc(TMessage& Message) {
  TInplaceEditor::WndProc(Message);
  // The text widget is laid over the whole window again when it is sized.
  if (Message.Msg == WM_SIZE) FitEditWidget(FEditStyle == esSimple ? 0 : FButtonWidth);
  // A character the editor took also reaches an open list, which searches
  // by the editor's text as it now stands; one the editor refused (the
  // cell takes no typing) has searched the list through KeyPress already.
  if (Message.Msg == WM_CHAR && Message.WParam != 0 && FEditStyle == esPickList && FListVisible && FActiveList &&
      FActiveList->HandleAllocated())
    SendMessage(FActiveList->GetHandle(), WM_CHAR, Message.WParam, Message.LParam);
}

void TInplaceEditorList::WMPaint(TWMPaint& Message) {
  TInplaceEditor::WMPaint(Message);
  PaintButtonArea();
}

void TInplaceEditorList::PaintButtonArea() {
  if (FEditStyle == esSimple || !FGrid || !HandleAllocated()) return;
  HDC dc = GetDC(GetHandle());
  if (!dc) return;
  TCanvas canvas;
  canvas.SetHandle(dc);
  // The grid paints the same button in cells; its rectangle for a cell
  // starts one pixel lower than the editor's.
  FGrid->PaintButton(&canvas, TRect{0, -1, GetWidth(), GetHeight()}, FEditStyle, FPressed);
  canvas.SetHandle(nullptr);
  ReleaseDC(GetHandle(), dc);
}

void TInplaceEditorList::WMKillFocus(TWMKillFocus& Message) {
  TInplaceEditor::WMKillFocus(Message);
  CloseUp(false);
}

void TInplaceEditorList::DoEditButtonClick() {
  if (FGrid) FGrid->DoCellButtonClick(FRow, FCol);
}

void TInplaceEditorList::DropDown() {
  if (FListVisible || !FActiveList || !FGrid || FGrid->ErrorRowCol(FRow, FCol)) return;
  const Integer rows = FGrid->DropDownRows(FRow, FCol);
  const String text = GetText();
  if (FActiveList == FPickList) {
    FPickList->SetColor(FColor);
    FPickList->SetFont(*GetFont());
    FPickList->HandleNeeded();
    const Integer count = FPickList->GetCount();
    const Integer height = FGrid->ComboListHeight(FPickList, std::min(rows, count));
    FPickList->SetItemIndex(text.empty() ? -1 : FPickList->GetItems()->IndexOf(text));
    Integer width = GetWidth();
    TCanvas* canvas = FPickList->GetCanvas();
    canvas->SetFont(*GetFont());
    for (Integer i = 0; i < count; ++i)
      width = std::max(width, canvas->TextWidth(FPickList->GetItems()->Get(i)) + 5 + 4);
    FPickList->SetBounds(FPickList->GetLeft(), FPickList->GetTop(), width, height);
  } else if (FActiveList == FMonthCalendar) {
    TDateTime date = Date();
    if (!text.empty() && !TryStrToDateTime(text, date)) date = Date();
    FMonthCalendar->HandleNeeded();
    FMonthCalendar->SetAutoSize(true);
    FMonthCalendar->SetDate(date);
  }
  const TPoint o = ClientToScreen(TPoint{0, 0});
  const TPoint at = PlacePopup(TRect{o.X, o.Y, o.X + GetWidth(), o.Y + GetHeight()}, FActiveList->GetWidth(),
                               FActiveList->GetHeight());
  if (FActiveList == FPickList) FPickList->Popup(at);
  else FMonthCalendar->Popup(at);
  FListVisible = true;
  Invalidate();
  SetFocus();
}

void TInplaceEditorList::CloseUp(Boolean Accept) {
  if (!FListVisible) return;
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  Boolean hasValue = false;
  String value;
  if (FActiveList == FPickList && FPickList) {
    const Integer index = FPickList->GetItemIndex();
    hasValue = index >= 0;
    if (hasValue) value = FPickList->GetItems()->Get(index);
    FPickList->Conceal();
  } else if (FActiveList == FMonthCalendar && FMonthCalendar) {
    hasValue = true;
    value = DateToStr(FMonthCalendar->GetDate());
    FMonthCalendar->Conceal();
  }
  FListVisible = false;
  Invalidate();
  if (!Accept || !hasValue || value == GetText()) return;
  if (FUseDataList) UpdateDataList(value);
  else CommitValue(value);
}

void TInplaceEditorList::CommitValue(const String& Value) {
  if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return;
  {
    // The editor's own change notice would commit the text a second time.
    const auto loading = FGrid->FPhase.Enter(TLifePhase::psLoadText);
    SetText(Value);
  }
  SetModified(true);
  const auto changing = FGrid->FPhase.Enter(TLifePhase::psChanging);
  String value = Value;
  if (FGrid->OnSetText) {
    TTextEvent handler = FGrid->OnSetText;
    handler(FGrid, FRow, FCol, value);
  }
  FGrid->SetEditText(FCol, FRow, value, false);
  if (FGrid->FOnUpdateData) {
    if (FGrid->FDelayFireEvent) {
      FGrid->PostGridMessage(TCustomKelGrid::WM_GRIDUPDATEDATA, FRow, FCol);
    } else {
      TGridEvent handler = FGrid->FOnUpdateData;
      handler(FGrid, FRow, FCol);
    }
  }
}

void TInplaceEditorList::DoDropDownKeys(Word& Key, TShiftState Shift) {
  const Boolean alt = (Shift & ssAlt) != 0;
  if ((Key == VK_UP || Key == VK_DOWN) && alt) {
    if (FListVisible) CloseUp(true);
    else DropDown();
    Key = 0;
  } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && FListVisible) {
    CloseUp(Key == VK_RETURN);
    // The key's character must not reach the grid, which would close the
    // editor too.
    FSkipChar = true;
    Key = 0;
  }
}

void TInplaceEditorList::KeyDown(Word& Key, TShiftState Shift) {
  if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) {
    if (FGrid && HandleAllocated()) ShowWindow(GetHandle(), SW_HIDE);
    Key = 0;
    return;
  }
  FOldText = GetText();
  TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
  const TCellType type = cell->GetCellType();
  TKelStrings* items = CellPickItems(*FGrid, cell);
  const Boolean hasItems = items && items->GetCount() > 0;
  // Up and Down, Alt held or not, are no list keys: in a combo cell they
  // step through the items below.
  if (FEditStyle == esPickList && Key != VK_UP && Key != VK_DOWN) {
    DoDropDownKeys(Key, Shift);
    if (Key == 0) return;
  }
  // The calendar takes the keys that move its selection while it is open.
  if (FListVisible && FActiveList == FMonthCalendar &&
      (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT)) {
    SendMessage(FMonthCalendar->GetHandle(), WM_KEYDOWN, Key, 0);
    Key = 0;
    return;
  }
  if (Key == VK_RETURN && (Shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl &&
      (CellKind(type).Button == TCellButton::Ellipsis || (CellKind(type).Choice == TCellChoice::Text && !hasItems))) {
    DoEditButtonClick();
    // No line break follows the click.
    FSkipChar = true;
    MSG msg;
    if (HandleAllocated()) PeekMessage(&msg, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    Key = 0;
    return;
  }
  if ((Key == VK_UP || Key == VK_DOWN) && CellKind(type).Choice == TCellChoice::Text && hasItems &&
      FActiveList == FPickList && !FGrid->CellReadOnly(cell) && FPickList->GetCount() > 0) {
    FGrid->FEditors.MarkInCombo();
    const String text = GetText();
    Integer index = FPickList->GetItemIndex();
    if (index < 0 || CompareText(FPickList->GetItems()->Get(index), text) != 0)
      FPickList->SetItemIndex(FPickList->GetItems()->IndexOf(text));
    index = FPickList->GetItemIndex();
    Integer next = index;
    if (Key == VK_UP && index > 0) next = index - 1;
    else if (Key == VK_DOWN && index < FPickList->GetCount() - 1) next = index + 1;
    if (next != index) {
      FPickList->SetItemIndex(next);
      CommitValue(FPickList->GetItems()->Get(next));
    }
    Key = 0;
    return;
  }
  // A cell without direct input is changed only through its list: its
  // editor takes no other key (typed characters still search the list).
  if (!FDirectInput) Key = 0;
  if (Key == 0) return;
  TInplaceEditor::KeyDown(Key, Shift);
}

void TInplaceEditorList::KeyPress(Char& Key) {
  if (FSkipChar && (Key == 10 || Key == 13 || Key == 27)) {
    FSkipChar = false;
    Key = 0;
    return;
  }
  FSkipChar = false;
  const Char typed = Key;
  TInplaceEditor::KeyPress(Key);
  // Without direct input the pick list searches the typed characters.
  if (!FDirectInput && FEditStyle == esPickList && FActiveList == FPickList && FPickList) {
    Char k = typed;
    FPickList->KeyPress(k);
  }
}

void TInplaceEditorList::KeyUp(Word& Key, TShiftState Shift) {
  const Word key = Key;
  TInplaceEditor::KeyUp(Key, Shift);
  if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return;
  const String text = GetText();
  TCellInfo* cell = PeekCellAt(*FGrid, FRow, FCol);
  TKelStrings* items = CellPickItems(*FGrid, cell);
  if (!cell || CellKind(cell->GetCellType()).Choice != TCellChoice::Text || !items || items->GetCount() == 0) return;
  if (!text.empty() && text != FOldText && key != VK_DELETE && key != VK_BACK) {
    // Completes the typed text to the first item beginning with it. An
    // item holding it further in is no completion: the typed characters
    // would give way to the item's first ones.
    Integer begins = -1, equal = -1;
    for (Integer i = 0; i < items->GetCount(); ++i) {
      const String item = items->Get(i);
      if (begins < 0 && item.starts_with(text)) begins = i;
      if (equal < 0 && item == text) equal = i;
    }
    if (equal < 0 && begins >= 0) {
      const String item = items->Get(begins);
      SetText(item);
      SetSelStart(static_cast<Integer>(text.size()));
      SetSelLength(static_cast<Integer>(item.size() - text.size()));
    }
  }
  // An open list follows the text typed into the editor.
  if (FListVisible && FActiveList == FPickList && FDirectInput && !GetText().empty() && FPickList->HandleAllocated())
    SendMessage(FPickList->GetHandle(), LB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>(GetText().c_str()));
}

void TInplaceEditorList::TrackButton(Integer X, Integer Y) {
  const Boolean pressed = OverButton(TPoint{X, Y});
  if (pressed == FPressed) return;
  FPressed = pressed;
  PaintButtonArea();
}

void TInplaceEditorList::StopTracking() {
  if (!FTracking) return;
  TrackButton(-1, -1);
  FTracking = false;
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
}

void TInplaceEditorList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) {
    TInplaceEditor::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button == mbLeft && FEditStyle != esSimple && OverButton(TPoint{X, Y})) {
    if (FListVisible) {
      CloseUp(false);
    } else {
      FTracking = true;
      if (HandleAllocated()) SetCapture(GetHandle());
      TrackButton(X, Y);
      if (FActiveList) DropDown();
    }
  }
  TInplaceEditor::MouseDown(Button, Shift, X, Y);
}

void TInplaceEditorList::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FTracking) TrackButton(X, Y);
  // A press on the button dragged into the open list hands the press to the
  // list: the selection then follows the mouse and the release picks.
  if (FTracking && FListVisible && FActiveList && FActiveList == FPickList && FPickList->HandleAllocated() &&
      HandleAllocated()) {
    const TPoint at = FPickList->ScreenToClient(ClientToScreen(TPoint{X, Y}));
    const TRect client = FPickList->GetClientRect();
    if (at.X >= client.Left && at.X < client.Right && at.Y >= client.Top && at.Y < client.Bottom) {
      StopTracking();
      SendMessage(FPickList->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(at.X, at.Y));
    }
  }
  TInplaceEditor::MouseMove(Shift, X, Y);
}

void TInplaceEditorList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const Boolean wasPressed = FPressed;
  StopTracking();
  if (Button == mbLeft && !(Shift & ssDouble) && wasPressed && FGrid && !FGrid->ErrorRowCol(FRow, FCol)) {
    TCellInfo* cell = EnsureCellAt(*FGrid, FRow, FCol);
    TKelStrings* items = CellPickItems(*FGrid, cell);
    if (CellKind(cell->GetCellType()).Button == TCellButton::Ellipsis ||
        (CellKind(cell->GetCellType()).Choice == TCellChoice::Text && (!items || items->GetCount() == 0)))
      DoEditButtonClick();
  }
  TInplaceEditor::MouseUp(Button, Shift, X, Y);
}

void TInplaceEditorList::WMCancelMode(TWMCancelMode& Message) {
  StopTracking();
  TInplaceEditor::WMCancelMode(Message);
}

void TInplaceEditorList::CMCancelMode(TMessage& Message) {
  const auto* cause = reinterpret_cast<const TControl*>(Message.LParam);
  if (cause != this && cause != FActiveList) CloseUp(false);
  TInplaceEditor::CMCancelMode(Message);
}

void TInplaceEditorList::WMLButtonDblClk(TWMMouse& Message) {
  FNextToItem = !(FEditStyle != esSimple && OverButton(Message.Pos()));
  TInplaceEditor::WMLButtonDblClk(Message);
}

void TInplaceEditorList::DblClick() {
  if (!FGrid || !FNextToItem) return;
  if (FEditStyle != esSimple && !FGrid->FOnDblClick && FActiveList == FPickList && FPickList &&
      FPickList->GetCount() > 0) {
    // A double click on the text steps to the next item, round to the first.
    const Integer index = FPickList->GetItems()->IndexOf(GetText());
    const Integer next = index < 0 || index >= FPickList->GetCount() - 1 ? 0 : index + 1;
    FPickList->SetItemIndex(next);
    CommitValue(FPickList->GetItems()->Get(next));
    SelectAll();
    return;
  }
  if (FEditStyle == esSimple || FGrid->FOnDblClick) TInplaceEditor::DblClick();
}

}  // namespace kelbox
