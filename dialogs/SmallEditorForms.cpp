// The small editor dialogs: string list, row count, field picker, table size.
#include "dialogs/SmallEditorForms.h"

#include <QGuiApplication>

#include "dialogs/DialogLayout.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/Input.h"
#include "platform/rtl/Classes.h"
#include "resources/EditorDialogStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// With one monitor the desktop is the screen: the form goes to its middle.
TPosition CentredPosition() { return QGuiApplication::screens().size() == 1 ? poDesktopCenter : poScreenCenter; }

}  // namespace

// ---------------------------------------------------------------- string list

TItemEditForm::TItemEditForm(TComponent* AOwner) : TForm(AOwner) {
  dialogs::StartDialog(this, 430, 278, poScreenCenter);
  SetCaption(u"String list editor");
  Bevel1 = dialogs::Put<TBevel>(this, this, 8, 8, 413, 229);
  LineCount = dialogs::Put<TLabel>(this, this, 12, 12, 169, 17, u"0 lines");
  LoadBtn = dialogs::Put<TButton>(this, this, 8, 245, 75, 25);
  LoadBtn->SetOnClick([this](TObject*) { FileOpen(); });
  SaveBtn = dialogs::Put<TButton>(this, this, 92, 245, 75, 25);
  SaveBtn->SetOnClick([this](TObject*) { FileSave(); });
  OKBtn = dialogs::Put<TButton>(this, this, 187, 245, 75, 25);
  CancelBtn = dialogs::Put<TButton>(this, this, 267, 245, 75, 25);
  HelpBtn = dialogs::Put<TButton>(this, this, 347, 245, 75, 25);
  HelpBtn->SetOnClick([this](TObject*) { HelpBtnClick(); });
  const String filter =
      u"Text files (*.TXT)|*.TXT|Config files (*.SYS;*.INI)|*.SYS;*.INI|Batch files (*.BAT)|*.BAT|All "
      u"files (*.*)|*.*";
  OpenDialog = new TKelOpenDialog(this);
  OpenDialog->SetDefaultExt(u"TXT");
  OpenDialog->SetFilter(filter);
  OpenDialog->SetOptions(OpenOpt(ofHideReadOnly) | OpenOpt(ofShowHelp) | OpenOpt(ofPathMustExist) |
                         OpenOpt(ofFileMustExist));
  SaveDialog = new TKelSaveDialog(this);
  SaveDialog->SetFilter(filter);
  SaveDialog->SetOptions(OpenOpt(ofOverwritePrompt) | OpenOpt(ofHideReadOnly) | OpenOpt(ofShowHelp) |
                         OpenOpt(ofPathMustExist));

  // substr takes at most 15 characters and accepts shorter words unchanged. Both words must be set
  // before the first UpdateStatus, which puts one of them in the caption.
  SingleLine = String(SSingleLine).substr(0, 15);
  MultipleLines = String(SMultipleLines).substr(0, 15);
  LoadBtn->SetCaption(SStringsLoad);
  // The file dialogs borrow their titles from the buttons, so the captions have to be set first.
  OpenDialog->SetTitle(LoadBtn->GetCaption());
  SaveBtn->SetCaption(SStringSave);
  SaveDialog->SetTitle(SaveBtn->GetCaption());
  dialogs::MakeOK(OKBtn, SOK);
  dialogs::MakeCancel(CancelBtn, SCancel);
  HelpBtn->SetCaption(SHelp);
  Memo = dialogs::Put<TMemo>(this, this, 16, 28, 397, 201);
  Memo->SetScrollBars(ssBoth);
  // Without wrapping, each line on screen is one item; a long item scrolls sideways instead of
  // looking like two.
  Memo->SetWordWrap(false);
  Memo->SetOnChange([this](TObject*) { UpdateStatus(); });
  // Esc in the memo closes the dialog as Cancel does.
  Memo->SetOnKeyDown([this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) CancelBtn->Click();
  });
  // Needs the label, the memo and the unit words, so it comes after all of them. The empty memo
  // shows 0 with the plural word.
  UpdateStatus();
  dialogs::SetFormFont(this, SStringsFormFontName, SStringsFormFontSize);
}

TItemEditForm::~TItemEditForm() = default;

