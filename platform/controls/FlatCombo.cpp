// The flat combo boxes: the frame and drop button painted on the window's
// own pixels round the text widget, and the drop-down list as a pop-up
// list box the box steers.
#include "platform/controls/FlatCombo.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/controls/FlatDraw.h"
#include "platform/controls/ListBox.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"

namespace kelbox {

// The list box hands its item states on unchanged.
static_assert(TFlatItemState{fisSelected} == TOwnerDrawState{odSelected} &&
              TFlatItemState{fisFocused} == TOwnerDrawState{odFocused});

// The drop-down list: a top-level window without a frame of the desktop's
// that never takes the focus, with a raised edge of its own. Its items are
// drawn by the combo box; a release of the mouse button picks.
class TKelFlatComboList : public TCustomListBox {
 public:
  // The list has no component owner; the combo box holds it in FList and destroys it in its own
  // destructor, so FCombo stays valid for the list's lifetime.
  explicit TKelFlatComboList(TKelFlatCustomComboBox* Combo) : TCustomListBox(nullptr), FCombo(Combo) {
    SetStyle(lbOwnerDrawFixed);
    SetOnDrawItem([this](TWinControl*, Integer Index, const TRect& Rect, TOwnerDrawState State) {
      FCombo->DrawItem(GetCanvas(), Index, Rect, State);
    });
  }
  String ClassName() const override { return u"TKelFlatComboList"; }

