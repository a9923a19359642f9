#include "content/gif/GIFColorMap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/GDI.h"

namespace kelbox {

TGIFColorMap::TGIFColorMap() = default;
// A map going away tells its owner of no change: only the owner frees it,
// and the owner is going too.
TGIFColorMap::~TGIFColorMap() = default;

void TGIFColorMap::Clear() {
  FColorMap.reset();
  FCount = 0;
  FCapacity = 0;
  FOptimized = false;
}

TGIFColor TGIFColorMap::Color2RGB(TColor Color) {
  const uint32_t v = static_cast<uint32_t>(Color);
  return {Byte(v & 0xFF), Byte((v >> 8) & 0xFF), Byte((v >> 16) & 0xFF)};
}

TColor TGIFColorMap::RGB2Color(const TGIFColor& C) {
  return static_cast<TColor>(C.Red + C.Green * 256 + C.Blue * 65536);
}

void TGIFColorMap::SetCapacity(int32_t Size) {
  if (Size < FCapacity) return;
  int32_t cap = Size <= 16 ? 16 : ((Size + 31) / 32) * 32;
  cap = std::min(cap, 256);
  if (cap == FCapacity && FColorMap) return;
  auto fresh = std::make_unique<TGIFColor[]>(static_cast<size_t>(cap));
  if (FColorMap) std::copy_n(FColorMap.get(), FCount, fresh.get());
  FColorMap = std::move(fresh);
  FCapacity = cap;
}

int32_t TGIFColorMap::IndexOf(TColor Color) const {
  const TGIFColor c = Color2RGB(Color);
  if (FOptimized) {
    for (int32_t i = 0; i < FCount; ++i)
      if (FColorMap[i] == c) return i;
  } else {
    for (int32_t i = FCount - 1; i >= 0; --i)
      if (FColorMap[i] == c) return i;
  }
  return -1;
}

int32_t TGIFColorMap::Add(TColor Color) {
  if (FCount >= 256) GIFError("Color table overflow");
  if (FCount >= FCapacity) SetCapacity(FCount + 1);
  FColorMap[FCount] = Color2RGB(Color);
  FOptimized = false;
  Changed();
  return FCount++;
}

int32_t TGIFColorMap::AddUnique(TColor Color) {
  const int32_t i = IndexOf(Color);
  return i >= 0 ? i : Add(Color);
}

void TGIFColorMap::Delete(int32_t Index) {
  if (Index < 0 || Index >= FCount) GIFError("Invalid color index");
  std::copy(FColorMap.get() + Index + 1, FColorMap.get() + FCount, FColorMap.get() + Index);
  --FCount;
  FOptimized = false;
  Changed();
}

TColor TGIFColorMap::GetColor(int32_t Index) {
  if (Index < 0 || Index >= FCount) {
    Warning(gsWarning, u"Invalid color index");
    if (FCount == 0) GIFError("Color table is empty");
    Index = 0;
  }
  return RGB2Color(FColorMap[Index]);
}

void TGIFColorMap::SetColor(int32_t Index, TColor Color) {
  if (Index < 0 || Index >= FCount) GIFError("Invalid color index");
  FColorMap[Index] = Color2RGB(Color);
  Changed();
}

void TGIFColorMap::SaveToStream(TStream* Stream) const {
  if (FCount == 0) return;
  Stream->WriteBuffer(FColorMap.get(), int64_t(FCount) * 3);
  const int32_t full = int32_t(1) << GetBitsPerPixel();
  static const Byte black[3] = {0, 0, 0};
  for (int32_t i = FCount; i < full; ++i) Stream->WriteBuffer(black, 3);
}

void TGIFColorMap::LoadFromStream(TStream* Stream, int32_t Count) {
  Clear();
  SetCapacity(Count);
  ReadCheck(Stream, FColorMap.get(), Count * 3);
  FCount = Count;
}

void TGIFColorMap::ImportPalette(HPALETTE Palette) {
  Clear();
  PALETTEENTRY entries[256];
  const UINT n = Palette ? GetPaletteEntries(Palette, 0, 256, entries) : 0;
  if (n == 0) return;
  SetCapacity(static_cast<int32_t>(n));
  for (UINT i = 0; i < n; ++i) FColorMap[i] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue};
  FCount = static_cast<int32_t>(n);
  Changed();
}

void TGIFColorMap::ImportColorMap(const TGIFColor* Map, int32_t Count) {
  Clear();
  if (Count <= 0) return;
  Count = std::min(Count, 256);
  SetCapacity(Count);
  std::copy_n(Map, Count, FColorMap.get());
  FCount = Count;
  Changed();
}

void TGIFColorMap::ImportColorTable(const void* Table, int32_t Count) {
  Clear();
  if (Count <= 0) return;
  Count = std::min(Count, 256);
  SetCapacity(Count);
  const Byte* p = static_cast<const Byte*>(Table);
  for (int32_t i = 0; i < Count; ++i, p += 4) FColorMap[i] = {p[2], p[1], p[0]};
  FCount = Count;
  Changed();
}

HPALETTE TGIFColorMap::ExportPalette() const {
  if (FCount == 0) return nullptr;
  std::vector<Byte> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<uint16_t>(FCount);
  for (int32_t i = 0; i < FCount; ++i)
    lp->palPalEntry[i] = {FColorMap[i].Red, FColorMap[i].Green, FColorMap[i].Blue, PC_NOCOLLAPSE};
  return GDICheck(CreatePalette(lp));
}

void TGIFColorMap::ImportDIBColors(HDC) {
  GIFError(
      "Reading a device context's colour table is not supported on this platform: device contexts draw on true-colour "
      "images, which have none");
}

void TGIFColorMap::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TGIFColorMap*>(Source)) {
    if (src == this) return;
    Clear();
    FCapacity = src->FCapacity;
    FCount = src->FCount;
    FOptimized = src->FOptimized;
    if (FCapacity > 0) {
      FColorMap = std::make_unique<TGIFColor[]>(static_cast<size_t>(FCapacity));
      std::copy_n(src->FColorMap.get(), FCount, FColorMap.get());
    }
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

bool TGIFColorMap::DoOptimize() {
  if (FCount < 2) return false;
  FOptimized = true;
  std::array<TUsageCount, 256> hist{};
  for (int32_t i = 0; i < 256; ++i) hist[i] = {0, i};
  BuildHistogram(hist);
  // Stable, so that colours of equal use keep their order and an already
  // sorted map is recognised as such.
  std::stable_sort(hist.begin(), hist.begin() + FCount,
                   [](const TUsageCount& a, const TUsageCount& b) { return a.Count > b.Count; });
  bool inOrder = true;
  for (int32_t i = 0; i < FCount; ++i)
    if (hist[i].Index != i) inOrder = false;
  int32_t used = FCount;
  for (int32_t i = 0; i < FCount; ++i)
    if (hist[i].Count == 0) {
      used = i;
      break;
    }
  if (inOrder) return true;
  std::array<Byte, 256> map{};
  for (int32_t i = 0; i < FCount; ++i) map[hist[i].Index] = static_cast<Byte>(i);
  MapImages(map);
  std::vector<TGIFColor> old(FColorMap.get(), FColorMap.get() + FCount);
  for (int32_t i = 0; i < FCount; ++i) FColorMap[i] = old[hist[i].Index];
  FCount = used;
  Changed();
  return true;
}

}  // namespace kelbox
