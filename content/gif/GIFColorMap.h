// TGIFColorMap: a colour table of at most 256 entries. The global map
// belongs to the image's header, a local map to one frame; the two differ
// only in whom they warn, whose pixels they count and rewrite when sorted
// by use, and whom they tell about a change.
#pragma once

#include "platform/rtl/Export.h"

#include <algorithm>
#include <array>
#include <memory>

#include "content/gif/GIFTypes.h"
#include "platform/graphics/GdiTypes.h"

namespace kelbox {

class TGIFHeader;

class KELBOX_API TGIFColorMap : public TPersistent {
 public:
  TGIFColorMap();
  ~TGIFColorMap() override;
  void Assign(TPersistent* Source) override;

  // Frees the entries without telling anyone.
  void Clear();
  static TGIFColor Color2RGB(TColor Color);
  static TColor RGB2Color(const TGIFColor& Color);
  // Only grows: 16 up to 16 entries, else a multiple of 32, at most 256.
  void SetCapacity(int32_t Size);
  // An optimised map is searched upward, any other downward.
  int32_t IndexOf(TColor Color) const;
  int32_t Add(TColor Color);
  int32_t AddUnique(TColor Color);
  void Delete(int32_t Index);
  TColor GetColor(int32_t Index);
  void SetColor(int32_t Index, TColor Color);
  int32_t GetCount() const { return FCount; }
  int32_t GetCapacity() const { return FCapacity; }
  bool GetOptimized() const { return FOptimized; }
  void SetOptimized(bool Value) { FOptimized = Value; }
  const TGIFColor* GetData() const { return FColorMap.get(); }
  const TGIFColor& Entry(int32_t Index) const { return FColorMap[Index]; }
  int32_t GetBitsPerPixel() const { return Colors2bpp(FCount); }

  // The entries padded with black to the power-of-two size the packed
  // fields announce (GetBitsPerPixel); an empty map stores nothing.
  void SaveToStream(TStream* Stream) const;
  void LoadFromStream(TStream* Stream, int32_t Count);
  void ImportPalette(HPALETTE Palette);
  void ImportColorMap(const TGIFColor* Map, int32_t Count);
  // Four-byte device-independent entries (blue, green, red, reserved).
  void ImportColorTable(const void* Table, int32_t Count);
  // The colour table of the bitmap a device context draws on: device
  // contexts here draw on true-colour images, so this raises GIFException
  // (not supported on this platform).
  void ImportDIBColors(HDC DC);
  // A new palette the caller owns; nullptr for an empty map.
  HPALETTE ExportPalette() const;

  virtual void Warning(TGIFSeverity Severity, const String& Message) = 0;
  virtual void BuildHistogram(std::array<TUsageCount, 256>& Histogram) = 0;
  virtual void MapImages(const std::array<Byte, 256>& Map) = 0;
  virtual bool Optimize() = 0;
  virtual void Changed() = 0;

 protected:
  // Sorts the entries by use, most used first, drops unused entries and
  // rewrites the pixels that use the map.
  bool DoOptimize();

 private:
  std::unique_ptr<TGIFColor[]> FColorMap;
  int32_t FCount = 0;     // entries in use, 0..256
  int32_t FCapacity = 0;  // entries allocated, 0 or 16..256
  bool FOptimized = false;
};

class KELBOX_API TGIFGlobalColorMap : public TGIFColorMap {
 public:
  explicit TGIFGlobalColorMap(TGIFHeader* Header) : FHeader(Header) {}
  ~TGIFGlobalColorMap() override;
  void Warning(TGIFSeverity Severity, const String& Message) override;
  void BuildHistogram(std::array<TUsageCount, 256>& Histogram) override;
  void MapImages(const std::array<Byte, 256>& Map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  TGIFHeader* FHeader;
};

class KELBOX_API TGIFLocalColorMap : public TGIFColorMap {
 public:
  explicit TGIFLocalColorMap(TGIFSubImage* SubImage) : FSubImage(SubImage) {}
  ~TGIFLocalColorMap() override;
  void Warning(TGIFSeverity Severity, const String& Message) override;
  void BuildHistogram(std::array<TUsageCount, 256>& Histogram) override;
  void MapImages(const std::array<Byte, 256>& Map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  TGIFSubImage* FSubImage;
};

}  // namespace kelbox