// Splits the memo's text at its line breaks and replaces whatever Lines held before.
void TItemEditForm::GetLines(TStrings* Lines) { Lines->SetText(Memo->GetText()); }

// Works on a copy, so the caller's list is not altered. The loop strips every trailing line break,
// not just one: the items "a", "" and "" arrive in the memo as the single line "a". Empty items
// between others stay.
void TItemEditForm::SetLines(TStrings* Lines) {
  TStringList l;
  l.Assign(Lines);
  // The memo keeps no line break after the last line.
  String text = l.GetText();
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  Memo->SetText(text);
  // Refreshes the count directly, without relying on the memo's change event.
  UpdateStatus();
}

// Counts with the same split GetLines uses, so the status line matches the number of items the
// caller receives. A break at the very end adds no item: "a", break, "b", break counts as 2.
Integer TItemEditForm::LineCountOf() {
  TStringList l;
  l.SetText(Memo->GetText());
  return l.GetCount();
}

void TItemEditForm::UpdateStatus() {
  const Integer n = LineCountOf();
  LineCount->SetCaption(Format(u"%d %s", {n, n == 1 ? SingleLine : MultipleLines}));
}

void TItemEditForm::FileOpen() {
  if (!OpenDialog->Execute()) return;
  TStringList l;
  l.LoadFromFile(OpenDialog->GetFileName());
  // Passing through SetLines means a loaded file also loses its trailing blank lines and the count
  // is updated. The local list is filled first, so a read error never reaches the memo.
  SetLines(&l);
}

void TItemEditForm::FileSave() {
  // Set anew on each save, so a different name chosen in an earlier save is not proposed again.
  SaveDialog->SetFileName(OpenDialog->GetFileName());
  if (!SaveDialog->Execute()) return;
  TStringList l;
  GetLines(&l);
  l.SaveToFile(SaveDialog->GetFileName(), teUTF8);
}

