// The three filter dialogs of the column header's filter menu: the top 10
// (largest or smallest items or per cent), the custom filter (two
// conditions joined by and/or) and the value list (a check tree of the
// column's distinct texts). They only offer controls; the grid's menu fills
// them from the column's filter record and reads them back on OK.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/CheckTreeView.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdEdits.h"
#include "platform/controls/StdCtrls.h"

namespace kelbox {

class KELBOX_API TfrmFilterTop10 : public TForm {
 public:
  explicit TfrmFilterTop10(TComponent* AOwner);
  String ClassName() const override { return u"TfrmFilterTop10"; }
  TLabel* GetLabel1() const { return Label1; }
  // Index 0 the largest, 1 the smallest.
  TComboBox* GetCbbOption() const { return cbbOption; }
  // Index 0 items, 1 per cent.
  TComboBox* GetCbbRange() const { return cbbRange; }
  TEdit* GetEdtValue() const { return edtValue; }
  TUpDown* GetUdValue() const { return udValue; }
  TButton* GetBtnOK() const { return btnOK; }
  TButton* GetBtnCancel() const { return btnCancel; }

 private:
  void FormCreate();
  // The controls belong to the form, which frees them.
  TLabel* Label1;
  TBevel* Bevel1;
  TComboBox* cbbOption;
  TComboBox* cbbRange;
  TButton* btnOK;
  TButton* btnCancel;
  TEdit* edtValue;
  TUpDown* udValue;
};

class KELBOX_API TfrmCustomFilter : public TForm {
 public:
  explicit TfrmCustomFilter(TComponent* AOwner);
  String ClassName() const override { return u"TfrmCustomFilter"; }
  TLabel* GetLblShowRows() const { return lblShowRows; }
  // The condition lists: the item index is the TFilterCondition.
  TComboBox* GetCbbOption1() const { return cbbOption1; }
  TComboBox* GetCbbOption2() const { return cbbOption2; }
  TEdit* GetEdtValue1() const { return edtValue1; }
  TEdit* GetEdtValue2() const { return edtValue2; }
  TRadioButton* GetRdbAnd() const { return rdbAnd; }
  TRadioButton* GetRdbOR() const { return rdbOR; }
  TCheckBox* GetChbNumber() const { return chbNumber; }
  TButton* GetBtnOK() const { return btnOK; }
  TButton* GetBtnCancel() const { return btnCancel; }

 private:
  void FormCreate();
  TLabel* lblShowRows;
  TBevel* Bevel1;
  TComboBox* cbbOption1;
  TEdit* edtValue1;
  TComboBox* cbbOption2;
  TEdit* edtValue2;
  TRadioButton* rdbAnd;
  TRadioButton* rdbOR;
  TButton* btnOK;
  TButton* btnCancel;
  TCheckBox* chbNumber;
};

class KELBOX_API TfrmFilterByText : public TForm {
 public:
  explicit TfrmFilterByText(TComponent* AOwner);
  String ClassName() const override { return u"TfrmFilterByText"; }
  // Node 0 is "all": ticking it ticks every node, any other node ticks it
  // when all of them are ticked.
  TCheckTreeView* GetTreeView() const { return FTreeView; }
  TButton* GetBtnOK() const { return btnOK; }
  TButton* GetBtnCancel() const { return btnCancel; }

 private:
  void FormCreate();
  void FormShow();
  void OnToggleNode(TObject* Sender, TCheckTreeNode* Node);
  TButton* btnOK;
  TButton* btnCancel;
  // While the form itself (or its caller) sets marks.
  bool FUpdating = false;
  TCheckTreeView* FTreeView = nullptr;
};

// Gives the grid's filter menu these dialogs (done once at start-up too;
// calling it again does no harm).
KELBOX_API void RegisterFilterDialogs();

}  // namespace kelbox
