// TWinControl: the window, child controls, focus and keys.
#include "platform/controls/WinControl.h"

#include <QWidget>
#include <unordered_map>

#include "platform/controls/Application.h"
#include "platform/controls/ControlHost.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {

std::unordered_map<HWND, TWinControl*>& Controls() {
  static std::unordered_map<HWND, TWinControl*> map;
  return map;
}

bool IsMouseMessage(UINT m) {
  return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL && m != WM_MOUSEHWHEEL;
}

}  // namespace

TWinControl* FindControl(HWND Handle) {
  auto it = Controls().find(Handle);
  return it == Controls().end() ? nullptr : it->second;
}

bool IsKeyMsg(HWND Target, UINT Msg, WPARAM Key, LPARAM KeyData) {
  TWinControl* control = nullptr;
  for (HWND h = Target; h && !control; h = GetParent(h)) control = FindControl(h);
  return control && control->Perform(CN_BASE + Msg, Key, KeyData) != 0;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  Destroying();
  if (TCustomForm* f = GetParentForm(); f && f != static_cast<TControl*>(this)) f->ControlGoing(this);
  if (auto* host = dynamic_cast<TControlHost*>(FHostParent)) host->FControl = nullptr;
  DestroyHandle();
  // The controls this one still parents go with it.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    delete c;
  }
}

// ---- the window -----------------------------------------------------------------

HWND TWinControl::GetHandle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle || FCreatingHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::SetParentWindow(HWND Value) {
  if (FParentWindow == Value) return;
  FParentWindow = Value;
  if (!FParent && HandleAllocated()) RecreateWnd();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (FParent || FParentWindow) Params.Style |= WS_CHILD;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  AddBiDiModeExStyle(Params.ExStyle);
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent ? FParent->FHandle : FParentWindow;
  Params.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  TCreateWindowParams p;
  p.ExStyle = Params.ExStyle;
  p.Style = Params.Style & ~static_cast<DWORD>(WS_VISIBLE);  // shown by UpdateShowing
  p.Caption = Params.Caption;
  p.X = Params.X;
  p.Y = Params.Y;
  p.Width = Params.Width;
  p.Height = Params.Height;
  p.Parent = Params.WndParent;
  p.WndProc = [this](TMessage& m) { MainWndProc(m); };
  FHandle = CreateWindowEx(p);
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if (FParent) params.WndParent = FParent->GetHandle();
  CreateWindowHandle(params);
  if (!FHandle) throw EInvalidOperation(u"Error creating window for " + ClassName());
  Controls()[FHandle] = this;
  if (!FParent && !FParentWindow && FHostParent) SetHostParent(FHostParent);
  // From the first window on, resting the pointer on a control shows its
  // hint.
  if (Application) Application->WatchHints();
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  FCreatingHandle = true;
  FControlState |= csCreating;
  try {
    CreateWnd();
  } catch (...) {
    FCreatingHandle = false;
    FControlState &= ~static_cast<TControlState>(csCreating);
    throw;
  }
  FCreatingHandle = false;
  FControlState &= ~static_cast<TControlState>(csCreating);
  InitializeWnd();
  // The windows of the children follow in their z-order.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->CreateHandle();
  UpdateShowing();
}

void TWinControl::DestroyWnd() {
  if (FHandle) {
    // Keep the text the window held for the next one.
    FText = GetWindowText(FHandle);
    DestroyWindow(FHandle);
  }
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  FControlState |= csDestroyingHandle;
  DestroyWnd();
  FControlState &= ~static_cast<TControlState>(csDestroyingHandle);
  if (FHandle) {
    Controls().erase(FHandle);
    FHandle = nullptr;
  }
  FShowing = false;
}

void TWinControl::RecreateWnd() {
  if (!HandleAllocated()) return;
  bool focused = Focused();
  DestroyHandle();
  HandleNeeded();
  if (focused && CanFocus()) ::kelbox::SetFocus(FHandle);
}

QWidget* TWinControl::GetHostWidget() {
  HandleNeeded();
  QWidget* client = GetWindowWidget(FHandle);
  return client ? client->parentWidget() : nullptr;
}

void TWinControl::SetHostParent(QWidget* Parent) {
  FHostParent = Parent;
  if (!FHandle || FParent || FParentWindow) return;
  QWidget* client = GetWindowWidget(FHandle);
  QWidget* frame = client ? client->parentWidget() : nullptr;
  if (!frame) return;
  frame->setParent(Parent);
  frame->move(0, 0);
  frame->setVisible(FShowing);
}

