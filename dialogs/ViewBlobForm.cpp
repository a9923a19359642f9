// The BLOB viewer: its controls, what the grid shows in it, and the load
// and save commands with their picture conversions.
#include "dialogs/ViewBlobForm.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <algorithm>

#include "content/gif/GIFImage.h"
#include "content/metafile/MetafileEn.h"
#include "engines/picture/PictureDetect.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/CustomControl.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/data/DBControls.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldKinds.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

TfrmViewBlob* frmViewBlob = nullptr;

TBlobField* BlobOf(TField* Field) { return dynamic_cast<TBlobField*>(Field); }

// The extensions the save command converts to, in the order of the save
// dialog's filters.
const char16_t* const kPictureExtensions[] = {u".jpg", u".jpeg", u".bmp", u".gif", u".emf", u".wmf"};

Boolean KnownExtension(const String& Ext) {
  for (const char16_t* e : kPictureExtensions)
    if (Ext == e) return true;
  return false;
}

void WriteBytes(const String& FileName, TMemoryStream& Bytes) {
  AtomicSaveToFile(FileName, [&Bytes](TStream& f) {
    if (Bytes.GetSize() > 0) f.WriteBuffer(Bytes.Memory(), Bytes.GetSize());
  });
}

// Loads a graphic of kind G from the start of Bytes; nullptr on failure.
template <class G>
std::unique_ptr<G> TryLoad(TMemoryStream& Bytes) {
  try {
    auto g = std::make_unique<G>();
    Bytes.SetPosition(0);
    g->LoadFromStream(&Bytes);
    return g;
  } catch (const Exception&) {
  } catch (const std::exception&) {}
  return nullptr;
}

// A bitmap showing Graphic at its own size, nullptr when it has none. A
// metafile may claim any size: beyond the image ceiling it is drawn scaled
// down to fit (a raster picture that loaded is within it already).
std::unique_ptr<TBitmap> BitmapOf(TGraphic* Graphic) {
  if (!Graphic || Graphic->GetEmpty() || Graphic->GetWidth() <= 0 || Graphic->GetHeight() <= 0) return nullptr;
  auto b = std::make_unique<TBitmap>();
  const TSize size = FitGraphicSize(Graphic->GetWidth(), Graphic->GetHeight());
  b->SetSize(size.cx, size.cy);
  b->GetCanvas()->GetBrush()->SetColor(clWhite);
  b->GetCanvas()->FillRect(TRect{0, 0, b->GetWidth(), b->GetHeight()});
  b->GetCanvas()->StretchDraw(TRect{0, 0, b->GetWidth(), b->GetHeight()}, Graphic);
  return b;
}

// The viewer of the process, as the grids ask for it.
TBlobViewerIntf* ProvideViewer(TWinControl* Owner, Boolean Create) {
  (void)Owner;
  if (!frmViewBlob && Create) {
    // The application owns the viewer, not the grid that asked first: a
    // grid may go while the viewer stays in use by the others.
    auto* form = new TfrmViewBlob(Application);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    form->SetBounds(work.right() + 1 - form->GetWidth(), work.bottom() + 1 - form->GetHeight(), form->GetWidth(),
                    form->GetHeight());
  }
  return frmViewBlob;
}

}  // namespace

// ---------------------------------------------------------------- the parts

// Image1: a picture drawn at its own size from the top left.
class TfrmViewBlob::TImageView : public TCustomControl {
 public:
  explicit TImageView(TComponent* AOwner) : TCustomControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    SetColor(clWhite);
  }
  TPicture* Picture() const { return FPicture.get(); }

 protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(GetClientRect());
    if (TGraphic* g = FPicture->GetGraphic(); g && !g->GetEmpty()) c->Draw(0, 0, g);
  }

 private:
  std::unique_ptr<TPicture> FPicture;
};

// Panel1: one line of text in the middle of a white area.
class TfrmViewBlob::TTextPanel : public TCustomControl {
 public:
  explicit TTextPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clWhite); }
  String Text;

 protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    const TRect r = GetClientRect();
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(r);
    c->TextOut((r.Width() - c->TextWidth(Text)) / 2, (r.Height() - c->TextHeight(Text)) / 2, Text);
  }
};

// ---------------------------------------------------------------- the form

