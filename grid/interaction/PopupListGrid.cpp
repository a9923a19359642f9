// The grid's own pop-up list and calendar: dropped down by the in-cell
// buttons while no editor is open, stepped by the arrows, closed by Enter
// (taking the selected item), Esc, a click or the loss of the focus. A
// choice goes straight into the cell's text.
#include <algorithm>

#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/RowKinds.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/LookupList.h"
#include "grid/interaction/MemoEditor.h"
#include "grid/interaction/PopupList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

// Drops a choice list or a month calendar at a cell and writes the choice into it.
// DropDownCellList picks the pop-up by cell type; for a list, InitPopupList must fill and activate
// it before DropDownPopupList, which does nothing without an active list. CloseUp and
// ClosePopupCalendar hide the pop-up and store an accepted choice. Both pop-ups are made on first
// use, kept in FEditors and reused, and each remembers the row and column it was set to, so a
// choice goes to that cell. While the list is closed, the arrow keys step through its items
// straight into the cell.
constexpr Integer DefaultDropDownRows = 7;

}  // namespace

// The item list of a cell: its own when it has one, else its column's.
TKelStrings* CellPickItems(TCustomKelGrid& Grid, TCellInfo* Cell) {
  if (!Cell) return nullptr;
  // An own list that exists but is empty still wins: the column's items are used only when the
  // cell has no list object at all.
  if (TKelStrings* own = Cell->ItemsIfAny()) return own;
  TKelColumn* column = Grid.Columns(Cell->GetCol());
  return column ? column->GetItems() : nullptr;
}

// Asks the host first, then the cell, and falls back to the default. A host answer of 0 is not
// negative, so the cell is skipped and the result is 7; an answer of -3 lets the cell decide. The
// host's other answers stay in TempCellData, where DropDownPopupList reads the back colour right
// afterwards.
Integer TCustomKelGrid::DropDownRows(Integer Row, Integer Col) {
  Integer rows = -1;
  if (FOnGetCellData && FRenderCaches.TempCellData()) {
    TCellData* cd = FRenderCaches.TempCellData();
    cd->Init();
    // The call goes through a copy, so the handler stays alive even if the host reassigns the
    // event from inside it.
    TGetCellDataEvent handler = FOnGetCellData;
    handler(this, Row, Col, cd);
    if (cd->TestSet(cdDropDownCount)) rows = cd->GetDropDownCount();
  }
  if (rows < 0) {
    TCellInfo* cell = PeekCellAt(*this, Row, Col);
    rows = cell ? cell->GetDropDownCount() : DefaultDropDownRows;
  }
  return rows < 1 ? DefaultDropDownRows : rows;
}

// Takes Col before Row, unlike most methods here. Besides returning the style it sets the lookup
// flag, clearing it first so that an invalid or ordinary cell does not inherit the flag of the
// cell asked about before.
TEditStyle TCustomKelGrid::GetSelfEditStyle(Integer Col, Integer Row) {
  FEditors.PickFromLookup(false);
  if (ErrorRowCol(Row, Col)) return esSimple;
  if (LookupListField(Row, Col)) {
    FEditors.PickFromLookup(true);
    return esPickList;
  }
  TRect ignored;
  return EditStyleOf(CellKind(TestCellType(Row, Col, ignored)).Button);
}

// Adds up the heights of the first Rows items and 4 more: three items of 16 give 4 + 48 = 52.
Integer TCustomKelGrid::ComboListHeight(TCustomListBox* List, Integer Rows) {
  // Items the host measures are as high as it says: the list shows Rows of
  // them whole.
  Integer height = 4;
  for (Integer i = 0; i < Rows; ++i) {
    Integer h = List->GetItemHeight();
    if (List->GetStyle() == lbOwnerDrawVariable && FOnMeasureComboItem) {
      TMeasureItemEvent handler = FOnMeasureComboItem;
      handler(List, i, h);
    }
    // An item measured as zero or negative still counts as 1.
    height += std::max<Integer>(h, 1);
  }
  return height;
}