void TWinControl::UpdateShowing() {
  if (!FHandle) return;
  bool show = FVisible;
  if (show != FShowing) {
    FShowing = show;
    Perform(CM_SHOWINGCHANGED, 0, 0);
  }
}

void TWinControl::MainWndProc(TMessage& Message) {
  HWND h = FHandle;
  bool lastMessage = Message.Msg == WM_NCDESTROY;
  try {
    Perform(Message);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
  // WM_NCDESTROY ends the window; the control may already be gone when a
  // handler freed it, so only the table is looked at then.
  if (lastMessage && h) {
    auto it = Controls().find(h);
    if (it != Controls().end()) {
      TWinControl* self = it->second;
      Controls().erase(it);
      self->FHandle = nullptr;
      self->FShowing = false;
    }
  }
}

// ---- children ----------------------------------------------------------------

TControl* TWinControl::GetControls(Integer Index) const {
  if (Index < 0 || Index >= GetControlCount())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  if (auto* wc = dynamic_cast<TWinControl*>(AControl); wc && wc->ContainsControl(this))
    throw EInvalidOperation(u"A control cannot be the parent of its own parent");
  AControl->FParent = this;
  FControls.push_back(AControl);
  if (auto* wc = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(wc);
  if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
  if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (AControl->FParentShowHint) AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  if (AControl->FParentBiDiMode) AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
  if (auto* wc = dynamic_cast<TWinControl*>(AControl)) {
    if (wc->HandleAllocated()) {
      if (HandleAllocated()) {
        ::kelbox::SetParent(wc->FHandle, FHandle);
        SetWindowPos(wc->FHandle, nullptr, wc->FLeft, wc->FTop, wc->FWidth, wc->FHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        wc->DestroyHandle();
      }
    } else if (HandleAllocated()) {
      wc->CreateHandle();
    }
  }
  AControl->Invalidate();
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  if (!HasState(csDestroying)) Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  AControl->Invalidate();
  if (GetCaptureControl() == AControl) SetCaptureControl(nullptr);
  if (FMouseControl == AControl) FMouseControl = nullptr;
  it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it != FControls.end()) FControls.erase(it);
  std::erase(FTabList, AControl);
  AControl->FParent = nullptr;
  if (TCustomForm* f = GetParentForm()) {
    if (auto* wc = dynamic_cast<TWinControl*>(AControl)) f->ControlGoing(wc);
  }
  // A windowed control taken off its parent has no place for its window.
  if (auto* wc = dynamic_cast<TWinControl*>(AControl)) wc->DestroyHandle();
}

bool TWinControl::ContainsControl(TControl* Control) {
  for (TControl* c = Control; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
    if (windowed && !AllowWinControls) continue;
    if (!c->FVisible || (!c->FEnabled && !AllowDisabled)) continue;
    if (Pos.X < c->FLeft || Pos.X >= c->FLeft + c->FWidth || Pos.Y < c->FTop || Pos.Y >= c->FTop + c->FHeight)
      continue;
    if (c->Perform(CM_HITTEST, 0, PointToLParam(Pos.X - c->FLeft, Pos.Y - c->FTop)) != 0) return c;
  }
  return nullptr;
}

void TWinControl::PaintControls(HDC DC) {
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (dynamic_cast<TWinControl*>(c) || !c->FVisible) continue;
    int saved = SaveDC(DC);
    OffsetViewportOrgEx(DC, c->FLeft, c->FTop, nullptr);
    IntersectClipRect(DC, 0, 0, c->FWidth, c->FHeight);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, saved);
  }
}

// ---- geometry ------------------------------------------------------------------

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (!HandleAllocated()) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // WM_WINDOWPOSCHANGED and WM_SIZE come back from the window.
  SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect TWinControl::GetClientRect() {
  if (!HandleAllocated()) return TControl::GetClientRect();
  TRect r;
  ::kelbox::GetClientRect(FHandle, &r);
  return r;
}

TPoint TWinControl::GetClientOrigin() {
  if (!HandleAllocated()) return TControl::GetClientOrigin();
  TPoint p{0, 0};
  ::kelbox::ClientToScreen(FHandle, &p);
  return p;
}

String TWinControl::GetText() {
  if (HandleAllocated()) return GetWindowText(FHandle);
  return FText;
}

void TWinControl::SetTextValue(const String& Value) {
  FText = Value;
  if (HandleAllocated()) SetWindowText(FHandle, Value);
}

bool TWinControl::IsShowing() { return HandleAllocated() && IsWindowVisible(FHandle); }

void TWinControl::Invalidate() {
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, (FControlStyle & csOpaque) == 0);
}

