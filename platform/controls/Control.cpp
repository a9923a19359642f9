// TControl: geometry, appearance, mouse handling and message dispatch.
#include "platform/controls/Control.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinControl.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {
// Set only while a control without a window holds the mouse through its parent's window. It stays
// nullptr when a windowed control has the capture, because the system tracks that case itself.
TControl* g_CaptureControl = nullptr;
}

TControl* GetCaptureControl() { return g_CaptureControl; }

// Any earlier capture is dropped first, so nullptr just releases. A control with neither a window
// nor a parent ends up with no capture at all.
void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  g_CaptureControl = nullptr;
  if (!Control) return;
  if (auto* wc = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(wc->GetHandle());
    return;
  }
  // A control without window borrows its parent's.
  if (Control->GetParent()) {
    // The system knows only the parent's window as holder, so this pointer is what tells which
    // control inside it owns the mouse.
    g_CaptureControl = Control;
    SetCapture(Control->GetParent()->GetHandle());
  }
}

// The MK_ flags of a mouse message have no bit for Alt, so ssAlt is never set here.
TShiftState KeysToShiftState(WORD Keys) {
  TShiftState s = 0;
  if (Keys & MK_SHIFT) s |= ssShift;
  if (Keys & MK_CONTROL) s |= ssCtrl;
  if (Keys & MK_LBUTTON) s |= ssLeft;
  if (Keys & MK_RBUTTON) s |= ssRight;
  if (Keys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

// Key messages carry no Shift or Ctrl flags, so those are read from the keyboard state;
// GetKeyState is negative while a key is down. Mouse buttons are not reported.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if ((static_cast<DWORD>(KeyData) & KF_ALTDOWN_BIT) || GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // The lambda calls the virtual WndProc, so a subclass's override runs without the subclass
  // having to replace FWindowProc.
  FWindowProc = [this](TMessage& m) { WndProc(m); };
  // A change made directly to the font detaches it from the parent's. While CMParentFontChanged
  // copies the parent's font, FFontChanging silences this callback, otherwise the copy would clear
  // FParentFont.
  FFont.SetOnChange([this](TObject*) {
    if (FFontChanging) return;
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
  });
}

// The capture pointer and the parent's reference are dropped while the object is still whole. The
// font's callback captures this, so it is detached before the members go.
TControl::~TControl() {
  Destroying();
  if (g_CaptureControl == this) g_CaptureControl = nullptr;
  if (FParent) FParent->RemoveControl(this);
  FFont.SetOnChange(nullptr);
}

// FParent is not assigned here: RemoveControl and InsertControl do the relinking. The old parent
// lets go first, so the control is never listed under two parents.
void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

// Negative sizes become 0 before the comparison, so asking for width -5 on a control of width 0
// changes nothing.
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // The old place is painted again by the parent, and the new one too.
  Invalidate();
  // Taken before the fields are overwritten. A pure move repaints both places but does not call
  // Resize.
  bool sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  if (sized) Resize();
}

// Plain storage: no clamping, no repaint and no Resize, unlike SetBounds.
void TControl::UpdateBoundsRect(const TRect& R) {
  FLeft = R.Left;
  FTop = R.Top;
  FWidth = R.Width();
  FHeight = R.Height();
}

TRect TControl::GetClientRect() { return Rect(0, 0, FWidth, FHeight); }

// Whatever the frame takes is kept: with a width of 200 and a client width of 180, asking for 300
// sets the width to 200 - 180 + 300 = 320.
void TControl::SetClientWidth(Integer Value) { SetWidth(FWidth - GetClientWidth() + Value); }
void TControl::SetClientHeight(Integer Value) { SetHeight(FHeight - GetClientHeight() + Value); }

