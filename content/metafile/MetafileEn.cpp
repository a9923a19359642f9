/*
 * Keeps a picture as an enhanced metafile and moves it to and from streams, files and the
 * clipboard. The handle, size and cached palette sit in a reference-counted TMetafileImage: a load
 * starts a fresh one through NewImage, while a change to the content goes through UniqueImage so
 * that other holders keep theirs. Loading tells the two stream formats apart by the header, and
 * placeable records are converted to an enhanced metafile at once. FEnhanced, kept per object
 * rather than in the image, picks the format for saving. A canvas hands its recording to SetHandle
 * when it is destroyed.
 */
#include "content/metafile/MetafileEn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/controls/Clipboard.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableSize = 22;

[[noreturn]] void InvalidMetafile() { throw EInvalidGraphic(u"Metafile is not valid"); }

// The XOR of the header's first ten little-endian words, bytes 0 to 19; the checksum itself lies
// in bytes 20 and 21 and stays out of the sum.
uint16_t PlaceableChecksum(const uint8_t* h) {
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= static_cast<uint16_t>(h[2 * i] | (h[2 * i + 1] << 8));
  return sum;
}

// n * num / den rounded, halves away from zero, saturated: header sizes
// from a file may be anything.
Integer Scale(int64_t n, int64_t num, int64_t den) {
  if (den == 0) return -1;
  const double v = double(n) * double(num) / double(den);
  // The clamp comes before the cast because converting a double outside the range of int64_t is
  // undefined; 4e9 still lies beyond 32 bits, so SaturateInt32 sees the overflow.
  return SaturateInt32(static_cast<int64_t>(std::clamp(std::round(v), -4e9, 4e9)));
}

ENHMETAHEADER HeaderOf(HENHMETAFILE h) {
  ENHMETAHEADER head;
  GetEnhMetaFileHeader(h, sizeof(head), &head);
  return head;
}

}  // namespace

int ScreenLogPixels() {
  // Read once: the pixel sizes of every placeable metafile are computed
  // with it, so they must not change while the program runs.
  static const int pixels = [] {
    HDC screen = GetDC(nullptr);
    const int y = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return y > 0 ? y : 96;
  }();
  return pixels;
}

TMetafileImage::~TMetafileImage() {
  if (FHandle) DeleteEnhMetaFile(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

TMetafileEn::TMetafileEn() { NewImage(); }

TMetafileEn::~TMetafileEn() {
  if (FImage) FImage->Release();
}

void TMetafileEn::NewImage() {
  if (FImage) FImage->Release();
  FImage = new TMetafileImage();
  FImage->Reference();
}

// Call before changing the image's content: with a count of 1 it does nothing, otherwise this
// object moves to a copy of its own. The palette is left out of the copy because each image
// deletes its own; GetPalette builds it again when asked.
void TMetafileEn::UniqueImage() {
  if (!FImage) {
    NewImage();
    return;
  }
  if (FImage->GetRefCount() <= 1) return;
  auto* copy = new TMetafileImage();
  if (FImage->FHandle) copy->FHandle = CopyEnhMetaFile(FImage->FHandle);
  copy->FWidth = FImage->FWidth;
  copy->FHeight = FImage->FHeight;
  copy->FInch = FImage->FInch;
  copy->FTempWidth = FImage->FTempWidth;
  copy->FTempHeight = FImage->FTempHeight;
  FImage->Release();
  FImage = copy;
  FImage->Reference();
}

void TMetafileEn::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TMetafileEn*>(Source);
  if (Source && !other) {
    TGraphic::Assign(Source);
    return;
  }
  HPALETTE oldPalette = FImage ? FImage->FPalette : nullptr;
  if (other) {
    // The new image is referenced before the old one is released, so assigning an object to
    // itself, or to one sharing its image, never drops the count to zero.
    if (other->FImage) other->FImage->Reference();
    if (FImage) FImage->Release();
    FImage = other->FImage;
    FEnhanced = other->FEnhanced;
  } else {
    NewImage();
    FEnhanced = true;
  }
  if (!FImage) NewImage();
  const HPALETTE palette = GetPalette();
  SetPaletteModified(palette != oldPalette && palette != nullptr);
  Changed(this);
}

void TMetafileEn::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!FImage || !FImage->FHandle || !ACanvas) return;
  HDC dc = ACanvas->GetHandle();
  HPALETTE palette = GetPalette();
  HPALETTE old = nullptr;
  // The palette goes in as a background palette, and the previous one is put back after playing,
  // so that the canvas does not keep a handle this image will delete.
  if (palette) {
    old = SelectPalette(dc, palette, true);
    RealizePalette(dc);
  }
  PlayEnhMetaFile(dc, FImage->FHandle, &Rect);
  if (palette) SelectPalette(dc, old, true);
}