void TWinControl::Update() {
  if (HandleAllocated()) UpdateWindow(FHandle);
}

// ---- focus ---------------------------------------------------------------------

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm();
  if (form && !(form->GetVisible() && form->GetEnabled())) return false;
  for (TControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

bool TWinControl::Focused() { return HandleAllocated() && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  ::kelbox::SetFocus(GetHandle());
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (HandleAllocated()) {
    LONG style = GetWindowLong(FHandle, GWL_STYLE);
    style = Value ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP));
    SetWindowLong(FHandle, GWL_STYLE, style);
  }
}

Integer TWinControl::GetTabOrder() const {
  if (!FParent) return -1;
  const auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

void TWinControl::SetTabOrder(Integer Value) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  const size_t at = Value < 0 || static_cast<size_t>(Value) > list.size() ? list.size() : static_cast<size_t>(Value);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const size_t n = list.size();
  auto found = std::find(list.begin(), list.end(), CurControl);
  // Not in the list: forward starts at the first control, backward at the
  // last.
  const size_t start = found != list.end() ? static_cast<size_t>(found - list.begin()) : GoForward ? n - 1 : 0;
  size_t i = start;
  do {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[i];
    if (c->CanFocus() && (!CheckTabStop || c->GetTabStop()) && (!CheckParent || c->GetParent() == this)) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) next->SetFocus();
}

// ---- keys ------------------------------------------------------------------------

bool TWinControl::DoKeyDown(TWMKey& Message) {
  TCustomForm* form = GetParentForm();
  if (form && form != static_cast<TControl*>(this) && form->GetKeyPreview() && form->DoKeyDown(Message))
    return true;
  if (FControlStyle & csNoStdEvents) return false;
  Word key = Message.CharCode();
  KeyDown(key, KeyDataToShiftState(Message.KeyData()));
  Message.SetCharCode(key);
  return key == 0;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
  TCustomForm* form = GetParentForm();
  if (form && form != static_cast<TControl*>(this) && form->GetKeyPreview() && form->DoKeyPress(Message))
    return true;
  if (FControlStyle & csNoStdEvents) return false;
  Char key = static_cast<Char>(Message.CharCode());
  KeyPress(key);
  Message.SetCharCode(key);
  return key == 0;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  TCustomForm* form = GetParentForm();
  if (form && form != static_cast<TControl*>(this) && form->GetKeyPreview() && form->DoKeyUp(Message))
    return true;
  if (FControlStyle & csNoStdEvents) return false;
  Word key = Message.CharCode();
  KeyUp(key, KeyDataToShiftState(Message.KeyData()));
  Message.SetCharCode(key);
  return key == 0;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(Char& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

// ---- messages --------------------------------------------------------------------

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* target = nullptr;
  TControl* cap = GetCaptureControl();
  if (cap && cap->FParent == this) target = cap;
  else if (!cap) target = ControlAtPos(LParamToPoint(Message.LParam), false);
  if (!target) return false;
  TPoint p = LParamToPoint(Message.LParam);
  Message.Result = target->Perform(Message.Msg, Message.WParam, PointToLParam(p.X - target->FLeft, p.Y - target->FTop));
  return true;
}

// A windowless control has no window for the pointer to enter, so its
// parent tells it: the control under the pointer gets CM_MOUSEENTER when the
// pointer comes over it and CM_MOUSELEAVE when the pointer moves off it,
// leaves the window or goes on into a child window. While some control holds
// the mouse captured, only that control hears of it, so a pressed control
// learns that the pointer left.
void TWinControl::TrackMouseControl(TControl* Control) {
  if (Control == FMouseControl) return;
  TControl* old = FMouseControl;
  FMouseControl = Control;
  TControl* cap = GetCaptureControl();
  if (old && (!cap || cap == old)) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (Control && Control == FMouseControl && (!cap || cap == Control)) Control->Perform(CM_MOUSEENTER, 0, 0);
}

void TWinControl::WndProc(TMessage& Message) {
  if (!HasState(csDesigning)) {
    if (Message.Msg == WM_MOUSEMOVE) TrackMouseControl(ControlAtPos(LParamToPoint(Message.LParam), true));
    else if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0) TrackMouseControl(nullptr);
    else if (Message.Msg == CM_MOUSEENTER && dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(Message.LParam)))
      TrackMouseControl(nullptr);
  }
  if (IsMouseMessage(Message.Msg) && !HasState(csDesigning) && IsControlMouseMsg(Message)) return;
  TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: { TWMPaint v(m); WMPaint(v); return; }
    case WM_ERASEBKGND: { TWMEraseBkgnd v(m); WMEraseBkgnd(v); return; }
    case WM_SIZE: { TWMSize v(m); WMSize(v); return; }
    case WM_MOVE: { TWMMove v(m); WMMove(v); return; }
    case WM_WINDOWPOSCHANGED: { TWMWindowPosChanged v(m); WMWindowPosChanged(v); return; }
    case WM_SETFOCUS: { TWMSetFocus v(m); WMSetFocus(v); return; }
    case WM_KILLFOCUS: { TWMKillFocus v(m); WMKillFocus(v); return; }
    case WM_KEYDOWN: { TWMKey v(m); WMKeyDown(v); return; }
    case WM_KEYUP: { TWMKey v(m); WMKeyUp(v); return; }
    case WM_CHAR: { TWMKey v(m); WMChar(v); return; }
    case WM_SYSKEYDOWN: { TWMKey v(m); WMSysKeyDown(v); return; }
    case WM_GETDLGCODE: { TWMGetDlgCode v(m); WMGetDlgCode(v); return; }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      TWMKey v(m);
      CNKeyDown(v);
      return;
    }
    case CM_DIALOGKEY: {
      TWMKey v(m);
      CMDialogKey(v);
      return;
    }
    case CM_SHOWHINTCHANGED:
      for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
      return;
    case WM_HSCROLL: { TWMScroll v(m); WMHScroll(v); return; }
    case WM_VSCROLL: { TWMScroll v(m); WMVScroll(v); return; }
    case WM_TIMER: { TWMTimer v(m); WMTimer(v); return; }
    case WM_SETCURSOR: { TWMSetCursor v(m); WMSetCursor(v); return; }
    case WM_NCHITTEST: { TWMNCHitTest v(m); WMNCHitTest(v); return; }
    case WM_COMMAND: { TWMCommand v(m); WMCommand(v); return; }
    case WM_SYSCOMMAND: WMSysCommand(m); return;
    case WM_NCLBUTTONDOWN: { TWMMouse v(m); WMNCLButtonDown(v); return; }
    case WM_NCDESTROY: WMNCDestroy(m); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(m); return;
    case CM_ENTER: CMEnter(m); return;
    case CM_EXIT: CMExit(m); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(m); return;
    case CM_CONTROLCHANGE: CMControlChange(m); return;
    default: TControl::Dispatch(m); return;
  }
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (FHandle) ::kelbox::DefWindowProc(FHandle, Message);
  else TControl::DefaultHandler(Message);
}

