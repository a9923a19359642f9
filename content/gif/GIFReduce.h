// Colour reduction: any bitmap to an 8-bit palette bitmap (ReduceColors),
// the fixed palettes it reduces to, and the octree quantiser that builds an
// optimised palette from one or many bitmaps.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <memory>
#include <vector>

#include "content/gif/GIFDIB.h"
#include "content/gif/GIFDither.h"

namespace kelbox {

// 216 entries: red level outermost, blue innermost, each level x 51.
KELBOX_API HPALETTE WebPalette();
// The 20 colours every palette device reserves (0..9 and 246..255 of a
// 256-entry system palette).
KELBOX_API const std::array<PALETTEENTRY, 20>& SystemColors20();

class KELBOX_API TOctreeNode : public TObject {
 public:
  bool IsLeaf = false;
  int32_t PixelCount = 0;
  // 64-bit: a leaf of a large picture sums more than 2^31 / 255 pixels.
  int64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
  TOctreeNode* Next = nullptr;  // next reducible node of the level
  std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

class KELBOX_API TColorQuantizer : public TObject {
 public:
  TColorQuantizer(int32_t MaxColors, int32_t ColorBits);
  ~TColorQuantizer() override;
  void AddColor(Byte Red, Byte Green, Byte Blue);
  // Adds every pixel of a 24-bit reader, rows from the top.
  bool ProcessImage(TDIBReader* Reader, int32_t Width, int32_t Height);
  // One entry (blue, green, red, 0) per leaf, children 0 to 7, depth first.
  std::vector<std::array<Byte, 4>> GetColorTable() const;
  int32_t GetLeafCount() const { return FLeafCount; }

 private:
  void ReduceTree();
  std::unique_ptr<TOctreeNode> FTree;
  int32_t FLeafCount = 0;
  std::array<TOctreeNode*, 9> FReducibleNodes{};
  int32_t FMaxColors;
  int32_t FColorBits;
};

// An optimised palette of Colors entries for the bitmap, which is converted
// to 24 bits a pixel; with Windows the 20 system colours take entries 0..9
// and 246..255.
KELBOX_API HPALETTE CreateOptimizedPaletteFromSingleBitmap(TBitmap* Bitmap, int32_t Colors, int32_t ColorBits,
                                                           bool Windows);
// One palette for all bitmaps, each converted to 24 bits a pixel; an empty
// list raises "Invalid bitmap list".
KELBOX_API HPALETTE CreateOptimizedPaletteFromManyBitmaps(const std::vector<TBitmap*>& Bitmaps, int32_t Colors,
                                                          int32_t ColorBits, bool Windows);

// A new 8-bit bitmap of the source's size with the reduced colours (rmNone:
// a 24-bit copy). The source bitmap itself is converted to 24 bits.
KELBOX_API std::unique_ptr<TBitmap> ReduceColors(TBitmap* Bitmap, TColorReduction ColorReduction,
                                                 TDitherMode DitherMode, int32_t ReductionBits, HPALETTE CustomPalette);

}  // namespace kelbox
