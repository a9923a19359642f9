#include "content/gif/GIFDither.h"

#include <algorithm>

namespace kelbox {

// ---- lookups ------------------------------------------------------------------

TSlowColorLookup::TSlowColorLookup(HPALETTE Palette) : TColorLookup(Palette), FPalette(Palette) {
  if (!Palette) return;
  FPaletteEntries.resize(256);
  const UINT n = GetPaletteEntries(Palette, 0, 256, FPaletteEntries.data());
  FPaletteEntries.resize(n);
  FColors = static_cast<int32_t>(n);
}

Byte TSlowColorLookup::Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) {
  if (FPaletteEntries.empty()) return 0;
  int32_t best = 0;
  int64_t bestDist = INT64_MAX;
  for (size_t i = 0; i < FPaletteEntries.size(); ++i) {
    const PALETTEENTRY& e = FPaletteEntries[i];
    const int32_t dr = Red - e.peRed, dg = Green - e.peGreen, db = Blue - e.peBlue;
    const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int32_t>(i);
      if (d == 0) break;
    }
  }
  R = FPaletteEntries[best].peRed;
  G = FPaletteEntries[best].peGreen;
  B = FPaletteEntries[best].peBlue;
  return static_cast<Byte>(best);
}

Byte TNetscapeColorLookup::Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) {
  const int32_t r = (Red + 3) / 51, g = (Green + 3) / 51, b = (Blue + 3) / 51;
  R = r * 51;
  G = g * 51;
  B = b * 51;
  return static_cast<Byte>(r * 36 + g * 6 + b);
}

Byte TGrayScaleLookup::Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) {
  const int32_t y = (77 * Red + 150 * Green + 29 * Blue) >> 8;
  R = G = B = y;
  return static_cast<Byte>(y);
}

Byte TMonochromeLookup::Lookup(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) {
  if (77 * Red + 150 * Green + 29 * Blue > 32512) {
    R = G = B = 255;
    return 1;
  }
  R = G = B = 0;
  return 0;
}

// ---- engines ------------------------------------------------------------------

Byte TDitherEngine::Dither(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) {
  const Byte index = FLookup->Lookup(Red, Green, Blue, R, G, B);
  NextColumn();
  return index;
}

void TDitherEngine::NextLine() {
  FDirection = -FDirection;
  FColumn = FDirection == 1 ? 0 : Width - 1;
}

namespace {
// The channel with its share of the carried error, rounded as the kernels
// round (half the divisor added, then truncated toward zero), in 0..255.
inline int32_t WithError(int32_t Channel, int32_t Error, int32_t Divisor) {
  return std::clamp(Channel + (Error + Divisor / 2) / Divisor, 0, 255);
}
}  // namespace

TKernelDitherer::TKernelDitherer(int32_t AWidth, TColorLookup* Lookup, int32_t Divisor, int32_t Rows, int32_t Margin,
                                 std::vector<Weight> Weights)
    : TDitherEngine(AWidth, Lookup),
      FDivisor(Divisor),
      FRows(Rows),
      FMargin(Margin),
      FStride(AWidth + 2 * Margin),
      FWeights(std::move(Weights)),
      FErrors(size_t(3) * size_t(Rows) * size_t(AWidth + 2 * Margin), 0) {}

Byte TKernelDitherer::Dither(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) {
  const int32_t at = FColumn + FMargin;
  int32_t in[3] = {Red, Green, Blue};
  for (int ch = 0; ch < 3; ++ch) in[ch] = WithError(in[ch], Row(ch, 0)[at], FDivisor);
  const Byte index = FLookup->Lookup(in[0], in[1], in[2], R, G, B);
  const int32_t chosen[3] = {R, G, B};
  for (int ch = 0; ch < 3; ++ch) {
    const int32_t e = in[ch] - chosen[ch];
    if (e == 0) continue;
    for (const Weight& w : FWeights) Row(ch, w.Row)[at + w.Offset * FDirection] += e * w.Value;
  }
  NextColumn();
  return index;
}

void TKernelDitherer::NextLine() {
  for (int ch = 0; ch < 3; ++ch) std::fill_n(Row(ch, 0), FStride, 0);
  FFirstRow = (FFirstRow + 1) % FRows;
  TDitherEngine::NextLine();
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int32_t AWidth, TColorLookup* Lookup) : TDitherEngine(AWidth, Lookup) {
  for (auto& row : FErrors) row.assign(size_t(AWidth) + 2, 0);
}

