// TfrmPrnProgress: the window that shows which page of a print job is
// being printed and offers to cancel it. The job runs inside the window's
// modal loop: Show_Modal posts the window a message, and the handler of
// that message runs OnBeforeModal, which prints the pages and sets the
// modal result that closes the window (mrOk when every page printed,
// mrCancel after a cancel).
#pragma once

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace kelbox {

class TKelPrint;
class TKelCompositePrint;

class KELBOX_API TfrmPrnProgress : public TForm {
 public:
  explicit TfrmPrnProgress(TComponent* AOwner);
  ~TfrmPrnProgress() override;
  String ClassName() const override { return u"TfrmPrnProgress"; }

  // Shows the window modally for Print's job of PageCount pages and
  // answers the modal result. The window is freed after it closes (and the
  // global window pointer cleared), so the caller must not touch it after
  // this returns. Nobody needs to answer the window, so it runs its loop
  // also where modal windows are otherwise answered at once (no display, or
  // a modal hook that answers for a person).
  Word Show_Modal(TKelPrint* Print, Integer PageCount) { return Show_Modal(Print, nullptr, PageCount); }
  // The same for a job of one report (Print) or of a composite document
  // (CompositePrint): the cancel button stops whichever is given.
  Word Show_Modal(TKelPrint* Print, TKelCompositePrint* CompositePrint, Integer PageCount);
  // The page last reported; a new value shows "page/count".
  Integer GetPosition() const { return FPosition; }
  void SetPosition(Integer Value);
  void SetOnBeforeModal(TNotifyEvent E) { FOnBeforeModal = std::move(E); }
  // What the progress label shows.
  String GetProgressText() { return lblProgress->GetCaption(); }
  TButton* GetCancelButton() const { return btnCancel; }

 protected:
  void Dispatch(TMessage& Message) override;

 private:
  void btnCancelClick();
  TLabel* lblProgress;
  TLabel* Label2;
  TButton* btnCancel;
  TNotifyEvent FOnBeforeModal;
  Integer FPosition = 0;
  TKelPrint* FPrint = nullptr;
  TKelCompositePrint* FCompositePrint = nullptr;
  Integer FPageCount = 0;
};

// The progress window of the running job, or null. The window clears it
// when it closes or is freed.
extern KELBOX_API TfrmPrnProgress* frmPrnProgress;

}  // namespace kelbox
