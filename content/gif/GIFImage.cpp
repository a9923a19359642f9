/*
 * Keeps a GIF picture as a header with its global colour map and a list of frames, and moves it
 * between streams, the clipboard, other graphics and a canvas. Reading and writing both go header,
 * frames, trailer, and a load empties the image before the first byte is read. The bitmap and the
 * palette are made when first asked for; the methods that change size or frames call FreeBitmap
 * and then Changed, so that holders show the new state. Painters draw from the same image, so
 * painting is stopped before content is cleared or draw options change, and the painter pointers
 * are used under FPaintersLock.
 */
#include "content/gif/GIFImage.h"

#include <algorithm>
#include <cstring>

#include "content/gif/GIFPainter.h"
#include "content/gif/GIFReduce.h"
#include "platform/controls/Clipboard.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QGuiApplication>

namespace kelbox {

// The constructor copies these defaults, so a later change reaches only images made after it. With
// goAutoDither set, goDither takes effect only while DoAutoDither is true.
TGIFDrawOptions GIFImageDefaultDrawOptions = GIFOption(goAsync) | GIFOption(goTransparent) | GIFOption(goAnimate) |
                                             GIFOption(goLoop) | GIFOption(goDither) | GIFOption(goAutoDither);
TColorReduction GIFImageDefaultColorReduction = rmNetscape;
// Copied into a new image unchecked, whereas SetReductionBits refuses anything outside 3 to 8, so
// keep this in that range.
int32_t GIFImageDefaultColorReductionBits = 8;
TDitherMode GIFImageDefaultDitherMode = dmNearest;
TGIFCompression GIFImageDefaultCompression = gcLZW;
int32_t GIFImageDefaultAnimationSpeed = 100;
TThreadPriority GIFImageDefaultThreadPriority = tpNormal;
bool PaletteDevice = false;
// Written by FindPaletteDevice when it first finds the application running, which replaces a value
// set before then.
bool DoAutoDither = false;
// Handed on as the redraw flag of the progress call made after each loaded frame.
bool GIFImageRenderOnLoad = false;
// Makes WriteData optimize the image itself before it is streamed, so the picture in memory
// changes too.
bool GIFImageOptimizeOnStream = false;

// The format is registered on the first call and the same number is returned from then on, so it
// can be compared with formats handed in later.
UINT CF_GIF() {
  static const UINT format = RegisterClipboardFormat(u"GIF Image");
  return format;
}

// The static initialiser runs its body once, so calling this again, after the call made at library
// load, registers nothing twice.
void RegisterGIFImage() {
  static const bool done = [] {
    TPicture::RegisterFileFormat(u"gif", u"GIF Image", GraphicClassOf<TGIFImage>());
    CF_GIF();
    return true;
  }();
  (void)done;
}

namespace {
// The screen's depth is known once the application has its screens: the
// first image made after that finds it.
void FindPaletteDevice() {
  static bool found = false;
  // The flag is set only past this test, so images made before the application exists leave the
  // question open for a later one.
  if (found || !QGuiApplication::instance()) return;
  found = true;
  HDC screen = CreateCompatibleDC(nullptr);
  // Colour depth is bits per pixel times planes: 8 x 1 = 8 counts as a palette device, 32 x 1 does
  // not.
  PaletteDevice = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) <= 8;
  DeleteDC(screen);
  DoAutoDither = PaletteDevice;
}
}  // namespace

namespace {
// Registration when the library is loaded, as a unit's initialisation does.
const bool GIFRegistered = (RegisterGIFImage(), true);
}  // namespace

// ---- global colour map ------------------------------------------------------------

TGIFGlobalColorMap::~TGIFGlobalColorMap() = default;

// A map whose header has no image has nobody to tell, so the message is dropped.
void TGIFGlobalColorMap::Warning(TGIFSeverity Severity, const String& Message) {
  if (FHeader->GetImage()) FHeader->GetImage()->Warning(this, Severity, Message);
}

namespace {
// Visits only the frames whose active map is the given one. A frame with another active map has
// pixels that index other colours, and counting or renumbering them here would corrupt it. No
// image means no visits.
template <class F>
void ForFramesOf(TGIFImage* Image, TGIFColorMap* Map, F&& Fn) {
  if (!Image) return;
  for (int32_t i = 0; i < Image->GetImages()->Count(); ++i) {
    TGIFSubImage* s = Image->GetImages()->Images(i);
    if (s->GetActiveColorMap() == Map) Fn(s);
  }
}
}  // namespace

