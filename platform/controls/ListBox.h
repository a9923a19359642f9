// TCustomListBox: a list of strings, one selected, drawn by the control
// itself (or, owner-drawn, by the host through OnDrawItem) on its canvas,
// with a vertical scroll bar when the items do not fit. The list box
// messages (LB_GETCOUNT, LB_GETCURSEL, LB_SETCURSEL, LB_SELECTSTRING,
// LB_FINDSTRING, LB_FINDSTRINGEXACT, LB_GETTOPINDEX, LB_SETTOPINDEX,
// LB_GETITEMHEIGHT, LB_SETITEMHEIGHT, LB_ITEMFROMPOINT, LB_GETITEMRECT,
// LB_RESETCONTENT) are answered as a list box answers them.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/controls/CustomControl.h"
#include "platform/rtl/Classes.h"

namespace kelbox {

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

// The state an owner-drawn item is drawn in (bits).
using TOwnerDrawState = uint32_t;
enum : TOwnerDrawState { odSelected = 0x0001, odFocused = 0x0010 };

using TDrawItemEvent =
    std::function<void(TWinControl* Control, Integer Index, const TRect& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, Integer Index, Integer& Height)>;

class KELBOX_API TCustomListBox : public TCustomControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  // The items; a change of them shows at once.
  TStrings* GetItems() const;
  void SetItems(TStrings* Value);
  Integer GetCount() const;
  // -1: no item selected. An index out of range selects nothing.
  Integer GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  // The first item in view.
  Integer GetTopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer Value);
  // The height of every item (lbStandard and lbOwnerDrawFixed) and the
  // default of lbOwnerDrawVariable; at least 1.
  Integer GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  TListBoxStyle GetStyle() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  // The control's height always holds whole items.
  bool GetIntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value);
  // The item under Pos (client coordinates); when none, -1 with Existing,
  // else the count (the place after the last item).
  Integer ItemAtPos(const TPoint& Pos, bool Existing);
  // The item's rectangle in client coordinates (empty when not in view).
  TRect ItemRect(Integer Index);
  void Clear();
  void SetOnDrawItem(TDrawItemEvent E) { FOnDrawItem = std::move(E); }
  void SetOnMeasureItem(TMeasureItemEvent E) { FOnMeasureItem = std::move(E); }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  String ClassName() const override { return u"TCustomListBox"; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  // Draws one item: OnDrawItem for an owner-drawn list, else the text.
  virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height);
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The arrows, PgUp, PgDn, Home and End, and a typed first letter choose
  // an item; a choice of another item runs OnClick, as a click does (the
  // program's SetItemIndex runs nothing).
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  // Every turn over the control is its own; a whole notch scrolls three
  // lines.
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void WMVScroll(TWMScroll& Message) override;
  void WMSize(TWMSize& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  // The focus mark comes and goes with the keyboard.
  void WMSetFocus(TWMSetFocus& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  // The part of the client area the items are drawn in (a frameless
  // pop-up draws its own frame around it).
  virtual TRect ItemArea();

 private:
  // The first item whose text begins with (Exact: equals) S, ignoring
  // case, searching from the item after Start and wrapping; -1 for none.
  Integer FindString(const String& S, Integer Start, bool Exact) const;
  Integer HeightOf(Integer Index);
  // Items that fit in the client area from the top index down.
  Integer VisibleCount();
  void ItemsChanged();
  void UpdateScrollBar();
  void MakeVisible(Integer Index);
  // The user's keys chose Index: selected and, when it is another item,
  // OnClick.
  void ChooseByKey(Integer Index);

  std::unique_ptr<TStringList> FItems;
  Integer FItemIndex = -1;
  Integer FTopIndex = 0;
  Integer FItemHeight = 16;
  TListBoxStyle FStyle = lbStandard;
  bool FIntegralHeight = false;
  bool FTracking = false;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class KELBOX_API TListBox : public TCustomListBox {
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
  String ClassName() const override { return u"TListBox"; }
};

}  // namespace kelbox
