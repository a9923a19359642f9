// TRenderCaches: what the grid's painting keeps from one paint to the next:
// the bitmap text is measured on, the sort marks of the column titles, the
// bitmap OnDrawTitle paints the strips' background into, and the two pools
// of rich-text renderers (painting, measuring) that rich cells are drawn
// and measured with, lent out one use at a time.
//
// Invariant (CheckInvariants): the sort marks and the title background are
// made together and freed together; each pool holds at most its size, and
// only renderers the grid made for itself, bound to that grid and kept for
// reuse (a renderer made for one use never enters a pool).
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <string>

#include "grid/cellmodel/ObjList.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {

class TCustomKelGrid;

class KELBOX_API TRenderCaches {
 public:
  // The most renderers each pool keeps; a use beyond them gets a renderer
  // of its own.
  static constexpr Integer DrawPoolSize = 5, MeasurePoolSize = 3;

  std::unique_ptr<TBitmap>& MeasureBmp() { return FMeasureBmp; }
  std::unique_ptr<TBitmap>& SortUpBmp() { return FSortUpBmp; }
  std::unique_ptr<TBitmap>& SortDownBmp() { return FSortDownBmp; }
  std::unique_ptr<TBitmap>& TitleBack() { return FTitleBack; }
  std::unique_ptr<TObjList>& DrawRichList() { return FDrawRichList; }
  std::unique_ptr<TObjList>& TempRichList() { return FTempRichList; }

  // The first broken invariant, described, or empty when all hold. Grid:
  // the grid that owns the caches.
  std::string CheckInvariants(const TCustomKelGrid& Grid) const;

 private:
  std::unique_ptr<TBitmap> FMeasureBmp;
  std::unique_ptr<TBitmap> FSortUpBmp, FSortDownBmp, FTitleBack;
  std::unique_ptr<TObjList> FDrawRichList = std::make_unique<TObjList>(), FTempRichList = std::make_unique<TObjList>();
};

}  // namespace kelbox
