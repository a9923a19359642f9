// Forms: the top-level windows of an application. A form is shown
// modelessly (Show) or modally (ShowModal, which runs a nested event loop
// until ModalResult is set, or asks the modal hook); Close asks OnCloseQuery
// and OnClose what to do.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/WinControl.h"

namespace kelbox {

enum TPosition : uint8_t {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum : uint32_t { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8 };
using TFormState = uint32_t;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class KELBOX_API TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Shows the form and brings it to the front.
  void Show();
  // Shows the form with the keyboard on its active control, else on its
  // first tab stop that can take the focus, and waits until ModalResult is
  // set (or the modal hook answers); the form is hidden again and the
  // result returned.
  // EInvalidOperation for a form already visible or modal.
  virtual Integer ShowModal();
  // Asks CloseQuery, then OnClose; hides (or frees) the form. A modal form
  // gets ModalResult mrCancel instead and the modal loop closes it.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now queued are handled.
  void Release();

  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  bool GetKeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TWinControl* GetActiveControl() const { return FActiveControl; }
  // Focuses the control when the form is showing.
  void SetActiveControl(TWinControl* Control);
  TFormState GetFormState() const { return FFormState; }
  bool GetActive() const;
  // The control whose window a modal showing stands on, for a form whose
  // owner is not that control (nullptr: the owner's window, else the
  // active one).
  TWinControl* GetPopupParent() const { return FPopupParent; }
  void SetPopupParent(TWinControl* Value);

  void SetOnClose(TCloseEvent E) { FOnClose = std::move(E); }
  void SetOnCloseQuery(TCloseQueryEvent E) { FOnCloseQuery = std::move(E); }
  void SetOnShow(TNotifyEvent E) { FOnShow = std::move(E); }
  void SetOnHide(TNotifyEvent E) { FOnHide = std::move(E); }

  // The focus moved to Control (a control of this form).
  void SetFocusedControl(TWinControl* Control);
  // Control (or one inside it) is leaving the form.
  void ControlGoing(TWinControl* Control);

  String ClassName() const override { return u"TCustomForm"; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CMShowingChanged(TMessage& Message) override;
  // Tab and Shift+Tab (without Ctrl or Alt) move the focus to the next or
  // the previous tab stop of the form.
  void CMDialogKey(TWMKey& Message) override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoClose(TCloseAction& Action);
  virtual void DoShow();
  virtual void DoHide();

 private:
  void CloseModal();
  void PlaceOnScreen();
  // Makes the window transient for (and modal to) its owner's window, or
  // undoes it once the modal showing has ended.
  void BelongToOwner(bool Modal);
  TModalResult FModalResult = mrNone;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TPosition FPosition = poDesigned;
  bool FKeyPreview = false;
  bool FPlaced = false;
  TWinControl* FActiveControl = nullptr;
  // The control that was last told it has the keyboard (CM_ENTER): an
  // active control set before the form shows has not been told yet.
  TWinControl* FFocusedControl = nullptr;
  TWinControl* FPopupParent = nullptr;
  TFormState FFormState = 0;
  TCloseEvent FOnClose;
  TCloseQueryEvent FOnCloseQuery;
  TNotifyEvent FOnShow, FOnHide;
};

class KELBOX_API TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
  String ClassName() const override { return u"TForm"; }
};

}  // namespace kelbox
