#include "platform/graphics/Brush.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"

namespace kelbox {

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  if (FSpare) DeleteObject(FSpare);
  FHandle = FSpare = nullptr;
  FHandleSolid = false;
}

// Users of the handle hear of the change before the old handle goes, so a
// canvas can take it out of its DC first. A solid one is kept aside instead.
void TBrush::Replace(const std::function<void()>& change) {
  HBRUSH old = FHandle;
  const bool solid = FHandleSolid;
  FHandle = nullptr;
  FHandleSolid = false;
  change();
  Changed();
  if (!old) return;
  if (!solid) {
    DeleteObject(old);
    return;
  }
  if (FSpare) DeleteObject(FSpare);
  FSpare = old;
  FSpareColor = FHandleColor;
}

void TBrush::Changed() { TGraphicsObject::Changed(); }

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    Assign(*b);
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::SetBitmap(TBitmap* Value) {
  if (Value == FBitmap) return;
  Replace([&] { FBitmap = Value; });
}

void TBrush::Assign(const TBrush& Source) {
  if (&Source == this) return;
  Replace([&] {
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    FBitmap = Source.FBitmap;
  });
}

void TBrush::SetColor(TColor Value) {
  if (Value == FColor) return;
  Replace([&] {
    FColor = Value;
    // a colour given to a clear brush makes it solid
    if (FStyle == bsClear) FStyle = bsSolid;
  });
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  Replace([&] { FStyle = Value; });
}

HBRUSH TBrush::GetHandle() {
  if (!FHandle && FBitmap && !FBitmap->GetEmpty()) {
    // the brush keeps its own copy of the pattern's pixels
    FHandle = CreatePatternBrush(FBitmap->GetHandle());
  }
  if (!FHandle) {
    const COLORREF c = ColorToRGB(FColor);
    switch (FStyle) {
      case bsSolid:
        if (FSpare && FSpareColor == c) {
          FHandle = FSpare;
          FSpare = nullptr;
        } else {
          FHandle = CreateSolidBrush(c);
        }
        FHandleSolid = FHandle != nullptr;
        FHandleColor = c;
        break;
      case bsClear: FHandle = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); return FHandle;
      default: FHandle = CreateHatchBrush(static_cast<int>(FStyle) - static_cast<int>(bsHorizontal), c); break;
    }
  }
  return FHandle;
}

}  // namespace kelbox
