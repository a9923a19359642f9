// The font dialog that TKelFontDialog shows: Qt's font dialog with a
// colour button (with the dialog's effects) and an Apply button (asked for
// with fdApplyButton, or by an OnApply handler). The colour button asks
// through the colour dialog, so the modal hook answers it as any colour
// dialog; Apply hands the font shown so far to the owner.
#pragma once

#include "platform/rtl/Export.h"

#include <QFontDialog>

#include "platform/controls/Dialogs.h"

class QPushButton;

namespace kelbox {

class KELBOX_API TKelFontDialogBox : public QFontDialog {
 public:
  explicit TKelFontDialogBox(TKelFontDialog* Owner, QWidget* Parent = nullptr);
  ~TKelFontDialogBox() override;

  // The font shown now: the face, size and styles chosen, the colour
  // chosen (the owner's until then) and the owner's charset.
  void CurrentFont(TFont& Font) const;
  // nullptr when the dialog has none.
  QPushButton* GetColorButton() const { return FColorButton; }
  QPushButton* GetApplyButton() const { return FApplyButton; }
  TColor GetColor() const { return FColor; }

 private:
  void ChooseColor();
  void ShowColor();
  TKelFontDialog* FOwner;
  TColor FColor;
  QPushButton* FColorButton = nullptr;
  QPushButton* FApplyButton = nullptr;
};

}  // namespace kelbox