// Pixels come from one of three states. A placeable picture uses the screen's resolution: 2540
// (one inch) at 96 per inch is 96. An enhanced one uses the device in its header: 5080 with 1000
// pixels on 254 mm is 5080 * 1000 / 25400 = 200. With no metafile the size set earlier is
// returned.
Integer TMetafileEn::GetWidth() const {
  if (!FImage) return 0;
  if (FImage->FInch != 0) return MulDiv(FImage->FWidth, ScreenLogPixels(), 2540);
  if (FImage->FHandle) {
    const ENHMETAHEADER h = HeaderOf(FImage->FHandle);
    return Scale(FImage->FWidth, h.szlDevice.cx, int64_t(h.szlMillimeters.cx) * 100);
  }
  return FImage->FTempWidth;
}

Integer TMetafileEn::GetHeight() const {
  if (!FImage) return 0;
  if (FImage->FInch != 0) return MulDiv(FImage->FHeight, ScreenLogPixels(), 2540);
  if (FImage->FHandle) {
    const ENHMETAHEADER h = HeaderOf(FImage->FHandle);
    return Scale(FImage->FHeight, h.szlDevice.cy, int64_t(h.szlMillimeters.cy) * 100);
  }
  return FImage->FTempHeight;
}

// The inverse of GetWidth in the same three states. With a metafile the frame size in 0.01 mm
// changes, through SetMMWidth, and the records stay as they are; without one the pixels wait in
// FTempWidth until a recording canvas turns them into a frame.
void TMetafileEn::SetWidth(Integer Value) {
  if (!FImage) NewImage();
  if (FImage->FInch != 0) {
    SetMMWidth(MulDiv(Value, 2540, ScreenLogPixels()));
  } else if (FImage->FHandle) {
    const ENHMETAHEADER h = HeaderOf(FImage->FHandle);
    SetMMWidth(Scale(Value, int64_t(h.szlMillimeters.cx) * 100, h.szlDevice.cx));
  } else if (FImage->FTempWidth != Value) {
    UniqueImage();
    FImage->FTempWidth = Value;
    Changed(this);
  }
}

void TMetafileEn::SetHeight(Integer Value) {
  if (!FImage) NewImage();
  if (FImage->FInch != 0) {
    SetMMHeight(MulDiv(Value, 2540, ScreenLogPixels()));
  } else if (FImage->FHandle) {
    const ENHMETAHEADER h = HeaderOf(FImage->FHandle);
    SetMMHeight(Scale(Value, int64_t(h.szlMillimeters.cy) * 100, h.szlDevice.cy));
  } else if (FImage->FTempHeight != Value) {
    UniqueImage();
    FImage->FTempHeight = Value;
    Changed(this);
  }
}

HPALETTE TMetafileEn::GetPalette() const {
  if (!FImage || !FImage->FHandle) return nullptr;
  if (FImage->FPalette) return FImage->FPalette;
  UINT count = GetEnhMetaFilePaletteEntries(FImage->FHandle, 0, nullptr);
  if (count == 0 || count == GDI_ERROR) return nullptr;
  // A count beyond a logical palette's 256 entries keeps its low byte, so the
  // palette never asks for more entries than the record holds.
  if (count > 256) count &= 255;
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<uint16_t>(count);
  GetEnhMetaFilePaletteEntries(FImage->FHandle, count, lp->palPalEntry);
  // Cached in the shared image, which owns it: callers must not delete it, and SetHandle discards
  // it with the metafile it came from.
  FImage->FPalette = CreatePalette(lp);
  return FImage->FPalette;
}

