// The background picture of the grid: the bitmaps it is drawn from (plain
// and tinted for focused and selected cells) and the copy of its part under
// a cell, scrolling with the sheet or fixed to the window, tiled or not.
#include <algorithm>
#include <cmath>

#include <QImage>

#include "grid/cellmodel/CellDrawing.h"
#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

// The size of the bitmap a picture is drawn into: its own, or scaled down
// (keeping its shape) to the largest bitmap a picture may make, so that a
// picture declaring a huge size (a metafile) never asks for an unbounded
// allocation. 0 x 0 for a picture without area.
TSize BackBitmapSize(Integer Width, Integer Height) {
  if (Width <= 0 || Height <= 0) return TSize{0, 0};
  const double w = Width, h = Height;
  double scale = std::min({1.0, MaxGraphicSide / w, MaxGraphicSide / h});
  if (w * scale * h * scale > static_cast<double>(MaxGraphicPixels))
    scale = std::sqrt(static_cast<double>(MaxGraphicPixels) / (w * h));
  if (scale >= 1.0) return TSize{Width, Height};
  // A side that scales to a whole number stays whole despite the rounding
  // of the scale; the area is checked again after.
  const auto side = [scale](double v) { return std::clamp(static_cast<Integer>(v * scale + 1e-6), 1, MaxGraphicSide); };
  TSize size{side(w), side(h)};
  while (int64_t{size.cx} * size.cy > MaxGraphicPixels) (size.cx >= size.cy ? size.cx : size.cy) -= 1;
  return size;
}

// A tile narrower or lower than this is laid side by side into a block of
// whole copies of itself: it tiles to the same pixels, with a handful of
// draws per cell instead of one per tile (thousands for a picture of a few
// pixels).
constexpr Integer MinTileSide = 128;

void RepeatSmallTile(TBitmap& Bitmap) {
  const Integer w = Bitmap.GetWidth(), h = Bitmap.GetHeight();
  if (w <= 0 || h <= 0 || (w >= MinTileSide && h >= MinTileSide)) return;
  const Integer across = (MinTileSide + w - 1) / w, down = (MinTileSide + h - 1) / h;
  const QImage tile = Bitmap.GetImage().convertToFormat(QImage::Format_RGB32);
  QImage block(w * across, h * down, QImage::Format_RGB32);
  for (int y = 0; y < block.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(tile.constScanLine(y % h));
    auto* dst = reinterpret_cast<QRgb*>(block.scanLine(y));
    for (int x = 0; x < block.width(); ++x) dst[x] = src[x % w];
  }
  Bitmap.SetImage(block);
}

}  // namespace

TPicture* TCustomKelGrid::GetBackGround() {
  if (!FBackGround) {
    FBackGround = std::make_unique<TPicture>();
    FBackGround->SetOnChange([this](TObject* Sender) { BackGroundChange(Sender); });
  }
  return FBackGround.get();
}

void TCustomKelGrid::SetBackGround(TPicture* Value) { GetBackGround()->Assign(Value); }

void TCustomKelGrid::SetTileBackGround(Boolean Value) {
  if (Value == FTileBackGround) return;
  FTileBackGround = Value;
  BackGroundChange(this);
}

void TCustomKelGrid::SetLockBackGround(Boolean Value) {
  if (Value == FLockBackGround) return;
  FLockBackGround = Value;
  if (FCounters.UpdateCount() == 0) Invalidate();
}

void TCustomKelGrid::BackGroundChange(TObject*) {
  if (!FBackGround) return;
  FRenderCaches.MarkBackStale();
  // A grid not shown yet prepares its bitmaps when it first paints.
  if (FPhase.Creating()) return;
  const TGraphic* picture = FBackGround->GetGraphic();
  if (picture == nullptr || picture->GetEmpty()) {
    PrepareBackGround();
    if (FCounters.UpdateCount() == 0) Invalidate();
    return;
  }
  PrepareBackGround();
  if (FCounters.UpdateCount() == 0 && GetVisible()) {
    if (HandleAllocated()) SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
    Invalidate();
  }
}

void TCustomKelGrid::PrepareBackGround() {
  TGraphic* picture = FBackGround ? FBackGround->GetGraphic() : nullptr;
  const TSize size = picture == nullptr || picture->GetEmpty()
                         ? TSize{0, 0}
                         : BackBitmapSize(picture->GetWidth(), picture->GetHeight());
  // A picture that cannot be drawn leaves the cells their colours.
  FRenderCaches.DrawBack(picture, size, FTileBackGround ? RepeatSmallTile : nullptr);
  TintBackGround();
}

void TCustomKelGrid::TintBackGround() {
  FRenderCaches.TintBack([this](TBitmap* Bitmap) { AlphaBlendColor(Bitmap); });
}

TGraphic* TCustomKelGrid::BackGroundGraphic() {
  if (!FBackGround || FBackGround->GetGraphic() == nullptr) return nullptr;
  if (FRenderCaches.BackStale()) PrepareBackGround();
  return FRenderCaches.BackBitmap(false).GetEmpty() ? nullptr : FBackGround->GetGraphic();
}

void TCustomKelGrid::CopyBackGround(TCanvas* Canvas, const TRect& CellRect, const TRect& DestRect, Boolean Focused) {
  if (Canvas == nullptr) return;
  if (FRenderCaches.BackStale()) PrepareBackGround();
  if (FRenderCaches.BackBitmap(Focused).GetEmpty()) {
    Canvas->FillRect(DestRect);
    return;
  }
  // Scrolling with the sheet, the picture starts at cell (0, 0); fixed to
  // the window, it starts below and right of the header strips.
  TPoint origin{FTitleWidth, FTitleHeight};
  if (FGridType == gtInvoice || !FLockBackGround) {
    const TRect first = GetCellRect(0, 0);
    origin = TPoint{first.Left, first.Top};
  }
  const TRect source{CellRect.Left - origin.X, CellRect.Top - origin.Y, CellRect.Right - origin.X,
                     CellRect.Bottom - origin.Y};
  FRenderCaches.PaintBack(Focused, FTileBackGround, Canvas, source, DestRect);
}

}  // namespace kelbox

namespace kelbox {

Boolean TCustomKelGrid::PaintTitleBackground(TControl* Control, TCanvas* Canvas, const TRect& Rect) {
  TBitmap* back = FRenderCaches.TitleBack().get();
  if (!FOnDrawTitle || back == nullptr || Canvas == nullptr || Rect.IsEmpty()) return false;
  // The handler paints in the grid's coordinates: a strip's rectangle moves
  // by the strip's place in the grid.
  TPoint origin{0, 0};
  for (TControl* c = Control; c != nullptr && c != this; c = c->GetParent()) {
    origin.X = SaturatedSum(origin.X, c->GetLeft());
    origin.Y = SaturatedSum(origin.Y, c->GetTop());
  }
  const TRect inGrid{SaturatedSum(Rect.Left, origin.X), SaturatedSum(Rect.Top, origin.Y),
                     SaturatedSum(Rect.Right, origin.X), SaturatedSum(Rect.Bottom, origin.Y)};
  back->SetSize(std::max<Integer>(GetWidth(), 1), std::max<Integer>(GetHeight(), 1));
  FOnDrawTitle(this, back->GetCanvas(), inGrid);
  Canvas->CopyRect(Rect, back->GetCanvas(), inGrid);
  return true;
}

}  // namespace kelbox
