// The painting caches: the background picture's bitmaps, the scroll
// pictures and the invariant.
#include "grid/core/render/RenderCaches.h"

#include <utility>

#include "grid/cellmodel/CellDrawing.h"
#include "grid/core/KelGridRich.h"

namespace kelbox {

// Fills, tints and paints the cached background, hooks the scroll pictures and checks the caches'
// rules. DrawBack renders the plain bitmap, and TintBack must follow it because the tinted copy is
// derived from that bitmap and has to match its size. PaintBack then only copies from one of the
// two.
void TRenderCaches::DrawBack(TGraphic* Picture, TSize Size, void (*Repeat)(TBitmap&)) {
  // Cleared before the attempt, so a picture that fails to draw is not tried again until it is
  // marked stale.
  FBackStale = false;
  try {
    FBackBmp->SetSize(Size.cx, Size.cy);
    if (Picture != nullptr && Size.cx > 0) {
      TCanvas* canvas = FBackBmp->GetCanvas();
      canvas->GetBrush()->SetStyle(bsSolid);
      canvas->GetBrush()->SetColor(clWhite);
      canvas->FillRect(TRect{0, 0, Size.cx, Size.cy});
      if (Size.cx == Picture->GetWidth() && Size.cy == Picture->GetHeight()) canvas->Draw(0, 0, Picture);
      else canvas->StretchDraw(TRect{0, 0, Size.cx, Size.cy}, Picture);
      if (Repeat != nullptr) Repeat(*FBackBmp);
    }
  } catch (const Exception&) {
    // Drops a half-drawn bitmap, so a failure looks the same as having no picture.
    FBackBmp->SetSize(0, 0);
  }
}

void TRenderCaches::TintBack(const std::function<void(TBitmap*)>& Tint) {
  // Assigned before the empty test, so an empty plain bitmap also empties an older tinted copy.
  FBackFocusBmp->Assign(FBackBmp.get());
  if (FBackFocusBmp->GetEmpty()) return;
  FBackFocusBmp->SetPixelFormat(pf24bit);
  Tint(FBackFocusBmp.get());
}

void TRenderCaches::PaintBack(bool Focused, bool Tile, TCanvas* Canvas, const TRect& Source, const TRect& Dest) const {
  TBitmap* bitmap = Focused ? FBackFocusBmp.get() : FBackBmp.get();
  DrawTiledGraphic(Tile, Canvas, bitmap, bitmap->GetWidth(), bitmap->GetHeight(), Source, Dest);
}

void TRenderCaches::HookScrollPictures(TNotifyEvent Changed16, TNotifyEvent Changed18) {
  FScroll16Bitmap->SetOnChange(std::move(Changed16));
  FScroll18Bitmap->SetOnChange(std::move(Changed18));
}

// Pointers handed out earlier by the three getters dangle from here on.
void TRenderCaches::ReleaseCellData() {
  FCellDataGet.reset();
  FCellData.reset();
  FTempCellData.reset();
}

void TRenderCaches::UnhookScrollPictures() {
  FScroll16Bitmap->SetOnChange(nullptr);
  FScroll18Bitmap->SetOnChange(nullptr);
}

std::string TRenderCaches::CheckInvariants(const TCustomKelGrid& Grid) const {
  // Each negation reduces a pointer to set or not set, so the three must agree.
  if (!FSortUpBmp != !FSortDownBmp || !FSortUpBmp != !FTitleBack) return "the title bitmaps made or freed apart";
  if (!FBackFocusBmp->GetEmpty() &&
      (FBackFocusBmp->GetWidth() != FBackBmp->GetWidth() || FBackFocusBmp->GetHeight() != FBackBmp->GetHeight()))
    return "the tinted background of another size than the plain one";
  for (const auto& [pool, size] :
       {std::pair{FDrawRichList.get(), DrawPoolSize}, {FTempRichList.get(), MeasurePoolSize}}) {
    // A pool that has been freed is passed over.
    if (pool == nullptr) continue;
    if (pool->GetCount() > size) return "a rich-text pool beyond its size";
    for (int32_t i = 0; i < pool->GetCount(); ++i) {
      const auto* rich = static_cast<const TBaseRichEdit*>(pool->Get(i));
      if (rich == nullptr || !rich->GetSelfCreate() || rich->GetNew() || rich->GetGrid() != &Grid)
        return "a rich-text pool holding a renderer not its own";
    }
  }
  return {};
}

}  // namespace kelbox
