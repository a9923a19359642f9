/*
 * Finds page pictures through a map and keeps their order of use in a list; each entry holds its
 * place in that list, so a hit moves to the front without a search.
 */
#include "print/PreviewPageCache.h"

#include <cmath>

namespace kelbox {

TPreviewPageCache::TKey TPreviewPageCache::Key(Integer Page, double Scale, Integer Zoom) {
  // A scale of 1.25 gives 12500, so rounding noise in a double does not miss a held picture.
  return TKey{Page, std::llround(Scale * 10000.0), Zoom};
}

TBitmap* TPreviewPageCache::Get(const TKey& Key, const std::function<std::unique_ptr<TBitmap>()>& Draw) {
  if (auto it = FEntries.find(Key); it != FEntries.end()) {
    ++FHits;
    FUse.splice(FUse.begin(), FUse, it->second.Use);
    return it->second.Picture.get();
  }
  std::unique_ptr<TBitmap> picture = Draw();
  ++FDraws;
  if (!picture) return nullptr;
  TEntry e;
  e.Bytes = static_cast<size_t>(std::max(0, picture->GetWidth())) *
            static_cast<size_t>(std::max(0, picture->GetHeight())) * 4;
  e.Picture = std::move(picture);
  FUse.push_front(Key);
  e.Use = FUse.begin();
  FBytes += e.Bytes;
  // Taken before e is moved from; Trim spares the front entry, so the pointer stays good.
  TBitmap* result = e.Picture.get();
  FEntries.emplace(Key, std::move(e));
  Trim();
  return result;
}

void TPreviewPageCache::Trim() {
  // The newest picture stays even when it alone is over the budget: it is
  // the one on the screen.
  while (FBytes > FBudget && FUse.size() > 1) {
    auto it = FEntries.find(FUse.back());
    FBytes -= it->second.Bytes;
    FEntries.erase(it);
    FUse.pop_back();
  }
}

void TPreviewPageCache::Clear() {
  FEntries.clear();
  FUse.clear();
  FBytes = 0;
}

}  // namespace kelbox
