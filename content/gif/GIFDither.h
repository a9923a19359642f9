// Colour lookups (an RGB colour to a palette index and the colour chosen)
// and dither engines (nearest colour, and six error-diffusion kernels) that
// turn true-colour rows into palette indexes. An engine walks the rows in
// serpentine order: the first left to right, the next right to left.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "content/gif/GIFTypes.h"
#include "platform/graphics/GDI.h"

namespace kelbox {

enum TColorReduction : uint8_t {
  rmNone,
  rmWindows20,
  rmWindows256,
  rmWindowsGray,
  rmMonochrome,
  rmGrayScale,
  rmNetscape,
  rmQuantize,
  rmQuantizeWindows,
  rmPalette
};
enum TDitherMode : uint8_t { dmNearest, dmFloydSteinberg, dmStucki, dmSierra, dmJaJuNI, dmSteveArche, dmBurkes };

class KELBOX_API TColorLookup : public TObject {
 public:
  explicit TColorLookup(HPALETTE) {}
  virtual Byte Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) = 0;
  int32_t GetColors() const { return FColors; }

 protected:
  int32_t FColors = 0;
};

// Nearest palette entry by squared distance (the first of equals).
class KELBOX_API TSlowColorLookup : public TColorLookup {
 public:
  explicit TSlowColorLookup(HPALETTE Palette);
  Byte Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) override;

 private:
  std::vector<PALETTEENTRY> FPaletteEntries;
  HPALETTE FPalette;  // not owned
};

// The 6 x 6 x 6 web colour cube, red most significant.
class KELBOX_API TNetscapeColorLookup : public TColorLookup {
 public:
  explicit TNetscapeColorLookup(HPALETTE Palette) : TColorLookup(Palette) { FColors = 216; }
  Byte Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) override;
};

class KELBOX_API TGrayScaleLookup : public TColorLookup {
 public:
  explicit TGrayScaleLookup(HPALETTE Palette) : TColorLookup(Palette) { FColors = 256; }
  Byte Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) override;
};

class KELBOX_API TMonochromeLookup : public TColorLookup {
 public:
  explicit TMonochromeLookup(HPALETTE Palette) : TColorLookup(Palette) { FColors = 2; }
  Byte Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) override;
};

// Plain nearest-colour mapping; the base of the diffusion kernels.
class KELBOX_API TDitherEngine : public TObject {
 public:
  TDitherEngine(int32_t AWidth, TColorLookup* Lookup) : FLookup(Lookup), Width(AWidth) {}
  virtual Byte Dither(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B);
  virtual void NextLine();
  // Steps over the current column without looking anything up.
  virtual void NextColumn() { FColumn += FDirection; }
  int32_t GetColumn() const { return FColumn; }
  int32_t GetDirection() const { return FDirection; }
  int32_t GetWidth() const { return Width; }

 protected:
  int32_t FDirection = 1;
  int32_t FColumn = 0;
  TColorLookup* FLookup;  // not owned
  int32_t Width;
};

// The error-diffusion kernels share one engine: a few error rows per
// channel with a margin on each side, so that errors pushed past an edge
// land in the margin and are dropped with the row.
class KELBOX_API TKernelDitherer : public TDitherEngine {
 public:
  struct Weight {
    int32_t Row, Offset, Value;  // Offset counted in the scan direction
  };
  TKernelDitherer(int32_t AWidth, TColorLookup* Lookup, int32_t Divisor, int32_t Rows, int32_t Margin,
                  std::vector<Weight> Weights);
  Byte Dither(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) override;
  void NextLine() override;

 private:
  int32_t* Row(int32_t Channel, int32_t RowIndex) {
    return FErrors.data() + (size_t(Channel) * FRows + size_t((FFirstRow + RowIndex) % FRows)) * FStride;
  }
  int32_t FDivisor, FRows, FMargin, FStride, FFirstRow = 0;
  std::vector<Weight> FWeights;
  std::vector<int32_t> FErrors;  // 3 channels x FRows rows x FStride entries
};

// Floyd-Steinberg keeps one error row and three running sums per channel.
class KELBOX_API TFloydSteinbergDitherer : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int32_t AWidth, TColorLookup* Lookup);
  Byte Dither(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) override;
  void NextLine() override;
  void NextColumn() override;

 private:
  std::vector<int32_t> FErrors[3];  // Width + 2 entries each
  int32_t FPointer = 0;
  int32_t FCurrentError[3] = {}, FBelowError[3] = {}, FBelowPrevError[3] = {};
};

class KELBOX_API TStuckiDitherer : public TKernelDitherer {
 public:
  TStuckiDitherer(int32_t AWidth, TColorLookup* Lookup);
};
class KELBOX_API TSierraDitherer : public TKernelDitherer {
 public:
  TSierraDitherer(int32_t AWidth, TColorLookup* Lookup);
};
class KELBOX_API TJaJuNiDitherer : public TKernelDitherer {
 public:
  TJaJuNiDitherer(int32_t AWidth, TColorLookup* Lookup);
};
class KELBOX_API TSteveArcheDitherer : public TKernelDitherer {
 public:
  TSteveArcheDitherer(int32_t AWidth, TColorLookup* Lookup);
};
class KELBOX_API TBurkesDitherer : public TKernelDitherer {
 public:
  TBurkesDitherer(int32_t AWidth, TColorLookup* Lookup);
};

// The engine of a dither mode.
KELBOX_API std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode Mode, int32_t Width, TColorLookup* Lookup);

}  // namespace kelbox
