#include "platform/graphics/Brush.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"

namespace kelbox {

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

// Users of the handle hear of the change before the old handle goes, so a
// canvas can take it out of its DC first.
void TBrush::Replace(const std::function<void()>& change) {
  HBRUSH old = FHandle;
  FHandle = nullptr;
  change();
  Changed();
  if (old) DeleteObject(old);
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
      case bsSolid: FHandle = CreateSolidBrush(c); break;
      case bsClear: FHandle = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); return FHandle;
      default: FHandle = CreateHatchBrush(static_cast<int>(FStyle) - static_cast<int>(bsHorizontal), c); break;
    }
  }
  return FHandle;
}

}  // namespace kelbox