void TWinControl::WMPaint(TWMPaint& Message) {
  if (!FHandle) return;
  // A plain windowed control shows its colour and the controls without
  // window that lie on it.
  auto paint = [this](HDC dc) {
    if (!(FControlStyle & csOpaque)) {
      TRect r;
      GetClipBox(dc, &r);
      HBRUSH b = CreateSolidBrush(ColorToRGB(FColor));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    PaintControls(dc);
  };
  if (Message.DC()) {
    paint(Message.DC());
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  if (dc) paint(dc);
  EndPaint(FHandle, &ps);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  if (!FHandle || !Message.DC()) return;
  TRect r = GetClientRect();
  HBRUSH b = CreateSolidBrush(ColorToRGB(FColor));
  FillRect(Message.DC(), &r, b);
  DeleteObject(b);
  Message.SetResult(1);
}

void TWinControl::WMSize(TWMSize& Message) {
  DefaultHandler(Message.Message());
  Resize();
}

void TWinControl::WMMove(TWMMove& Message) { DefaultHandler(Message.Message()); }

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
  // A window moved or sized from outside (the user, a layout) brings the
  // bounds along.
  if (const WINDOWPOS* wp = Message.WindowPos()) {
    if (!(wp->flags & SWP_NOMOVE) || !(wp->flags & SWP_NOSIZE)) UpdateBoundsRect(Bounds(wp->x, wp->y, wp->cx, wp->cy));
  }
  DefaultHandler(Message.Message());
}

void TWinControl::WMSetFocus(TWMSetFocus& Message) {
  DefaultHandler(Message.Message());
  TCustomForm* form = GetParentForm();
  if (form && form != static_cast<TControl*>(this)) form->SetFocusedControl(this);
  else if (!form) Perform(CM_ENTER, 0, 0);
}

void TWinControl::WMKillFocus(TWMKillFocus& Message) {
  DefaultHandler(Message.Message());
  if (!GetParentForm()) Perform(CM_EXIT, 0, 0);
}

void TWinControl::WMKeyDown(TWMKey& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(Message.Message());
}

void TWinControl::WMKeyUp(TWMKey& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message.Message());
}

