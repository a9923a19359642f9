// TRenderCaches: what the grid's painting keeps from one paint to the next:
// the bitmap text is measured on, the sort marks of the column titles, the
// bitmap OnDrawTitle paints the strips' background into, and the two pools
// of rich-text renderers (painting, measuring) that rich cells are drawn
// and measured with, lent out one use at a time; the background picture as
// drawn, plain and tinted towards the focus colour; the two scroll
// pictures; and the attribute records OnGetCellData fills.
//
// Invariant (CheckInvariants): the sort marks and the title background are
// made together and freed together; each pool holds at most its size, and
// only renderers the grid made for itself, bound to that grid and kept for
// reuse (a renderer made for one use never enters a pool); the tinted
// background is empty or as large as the plain one.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>
#include <string>

#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/ObjList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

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

  // --- the background picture as drawn: at its own size (scaled down to
  // the bitmap limits when larger; a small tile repeated into a block of
  // whole copies when tiled) and its 24-bit copy tinted towards the focus
  // colour; both empty without a drawable picture. Stale: the picture
  // changed since it was drawn.
  Boolean BackStale() const { return FBackStale; }
  void MarkBackStale() { FBackStale = true; }
  // Draws Picture (nil for none) at Size over white (a transparent part
  // shows white, as an empty cell does), Repeat (nil when untiled) making
  // it whole copies of a small tile; a picture that cannot be drawn leaves
  // it empty. No longer stale; the tinted copy is made anew by TintBack.
  void DrawBack(TGraphic* Picture, TSize Size, void (*Repeat)(TBitmap&));
  // The tinted copy made anew from the plain bitmap, Tint applied to its
  // 24-bit pixels (not for an empty one).
  void TintBack(const std::function<void(TBitmap*)>& Tint);
  // The plain (Focused false) or the tinted bitmap.
  const TBitmap& BackBitmap(bool Focused) const { return Focused ? *FBackFocusBmp : *FBackBmp; }
  // Paints Source of that bitmap (tiled as Tile says) into Dest of Canvas.
  void PaintBack(bool Focused, bool Tile, TCanvas* Canvas, const TRect& Source, const TRect& Dest) const;

  // --- the scroll pictures (bitmaps only): Changed16 and Changed18 are
  // told of a change of each until Unhook.
  void HookScrollPictures(TNotifyEvent Changed16, TNotifyEvent Changed18);
  void UnhookScrollPictures();
  TPicture* Scroll16() const { return FScroll16Bitmap.get(); }
  TPicture* Scroll18() const { return FScroll18Bitmap.get(); }

  // --- the attribute records OnGetCellData fills: CellData for the paint
  // (refilled for each cell painted and read by its renderers), CellDataGet
  // for a query of a cell's overrides, TempCellData for a query made while
  // the paint's record is in use. Each is the same record for the grid's
  // life (a handler may keep the one it is given) until ReleaseCellData,
  // after which each is nil.
  TCellData* CellData() const { return FCellData.get(); }
  TCellData* CellDataGet() const { return FCellDataGet.get(); }
  TCellData* TempCellData() const { return FTempCellData.get(); }
  void ReleaseCellData();

  // The first broken invariant, described, or empty when all hold. Grid:
  // the grid that owns the caches.
  std::string CheckInvariants(const TCustomKelGrid& Grid) const;

 private:
  std::unique_ptr<TBitmap> FMeasureBmp;
  std::unique_ptr<TBitmap> FSortUpBmp, FSortDownBmp, FTitleBack;
  std::unique_ptr<TObjList> FDrawRichList = std::make_unique<TObjList>(), FTempRichList = std::make_unique<TObjList>();
  std::unique_ptr<TBitmap> FBackBmp = std::make_unique<TBitmap>();
  std::unique_ptr<TBitmap> FBackFocusBmp = std::make_unique<TBitmap>();
  Boolean FBackStale = false;
  std::unique_ptr<TPicture> FScroll16Bitmap = std::make_unique<TPicture>(),
                            FScroll18Bitmap = std::make_unique<TPicture>();
  std::unique_ptr<TCellData> FCellDataGet = std::make_unique<TCellData>(), FCellData = std::make_unique<TCellData>(),
                             FTempCellData = std::make_unique<TCellData>();
};

}  // namespace kelbox
