/*
 * Keeps a pen's attributes and the GDI handle built from them. The setters and Assign hand their
 * edit to Replace, which drops the handle unless told to keep it, and GetHandle builds a new one
 * at the next request. The pen owns that handle, so a caller must not hold on to it across an
 * attribute change.
 */
#include "platform/graphics/Pen.h"

#include "platform/graphics/GDI.h"

namespace kelbox {

int PenModeToRop2(TPenMode Mode) {
  static constexpr int kRop2[] = {
      R2_BLACK,        R2_WHITE,       R2_NOP,        R2_NOT,         R2_COPYPEN,  R2_NOTCOPYPEN,
      R2_MERGEPENNOT,  R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
      R2_MASKPEN,      R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN,
  };
  // The table follows the order of TPenMode: pmXor, ordinal 14, gives R2_XORPEN. An ordinal of 16
  // or more gives R2_COPYPEN.
  return static_cast<unsigned>(Mode) < std::size(kRop2) ? kRop2[Mode] : R2_COPYPEN;
}

TPen::~TPen() {
  if (FHandle) DeleteObject(FHandle);
}

// Users hear of the change before the old handle is deleted, so a canvas can
// take it out of its DC first.
template <class F>
void TPen::Replace(F&& change, bool keepHandle) {
  HPEN old = keepHandle ? nullptr : FHandle;
  // Cleared before Changed(), so a listener that calls GetHandle gets a pen built from the new
  // attributes.
  if (old) FHandle = nullptr;
  change();
  Changed();
  if (old) DeleteObject(old);
}

void TPen::Assign(const TPen& Source) {
  if (&Source == this) return;
  Replace([&] {
    FColor = Source.FColor;
    FWidth = Source.FWidth;
    FStyle = Source.FStyle;
    FMode = Source.FMode;
  });
}

void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    Assign(*p);
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (Value != FColor) Replace([&] { FColor = Value; });
}

void TPen::SetWidth(Integer Value) {
  // Clamped before the comparison, so -3 on a pen of width 0 changes nothing and notifies nobody.
  if (Value < 0) Value = 0;
  if (Value != FWidth) Replace([&] { FWidth = Value; });
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value != FStyle) Replace([&] { FStyle = Value; });
}

void TPen::SetMode(TPenMode Value) {
  if (Value != FMode) Replace([&] { FMode = Value; }, true);
}

HPEN TPen::GetHandle() {
  if (!FHandle) {
    const COLORREF c = ColorToRGB(FColor);
    if (FStyle == psUserStyle || FStyle == psAlternate) {
      // no user dash pattern is kept: the alternate-pixel pen stands in
      LOGBRUSH lb{BS_SOLID, c, 0};
      FHandle = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    } else {
      FHandle = CreatePen(static_cast<int>(FStyle), FWidth, c);
    }
  }
  return FHandle;
}

}  // namespace kelbox