void TCustomKelGrid::ApplyComboItemEvents(TCustomListBox* List, Integer ItemHeight) {
  List->SetOnDrawItem(FOnDrawComboItem);
  // A measure handler counts only together with a draw handler. Without one the style is standard,
  // and ComboListHeight then does not ask the host for heights either.
  List->SetOnMeasureItem(FOnDrawComboItem ? FOnMeasureComboItem : TMeasureItemEvent());
  List->SetStyle(!FOnDrawComboItem ? lbStandard : FOnMeasureComboItem ? lbOwnerDrawVariable : lbOwnerDrawFixed);
  List->SetItemHeight(ItemHeight);
}

// Creates the list on the first call and points it at the given cell on every call. CloseUp and
// the key handlers read their target from it, so calling this for another cell redirects where a
// choice is stored.
TPopupEditListbox* TCustomKelGrid::GetPickList(Integer Row, Integer Col) {
  if (!FEditors.PickList()) {
    FEditors.AdoptPickList(new TPopupEditListbox(this));
    FEditors.PickList()->SetVisible(false);
    FEditors.PickList()->SetIntegralHeight(true);
    FEditors.PickList()->SetItemHeight(11);
  }
  FEditors.PickList()->SetCell(this, nullptr, Row, Col);
  return FEditors.PickList();
}

void TCustomKelGrid::InitPopupList(Integer Row, Integer Col) {
  // The position is resolved first, so the bounds check and everything after it work on the
  // resulting cell.
  GetRealRowCol(Row, Col);
  if (ErrorRowCol(Row, Col)) return;
  TPopupEditListbox* list = GetPickList(Row, Col);
  TCellInfo* cell = EnsureCellAt(*this, Row, Col);
  TKelStrings* items = CellPickItems(*this, cell);
  // Emptied even when there is nothing to assign, or the items of the previous cell would remain.
  list->GetItems()->Clear();
  if (items) list->GetItems()->Assign(items);
  ApplyComboItemEvents(list, cell->GetComboItemHeight());
  // The list starts inactive and is activated only by one of the two cases below. A text choice
  // cell without items therefore stays inactive unless it is a lookup cell.
  FEditors.DeactivateList();
  // This must come before the UseDataList test, because it is the call that settles whether this
  // cell picks from a lookup.
  FEditStyle = GetSelfEditStyle(Col, Row);
  if (CellKind(cell->GetCellType()).Choice == TCellChoice::Text && list->GetCount() > 0) FEditors.ActivateList();
  // A lookup cell picks from the lookup dataset's names, drawn as text.
  if (FEditors.UseDataList()) {
    LoadLookupNames(LookupListField(Row, Col), list);
    FEditors.ActivateList();
  }
}