void TMetafileEn::SetHandle(HENHMETAFILE Value) {
  ENHMETAHEADER head;
  // The header is read before anything changes, so a refused handle leaves the object as it was
  // and still belongs to the caller. A null Value is accepted and empties the image, with its size
  // in 0.01 mm kept.
  if (Value && GetEnhMetaFileHeader(Value, sizeof(head), &head) != sizeof(head)) InvalidMetafile();
  UniqueImage();
  // After UniqueImage this deletes only the object's own metafile; the comparison spares a handle
  // that is set again.
  if (FImage->FHandle && FImage->FHandle != Value) DeleteEnhMetaFile(FImage->FHandle);
  if (FImage->FPalette) DeleteObject(FImage->FPalette);
  FImage->FPalette = nullptr;
  FImage->FHandle = Value;
  FImage->FTempWidth = 0;
  FImage->FTempHeight = 0;
  if (Value) {
    FImage->FWidth = SaturateInt32(int64_t(head.rclFrame.Right) - head.rclFrame.Left);
    FImage->FHeight = SaturateInt32(int64_t(head.rclFrame.Bottom) - head.rclFrame.Top);
  }
  SetPaletteModified(GetPalette() != nullptr);
  Changed(this);
}

HENHMETAFILE TMetafileEn::ReleaseHandle() {
  // When the image is shared, the caller receives a copy and the other holders keep the original.
  UniqueImage();
  HENHMETAFILE h = FImage->FHandle;
  FImage->FHandle = nullptr;
  return h;
}

namespace {
// The description's parts: author up to the first NUL, title up to the second.
String DescriptionPart(HENHMETAFILE h, int part) {
  if (!h) return String();
  const UINT n = GetEnhMetaFileDescription(h, 0, nullptr);
  if (n == 0 || n == GDI_ERROR) return String();
  String text(n, u'\0');
  GetEnhMetaFileDescription(h, n, text.data());
  // For "A", NUL, "B", NUL, NUL the breaks are at 1 and 3: part 0 is the text before the first,
  // part 1 the 3 - 1 - 1 = 1 character after it. Without a NUL the whole text is the author.
  const size_t first = text.find(u'\0');
  if (part == 0) return text.substr(0, first);
  if (first == String::npos) return String();
  const size_t second = text.find(u'\0', first + 1);
  return text.substr(first + 1, second == String::npos ? String::npos : second - first - 1);
}
}  // namespace

String TMetafileEn::GetAuthor() const { return DescriptionPart(GetHandle(), 0); }
String TMetafileEn::GetDesc() const { return DescriptionPart(GetHandle(), 1); }

void TMetafileEn::SetInch(Word Value) {
  if (!FImage) NewImage();
  if (FImage->FInch == Value) return;
  UniqueImage();
  FImage->FInch = Value;
  Changed(this);
}

Integer TMetafileEn::GetMMWidth() {
  if (!FImage) NewImage();
  return FImage->FWidth;
}
Integer TMetafileEn::GetMMHeight() {
  if (!FImage) NewImage();
  return FImage->FHeight;
}
void TMetafileEn::SetMMWidth(Integer Value) {
  if (!FImage) NewImage();
  FImage->FTempWidth = 0;
  if (FImage->FWidth == Value) return;
  UniqueImage();
  FImage->FWidth = Value;
  Changed(this);
}
void TMetafileEn::SetMMHeight(Integer Value) {
  if (!FImage) NewImage();
  FImage->FTempHeight = 0;
  if (FImage->FHeight == Value) return;
  UniqueImage();
  FImage->FHeight = Value;
  Changed(this);
}

bool TMetafileEn::TestEMF(TStream* Stream) {
  // Strictly more than a header must remain, so a bare header fails too. The position is restored
  // because both readers start with the header again.
  if (Stream->Remaining() <= static_cast<int64_t>(sizeof(ENHMETAHEADER))) return false;
  ENHMETAHEADER head;
  Stream->ReadBuffer(&head, sizeof(head));
  Stream->Seek(-static_cast<int64_t>(sizeof(head)), soCurrent);
  return head.iType == EMR_HEADER && head.dSignature == ENHMETA_SIGNATURE;
}

void TMetafileEn::Loaded() {
  SetPaletteModified(GetPalette() != nullptr);
  Changed(this);
}

