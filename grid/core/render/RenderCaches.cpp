// The painting caches' invariant.
#include "grid/core/render/RenderCaches.h"

#include "grid/core/KelGridRich.h"

namespace kelbox {

std::string TRenderCaches::CheckInvariants(const TCustomKelGrid& Grid) const {
  if (!FSortUpBmp != !FSortDownBmp || !FSortUpBmp != !FTitleBack) return "the title bitmaps made or freed apart";
  for (const auto& [pool, size] :
       {std::pair{FDrawRichList.get(), DrawPoolSize}, {FTempRichList.get(), MeasurePoolSize}}) {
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
