// Helpers the small dialog forms share: placing a control on its parent,
// the font from a name and a size text, and the OK and Cancel buttons.
#pragma once

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

#include <QWidget>
#include <algorithm>

namespace kelbox::dialogs {

template <class T>
T* Put(TWinControl* Parent, TComponent* Owner, Integer Left, Integer Top, Integer Width, Integer Height,
       const String& Caption = String()) {
  auto* c = new T(Owner);
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  if (!Caption.empty()) c->SetCaption(Caption);
  return c;
}

// Size from a text (8 when it is not a number); the Chinese charset for
// the one Chinese face, the default one otherwise.
inline void SetFormFont(TForm* Form, const String& Name, const String& Size) {
  TFont* f = Form->GetFont();
  f->SetName(Name);
  f->SetSize(StrToIntDef(Size, 8));
  f->SetCharset(Name == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
}

inline void MakeOK(TButton* B, const String& Caption, bool Default = true) {
  B->SetCaption(Caption);
  B->SetDefault(Default);
  B->SetModalResult(mrOk);
}

inline void MakeCancel(TButton* B, const String& Caption) {
  B->SetCaption(Caption);
  B->SetCancel(true);
  B->SetModalResult(mrCancel);
}

// Widens a label to its caption, as a label sized by its text is; call it
// once the form's font is set.
inline void FitLabel(TLabel* Label) {
  Label->HandleNeeded();
  if (QWidget* w = Label->GetWidget()) Label->SetWidth(std::max(Label->GetWidth(), w->sizeHint().width()));
}

// A dialog border and its client area.
inline void StartDialog(TForm* Form, Integer ClientWidth, Integer ClientHeight, TPosition Position) {
  Form->SetBorderStyle(bsDialog);
  Form->SetPosition(Position);
  Form->SetBounds(0, 0, ClientWidth, ClientHeight);
  Form->SetClientWidth(ClientWidth);
  Form->SetClientHeight(ClientHeight);
}

}  // namespace kelbox::dialogs