// Adds to the counts already in Histogram, so the caller starts it at zero. Frames without pixels
// add nothing.
void TGIFGlobalColorMap::BuildHistogram(std::array<TUsageCount, 256>& Histogram) {
  ForFramesOf(FHeader->GetImage(), this, [&](TGIFSubImage* s) {
    const Byte* p = s->GetData();
    for (int64_t i = 0; p && i < s->GetDataSize(); ++i) ++Histogram[p[i]].Count;
  });
}

// Renumbers whatever names a colour of this map: pixels, transparent indexes and the background
// index. Map goes from old index to new, so with Map[5] = 2 each pixel 5 becomes 2. All 256
// entries need a usable value, because a pixel may name an index beyond the colour table.
void TGIFGlobalColorMap::MapImages(const std::array<Byte, 256>& Map) {
  TGIFImage* img = FHeader->GetImage();
  ForFramesOf(img, this, [&](TGIFSubImage* s) {
    Byte* p = s->GetData();
    for (int64_t i = 0; p && i < s->GetDataSize(); ++i) p[i] = Map[p[i]];
    // The transparent index has to move with the pixels, or another colour would turn see-through.
    if (s->GetTransparent() && s->GetGraphicControlExtension()) {
      auto* gce = s->GetGraphicControlExtension();
      gce->SetTransparentColorIndex(Map[gce->GetTransparentColorIndex()]);
    }
    // The rendered copy was made from the old indexes, so it is dropped and rendered again on
    // demand.
    s->FreeBitmap();
  });
  // The background index names a colour of this map too.
  if (img) {
    TGIFHeader* h = img->GetHeader();
    const Byte bg = h->GetBackgroundColorIndex();
    // A background index at or past the map's count names no colour and becomes 0. With 16 colours
    // and Map[3] = 1, index 3 becomes 1 and index 40 becomes 0.
    h->SetBackgroundColorIndex(bg < GetCount() ? Map[bg] : 0);
  }
}

// Without frames no pixel uses a colour, so usage counts could not tell which entries to keep; the
// map is left alone and false returned.
bool TGIFGlobalColorMap::Optimize() {
  TGIFImage* img = FHeader->GetImage();
  if (!img || img->GetImages()->Count() == 0) return false;
  return DoOptimize();
}

void TGIFGlobalColorMap::Changed() {
  if (FHeader->GetImage()) FHeader->GetImage()->DoChanged(this);
}

// ---- frame list ---------------------------------------------------------------------

void TGIFImageList::LoadFromStream(TStream* Stream, TGIFImage* Parent) {
  auto nextBlock = [&]() {
    for (;;) {
      const int b = ReadByteOrEnd(Stream);
      if (b != 0) return b;  // -1 at the end
    }
  };
  // Zero bytes between blocks are skipped. Data that ends here, or after a frame, ends the list
  // quietly without a step back, since no byte was read.
  int b = nextBlock();
  if (b < 0) return;
  int64_t pixels = 0;
  while (b != ';') {
    // The byte was read only to see what follows. It is put back because the frame reads its own
    // introducer, be it the '!' of an extension before the image or the ',' of the image
    // descriptor.
    Stream->Seek(-1, soCurrent);
    if (b == '!' || b == ',') {
      std::unique_ptr<TGIFSubImage> frame = std::make_unique<TGIFSubImage>(Parent);
      frame->LoadFromStream(Stream);
      // A few bytes can declare many large frames: the whole is bounded too.
      pixels += frame->GetDataSize();
      // The sum runs over all frames of this load. The frame that passes the limit is still held
      // by the unique_ptr, so the throw frees it and it never enters the list.
      if (pixels > GIFMaxImagePixels) GIFError("Image is too large");
      Add(frame.release());
      Parent->DoProgress(this, psRunning, GIFPercent(Stream->GetPosition(), Stream->GetSize()), GIFImageRenderOnLoad,
                         u"Loading...");
    } else {
      // The list ends at the stray byte: the trailer check reads it next.
      Parent->Warning(this, gsWarning, u"Unknown GIF block type");
      return;
    }
    b = nextBlock();
    if (b < 0) return;
  }
  // Puts the ';' back for the trailer, which reads it itself.
  Stream->Seek(-1, soCurrent);
}

