/*
 * Keeps a position between 0 and a maximum and paints it as a highlighted share of the client
 * width. SetProgress scales a count to that range and hands it to SetPosition, which repaints only
 * on a change. Paint divides by the maximum, so SetMax holds it at 1 or more.
 */
#include "designer/DesignProgressBar.h"

#include <algorithm>

#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"

namespace kelbox {

TDesignProgressBar::TDesignProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  SetVisible(false);
}

void TDesignProgressBar::SetMax(Integer Value) {
  FMax = std::max<Integer>(1, Value);
  // A lowered maximum pulls the position down with it, or Paint would fill past the right edge.
  FPosition = std::min(FPosition, FMax);
  Invalidate();
}

void TDesignProgressBar::SetPosition(Integer Value) {
  const Integer p = std::clamp<Integer>(Value, 0, FMax);
  if (p == FPosition) return;
  FPosition = p;
  Invalidate();
}

void TDesignProgressBar::SetProgress(Integer Count, Integer Pos) {
  if (Count < 1) return;
  // In 64 bits: a count near the integer limit times the maximum must not
  // wrap.
  SetPosition(static_cast<Integer>(int64_t{std::clamp<Integer>(Pos, 0, Count)} * FMax / Count));
}

void TDesignProgressBar::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(r);
  const Integer filled = static_cast<Integer>(int64_t{r.Width()} * FPosition / FMax);
  c->GetBrush()->SetColor(clHighlight);
  c->FillRect(TRect{r.Left, r.Top, r.Left + filled, r.Bottom});
}

}  // namespace kelbox
