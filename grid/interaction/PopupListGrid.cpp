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
#include "grid/interaction/MemoEditor.h"
#include "grid/interaction/PopupList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

constexpr Integer DefaultDropDownRows = 7;

}  // namespace

// The item list of a cell: its own when it has one, else its column's.
TKelStrings* CellPickItems(TCustomKelGrid& Grid, TCellInfo* Cell) {
  if (!Cell) return nullptr;
  if (TKelStrings* own = Cell->ItemsIfAny()) return own;
  TKelColumn* column = Grid.Columns(Cell->GetCol());
  return column ? column->GetItems() : nullptr;
}

Integer TCustomKelGrid::DropDownRows(Integer Row, Integer Col) {
  Integer rows = -1;
  if (FOnGetCellData && FTempCellData) {
    TCellData* cd = FTempCellData.get();
    cd->Init();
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

TEditStyle TCustomKelGrid::GetSelfEditStyle(Integer Row, Integer Col) {
  FUseDataList = false;
  TRect ignored;
  return EditStyleOf(CellKind(TestCellType(Row, Col, ignored)).Button);
}

TPopupEditListbox* TCustomKelGrid::GetPickList(Integer Row, Integer Col) {
  if (!FPickList) {
    FPickList = new TPopupEditListbox(this);
    FPickList->SetVisible(false);
    FPickList->SetIntegralHeight(true);
    FPickList->SetItemHeight(11);
  }
  FPickList->SetCell(this, nullptr, Row, Col);
  return FPickList;
}

void TCustomKelGrid::InitPopupList(Integer Row, Integer Col) {
  GetRealRowCol(Row, Col);
  if (ErrorRowCol(Row, Col)) return;
  TPopupEditListbox* list = GetPickList(Row, Col);
  TCellInfo* cell = EnsureCellAt(*this, Row, Col);
  TKelStrings* items = CellPickItems(*this, cell);
  list->GetItems()->Clear();
  if (items) list->GetItems()->Assign(items);
  list->SetStyle(lbStandard);
  list->SetItemHeight(cell->GetComboItemHeight());
  FActiveList = nullptr;
  FEditStyle = GetSelfEditStyle(Row, Col);
  if (CellKind(cell->GetCellType()).Choice == TCellChoice::Text && list->GetCount() > 0) FActiveList = list;
}

void TCustomKelGrid::DropDownPopupList() {
  if (!FActiveList || !FPickList || FListVisible) return;
  const Integer row = FPickList->GetRow(), col = FPickList->GetCol();
  if (ErrorRowCol(row, col)) return;
  TCellInfo* cell = EnsureCellAt(*this, row, col);
  // The list takes the cell's colours and font.
  TColor color = cell->GetBackColor();
  if (FOnDrawCellColor &&
      (row >= static_cast<Integer>(FSheet.RowRecords().size()) || RowKindTraits(FSheet.RowRecords()[row]).Data)) {
    TDrawCellColorEvent handler = FOnDrawCellColor;
    handler(this, row, col, color);
  }
  const Integer rows = DropDownRows(row, col);
  if (FOnGetCellData && FTempCellData && FTempCellData->TestSet(cdBackColor)) color = FTempCellData->GetBackColor();
  TPopupEditListbox* list = FPickList;
  list->SetColor(color);
  list->SetFont(cell->PeekFont() ? *cell->GetFont() : *GetFont());
  const TRect r = CellRect(row, col);
  const Integer count = list->GetCount();
  const Integer height = list->GetItemHeight() * std::min(rows, count) + 4;
  list->HandleNeeded();
  const WideString text = cell->GetText();
  list->SetItemIndex(text.empty() ? -1 : list->GetItems()->IndexOf(text));
  // Wide enough for the widest item.
  Integer width = r.Width();
  TCanvas* canvas = list->GetCanvas();
  canvas->SetFont(*GetFont());
  for (Integer i = 0; i < count; ++i) width = std::max(width, canvas->TextWidth(list->GetItems()->Get(i)) + 5 + 4);
  const TPoint origin = ClientToScreen(TPoint{r.Left, r.Top});
  const TPoint at = PlacePopup(TRect{origin.X, origin.Y, origin.X + r.Width(), origin.Y + r.Height()}, width, height);
  list->SetBounds(at.X, at.Y, width, height);
  list->Popup(at);
  FListVisible = true;
  if (HandleAllocated() && CanFocus()) SetFocus();
}

void TCustomKelGrid::CloseUp(Boolean Accept) {
  if (!FListVisible || !FPickList || FActiveList != FPickList) {
    FListVisible = false;
    return;
  }
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  const Integer index = FPickList->GetItemIndex();
  const WideString value = index >= 0 ? FPickList->GetItems()->Get(index) : WideString();
  FPickList->Conceal();
  FListVisible = false;
  Invalidate();
  if (!Accept || index < 0) return;
  const Integer row = FPickList->GetRow(), col = FPickList->GetCol();
  if (ErrorRowCol(row, col)) return;
  EnsureCellAt(*this, row, col)->SetText(value);
}

void TCustomKelGrid::DoDropDownKeys(Word& Key, TShiftState Shift) {
  const Boolean alt = (Shift & ssAlt) != 0;
  if ((Key == VK_UP || Key == VK_DOWN) && alt) {
    if (FListVisible) CloseUp(true);
    else DropDownPopupList();
    Key = 0;
  } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && FListVisible) {
    CloseUp(Key == VK_RETURN);
    if (Key == VK_RETURN) FDoKeyExit = true;
    Key = 0;
  }
}

void TCustomKelGrid::DoPopupListKeyDown(Word& Key, TShiftState Shift) {
  if (!FPickList) return;
  const Integer row = FPickList->GetRow(), col = FPickList->GetCol();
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
  if ((Key != VK_UP && Key != VK_DOWN) || CellKind(cell->GetCellType()).Choice != TCellChoice::Text || !hasItems ||
      FActiveList != FPickList || CellReadOnly(cell) || FPickList->GetCount() == 0)
    return;
  const WideString text = cell->GetText();
  Integer index = FPickList->GetItemIndex();
  if (index < 0 || CompareText(FPickList->GetItems()->Get(index), text) != 0)
    FPickList->SetItemIndex(FPickList->GetItems()->IndexOf(text));
  index = FPickList->GetItemIndex();
  if (Key == VK_UP && index > 0) FPickList->SetItemIndex(index - 1);
  else if (Key == VK_DOWN && index < FPickList->GetCount() - 1) FPickList->SetItemIndex(index + 1);
  index = FPickList->GetItemIndex();
  if (index >= 0) cell->SetText(FPickList->GetItems()->Get(index));
}

void TCustomKelGrid::DoPopupListKeyUp(Word&, TShiftState) {}

HWND TCustomKelGrid::ActiveListWindow() {
  if (!FActiveList || !FActiveList->HandleAllocated()) return nullptr;
  return FActiveList->GetHandle();
}

// ---- the grid's calendar

void TCustomKelGrid::CreatePopupCalendar() {
  if (FPopupCalendar) return;
  FPopupCalendar = new TPopupMonthCalendar(this);
  FPopupCalendar->SetVisible(false);
  FPopupCalendar->SetAutoSize(true);
}

void TCustomKelGrid::DropDownPopupCalendar(Integer Row, Integer Col) {
  if (ErrorRowCol(Row, Col)) return;
  CreatePopupCalendar();
  FPopupCalendar->SetCell(this, Row, Col);
  TCellInfo* cell = PeekCellAt(*this, Row, Col);
  const WideString text = cell ? cell->GetText() : WideString();
  TDateTime date = Date();
  if (!text.empty() && !TryStrToDateTime(text, date)) date = Date();
  FPopupCalendar->HandleNeeded();
  FPopupCalendar->SetAutoSize(true);
  FPopupCalendar->SetDate(date);
  const TRect r = CellRect(Row, Col);
  const TPoint origin = ClientToScreen(TPoint{r.Left, r.Top});
  const TPoint at = PlacePopup(TRect{origin.X, origin.Y, origin.X + r.Width(), origin.Y + r.Height()},
                               FPopupCalendar->GetWidth(), FPopupCalendar->GetHeight());
  FPopupCalendar->Popup(at);
  FPopupCalendarVisible = true;
}

void TCustomKelGrid::ClosePopupCalendar(Boolean Accept) {
  if (!FPopupCalendar || !FPopupCalendarVisible) return;
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  FPopupCalendar->Conceal();
  FPopupCalendarVisible = false;
  if (!Accept) return;
  const Integer row = FPopupCalendar->GetRow(), col = FPopupCalendar->GetCol();
  if (ErrorRowCol(row, col)) return;
  const WideString value = DateToStr(FPopupCalendar->GetDate());
  TCellInfo* cell = EnsureCellAt(*this, row, col);
  if (cell->GetText() == value) return;
  Boolean old = FChanging;
  FChanging = true;
  struct TRestore {
    Boolean& F;
    Boolean Old;
    ~TRestore() { F = Old; }
  } restore{FChanging, old};
  SetEditText(col, row, value, false);
  RefreshCell(row, col);
  if (FOnUpdateData) {
    if (FDelayFireEvent) {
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
  TKelStrings* own = cell ? cell->ItemsIfAny() : nullptr;
  if (!own || own->GetCount() == 0) DoCellButtonClick(Row, Col);
}

}  // namespace kelbox

namespace kelbox {

// ---- upkeep of an open editor by the cell setters

void TCustomKelGrid::SetEditorFont(Integer Row, Integer Col, const TFont& Value) {
  if (FLoadText) return;
  if (FEdit) {
    auto* ed = static_cast<TInplaceEditor*>(FEdit);
    if (ed->GetEditRow() == Row && ed->GetEditCol() == Col) ed->SetFont(Value);
  }
  if (FMemoEdit) {
    auto* memo = static_cast<TInplaceMemo*>(FMemoEdit);
    if (memo->GetEditRow() == Row && memo->GetEditCol() == Col) memo->SetFont(Value);
  }
}

void TCustomKelGrid::EditorItemsChanged(Integer Row, Integer Col) {
  if (FPickList && !FEditorMode && FListVisible && FPickList->GetRow() == Row && FPickList->GetCol() == Col)
    InitPopupList(Row, Col);
  auto* ed = dynamic_cast<TInplaceEditorList*>(static_cast<TInplaceEditor*>(FEdit));
  if (!ed || ed->GetEditRow() != Row || ed->GetEditCol() != Col || FLoadText) return;
  TCellInfo* cell = PeekCellAt(*this, Row, Col);
  TKelStrings* items = CellPickItems(*this, cell);
  if (ed->GetActiveList() == ed->GetPickList() && items) ed->GetPickList()->GetItems()->Assign(items);
}

}  // namespace kelbox