void TMetafileEn::ReadEMFStream(TStream* Stream) {
  // The old content is given up first, so a read that fails leaves an empty image.
  NewImage();
  const int64_t available = Stream->Remaining();
  ENHMETAHEADER head;
  Stream->ReadBuffer(&head, sizeof(head));
  if (head.dSignature != ENHMETA_SIGNATURE) InvalidMetafile();
  // Nothing is allocated from sizes the bytes there cannot back.
  if (head.nSize < sizeof(head) || head.nSize > head.nBytes || head.nBytes > available) InvalidMetafile();
  std::vector<uint8_t> bits(head.nBytes);
  // SetEnhMetaFileBits wants the whole metafile, so the header already consumed goes back in front
  // of the rest. The subtraction below cannot wrap: nBytes is at least nSize, which is at least
  // the header.
  std::memcpy(bits.data(), &head, sizeof(head));
  Stream->ReadBuffer(bits.data() + sizeof(head), static_cast<int64_t>(head.nBytes - sizeof(head)));
  HENHMETAFILE h = SetEnhMetaFileBits(head.nBytes, bits.data());
  if (!h) InvalidMetafile();
  FImage->FHandle = h;
  FImage->FInch = 0;
  FImage->FWidth = SaturateInt32(int64_t(head.rclFrame.Right) - head.rclFrame.Left);
  FImage->FHeight = SaturateInt32(int64_t(head.rclFrame.Bottom) - head.rclFrame.Top);
  FEnhanced = true;
}

void TMetafileEn::ReadWMFStream(TStream* Stream, int64_t Length) {
  NewImage();
  // Shorter than the placeable header there are no records to read.
  if (Length < kPlaceableSize || Length > Stream->Remaining()) InvalidMetafile();
  uint8_t h[kPlaceableSize];
  Stream->ReadBuffer(h, kPlaceableSize);
  uint32_t key;
  std::memcpy(&key, h, 4);
  if (key != kPlaceableKey || PlaceableChecksum(h) != static_cast<uint16_t>(h[20] | (h[21] << 8))) InvalidMetafile();
  std::vector<uint8_t> bits(static_cast<size_t>(Length - kPlaceableSize));
  Stream->ReadBuffer(bits.data(), static_cast<int64_t>(bits.size()));
  auto i16 = [&](int at) { return static_cast<int16_t>(h[at] | (h[at + 1] << 8)); };
  const int left = i16(6), top = i16(8), right = i16(10), bottom = i16(12);
  const Word inch = static_cast<Word>(h[14] | (h[15] << 8));
  const int units = inch ? inch : 96;
  // A box 1440 units wide at 1440 per inch gives 1440 * 2540 / 1440 = 2540, one inch. An inch of 0
  // counts as 96 here but is stored as 0, and GetWidth then goes by the enhanced header.
  const Integer width = MulDiv(right - left, 2540, units), height = MulDiv(bottom - top, 2540, units);
  // The enhanced metafile's frame is the picture's size in 0.01 mm (the box
  // is in the file's own units): its recording then has the picture's
  // pixels, so text spacing keeps its precision, and the frame an enhanced
  // copy or the clipboard hands on has the picture's size.
  METAFILEPICT pict;
  pict.mm = MM_ANISOTROPIC;
  pict.xExt = width;
  pict.yExt = height;
  HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bits.size()), bits.data(), nullptr, &pict);
  if (!emf) InvalidMetafile();
  FImage->FHandle = emf;
  FImage->FInch = inch;
  FImage->FWidth = width;
  FImage->FHeight = height;
  FEnhanced = false;
}

void TMetafileEn::WriteEMFStream(TStream* Stream) {
  const UINT n = GetEnhMetaFileBits(FImage->FHandle, 0, nullptr);
  if (n == 0) return;
  std::vector<uint8_t> bits(n);
  GetEnhMetaFileBits(FImage->FHandle, n, bits.data());
  Stream->WriteBuffer(bits.data(), n);
}