Byte TFloydSteinbergDitherer::Dither(int32_t Red, int32_t Green, int32_t Blue, int32_t& R, int32_t& G, int32_t& B) {
  int32_t in[3] = {Red, Green, Blue};
  for (int ch = 0; ch < 3; ++ch) in[ch] = WithError(in[ch], FErrors[ch][FPointer] + FCurrentError[ch], 16);
  const Byte index = FLookup->Lookup(in[0], in[1], in[2], R, G, B);
  const int32_t chosen[3] = {R, G, B};
  for (int ch = 0; ch < 3; ++ch) {
    const int32_t e = in[ch] - chosen[ch];
    if (e == 0) {
      FCurrentError[ch] = 0;
      continue;
    }
    FErrors[ch][FPointer] = FBelowPrevError[ch] + 3 * e;
    FBelowPrevError[ch] = FBelowError[ch] + 5 * e;
    FBelowError[ch] = e;
    FCurrentError[ch] = 7 * e;
  }
  NextColumn();
  return index;
}

void TFloydSteinbergDitherer::NextColumn() {
  FPointer += FDirection;
  TDitherEngine::NextColumn();
}

void TFloydSteinbergDitherer::NextLine() {
  for (int ch = 0; ch < 3; ++ch) {
    if (FPointer >= 0 && FPointer < static_cast<int32_t>(FErrors[ch].size()))
      FErrors[ch][FPointer] = FBelowPrevError[ch];
    FCurrentError[ch] = FBelowError[ch] = FBelowPrevError[ch] = 0;
  }
  TDitherEngine::NextLine();
  FPointer = FDirection == 1 ? 0 : Width + 1;
}

using W = TKernelDitherer::Weight;

TStuckiDitherer::TStuckiDitherer(int32_t AWidth, TColorLookup* Lookup)
    : TKernelDitherer(AWidth, Lookup, 42, 3, 2,
                      {{0, 1, 8},
                       {0, 2, 4},
                       {1, -2, 2},
                       {1, -1, 4},
                       {1, 0, 8},
                       {1, 1, 4},
                       {1, 2, 2},
                       {2, -2, 1},
                       {2, -1, 2},
                       {2, 0, 4},
                       {2, 1, 2},
                       {2, 2, 1}}) {}

TSierraDitherer::TSierraDitherer(int32_t AWidth, TColorLookup* Lookup)
    : TKernelDitherer(AWidth, Lookup, 32, 3, 2,
                      {{0, 1, 5},
                       {0, 2, 3},
                       {1, -2, 2},
                       {1, -1, 4},
                       {1, 0, 5},
                       {1, 1, 4},
                       {1, 2, 2},
                       {2, -1, 2},
                       {2, 0, 3},
                       {2, 1, 2}}) {}

TJaJuNiDitherer::TJaJuNiDitherer(int32_t AWidth, TColorLookup* Lookup)
    : TKernelDitherer(AWidth, Lookup, 48, 3, 2,
                      {{0, 1, 7},
                       {0, 2, 5},
                       {1, -2, 3},
                       {1, -1, 5},
                       {1, 0, 7},
                       {1, 1, 5},
                       {1, 2, 3},
                       {2, -2, 1},
                       {2, -1, 3},
                       {2, 0, 5},
                       {2, 1, 3},
                       {2, 2, 1}}) {}

TSteveArcheDitherer::TSteveArcheDitherer(int32_t AWidth, TColorLookup* Lookup)
    : TKernelDitherer(AWidth, Lookup, 200, 4, 3,
                      {{0, 2, 32},
                       {1, -3, 12},
                       {1, -1, 26},
                       {1, 1, 30},
                       {1, 3, 16},
                       {2, -2, 12},
                       {2, 0, 26},
                       {2, 2, 12},
                       {3, -3, 5},
                       {3, -1, 12},
                       {3, 1, 12},
                       {3, 3, 5}}) {}

TBurkesDitherer::TBurkesDitherer(int32_t AWidth, TColorLookup* Lookup)
    : TKernelDitherer(AWidth, Lookup, 32, 2, 2,
                      {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}) {}

std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode Mode, int32_t Width, TColorLookup* Lookup) {
  switch (Mode) {
    case dmFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(Width, Lookup);
    case dmStucki: return std::make_unique<TStuckiDitherer>(Width, Lookup);
    case dmSierra: return std::make_unique<TSierraDitherer>(Width, Lookup);
    case dmJaJuNI: return std::make_unique<TJaJuNiDitherer>(Width, Lookup);
    case dmSteveArche: return std::make_unique<TSteveArcheDitherer>(Width, Lookup);
    case dmBurkes: return std::make_unique<TBurkesDitherer>(Width, Lookup);
    default: return std::make_unique<TDitherEngine>(Width, Lookup);
  }
}

}  // namespace kelbox
