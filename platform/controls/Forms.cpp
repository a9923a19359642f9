// Forms: showing, modal loops and closing.
#include "platform/controls/Forms.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/controls/Application.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/ServedWindow.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox {

// The form starts hidden with its own colour and font rather than its parent's. It joins Screen's
// list, which ShowModal walks to find the forms to disable.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FColor = clBtnFace;
  FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  FWidth = 320;
  FHeight = 240;
  if (Screen) Screen->AddForm(this);
}

// The form leaves Screen's list and the main form's place while it is still whole. Both control
// pointers are cleared before the window goes, so a focus change during its destruction finds no
// old control to send CM_EXIT to.
TCustomForm::~TCustomForm() {
  Destroying();
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->GetMainForm() == this) Application->SetMainForm(nullptr);
  FActiveControl = nullptr;
  FFocusedControl = nullptr;
  DestroyHandle();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // Without WS_CHILD and with no parent window, set below, the form is a top-level window.
  Params.Style &= ~static_cast<DWORD>(WS_CHILD);
  switch (FBorderStyle) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_BORDER; break;
    case bsDialog: Params.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU; Params.ExStyle |= WS_EX_DLGMODALFRAME; break;
    default: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX; break;
  }
  // bsSizeToolWin went through the default case above, so it keeps the sizing frame and gets the
  // tool window style on top.
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
  Params.WndParent = nullptr;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The style bits are worked out in CreateParams, so a new border needs a new window.
  RecreateWnd();
}

// Centres the form the first time it is shown; later showings leave it where it is. Without a
// usable main or owner form the area stays the whole screen: a 320 by 240 form on a 1920 by 1080
// screen goes to (1920 - 320) / 2 = 800, (1080 - 240) / 2 = 420.
void TCustomForm::PlaceOnScreen() {
  if (FPlaced) return;
  FPlaced = true;
  TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
  auto* ownerForm = dynamic_cast<TCustomForm*>(GetOwner());
  TRect area = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: break;
    case poMainFormCenter:
      if (main && main != this) area = main->GetBoundsRect();
      break;
    case poOwnerFormCenter:
      if (ownerForm) area = ownerForm->GetBoundsRect();
      break;
    default: return;
  }
  SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::Show() {
  PlaceOnScreen();
  SetVisible(true);
  HandleNeeded();
  BringToFront();
}

// Hiding undoes showing in reverse order: OnHide still runs with fsVisible set. On showing, the
// focus comes last, so OnShow can still choose the active control.
void TCustomForm::CMShowingChanged(TMessage& Message) {
  if (FShowing) {
    TWinControl::CMShowingChanged(Message);
    FFormState |= fsVisible;
    DoShow();
    if (FActiveControl && FActiveControl->CanFocus()) FActiveControl->SetFocus();
  } else {
    DoHide();
    FFormState &= ~static_cast<TFormState>(fsVisible);
    TWinControl::CMShowingChanged(Message);
  }
}

void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

void TCustomForm::SetPopupParent(TWinControl* Value) {
  if (FPopupParent == Value) return;
  if (FPopupParent) FPopupParent->RemoveFreeNotification(this);
  FPopupParent = Value;
  // The notice lets Notification clear the pointer when the popup parent is freed first.
  if (Value) Value->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupParent) FPopupParent = nullptr;
}

// Ties the form's top-level Qt window to the window it serves, or undoes that. ShowModal calls it
// before Show because Qt applies a change of modality only when a window is next shown.
void TCustomForm::BelongToOwner(bool Modal) {
  QWidget* frame = FHandle ? GetWindowWidget(FHandle) : nullptr;
  frame = frame ? frame->window() : nullptr;
  if (!frame) return;
  if (!Modal) {
    // Hidden by now: a later modeless showing stands on its own again.
    frame->setWindowModality(Qt::NonModal);
    StandAlone(frame);
    return;
  }
  QWidget* owner = ServedWindow(FPopupParent ? FPopupParent : GetOwner(), frame);
  if (!owner) return;
  // Transient for its owner: the desktop keeps it above that window, and
  // no input reaches the owner while it is up. (The other forms of the
  // application are disabled by ShowModal itself.)
  StandOn(frame, owner);
  frame->setWindowModality(Qt::WindowModal);
}