// Adds up the offsets along the parent chain. A parent origin of (100, 50) and a control at (10,
// 5) give (110, 55). Without a parent, Left and Top already are screen coordinates.
TPoint TControl::GetClientOrigin() {
  if (!FParent) return Point(FLeft, FTop);
  TPoint p = FParent->GetClientOrigin();
  return Point(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  TPoint o = GetClientOrigin();
  return Point(P.X + o.X, P.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& P) {
  TPoint o = GetClientOrigin();
  return Point(P.X - o.X, P.Y - o.Y);
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // Invalidate ignores a hidden control, so this has to run before FVisible is cleared; when
  // showing, the repaint comes after the flag is set for the same reason.
  if (!Value) Invalidate();  // the parent paints the place again
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  if (Value) Invalidate();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // Cleared before the message goes out, so handlers of CM_COLORCHANGED already see the control as
  // having a colour of its own.
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // Switching it on fetches the parent's colour at once through CMParentColorChanged. Switching it
  // off keeps the current colour.
  if (FParent && Value) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && Value) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  // Comes before the comparison, so assigning the mode already in force still detaches the control
  // from its parent's.
  FParentBiDiMode = false;
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  if (FParent && Value) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

// Bits are only added, never cleared. bdRightToLeft adds all three; bdRightToLeftNoAlign adds the
// reading order and the left scroll bar but not WS_EX_RIGHT.
void TControl::AddBiDiModeExStyle(DWORD& ExStyle) const {
  if (UseRightToLeftReading()) ExStyle |= WS_EX_RTLREADING;
  if (UseRightToLeftScrollBar()) ExStyle |= WS_EX_LEFTSCROLLBAR;
  if (UseRightToLeftAlignment()) ExStyle |= WS_EX_RIGHT;
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  // Any explicit assignment detaches the control from its parent, even one that leaves the value
  // as it was. CMParentShowHintChanged therefore sets the flag again after calling this.
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  // The controls inside that take it from their parent follow.
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && Value) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  // The registration moves along with the pointer. It is what makes Notification arrive with
  // opRemove when the menu goes, so that FPopupMenu is not left dangling.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

String TControl::GetText() { return FText; }

void TControl::SetText(const String& Value) {
  // Reads through GetText and stores through SetTextValue, both virtual, so a subclass can keep
  // its text somewhere other than FText. CM_TEXTCHANGED is sent only when the text differs.
  if (GetText() == Value) return;
  SetTextValue(Value);
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetTextValue(const String& Value) { FText = Value; }

bool TControl::IsShowing() {
  if (!FVisible) return false;
  return FParent ? FParent->IsShowing() : true;
}

void TControl::Invalidate() {
  // A control without window is painted by its parent.
  if (FParent && FVisible && FParent->HandleAllocated()) {
    // The bounds are in the parent's client coordinates, which is what InvalidateRect expects for
    // the parent's window.
    TRect r = GetBoundsRect();
    // A csOpaque control covers its whole area itself, so the background is not erased under it,
    // which avoids flicker.
    InvalidateRect(FParent->FHandle, &r, (FControlStyle & csOpaque) == 0);
  }
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

// The end of FControls is the front: with [A, B, C], bringing A to the front gives [B, C, A]. A
// windowed control must also move in the system's window order, which the list does not affect.
void TControl::BringToFront() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
    SetWindowPos(wc->FHandle, HWND_TOP(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Invalidate();
}

// The mirror of BringToFront: the start of FControls is the back, so sending C of [A, B, C] there
// gives [C, A, B].
void TControl::SendToBack() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->HandleAllocated())
    SetWindowPos(wc->FHandle, HWND_BOTTOM(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Invalidate();
}

// Climbs to the topmost control. The result is nullptr when that one is not a form, and a form
// without a parent returns itself.
TCustomForm* TControl::GetParentForm() {
  TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TCustomForm*>(c);
}

// A windowed control asks the system who has the capture; one without a window compares itself
// with g_CaptureControl.
bool TControl::GetMouseCapture() {
  if (auto* wc = dynamic_cast<TWinControl*>(this)) return wc->HandleAllocated() && GetCapture() == wc->FHandle;
  return g_CaptureControl == this;
}

void TControl::SetMouseCapture(bool Value) {
  // Also keeps a control from releasing a capture that another one holds: passing false does
  // nothing unless this control has the mouse.
  if (GetMouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

// ---- messages --------------------------------------------------------------------

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  Perform(m);
  return m.Result;
}

// The message is passed by reference, so the caller finds the handler's answer in Result. WndProc
// is the fallback when the window procedure was set to an empty function.
void TControl::Perform(TMessage& Message) {
  if (FWindowProc) FWindowProc(Message);
  else WndProc(Message);
}

void TControl::WndProc(TMessage& Message) {
  // The wheel messages lie inside the mouse range but are left out, so they skip both the designer
  // check and the click tracking.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
      Message.Msg != WM_MOUSEHWHEEL) {
    if (HasState(csDesigning)) {
      // A designer takes the mouse unless the control wants it.
      if (!(FControlStyle & csDesignInteractive) && Perform(CM_DESIGNHITTEST, Message.WParam, Message.LParam) == 0)
        return;
    }
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
      // With the capture held, the release arrives here even when the pointer has left the control
      // by then.
      if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
      // Remembers that the press began here; WMLButtonUp turns it into a Click. A double-click
      // sets it again, so the full sequence is Click, DblClick, Click.
      if (FControlStyle & csClickEvents) FControlState |= csClicked;
    } else if (Message.Msg == WM_LBUTTONUP) {
      // Released before Dispatch, so the handlers of the button release already run without the
      // capture.
      if (FControlStyle & csCaptureMouse) SetMouseCapture(false);
    }
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: { TWMMouse v(m); WMLButtonDown(v); return; }
    case WM_LBUTTONUP: { TWMMouse v(m); WMLButtonUp(v); return; }
    case WM_LBUTTONDBLCLK: { TWMMouse v(m); WMLButtonDblClk(v); return; }
    case WM_RBUTTONDOWN: { TWMMouse v(m); WMRButtonDown(v); return; }
    case WM_RBUTTONUP: { TWMMouse v(m); WMRButtonUp(v); return; }
    case WM_RBUTTONDBLCLK: { TWMMouse v(m); WMRButtonDblClk(v); return; }
    case WM_MBUTTONDOWN: { TWMMouse v(m); WMMButtonDown(v); return; }
    case WM_MBUTTONUP: { TWMMouse v(m); WMMButtonUp(v); return; }
    case WM_MOUSEMOVE: { TWMMouse v(m); WMMouseMove(v); return; }
    case WM_MOUSEWHEEL: { TWMMouseWheel v(m); WMMouseWheel(v); return; }
    case WM_CONTEXTMENU: WMContextMenu(m); return;
    case WM_CANCELMODE: { TWMCancelMode v(m); WMCancelMode(v); return; }
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); return;
    case CM_FONTCHANGED: CMFontChanged(m); return;
    case CM_COLORCHANGED: CMColorChanged(m); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); return;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(m); return;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(m); return;
    case CM_TEXTCHANGED: CMTextChanged(m); return;
    case CM_CURSORCHANGED: CMCursorChanged(m); return;
    case CM_MOUSEENTER: CMMouseEnter(m); return;
    case CM_MOUSELEAVE: CMMouseLeave(m); return;
    case CM_HINTSHOW: CMHintShow(m); return;
    case CM_CANCELMODE: CMCancelMode(m); return;
    case CM_DESIGNHITTEST: CMDesignHitTest(m); return;
    case CM_HITTEST: CMHitTest(m); return;
    default: DefaultHandler(m); return;
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); break;
    default: break;
  }
}

// ---- mouse -----------------------------------------------------------------------

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  // The message's key flags know nothing of double-clicks, so the caller passes ssDouble in Shift
  // to have it merged in.
  MouseDown(Button, static_cast<TShiftState>(KeysToShiftState(Message.Keys()) | Shift), Message.XPos(),
            Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
  MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMLButtonDown(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  DoMouseDown(Message, mbLeft, 0);
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  // Without csDoubleClicks the second press counts as an ordinary one, so rapid clicking loses no
  // MouseDown.
  if (FControlStyle & csDoubleClicks) {
    DblClick();
    DoMouseDown(Message, mbLeft, ssDouble);
  } else {
    DoMouseDown(Message, mbLeft, 0);
  }
}

void TControl::WMLButtonUp(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  if (FControlState & csClicked) {
    // Cleared before Click runs, so each press yields one Click at most, even if the handler
    // processes further messages.
    FControlState &= ~static_cast<TControlState>(csClicked);
    TRect r = GetClientRect();
    TPoint p = Message.Pos();
    // The right and bottom edges are outside: at a width of 100, X from 0 to 99 clicks and 100
    // does not. Releasing outside cancels the click, but MouseUp still follows.
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) Click();
  }
  DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  DoMouseDown(Message, mbRight, 0);
}

void TControl::WMRButtonUp(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  DoMouseUp(Message, mbRight);
  // The context menu follows the release, as on the platform.
  if (FPopupMenu && FPopupMenu->GetAutoPopup()) {
    // Mouse messages carry client coordinates, while the menu is placed on the screen.
    TPoint p = ClientToScreen(Message.Pos());
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(p.X, p.Y);
  }
}

void TControl::WMRButtonDblClk(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  DoMouseDown(Message, mbRight, ssDouble);
}

void TControl::WMMButtonDown(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  DoMouseDown(Message, mbMiddle, 0);
}

void TControl::WMMButtonUp(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& Message) {
  DefaultHandler(Message.Message());
  MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMMouseWheel(TWMMouseWheel& Message) {
  if (!TakeMouseWheel(Message)) DefaultHandler(Message.Message());
}

bool TControl::TakeMouseWheel(TWMMouseWheel& Message) {
  const TShiftState shift = KeysToShiftState(Message.Keys());
  if (!DoMouseWheel(shift, Message.WheelDelta(), Point(Message.XPos(), Message.YPos()))) return false;
  Message.SetResult(1);
  return true;
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool handled = false;
  // A turn handled here ends the matter: it never reaches the accumulator, so it cannot add to a
  // later notch.
  if (FOnMouseWheel) FOnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (handled) return true;
  // High-resolution wheels and touchpads send fractions of a notch: they
  // add up, and only a whole notch moves anything.
  FWheelAccumulator += WheelDelta;
  // With WHEEL_DELTA at 120, three turns of 50 give 50, 100 and 150. The first two return here
  // with the last notch's answer; the third makes one notch and leaves 30.
  if (FWheelAccumulator > -WHEEL_DELTA && FWheelAccumulator < WHEEL_DELTA) return FWheelTaken;
  bool taken = false;
  // One message may hold several notches: -300 calls DoMouseWheelDown twice and leaves -60 for the
  // next turn.
  while (FWheelAccumulator <= -WHEEL_DELTA || FWheelAccumulator >= WHEEL_DELTA) {
    const bool down = FWheelAccumulator < 0;
    FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
    // The call stands left of the ||, so every notch is delivered even after an earlier one was
    // taken.
    taken = (down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos)) || taken;
  }
  FWheelTaken = taken;
  return taken;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (FOnMouseWheelDown) FOnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (FOnMouseWheelUp) FOnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::WMContextMenu(TMessage& Message) { DefaultHandler(Message); }

void TControl::WMCancelMode(TWMCancelMode& Message) {
  if (GetMouseCapture()) SetMouseCapture(false);
  // Forgets the pending press, so a later button release does not count as a click.
  FControlState &= ~static_cast<TControlState>(csClicked);
  DefaultHandler(Message.Message());
}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

// ---- CM_ handlers ----------------------------------------------------------------

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
// Nothing to repaint here, since SetVisible invalidates on its own around this message.
void TControl::CMVisibleChanged(TMessage&) {}
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage&) {
  if (!FParentFont || !FParent) return;
  // Keeps the font's change callback quiet during the copy, so FParentFont stays set. The
  // callback's CM_FONTCHANGED is therefore sent by hand below.
  FFontChanging = true;
  FFont.Assign(*FParent->GetFont());
  FFontChanging = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::CMBiDiModeChanged(TMessage&) { Invalidate(); }

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!FParentBiDiMode || !FParent) return;
  SetBiDiMode(FParent->GetBiDiMode());
  // SetBiDiMode has just cleared the flag as for a mode of the control's own, so it is restored to
  // keep following the parent.
  FParentBiDiMode = true;
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!FParentColor || !FParent) return;
  // Stored directly, because SetColor would clear FParentColor and cut the link to the parent.
  FColor = FParent->GetColor();
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (FParentShowHint && FParent) {
    SetShowHint(FParent->GetShowHint());
    FParentShowHint = true;
  }
}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMCursorChanged(TMessage&) {}

void TControl::CMMouseEnter(TMessage& Message) {
  // Each level passes itself up in LParam, so the ancestors get the message with a non-zero
  // LParam. Only the control entered sees 0 and fires OnMouseEnter.
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
  if (Message.LParam == 0 && FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
  if (Message.LParam == 0 && FOnMouseLeave) FOnMouseLeave(this);
}

// Zero lets the hint appear with its THintInfo unchanged.
void TControl::CMHintShow(TMessage& Message) { Message.Result = 0; }

// LParam names the control that is exempt: it keeps its capture and pending click, while any other
// control gets WM_CANCELMODE.
void TControl::CMCancelMode(TMessage& Message) {
  if (reinterpret_cast<TControl*>(Message.LParam) != this) Perform(WM_CANCELMODE, 0, 0);
}

// Zero leaves the mouse to the designer: WndProc then drops the message. A subclass returns
// non-zero where it wants the mouse at design time.
void TControl::CMDesignHitTest(TMessage& Message) { Message.Result = 0; }
void TControl::CMHitTest(TMessage& Message) { Message.Result = HTCLIENT; }

}  // namespace kelbox
