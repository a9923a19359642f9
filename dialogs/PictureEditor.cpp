// The picture editor and its dialog.
#include "dialogs/PictureEditor.h"

#include "dialogs/DialogLayout.h"
#include "platform/controls/CustomControl.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/Picture.h"
#include "resources/EditorDialogStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Null pointers, pictures without a graphic and empty graphics all count as no picture. The
// preview, the Save and Clear buttons and the save command all use this one test, so they agree on
// when there is something to show or save.
bool HasPicture(const TPicture* P) {
  const TGraphic* g = P ? P->GetGraphic() : nullptr;
  return g && !g->GetEmpty();
}

// The first extension a filter names ("Bitmaps (*.bmp)|*.bmp|..." gives
// "bmp"), empty when it names none.
String FirstExtension(const String& Filter) {
  // The pipe in the search text skips the "*.bmp" that stands in brackets in the description: only
  // a pattern directly after a pipe matches.
  const size_t star = Filter.find(u"|*.");
  if (star == String::npos) return String();
  const size_t from = star + 3;
  // A pattern list ends at a semicolon or the next pipe, so "Pictures|*.jpg;*.jpeg" gives "jpg".
  // The last pattern of a filter may have neither, and then runs to the end.
  size_t to = Filter.find_first_of(u"|;", from);
  if (to == String::npos) to = Filter.size();
  const String ext = Filter.substr(from, to - from);
  // "*.*" names every file and so yields no extension to append.
  return ext == u"*" ? String() : ext;
}

}  // namespace

TRect PicturePreviewRect(const TRect& R, Integer Width, Integer Height) {
  if (Width <= 0 || Height <= 0) return TRect{};
  // One side too large is enough to shrink the picture. In a 221 x 221 area, 442 x 100 becomes 221
  // x 50, and 100 x 442 becomes 50 x 221.
  if (Width > R.Width() || Height > R.Height()) {
    if (Width > Height) return TRect{R.Left, R.Top, R.Right, R.Top + MulDiv(Height, R.Width(), Width)};
    return TRect{R.Left, R.Top, R.Left + MulDiv(Width, R.Height(), Height), R.Bottom};
  }
  // Integer division leaves an odd spare pixel at the right or bottom. With R starting at 7 and
  // 221 wide, a picture 100 wide gets x = 7 + 121 / 2 = 67.
  const Integer x = R.Left + (R.Width() - Width) / 2, y = R.Top + (R.Height() - Height) / 2;
  return TRect{x, y, x + Width, y + Height};
}

// The panel with its 5-pixel window-coloured border and the paint box
// inside it.
class TPictureEditorDlg::TPreview : public TCustomControl {
 public:
  TPreview(TComponent* AOwner, TPicture* Pic) : TCustomControl(AOwner), FPic(Pic) {
    SetColor(clWindow);
    SetParentColor(false);
  }
  // Paint and PreviewArea both use this value, so the reported area matches the drawn one: 235 - 2
  // * 7 = 221 pixels a side.
  static constexpr Integer Inset = 7;  // single border, border width 5, one more pixel of frame

 protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    const TRect all = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(all);
    c->GetPen()->SetColor(clBtnShadow);
    // With a clear brush, Rectangle draws only the outline over the background just filled.
    c->GetBrush()->SetStyle(bsClear);
    c->Rectangle(all);
    const TRect r{Inset, Inset, all.Right - Inset, all.Bottom - Inset};
    if (!HasPicture(FPic) || FPic->GetWidth() <= 0) return;
    c->StretchDraw(PicturePreviewRect(r, FPic->GetWidth(), FPic->GetHeight()), FPic->GetGraphic());
  }

 private:
  // Borrowed from the dialog, which owns it. Loading and clearing change the content of this same
  // object, so the pointer needs no update.
  TPicture* FPic;
};

TPictureEditorDlg::TPictureEditorDlg(TComponent* AOwner) : TForm(AOwner), Pic(std::make_unique<TPicture>()) {
  dialogs::StartDialog(this, 357, 306, poScreenCenter);
  OKButton = dialogs::Put<TButton>(this, this, 274, 12, 75, 25);
  CancelButton = dialogs::Put<TButton>(this, this, 274, 41, 75, 25);
  GroupBox1 = dialogs::Put<TBevel>(this, this, 10, 7, 255, 288);
  ImagePanel = new TPreview(this, Pic.get());
  ImagePanel->SetParent(this);
  ImagePanel->SetBounds(20, 23, 235, 235);
  Load = dialogs::Put<TButton>(this, this, 20, 264, 75, 23);
  Load->SetOnClick([this](TObject*) { LoadClick(); });
  Save = dialogs::Put<TButton>(this, this, 100, 264, 75, 23);
  Save->SetOnClick([this](TObject*) { SaveClick(); });
  Clear = dialogs::Put<TButton>(this, this, 180, 264, 75, 23);
  Clear->SetOnClick([this](TObject*) { ClearClick(); });
  OpenDialog = new TKelOpenDialog(this);
  SaveDialog = new TKelSaveDialog(this);
  Save->SetEnabled(false);
  SetCaption(SPicEditor);
  Load->SetCaption(SPicLoad);
  Save->SetCaption(SPicSave);
  Clear->SetCaption(SPicClear);
  dialogs::MakeOK(OKButton, SOK);
  dialogs::MakeCancel(CancelButton, SCancel);
  dialogs::SetFormFont(this, SPicFormFontName, SPicFormFontSize);
}

