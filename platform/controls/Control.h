// TControl: a visible element of a form with bounds, a parent, visibility,
// enabling, colour, font, cursor and hints, and the message machinery every
// control shares. Messages reach a control through Perform (or its window);
// WindowProc (WndProc unless replaced) sees them first, Dispatch hands each
// one to its virtual handler, and what no handler takes goes to
// DefaultHandler. A subclass overrides a handler and calls the inherited one
// for the default behaviour.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/Component.h"
#include "platform/graphics/Font.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kelbox {

class TControl;
class TWinControl;
class TPopupMenu;
class TCustomForm;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;
// One whole notch of the wheel, down or up.
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

// What CM_HINTSHOW carries (LParam points at it): the handler may change
// the text, where and how long it shows, or veto the hint (Result
// non-zero).
struct KELBOX_API THintInfo {
  TControl* HintControl = nullptr;
  TPoint CursorPos;  // in HintControl's client coordinates
  TRect CursorRect;  // the hint holds while the pointer stays in it (client coordinates)
  String HintStr;
  Integer HideTimeout = 0;  // milliseconds; 0 or less: until the pointer leaves
  TPoint HintPos;           // the hint window's top-left corner on the screen
  Integer HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
};

class KELBOX_API TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // ---- parent and geometry
  TWinControl* GetParent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  Integer GetLeft() const { return FLeft; }
  Integer GetTop() const { return FTop; }
  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // In the parent's client coordinates (screen ones for a form).
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect GetClientRect();
  Integer GetClientWidth() { return GetClientRect().Width(); }
  Integer GetClientHeight() { return GetClientRect().Height(); }
  void SetClientWidth(Integer Value);
  void SetClientHeight(Integer Value);
  // The client area's origin on the screen.
  virtual TPoint GetClientOrigin();
  TPoint ClientToScreen(const TPoint& Point);
  TPoint ScreenToClient(const TPoint& Point);

  // ---- appearance
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* GetFont() { return &FFont; }
  void SetFont(const TFont& Value) { FFont.Assign(Value); }
  bool GetParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const String& GetHint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool GetParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  // Reading order; a control follows its parent's while ParentBiDiMode is
  // set, and setting a mode of its own clears that.
  TBiDiMode GetBiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool GetParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool Value);
  // Alignment mirrored: right for left, the edge buttons on the left.
  bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
  // Text read from right to left.
  bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
  // The vertical scroll bar on the left.
  bool UseRightToLeftScrollBar() const { return FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign; }
  // Adds the window's extended style bits of the reading order.
  void AddBiDiModeExStyle(DWORD& ExStyle) const;
  // The caption or text (the window text for a windowed control).
  virtual String GetText();
  void SetText(const String& Value);
  String GetCaption() { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }

  TControlState GetControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  TControlStyle GetControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  // Visible and every parent up to the form visible.
  virtual bool IsShowing();

  // ---- painting
  virtual void Invalidate();
  // Paints the invalid parts now.
  virtual void Update();
  void Repaint() { Invalidate(); Update(); }
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // ---- messages
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  void Perform(TMessage& Message);
  const TWndMethod& GetWindowProc() const { return FWindowProc; }
  // Replaces what sees the control's messages first; keep the old one to
  // pass messages on.
  void SetWindowProc(TWndMethod Value) { FWindowProc = std::move(Value); }
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // ---- events
  void SetOnClick(TNotifyEvent E) { FOnClick = std::move(E); }
  void SetOnDblClick(TNotifyEvent E) { FOnDblClick = std::move(E); }
  void SetOnMouseDown(TMouseEvent E) { FOnMouseDown = std::move(E); }
  void SetOnMouseUp(TMouseEvent E) { FOnMouseUp = std::move(E); }
  void SetOnMouseMove(TMouseMoveEvent E) { FOnMouseMove = std::move(E); }
  void SetOnMouseWheel(TMouseWheelEvent E) { FOnMouseWheel = std::move(E); }
  void SetOnMouseWheelDown(TMouseWheelUpDownEvent E) { FOnMouseWheelDown = std::move(E); }
  void SetOnMouseWheelUp(TMouseWheelUpDownEvent E) { FOnMouseWheelUp = std::move(E); }
  void SetOnResize(TNotifyEvent E) { FOnResize = std::move(E); }
  void SetOnMouseEnter(TNotifyEvent E) { FOnMouseEnter = std::move(E); }
  void SetOnMouseLeave(TNotifyEvent E) { FOnMouseLeave = std::move(E); }

  // The form the control lies on, nullptr when none.
  TCustomForm* GetParentForm();
  bool GetMouseCapture();
  void SetMouseCapture(bool Value);

  String ClassName() const override { return u"TControl"; }

 protected:
  friend class TWinControl;

  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // A turn of the wheel (MousePos in screen coordinates): OnMouseWheel
  // first; what it leaves is added to the turns before it, and every whole
  // notch (WHEEL_DELTA) calls DoMouseWheelDown or DoMouseWheelUp. True when
  // the turn was taken; false sends it on to the parent. A turn short of a
  // notch is taken when this control took its last notch, so that a
  // touchpad's small steps stay with the control they scroll.
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
  // One notch: OnMouseWheelDown / OnMouseWheelUp; true when handled.
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  // Hands the turn of a WM_MOUSEWHEEL to DoMouseWheel; true, with the
  // message's result set, when it was taken.
  bool TakeMouseWheel(TWMMouseWheel& Message);
  virtual void Resize();
  // Stores new bounds without moving any window.
  void UpdateBoundsRect(const TRect& R);
  virtual void Notification(TComponent* AComponent, TOperation Operation) override;
  // Text of a control without a window.
  virtual void SetTextValue(const String& Value);

  // ---- message handlers
  virtual void WMLButtonDown(TWMMouse& Message);
  virtual void WMLButtonUp(TWMMouse& Message);
  virtual void WMLButtonDblClk(TWMMouse& Message);
  virtual void WMRButtonDown(TWMMouse& Message);
  virtual void WMRButtonUp(TWMMouse& Message);
  virtual void WMRButtonDblClk(TWMMouse& Message);
  virtual void WMMButtonDown(TWMMouse& Message);
  virtual void WMMButtonUp(TWMMouse& Message);
  virtual void WMMouseMove(TWMMouse& Message);
  virtual void WMMouseWheel(TWMMouseWheel& Message);
  virtual void WMContextMenu(TMessage& Message);
  virtual void WMCancelMode(TWMCancelMode& Message);
  virtual void CMEnabledChanged(TMessage& Message);
  virtual void CMVisibleChanged(TMessage& Message);
  virtual void CMFontChanged(TMessage& Message);
  virtual void CMColorChanged(TMessage& Message);
  virtual void CMParentFontChanged(TMessage& Message);
  virtual void CMParentColorChanged(TMessage& Message);
  virtual void CMParentShowHintChanged(TMessage& Message);
  virtual void CMBiDiModeChanged(TMessage& Message);
  virtual void CMParentBiDiModeChanged(TMessage& Message);
  virtual void CMTextChanged(TMessage& Message);
  virtual void CMCursorChanged(TMessage& Message);
  virtual void CMMouseEnter(TMessage& Message);
  virtual void CMMouseLeave(TMessage& Message);
  virtual void CMHintShow(TMessage& Message);
  virtual void CMCancelMode(TMessage& Message);
  virtual void CMDesignHitTest(TMessage& Message);
  virtual void CMHitTest(TMessage& Message);

  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  TFont FFont;
  bool FParentFont = true;
  TCursor FCursor = crDefault;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FParentBiDiMode = true;
  TPopupMenu* FPopupMenu = nullptr;
  String FText;
  TControlState FControlState = 0;
  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  TWndMethod FWindowProc;

  TNotifyEvent FOnClick, FOnDblClick, FOnResize, FOnMouseEnter, FOnMouseLeave;
  TMouseEvent FOnMouseDown, FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TMouseWheelEvent FOnMouseWheel;
  TMouseWheelUpDownEvent FOnMouseWheelDown, FOnMouseWheelUp;

 private:
  void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TWMMouse& Message, TMouseButton Button);
  bool FFontChanging = false;
  // The wheel turns not yet making a whole notch (below WHEEL_DELTA either
  // way), and whether the last whole notch was taken.
  Integer FWheelAccumulator = 0;
  bool FWheelTaken = false;
};

// The control that holds the mouse for a non-windowed control.
KELBOX_API TControl* GetCaptureControl();
KELBOX_API void SetCaptureControl(TControl* Control);

}  // namespace kelbox
