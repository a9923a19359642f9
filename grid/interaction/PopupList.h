// The pop-up windows of the grid's drop-downs: TPopupEditListbox, the pick
// list of combo cells with type-ahead, and TPopupMonthCalendar, the
// calendar of date cells. Both are top-level tool windows without a frame
// of the desktop's that never take the keyboard focus: the editor (or the
// grid) keeps it and hands them its keys. Their owner is either the
// drop-down editor or the grid itself (the grid's own list, used while no
// editor is open).
#pragma once

#include "grid/core/KelGrid.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MonthCalendar.h"

namespace kelbox {

class TInplaceEditor;

// What both pop-ups do alike, over the control each is built on: a
// top-level tool window that shows at a screen point without taking the
// focus, and hides again. Instantiated for TCustomListBox and
// TMonthCalendar (PopupList.cpp).
template <class TBase>
class KELBOX_API TPopupWindow : public TBase {
 public:
  explicit TPopupWindow(TComponent* AOwner) : TBase(AOwner) {}
  // Shows the window at Screen (screen coordinates) without activating it.
  void Popup(const TPoint& Screen);
  void Conceal();
  bool IsPoppedUp();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
};

extern template class TPopupWindow<TCustomListBox>;
extern template class TPopupWindow<TMonthCalendar>;

class KELBOX_API TPopupEditListbox : public TPopupWindow<TCustomListBox> {
 public:
  explicit TPopupEditListbox(TComponent* AOwner) : TPopupWindow<TCustomListBox>(AOwner) {}
  // The cell served; Editor is nullptr when the grid owns the list.
  void SetCell(TCustomKelGrid* Grid, TInplaceEditor* Editor, Integer Row, Integer Col);
  Integer GetRow() const { return FRow; }
  Integer GetCol() const { return FCol; }
  // The typed prefix searched for and when its last character came (the
  // millisecond tick count); a pause of more than 2000 ms starts anew.
  String GetSearchText() const { return FSearchText; }
  DWORD GetSearchTickCount() const { return FSearchTickCount; }
  void SetSearchTickCount(DWORD Value) { FSearchTickCount = Value; }
  // Type-ahead: the grid and the editor hand typed characters on here.
  void KeyPress(Char& Key) override;
  String ClassName() const override { return u"TPopupEditListbox"; }

 protected:
  void Paint() override;
  TRect ItemArea() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  String FSearchText;
  DWORD FSearchTickCount = 0;
  TCustomKelGrid* FGrid = nullptr;
  TInplaceEditor* FEditor = nullptr;
  Integer FRow = -1, FCol = -1;
};

class KELBOX_API TPopupMonthCalendar : public TPopupWindow<TMonthCalendar> {
 public:
  explicit TPopupMonthCalendar(TComponent* AOwner) : TPopupWindow<TMonthCalendar>(AOwner) {}
  void SetCell(TCustomKelGrid* Grid, Integer Row, Integer Col);
  Integer GetRow() const { return FRow; }
  Integer GetCol() const { return FCol; }
  String ClassName() const override { return u"TPopupMonthCalendar"; }

 protected:
  void WndProc(TMessage& Message) override;

 private:
  TCustomKelGrid* FGrid = nullptr;
  Integer FRow = -1, FCol = -1;
};

// Where a pop-up of size W x H goes for an anchor rectangle in screen
// coordinates: below it, else above it when it would pass the bottom of
// the work area, kept inside the work area.
KELBOX_API TPoint PlacePopup(const TRect& Anchor, Integer W, Integer H);

}  // namespace kelbox