void TCustomKelGrid::DropDownPopupList() {
  if (!FEditors.ActiveList() || !FEditors.PickList() || FEditors.ListVisible()) return;
  const Integer row = FEditors.PickList()->GetRow(), col = FEditors.PickList()->GetCol();
  if (ErrorRowCol(row, col)) return;
  TCellInfo* cell = EnsureCellAt(*this, row, col);
  // The list takes the cell's colours and font.
  TColor color = cell->GetBackColor();
  // Rows past the end of the records are tested first, which keeps the index into them in range.
  // For rows within the records, the host is asked only if their kind is data.
  if (FOnDrawCellColor &&
      (row >= static_cast<Integer>(FSheet.RowRecords().size()) || RowKindTraits(FSheet.RowRecords()[row]).Data)) {
    TDrawCellColorEvent handler = FOnDrawCellColor;
    handler(this, row, col, color);
  }
  // This call also refreshes TempCellData, so it has to precede the back colour test below. A
  // colour set there overrides both the cell's own and the one from OnDrawCellColor.
  const Integer rows = DropDownRows(row, col);
  if (FOnGetCellData && FRenderCaches.TempCellData() && FRenderCaches.TempCellData()->TestSet(cdBackColor))
    color = FRenderCaches.TempCellData()->GetBackColor();
  TPopupEditListbox* list = FEditors.PickList();
  list->SetColor(color);
  list->SetFont(cell->PeekFont() ? *cell->GetFont() : *GetFont());
  const TRect r = CellRect(row, col);
  const Integer count = list->GetCount();
  // A short list is not padded: 3 items with 7 rows allowed give a list 3 items high.
  const Integer height = ComboListHeight(list, std::min(rows, count));
  list->HandleNeeded();
  const WideString text = cell->GetText();
  // An empty text selects nothing, as does a text that is not in the list. CloseUp then has no
  // index and leaves the cell unchanged.
  list->SetItemIndex(text.empty() ? -1 : list->GetItems()->IndexOf(text));
  // Wide enough for the widest item.
  Integer width = r.Width();
  TCanvas* canvas = list->GetCanvas();
  canvas->SetFont(*GetFont());
  // The width starts at the cell's, so the list is never narrower. In a cell 80 wide, an item text
  // of 100 makes it 109.
  for (Integer i = 0; i < count; ++i) width = std::max(width, canvas->TextWidth(list->GetItems()->Get(i)) + 5 + 4);
  const TPoint origin = ClientToScreen(TPoint{r.Left, r.Top});
  const TPoint at = PlacePopup(TRect{origin.X, origin.Y, origin.X + r.Width(), origin.Y + r.Height()}, width, height);
  list->SetBounds(at.X, at.Y, width, height);
  list->Popup(at);
  FEditors.ListShown();
  // The grid takes the focus back, since its own key handling does the stepping and closing of the
  // list.
  if (HandleAllocated() && CanFocus()) SetFocus();
}

void TCustomKelGrid::CloseUp(Boolean Accept) {
  // With no list really open only the visible state is reset; nothing is stored, even when Accept
  // is true.
  if (!FEditors.ListVisible() || !FEditors.PickList() || FEditors.ActiveList() != FEditors.PickList()) {
    FEditors.ListHidden();
    return;
  }
  // Whoever holds the mouse is told to let go before the list disappears.
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  // The choice is read before the list is hidden, and hiding happens whether or not it is
  // accepted.
  const Integer index = FEditors.PickList()->GetItemIndex();
  const WideString value = index >= 0 ? FEditors.PickList()->GetItems()->Get(index) : WideString();
  FEditors.PickList()->Conceal();
  FEditors.ListHidden();
  Invalidate();
  if (!Accept || index < 0) return;
  const Integer row = FEditors.PickList()->GetRow(), col = FEditors.PickList()->GetCol();
  if (ErrorRowCol(row, col)) return;
  // A lookup choice goes through UpdateDataList instead of being set as the cell's plain text.
  if (FEditors.UseDataList()) UpdateDataList(value);
  else EnsureCellAt(*this, row, col)->SetText(value);
}

void TCustomKelGrid::DoDropDownKeys(Word& Key, TShiftState Shift) {
  const Boolean alt = (Shift & ssAlt) != 0;
  if ((Key == VK_UP || Key == VK_DOWN) && alt) {
    // Closing with Alt and an arrow accepts the selected item, just as Enter does.
    if (FEditors.ListVisible()) CloseUp(true);
    else DropDownPopupList();
    Key = 0;
  } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && FEditors.ListVisible()) {
    // Key is cleared only after both tests of it, since Enter and Esc share this branch and only
    // Enter accepts and sets FDoKeyExit.
    CloseUp(Key == VK_RETURN);
    if (Key == VK_RETURN) FDoKeyExit = true;
    Key = 0;
  }
}