TfrmViewBlob::TfrmViewBlob(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsSizeToolWin);
  SetColor(clWhite);
  SetBounds(0, 0, 277, 173);
  pmenBlob = new TPopupMenu(this);
  pmenImage = new TPopupMenu(this);
  auto item = [](TPopupMenu* Menu, const String& Caption, TNotifyEvent Click) {
    auto* m = new TMenuItem(Menu);
    m->SetCaption(Caption);
    if (Click) m->SetOnClick(std::move(Click));
    Menu->GetItems()->Add(m);
    return m;
  };
  menLoadImage = item(pmenBlob, SLoadFromFileMenuCaption, [this](TObject* S) { menLoadImageClick(S); });
  N1 = item(pmenBlob, u"-", nullptr);
  menSaveImage = item(pmenBlob, SSaveToFileMenuCaption, [this](TObject* S) { menSaveImageClick(S); });
  menLImg = item(pmenImage, SLoadFromFileMenuCaption, [this](TObject* S) { menLImgClick(S); });
  MenuItem2 = item(pmenImage, u"-", nullptr);
  menSImg = item(pmenImage, SSaveToFileMenuCaption, [this](TObject* S) { menSImgClick(S); });
  dlgOpenBlob = new TKelOpenDialog(this);
  dlgOpenBlob->SetFilter(SOpenFilter);
  dlgSaveImage = new TKelSaveDialog(this);
  dlgSaveImage->SetFilter(SSaveFilter);

  DBImage1 = new TDBImage(this);
  DBImage1->SetParent(this);
  DBImage1->SetPopupMenu(pmenBlob);
  DBImage1->SetOnDblClick([this](TObject* S) { menLoadImageClick(S); });
  DBMemo1 = new TDBMemo(this);
  DBMemo1->SetParent(this);
  // A long memo is read by scrolling; a tab is part of its text.
  DBMemo1->SetScrollBars(ssVertical);
  DBMemo1->SetWantTabs(true);
  Image1 = new TImageView(this);
  Image1->SetParent(this);
  Image1->SetPopupMenu(pmenImage);
  Image1->SetOnDblClick([this](TObject* S) { menLImgClick(S); });
  Panel1 = new TTextPanel(this);
  Panel1->SetParent(this);
  Panel1->SetPopupMenu(pmenImage);
  // Closing only hides: the grids show the viewer again.
  SetOnClose([](TObject*, TCloseAction& Action) { Action = caHide; });
  Layout();
  Empty();
  frmViewBlob = this;
}

TfrmViewBlob::~TfrmViewBlob() {
  SetField(nullptr);
  if (frmViewBlob == this) frmViewBlob = nullptr;
}

void TfrmViewBlob::Resize() {
  TForm::Resize();
  Layout();
}

void TfrmViewBlob::Layout() {
  // Every part fills the client area; only one is visible at a time.
  const TRect r = GetClientRect();
  for (TControl* c : std::initializer_list<TControl*>{DBImage1, DBMemo1, Image1, Panel1})
    if (c) c->SetBoundsRect(r);
}

void TfrmViewBlob::SetField(TField* Field) {
  if (FField == Field) return;
  if (FField) FField->RemoveFreeNotification(this);
  FField = Field;
  if (FField) FField->FreeNotification(this);
}

void TfrmViewBlob::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FField) FField = nullptr;
}

void TfrmViewBlob::Unbind() {
  DBImage1->SetDataField(String());
  DBImage1->SetDataSource(nullptr);
  DBMemo1->SetDataField(String());
  DBMemo1->SetDataSource(nullptr);
}

void TfrmViewBlob::Empty() {
  SetField(nullptr);
  Unbind();
  DBMemo1->SetVisible(false);
  DBImage1->SetVisible(false);
  Image1->SetVisible(false);
  Image1->Picture()->SetGraphic(nullptr);
  Panel1->SetVisible(false);
  Panel1->Text.clear();
  SetCaption(String());
}

void TfrmViewBlob::HideViewer() { Hide(); }

