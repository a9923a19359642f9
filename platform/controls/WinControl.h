// TWinControl: a control with a window of its own. The window is made when
// the handle is first asked for (CreateParams describes it, CreateWnd makes
// it) and its procedure feeds the control's WindowProc. It holds child
// controls, takes the keyboard focus and turns key messages into
// KeyDown/KeyPress/KeyUp.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "platform/controls/Control.h"

class QWidget;

namespace kelbox {

using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, Char& Key)>;

// The description of the window to make.
struct KELBOX_API TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  UINT WindowClassStyle = 0;  // CS_ bits
};
enum : UINT { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008 };

class KELBOX_API TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  // Frees the window and the controls it still parents.
  ~TWinControl() override;

  // Makes the window when there is none yet.
  HWND GetHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  // A window without parent control is made inside this one.
  HWND GetParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value);
  // Destroys the window and makes it again (a style change that needs a
  // new window).
  void RecreateWnd();

  // The Qt widget holding the window (border, scroll bars and client
  // area): a Qt application puts it into its own layouts. Makes the handle.
  QWidget* GetHostWidget();

  // ---- children
  Integer GetControlCount() const { return static_cast<Integer>(FControls.size()); }
  TControl* GetControls(Integer Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control);
  // The visible, enabled child control at a client point (windowed ones
  // only when AllowWinControls), nullptr if none.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);

  // ---- focus
  virtual bool CanFocus();
  bool Focused();
  // EInvalidOperation when the control cannot take the focus.
  virtual void SetFocus();
  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  // The place among the parent's windowed controls that Tab follows: 0
  // first; -1 without a parent. A control joins its parent's order last;
  // a value out of range puts it last.
  Integer GetTabOrder() const;
  void SetTabOrder(Integer Value);
  // Every windowed control inside, in tab order, each followed by the
  // ones inside it.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  // Focuses the control after (or before) CurControl in the tab order,
  // going round; with CheckTabStop only tab stops, else only this
  // control's own children. Nothing when no control can take the focus.
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // ---- key events
  void SetOnKeyDown(TKeyEvent E) { FOnKeyDown = std::move(E); }
  void SetOnKeyPress(TKeyPressEvent E) { FOnKeyPress = std::move(E); }
  void SetOnKeyUp(TKeyEvent E) { FOnKeyUp = std::move(E); }
  void SetOnEnter(TNotifyEvent E) { FOnEnter = std::move(E); }
  void SetOnExit(TNotifyEvent E) { FOnExit = std::move(E); }

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TRect GetClientRect() override;
  TPoint GetClientOrigin() override;
  String GetText() override;
  bool IsShowing() override;
  bool GetShowing() const { return FShowing; }
  void Invalidate() override;
  void Update() override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  // Paints the child controls without window into DC.
  void PaintControls(HDC DC);

  String ClassName() const override { return u"TWinControl"; }

 protected:
  friend class TControl;
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  virtual void CreateHandle();
  virtual void DestroyHandle();
  // The window was made: its text, font and children follow.
  virtual void InitializeWnd() {}
  // Shows or hides the window as Visible and the parents say.
  void UpdateShowing();

  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(Char& Key);
  virtual void DoEnter();
  virtual void DoExit();
  void SetTextValue(const String& Value) override;
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);

  // ---- message handlers
  virtual void WMPaint(TWMPaint& Message);
  virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
  virtual void WMSize(TWMSize& Message);
  virtual void WMMove(TWMMove& Message);
  virtual void WMWindowPosChanged(TWMWindowPosChanged& Message);
  virtual void WMSetFocus(TWMSetFocus& Message);
  virtual void WMKillFocus(TWMKillFocus& Message);
  virtual void WMKeyDown(TWMKey& Message);
  virtual void WMKeyUp(TWMKey& Message);
  virtual void WMChar(TWMKey& Message);
  virtual void WMSysKeyDown(TWMKey& Message);
  virtual void WMGetDlgCode(TWMGetDlgCode& Message);
  // A key press offered before the control's own WM_KEYDOWN: a Tab the
  // control does not ask for (WM_GETDLGCODE without DLGC_WANTTAB), and
  // Return, Esc, Ctrl+PgUp or Ctrl+PgDn unless it wants all keys, go to
  // its form as CM_DIALOGKEY; Result 1 when the form used it.
  virtual void CNKeyDown(TWMKey& Message);
  virtual void CMDialogKey(TWMKey& Message);
  virtual void WMHScroll(TWMScroll& Message);
  virtual void WMVScroll(TWMScroll& Message);
  virtual void WMTimer(TWMTimer& Message);
  virtual void WMSetCursor(TWMSetCursor& Message);
  virtual void WMNCHitTest(TWMNCHitTest& Message);
  virtual void WMCommand(TWMCommand& Message);
  virtual void WMSysCommand(TMessage& Message);
  virtual void WMNCLButtonDown(TWMMouse& Message);
  virtual void WMNCDestroy(TMessage& Message);
  virtual void CMShowingChanged(TMessage& Message);
  virtual void CMEnter(TMessage& Message);
  virtual void CMExit(TMessage& Message);
  virtual void CMCtl3DChanged(TMessage& Message);
  virtual void CMControlChange(TMessage& Message);
  void CMEnabledChanged(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMBiDiModeChanged(TMessage& Message) override;

  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  QWidget* FHostParent = nullptr;
  std::vector<TControl*> FControls;  // z-order, bottom first
  // The windowed ones among FControls, in tab order.
  std::vector<TWinControl*> FTabList;
  bool FTabStop = false;
  bool FShowing = false;
  TKeyEvent FOnKeyDown, FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TNotifyEvent FOnEnter, FOnExit;

 private:
  friend class TControlHost;
  void MainWndProc(TMessage& Message);
  bool IsControlMouseMsg(TMessage& Message);
  void TrackMouseControl(TControl* Control);
  bool DoKeyDown(TWMKey& Message);
  bool DoKeyPress(TWMKey& Message);
  bool DoKeyUp(TWMKey& Message);
  void SetHostParent(QWidget* Parent);
  void ChildrenShowing();
  bool FCreatingHandle = false;
  // The windowless child the pointer is over (it has had CM_MOUSEENTER).
  TControl* FMouseControl = nullptr;
};

// The control that a window belongs to, nullptr if none.
KELBOX_API TWinControl* FindControl(HWND Handle);
// Offers a key press to the control of the focus window (or of the nearest
// window above it that has one) as CN_KEYDOWN or CN_SYSKEYDOWN: true when
// the control used it. The application installs it in front of the window
// layer's key messages.
KELBOX_API bool IsKeyMsg(HWND Target, UINT Msg, WPARAM Key, LPARAM KeyData);

}  // namespace kelbox
