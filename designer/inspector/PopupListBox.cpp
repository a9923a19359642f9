/*
 * Runs the inspector's drop-down as a list box with a top-level window of its own, and draws its
 * rows itself. CreateParams and CreateWnd shape the window when its handle is made; Popup then
 * places and shows it, and Conceal hides it. Drawing arrives through the handler set in the
 * constructor and ends in ListBox1DrawItem, which picks between a colour row and a plain or
 * picture row by the fields the opener has set, so they must be in place before the list is shown.
 */
#include "designer/inspector/PopupListBox.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "designer/inspector/Inspector.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kelbox {

TPopupListBox::TPopupListBox(TComponent* AOwner) : TListBox(AOwner) {
  SetStyle(lbOwnerDrawFixed);
  // Whole items only: no item is shown cut off at the bottom edge.
  SetIntegralHeight(true);
  SetItemHeight(13);
  SetOnDrawItem([this](TWinControl*, Integer Index, const TRect& Rect, TOwnerDrawState State) {
    ListBox1DrawItem(Index, Rect, State);
  });
}

void TPopupListBox::CreateParams(TCreateParams& Params) {
  TListBox::CreateParams(Params);
  // A window is either a child or a pop-up, so WS_CHILD goes as WS_POPUP comes; with no parent
  // below, the list may reach past the form's edges.
  Params.Style = (Params.Style | WS_POPUP | WS_BORDER) & ~WS_CHILD;
  // This replaces the extended style the base class set, so the reading-direction bits have to be
  // added after it.
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  AddBiDiModeExStyle(Params.ExStyle);
  Params.WndParent = nullptr;
}

void TPopupListBox::CreateWnd() {
  TListBox::CreateWnd();
  // A top-level window of the desktop that never takes the focus from the
  // editor it drops from.
  if (QWidget* w = GetWindowWidget(FHandle)) {
    QWidget* top = w->window();
    top->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    top->setAttribute(Qt::WA_ShowWithoutActivating);
    top->setFocusPolicy(Qt::NoFocus);
  }
}

void TPopupListBox::Popup(const TRect& Bounds) {
  HandleNeeded();
  SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  if (QWidget* w = GetWindowWidget(FHandle)) {
    QWidget* top = w->window();
    // Under Wayland a pop-up is placed relative to the window showing it.
    if (QWindow* active = QGuiApplication::focusWindow(); active && top->windowHandle() != active) {
      // Asking for the id makes Qt create the native window; until then windowHandle() may be null
      // and could take no transient parent.
      top->winId();
      if (top->windowHandle()) top->windowHandle()->setTransientParent(active);
    }
  }
  SetVisible(true);
  // The two zeros are ignored because of SWP_NOSIZE; the size stays the one given to SetBounds
  // above.
  SetWindowPos(FHandle, HWND_TOPMOST(), Bounds.Left, Bounds.Top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TPopupListBox::Conceal() {
  // Without a handle there is nothing on screen, and none is made just to hide it.
  if (HandleAllocated())
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  SetVisible(false);
}

void TPopupListBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TRect TPopupListBox::ItemArea() {
  TRect r = GetClientRect();
  if (GetIntegralHeight()) {
    const Integer h = GetItemHeight();
    // With items of 13, a client height of 60 gives 60 / 13 = 4 items and an area of 52. A height
    // of 10 gives 0, raised to one item of 13.
    r.Bottom = r.Top + std::max<Integer>(1, r.Height() / h) * h;
  }
  return r;
}

bool TPopupListBox::IsOpen() { return GetVisible() && HandleAllocated() && IsWindowVisible(FHandle); }

void TPopupListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TListBox::MouseMove(Shift, X, Y);
  // The item under the pointer is the one a click takes.
  const Integer i = ItemAtPos(TPoint{X, Y}, true);
  if (i >= 0 && i != GetItemIndex()) SetItemIndex(i);
}

void TPopupListBox::Paint() {
  TListBox::Paint();
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetColor(clBlack);
  c->FrameRect(GetClientRect());
}

void TPopupListBox::ListBox1DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas* c = GetCanvas();
  const String text = Index >= 0 && Index < GetCount() ? GetItems()->GetStrings(Index) : String();
  const bool selected = (State & (odSelected | odFocused)) != 0;
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(selected ? clHighlight : clWhite);
  c->FillRect(Rect);
  c->GetFont()->SetColor(selected ? clWhite : clBlack);
  const Integer textY = Rect.Top + (Rect.Height() - c->TextHeight(text)) / 2;
  if (FColorList) {
    const TColor back = c->GetBrush()->GetColor();
    // A row 13 high at (0, 0) gets a swatch from (1, 1) to (12, 12), and its text starts at 17.
    TRect s{Rect.Left + 1, Rect.Top + 1, Rect.Left + Rect.Height() - 1, Rect.Bottom - 1};
    TColor swatch = clWhite;
    try {
      swatch = InspectorColorValue(text);
    } catch (const std::exception&) {
      // A text that names no colour shows white.
    }
    if (swatch == clDefault) swatch = clBlack;
    c->GetBrush()->SetColor(swatch);
    c->FillRect(s);
    // A frame that shows on the list's colour: black on a light list.
    const COLORREF own = ColorToRGB(GetColor());
    TColor frame = clBlack;
    // A list counts as dark when no channel is above 0xC0, so silver (C0C0C0) still does. Its
    // frame then takes the list's own colour, or white on a selected row.
    if (GetRValue(own) <= 0xC0 && GetGValue(own) <= 0xC0 && GetBValue(own) <= 0xC0)
      frame = selected ? clWhite : GetColor();
    c->GetBrush()->SetColor(frame);
    c->FrameRect(s);
    c->GetBrush()->SetColor(back);
    c->TextOut(s.Right + 5, textY, text);
    return;
  }
  Integer w = 0;
  auto* inspector = dynamic_cast<TInspector*>(FPropInspector);
  auto* prop = dynamic_cast<TProp*>(FPropObj);
  if (inspector && prop && inspector->FOnDrawEnumItem) {
    inspector->FOnDrawEnumItem(inspector, c, FPropName, prop, Index, selected, Rect, w);
    // The handler draws on the same canvas and may leave another font colour behind.
    c->GetFont()->SetColor(selected ? clWhite : clBlack);
  }
  c->GetBrush()->SetStyle(bsClear);
  c->TextOut(Rect.Left + w + 2, textY, text);
  c->GetBrush()->SetStyle(bsSolid);
}

}  // namespace kelbox