void TMetafileEn::WriteWMFStream(TStream* Stream) {
  uint8_t h[kPlaceableSize] = {};
  const Word inch = FImage->FInch ? FImage->FInch : 96;
  auto put16 = [&](int at, int v) {
    h[at] = static_cast<uint8_t>(v);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  // The box's sides are 16-bit: a size beyond the reach of the far side
  // from 0 moves the near side below 0, so every size a box can hold (up to
  // 65535 units) is written whole, and a larger one is cut at both sides.
  auto box = [&](int at, Integer size) {
    // Rounds to the nearest unit by adding 1270, half the divisor, with the sign of the size. A
    // size worth 40000 units gives a far side of 32767 and a near side of 32767 - 40000 = -7233.
    const int64_t units = (int64_t(size) * inch + (size < 0 ? -1270 : 1270)) / 2540;
    const int64_t high = std::clamp<int64_t>(units, INT16_MIN, INT16_MAX);
    put16(at, static_cast<int>(std::clamp<int64_t>(high - units, INT16_MIN, INT16_MAX)));
    put16(at + 4, static_cast<int>(high));
  };
  std::memcpy(h, &kPlaceableKey, 4);
  box(6, FImage->FWidth);
  box(8, FImage->FHeight);
  put16(14, inch);
  // Last, because the checksum covers all the fields written above.
  put16(20, PlaceableChecksum(h));
  const UINT n = GetWinMetaFileBits(FImage->FHandle, 0, nullptr, MM_ANISOTROPIC, nullptr);
  std::vector<uint8_t> bits(n);
  if (n == 0 || GetWinMetaFileBits(FImage->FHandle, n, bits.data(), MM_ANISOTROPIC, nullptr) != n)
    throw EOutOfResources(u"Out of system resources");
  // Nothing is written until the records have been fetched, so a failed conversion leaves the
  // stream untouched.
  Stream->WriteBuffer(h, kPlaceableSize);
  Stream->WriteBuffer(bits.data(), n);
}

void TMetafileEn::LoadFromStream(TStream* Stream) {
  if (TestEMF(Stream)) ReadEMFStream(Stream);
  else ReadWMFStream(Stream, Stream->Remaining());
  Loaded();
}

void TMetafileEn::SaveToStream(TStream* Stream) {
  if (!FImage || !FImage->FHandle) return;
  if (FEnhanced) WriteEMFStream(Stream);
  else WriteWMFStream(Stream);
}

void TMetafileEn::SaveToFile(const String& FileName) {
  const bool enhanced = FEnhanced;
  // The placeable format is chosen by switching FEnhanced for the duration of the call, since
  // SaveToStream goes by that flag; both the normal and the failing path put it back. Other
  // extensions keep the format already chosen.
  if (LowerCase(ExtractFileExt(FileName)) == u".wmf") FEnhanced = false;
  try {
    TGraphic::SaveToFile(FileName);
  } catch (...) {
    FEnhanced = enhanced;
    throw;
  }
  FEnhanced = enhanced;
}

void TMetafileEn::ReadData(TStream* Stream) {
  int32_t length = 0;
  Stream->ReadBuffer(&length, 4);
  // The stored length includes its own 4 bytes, so 4 means an empty metafile and placeable data
  // takes length - 4. An enhanced metafile goes by the size in its own header instead.
  if (length > 4) {
    if (TestEMF(Stream)) ReadEMFStream(Stream);
    else ReadWMFStream(Stream, length - 4);
  } else {
    Assign(nullptr);
  }
  Loaded();
}

void TMetafileEn::WriteData(TStream* Stream) {
  if (!FImage) return;
  const int64_t at = Stream->GetPosition();
  int32_t length = 0;
  Stream->WriteBuffer(&length, 4);
  SaveToStream(Stream);
  // The zero written first is filled in once the size is known. The length runs from its own field
  // to the end of the stream, so the position must be at the end when this is called.
  length = static_cast<int32_t>(Stream->GetSize() - at);
  Stream->SetPosition(at);
  Stream->WriteBuffer(&length, 4);
  Stream->Seek(0, soEnd);
}

void TMetafileEn::LoadFromClipboardFormat(Word, uintptr_t, HPALETTE) {
  HENHMETAFILE emf = nullptr;
  Clipboard()->Open();
  try {
    if (HANDLE data = GetClipboardData(CF_ENHMETAFILE)) {
      const size_t n = GlobalSize(data);
      const void* p = GlobalLock(data);
      if (p) emf = SetEnhMetaFileBits(static_cast<UINT>(n), static_cast<const BYTE*>(p));
      GlobalUnlock(data);
    }
  } catch (...) {
    Clipboard()->Close();
    throw;
  }
  Clipboard()->Close();
  // Raised only after the clipboard is closed, and before NewImage, so the present picture
  // survives when there is nothing to load.
  if (!emf) throw EInvalidGraphic(u"Unsupported clipboard format");
  NewImage();
  const ENHMETAHEADER head = HeaderOf(emf);
  FImage->FHandle = emf;
  FImage->FWidth = SaturateInt32(int64_t(head.rclFrame.Right) - head.rclFrame.Left);
  FImage->FHeight = SaturateInt32(int64_t(head.rclFrame.Bottom) - head.rclFrame.Top);
  FImage->FInch = 0;
  FEnhanced = true;
  Loaded();
}

void TMetafileEn::SaveToClipboardFormat(Word& AFormat, uintptr_t& AData, HPALETTE& APalette) {
  if (!FImage || !FImage->FHandle) return;
  const UINT n = GetEnhMetaFileBits(FImage->FHandle, 0, nullptr);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!block) throw EOutOfResources(u"Out of system resources");
  GetEnhMetaFileBits(FImage->FHandle, n, static_cast<BYTE*>(GlobalLock(block)));
  GlobalUnlock(block);
  AFormat = CF_ENHMETAFILE;
  AData = reinterpret_cast<uintptr_t>(block);
  APalette = nullptr;
}

