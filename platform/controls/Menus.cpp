// Menu items and popup menus.
#include "platform/controls/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <algorithm>
#include <map>

#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Each child takes itself out of this item's list as it dies, and this item then leaves its
// parent's list. So an item freed directly leaves no stale pointer behind and isn't freed twice.
TMenuItem::~TMenuItem() {
  Destroying();
  Clear();
  if (FParent) FParent->Remove(this);
}

void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Only siblings under the same parent are unchecked, and only at the moment of checking; Insert
  // doesn't settle two radio items that arrive checked.
  if (Value && FRadioItem && FParent)
    for (TMenuItem* i : FParent->FItems)
      if (i != this && i->FRadioItem && i->FGroupIndex == FGroupIndex) i->FChecked = false;
}

void TMenuItem::SetRadioItem(bool Value) {
  FRadioItem = Value;
  if (Value && FChecked) {
    // Cleared first because SetChecked returns early on an unchanged value and would leave the
    // siblings checked.
    FChecked = false;
    SetChecked(true);
  }
}

void TMenuItem::Click() {
  if (FEnabled && FOnClick) FOnClick(this);
}

TMenuItem* TMenuItem::GetItems(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

// An index equal to the count appends. An item has one parent at a time, so it must be removed
// from the old one first. The checks come before any change, so a refused insert leaves the list
// as it was.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EInvalidOperation(u"Menu inserted twice");
  if (Index < 0 || Index > GetCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
}

// GetItems throws for a bad index; the item's destructor takes its entry out of the list.
void TMenuItem::Delete(Integer Index) { delete GetItems(Index); }

// The loop ends because every deleted item removes itself from FItems through its destructor.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

Integer TMenuItem::IndexOf(TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Drops the pointer when told the component is going away.
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

namespace {

// Fills a Qt menu with the visible items; the map tells which item an
// action stands for.
void Build(QMenu* menu, TMenuItem* parent, std::map<QAction*, TMenuItem*>& map) {
  // One set of groups per menu level, matching SetChecked: the same group index in a submenu is a
  // separate group.
  std::map<Byte, QActionGroup*> groups;
  for (Integer i = 0; i < parent->GetCount(); ++i) {
    TMenuItem* item = parent->GetItems(i);
    if (!item->GetVisible()) continue;
    if (item->IsLine()) {
      menu->addSeparator();
      continue;
    }
    QString caption = QString::fromStdU16String(item->GetCaption());
    // An item with children becomes a submenu and isn't entered in the map, so it can't be the one
    // chosen.
    if (item->GetCount() > 0) {
      QMenu* sub = menu->addMenu(caption);
      sub->setEnabled(item->GetEnabled());
      Build(sub, item, map);
      continue;
    }
    QAction* a = menu->addAction(caption);
    a->setEnabled(item->GetEnabled());
    if (item->GetChecked() || item->GetRadioItem()) {
      // Must come before setChecked, which has no effect on an action that isn't checkable.
      a->setCheckable(true);
      a->setChecked(item->GetChecked());
    }
    if (item->GetRadioItem()) {
      QActionGroup*& g = groups[item->GetGroupIndex()];
      if (!g) g = new QActionGroup(menu);
      g->addAction(a);
    }
    map[a] = item;
  }
}

}  // namespace

void TPopupMenu::Popup(Integer X, Integer Y) {
  FPopupPoint = Point(X, Y);
  // Runs before the menu is built, so the handler can still add, hide or disable items.
  if (FOnPopup) FOnPopup(this);
  TMenuItem* chosen = nullptr;
  if (const TModalHook& hook = GetModalHook()) {
    TModalRequest r;
    r.Kind = mkPopupMenu;
    r.Menu = this;
    r.Pos = FPopupPoint;
    hook(r);
    chosen = r.Chosen;
  } else if (!NoDisplayToAsk()) {
    QMenu menu;
    std::map<QAction*, TMenuItem*> map;
    Build(&menu, FItems.get(), map);
    QAction* a = menu.exec(QPoint(X, Y));
    // A dismissed menu gives a null action, which isn't in the map, so nothing is chosen.
    auto it = map.find(a);
    if (it != map.end()) chosen = it->second;
  }
  // The Qt menu is already gone when OnClick runs. Click also ignores a disabled item that a hook
  // may have picked.
  if (chosen) chosen->Click();
}

}  // namespace kelbox
