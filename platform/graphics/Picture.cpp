/*
 * Holds one owned graphic, and a list of file formats, shared by all pictures, that ties
 * extensions to graphic classes. Loading picks the class by extension, while SetGraphic copies a
 * graphic through the class the list gives for it. Both end in SetGraphicOwned, which connects the
 * events and reports the change, as does a request for a bitmap or icon when another kind is held.
 */
#include "platform/graphics/Picture.h"

#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

struct FileFormat {
  String Extension;  // lower case, no dot
  String Description;
  TGraphicClass Class;
};

// A function-local static is built on the first call, so formats can be registered even during
// static initialisation.
std::vector<FileFormat>& Formats() {
  static std::vector<FileFormat> list = {
      {u"bmp", u"Bitmaps", GraphicClassOf<TBitmap>()},
      {u"ico", u"Icons", GraphicClassOf<TIcon>()},
      {u"jpg", u"JPEG Image File", GraphicClassOf<TJPEGImage>()},
      {u"jpeg", u"JPEG Image File", GraphicClassOf<TJPEGImage>()},
  };
  return list;
}

// Folds A to Z only; any other letter in an extension has to match exactly.
String Lower(String s) {
  for (Char& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c - u'A' + u'a');
  return s;
}

String NoDot(const String& e) { return !e.empty() && e[0] == u'.' ? e.substr(1) : e; }

// Takes the first entry that accepts g, whereas FileFormatClass searches from the newest entry
// back.
TGraphicClass ClassOf(const TGraphic* g) {
  for (const FileFormat& f : Formats())
    if (f.Class->IsInstance(g)) return f.Class;
  return nullptr;
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass) {
  if (!GraphicClass) return;
  Formats().push_back({Lower(NoDot(Extension)), Description, GraphicClass});
}

// Drops every extension of the class. An earlier registration that one of them had overridden
// takes effect again.
void TPicture::UnregisterGraphicClass(TGraphicClass GraphicClass) {
  auto& list = Formats();
  std::erase_if(list, [&](const FileFormat& f) { return f.Class == GraphicClass; });
}

TGraphicClass TPicture::FileFormatClass(const String& Extension) {
  const String ext = Lower(NoDot(Extension));
  const auto& list = Formats();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->Extension == ext) return it->Class;
  return nullptr;
}

// For TJPEGImage the built-in entries give "JPEG Image File (*.jpg)|*.jpg|JPEG Image File
// (*.jpeg)|*.jpeg".
String TPicture::GraphicFilter(TGraphicClass GraphicClass) {
  String out;
  for (const FileFormat& f : Formats()) {
    if (GraphicClass && f.Class != GraphicClass) continue;
    if (!out.empty()) out += u"|";
    out += f.Description + u" (*." + f.Extension + u")|*." + f.Extension;
  }
  return out;
}

TGraphicClass TPicture::ClassOfGraphic(const TGraphic* Graphic) { return Graphic ? ClassOf(Graphic) : nullptr; }

void TPicture::Changed(TObject*) {
  if (FOnChange) FOnChange(this);
}

void TPicture::SetOnProgress(TProgressEvent Value) {
  FOnProgress = std::move(Value);
  if (FGraphic) FGraphic->SetOnProgress(FOnProgress);
}

void TPicture::SetGraphicOwned(std::unique_ptr<TGraphic> G) {
  // Destroys the previous graphic, so pointers obtained from GetGraphic, GetBitmap or GetIcon
  // before this end here.
  FGraphic = std::move(G);
  if (FGraphic) {
    FGraphic->SetOnChange([this](TObject* s) { Changed(s); });
    FGraphic->SetOnProgress(FOnProgress);
  }
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
  // Setting the held graphic again does nothing, but nullptr goes on and fires OnChange even when
  // the picture is already empty.
  if (Value == FGraphic.get() && Value) return;
  if (!Value) {
    SetGraphicOwned(nullptr);
    return;
  }
  TGraphicClass cls = ClassOf(Value);
  if (!cls) throw EInvalidGraphic(u"Unknown picture kind " + Value->ClassName());
  std::unique_ptr<TGraphic> copy = cls->Create();
  // The copy is completed before the swap, so an exception here leaves the current graphic in
  // place.
  copy->Assign(Value);
  SetGraphicOwned(std::move(copy));
}

void TPicture::SetBitmap(TBitmap* Value) { SetGraphic(Value); }

template <class T>
T* TPicture::ForceType() {
  // The typeid test demands exactly T: a graphic of a class derived from T is replaced by an empty
  // T as well.
  if (auto* g = dynamic_cast<T*>(FGraphic.get()); g && typeid(*g) == typeid(T)) return g;
  SetGraphicOwned(std::make_unique<T>());
  return static_cast<T*>(FGraphic.get());
}

TBitmap* TPicture::GetBitmap() { return ForceType<TBitmap>(); }
TIcon* TPicture::GetIcon() { return ForceType<TIcon>(); }

Integer TPicture::GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
Integer TPicture::GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

void TPicture::LoadFromFile(const String& FileName) {
  const String ext = ExtractFileExt(FileName);
  TGraphicClass cls = FileFormatClass(ext);
  if (!cls) throw EInvalidGraphic(u"Unknown picture file extension (" + Lower(ext) + u")");
  std::unique_ptr<TGraphic> g = cls->Create();
  // Set before loading so that progress is reported during it. OnChange is connected only
  // afterwards, in SetGraphicOwned.
  g->SetOnProgress(FOnProgress);
  g->LoadFromFile(FileName);
  SetGraphicOwned(std::move(g));
}

void TPicture::SaveToFile(const String& FileName) {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
    // Without this check an empty picture assigned to itself would fire OnChange.
    if (p != this) SetGraphic(p->FGraphic.get());
  } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(Source);
  }
}

void TPicture::AssignTo(TPersistent* Dest) {
  if (auto* g = dynamic_cast<TGraphic*>(Dest)) {
    // An empty picture passes nullptr, leaving the target's own Assign to decide what that means.
    g->Assign(FGraphic.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}

}  // namespace kelbox