void TGIFImageList::SaveToStream(TStream* Stream) {
  // A frame's image's bits per pixel do not change while the frames are
  // written: they are found once for the frames of one image.
  const TGIFImage* image = nullptr;
  int32_t bits = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    // The test for i == 0 matters when the first frame has no image: its null pointer would equal
    // the starting value of image, and bits would stay 0.
    if (i == 0 || Items(i)->GetImage() != image) {
      image = Items(i)->GetImage();
      bits = Items(i)->ImageBits();
    }
    Items(i)->SaveToStream(Stream, bits);
    if (GetImage()) GetImage()->DoProgress(this, psRunning, GIFPercent(i + 1, Count()), false, u"Saving...");
  }
}

// ---- image ----------------------------------------------------------------------------

TGIFImage::TGIFImage()
    : FImages(std::make_unique<TGIFImageList>(this)),
      FHeader(std::make_unique<TGIFHeader>(this)),
      FDrawOptions(GIFImageDefaultDrawOptions),
      FColorReduction(GIFImageDefaultColorReduction),
      FReductionBits(GIFImageDefaultColorReductionBits),
      FDitherMode(GIFImageDefaultDitherMode),
      FCompression(GIFImageDefaultCompression),
      FAnimationSpeed(GIFImageDefaultAnimationSpeed),
      FThreadPriority(GIFImageDefaultThreadPriority) {
  FindPaletteDevice();
  NewImage();
}

// Painting ends before anything is taken apart, because painters use the frames and the header.
// Clear still works on both FImages and FHeader, so it has to run before they are reset.
TGIFImage::~TGIFImage() {
  PaintStop();
  {
    std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
    for (TGIFPainter* p : FPainters) p->Detach();
    FPainters.clear();
  }
  // Those that were inside their own event at the last stop.
  FThreads.clear();
  Clear();
  FImages.reset();
  FHeader.reset();
  if (FGlobalPalette) DeleteObject(FGlobalPalette);
}

// Empties the content but keeps settings such as draw options, reduction and compression. Painting
// stops first so that no painter is left using a frame that is being deleted. Dropping the palette
// makes the next GetPalette derive it from the new content.
void TGIFImage::Clear() {
  PaintStop();
  FreeBitmap();
  FImages->Clear();
  FHeader->GetColorMap()->Clear();
  FHeader->SetWidth(0);
  FHeader->SetHeight(0);
  FHeader->Prepare();
  SetPalette(nullptr);
}

// A frame is taken over as it is and belongs to the list afterwards, so the caller must not free
// it. Any other graphic is copied into a new frame and stays the caller's. Null matches neither
// cast and ends in the error. Returns the index in the frame list.
int32_t TGIFImage::Add(TPersistent* Source) {
  TGIFSubImage* frame = nullptr;
  if (auto* s = dynamic_cast<TGIFSubImage*>(Source)) {
    frame = s;
  } else if (dynamic_cast<TGraphic*>(Source)) {
    auto f = std::make_unique<TGIFSubImage>(this);
    f->Assign(Source);
    frame = f.release();
  } else {
    GIFError("Object type not supported for operation");
  }
  const int32_t i = FImages->Add(frame);
  FreeBitmap();
  Changed(this);
  return i;
}

// Both checks come before any change, so a refused value leaves the image as it was. A frame at
// Left 10 with Width 100 needs a width of at least 110. The upper bound is what the header's
// 16-bit field can hold.
void TGIFImage::SetWidth(Integer Value) {
  for (int32_t i = 0; i < FImages->Count(); ++i) {
    TGIFSubImage* s = FImages->Images(i);
    if (int32_t(s->GetLeft()) + s->GetWidth() > Value) GIFError("Image width too small for contained frames");
  }
  if (Value < 0 || Value > 65535) GIFError("Invalid image dimensions");
  if (Value == GetWidth()) return;
  FHeader->SetWidth(static_cast<uint16_t>(Value));
  FreeBitmap();
  Changed(this);
}