void TfrmViewBlob::ShowField(TBlobView Kind, TDataSource* Source, TField* Field, TGraphic* Picture,
                             const String& Text) {
  SetField(Field);
  switch (Kind) {
    case TBlobView::Image:
      DBImage1->SetDataSource(Source);
      DBImage1->SetDataField(Field->GetFieldName());
      DBImage1->SetVisible(true);
      break;
    case TBlobView::Memo:
      DBMemo1->SetDataSource(Source);
      DBMemo1->SetDataField(Field->GetFieldName());
      DBMemo1->SetVisible(true);
      break;
    case TBlobView::Picture:
      Image1->Picture()->SetGraphic(Picture);
      Image1->SetVisible(true);
      Image1->Invalidate();
      break;
    case TBlobView::Text:
      Panel1->Text = Text;
      Panel1->SetVisible(true);
      Panel1->Invalidate();
      break;
  }
  SetCaption(Field->GetDisplayLabel());
  if (!GetVisible()) Show();
}

TPicture* TfrmViewBlob::GetPicture() const { return Image1->Picture(); }
Boolean TfrmViewBlob::GetPictureShown() const { return Image1->GetVisible(); }
String TfrmViewBlob::GetPanelText() const { return Panel1->Text; }
Boolean TfrmViewBlob::GetPanelShown() const { return Panel1->GetVisible(); }

Integer TfrmViewBlob::MessageBox(const String& Text, const String& Caption, UINT Flags) {
  if (Application->UseRightToLeftReading()) Flags |= MB_RTLREADING;
  return Application->MessageBox(Text, Caption, Flags);
}

// ---------------------------------------------------------------- load

Boolean TfrmViewBlob::IsParadoxGraphic(TField* Field) { return TCustomKelGrid::IsParadoxGraphic(Field); }

Boolean TfrmViewBlob::IsGraphicField(TField* Field) {
  return BlobOf(Field) != nullptr && (Field->GetDataType() == ftGraphic || IsParadoxGraphic(Field));
}

void TfrmViewBlob::LoadInto(Boolean GraphicOnly) {
  TBlobField* blob = BlobOf(FField);
  TDataSet* ds = FField ? FField->GetDataSet() : nullptr;
  if (!blob || !ds || !ds->GetActive() || ds->GetRecordCount() == 0) return;
  if (GraphicOnly ? !ds->GetCanModify() : !FField->GetCanModify()) return;
  if (!dlgOpenBlob->Execute() || !FileExists(dlgOpenBlob->GetFileName())) return;
  const String name = dlgOpenBlob->GetFileName();
  const String caption = GetCaption();
  TMemoryStream bytes;
  try {
    TFileStream f(name, fmOpenRead);
    bytes.CopyFrom(&f, 0);
  } catch (const std::exception& e) {
    // Every error of the system says its message as what().
    MessageBox(u"Cannot load \"" + name + u"\" into " + caption + u": " + Utf8ToString(e.what()), SErrorCaption,
               MB_ICONERROR);
    return;
  }
  // A graphic field holds bitmaps, whichever command loads it; a plain
  // BLOB takes any file, whatever it held before.
  if (FField->GetDataType() == ftGraphic && !IsBitmap(&bytes)) {
    MessageBox(u"Invalid format type for " + caption, SErrorCaption, MB_ICONINFORMATION);
    return;
  }
  // A record the user was already editing keeps the rest of that edit
  // when the load fails: only the field gets its bytes back.
  const Boolean wasEditing = ds->GetState() == dsEdit || ds->GetState() == dsInsert;
  const std::vector<uint8_t> before = blob->GetAsBytes();
  try {
    ds->Edit();
    bytes.SetPosition(0);
    blob->LoadFromStream(&bytes);
    ds->Post();
  } catch (const std::exception& e) {
    const String reason = Utf8ToString(e.what());
    try {
      if (!wasEditing) ds->Cancel();
      else blob->SetAsBytes(before);
    } catch (...) {}
    MessageBox(u"Cannot load \"" + name + u"\" into " + caption + u": " + reason, SErrorCaption, MB_ICONERROR);
  }
}

void TfrmViewBlob::menLoadImageClick(TObject*) { LoadInto(true); }
void TfrmViewBlob::menLImgClick(TObject*) { LoadInto(false); }

// ---------------------------------------------------------------- save

