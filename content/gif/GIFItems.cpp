/*
 * Reads and writes the fixed ends of a GIF stream, the header and the one-byte trailer, and gives
 * blocks their file access and warnings. Loading fills the seven-byte screen descriptor first,
 * because its packed byte tells whether a global colour map follows and how long it is. Saving
 * goes the other way: Prepare derives the packed byte from the current map before the descriptor
 * is written. Problems that can be tolerated go to the owning image as warnings, while a bad
 * signature raises an error.
 */
#include "content/gif/GIFItems.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "content/gif/GIFImage.h"
#include "platform/rtl/AtomicSave.h"

namespace kelbox {

// A block without an image drops its warnings silently.
void TGIFItem::Warning(TGIFSeverity Severity, const String& Message) {
  if (FGIFImage) FGIFImage->Warning(this, Severity, Message);
}

void TGIFItem::SaveToFile(const String& FileName) {
  AtomicSaveToFile(FileName, [this](TStream& fs) { SaveToStream(&fs); });
}

void TGIFItem::LoadFromFile(const String& FileName) {
  TFileStream fs(FileName, fmOpenRead);
  LoadFromStream(&fs);
}

// ---- header -------------------------------------------------------------------

TGIFHeader::TGIFHeader(TGIFImage* GIFImage)
    : TGIFItem(GIFImage), FColorMap(std::make_unique<TGIFGlobalColorMap>(this)) {
  Clear();
}

TGIFHeader::~TGIFHeader() = default;

void TGIFHeader::Clear() {
  FColorMap->Clear();
  FLogicalScreenDescriptor = TLogicalScreenDescriptor{};
}

void TGIFHeader::Assign(TPersistent* Source) {
  if (auto* h = dynamic_cast<TGIFHeader*>(Source)) {
    FColorMap->Assign(h->FColorMap.get());
    FLogicalScreenDescriptor = h->FLogicalScreenDescriptor;
    return;
  }
  // A colour map as source replaces the whole header state, so screen size, background index and
  // aspect ratio fall back to zero.
  if (auto* m = dynamic_cast<TGIFColorMap*>(Source)) {
    Clear();
    FColorMap->Assign(m);
    return;
  }
  TGIFItem::Assign(Source);
}

// A sorted colour table and an aspect ratio exist only in 89a, so either one raises the version.
TGIFVersion TGIFHeader::GetVersion() const {
  return FColorMap->GetOptimized() || FLogicalScreenDescriptor.AspectRatio != 0 ? gv89a : gv87a;
}

void TGIFHeader::Prepare() {
  Byte pack = 0;
  if (FColorMap->GetCount() > 0) {
    pack = 0x80;
    if (FColorMap->GetOptimized()) pack |= 0x08;
  }
  TGIFImage* img = GetImage();
  const int32_t res = img ? img->GetColorResolution() : GetColorResolution();
  const int32_t bpp = img ? img->GetBitsPerPixel() : GetBitsPerPixel();
  // The size exponent must announce the table actually written.
  const int32_t tableBits = FColorMap->GetCount() > 0 ? FColorMap->GetBitsPerPixel() : bpp;
  // The resolution is already one less than the bit count: 7 lands in bits 6-4 as 0x70.
  pack |= static_cast<Byte>((res * 16) & 0x70);
  pack |= static_cast<Byte>((tableBits - 1) & 7);
  FLogicalScreenDescriptor.PackedFields = pack;
}

void TGIFHeader::SaveToStream(TStream* Stream) {
  const TGIFVersion v = GetImage() ? GetImage()->GetVersion() : GetVersion();
  if (v == gvUnknown) GIFError("Unsupported GIF version");
  Stream->WriteBuffer(v == gv89a ? "GIF89a" : "GIF87a", 6);
  // Must precede the write, since the test of bit 0x80 below decides whether the map follows.
  Prepare();
  Stream->WriteBuffer(&FLogicalScreenDescriptor, 7);
  if (FLogicalScreenDescriptor.PackedFields & 0x80) FColorMap->SaveToStream(Stream);
}

void TGIFHeader::LoadFromStream(TStream* Stream) {
  const int64_t start = Stream->GetPosition();
  char sig[6];
  ReadCheck(Stream, sig, 6);
  auto isGif = [&] {
    return std::toupper(sig[0]) == 'G' && std::toupper(sig[1]) == 'I' && std::toupper(sig[2]) == 'F';
  };
  if (!isGif()) {
    // Some writers put a four-byte prefix before the signature.
    Stream->SetPosition(start + 4);
    ReadCheck(Stream, sig, 6);
    if (!isGif()) GIFError("Invalid GIF signature");
  }
  ReadCheck(Stream, &FLogicalScreenDescriptor, 7);
  if (FLogicalScreenDescriptor.PackedFields & 0x80) {
    const int32_t n = 2 << (FLogicalScreenDescriptor.PackedFields & 7);
    if (n < 2 || n > 256) GIFError("Invalid number of colors specified in Screen Descriptor");
    FColorMap->LoadFromStream(Stream, n);
  } else {
    FColorMap->Clear();
  }
}

TColor TGIFHeader::GetBackgroundColor() { return FColorMap->GetColor(FLogicalScreenDescriptor.BackgroundColorIndex); }

void TGIFHeader::SetBackgroundColor(TColor Color) {
  SetBackgroundColorIndex(static_cast<Byte>(FColorMap->AddUnique(Color)));
}

void TGIFHeader::SetBackgroundColorIndex(Byte Index) {
  // With an empty map any index is accepted, as there is nothing to check it against.
  if (FColorMap->GetCount() > 0 && Index >= FColorMap->GetCount()) {
    Warning(gsWarning, u"Invalid color index");
    Index = 0;
  }
  FLogicalScreenDescriptor.BackgroundColorIndex = Index;
}

// ---- trailer ------------------------------------------------------------------

void TGIFTrailer::SaveToStream(TStream* Stream) { WriteByte(Stream, ';'); }

void TGIFTrailer::LoadFromStream(TStream* Stream) {
  // A stream that ends without a trailer is accepted silently; a wrong byte only warns.
  const int b = ReadByteOrEnd(Stream);
  if (b >= 0 && b != ';') Warning(gsWarning, u"Invalid Image trailer");
}

}  // namespace kelbox
