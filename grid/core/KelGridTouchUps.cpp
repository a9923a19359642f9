// The corner touch-ups of a paint pass (see KelGridTouchUps.h).
#include "grid/core/KelGridTouchUps.h"

#include <exception>

namespace kelbox::paint {

namespace {
thread_local TTouchUpPass* gPass = nullptr;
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
    FCanvas->SetPixel(e.Inside.X, e.Inside.Y, FCanvas->GetPixel(e.Corner.X, e.Corner.Y));
  }
}

void TTouchUpPass::TouchUp(TCanvas* Canvas, TPoint Corner, TPoint Inside) {
  Canvas->SetPixel(Inside.X, Inside.Y, Canvas->GetPixel(Corner.X, Corner.Y));
  TTouchUpPass* pass = gPass;
  while (pass != nullptr && pass->FCanvas != Canvas) pass = pass->FOuter;
  // Only a pixel the clipping let through counts as made.
  if (pass == nullptr || !PtVisible(Canvas->GetHandle(), Inside.X, Inside.Y)) return;
  pass->FEntries.push_back({Corner, Inside, Canvas->GetPixel(Inside.X, Inside.Y)});
}

}  // namespace kelbox::paint