// The same rule downwards: a frame at Top 20 with Height 50 needs a height of at least 70.
void TGIFImage::SetHeight(Integer Value) {
  for (int32_t i = 0; i < FImages->Count(); ++i) {
    TGIFSubImage* s = FImages->Images(i);
    if (int32_t(s->GetTop()) + s->GetHeight() > Value) GIFError("Image height too small for contained frames");
  }
  if (Value < 0 || Value > 65535) GIFError("Invalid image dimensions");
  if (Value == GetHeight()) return;
  FHeader->SetHeight(static_cast<uint16_t>(Value));
  FreeBitmap();
  Changed(this);
}

TGIFVersion TGIFImage::GetVersion() const {
  // The highest version that the header and every frame need.
  if (FImages->Count() == 0) return gvUnknown;
  TGIFVersion v = FHeader->GetVersion();
  // Stops as soon as gv89a is reached, as no frame can raise the result further.
  for (int32_t i = 0; i < FImages->Count() && v < gv89a; ++i) v = std::max(v, FImages->Images(i)->GetVersion());
  return v;
}

int32_t TGIFImage::GetColorResolution() const {
  int32_t r = FHeader->GetColorResolution();
  for (int32_t i = 0; i < FImages->Count(); ++i) r = std::max(r, FImages->Images(i)->GetColorResolution());
  return r;
}

// The widest of the global map and the frames' maps: a 4-bit global map beside a frame map of 8
// bits gives 8. It walks the whole list on each call, so avoid calling it once per frame.
int32_t TGIFImage::GetBitsPerPixel() const {
  int32_t r = FHeader->GetBitsPerPixel();
  for (int32_t i = 0; i < FImages->Count(); ++i) r = std::max(r, FImages->Images(i)->GetBitsPerPixel());
  return r;
}

// An unchanged value returns early and leaves a running animation undisturbed. Otherwise the draw
// painter, which works under the old options, is stopped before the new ones are stored.
void TGIFImage::SetDrawOptions(TGIFDrawOptions Value) {
  if (Value == FDrawOptions) return;
  {
    std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
    if (FDrawPainter) FDrawPainter->Stop();
  }
  FDrawOptions = Value;
  Pack();
  Changed(this);
}

void TGIFImage::SetAnimate(bool Value) {
  SetDrawOptions(Value ? FDrawOptions | GIFOption(goAnimate) : FDrawOptions & ~GIFOption(goAnimate));
}

// The value is clamped before the comparison, so asking for 1500 stores 1000 and asking for 2000
// next does nothing. A running draw painter gets the new speed without being stopped.
void TGIFImage::SetAnimationSpeed(int32_t Value) {
  Value = std::clamp(Value, 0, 1000);
  if (Value == FAnimationSpeed) return;
  FAnimationSpeed = Value;
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  if (FDrawPainter) FDrawPainter->SetAnimationSpeed(Value);
}

void TGIFImage::SetReductionBits(int32_t Value) {
  if (Value < 3 || Value > 8) GIFError("Invalid Bits Per Pixel value");
  FReductionBits = Value;
}

// With the default options both flags are set, so the answer follows DoAutoDither: false on a
// 32-bit screen, true on an 8-bit one.
bool TGIFImage::GetDoDither() const {
  return (FDrawOptions & GIFOption(goDither)) && (!(FDrawOptions & GIFOption(goAutoDither)) || DoAutoDither);
}

// One frame whose control block says transparent is enough; frames without a control block count
// as opaque.
bool TGIFImage::GetIsTransparent() const {
  for (int32_t i = 0; i < FImages->Count(); ++i) {
    auto* gce = FImages->Images(i)->GetGraphicControlExtension();
    if (gce && gce->GetTransparent()) return true;
  }
  return false;
}

void TGIFImage::Warning(TObject* Sender, TGIFSeverity Severity, const String& Message) {
  if (FOnWarning) FOnWarning(Sender, Severity, Message);
}

void TGIFImage::DoProgress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const String& Msg) {
  Progress(Sender, Stage, PercentDone, RedrawNow, TRect{}, Msg);
}

// ---- persistence --------------------------------------------------------------------