  // Takes screen coordinates. The window is shown without being activated because the combo box
  // closes its list as soon as it loses the focus.
  void Popup(const TRect& Bounds) {
    HandleNeeded();
    SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    if (QWidget* w = GetWindowWidget(FHandle)) {
      QWidget* top = w->window();
      // Under Wayland a pop-up is placed relative to the window showing it.
      if (QWindow* active = QGuiApplication::focusWindow(); active && top->windowHandle() != active) {
        // Asking for winId makes Qt create the native window, without which windowHandle may be
        // null.
        top->winId();
        if (top->windowHandle()) top->windowHandle()->setTransientParent(active);
      }
    }
    SetWindowPos(FHandle, HWND_TOPMOST(), Bounds.Left, Bounds.Top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  // The window is only hidden, so the next DropDown can use it again.
  void Conceal() {
    if (HandleAllocated())
      SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomListBox::CreateParams(Params);
    // Turns the child window into a pop-up without a parent, so it can reach beyond the form. The
    // border style goes because Paint draws the edge itself.
    Params.Style = (Params.Style | WS_POPUP) & ~(WS_CHILD | WS_BORDER);
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
  }
  void CreateWnd() override {
    TCustomListBox::CreateWnd();
    if (QWidget* w = GetWindowWidget(FHandle)) {
      QWidget* top = w->window();
      // Changing the flags makes Qt hide the widget, which does no harm here since Popup shows it
      // later. The flags and the focus policy keep the focus in the edit part while the list is
      // open.
      top->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
      top->setAttribute(Qt::WA_ShowWithoutActivating);
      top->setFocusPolicy(Qt::NoFocus);
    }
  }
  // Leaves two pixels on each side for the raised edge; GetListHeight adds the matching 4 to the
  // height of the rows.
  TRect ItemArea() override {
    const TRect r = GetClientRect();
    return TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  }
  void Paint() override {
    TCustomListBox::Paint();
    TRect r = GetClientRect();
    DrawEdge(GetCanvas()->GetHandle(), &r, EDGE_RAISED, BF_RECT);
  }
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override {
    TCustomListBox::MouseMove(Shift, X, Y);
    // The mark follows the pointer.
    const Integer i = ItemAtPos(TPoint{X, Y}, true);
    // Off the items the last mark stays. This index is also what CloseUp reads when a release
    // picks.
    if (i >= 0) SetItemIndex(i);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    TCustomListBox::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const bool onItem = ItemAtPos(TPoint{X, Y}, true) >= 0;
    // A release outside the items still closes the list, but picks nothing.
    FCombo->CloseUp(onItem);
  }

 private:
  TKelFlatCustomComboBox* FCombo;
};

// ---- TKelFlatCustomComboBox

TKelFlatCustomComboBox::TKelFlatCustomComboBox(TComponent* AOwner)
    : TCustomEdit(AOwner), FItems(std::make_unique<TStringList>()) {
  FBorderStyle = bsNone;
  // OnClick tells of a pick from the list, not of a click on the box.
  FControlStyle &= ~csClickEvents;
  FItemHeight = flat::TextHeight(FFont);
  SetWidth(100);
  // A list that has become too short for the current index clears it. The open list gets the new
  // items at once; a closed one is filled by DropDown.
  FItems->SetOnChange([this](TObject*) {
    if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
    if (FList && FDroppedDown) FList->GetItems()->Assign(FItems.get());
  });
}

TKelFlatCustomComboBox::~TKelFlatCustomComboBox() {
  // The handler uses this object's fields, so it is detached before the teardown starts. The list
  // points back at the box and goes while the box still exists.
  FItems->SetOnChange(nullptr);
  FList.reset();
}

TStrings* TKelFlatCustomComboBox::GetItems() const { return FItems.get(); }

bool TKelFlatCustomComboBox::GetSorted() const { return FItems->GetSorted(); }

// Sorting moves the items, so the index is looked up again from the text, which itself stays as it
// is.
void TKelFlatCustomComboBox::SetSorted(bool Value) {
  const String text = GetText();
  FItems->SetSorted(Value);
  FItemIndex = FItems->IndexOf(text);
}

void TKelFlatCustomComboBox::SetItemHeight(Integer Value) { FItemHeight = std::max<Integer>(1, Value); }

// An index out of range means no choice: it becomes -1 and the text is emptied.
void TKelFlatCustomComboBox::SetItemIndex(Integer Value) {
  if (Value < 0 || Value >= FItems->GetCount()) Value = -1;
  const String text = Value >= 0 ? FItems->Get(Value) : String();
  // While FSettingChoice is set, neither SetTextValue nor CNCommand looks the text up. With the
  // items a, b, a, a lookup for index 2 would find 0.
  FSettingChoice = FQuietChange = true;
  SetText(text);
  FSettingChoice = FQuietChange = false;
  // The text may name an earlier item too: the index set is the one kept.
  FItemIndex = Value;
  if (FList && FDroppedDown) FList->SetItemIndex(Value);
  Invalidate();
}

void TKelFlatCustomComboBox::SetTextValue(const String& Value) {
  TCustomEdit::SetTextValue(Value);
  // Text set by the program selects the item of that name, or none.
  if (!FSettingChoice) FItemIndex = FItems->IndexOf(Value);
}

void TKelFlatCustomComboBox::CNCommand(TWMCommand& Message) {
  // Typed text is an item or none.
  if (Message.NotifyCode() == EN_CHANGE && !FSettingChoice) FItemIndex = FItems->IndexOf(GetText());
  TCustomEdit::CNCommand(Message);
}

// The path of a user's pick, taken by CloseUp and by the arrow keys of a closed box. Click and
// Change come last, so their handlers find the new text and index in place.
void TKelFlatCustomComboBox::Select(Integer Index) {
  SetItemIndex(Index);
  SelectAll();
  Click();
  Change();
}

Integer TKelFlatCustomComboBox::GetListHeight() const {
  const Integer count = FItems->GetCount();
  // Both counts are taken as the 16-bit numbers a combo box keeps.
  const Integer n = std::min<Integer>(static_cast<uint16_t>(FDropDownCount), static_cast<uint16_t>(count));
  // With rows of 13 pixels, a drop-down count of 8 and 20 items this is 13 * 8 + 4 = 108. An empty
  // list still shows the height of one row.
  if (FDropDownCount > 0 && count > 0) return FItemHeight * n + 4;
  return FItemHeight + 4;
}

HWND TKelFlatCustomComboBox::GetListHandle() const {
  return FList && FList->HandleAllocated() ? FList->GetHandle() : nullptr;
}

TCanvas* TKelFlatCustomComboBox::GetListCanvas() const { return FList ? FList->GetCanvas() : nullptr; }

// PaintFrame and WMPaint both choose the look through this, so a repaint on request and one on a
// state change agree.
bool TKelFlatCustomComboBox::GetSolidBorder() { return FDroppedDown || FHasFocus || FMouseInControl; }

void TKelFlatCustomComboBox::SetDroppedDown(bool Value) {
  if (Value) DropDown();
  else CloseUp(false);
}

void TKelFlatCustomComboBox::DropDown() {
  if (FDroppedDown || !HandleAllocated() || !GetEnabled()) return;
  // The handler may fill the items first.
  if (FOnDropDown) FOnDropDown(this);
  // Tested again because the handler may have destroyed the window.
  if (!HandleAllocated()) return;
  // Created at the first drop and kept. Font, colour, items and index are copied each time, since
  // changes made while the list was closed did not reach it.
  if (!FList) FList = std::make_unique<TKelFlatComboList>(this);
  FList->SetFont(FFont);
  FList->SetColor(FColor);
  FList->HandleNeeded();
  FList->GetItems()->Assign(FItems.get());
  FList->SetItemHeight(FItemHeight);
  FList->SetItemIndex(FItemIndex);
  // Scrolls so that the chosen item is in the last visible row if it lies further down: index 10
  // with a count of 8 gives a top index of 3, showing 3 to 10.
  if (FItemIndex >= 0) FList->SetTopIndex(std::max<Integer>(0, FItemIndex - FDropDownCount + 1));
  else FList->SetTopIndex(0);
  const Integer width = FWidth - 1;
  const Integer height = GetListHeight();
  const TPoint below = ClientToScreen(TPoint{0, FHeight});
  // The list goes above the box when its bottom would pass the screen's.
  const TPoint bottom = ClientToScreen(TPoint{FWidth - 1, flat::TextHeight(FFont) + height + 6});
  FUpDropdown = GetSystemMetrics(SM_CYSCREEN) < bottom.Y;
  // For a box 20 high whose lower edge is at 720 and a list of 108, the top above is 720 - 20 -
  // 108 - 2 = 590. The list then ends at 698, two pixels over the box.
  const Integer top = FUpDropdown ? below.Y - FHeight - height - 2 : below.Y;
  // Set before the list appears, so a repaint or a loss of focus during Popup already finds the
  // box open.
  FDroppedDown = true;
  FList->Popup(Bounds(below.X, top, width, height));
  PaintFrame();
}

// Does nothing on a closed box, so callers need not check. Accept takes the item marked in the
// list; otherwise text and index stay as they were.
void TKelFlatCustomComboBox::CloseUp(bool Accept) {
  if (!FDroppedDown) return;
  // Gives the mouse back if the list holds it, as the list is about to disappear.
  if (HWND capture = GetCapture(); capture && FList && capture == GetListHandle()) ReleaseCapture();
  const Integer index = FList ? FList->GetItemIndex() : -1;
  if (FList) FList->Conceal();
  FDroppedDown = false;
  PaintFrame();
  // Comes last, when the box already counts as closed: SetItemIndex then leaves the hidden list
  // alone, and a handler may drop the list down again.
  if (Accept && index >= 0) Select(index);
}

TRect TKelFlatCustomComboBox::WidgetRect() {
  // The edit part sits three pixels inside the frame, left of the button
  // strip.
  const Integer w = std::max<Integer>(0, FWidth - FButtonWidth - 7 - FEditOffset);
  const Integer h = std::max<Integer>(0, FHeight - 6);
  // With a width of 100, a button width of 11 and no edit offset, w is 82 and the text fills
  // columns 3 to 84. Column 85 belongs to the inner frame, 86 to the parting line, and the button
  // starts at 87.
  return Bounds(FEditOffset + 3, 3, w, h);
}

// Draws three rings, each one pixel wide: the outermost sunken or flat, then one in the button
// colour, then one in the window colour round the text. The third stops short of the button.
void TKelFlatCustomComboBox::PaintBorder(HDC DC, bool Solid) {
  TRect r{0, 0, FWidth, FHeight};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  TRect inner{1, 1, FWidth - 1, FHeight - 1};
  FrameRect(DC, &inner, face);
  inner = TRect{2, 2, FWidth - 2 - FButtonWidth - 1, FHeight - 2};
  FrameRect(DC, &inner, GetSysColorBrush(COLOR_WINDOW));
  if (Solid) DrawEdge(DC, &r, BDR_SUNKENOUTER, BF_RECT);
  else FrameRect(DC, &r, face);
}

void TKelFlatCustomComboBox::PaintGlyph(HDC DC, Integer X, Integer Y) {
  // A down-pointing triangle of 5, 3 and 1 pixels.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(DC, pen);
  for (Integer row = 0; row < 3; ++row) {
    MoveToEx(DC, X + row, Y + row, nullptr);
    // LineTo leaves out its end point, so row 0 covers X to X + 4 and row 2 only X + 2.
    LineTo(DC, X + 5 - row, Y + row);
  }
  // A pen must not be deleted while it is selected into a device context, so the old one goes back
  // first.
  SelectObject(DC, old);
  DeleteObject(pen);
}

// State 0 is the idle flat button, 1 the raised one of an active box and 2 the pressed one while
// the list is open.
void TKelFlatCustomComboBox::PaintButton(HDC DC, Integer State) {
  TRect b{FWidth - FButtonWidth - 2, 2, FWidth - 2, FHeight - 2};
  FillRect(DC, &b, GetSysColorBrush(COLOR_BTNFACE));
  // Centres the five-pixel glyph: with a width of 100 and a button width of 11, x is 90, so the
  // glyph takes columns 90 to 94 of a button covering 87 to 97.
  const Integer x = FButtonWidth / 2 + FWidth - FButtonWidth - 4;
  const Integer y = (FHeight - 4) / 2 + 1;
  // The line parting the button from the text, down the right edge of the
  // window shrunk by the button.
  const Integer sepX = FWidth - 3 - FButtonWidth;
  const Integer sepInset = State == 0 ? 2 : 1;
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(State == 0 ? clWindow : clBtnFace));
  HGDIOBJ old = SelectObject(DC, pen);
  if (State == 0) FrameRect(DC, &b, GetSysColorBrush(COLOR_WINDOW));
  else DrawEdge(DC, &b, State == 1 ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  MoveToEx(DC, sepX, sepInset, nullptr);
  LineTo(DC, sepX, FHeight - sepInset);
  SelectObject(DC, old);
  DeleteObject(pen);
  // Moving the glyph one pixel right and down makes the button look pressed.
  if (State == 2) PaintGlyph(DC, x + 1, y + 1);
  else PaintGlyph(DC, x, y);
}

void TKelFlatCustomComboBox::PaintDisabled(HDC DC) {
  TRect r{0, 0, FWidth, FHeight};
  FillRect(DC, &r, GetSysColorBrush(COLOR_BTNFACE));
  r = TRect{2, 2, FWidth - 2, FHeight - 2};
  FrameRect(DC, &r, GetSysColorBrush(COLOR_WINDOW));
  // The same position as in PaintButton, so the triangle does not jump when the box is enabled or
  // disabled.
  PaintGlyph(DC, FButtonWidth / 2 + FWidth - FButtonWidth - 4, (FHeight - 4) / 2 + 1);
}

// Paints straight onto the window when the state changes, without waiting for a paint message. On
// an enabled box it touches only the frame and the button, so the text is not redrawn.
void TKelFlatCustomComboBox::PaintFrame() {
  if (!HandleAllocated()) return;
  HDC dc = GetWindowDC(FHandle);
  if (!dc) return;
  if (!GetEnabled()) {
    PaintDisabled(dc);
  } else if (GetSolidBorder()) {
    PaintBorder(dc, true);
    PaintButton(dc, FDroppedDown ? 2 : 1);
  } else {
    PaintBorder(dc, false);
    PaintButton(dc, 0);
  }
  ReleaseDC(FHandle, dc);
}

// Fills the strip that FEditOffset keeps free left of the text; with an offset of 0 there is no
// strip. The item index is not used here.
void TKelFlatCustomComboBox::DrawImage(HDC DC, Integer, const TRect& Rect) {
  if (FEditOffset > 0) FillRect(DC, &Rect, GetSysColorBrush(COLOR_WINDOW));
}

void TKelFlatCustomComboBox::WMPaint(TWMPaint& Message) {
  if (!FHandle) return;
  PAINTSTRUCT ps;
  // A device context that comes with the message is used as it is; BeginPaint runs only without
  // one, and EndPaint below follows the same test.
  HDC dc = Message.DC() ? Message.DC() : BeginPaint(FHandle, &ps);
  if (dc) {
    TRect r{0, 0, FWidth, FHeight};
    HBRUSH b = CreateSolidBrush(ColorToRGB(FColor));
    // The background goes down first because the frame, the strip and the button are drawn over
    // it.
    FillRect(dc, &r, b);
    DeleteObject(b);
    if (!GetEnabled()) {
      PaintDisabled(dc);
    } else {
      DrawImage(dc, FItemIndex, TRect{3, 3, FEditOffset + 3, FHeight - 3});
      if (GetSolidBorder()) {
        PaintBorder(dc, true);
        PaintButton(dc, FDroppedDown ? 2 : 1);
      } else {
        PaintBorder(dc, false);
        PaintButton(dc, 0);
      }
    }
  }
  if (!Message.DC()) EndPaint(FHandle, &ps);
  Message.SetResult(0);
}

void TKelFlatCustomComboBox::WMSetFocus(TWMSetFocus& Message) {
  // Set before the base class runs, so a repaint it causes already shows the active frame.
  FHasFocus = true;
  TCustomEdit::WMSetFocus(Message);
  PaintFrame();
}

void TKelFlatCustomComboBox::WMKillFocus(TWMKillFocus& Message) {
  FHasFocus = false;
  TCustomEdit::WMKillFocus(Message);
  // A lost focus closes the list without a pick. PaintFrame follows because CloseUp returns early,
  // without painting, when no list is open.
  CloseUp(false);
  PaintFrame();
}

void TKelFlatCustomComboBox::CMMouseEnter(TMessage& Message) {
  TCustomEdit::CMMouseEnter(Message);
  // Only a message with an LParam of 0 changes the hover state; CMMouseLeave applies the same
  // test, so the two stay paired.
  if (Message.LParam != 0) return;
  FMouseInControl = true;
  if (GetEnabled()) PaintFrame();
}

void TKelFlatCustomComboBox::CMMouseLeave(TMessage& Message) {
  TCustomEdit::CMMouseLeave(Message);
  if (Message.LParam != 0) return;
  FMouseInControl = false;
  if (GetEnabled()) PaintFrame();
}

void TKelFlatCustomComboBox::CMEnabledChanged(TMessage& Message) {
  if (!GetEnabled()) CloseUp(false);
  TCustomEdit::CMEnabledChanged(Message);
  Invalidate();
}

void TKelFlatCustomComboBox::CMFontChanged(TMessage& Message) {
  TCustomEdit::CMFontChanged(Message);
  // A new font replaces any height given through SetItemHeight, so a caller with its own height
  // must set it again afterwards.
  FItemHeight = std::max<Integer>(1, flat::TextHeight(FFont));
}

void TKelFlatCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // A Key of 0 means the base class has used the key up; below, the box sets it to 0 for the keys
  // it handles itself.
  if (Key == 0) return;
  const bool alt = (Shift & ssAlt) != 0;
  if (Key == VK_F4 || ((Key == VK_UP || Key == VK_DOWN) && alt)) {
    // The same keys open and close the list, and closing it this way takes the marked item, as
    // Enter does.
    if (FDroppedDown) CloseUp(true);
    else DropDown();
    Key = 0;
    return;
  }
  if (FDroppedDown) {
    switch (Key) {
      case VK_RETURN:
      case VK_ESCAPE:
        CloseUp(Key == VK_RETURN);
        Key = 0;
        return;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
        // The list never has the focus, so movement keys are passed on to it. They move only its
        // mark; the box changes when CloseUp accepts.
        if (FList && FList->HandleAllocated()) SendMessage(FList->GetHandle(), WM_KEYDOWN, Key, 0);
        Key = 0;
        return;
      default: return;
    }
  }
  // A closed box steps through the items.
  if ((Key == VK_UP || Key == VK_DOWN) && FItems->GetCount() > 0) {
    // With no item chosen, either key goes to item 0. At the ends the clamp keeps the index, so
    // Down on the last of three items stays at 2 and fires no events.
    Integer next = FItemIndex < 0 ? 0 : FItemIndex + (Key == VK_UP ? -1 : 1);
    next = std::clamp<Integer>(next, 0, FItems->GetCount() - 1);
    if (next != FItemIndex) Select(next);
    Key = 0;
  }
}

void TKelFlatCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomEdit::MouseDown(Button, Shift, X, Y);
  // The button's area starts at the parting line: with a width of 100 and a button width of 11, X
  // from 86 to 99 counts.
  if (Button != mbLeft || X < FWidth - FButtonWidth - 3 || X >= FWidth || Y < 0 || Y >= FHeight) return;
  // The focus is taken before the list opens, so that keys reach this box and a later loss of
  // focus can close the list.
  if (HandleAllocated() && GetFocus() != FHandle && CanFocus()) SetFocus();
  if (FDroppedDown) CloseUp(false);
  else DropDown();
}

void TKelFlatCustomComboBox::DrawItem(TCanvas* Canvas, Integer Index, const TRect& Rect, TFlatItemState State) {
  if (FOnDrawItem) {
    // A handler replaces the whole drawing, background included.
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  const bool selected = (State & fisSelected) != 0;
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(selected ? clHighlight : FColor);
  Canvas->FillRect(Rect);
  Canvas->GetFont()->SetColor(selected ? clHighlightText : FFont.GetColor());
  // Index comes from the list's copy of the items. DropDown and the OnChange handler keep that
  // copy in step with FItems, so it fits here too.
  const String text = FItems->Get(Index);
  // Centres the text in the row: a text 13 high in a row of 17 starts 2 pixels down.
  Canvas->TextRect(Rect, Rect.Left + 2, Rect.Top + (Rect.Height() - Canvas->TextHeight(text)) / 2, text);
}

}  // namespace kelbox
