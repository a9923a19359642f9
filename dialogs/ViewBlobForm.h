// TfrmViewBlob: the one BLOB viewer of the process. It shows the BLOB field
// of the grid's current cell: a Paradox-style graphic in a data-aware
// image, a memo in a data-aware memo, another BLOB as the picture made
// from it, anything else as a short text. Its pop-up menus load a file
// into the field and save the field to a file, converting between bitmap,
// JPEG, GIF and metafile by the file's extension.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "grid/data/BindingBlob.h"
#include "platform/controls/Forms.h"

namespace kelbox {

class TDBImage;
class TDBMemo;
class TKelOpenDialog;
class TKelSaveDialog;
class TMenuItem;
class TPicture;
class TPopupMenu;
class TStream;

class KELBOX_API TfrmViewBlob : public TForm, public TBlobViewerIntf {
 public:
  // Owned by the application: it outlives every grid that shows it.
  explicit TfrmViewBlob(TComponent* AOwner);
  ~TfrmViewBlob() override;
  String ClassName() const override { return u"TfrmViewBlob"; }

  // ---- what the grid sets ----
  void Empty() override;
  void Unbind() override;
  void HideViewer() override;
  void ShowField(TBlobView Kind, TDataSource* Source, TField* Field, TGraphic* Picture, const String& Text) override;

  // ---- what it shows ----
  TField* GetField() const { return FField; }
  TDBImage* GetDBImage() const { return DBImage1; }
  TDBMemo* GetDBMemo() const { return DBMemo1; }
  // Image1's picture and whether it is shown; Panel1's text and whether
  // it is shown.
  TPicture* GetPicture() const;
  Boolean GetPictureShown() const;
  String GetPanelText() const;
  Boolean GetPanelShown() const;

  // ---- the commands of the pop-up menus ----
  // Both load into the field shown (a graphic field, ftGraphic, takes a
  // bitmap file only); a failure is reported in a box and leaves the field
  // as it was.
  void menLoadImageClick(TObject* Sender);
  void menLImgClick(TObject* Sender);
  void menSaveImageClick(TObject* Sender);
  void menSImgClick(TObject* Sender);
  TPopupMenu* GetBlobMenu() const { return pmenBlob; }
  TPopupMenu* GetImageMenu() const { return pmenImage; }

  // Writes a BLOB field to FileName: by the extension (.bmp, .jpg, .jpeg,
  // .gif, .emf, .wmf) converted from the picture it holds, else, or when
  // the conversion fails, its bytes unchanged. Nothing for other fields.
  // A metafile or bitmap that cannot be read raises Exception, and a file
  // that cannot be written its error; nothing is written then.
  static void SaveField(TField* Field, const String& FileName);
  // A BLOB whose content is a Paradox graphic (a bitmap behind an 8-byte
  // header).
  static Boolean IsParadoxGraphic(TField* Field);
  // A field the graphic view shows and saves: a graphic field, or a BLOB
  // holding a Paradox graphic.
  static Boolean IsGraphicField(TField* Field);

  // A box owned by the viewer, through the application's box and hook.
  Integer MessageBox(const String& Text, const String& Caption, UINT Flags);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Resize() override;

 private:
  class TImageView;
  class TTextPanel;
  void Layout();
  void LoadInto(Boolean GraphicOnly);
  void SaveFrom(Boolean GraphicOnly);
  void SetField(TField* Field);
  TDBImage* DBImage1 = nullptr;
  TDBMemo* DBMemo1 = nullptr;
  TKelOpenDialog* dlgOpenBlob = nullptr;
  TKelSaveDialog* dlgSaveImage = nullptr;
  TPopupMenu* pmenBlob = nullptr;
  TPopupMenu* pmenImage = nullptr;
  TMenuItem *menLoadImage = nullptr, *N1 = nullptr, *menSaveImage = nullptr;
  TMenuItem *menLImg = nullptr, *MenuItem2 = nullptr, *menSImg = nullptr;
  TImageView* Image1 = nullptr;
  TTextPanel* Panel1 = nullptr;
  // The field shown; cleared when it goes (its dataset closing).
  TField* FField = nullptr;
};

// The viewer, nullptr before the first use and after it was destroyed.
KELBOX_API TfrmViewBlob* GetViewBlobForm();
// Gives the grids the viewer. A program linked with the dialogs has it
// already; calling it again does no harm.
KELBOX_API void InstallBlobViewer();

}  // namespace kelbox