TPictureEditorDlg::~TPictureEditorDlg() = default;

TControl* TPictureEditorDlg::GetImagePanel() const { return ImagePanel; }

// Shifts the inset area by the panel's place in the dialog: the panel at (20, 23) gives (27, 30)
// to (248, 251).
TRect TPictureEditorDlg::PreviewArea() const {
  const TRect b = ImagePanel->GetBoundsRect();
  return TRect{b.Left + TPreview::Inset, b.Top + TPreview::Inset, b.Right - TPreview::Inset,
               b.Bottom - TPreview::Inset};
}

// Must follow each change a button makes to the working copy, since the panel and the buttons do
// not watch the picture themselves.
void TPictureEditorDlg::PictureChanged() {
  ImagePanel->Invalidate();
  const bool has = HasPicture(Pic.get());
  Save->SetEnabled(has);
  Clear->SetEnabled(has);
}

void TPictureEditorDlg::LoadClick() {
  OpenDialog->SetTitle(SLoadPictureTitle);
  if (!OpenDialog->Execute()) return;
  // A file that does not load raises and leaves the working copy as it was.
  Pic->LoadFromFile(OpenDialog->GetFileName());
  PictureChanged();
}

void TPictureEditorDlg::SaveClick() {
  if (!HasPicture(Pic.get())) return;
  SaveDialog->SetTitle(SSavePictureTitle);
  // The picture is saved in its own format.
  const String filter = TPicture::GraphicFilter(TPicture::ClassOfGraphic(Pic->GetGraphic()));
  // Replaces the filter Execute set for the chosen graphic class, because the loaded graphic
  // decides the format here.
  SaveDialog->SetFilter(filter);
  SaveDialog->SetDefaultExt(FirstExtension(filter));
  if (!SaveDialog->Execute()) return;
  Pic->SaveToFile(SaveDialog->GetFileName());
}

// Empties only the working copy; the component's own picture changes when Execute sees OK.
void TPictureEditorDlg::ClearClick() {
  Pic->SetGraphic(nullptr);
  PictureChanged();
}

// ---------------------------------------------------------------- the component

TPictureEditor::TPictureEditor(TComponent* AOwner)
    : TComponent(AOwner), FPicture(std::make_unique<TPicture>()), FPicDlg(new TPictureEditorDlg(this)) {}

TPictureEditor::~TPictureEditor() = default;

void TPictureEditor::SetPicture(TPicture* Value) { FPicture->Assign(Value); }

// The dialog lives as long as the component and is reused, so each call first overwrites what an
// earlier, perhaps cancelled, session left in the working copy.
bool TPictureEditor::Execute() {
  FPicDlg->GetPic()->Assign(FPicture.get());
  const String filter = TPicture::GraphicFilter(FGraphicClass);
  for (TKelOpenDialog* d : {static_cast<TKelOpenDialog*>(FPicDlg->GetOpenDialog()),
                            static_cast<TKelOpenDialog*>(FPicDlg->GetSaveDialog())}) {
    d->SetOptions(OpenOpt(ofHideReadOnly) | OpenOpt(ofShowHelp) | OpenOpt(ofFileMustExist));
    // Without a graphic class the filter can cover several kinds, so no single extension is
    // proposed.
    d->SetDefaultExt(FGraphicClass ? FirstExtension(filter) : String());
    d->SetFilter(filter);
  }
  // The Assign above bypasses PictureChanged, so the button states and the preview are brought up
  // to date here.
  const bool has = HasPicture(FPicture.get());
  FPicDlg->GetSave()->SetEnabled(has);
  FPicDlg->GetClear()->SetEnabled(has);
  FPicDlg->GetImagePanel()->Invalidate();
  if (FPicDlg->ShowModal() != mrOk) return false;
  FPicture->Assign(FPicDlg->GetPic());
  return true;
}

}  // namespace kelbox
