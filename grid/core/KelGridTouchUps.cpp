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
  PutPixel(Canvas, Inside, Canvas->GetPixel(Corner.X, Corner.Y));
  TTouchUpPass* pass = gPass;
  while (pass != nullptr && pass->FCanvas != Canvas) pass = pass->FOuter;
  // Only a pixel the clipping let through counts as made.
  if (pass == nullptr || !PtVisible(Canvas->GetHandle(), Inside.X, Inside.Y)) return;
  pass->FEntries.push_back({Corner, Inside, Canvas->GetPixel(Inside.X, Inside.Y)});
}

}  // namespace kelbox::paint
