// The rich-edit control's undo names, link clicks, protected-text
// requests, resize requests and its selection and language options.
#include "content/rtf/KelRichEdit.h"

#include "platform/rtl/Exceptions.h"

namespace kelbox {

namespace {
// The cast relies on TUndoName numbering its names as the UID_ values do. An id below UID_UNKNOWN
// or above UID_PASTE becomes unUnknown, so callers get no value outside that range.
TUndoName ToUndoName(LRESULT Id) {
  return Id >= UID_UNKNOWN && Id <= UID_PASTE ? static_cast<TUndoName>(Id) : unUnknown;
}
}  // namespace

TUndoName TKelCustomRichEdit::GetUndoName() const { return ToUndoName(TCustomRichEditCtl::GetUndoName()); }
TUndoName TKelCustomRichEdit::GetRedoName() const { return ToUndoName(TCustomRichEditCtl::GetRedoName()); }

// FOnProtectChangeEx wins when both handlers are set, and FOnProtectChange is then not called. The
// answer starts as false, so without a handler, or with one that leaves it alone, the change is
// refused.
bool TKelCustomRichEdit::ProtectChange(UINT Msg, WPARAM WParam, LPARAM LParam, int32_t Start, int32_t End) {
  bool allow = false;
  if (FOnProtectChangeEx) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    FOnProtectChangeEx(this, m, Start, End, allow);
  } else if (FOnProtectChange) {
    FOnProtectChange(this, Start, End, allow);
  }
  return allow;
}

void TKelCustomRichEdit::URLClick(const String& URL, TMouseButton Button) {
  if (FOnURLClick) FOnURLClick(this, URL, Button);
}

// ---- resize requests

void TKelCustomRichEdit::SetOnResizeRequest(TRichEditResizeEvent E) {
  FOnResizeRequest = std::move(E);
  // Forgets the last requested height, so the next WMSize asks the new handler even if the content
  // is as high as before.
  FRequestedHeight = -1;
}

void TKelCustomRichEdit::RequestResize() {
  // Stored before the handler runs: if the handler resizes the control and WMSize follows, an
  // unchanged content height ends the round there instead of asking again.
  FRequestedHeight = GetContentHeight();
  RequestSize(TRect{0, 0, GetClientWidth(), FRequestedHeight});
}

void TKelCustomRichEdit::RequestSize(const TRect& Rect) {
  if (FOnResizeRequest) FOnResizeRequest(this, Rect);
}

void TKelCustomRichEdit::WMSize(TWMSize& Message) {
  // The base handles the new size first, so the height compared below is that of the text after
  // wrapping.
  TCustomRichEditCtl::WMSize(Message);
  // a new width wraps the lines anew
  if (FOnResizeRequest && GetContentHeight() != FRequestedHeight) RequestResize();
}

// ---- options

void TKelCustomRichEdit::SetWordSelection(bool Value) {
  // ECOOP_OR adds the one bit; ECOOP_AND with the complement clears it and keeps the other
  // options.
  SetOptions(Value ? ECOOP_OR : ECOOP_AND, Value ? ECO_AUTOWORDSELECTION : ~LPARAM(ECO_AUTOWORDSELECTION));
}

void TKelCustomRichEdit::SetSelectionBar(bool Value) {
  SetOptions(Value ? ECOOP_OR : ECOOP_AND, Value ? ECO_SELECTIONBAR : ~LPARAM(ECO_SELECTIONBAR));
}

TRichSelectionType TKelCustomRichEdit::GetSelectionType() const {
  const LRESULT bits = TCustomRichEditCtl::GetSelectionType();
  TRichSelectionType r = 0;
  if (bits & SEL_TEXT) r |= SelBit(stText);
  if (bits & SEL_OBJECT) r |= SelBit(stObject);
  if (bits & SEL_MULTICHAR) r |= SelBit(stMultiChar);
  if (bits & SEL_MULTIOBJECT) r |= SelBit(stMultiObject);
  return r;
}

TRichLangOptions TKelCustomRichEdit::GetLangOptions() const {
  return (TCustomRichEditCtl::GetLangOptions() & IMF_AUTOFONT) ? LangBit(rlAutoFont) : 0;
}

void TKelCustomRichEdit::SetLangOptions(TRichLangOptions Value) {
  // The keyboard layout belongs to the desktop, and input methods talk to
  // Qt alone: nothing here could switch layouts, complete a cancelled
  // composition or send its notifications.
  if (Value & (LangBit(rlAutoKeyboard) | LangBit(rlImeCancelComplete) | LangBit(rlImeAlwaysSendNotify)))
    throw EInvalidOperation(
        u"Rich-edit language options other than automatic fonts are not supported on this platform");
  TCustomRichEditCtl::SetLangOptions((Value & LangBit(rlAutoFont)) ? LPARAM(IMF_AUTOFONT) : LPARAM(0));
}

}  // namespace kelbox
