// The preview's page area: the grey desk, the page picture with its frame
// and shadow at the scroll offset, magnifier clicks and drag scrolling, and
// the keys that scroll.
#include <algorithm>

#include "platform/windows/Input.h"
#include "platform/printing/PageUnits.h"
#include "print/KelPreview.h"

namespace kelbox {

namespace {
// Goes through the vertical resolution, at 25.4 mm to the inch: at 96 pixels per inch, 297 mm
// gives 1122.5 and rounds to 1123.
Integer PaperMmToScreenY(double Mm) { return static_cast<Integer>(RoundHalfAway(ScreenPixelsPerInchY() * Mm / 25.4)); }
}  // namespace

// Until a size is set, the page is taken to be 210 by 297 mm (A4) at screen resolution.
TPagePaint::TPagePaint(TComponent* AOwner)
    : TCustomControl(AOwner), FViewWidth(MmToScreenPixelX(210.0)), FViewHeight(PaperMmToScreenY(297.0)) {
  SetTabStop(true);
}

void TPagePaint::SetPageNo(Integer Value) {
  FPageNo = Value;
  // While FShowing is set only the number is kept; no picture is made and no repaint is asked for.
  if (FShowing) return;
  // The picture is made now, so that the page is ready when the window
  // paints; painting then only copies it.
  if (FPreview) FPreview->PagePicture(FPageNo);
  Invalidate();
}

void TPagePaint::SetOffX(Integer Value) {
  if (Value == FOffx) return;
  FOffx = Value;
  Invalidate();
}

void TPagePaint::SetOffY(Integer Value) {
  if (Value == FOffy) return;
  FOffy = Value;
  Invalidate();
}

// The result is in client coordinates and goes negative as the page scrolls off to the left or
// top. With a client width of 1000 and a page 794 wide, x0 is (980 - 794) / 2 + 10 = 103.
TRect TPagePaint::PageRect() {
  const Integer w = GetClientWidth(), h = GetClientHeight();
  // Centred while it fits with 10 pixels to spare on each side.
  const Integer x0 = w - 20 > FViewWidth ? (w - 20 - FViewWidth) / 2 + 10 : 10;
  const Integer y0 = h - 20 > FViewHeight ? (h - 20 - FViewHeight) / 2 + 10 : 10;
  return TRect{x0 - FOffx, y0 - FOffy, x0 + FViewWidth - FOffx, y0 + FViewHeight - FOffy};
}

void TPagePaint::Paint() {
  if (!FCanPaint) return;
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(static_cast<TColor>(0x808080));
  c->FillRect(TRect{0, 0, GetClientWidth(), GetClientHeight()});
  const TRect page = PageRect();
  c->GetPen()->SetColor(clBlack);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  c->GetBrush()->SetColor(clWhite);
  // This white sheet stands in for the page when there is no picture to draw.
  c->Rectangle(page);
  if (TBitmap* picture = FPreview ? FPreview->PagePicture(FPageNo) : nullptr) c->Draw(page.Left, page.Top, picture);
  // The picture was drawn from the page's corner, over the frame, so the frame is drawn again,
  // with a clear brush that leaves the picture visible.
  c->GetBrush()->SetStyle(bsClear);
  c->Rectangle(page);
  // A one-pixel shadow below and on the right.
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBlack);
  c->FillRect(TRect{page.Left + 1, page.Bottom, page.Right + 1, page.Bottom + 1});
  c->FillRect(TRect{page.Right, page.Top + 1, page.Right + 1, page.Bottom + 1});
}

// A left click under a magnifier cursor swaps the cursor and changes the scale, and starts no
// drag. Under another cursor the left button drags, as the middle button does under any cursor.
void TPagePaint::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (CanFocus()) SetFocus();
  if (!FPreview) return;
  if (Button == mbLeft && GetCursor() == TfrmKelPreview::crZoomIn) {
    SetCursor(TfrmKelPreview::crZoomOut);
    FPreview->ScaleItemClick(FPreview->GetScaleItem(100));
  } else if (Button == mbLeft && GetCursor() == TfrmKelPreview::crZoomOut) {
    SetCursor(TfrmKelPreview::crZoomIn);
    FPreview->ScaleItemClick(FPreview->GetScaleItem(2));
  } else if (Button != mbRight) {
    FDown = true;
    FDownPoint = TPoint{X, Y};
    FDownPos = TPoint{FPreview->HScrollBar->GetPosition(), FPreview->VScrollBar->GetPosition()};
  }
}

void TPagePaint::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Positions are worked out from the point and scroll positions saved at the press, not from the
  // last move, so no error builds up. Pressed at Y 200 with the bar at 50, a move to Y 170 sets it
  // to 80.
  if (!FDown || !FPreview) return;
  // The page follows the mouse.
  FPreview->VScrollBar->SetPosition(FDownPos.Y + FDownPoint.Y - Y);
  FPreview->HScrollBar->SetPosition(FDownPos.X + FDownPoint.X - X);
}

void TPagePaint::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Releasing any button ends the drag.
  FDown = false;
}

bool TPagePaint::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  (void)Shift;
  (void)MousePos;
  if (FPreview && WheelDelta != 0) FPreview->PageWheel(WheelDelta);
  return true;
}

// The inherited handler runs first and takes Key by reference, so the switch acts on whatever
// value it leaves. With a small change of 5, an arrow key scrolls 15 and a page key 80.
void TPagePaint::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (!FPreview) return;
  TPreviewScrollBar* v = FPreview->VScrollBar;
  TPreviewScrollBar* h = FPreview->HScrollBar;
  const Integer vs = v->GetSmallChange(), hs = h->GetSmallChange();
  switch (Key) {
    case VK_PRIOR: v->SetPosition(v->GetPosition() - 16 * vs); break;
    case VK_NEXT: v->SetPosition(v->GetPosition() + 16 * vs); break;
    case VK_HOME: v->SetPosition(0); break;
    case VK_END: v->SetPosition(v->GetMax()); break;
    case VK_UP: v->SetPosition(v->GetPosition() - 3 * vs); break;
    case VK_DOWN: v->SetPosition(v->GetPosition() + 3 * vs); break;
    case VK_LEFT: h->SetPosition(h->GetPosition() - 3 * hs); break;
    case VK_RIGHT: h->SetPosition(h->GetPosition() + 3 * hs); break;
    default: return;
  }
  // Zero marks the key as used; keys not handled here returned above with their value intact.
  Key = 0;
}

// Without this answer a dialog would take the arrow keys to move the focus, and KeyDown would not
// see them.
void TPagePaint::WMGetDlgCode(TWMGetDlgCode& Message) { Message.SetResult(DLGC_WANTARROWS); }

}  // namespace kelbox
