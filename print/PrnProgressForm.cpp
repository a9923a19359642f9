#include "print/PrnProgressForm.h"

#include <QLabel>
#include <QWidget>

#include "platform/controls/Application.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

TfrmPrnProgress* frmPrnProgress = nullptr;

namespace {

constexpr UINT CM_BEFOREMODAL = WM_USER + 1;

// A label whose text is centred in its box.
class TProgressLabel : public TLabel {
 public:
  using TLabel::TLabel;

 protected:
  void SyncWidget() override {
    TLabel::SyncWidget();
    if (auto* l = qobject_cast<QLabel*>(GetWidget())) l->setAlignment(Qt::AlignCenter);
  }
};

template <class T>
T* PutControl(TForm* Form, Integer Left, Integer Top, Integer Width, Integer Height) {
  auto* c = new T(Form);
  c->SetParent(Form);
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

}  // namespace

TfrmPrnProgress::TfrmPrnProgress(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  // SetPosition of this class is the page reached; the window's place is the form's.
  TForm::SetPosition(Screen && Screen->GetMonitorCount() == 1 ? poDesktopCenter : poScreenCenter);
  SetClientWidth(278);
  SetClientHeight(106);
  lblProgress = PutControl<TProgressLabel>(this, 20, 26, 237, 16);
  Label2 = PutControl<TProgressLabel>(this, 20, 44, 237, 16);
  Label2->SetCaption(u" ");
  btnCancel = PutControl<TButton>(this, 100, 68, 75, 25);
  btnCancel->SetCaption(SCancel);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetOnClick([this](TObject*) { btnCancelClick(); });
  SetCaption(SPrepareReport);
  TFont* font = GetFont();
  font->SetName(SPreparFormFontName);
  font->SetSize(StrToIntDef(SPreparFormFontSize, 8));
  font->SetCharset(String(SPreparFormFontName) == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
  // The label shows at once, before the job's first page.
  SetOnShow([this](TObject*) { lblProgress->Repaint(); });
  SetOnClose([this](TObject*, TCloseAction& Action) {
    Action = caFree;
    if (frmPrnProgress == this) frmPrnProgress = nullptr;
  });
}

TfrmPrnProgress::~TfrmPrnProgress() {
  if (frmPrnProgress == this) frmPrnProgress = nullptr;
}

Word TfrmPrnProgress::Show_Modal(TKelPrint* Print, TKelCompositePrint* CompositePrint, Integer PageCount) {
  lblProgress->SetCaption(String());
  FPrint = Print;
  FCompositePrint = CompositePrint;
  FPageCount = PageCount;
  HandleNeeded();
  // Over every other window, so that the job's progress stays in sight,
  // and with no close box beside the minimise box: the job ends the
  // window, or its Cancel button.
  if (QWidget* client = GetWindowWidget(GetHandle())) {
    QWidget* frame = client->window();
    frame->setWindowFlags((frame->windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
  }
  PostMessage(GetHandle(), CM_BEFOREMODAL, 0, 0);
  // The window waits for its job, not for a person: where a modal window
  // would be answered at once (a hook, or no display), its loop still runs
  // until the job sets the result. Every other question goes on to the
  // hook there was, or gets the answer no display gives.
  const TModalHook& outer = GetModalHook();
  const Boolean ownLoop = outer || NoDisplayToAsk();
  TModalHook previous = outer;
  Integer result = mrNone;
  auto runModal = [&] { result = ShowModal(); };
  if (ownLoop) {
    TModalHookScope scope([this, previous](TModalRequest& R) -> Integer {
      if (R.Kind == mkModalForm && R.Form == this) {
        while (GetModalResult() == mrNone && !Application->GetTerminated()) Application->HandleMessage();
        return GetModalResult();
      }
      if (previous) return previous(R);
      return R.Kind == mkMessageBox ? DefaultMessageBoxAnswer(R.Flags) : Integer{mrNone};
    });
    runModal();
  } else {
    runModal();
  }
  // The modal loop only hides a window that asks to be freed on close.
  if (frmPrnProgress == this) frmPrnProgress = nullptr;
  Release();
  return static_cast<Word>(result);
}

void TfrmPrnProgress::SetPosition(Integer Value) {
  if (Value == FPosition) return;
  FPosition = Value;
  lblProgress->SetCaption(Format(String(SPrintingReport) + u" %d/%d", {FPosition, FPageCount}));
}

void TfrmPrnProgress::btnCancelClick() {
  if (FPrint) {
    FPrint->SetTerminated(true);
  } else if (FCompositePrint) {
    FCompositePrint->SetTerminated(true);
  }
  SetModalResult(mrCancel);
}

void TfrmPrnProgress::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_BEFOREMODAL) {
    if (FOnBeforeModal) FOnBeforeModal(this);
    return;
  }
  TForm::Dispatch(Message);
}

}  // namespace kelbox
