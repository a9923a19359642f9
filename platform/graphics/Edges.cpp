// Three-dimensional edges and the classic frame controls (check boxes,
// radio buttons, push buttons, scroll arrows), in the fixed system colours.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/GdiInternal.h"

namespace kelbox {
using namespace gdi;

namespace {
// Edges are worked out in 64 bits: a ring of a rectangle at the end of the
// int range reaches one step beyond it.
void Fill(HDC hdc, int64_t l, int64_t t, int64_t r, int64_t b, COLORREF c) {
  // Empty and inverted spans end here before a brush is made. DrawFrameControl relies on this when
  // the inside of a flat box vanishes: a side of 2 leaves an inner span from 1 to 1.
  if (r <= l || b <= t) return;
  HBRUSH br = CreateSolidBrush(c);
  // The bounds are narrowed only after the emptiness test, so that test sees the true 64-bit
  // values.
  TRect rc{SaturateInt32(l), SaturateInt32(t), SaturateInt32(r), SaturateInt32(b)};
  FillRect(hdc, &rc, br);
  DeleteObject(br);
}
// One ring of an edge: top-left in one colour, bottom-right in the other.
void Ring(HDC hdc, TRect& r, COLORREF tl, COLORREF br, UINT flags) {
  const int64_t l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  // The order settles the shared corners. Bottom and right are painted last, so the bottom-left
  // and top-right pixels end up in br: on a 10 by 10 rectangle, pixel (9,0) is painted tl by the
  // top strip and then br by the right one.
  if (flags & BF_TOP) Fill(hdc, l, t, rt, t + 1, tl);
  if (flags & BF_LEFT) Fill(hdc, l, t, l + 1, b, tl);
  if (flags & BF_BOTTOM) Fill(hdc, l, b - 1, rt, b, br);
  if (flags & BF_RIGHT) Fill(hdc, rt - 1, t, rt, b, br);
  // Only the sides that were drawn move inwards, so the next ring or the middle fill starts right
  // behind them, while an undrawn side stays open to the edge of the rectangle.
  if (flags & BF_TOP) r.Top = SaturateInt32(t + 1);
  if (flags & BF_LEFT) r.Left = SaturateInt32(l + 1);
  if (flags & BF_BOTTOM) r.Bottom = SaturateInt32(b - 1);
  if (flags & BF_RIGHT) r.Right = SaturateInt32(rt - 1);
}
}  // namespace

// Paints from the outside in on a copy of the rectangle: outer ring, inner ring, then the middle.
// Each Ring call shrinks the copy, so the order of the steps decides where each one lands.
BOOL DrawEdge(HDC hdc, TRect* rect, UINT edge, UINT flags) {
  if (!FindDC(hdc) || !rect) return false;
  TRect r = *rect;
  // An empty rectangle counts as success, and the caller's rectangle keeps its values even with
  // BF_ADJUST.
  if (r.IsEmpty()) return true;
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  const bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  // outer ring
  if (edge & BDR_OUTER) {
    COLORREF tl, br;
    // Mono is tested before flat and so wins when both are set. BF_SOFT matters only for raised
    // edges, where it swaps the two light colours between the outer and the inner ring.
    if (mono) tl = br = GetSysColor(COLOR_WINDOWFRAME);
    else if (flat) tl = br = shadow;
    else if (edge & BDR_RAISEDOUTER) { tl = (flags & BF_SOFT) ? hilight : light; br = dark; }
    else { tl = shadow; br = hilight; }
    Ring(hdc, r, tl, br, flags);
  }
  if (edge & BDR_INNER) {
    COLORREF tl, br;
    if (mono || flat) tl = br = GetSysColor(COLOR_BTNFACE);
    else if (edge & BDR_RAISEDINNER) { tl = (flags & BF_SOFT) ? light : hilight; br = shadow; }
    else { tl = dark; br = light; }
    // With both rings and all four sides, 0,0,20,20 is down to 1,1,19,19 here and leaves 2,2,18,18
    // for the middle.
    Ring(hdc, r, tl, br, flags);
  }
  if (flags & BF_MIDDLE) Fill(hdc, r.Left, r.Top, r.Right, r.Bottom, GetSysColor(mono ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return true;
}

// Picks the drawing by type and then by the bits of state. The caller's rectangle is written back
// only for a push button with DFCS_ADJUSTRECT.
BOOL DrawFrameControl(HDC hdc, TRect* rect, UINT type, UINT state) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return false;
  if (rect->IsEmpty()) return true;
  // The control is handed to the recorder as one call, with the caller's rectangle, before any of
  // its parts are drawn.
  if (Recorder* rec = Rec(dc)) rec->Private(2, *rect, type, state);
  // Lives until the function returns, so it spans every drawing call below, the nested DrawEdge
  // calls included.
  MuteRecorder whole(dc);
  TRect r = *rect;
  const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT),
                 window = GetSysColor(COLOR_WINDOW), gray = GetSysColor(COLOR_GRAYTEXT);
  const bool inactive = state & DFCS_INACTIVE, pushed = state & DFCS_PUSHED;
  const COLORREF ink = inactive ? gray : text;
  switch (type) {
    case DFC_BUTTON: {
      if (state & DFCS_BUTTONPUSH) {
        TRect e = r;
        // BF_ADJUST leaves the area inside the edge in e, which is what DFCS_ADJUSTRECT reports to
        // the caller.
        DrawEdge(hdc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
        if (state & DFCS_ADJUSTRECT) *rect = e;
        return true;
      }
      // check boxes and radio buttons: a square of the smaller side, centred
      const int side = std::min(r.Width(), r.Height());
      // In a 20 by 13 rectangle the side is 13 and the box starts 3 pixels in from the left. An
      // odd pixel left over falls on the right or at the bottom.
      const int l = r.Left + (r.Width() - side) / 2, t = r.Top + (r.Height() - side) / 2;
      const bool radio = state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK);
      // A checked three-state box is the grayed one: a grey tick in a
      // button-face well.
      const bool grayed = !radio && (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
      const COLORREF well = (pushed || inactive || grayed) ? face : window;
      const COLORREF mark = grayed ? gray : ink;
      if (radio && (state & DFCS_BUTTONRADIOMASK)) {
        // The mask of a radio image: black where the button is, white
        // around it, so the corners stay transparent.
        QPainter* p = Painter(dc);
        if (!p) return false;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        const QRect q = ToDeviceRect(dc, l, t, l + side, t + side);
        p->fillRect(q, Qt::white);
        p->setPen(Qt::black);
        p->setBrush(Qt::black);
        // Qt's one-pixel pen reaches one pixel past the right and bottom of the given rectangle,
        // so it is made one smaller to stay within q.
        p->drawEllipse(q.adjusted(0, 0, -1, -1));
        p->restore();
      } else if (radio) {
        QPainter* p = Painter(dc);
        if (!p) return false;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        const QRect q = ToDeviceRect(dc, l, t, l + side, t + side);
        // Enlarged, the outline is a scaled pixel wide and the dot grows
        // with the circle.
        const double scale = EnlargesStrokes(dc) ? std::abs(ScaleX(dc)) : 1.0;
        // Never thinner than one pixel: a scale of 2.5 gives 3.
        const int outline = std::max(1, static_cast<int>(std::lround(scale)));
        QPen rim(ToQColor(GetSysColor(COLOR_BTNSHADOW)), outline);
        rim.setJoinStyle(Qt::MiterJoin);
        p->setPen(rim);
        p->setBrush(ToQColor(well));
        // The inset keeps the whole stroke within q. For an outline of 1 the offsets are 0 and -1,
        // as for the mask above, so the two shapes match; for 3 they are 1 and -2.
        p->drawEllipse(
            QRectF(q).adjusted(outline / 2.0 - 0.5, outline / 2.0 - 0.5, -outline / 2.0 - 0.5, -outline / 2.0 - 0.5));
        if (state & DFCS_CHECKED) {
          // The third is taken in whole units before scaling: a side of 13 gives a dot of 4, or 8
          // at double scale. The lower limit of 2 keeps the dot visible in tiny buttons.
          const int d = std::max(2, static_cast<int>(std::lround(side / 3 * scale)));
          p->setPen(Qt::NoPen);
          p->setBrush(ToQColor(ink));
          p->drawEllipse(QRect(q.center().x() - d / 2, q.center().y() - d / 2, d, d));
        }
        p->restore();
      } else {
        TRect e{l, t, l + side, t + side};
        if (state & DFCS_FLAT) {
          Fill(hdc, e.Left, e.Top, e.Right, e.Bottom, GetSysColor(COLOR_BTNSHADOW));
          // The first fill covers the whole box, so what this one leaves uncovered is the
          // one-pixel border.
          Fill(hdc, int64_t(e.Left) + 1, int64_t(e.Top) + 1, int64_t(e.Right) - 1, int64_t(e.Bottom) - 1, well);
          e = TRect{SaturateInt32(int64_t(e.Left) + 1), SaturateInt32(int64_t(e.Top) + 1),
                    SaturateInt32(int64_t(e.Right) - 1), SaturateInt32(int64_t(e.Bottom) - 1)};
        } else {
          // BF_MIDDLE is left out because it would fill with the button face, while the well may
          // need the window colour.
          DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
          Fill(hdc, e.Left, e.Top, e.Right, e.Bottom, well);
        }
        if (state & DFCS_CHECKED) {
          // a tick of three-pixel strokes
          const int64_t l0 = e.Left, t0 = e.Top, w = e.Width(), h = e.Height();
          auto at = [](int64_t v) { return SaturateInt32(v); };
          HPEN pen = CreatePen(PS_SOLID, 1, mark);
          HGDIOBJ old = SelectObject(hdc, pen);
          // Each pass draws the same two strokes one row lower, which gives the thickness. In a
          // 13-pixel sunken box the inside is 9 wide, so relative to it the first pass runs from
          // (1,3) to (3,5) and on to (8,0).
          for (int k = 0; k < 3; ++k) {
            MoveToEx(hdc, at(l0 + w / 5), at(t0 + h / 2 - 1 + k), nullptr);
            LineTo(hdc, at(l0 + w * 2 / 5), at(t0 + h * 7 / 10 - 1 + k));
            LineTo(hdc, at(l0 + w * 4 / 5 + 1), at(t0 + h * 3 / 10 - 2 + k));
          }
          // The pen has to leave the device context before it can be deleted.
          SelectObject(hdc, old);
          DeleteObject(pen);
        }
      }
      return true;
    }
    case DFC_SCROLL: {
      TRect e = r;
      if (state & DFCS_FLAT) {
        Fill(hdc, e.Left, e.Top, e.Right, e.Bottom, face);
      } else {
        DrawEdge(hdc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
      }
      // The low byte holds the arrow kind; the pushed, inactive and flat bits lie above it. A kind
      // not named in the switch below gets the down arrow.
      const UINT dir = state & 0xFF;
      // Measured on what the edge left over. The minimum of 2 keeps h at 1 or more, so the
      // triangle never collapses to a line.
      const int64_t side = std::max(2, std::min(e.Width(), e.Height()) / 2);
      // A pushed button moves its arrow one unit right and down, along with the sunken look.
      const int64_t cx = e.Left + int64_t(e.Width()) / 2 + (pushed ? 1 : 0),
                    cy = e.Top + int64_t(e.Height()) / 2 + (pushed ? 1 : 0);
      const int64_t h = side / 2;
      struct Corner {
        int64_t x, y;
      };
      std::array<Corner, 3> tri;
      switch (dir) {
        // For a 16 by 16 raised button at the origin, h is 3 and the centre (8,8), which gives the
        // corners (5,9), (11,9) and (8,6).
        case DFCS_SCROLLUP: tri = {{{cx - h, cy + h / 2}, {cx + h, cy + h / 2}, {cx, cy - h / 2 - 1}}}; break;
        case DFCS_SCROLLLEFT: tri = {{{cx + h / 2, cy - h}, {cx + h / 2, cy + h}, {cx - h / 2 - 1, cy}}}; break;
        case DFCS_SCROLLRIGHT: tri = {{{cx - h / 2, cy - h}, {cx - h / 2, cy + h}, {cx + h / 2 + 1, cy}}}; break;
        default: tri = {{{cx - h, cy - h / 2}, {cx + h, cy - h / 2}, {cx, cy + h / 2 + 1}}}; break;
      }
      QPainter* p = Painter(dc);
      if (!p) return false;
      p->save();
      p->setPen(ToQColor(ink));
      p->setBrush(ToQColor(ink));
      QPolygon dev;
      // The painter is used in device coordinates here, so each corner is converted by itself.
      for (const Corner& q : tri) dev << ToDevice(dc, q.x, q.y);
      p->drawPolygon(dev);
      p->restore();
      return true;
    }
    case DFC_CAPTION:
    case DFC_MENU: {
      TRect e = r;
      DrawEdge(hdc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
      return true;
    }
    default: return false;
  }
}

}  // namespace kelbox
