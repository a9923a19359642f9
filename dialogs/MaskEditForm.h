// TfrmMasks: the dialog in which the designer composes an edit mask: the
// mask text, its blank character and save-literals flag, nine sample masks
// to start from and a box to try the mask in. The caller puts the current
// mask into the mask box before showing the dialog and reads it after OK.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/Forms.h"

namespace kelbox {

class TBevel;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TListBox;
class TMaskEdit;

// The field separators of a mask, 1-based positions. Only the last four
// positions can hold them, and a separator a backslash protects is none.
namespace maskfields {
KELBOX_API bool IsSeparator(const String& Mask, Integer Pos);
// The earlier of the (at most two) separators, -1 when there is none.
KELBOX_API Integer FirstSeparator(const String& Mask);
// The separator before the blank character, -1 when the mask has no
// blank field.
KELBOX_API Integer BlankSeparator(const String& Mask);
}  // namespace maskfields

class KELBOX_API TfrmMasks : public TForm {
 public:
  explicit TfrmMasks(TComponent* AOwner);
  ~TfrmMasks() override;
  String ClassName() const override { return u"TfrmMasks"; }

  // Applies one sample item ("name | sample | mask").
  void SelMask(const String& Item);

  TEdit* GetEdtInput() const { return edtInput; }
  TEdit* GetEdtChrBlank() const { return edtChrBlank; }
  TCheckBox* GetChkSave() const { return chkSave; }
  TMaskEdit* GetEdtTest() const { return edtTest; }
  TListBox* GetLsbSample() const { return lsbSample; }
  TButton* GetBtnOK() const { return btnOK; }
  TButton* GetBtnCancel() const { return btnCancel; }

 private:
  void edtInputChange();
  void chkSaveClick(bool FromCheckBox);
  void edtChrBlankChange();
  void lsbSampleClick();
  void lsbSampleDrawItem(Integer Index, const TRect& Rect, uint32_t State);
  TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
  TEdit* edtInput = nullptr;
  TEdit* edtChrBlank = nullptr;
  TCheckBox* chkSave = nullptr;
  TBevel* GroupBox1 = nullptr;
  TMaskEdit* edtTest = nullptr;
  TListBox* lsbSample = nullptr;
  TButton *btnOK = nullptr, *btnCancel = nullptr;
  // While the dialog writes its own controls, their change events are not
  // the user's.
  bool Updating = false;
};

}  // namespace kelbox