void TWinControl::WMChar(TWMKey& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(Message.Message());
}

void TWinControl::WMSysKeyDown(TWMKey& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(Message.Message());
}

void TWinControl::WMGetDlgCode(TWMGetDlgCode& Message) { DefaultHandler(Message.Message()); }

void TWinControl::CNKeyDown(TWMKey& Message) {
  Message.SetResult(0);
  if (HasState(csDesigning)) return;
  LRESULT mask = 0;
  switch (Message.CharCode()) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    // Ctrl+PgUp and Ctrl+PgDn turn the pages of a tab strip in the form.
    case VK_PRIOR:
    case VK_NEXT:
      if (GetKeyState(VK_CONTROL) >= 0) return;
      mask = DLGC_WANTALLKEYS;
      break;
    default: return;
  }
  if ((Perform(WM_GETDLGCODE, 0, 0) & mask) != 0) return;
  TCustomForm* form = GetParentForm();
  if (form && form->Perform(CM_DIALOGKEY, Message.CharCode(), static_cast<LPARAM>(Message.KeyData())) != 0)
    Message.SetResult(1);
}

void TWinControl::CMDialogKey(TWMKey& Message) {
  // Every control inside is offered the key (a default or cancel button
  // takes Return or Esc) until one uses it.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    const LRESULT used = c->Perform(CM_DIALOGKEY, Message.CharCode(), static_cast<LPARAM>(Message.KeyData()));
    if (used != 0) {
      Message.SetResult(used);
      return;
    }
  }
  DefaultHandler(Message.Message());
}
void TWinControl::WMHScroll(TWMScroll& Message) { DefaultHandler(Message.Message()); }
void TWinControl::WMVScroll(TWMScroll& Message) { DefaultHandler(Message.Message()); }
void TWinControl::WMTimer(TWMTimer& Message) { DefaultHandler(Message.Message()); }

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
  if (Message.CursorWnd() == FHandle && Message.HitTest() == HTCLIENT) {
    TCursor cursor = Screen ? Screen->GetCursor() : crDefault;
    if (cursor == crDefault) {
      TPoint p;
      GetCursorPos(&p);
      p = ScreenToClient(p);
      TControl* c = ControlAtPos(p, false);
      cursor = c ? c->GetCursor() : FCursor;
    }
    if (cursor != crDefault && Screen) {
      ::kelbox::SetCursor(Screen->GetCursors(cursor));
      Message.SetResult(1);
      return;
    }
  }
  DefaultHandler(Message.Message());
}

void TWinControl::WMNCHitTest(TWMNCHitTest& Message) { DefaultHandler(Message.Message()); }

void TWinControl::WMCommand(TWMCommand& Message) {
  // A notification from a child window goes back to its control.
  if (TWinControl* c = FindControl(Message.Ctl()); c && c != this) {
    Message.SetResult(c->Perform(CN_COMMAND, Message.Message().WParam, Message.Message().LParam));
    return;
  }
  DefaultHandler(Message.Message());
}

void TWinControl::WMSysCommand(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMNCLButtonDown(TWMMouse& Message) { DefaultHandler(Message.Message()); }
void TWinControl::WMNCDestroy(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::CMShowingChanged(TMessage&) {
  if (FHandle) ShowWindow(FHandle, FShowing ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }
void TWinControl::CMCtl3DChanged(TMessage&) {}
void TWinControl::CMControlChange(TMessage&) {}

void TWinControl::CMEnabledChanged(TMessage& Message) {
  if (HandleAllocated()) EnableWindow(FHandle, FEnabled ? 1 : 0);
  TControl::CMEnabledChanged(Message);
}

void TWinControl::CMVisibleChanged(TMessage&) { UpdateShowing(); }

void TWinControl::CMColorChanged(TMessage& Message) {
  TControl::CMColorChanged(Message);
  for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TWinControl::CMFontChanged(TMessage& Message) {
  TControl::CMFontChanged(Message);
  for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// The window takes the reading order's extended styles in place (its
// scroll bar moves to the new side); the children that follow it take the
// new order too.
void TWinControl::CMBiDiModeChanged(TMessage& Message) {
  TControl::CMBiDiModeChanged(Message);
  if (HandleAllocated()) {
    DWORD ex = static_cast<DWORD>(GetWindowLongPtr(FHandle, GWL_EXSTYLE)) &
               ~static_cast<DWORD>(WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR);
    AddBiDiModeExStyle(ex);
    SetWindowLongPtr(FHandle, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
  }
  for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

}  // namespace kelbox
