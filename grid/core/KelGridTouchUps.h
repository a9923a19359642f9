// The corner touch-ups of a whole paint pass. Where two heavy lines meet, a
// cell's frame painter gives the pixel diagonally inside the corner the
// colour of the corner pixel. The line through the corner often belongs to
// a neighbour painted later in the same pass, so at that moment the corner
// still shows whatever lay there before (a stale picture, or nothing). A pass
// therefore keeps its touch-ups and makes them again when it ends, from the
// corners as the pass left them; one that a later cell painted over is left
// as that cell made it.
#pragma once

#include <vector>

#include "platform/graphics/Canvas.h"

namespace kelbox::paint {

class TTouchUpPass {
 public:
  // Collects the touch-ups made on Canvas until it goes; passes nest.
  explicit TTouchUpPass(TCanvas* Canvas);
  ~TTouchUpPass();
  TTouchUpPass(const TTouchUpPass&) = delete;
  TTouchUpPass& operator=(const TTouchUpPass&) = delete;

  // Gives Inside the colour of Corner now, and again when the pass on this
  // canvas ends, if there is one.
  static void TouchUp(TCanvas* Canvas, TPoint Corner, TPoint Inside);

 private:
  struct TEntry {
    TPoint Corner, Inside;
    TColor Written;
  };
  TCanvas* FCanvas;
  TTouchUpPass* FOuter;
  int FUncaught;
  std::vector<TEntry> FEntries;
};

}  // namespace kelbox::paint
