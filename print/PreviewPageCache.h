// The preview's page pictures, kept by (page, display scale, print zoom) so
// that scrolling, repainting and turning back to a page never draw it
// again. The pictures held are bounded by a byte budget: the page used
// longest ago goes first. Whoever changes what a page shows (another
// report, new paper or margins, a new pagination) clears the cache.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "platform/graphics/Bitmap.h"

namespace kelbox {

class KELBOX_API TPreviewPageCache {
 public:
  // Display scales closer than a ten-thousandth are the same key.
  struct TKey {
    Integer Page = 0;
    int64_t Scale = 0;
    Integer Zoom = 0;
    friend bool operator<(const TKey& A, const TKey& B) {
      return std::tie(A.Page, A.Scale, A.Zoom) < std::tie(B.Page, B.Scale, B.Zoom);
    }
  };
  static TKey Key(Integer Page, double Scale, Integer Zoom);

  // Budget in bytes of pixels (32 bits each); at least one page is always
  // kept, whatever its size.
  explicit TPreviewPageCache(size_t Budget = size_t{192} << 20) : FBudget(Budget) {}
  TPreviewPageCache(const TPreviewPageCache&) = delete;
  TPreviewPageCache& operator=(const TPreviewPageCache&) = delete;

  // The picture for Key: the one held, or the one Draw makes, which is
  // then held. Draw may answer null (nothing to show), which is not held.
  // The picture stays valid until the next Get or Clear.
  TBitmap* Get(const TKey& Key, const std::function<std::unique_ptr<TBitmap>()>& Draw);
  // Whether a picture for Key is held.
  bool Contains(const TKey& Key) const { return FEntries.count(Key) != 0; }
  void Clear();

  size_t GetCount() const { return FEntries.size(); }
  size_t GetBytes() const { return FBytes; }
  // Pictures answered from the cache, and pictures drawn, since the cache
  // was made.
  uint64_t GetHits() const { return FHits; }
  uint64_t GetDraws() const { return FDraws; }

 private:
  struct TEntry {
    std::unique_ptr<TBitmap> Picture;
    size_t Bytes = 0;
    std::list<TKey>::iterator Use;
  };
  void Trim();
  // Invariant: FUse holds each key of FEntries once, most recently used
  // first, and FBytes is the sum of the entries' Bytes.
  std::map<TKey, TEntry> FEntries;
  std::list<TKey> FUse;
  size_t FBytes = 0;
  size_t FBudget;
  uint64_t FHits = 0, FDraws = 0;
};

}  // namespace kelbox
