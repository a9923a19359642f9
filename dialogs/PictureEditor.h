// TPictureEditor: lets the user load, preview, save or clear a picture in a
// modal dialog, and takes the result into its own picture when the user
// confirms. Callers assign Picture, call Execute and read Picture back when
// it returns true.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/Forms.h"
#include "platform/graphics/Graphic.h"

namespace kelbox {

class TBevel;
class TButton;
class TKelOpenDialog;
class TKelSaveDialog;
class TPicture;

// Where a picture of Width x Height is drawn in the preview area R: shrunk
// to fit with its aspect kept (a landscape picture keeps R's width, any
// other R's height, from R's top-left corner), or at its own size centred
// when it fits.
KELBOX_API TRect PicturePreviewRect(const TRect& R, Integer Width, Integer Height);

class KELBOX_API TPictureEditorDlg : public TForm {
 public:
  explicit TPictureEditorDlg(TComponent* AOwner);
  ~TPictureEditorDlg() override;
  String ClassName() const override { return u"TPictureEditorDlg"; }

  // The working copy.
  TPicture* GetPic() const { return Pic.get(); }
  void LoadClick();
  void SaveClick();
  void ClearClick();
  // The preview's area (221 x 221) in the dialog's client coordinates.
  TRect PreviewArea() const;

  TButton* GetOKButton() const { return OKButton; }
  TButton* GetCancelButton() const { return CancelButton; }
  TButton* GetLoad() const { return Load; }
  TButton* GetSave() const { return Save; }
  TButton* GetClear() const { return Clear; }
  TKelOpenDialog* GetOpenDialog() const { return OpenDialog; }
  TKelSaveDialog* GetSaveDialog() const { return SaveDialog; }
  TControl* GetImagePanel() const;

 private:
  class TPreview;
  void PictureChanged();
  TButton *OKButton = nullptr, *CancelButton = nullptr;
  TBevel* GroupBox1 = nullptr;
  TPreview* ImagePanel = nullptr;
  TButton *Load = nullptr, *Save = nullptr, *Clear = nullptr;
  std::unique_ptr<TPicture> Pic;
  TKelOpenDialog* OpenDialog = nullptr;
  TKelSaveDialog* SaveDialog = nullptr;
};

class KELBOX_API TPictureEditor : public TComponent {
 public:
  explicit TPictureEditor(TComponent* AOwner);
  ~TPictureEditor() override;
  String ClassName() const override { return u"TPictureEditor"; }

  TPicture* GetPicture() const { return FPicture.get(); }
  // Copies Value.
  void SetPicture(TPicture* Value);
  // The kind of picture the file dialogs offer (nullptr: every registered one).
  TGraphicClass GetGraphicClass() const { return FGraphicClass; }
  void SetGraphicClass(TGraphicClass Value) { FGraphicClass = Value; }
  // Shows the dialog on a copy of Picture; true, with the copy taken back,
  // when the user confirms.
  bool Execute();
  TPictureEditorDlg* GetDialog() const { return FPicDlg; }

 private:
  TGraphicClass FGraphicClass = nullptr;
  std::unique_ptr<TPicture> FPicture;
  TPictureEditorDlg* FPicDlg = nullptr;  // owned through the component chain
};

}  // namespace kelbox
