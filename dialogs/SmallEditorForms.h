// The designer's small modal dialogs: the string-list editor, the row-count
// prompt, the field picker and the table-size prompt. Each is filled by its
// caller before it is shown and read back after OK.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/Forms.h"

namespace kelbox {

class TBevel;
class TButton;
class TEdit;
class TKelOpenDialog;
class TKelSaveDialog;
class TLabel;
class TListBox;
class TMemo;
class TStrings;
class TUpDown;

// The item list of a combo cell or column, one item per line.
class KELBOX_API TItemEditForm : public TForm {
 public:
  explicit TItemEditForm(TComponent* AOwner);
  ~TItemEditForm() override;
  String ClassName() const override { return u"TItemEditForm"; }

  // The lines of the memo.
  void GetLines(TStrings* Lines);
  void SetLines(TStrings* Lines);
  Integer LineCountOf();

  // Loads the memo from a file the open dialog names; a file that cannot
  // be read raises and leaves the memo as it was.
  void FileOpen();
  // Saves the memo (as UTF-8, so every character survives) to the file the
  // save dialog names, proposing the file last opened.
  void FileSave();
  // Runs OnHelp; without one, says that there is no help.
  void HelpBtnClick();
  void SetOnHelp(TNotifyEvent E) { FOnHelp = std::move(E); }

  TMemo* GetMemo() const { return Memo; }
  TLabel* GetLineCount() const { return LineCount; }
  TButton* GetLoadBtn() const { return LoadBtn; }
  TButton* GetSaveBtn() const { return SaveBtn; }
  TButton* GetOKBtn() const { return OKBtn; }
  TButton* GetCancelBtn() const { return CancelBtn; }
  TButton* GetHelpBtn() const { return HelpBtn; }
  TKelOpenDialog* GetOpenDialog() const { return OpenDialog; }
  TKelSaveDialog* GetSaveDialog() const { return SaveDialog; }

 private:
  void UpdateStatus();
  TBevel* Bevel1 = nullptr;
  TLabel* LineCount = nullptr;
  TMemo* Memo = nullptr;
  TButton *LoadBtn = nullptr, *SaveBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
  TKelOpenDialog* OpenDialog = nullptr;
  TKelSaveDialog* SaveDialog = nullptr;
  // The unit words of the status line, at most 15 characters each.
  String SingleLine, MultipleLines;
  TNotifyEvent FOnHelp;
};

// How many rows (or columns) to insert or append.
class KELBOX_API TdlgInsertCount : public TForm {
 public:
  explicit TdlgInsertCount(TComponent* AOwner);
  ~TdlgInsertCount() override;
  String ClassName() const override { return u"TdlgInsertCount"; }

  // A count above this (when it is above 0) is refused on OK with a
  // message, and the dialog stays open.
  Integer GetMaxCount() const { return FMaxCount; }
  void SetMaxCount(Integer Value) { FMaxCount = Value; }
  // The count typed, 0 when it is no number or below 1 (nothing to insert).
  Integer GetCount();
  // Shows the dialog; the count confirmed with OK, 0 when cancelled or
  // when there is nothing to insert.
  static Integer Ask(TComponent* Owner, Integer MaxCount);

  TEdit* GetEdtCount() const { return edtCount; }
  TButton* GetButton1() const { return Button1; }
  TLabel* GetLabel1() const { return Label1; }

 private:
  TLabel* Label1 = nullptr;
  TEdit* edtCount = nullptr;
  TButton* Button1 = nullptr;
  Integer FMaxCount = 0;
};

// Picks one field of a dataset; a double click picks and closes.
class KELBOX_API TfrmFieldNames : public TForm {
 public:
  explicit TfrmFieldNames(TComponent* AOwner);
  ~TfrmFieldNames() override;
  String ClassName() const override { return u"TfrmFieldNames"; }

  // The field chosen, empty when none.
  String GetFieldName();

  TListBox* GetListBox1() const { return ListBox1; }
  TButton* GetButton1() const { return Button1; }
  TButton* GetButton2() const { return Button2; }

 private:
  TLabel* Label1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TButton *Button1 = nullptr, *Button2 = nullptr;
};

// The row and column counts of a new table, 1 to 32 each by the arrows.
class KELBOX_API TfrmTableRC : public TForm {
 public:
  explicit TfrmTableRC(TComponent* AOwner);
  ~TfrmTableRC() override;
  String ClassName() const override { return u"TfrmTableRC"; }

  TEdit* GetEdtRows() const { return edtRows; }
  TEdit* GetEdtCols() const { return edtCols; }
  TUpDown* GetUpDown1() const { return UpDown1; }
  TUpDown* GetUpDown2() const { return UpDown2; }
  TLabel* GetLblRows() const { return lblRows; }
  TLabel* GetLblCols() const { return lblCols; }
  TButton* GetBtnOK() const { return btnOK; }
  TButton* GetBtnCancel() const { return btnCancel; }

 private:
  TButton *btnOK = nullptr, *btnCancel = nullptr;
  TBevel* Panel1 = nullptr;
  TLabel *lblRows = nullptr, *lblCols = nullptr;
  TEdit *edtRows = nullptr, *edtCols = nullptr;
  TUpDown *UpDown1 = nullptr, *UpDown2 = nullptr;
};

}  // namespace kelbox
