/*
 * Draws a 14 by 14 button and keeps its pressed look in one flag. A left press sets the flag, the
 * release clears it, and each asks for a repaint that picks the edge and the glyph's offset from
 * it. Both handlers then pass the event on to the base class.
 */
#include "designer/inspector/InspectorButton.h"

#include "platform/graphics/Colors.h"

namespace kelbox {

TInspectorButton::TInspectorButton(TComponent* AOwner, const String& GlyphName)
    : TCustomControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->LoadFromResourceName(GlyphName);
  SetBounds(0, 0, 14, 14);
  FControlStyle &= ~csSetCaption;
}

void TInspectorButton::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(r);
  DrawEdge(c->GetHandle(), &r, FPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const Integer gw = FGlyph->GetWidth(), gh = FGlyph->GetHeight();
  const Integer shift = FPressed ? 1 : 0;
  // DrawEdge leaves r whole without BF_ADJUST, so a glyph 8 wide on a face 14 wide lands at x = 3,
  // or 4 while pressed.
  const Integer x = (r.Width() - gw) / 2 + shift, y = (r.Height() - gh) / 2 + shift;
  // The glyph's key colour lets the face show through.
  c->BrushCopy(Bounds(x, y, gw, gh), FGlyph.get(), Bounds(0, 0, gw, gh), FGlyph->GetCanvas()->GetPixel(0, 0));
}

void TInspectorButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    FPressed = true;
    Invalidate();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TInspectorButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && FPressed) {
    FPressed = false;
    Invalidate();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

}  // namespace kelbox
