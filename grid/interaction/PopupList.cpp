// The pop-up pick list and calendar windows: top-level, frameless, never
// activated (the editor or grid keeps the keyboard focus and forwards the
// keys), placed under their cell within the screen's work area. The pick
// list searches its items by the characters typed; the calendar commits
// the picked date.
#include "grid/interaction/PopupList.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

constexpr DWORD SearchPause = 2000;
constexpr size_t SearchLimit = 32;

TRect WorkAreaAt(const TPoint& P) {
  QScreen* s = QGuiApplication::screenAt(QPoint(P.X, P.Y));
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const QRect a = s->availableGeometry();
  return TRect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}

// A window that shows without taking the focus and without a frame of the
// desktop's. Under Wayland it is placed relative to the window that shows
// it (its transient parent), which Qt works out from the screen position.
void MakePopupWindow(HWND Handle) {
  QWidget* w = GetWindowWidget(Handle);
  if (!w) return;
  QWidget* top = w->window();
  top->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  top->setAttribute(Qt::WA_ShowWithoutActivating);
  top->setFocusPolicy(Qt::NoFocus);
}

void ShowAt(HWND Handle, const TPoint& Screen) {
  if (QWidget* w = GetWindowWidget(Handle)) {
    QWidget* top = w->window();
    if (QWindow* active = QGuiApplication::focusWindow(); active && top->windowHandle() != active) {
      top->winId();
      if (top->windowHandle()) top->windowHandle()->setTransientParent(active);
    }
  }
  SetWindowPos(Handle, HWND_TOPMOST(), Screen.X, Screen.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void HideWindow(HWND Handle) {
  SetWindowPos(Handle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

}  // namespace

TPoint PlacePopup(const TRect& Anchor, Integer W, Integer H) {
  const TRect area = WorkAreaAt(TPoint{Anchor.Left, Anchor.Top});
  Integer y = Anchor.Bottom;
  if (y + H > area.Bottom) y = Anchor.Top - H;
  y = std::max(area.Top, std::min(y, area.Bottom - H));
  const Integer x = std::max(area.Left, std::min(Anchor.Left, area.Right - W));
  return TPoint{x, y};
}

// ---- what both pop-ups share

template <class TBase>
void TPopupWindow<TBase>::CreateParams(TCreateParams& Params) {
  TBase::CreateParams(Params);
  Params.Style = (Params.Style | WS_POPUP | WS_BORDER) & ~WS_CHILD;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  this->AddBiDiModeExStyle(Params.ExStyle);
  Params.WndParent = nullptr;
}

template <class TBase>
void TPopupWindow<TBase>::CreateWnd() {
  TBase::CreateWnd();
  MakePopupWindow(this->FHandle);
}

template <class TBase>
void TPopupWindow<TBase>::Popup(const TPoint& Screen) {
  this->HandleNeeded();
  ShowAt(this->FHandle, Screen);
}

template <class TBase>
void TPopupWindow<TBase>::Conceal() {
  if (this->HandleAllocated()) HideWindow(this->FHandle);
}

template <class TBase>
bool TPopupWindow<TBase>::IsPoppedUp() {
  return this->HandleAllocated() && IsWindowVisible(this->FHandle);
}

template class TPopupWindow<TCustomListBox>;
template class TPopupWindow<TMonthCalendar>;

// ---- the pick list

void TPopupEditListbox::SetCell(TCustomKelGrid* Grid, TInplaceEditor* Editor, Integer Row, Integer Col) {
  FGrid = Grid;
  FEditor = Editor;
  FRow = Row;
  FCol = Col;
  // A list the grid owns has no parent to follow: it reads as its grid does.
  if (Grid && GetBiDiMode() != Grid->GetBiDiMode()) SetBiDiMode(Grid->GetBiDiMode());
}

void TPopupMonthCalendar::SetCell(TCustomKelGrid* Grid, Integer Row, Integer Col) {
  FGrid = Grid;
  FRow = Row;
  FCol = Col;
  if (Grid && GetBiDiMode() != Grid->GetBiDiMode()) SetBiDiMode(Grid->GetBiDiMode());
}

// The desktop draws no frame round a top-level window: the list draws its
// own, a dark line and a pixel of the list's colour inside it.
TRect TPopupEditListbox::ItemArea() {
  TRect r = GetClientRect();
  return TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
}

void TPopupEditListbox::Paint() {
  TCustomListBox::Paint();
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clWindowFrame);
  c->FrameRect(r);
}

void TPopupEditListbox::KeyPress(Char& Key) {
  if (Key != VK_BACK && (Key < 0x20 || Key > 0xF8F5)) {
    TCustomListBox::KeyPress(Key);
    return;
  }
  // The grid's own list has no editor text to follow: there the typed
  // characters are searched for whatever the cell's direct input says.
  if (FEditor && FEditor->GetDirectInput()) {
    // The character goes to the editor; the list follows its text.
    FSearchText = FEditor->GetText();
  } else {
    const DWORD now = GetTickCount();
    if (static_cast<int32_t>(now - FSearchTickCount) > static_cast<int32_t>(SearchPause)) FSearchText.clear();
    FSearchTickCount = now;
    // Backspace takes back the last character typed.
    if (Key == VK_BACK) {
      if (!FSearchText.empty()) FSearchText.pop_back();
    } else if (FSearchText.size() < SearchLimit) {
      FSearchText.push_back(Key);
    }
  }
  // An empty search text begins every item: the list goes back to its first.
  if (HandleAllocated()) SendMessage(FHandle, LB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>(FSearchText.c_str()));
  Key = 0;
  TCustomListBox::KeyPress(Key);
}

void TPopupEditListbox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomListBox::MouseMove(Shift, X, Y);
  // The selection follows the pointer.
  const Integer i = ItemAtPos(TPoint{X, Y}, true);
  if (i >= 0) SetItemIndex(i);
}

void TPopupEditListbox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomListBox::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const bool inside = X >= 0 && X < FWidth && Y >= 0 && Y < FHeight;
  if (auto* editor = dynamic_cast<TInplaceEditorList*>(GetOwner())) editor->CloseUp(inside);
  else if (FGrid) FGrid->CloseUp(inside);
}

// ---- the calendar

void TPopupMonthCalendar::WndProc(TMessage& Message) {
  TMonthCalendar::WndProc(Message);
  if (Message.Msg != CN_NOTIFY || !Message.LParam) return;
  const int32_t code = reinterpret_cast<const NMHDR*>(Message.LParam)->code;
  if (code == MCN_GETDAYSTATE) {
    if (FGrid && GetOwner() == FGrid) FGrid->FEditors.StartMonthPick();
    return;
  }
  if (code != MCN_SELECT) return;
  if (auto* editor = dynamic_cast<TInplaceEditorList*>(GetOwner())) editor->CloseUp(true);
  else if (FGrid) FGrid->ClosePopupCalendar(true);
}

}  // namespace kelbox
