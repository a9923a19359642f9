// The corner touch-ups of a paint pass (see KelGridTouchUps.h).
#include "grid/core/KelGridTouchUps.h"

#include <exception>

#include "platform/graphics/GDI.h"

namespace kelbox::paint {

namespace {
thread_local TTouchUpPass* gPass = nullptr;

// One pixel of the picture; under a scaling mapping (a cell renderer's
// larger scale) the whole square that pixel grows into.
void PutPixel(TCanvas* Canvas, TPoint P, TColor Color) {
  HDC dc = Canvas->GetHandle();
  if (dc == nullptr || GetMapMode(dc) == MM_TEXT) {
    Canvas->SetPixel(P.X, P.Y, Color);
    return;
  }
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color));
  const TRect square{P.X, P.Y, P.X + 1, P.Y + 1};
  FillRect(dc, &square, brush);
  DeleteObject(brush);
}
}  // namespace

TTouchUpPass::TTouchUpPass(TCanvas* Canvas) : FCanvas(Canvas), FOuter(gPass), FUncaught(std::uncaught_exceptions()) {
  gPass = this;
}

TTouchUpPass::~TTouchUpPass() {
  gPass = FOuter;
  // A pass cut short by an exception leaves its picture as it is.
  if (std::uncaught_exceptions() > FUncaught || FCanvas == nullptr) return;
  for (const TEntry& e : FEntries) {
    if (FCanvas->GetPixel(e.Inside.X, e.Inside.Y) != e.Written) continue;
    PutPixel(FCanvas, e.Inside, FCanvas->GetPixel(e.Corner.X, e.Corner.Y));
  }
}

void TTouchUpPass::TouchUp(TCanvas* Canvas, TPoint Corner, TPoint Inside) {
  const TColor corner = Canvas->GetPixel(Corner.X, Corner.Y);
  TTouchUpPass* pass = gPass;
  while (pass != nullptr && pass->FCanvas != Canvas) pass = pass->FOuter;
  // Only a pixel the clipping let through counts as made.
  const bool kept = pass != nullptr && PtVisible(Canvas->GetHandle(), Inside.X, Inside.Y);
  // The pass makes the touch-up when it ends and leaves it out where a later
  // cell painted the pixel, which it tells by the pixel no longer holding
  // what was written now. The corner's colour now may be what lay there
  // before, and a later cell often paints that same colour (after a scroll
  // the stale picture is the same sheet moved by a line), which would pass
  // for no paint at all. So while the pass runs the pixel holds a colour a
  // shade off the corner's that the later line colours do not draw. A canvas that
  // gives no pixels back gets the corner's colour as it is.
  const bool probed = kept && static_cast<COLORREF>(corner) != CLR_INVALID;
  PutPixel(Canvas, Inside, probed ? static_cast<TColor>(corner ^ 0x010101) : corner);
  if (kept) pass->FEntries.push_back({Corner, Inside, Canvas->GetPixel(Inside.X, Inside.Y)});
}

}  // namespace kelbox::paint
