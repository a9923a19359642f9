// Menu items and popup menus. A popup menu shows its items at a screen
// point and runs the OnClick of the one chosen; the choice goes through the
// modal hook when one is set.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/controls/Component.h"

namespace kelbox {

class KELBOX_API TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  // Frees the items below it.
  ~TMenuItem() override;

  const String& GetCaption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  bool GetChecked() const { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group.
  void SetChecked(bool Value);
  bool GetRadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  Byte GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  const String& GetHint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  // Runs OnClick (nothing for a disabled item).
  virtual void Click();

  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  TMenuItem* GetItems(Integer Index) const;
  TMenuItem* GetParent() const { return FParent; }
  void Add(TMenuItem* Item);
  void Insert(Integer Index, TMenuItem* Item);
  // Takes the item out without freeing it.
  void Remove(TMenuItem* Item);
  // Frees the item at Index.
  void Delete(Integer Index);
  void Clear();
  Integer IndexOf(TMenuItem* Item) const;
  // A caption of "-" makes a separator.
  bool IsLine() const { return FCaption == u"-"; }

  String ClassName() const override { return u"TMenuItem"; }

 private:
  String FCaption;
  String FHint;
  bool FChecked = false;
  bool FRadioItem = false;
  Byte FGroupIndex = 0;
  bool FEnabled = true;
  bool FVisible = true;
  TNotifyEvent FOnClick;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
};

class KELBOX_API TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  TMenuItem* GetItems() { return FItems.get(); }
  // Runs OnPopup, shows the items at the screen point and clicks the item
  // chosen (no item when the menu is dismissed).
  virtual void Popup(Integer X, Integer Y);
  bool GetAutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TComponent* GetPopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  TPoint GetPopupPoint() const { return FPopupPoint; }
  void SetOnPopup(TNotifyEvent Value) { FOnPopup = std::move(Value); }

  String ClassName() const override { return u"TPopupMenu"; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::unique_ptr<TMenuItem> FItems;
  bool FAutoPopup = true;
  TComponent* FPopupComponent = nullptr;
  TPoint FPopupPoint;
  TNotifyEvent FOnPopup;
};

}  // namespace kelbox