// Returns only with a result other than mrNone. A form already visible or modal is refused before
// anything is changed.
Integer TCustomForm::ShowModal() {
  if (FVisible || (FFormState & fsModal)) throw EInvalidOperation(u"Cannot make a visible window modal");
  FFormState |= fsModal;
  FModalResult = mrNone;
  HandleNeeded();
  BelongToOwner(true);
  // Every other form waits while this one is up.
  std::vector<TCustomForm*> disabled;
  if (Screen) {
    for (Integer i = 0; i < Screen->GetFormCount(); ++i) {
      TCustomForm* f = Screen->GetForms(i);
      // Only windows still enabled are noted, which keeps nested dialogs right. If main form M
      // opens A and A opens B, A's list holds M but B's holds just A; closing B wakes A, while M
      // waits for A.
      if (f != this && f->GetVisible() && f->GetEnabled() && f->HandleAllocated() && IsWindowEnabled(f->FHandle)) {
        EnableWindow(f->FHandle, 0);
        disabled.push_back(f);
      }
    }
  }
  // Runs on the normal and the exception path. A noted form may have been freed meanwhile, so its
  // pointer is looked up in Screen's list before it is used.
  auto restore = [&] {
    BelongToOwner(false);
    for (TCustomForm* f : disabled)
      if (Screen && Screen->IndexOfForm(f) >= 0 && f->HandleAllocated()) EnableWindow(f->FHandle, 1);
    FFormState &= ~static_cast<TFormState>(fsModal);
  };
  try {
    Show();
    // The keyboard starts on the active control, else on the first tab
    // stop that can take it, so the dialog answers keys at once.
    if (!FActiveControl || !FActiveControl->CanFocus())
      if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
    if (const TModalHook& hook = GetModalHook()) {
      TModalRequest r;
      r.Kind = mkModalForm;
      r.Form = this;
      Integer answer = hook(r);
      // A result set on the form while the hook ran wins over the hook's answer; an answer of
      // mrNone counts as mrCancel.
      if (FModalResult == mrNone) FModalResult = answer != mrNone ? answer : mrCancel;
      CloseModal();
      // The hook has the last word: a refused close still ends the test's
      // dialog.
      if (FModalResult == mrNone) FModalResult = mrCancel;
    } else if (NoDisplayToAsk()) {
      FModalResult = mrCancel;
    } else {
      // A refused close puts FModalResult back to mrNone, and the loop goes on.
      while (FModalResult == mrNone) {
        Application->HandleMessage();
        if (Application->GetTerminated()) FModalResult = mrCancel;
        if (FModalResult != mrNone) CloseModal();
      }
    }
    if (FVisible) Hide();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return FModalResult;
}

// Asks OnCloseQuery, then OnClose. Only caNone counts as a refusal here; any other action, caFree
// included, just lets ShowModal end, and the form is not freed.
void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone) FModalResult = mrNone;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) FOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

// A modal form only gets its result set here; ShowModal's loop then asks the handlers through
// CloseModal, so they are not run twice. For the main form, any action but caNone ends the
// application.
void TCustomForm::Close() {
  if (FFormState & fsModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  bool isMain = Application && Application->GetMainForm() == this;
  TCloseAction action = isMain ? caFree : caHide;
  DoClose(action);
  if (action == caNone) return;
  if (isMain) {
    Application->Terminate();
    Hide();
    return;
  }
  if (action == caHide || action == caMinimize) Hide();
  else if (action == caFree) Release();
}

// Posted rather than deleted at once, so a handler of this form that is still running can return
// first.
void TCustomForm::Release() {
  if (HandleAllocated()) PostMessage(FHandle, CM_RELEASE, 0, 0);
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case CM_RELEASE:
      // Nothing of this object may be touched after this.
      delete this;
      return;
    default:
      TWinControl::Dispatch(Message);
  }
}

void TCustomForm::CMDialogKey(TWMKey& Message) {
  // GetKeyState is negative while a key is down, so Tab with Alt or Ctrl goes to the base class,
  // and Shift turns the direction backwards.
  if (Message.CharCode() == VK_TAB && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
    TWinControl* current = FActiveControl ? FActiveControl : FindControl(GetFocus());
    SelectNext(current, GetKeyState(VK_SHIFT) >= 0, true);
    Message.SetResult(1);
    return;
  }
  TWinControl::CMDialogKey(Message);
}

// Before the form shows, the control is only remembered; CMShowingChanged gives it the focus
// later.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control && !ContainsControl(Control)) throw EInvalidOperation(u"Invalid active control");
  FActiveControl = Control;
  if (Control && FShowing && Control->CanFocus()) Control->SetFocus();
}

bool TCustomForm::GetActive() const {
  HWND f = GetFocus();
  return FHandle && f && (f == FHandle || IsChild(FHandle, f));
}

// FFocusedControl changes before CM_EXIT is sent, because an exit handler may move the focus
// again. If going from A to B makes A's handler choose C, the nested call sends C its CM_ENTER,
// and the outer call, finding C in place, skips B's.
void TCustomForm::SetFocusedControl(TWinControl* Control) {
  FActiveControl = Control;
  if (Control == FFocusedControl) return;
  TWinControl* old = FFocusedControl;
  FFocusedControl = Control;
  if (old) old->Perform(CM_EXIT, 0, 0);
  if (Control && FFocusedControl == Control) Control->Perform(CM_ENTER, 0, 0);
}

// Drops both pointers when they lie within a control that is going away, as its children go with
// it. No CM_EXIT is sent.
void TCustomForm::ControlGoing(TWinControl* Control) {
  if (!Control) return;
  if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (FFocusedControl && Control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
}

}  // namespace kelbox