void TGIFImage::LoadFromResourceName(const String& ResName) {
  // Looks the name up among the Qt resources. A missing one throws before the current picture is
  // touched.
  QFile resource(QStringLiteral(":/") + QString::fromStdU16String(ResName));
  if (!resource.open(QIODevice::ReadOnly)) throw EResNotFound(u"Resource " + ResName + u" not found");
  const QByteArray bytes = resource.readAll();
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  // Writing left the position at the end, where the load would find nothing to read.
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

void TGIFImage::SaveToStream(TStream* Stream) {
  DoProgress(this, psStarting, 0, false, u"Saving...");
  try {
    FHeader->SaveToStream(Stream);
    FImages->SaveToStream(Stream);
    TGIFTrailer(this).SaveToStream(Stream);
  } catch (...) {
    // Listeners that saw the start also get an end when saving fails, and the exception then goes
    // on to the caller. Bytes already written stay in the stream.
    DoProgress(this, psEnding, 0, true, u"Saving...");
    throw;
  }
  DoProgress(this, psEnding, 100, true, u"Saving...");
}

void TGIFImage::LoadFromStream(TStream* Stream) {
  DoProgress(this, psStarting, 0, false, u"Loading...");
  Clear();
  const int64_t start = Stream->GetPosition();
  try {
    FHeader->LoadFromStream(Stream);
    // The screen is what every frame is drawn onto: a claim beyond the
    // image ceiling is refused before any frame is read.
    const int64_t w = FHeader->GetWidth(), h = FHeader->GetHeight();
    // The product is taken in 64 bits: 65535 x 65535 is 4294836225, more than a signed 32-bit
    // number holds.
    if (w > MaxGraphicSide || h > MaxGraphicSide || w * h > MaxGraphicPixels) GIFError("Image is too large");
    FImages->LoadFromStream(Stream, this);
    TGIFTrailer(this).LoadFromStream(Stream);
  } catch (...) {
    // The stream returns to where the load began, so the caller can try something else with it.
    // The image does not return to its former picture: Clear has already run, and frames added
    // before the failure stay.
    Stream->SetPosition(start);
    DoProgress(this, psEnding, 0, true, u"Loading...");
    throw;
  }
  DoProgress(this, psEnding, 100, true, u"Loading...");
}

void TGIFImage::WriteData(TStream* Stream) {
  if (GIFImageOptimizeOnStream)
    Optimize((1 << ooCrop) | (1 << ooMerge) | (1 << ooCleanup) | (1 << ooColorMap) | (1 << ooReduceColors), rmNone,
             dmNearest, 8);
  TGraphic::WriteData(Stream);
}

namespace {
// A movable block holding the stream's bytes; nullptr when there is no memory.
HGLOBAL BlockOf(TMemoryStream& Stream) {
  // The clipboard requires movable blocks, and such a block has an address only while locked. The
  // caller owns the result until the clipboard accepts it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(Stream.GetSize()));
  if (!block) return nullptr;
  if (Stream.GetSize() > 0) std::memcpy(GlobalLock(block), Stream.Memory(), static_cast<size_t>(Stream.GetSize()));
  GlobalUnlock(block);
  return block;
}
}  // namespace

void TGIFImage::LoadFromClipboardFormat(Word AFormat, uintptr_t AData, HPALETTE) {
  HGLOBAL block = reinterpret_cast<HGLOBAL>(AData);
  // A zero AData means the caller passed no block, so the data is fetched from the clipboard.
  if (!block) block = GetClipboardData(AFormat);
  if (block && (AFormat == CF_GIF() || AFormat == CF_BITMAP)) {
    const void* p = GlobalLock(block);
    const size_t size = GlobalSize(block);
    TMemoryStream ms;
    // The bytes are copied so that the block can be unlocked before parsing, which may throw. The
    // block is not freed here, as it is not this method's own.
    if (p && size) ms.WriteBuffer(p, static_cast<int64_t>(size));
    GlobalUnlock(block);
    ms.SetPosition(0);
    if (AFormat == CF_GIF()) {
      LoadFromStream(&ms);
    } else {
      // The system's picture: its colours become the frame's (a bitmap's
      // palette is its own colour table here).
      TBitmap bitmap;
      // CF_BITMAP data is read as a bitmap's stream form, the same form SaveToClipboardFormat
      // stores.
      bitmap.LoadFromStream(&ms);
      Assign(&bitmap);
    }
    return;
  }
  throw GIFException("Unsupported clipboard format");
}

// The clipboard must already be open. An empty image returns with the three output arguments
// untouched, so the caller should set them beforehand.
void TGIFImage::SaveToClipboardFormat(Word& AFormat, uintptr_t& AData, HPALETTE& APalette) {
  if (GetEmpty()) return;
  // The picture as a bitmap is the caller's to place; the GIF data goes on
  // the (open) clipboard here, so a paste may take either.
  TMemoryStream bits;
  GetBitmap()->SaveToStream(&bits);
  HGLOBAL bitmap = BlockOf(bits);
  // The bitmap block is made first, so running out of memory here fails before the clipboard is
  // changed.
  if (!bitmap) throw EOutOfMemory("Failed to store GIF on clipboard");
  try {
    TMemoryStream ms;
    SaveToStream(&ms);
    HGLOBAL gif = BlockOf(ms);
    if (!gif) throw EOutOfMemory("Failed to store GIF on clipboard");
    // Once this succeeds the system owns the GIF block and it must not be freed here; only a
    // refused block is still ours.
    if (!SetClipboardData(CF_GIF(), gif)) {
      GlobalFree(gif);
      GIFError("Failed to store GIF on clipboard");
    }
  } catch (...) {
    GlobalFree(bitmap);
    throw;
  }
  AFormat = static_cast<Word>(CF_BITMAP);
  AData = reinterpret_cast<uintptr_t>(bitmap);
  APalette = nullptr;
}

// ---- bitmap and palette ---------------------------------------------------------------

void TGIFImage::NewBitmap() {
  // An existing bitmap is kept. A new one is 24-bit because frames may each bring their own table,
  // and together they can show more colours than one palette holds.
  if (FBitmap) return;
  FBitmap = MadeBitmap();
  FBitmap->SetPixelFormat(pf24bit);
  FBitmap->SetSize(GetWidth(), GetHeight());
}

std::unique_ptr<TBitmap> TGIFImage::MadeBitmap() {
  // Every change of the bitmap (an animation drawing its next frame into
  // it) is a change of the image, so that its holder shows it.
  auto bitmap = std::make_unique<TBitmap>();
  // The handler holds a plain pointer to this image, so a bitmap made here must not outlive it.
  bitmap->SetOnChange([this](TObject*) { Changed(this); });
  return bitmap;
}

void TGIFImage::FreeBitmap() {
  // The draw painter draws into the bitmap: it ends first.
  StopDraw();
}

// Shows the first frame only, and the result remains the image's property. A frame that fills the
// screen is copied as rendered. A smaller one, say 40 x 30 at (10, 10) on a 100 x 80 screen, is
// drawn into a bitmap of the full 100 x 80.
TBitmap* TGIFImage::GetBitmap() {
  if (GetEmpty()) return nullptr;
  if (FBitmap) return FBitmap.get();
  TGIFSubImage* first = FImages->Images(0);
  if (first->GetWidth() == GetWidth() && first->GetHeight() == GetHeight() && first->GetLeft() == 0 &&
      first->GetTop() == 0) {
    FBitmap = MadeBitmap();
    FBitmap->Assign(first->GetBitmap());
  } else {
    NewBitmap();
    first->Draw(FBitmap->GetCanvas(), TRect{0, 0, GetWidth(), GetHeight()}, false, false);
  }
  return FBitmap.get();
}

HPALETTE TGIFImage::GetPalette() const {
  // If something called below asks this image for its palette again, the call throws instead of
  // recursing without end. The nested call throws before it creates its own guard, so the outer
  // call's flag stays set.
  if (IsInsideGetPalette) GIFError("No global or local color table defined");
  IsInsideGetPalette = true;
  struct Guard {
    bool& Flag;
    ~Guard() { Flag = false; }
  } guard{IsInsideGetPalette};
  if (FBitmap && FBitmap->GetPalette()) return FBitmap->GetPalette();
  if (FGlobalPalette) return FGlobalPalette;
  // Whatever is stored in FGlobalPalette belongs to the image and is later deleted by SetPalette
  // or the destructor.
  if (GetDoDither()) return FGlobalPalette = WebPalette();
  if (FHeader->GetColorMap()->GetCount() > 0) return FGlobalPalette = FHeader->GetColorMap()->ExportPalette();
  // Returned without being stored: the frame owns this handle, and keeping it in FGlobalPalette
  // would get it deleted twice.
  if (FImages->Count() > 0) return FImages->Images(0)->GetPalette();
  return nullptr;
}

// Takes ownership of Value and deletes the previous handle; passing the handle already held does
// nothing. The change is reported only when there is a bitmap with a different palette.
void TGIFImage::SetPalette(HPALETTE Value) {
  if (Value == FGlobalPalette) return;
  if (FGlobalPalette) DeleteObject(FGlobalPalette);
  FGlobalPalette = Value;
  if (FBitmap && FBitmap->GetPalette() != Value) {
    // The draw painter draws into the bitmap: it ends first.
    FreeBitmap();
    SetPaletteModified(true);
    Changed(this);
  }
}

void TGIFImage::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    b->Assign(GetBitmap());
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TGIFImage::Assign(TPersistent* Source) {
  // Going on would clear the very image that is to be copied.
  if (Source == this) return;
  if (!Source) {
    Clear();
    return;
  }
  if (auto* src = dynamic_cast<TGIFImage*>(Source)) {
    Clear();
    SetOnProgress(src->GetOnProgress());
    // The source's progress and warning handlers are borrowed for the copy only; the destructor
    // drops them on every way out, exceptions included.
    struct Reset {
      TGIFImage* Self;
      ~Reset() {
        Self->SetOnProgress(nullptr);
        Self->FOnWarning = nullptr;
      }
    } reset{this};
    FOnWarning = src->FOnWarning;
    DoProgress(this, psStarting, 0, false, u"Copying...");
    // The header comes before the frames because frames without their own table take their colours
    // from its global map.
    FHeader->Assign(src->FHeader.get());
    FThreadPriority = src->FThreadPriority;
    FDrawBackgroundColor = src->FDrawBackgroundColor;
    FDrawOptions = src->FDrawOptions;
    FColorReduction = src->FColorReduction;
    FDitherMode = src->FDitherMode;
    FOnStartPaint = src->FOnStartPaint;
    FOnPaint = src->FOnPaint;
    FOnAfterPaint = src->FOnAfterPaint;
    FOnLoop = src->FOnLoop;
    FOnEndPaint = src->FOnEndPaint;
    const int32_t n = src->FImages->Count();
    for (int32_t i = 0; i < n; ++i) {
      auto frame = std::make_unique<TGIFSubImage>(this);
      frame->Assign(src->FImages->Images(i));
      // The frame is released to the list only once its copy has succeeded; until then the
      // unique_ptr frees it on a throw.
      Add(frame.release());
      DoProgress(this, psRunning, GIFPercent(i + 1, n), false, u"Copying...");
    }
    DoProgress(this, psEnding, 100, false, u"Copying...");
    return;
  }
  if (dynamic_cast<TGraphic*>(Source)) {
    Clear();
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->Assign(Source);
    Add(frame.release());
    return;
  }
  TGraphic::Assign(Source);
}

// ---- drawing ------------------------------------------------------------------------

void TGIFImage::DrawTiled(TCanvas* ACanvas, const TRect& Rect) {
  // Uses the bitmap as it stands and never renders one, so without it nothing is drawn.
  TBitmap* bmp = FBitmap.get();
  if (!bmp) return;
  if (!(FDrawOptions & GIFOption(goTile))) {
    ACanvas->StretchDraw(Rect, bmp);
    return;
  }
  // At least 1, because a step of 0 would never end the loops. With a width of 40 and a Rect from
  // 0 to 100, tiles start at 0, 40 and 80, and the last reaches 120, past the edge of Rect.
  const int32_t w = std::max(1, GetWidth()), h = std::max(1, GetHeight());
  for (int32_t x = Rect.Left; x < Rect.Right; x += w)
    for (int32_t y = Rect.Top; y < Rect.Bottom; y += h) ACanvas->StretchDraw(TRect{x, y, x + w, y + h}, bmp);
}

// A Draw that starts while another is still running on this image returns at once, which stops a
// repaint triggered by drawing from nesting.
void TGIFImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (IsDrawing || GetEmpty() || !ACanvas) return;
  IsDrawing = true;
  struct Guard {
    bool& Flag;
    ~Guard() { Flag = false; }
  } guard{IsDrawing};
  const bool transparent = FDrawOptions & GIFOption(goTransparent);
  const bool tile = FDrawOptions & GIFOption(goTile);
  // A single frame, or an image with animation off, needs no painter: the first frame draws itself
  // with the transparency and tiling options.
  if (FImages->Count() == 1 || !(FDrawOptions & GIFOption(goAnimate))) {
    FImages->Images(0)->Draw(ACanvas, Rect, transparent, tile);
    return;
  }
  DrawAnimated(ACanvas, Rect);
}

}  // namespace kelbox
