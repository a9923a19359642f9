// The auto-filter menu of the column header strip: the pop-up under a
// filter button, its items choosing the column's filter kind, and the
// filter dialogs some of them ask first.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

IFilterDialogs* FilterDialogs = nullptr;

// The object tags of the by-text list: 2 lets the entry's rows through.
TObject* ListTag(intptr_t Value) { return reinterpret_cast<TObject*>(Value); }

}  // namespace

IFilterDialogs* SetFilterDialogs(IFilterDialogs* Dialogs) {
  IFilterDialogs* old = FilterDialogs;
  FilterDialogs = Dialogs;
  return old;
}

IFilterDialogs* GetFilterDialogs() { return FilterDialogs; }

void TInnerPanel::CreateMenus() {
  FPopupMenu = std::make_unique<TPopupMenu>(nullptr);
  struct TItem {
    const char16_t* Caption;
    TFilterType Kind;
    Byte GroupIndex;
    bool Radio;
  };
  static const TItem items[] = {
      {SFilterAll, ftAll, 1, true},
      {SFilterTop10, ftTop10, 1, true},
      {SFilterCustom, ftCustom, 1, true},
      {SFilterEmpty, ftBlanks, 1, true},
      {SFilterNoEmpty, ftNonBlanks, 1, true},
      {u"-", ftAll, 0, false},
      {SCustomFilterMore, ftByText, 3, false},
  };
  for (const TItem& it : items) {
    auto* m = new TMenuItem(nullptr);
    m->SetCaption(it.Caption);
    FPopupMenu->GetItems()->Add(m);
    if (m->IsLine()) continue;
    m->SetTag(it.Kind);
    m->SetGroupIndex(it.GroupIndex);
    m->SetRadioItem(it.Radio);
    m->SetOnClick([this](TObject* Sender) { ClickMenu(Sender); });
  }
}

void TInnerPanel::OpenFilterMenu() {
  TCustomKelGrid& g = *FOwner;
  const Integer col = FilterDownCol;
  const TRect r = TopCellRect(col);
  // The button comes up before the menu shows.
  FDownFilter = false;
  InvalidateRect(GetHandle(), &r, false);
  CreateMenus();
  FPopupMenu->SetTag(col);
  // The menu's corner lies under the button's left edge, at the strip's
  // bottom.
  TPoint at{FilterButtonRect(col).Left, GetHeight()};
  ::kelbox::ClientToScreen(GetHandle(), &at);
  if (col < g.FSheet.ColumnList()->GetCount()) {
    const TFilterType kind = static_cast<TKelColumn*>(g.FSheet.ColumnList()->Get(col))->GetFilterType();
    if (kind < ftByText) FPopupMenu->GetItems()->GetItems(kind)->SetChecked(true);
  }
  FPopupMenu->Popup(at.X, at.Y);
}

void TInnerPanel::ClickMenu(TObject* Sender) {
  TCustomKelGrid& g = *FOwner;
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || !FPopupMenu) return;
  const LONG_PTR col = FPopupMenu->GetTag();
  // The columns may have changed while the menu was up.
  if (col < 0 || col >= g.FSheet.ColumnList()->GetCount() || col >= g.GetCols()) return;
  auto* column = static_cast<TKelColumn*>(g.FSheet.ColumnList()->Get(static_cast<Integer>(col)));
  const TFilterType old = column->GetFilterType();
  const LONG_PTR kind = item->GetTag();
  if (kind < ftAll || kind > ftByText) return;
  const auto now = static_cast<TFilterType>(kind);
  if ((now == ftTop10 || now == ftCustom || now == ftByText) && !GetCustomFilter(column, now)) return;
  column->SetFilterType(now);
  if (now != old && HandleAllocated()) {
    // The whole title, so the button's glyph switches between its plain and
    // its filtered form.
    TRect r = TopCellRect(static_cast<Integer>(col));
    r.Top = 0;
    r.Bottom = GetHeight();
    InvalidateRect(GetHandle(), &r, false);
  }
  g.DoFilter();
}

Boolean TInnerPanel::GetCustomFilter(TKelColumn* Column, Integer FilterType) {
  IFilterDialogs* dialogs = FilterDialogs;
  if (!Column || !dialogs) return false;
  switch (FilterType) {
    case ftTop10: {
      TTop10Filter f = Column->GetTop10Filter();
      if (!dialogs->Top10(this, f, Column->GetFilterType() == ftTop10)) return false;
      Column->SetTop10Filter(f.MaxTop, f.Value, f.Item);
      return true;
    }
    case ftCustom: {
      TCustomFilter f = Column->GetCustomFilter();
      if (!dialogs->Custom(this, f, Column->GetFilterType() == ftCustom)) return false;
      Column->SetCustomFilter(f.Condition1, f.Value1, f.And2, f.Condition2, f.Value2, f.IsNumber);
      return true;
    }
    case ftByText: break;
    default: return false;
  }
  TCustomKelGrid& g = *FOwner;
  const Integer col = Column->GetIndex();
  if (col < 0 || col >= g.GetCols()) return false;
  const auto [first, last] = g.FilterRows();
  // The entries: "all", the distinct values in order of first appearance,
  // blanks. Values that differ only in letter case share the entry of the
  // first one met, as the filter looks texts up without regard to case.
  std::vector<String> captions{SFilterAll};
  std::vector<bool> checked{true};
  std::unordered_set<std::u16string> seen;
  Boolean allShown = true, blanksShown = true;
  for (Integer r = first; r <= last; ++r) {
    Boolean hidden;
    const WideString text = g.CellKeyText(r, col, hidden);
    const Boolean visible = g.GetRowVisible(r);
    if (Trim(text).empty()) {
      if (!visible) blanksShown = false;
    } else if (seen.insert(AnsiUpperCase(text)).second) {
      captions.push_back(text);
      checked.push_back(visible);
    }
    if (!visible) allShown = false;
  }
  captions.push_back(SFilterEmpty);
  checked.push_back(blanksShown);
  checked[0] = allShown;
  if (!dialogs->ByText(this, captions, checked) || checked.size() != captions.size()) return false;
  // Only a confirmed dialog touches the column's list: a cancelled one
  // leaves the filter in force as it was.
  TStrings* list = Column->GetCustomFilterTextList();
  list->BeginUpdate();
  list->Clear();
  for (size_t i = 0; i < captions.size(); ++i) list->AddObject(captions[i], ListTag(checked[i] ? 2 : 1));
  list->EndUpdate();
  return true;
}

}  // namespace kelbox