void TfrmViewBlob::SaveFrom(Boolean GraphicOnly) {
  TDataSet* ds = FField ? FField->GetDataSet() : nullptr;
  if (!BlobOf(FField) || !ds || !ds->GetActive() || ds->GetRecordCount() == 0) return;
  if (GraphicOnly && !IsGraphicField(FField)) return;
  if (!dlgSaveImage->Execute()) return;
  String name = dlgSaveImage->GetFileName();
  // A name that has an extension of a picture kind keeps it; any other
  // gets the selected filter's.
  if (!KnownExtension(LowerCase(ExtractFileExt(name)))) {
    const Integer i = dlgSaveImage->GetFilterIndex();
    if (i >= 1 && i <= 6) name += kPictureExtensions[i - 1];
  }
  try {
    SaveField(FField, name);
  } catch (const std::exception& e) {
    MessageBox(u"Cannot save " + GetCaption() + u" to \"" + name + u"\": " + Utf8ToString(e.what()), SErrorCaption,
               MB_ICONERROR);
  }
}

void TfrmViewBlob::menSaveImageClick(TObject*) { SaveFrom(true); }
void TfrmViewBlob::menSImgClick(TObject*) { SaveFrom(false); }

void TfrmViewBlob::SaveField(TField* Field, const String& FileName) {
  TBlobField* blob = BlobOf(Field);
  if (!blob) return;
  const String e = LowerCase(ExtractFileExt(FileName));
  TMemoryStream bytes;
  blob->SaveToStream(&bytes);
  if (!KnownExtension(e) || bytes.GetSize() == 0) {
    WriteBytes(FileName, bytes);
    return;
  }
  bytes.SetPosition(0);
  std::unique_ptr<TBitmap> b;
  if (IsJpegImage(&bytes)) {
    if (auto j = TryLoad<TJPEGImage>(bytes)) {
      if (e == u".jpg" || e == u".jpeg") {
        j->SaveToFile(FileName);
        return;
      }
      b = BitmapOf(j.get());
    }
  } else if (IsGifImage(&bytes)) {
    if (auto g = TryLoad<TGIFImage>(bytes)) {
      if (e == u".gif") {
        g->SaveToFile(FileName);
        return;
      }
      b = BitmapOf(g.get());
    }
  } else if (IsEmfImage(&bytes) || IsWmfImage(&bytes)) {
    auto m = TryLoad<TMetafileEn>(bytes);
    // A metafile that cannot be read ends the command, writing nothing.
    if (!m) throw Exception(u"the metafile the field holds cannot be read");
    if (e == u".wmf" || e == u".emf") {
      m->SaveToFile(FileName);
      return;
    }
    b = BitmapOf(m.get());
  } else if (::kelbox::IsParadoxGraphic(&bytes) || IsBitmap(&bytes)) {
    TMemoryStream inner;
    const int64_t skip = IsBitmap(&bytes) ? 0 : 8;
    inner.WriteBuffer(static_cast<const uint8_t*>(bytes.Memory()) + skip, bytes.GetSize() - skip);
    b = TryLoad<TBitmap>(inner);
    if (!b) throw Exception(u"the bitmap the field holds cannot be read");
    if (e == u".bmp") {
      b->SaveToFile(FileName);
      return;
    }
  }
  if (!b) {
    WriteBytes(FileName, bytes);
    return;
  }
  if (e == u".gif") {
    TGIFImage g;
    g.Assign(b.get());
    g.SaveToFile(FileName);
  } else if (e == u".jpg" || e == u".jpeg") {
    TJPEGImage j;
    j.Assign(b.get());
    j.SaveToFile(FileName);
  } else if (e == u".emf" || e == u".wmf") {
    TMetafileEn m;
    m.SetEnhanced(e == u".emf");
    m.SetWidth(b->GetWidth());
    m.SetHeight(b->GetHeight());
    {
      TMetafileCanvasEn canvas(&m, nullptr);
      canvas.Draw(0, 0, b.get());
    }
    m.SaveToFile(FileName);
  } else {
    b->SaveToFile(FileName);
  }
}

// ---------------------------------------------------------------- access

TfrmViewBlob* GetViewBlobForm() { return frmViewBlob; }

void InstallBlobViewer() { SetBlobViewerProvider(&ProvideViewer); }

namespace {
// A program linked with the dialogs has the viewer without asking.
[[maybe_unused]] const bool ViewerRegistered = (InstallBlobViewer(), true);
}  // namespace

}  // namespace kelbox