// ---- the recording canvas ---------------------------------------------------------

TMetafileCanvasEn::TMetafileCanvasEn(TMetafileEn* Metafile, HDC ReferenceDevice)
    : TMetafileCanvasEn(Metafile, ReferenceDevice, Metafile->GetAuthor(), Metafile->GetDesc()) {}

TMetafileCanvasEn::TMetafileCanvasEn(TMetafileEn* Metafile, HDC ReferenceDevice, const String& CreatedBy,
                                     const String& Description)
    : FMetafile(Metafile) {
  // Without a reference device the screen is the reference: a metafile
  // without a size takes the screen's (1920 pixels when there is no screen
  // to ask). Sizes are reckoned at the screen's pixels per inch, not through
  // its size in whole millimetres: the recording's header states an exact
  // 96-dpi device, against which a rounded millimetre size would make a
  // recording of 1000 pixels report 1002 on a screen 800 pixels wide.
  HDC screen = ReferenceDevice ? nullptr : GetDC(nullptr);
  // Releases the screen's context on every way out, including the exceptions thrown below.
  struct TScreen {
    HDC DC;
    ~TScreen() {
      if (DC) ReleaseDC(nullptr, DC);
    }
  } release{screen};
  HDC reference = ReferenceDevice ? ReferenceDevice : screen;
  auto mm = [&](int pixels, int sizeIndex, int resIndex) {
    const int res = GetDeviceCaps(reference, resIndex);
    // At 96 pixels per inch, 96 pixels become 96 * 2540 / 96 = 2540. With a reference device its
    // own millimetres count: 500 pixels on a device 254 mm and 1000 pixels wide become 500 * 25400
    // / 1000 = 12700.
    if (!ReferenceDevice) return MulDiv(pixels ? pixels : (res > 0 ? res : 1920), 2540, ScreenLogPixels());
    const int size = GetDeviceCaps(reference, sizeIndex);
    return pixels ? MulDiv(pixels, size * 100, res) : size * 100;
  };
  if (Metafile->GetMMWidth() == 0) Metafile->SetMMWidth(mm(Metafile->GetWidth(), HORZSIZE, HORZRES));
  if (Metafile->GetMMHeight() == 0) Metafile->SetMMHeight(mm(Metafile->GetHeight(), VERTSIZE, VERTRES));
  const TRect frame{0, 0, Metafile->GetMMWidth(), Metafile->GetMMHeight()};
  String desc;
  if (!CreatedBy.empty() || !Description.empty()) desc = CreatedBy + u'\0' + Description + u'\0' + u'\0';
  FRecording = CreateEnhMetaFile(reference, &frame, desc);
  if (!FRecording) throw EOutOfResources(u"Out of system resources");
  SetHandle(FRecording);
}

TMetafileCanvasEn::~TMetafileCanvasEn() {
  // The canvas lets go of the context before CloseEnhMetaFile ends it. The result goes to the
  // metafile object, which must therefore outlive this canvas.
  SetHandle(nullptr);
  HENHMETAFILE emf = CloseEnhMetaFile(FRecording);
  try {
    FMetafile->SetHandle(emf);
  } catch (...) {
    // A destructor does not throw; a recording that cannot be read is dropped.
    DeleteEnhMetaFile(emf);
  }
}

void RegisterMetafileFormats() {
  static bool done = false;
  if (done) return;
  done = true;
  TPicture::RegisterFileFormat(u"emf", u"Enhanced Metafiles", GraphicClassOf<TMetafileEn>());
  TPicture::RegisterFileFormat(u"wmf", u"Metafiles", GraphicClassOf<TMetafileEn>());
}

}  // namespace kelbox