// Works on the cell the list was last pointed at. Key is left as it is, even after a step.
void TCustomKelGrid::DoPopupListKeyDown(Word& Key, TShiftState Shift) {
  if (!FEditors.PickList()) return;
  const Integer row = FEditors.PickList()->GetRow(), col = FEditors.PickList()->GetCol();
  if (ErrorRowCol(row, col)) return;
  TCellInfo* cell = EnsureCellAt(*this, row, col);
  TKelStrings* items = CellPickItems(*this, cell);
  const Boolean hasItems = items && items->GetCount() > 0;
  if (Key == VK_RETURN && (Shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl &&
      (CellKind(cell->GetCellType()).Button == TCellButton::Ellipsis ||
       (CellKind(cell->GetCellType()).Choice == TCellChoice::Text && !hasItems))) {
    // A line break must not follow the key.
    MSG msg;
    if (HandleAllocated()) PeekMessage(&msg, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    return;
  }
  // Both the item source and the list's copy of it must have entries, and the cell must be
  // writable.
  if ((Key != VK_UP && Key != VK_DOWN) || CellKind(cell->GetCellType()).Choice != TCellChoice::Text || !hasItems ||
      FEditors.ActiveList() != FEditors.PickList() || CellReadOnly(cell) || FEditors.PickList()->GetCount() == 0)
    return;
  const WideString text = cell->GetText();
  Integer index = FEditors.PickList()->GetItemIndex();
  // The selection is kept while it still matches the text, ignoring case, which lets duplicates be
  // passed. With A, B, B, C and index 2, a fresh search would return 1 and Down would reach 2
  // again instead of C.
  if (index < 0 || CompareText(FEditors.PickList()->GetItems()->Get(index), text) != 0)
    FEditors.PickList()->SetItemIndex(FEditors.PickList()->GetItems()->IndexOf(text));
  index = FEditors.PickList()->GetItemIndex();
  // The ends do not wrap. If the text is not in the list the index is -1: Down goes to the first
  // item, while Up stays at -1 and writes nothing.
  if (Key == VK_UP && index > 0) FEditors.PickList()->SetItemIndex(index - 1);
  else if (Key == VK_DOWN && index < FEditors.PickList()->GetCount() - 1) FEditors.PickList()->SetItemIndex(index + 1);
  index = FEditors.PickList()->GetItemIndex();
  if (index >= 0) cell->SetText(FEditors.PickList()->GetItems()->Get(index));
}

void TCustomKelGrid::DoPopupListKeyUp(Word&, TShiftState) {}

HWND TCustomKelGrid::ActiveListWindow() {
  // Returns null before the window exists, so that asking for it does not create one.
  if (!FEditors.ActiveList() || !FEditors.ActiveList()->HandleAllocated()) return nullptr;
  return FEditors.ActiveList()->GetHandle();
}

// ---- the grid's calendar

void TCustomKelGrid::CreatePopupCalendar() {
  if (FEditors.PopupCalendar()) return;
  FEditors.AdoptCalendar(new TPopupMonthCalendar(this));
  FEditors.PopupCalendar()->SetVisible(false);
  FEditors.PopupCalendar()->SetAutoSize(true);
}

void TCustomKelGrid::DropDownPopupCalendar(Integer Row, Integer Col) {
  if (ErrorRowCol(Row, Col)) return;
  CreatePopupCalendar();
  FEditors.PopupCalendar()->SetCell(this, Row, Col);
  TCellInfo* cell = PeekCellAt(*this, Row, Col);
  const WideString text = cell ? cell->GetText() : WideString();
  TDateTime date = Date();
  // Text that cannot be read as a date opens the calendar at today, whatever the failed conversion
  // left in the variable.
  if (!text.empty() && !TryStrToDateTime(text, date)) date = Date();
  FEditors.PopupCalendar()->HandleNeeded();
  // The size must be settled before PlacePopup reads the width and height.
  FEditors.PopupCalendar()->SetAutoSize(true);
  FEditors.PopupCalendar()->SetDate(date);
  const TRect r = CellRect(Row, Col);
  const TPoint origin = ClientToScreen(TPoint{r.Left, r.Top});
  const TPoint at = PlacePopup(TRect{origin.X, origin.Y, origin.X + r.Width(), origin.Y + r.Height()},
                               FEditors.PopupCalendar()->GetWidth(), FEditors.PopupCalendar()->GetHeight());
  FEditors.PopupCalendar()->Popup(at);
  FEditors.CalendarShown();
}

void TCustomKelGrid::ClosePopupCalendar(Boolean Accept) {
  if (!FEditors.PopupCalendar() || !FEditors.PopupCalendarVisible()) return;
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  FEditors.PopupCalendar()->Conceal();
  FEditors.CalendarHidden();
  if (!Accept) return;
  const Integer row = FEditors.PopupCalendar()->GetRow(), col = FEditors.PopupCalendar()->GetCol();
  if (ErrorRowCol(row, col)) return;
  // Only the date is written, so accepting over a text that also held a time of day replaces it
  // and counts as a change.
  const WideString value = DateToStr(FEditors.PopupCalendar()->GetDate());
  TCellInfo* cell = EnsureCellAt(*this, row, col);
  // Picking the date already shown ends here, without a redraw or an update event.
  if (cell->GetText() == value) return;
  // The phase lasts until the method returns, so a handler called directly below still runs inside
  // it.
  const auto changing = FPhase.Enter(TLifePhase::psChanging);
  SetEditText(col, row, value, false);
  RefreshCell(row, col);
  if (FOnUpdateData) {
    if (FDelayFireEvent) {
      // When events are delayed the notice is posted, so the host hears of the change later, from
      // the message queue.
      PostGridMessage(WM_GRIDUPDATEDATA, row, col);
    } else {
      TGridEvent handler = FOnUpdateData;
      handler(this, row, col);
    }
  }
}

void TCustomKelGrid::DropDownCellList(TCellType Type, Integer Row, Integer Col) {
  if (CellKind(Type).DateText) {
    DropDownPopupCalendar(Row, Col);
    return;
  }
  if (CellKind(Type).Choice != TCellChoice::Text) return;
  InitPopupList(Row, Col);
  DropDownPopupList();
  // A combo cell without items of its own hands the choice to the host.
  TCellInfo* cell = PeekCellAt(*this, Row, Col);
  // Items of the column do not count here: a list filled from them is shown and the button click
  // is raised as well.
  TKelStrings* own = cell ? cell->ItemsIfAny() : nullptr;
  if (!own || own->GetCount() == 0) DoCellButtonClick(Row, Col);
}

}  // namespace kelbox

namespace kelbox {

// ---- upkeep of an open editor by the cell setters

void TCustomKelGrid::SetEditorFont(Integer Row, Integer Col, const TFont& Value) {
  if (FPhase.LoadText()) return;
  // The editor and the memo are checked separately, and each takes the font only while it stands
  // on this very cell.
  if (TInplaceEditorList* ed = FEditors.Edit()) {
    if (ed->GetEditRow() == Row && ed->GetEditCol() == Col) ed->SetFont(Value);
  }
  if (TInplaceMemo* memo = FEditors.MemoEdit()) {
    if (memo->GetEditRow() == Row && memo->GetEditCol() == Col) memo->SetFont(Value);
  }
}

void TCustomKelGrid::EditorItemsChanged(Integer Row, Integer Col) {
  // An open list on this cell is refilled where it stands; its position and size are not worked
  // out again.
  if (FEditors.PickList() && !FEditors.EditorMode() && FEditors.ListVisible() && FEditors.PickList()->GetRow() == Row &&
      FEditors.PickList()->GetCol() == Col)
    InitPopupList(Row, Col);
  TInplaceEditorList* ed = FEditors.Edit();
  if (!ed || ed->GetEditRow() != Row || ed->GetEditCol() != Col || FPhase.LoadText()) return;
  TCellInfo* cell = PeekCellAt(*this, Row, Col);
  TKelStrings* items = CellPickItems(*this, cell);
  // The editor's list is replaced only while it is the active one. When neither cell nor column
  // has items, it keeps what it holds.
  if (ed->GetActiveList() == ed->GetPickList() && items) ed->GetPickList()->GetItems()->Assign(items);
}

}  // namespace kelbox
