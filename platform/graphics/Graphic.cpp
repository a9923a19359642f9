/*
 * Bounds picture sizes and supplies the behaviour that picture kinds inherit. Raster sizes over
 * the limits are refused with an exception, while sizes that may shrink are scaled to fit. File
 * loading and saving open the file here and hand a stream to the derived class's virtual stream
 * methods. Property changes funnel through Changed, which marks the graphic modified before
 * notifying its owner.
 */
#include "platform/graphics/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

void CheckGraphicSize(int64_t Width, int64_t Height, const String& What) {
  if (Width <= 0 || Height <= 0)
    throw EInvalidGraphic(What + u": invalid image size (" + Utf8ToString(std::to_string(Width)) + u" x " +
                          Utf8ToString(std::to_string(Height)) + u")");
  // The sides are tested first, so the product is only formed from values up to 32,767 and cannot
  // overflow.
  if (Width > MaxGraphicSide || Height > MaxGraphicSide || Width * Height > MaxGraphicPixels)
    throw EInvalidGraphic(What + u": image too large (" + Utf8ToString(std::to_string(Width)) + u" x " +
                          Utf8ToString(std::to_string(Height)) + u" pixels)");
}

TSize FitGraphicSize(int64_t Width, int64_t Height) {
  int64_t w = std::max<int64_t>(Width, 1), h = std::max<int64_t>(Height, 1);
  // Scaling both sides by f scales the area by f squared, hence the root. 20000 x 10000 gives f of
  // about 0.5793 and 11585 x 5793, still over the pixel limit; the loop below trims it to 11584 x
  // 5793.
  const double f = std::min({1.0, double(MaxGraphicSide) / double(w), double(MaxGraphicSide) / double(h),
                             std::sqrt(double(MaxGraphicPixels) / (double(w) * double(h)))});
  if (f < 1.0) {
    w = std::max<int64_t>(1, std::llround(double(w) * f));
    h = std::max<int64_t>(1, std::llround(double(h) * f));
  }
  // Rounding may leave a pixel row too many.
  w = std::min<int64_t>(w, MaxGraphicSide);
  h = std::min<int64_t>(h, MaxGraphicSide);
  while (w * h > MaxGraphicPixels) (w > h ? w : h) -= 1;
  return TSize{static_cast<Integer>(w), static_cast<Integer>(h)};
}

TSize FitStoredSize(int64_t Width, int64_t Height) {
  const int64_t w = std::max<int64_t>(Width, 0), h = std::max<int64_t>(Height, 0);
  // An empty side must stay 0, but FitGraphicSize would raise it to 1.
  if (w == 0 || h == 0)
    return TSize{static_cast<Integer>(std::min<int64_t>(w, MaxGraphicSide)),
                 static_cast<Integer>(std::min<int64_t>(h, MaxGraphicSide))};
  return FitGraphicSize(w, h);
}

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed(this);
}

void TGraphic::SetModified(bool Value) {
  // Setting true fires OnChange even when already modified; clearing is silent.
  if (Value)
    Changed(this);
  else
    FModified = false;
}

void TGraphic::Changed(TObject*) {
  FModified = true;
  if (FOnChange) FOnChange(this);
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                        const String& Msg) {
  if (FOnProgress) FOnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

void TGraphic::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, static_cast<uint16_t>(fmOpenRead | fmShareDenyWrite));
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const String& FileName) {
  AtomicSaveToFile(FileName, [this](TStream& stream) { SaveToStream(&stream); });
}

void TGraphic::LoadFromClipboardFormat(Word, uintptr_t, HPALETTE) {
  throw EInvalidGraphic(u"Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(Word&, uintptr_t&, HPALETTE&) {
  throw EInvalidGraphic(u"Unsupported clipboard format");
}

void TSharedImage::Release() {
  if (--FRefCount <= 0) {
    // Must precede the delete: a base destructor could no longer reach the derived override.
    FreeHandle();
    delete this;
  }
}

}  // namespace kelbox