void TItemEditForm::HelpBtnClick() {
  if (FOnHelp) FOnHelp(this);
  else Application->MessageBox(SNoHelp, GetCaption(), MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- row count

TdlgInsertCount::TdlgInsertCount(TComponent* AOwner) : TForm(AOwner) {
  dialogs::StartDialog(this, 302, 75, poDesktopCenter);
  SetCaption(u"插入行");
  Label1 = dialogs::Put<TLabel>(this, this, 10, 25, 70, 13, u"输入行数：");
  edtCount = dialogs::Put<TEdit>(this, this, 84, 23, 139, 21);
  Button1 = dialogs::Put<TButton>(this, this, 233, 22, 57, 22);
  dialogs::MakeOK(Button1, u"确定");
  dialogs::SetFormFont(this, SInsertCountDlgFontName, SInsertCountDlgFontSize);
  dialogs::FitLabel(Label1);
  // Runs when the form is about to close and reads FMaxCount at that moment, so a limit set after
  // construction counts. Closing without OK, or with a limit of 0 or less, is let through
  // unchecked.
  SetOnCloseQuery([this](TObject*, bool& CanClose) {
    if (GetModalResult() != mrOk || FMaxCount <= 0) return;
    // Text that is no number counts as 0 and passes the limit; OK then closes the dialog and
    // GetCount reports nothing to insert.
    const Integer n = StrToIntDef(Trim(edtCount->GetText()), 0);
    if (n > FMaxCount) {
      Application->MessageBox(Format(SInsertCountTooLarge, {FMaxCount}), GetCaption(), MB_OK | MB_ICONWARNING);
      CanClose = false;
    }
  });
}

TdlgInsertCount::~TdlgInsertCount() = default;

// " 12 " gives 12, while "abc", an empty box and "-3" all give 0.
Integer TdlgInsertCount::GetCount() {
  const Integer n = StrToIntDef(Trim(edtCount->GetText()), 0);
  return n < 1 ? 0 : n;
}

// The dialog lives on the stack for this one question, and its limit must be set before ShowModal
// so that the close check can apply it.
Integer TdlgInsertCount::Ask(TComponent* Owner, Integer MaxCount) {
  TdlgInsertCount dlg(Owner);
  dlg.SetMaxCount(MaxCount);
  if (dlg.ShowModal() != mrOk) return 0;
  const Integer n = dlg.GetCount();
  // The condition groups as (MaxCount > 0 && n > MaxCount), so a positive limit also holds for the
  // result: with a limit of 10, 12 gives 0; with a limit of 0, 12 stays 12.
  return MaxCount > 0 && n > MaxCount ? 0 : n;
}

// ---------------------------------------------------------------- field picker

TfrmFieldNames::TfrmFieldNames(TComponent* AOwner) : TForm(AOwner) {
  dialogs::StartDialog(this, 232, 256, poDesktopCenter);
  SetCaption(u"Fields");
  Label1 = dialogs::Put<TLabel>(this, this, 8, 10, 60, 13, u"Fields:");
  ListBox1 = dialogs::Put<TListBox>(this, this, 8, 29, 217, 177);
  ListBox1->SetItemHeight(13);
  dialogs::FitLabel(Label1);
  // Setting the modal result ends ShowModal just as OK does, so the caller needs no separate case
  // for a double click.
  ListBox1->SetOnDblClick([this](TObject*) { SetModalResult(mrOk); });
  Button1 = dialogs::Put<TButton>(this, this, 35, 218, 75, 24);
  dialogs::MakeOK(Button1, u"OK", false);
  Button2 = dialogs::Put<TButton>(this, this, 123, 218, 75, 24);
  dialogs::MakeCancel(Button2, u"Cancel");
  // Comes after MakeCancel so that this setting stands: Esc does not click the button.
  Button2->SetCancel(false);
}

TfrmFieldNames::~TfrmFieldNames() = default;

String TfrmFieldNames::GetFieldName() {
  const Integer i = ListBox1->GetItemIndex();
  // The index is negative when nothing is selected, and must not reach Get.
  return i >= 0 ? ListBox1->GetItems()->Get(i) : String();
}

// ---------------------------------------------------------------- table size

TfrmTableRC::TfrmTableRC(TComponent* AOwner) : TForm(AOwner) {
  dialogs::StartDialog(this, 279, 98, poScreenCenter);
  btnOK = dialogs::Put<TButton>(this, this, 192, 16, 75, 23);
  btnCancel = dialogs::Put<TButton>(this, this, 192, 46, 75, 23);
  Panel1 = dialogs::Put<TBevel>(this, this, 16, 16, 161, 68);
  lblRows = dialogs::Put<TLabel>(this, this, 24, 27, 66, 13);
  edtRows = dialogs::Put<TEdit>(this, this, 91, 24, 50, 20);
  UpDown1 = dialogs::Put<TUpDown>(this, this, 141, 24, 18, 20);
  lblCols = dialogs::Put<TLabel>(this, this, 24, 58, 66, 13);
  edtCols = dialogs::Put<TEdit>(this, this, 91, 56, 50, 20);
  UpDown2 = dialogs::Put<TUpDown>(this, this, 141, 56, 16, 20);
  // Ties each arrow pair to its box and start value: 8 rows and 5 columns. The range is set before
  // the position, so the start value is applied within 1 to 32.
  for (auto [ud, edit, pos] : {std::tuple{UpDown1, edtRows, 8}, std::tuple{UpDown2, edtCols, 5}}) {
    ud->SetMin(1);
    ud->SetMax(32);
    ud->SetAssociate(edit);
    ud->SetPosition(pos);
  }
  // Replaces the position given to StartDialog above: a single screen gets poDesktopCenter,
  // several keep poScreenCenter.
  SetPosition(CentredPosition());
  SetCaption(STableRCCaption);
  lblRows->SetCaption(STableRCRowsLabel);
  lblCols->SetCaption(STableRCColsLabel);
  dialogs::MakeOK(btnOK, SOK, false);
  dialogs::MakeCancel(btnCancel, SCancel);
  // Has to follow MakeCancel to take effect; Esc then does not press Cancel.
  btnCancel->SetCancel(false);
  dialogs::SetFormFont(this, STableRCFontName, STableRCFontSize);
  // Fitted last, because the captions and the form font decide how much room the text takes.
  for (TLabel* l : {lblRows, lblCols}) dialogs::FitLabel(l);
  // The buttons come first in the tab order; the keyboard starts in the
  // rows box instead, so a count typed at once replaces the one shown.
  SetActiveControl(edtRows);
}

TfrmTableRC::~TfrmTableRC() = default;

}  // namespace kelbox
