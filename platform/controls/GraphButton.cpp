// The bitmap button and its drawing routines.
#include "platform/controls/GraphButton.h"

#include <QImage>
#include <algorithm>

#include "platform/controls/Menus.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Pen.h"

namespace kelbox {

namespace {

// Every routine here takes a null bitmap or one without pixels as "no picture", so callers need no
// check of their own.
bool BitmapEmpty(const TBitmap* B) { return !B || B->GetWidth() < 1 || B->GetHeight() < 1; }

// ColorToRGB turns a system colour such as clBtnFace into a real one first. The parts are then
// moved one by one, because a COLORREF keeps red in its low byte and a QRgb keeps blue there:
// 0x0000FF becomes qRgb(255, 0, 0).
QRgb QtRgb(TColor C) {
  const COLORREF v = ColorToRGB(C);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

}  // namespace

namespace graphbtn {

// The core of the three routines: the source part of the bitmap copied out
// and drawn stretched, masked by the transparent colour. Copying the part
// first keeps the mask to the pixels actually drawn.
void StretchBitmapRectTransparent(TCanvas* Canvas, Integer X, Integer Y, Integer W, Integer H, const TRect& Rect,
                                  TBitmap* Bitmap, TColor TransColor) {
  if (!Canvas || BitmapEmpty(Bitmap)) return;
  // A missing size is filled from the whole bitmap, not from Rect, so a 10-pixel part of a
  // 40-pixel bitmap drawn with W = 0 comes out 40 wide.
  if (W < 1) W = Bitmap->GetWidth();
  if (H < 1) H = Bitmap->GetHeight();
  TRect src = Rect;
  if (src.Width() < 1 || src.Height() < 1) src = TRect{0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()};
  // Only pixels the bitmap has are drawn: a part reaching past its edge is
  // cut there instead of bringing in black.
  const TRect inside{std::max(src.Left, 0), std::max(src.Top, 0), std::min(src.Right, Bitmap->GetWidth()),
                     std::min(src.Bottom, Bitmap->GetHeight())};
  if (inside.Width() < 1 || inside.Height() < 1) return;
  if (inside != src) {
    // The destination shrinks in proportion, so the scale stays as asked.
    const double sx = double(W) / src.Width(), sy = double(H) / src.Height();
    // For a Rect from -5 to 15 on a bitmap 20 wide, drawn with W = 40, sx is 2: the 5 missing
    // columns move X right by 10 and the 15 real ones give W = 30.
    X += static_cast<Integer>((inside.Left - src.Left) * sx);
    Y += static_cast<Integer>((inside.Top - src.Top) * sy);
    // The cast drops fractions, so 3 columns at a scale of 0.25 would give 0. The lower limit of 1
    // keeps such a thin part visible.
    W = std::max<Integer>(1, static_cast<Integer>(inside.Width() * sx));
    H = std::max<Integer>(1, static_cast<Integer>(inside.Height() * sy));
    src = inside;
  }
  const QImage& all = Bitmap->GetImage();
  TBitmap part;
  // The transparency settings below go to this copy, so the caller's bitmap keeps its own.
  part.SetImage(all.copy(src.Left, src.Top, src.Width(), src.Height()).convertToFormat(QImage::Format_RGB32));
  if (TransColor != clNone) {
    TColor key = TransColor;
    if (TransColor == clDefault) {
      // The pixel is taken from the whole bitmap, not from the copied part, so every part cut from
      // one picture gets the same transparent colour.
      const QRgb p = all.pixel(0, Bitmap->GetHeight() - 1);
      key = Bitmap->GetMonochrome() ? clWhite : static_cast<TColor>(RGB(qRed(p), qGreen(p), qBlue(p)));
    }
    part.SetTransparentMode(tmFixed);
    part.SetTransparentColor(key);
    part.SetTransparent(true);
  }
  Canvas->StretchDraw(TRect{X, Y, X + W, Y + H}, &part);
}

void DrawBitmapTransparent(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap, TColor TransColor) {
  if (BitmapEmpty(Bitmap)) return;
  StretchBitmapRectTransparent(Canvas, X, Y, Bitmap->GetWidth(), Bitmap->GetHeight(),
                               TRect{0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()}, Bitmap, TransColor);
}

void DrawBitmapRectTransparent(TCanvas* Canvas, Integer X, Integer Y, const TRect& Rect, TBitmap* Bitmap,
                               TColor TransColor) {
  // An empty Rect passes a size of 0 on, which the stretching routine turns into the whole bitmap
  // at its own size.
  StretchBitmapRectTransparent(Canvas, X, Y, Rect.Width(), Rect.Height(), Rect, Bitmap, TransColor);
}

void mygrayedbmp(TBitmap* Bitmap, TColor LightColor, TColor DarkColor) {
  if (BitmapEmpty(Bitmap)) return;
  // The product is taken in 64 bits so that it cannot overflow. A bitmap of 100 x 100 is still
  // recoloured, one of 101 x 100 is not.
  if (static_cast<int64_t>(Bitmap->GetWidth()) * Bitmap->GetHeight() > 10000) return;
  QImage img = Bitmap->GetImage().convertToFormat(QImage::Format_RGB32);
  // The mask drops the alpha byte here and in the loop, so only the colours are compared.
  const QRgb back = img.pixel(0, 0) & 0xFFFFFF;
  const QRgb light = QtRgb(LightColor), dark = QtRgb(DarkColor);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if ((p & 0xFFFFFF) == back) continue;
      const int s = qRed(p) + qGreen(p) + qBlue(p);
      // Grey 200 sums to 600 and turns white, grey 128 (384) takes the light colour, grey 64 (192)
      // the dark one. Grey 20 sums to exactly 60, which is not above the limit, and turns black.
      img.setPixel(x, y, s > 550 ? qRgb(255, 255, 255) : s > 250 ? light : s > 60 ? dark : qRgb(0, 0, 0));
    }
  Bitmap->SetImage(img);
}

void myDrawButtonFace(TCanvas* Canvas, const TRect& Rect, Integer BevelWidth, bool Down, TColor Color1, TColor Color2) {
  (void)BevelWidth;
  (void)Color1;
  (void)Color2;
  if (!Canvas) return;
  Canvas->GetBrush()->SetStyle(bsClear);
  HDC dc = Canvas->GetHandle();
  TRect r = Rect;
  if (Down) {
    // The sunken look is a full outer ring plus a second line inside it at the top and left only.
    DrawEdge(dc, &r, BDR_SUNKENINNER, BF_TOPLEFT);
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_BOTTOMRIGHT);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_TOPLEFT);
  } else {
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
    // DrawEdge paints just inside the rectangle it gets, so r shrinks between calls to keep the
    // lines apart. With a right edge of 50 the first line is column 49 and the last call draws
    // column 48.
    r.Right -= 1;
    r.Bottom -= 1;
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_TOPLEFT);
    r.Left += 1;
    r.Top += 1;
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
  }
}

}  // namespace graphbtn

// ---------------------------------------------------------------- the button

TGraphButton::TGraphButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FUpImage(std::make_unique<TBitmap>()),
      FDownImage(std::make_unique<TBitmap>()),
      FMouseOverImage(std::make_unique<TBitmap>()),
      FDisabledImage(std::make_unique<TBitmap>()) {
  // The button fills its whole area until SetTransparent(true) takes this flag away again.
  SetControlStyle(GetControlStyle() | csOpaque);
  SetBounds(GetLeft(), GetTop(), 50, 50);
}

// Defined here because the header only declares TBitmap, and unique_ptr needs the full type to
// delete it.
TGraphButton::~TGraphButton() = default;

void TGraphButton::PaintNow() {
  // Every change shows at once where there is a window to show it on.
  if (FParent && FParent->HandleAllocated()) Repaint();
}

void TGraphButton::SetState(TVelmorButtonState Value) {
  // An unchanged state neither repaints nor touches FClick.
  if (FState == Value) return;
  FState = Value;
  if (Value == vmUp) FClick = false;
  PaintNow();
}

void TGraphButton::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  PaintNow();
}

void TGraphButton::SetTransparentColor(TColor Value) {
  if (FTransColor == Value) return;
  FTransColor = Value;
  PaintNow();
}

void TGraphButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  SetControlStyle(Value ? GetControlStyle() & ~static_cast<TControlStyle>(csOpaque) : GetControlStyle() | csOpaque);
  PaintNow();
}

void TGraphButton::SetUpImage(TBitmap* Value) {
  FUpImage->Assign(Value);
  // Only the up picture can fill the others, so the check for empty ones runs here at once; the
  // other setters leave it to Paint.
  Check();
  PaintNow();
}

void TGraphButton::SetDownImage(TBitmap* Value) {
  FDownImage->Assign(Value);
  PaintNow();
}

void TGraphButton::SetMouseOverImage(TBitmap* Value) {
  FMouseOverImage->Assign(Value);
  PaintNow();
}

void TGraphButton::SetDisabledImage(TBitmap* Value) {
  FDisabledImage->Assign(Value);
  PaintNow();
}

void TGraphButton::Check() {
  if (BitmapEmpty(FUpImage.get())) return;
  // The empty pictures get real copies and are not empty afterwards, so a later up picture does
  // not replace them.
  for (TBitmap* b : {FDownImage.get(), FMouseOverImage.get(), FDisabledImage.get()})
    if (BitmapEmpty(b)) b->Assign(FUpImage.get());
}

void TGraphButton::SetDropDownMenu(TPopupMenu* Value) {
  if (FPopupmenu == Value) return;
  // The old menu is released before the pointer changes, so that only the current menu reports its
  // end to Notification.
  if (FPopupmenu) FPopupmenu->RemoveFreeNotification(this);
  FPopupmenu = Value;
  if (FPopupmenu) FPopupmenu->FreeNotification(this);
}

void TGraphButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Without this, MouseUp would open a menu that has already been destroyed.
  if (Operation == opRemove && AComponent == FPopupmenu) FPopupmenu = nullptr;
}

TBitmap* TGraphButton::SourceImage() const {
  // Being disabled goes before the state, which is kept and shows again once the button is
  // enabled.
  if (!FEnabled) return FDisabledImage.get();
  switch (FState) {
    case vmDown: return FDownImage.get();
    case vmMouseOver: return FMouseOverImage.get();
    case vmUp: break;
  }
  return FUpImage.get();
}

void TGraphButton::Paint() {
  if (BitmapEmpty(FDownImage.get()) || BitmapEmpty(FMouseOverImage.get())) Check();
  const Integer w = GetWidth(), h = GetHeight();
  if (w < 1 || h < 1) return;
  const TRect client{0, 0, w, h};
  // The picture is put together off screen and reaches the control in one step, so the bare
  // background never flashes up.
  TBitmap off;
  off.SetSize(w, h);
  TCanvas* oc = off.GetCanvas();
  oc->GetBrush()->SetStyle(bsSolid);
  // A transparent button starts from the transparent colour, so whatever the picture leaves
  // uncovered drops out in the last drawing step.
  oc->GetBrush()->SetColor(FTransparent ? FTransColor : (FParent ? FParent->GetColor() : clBtnFace));
  oc->FillRect(client);
  TBitmap* src = SourceImage();
  if (!BitmapEmpty(src)) {
    if (!FTransparent) {
      // Unstretched, the picture is cut at the control's size.
      if (FStretch) oc->StretchDraw(client, src);
      else oc->Draw(0, 0, src);
    } else if (FStretch) {
      // The whole picture, as the opaque button stretches it: a source of
      // the control's size would reach past a smaller picture into black.
      graphbtn::StretchBitmapRectTransparent(oc, 0, 0, w, h, TRect{0, 0, src->GetWidth(), src->GetHeight()}, src,
                                             FTransColor);
    } else {
      graphbtn::DrawBitmapTransparent(oc, 0, 0, src, FTransColor);
    }
  }
  TCanvas* c = GetCanvas();
  // This second masked drawing is what lets the parent show through; the first only laid the
  // picture over the filled background.
  if (FTransparent) graphbtn::DrawBitmapTransparent(c, 0, 0, &off, FTransColor);
  else c->Draw(0, 0, &off);
  const String caption = FText;
  if (!caption.empty()) {
    c->GetBrush()->SetStyle(bsClear);
    c->SetFont(*GetFont());
    // Set after the font, which brings a colour of its own. The caption goes straight to the
    // control, after the masking, so it stays whole even where its colour equals the transparent
    // one.
    c->GetFont()->SetColor(FEnabled ? clBlack : clGrayText);
    c->TextOut((w - c->TextWidth(caption)) / 2, (h - c->TextHeight(caption)) / 2, caption);
  }
}

void TGraphButton::Broadcast(UINT Msg, LPARAM LParam) {
  if (!FParent) return;
  // A control may leave the parent while it handles the message: walk a copy.
  std::vector<TControl*> controls;
  for (Integer i = 0; i < FParent->GetControlCount(); ++i) controls.push_back(FParent->GetControls(i));
  // The button is in its parent's list too and gets its own message; WParam tells receivers who
  // sent it.
  for (TControl* c : controls) c->Perform(Msg, reinterpret_cast<WPARAM>(this), LParam);
}

void TGraphButton::CMEnabledChanged(TMessage& Message) {
  TGraphicControl::CMEnabledChanged(Message);
  Broadcast(GBM_ENABLEDCHANGED, FEnabled ? 1 : 0);
  PaintNow();
}

void TGraphButton::CMMouseEnter(TMessage& Message) {
  FMouse = true;
  // Coming back with the button still held shows the pressed picture again. The state is set
  // before the broadcast, so receivers that ask for it see the new one.
  SetState(FClick ? vmDown : vmMouseOver);
  Broadcast(GBM_MOUSEENTER, 0);
  TGraphicControl::CMMouseEnter(Message);
}

void TGraphButton::CMMouseLeave(TMessage& Message) {
  FMouse = false;
  // A press outlives leaving the control: the look stays down until the release.
  SetState(FClick ? vmDown : vmUp);
  Broadcast(GBM_MOUSELEAVE, 0);
  TGraphicControl::CMMouseLeave(Message);
}

void TGraphButton::WMLButtonDown(TWMMouse& Message) {
  TGraphicControl::WMLButtonDown(Message);
  if (FEnabled) {
    FClick = true;
    SetState(vmDown);
  }
  // Sent for a disabled button as well, whose own state does not change.
  Broadcast(GBM_LBUTTONDOWN, 0);
}

void TGraphButton::WMLButtonUp(TWMMouse& Message) {
  TGraphicControl::WMLButtonUp(Message);
  if (FEnabled) {
    FClick = false;
    // FMouse decides the look after a release: hovered over the control, up when the pointer was
    // dragged off it.
    SetState(FMouse ? vmMouseOver : vmUp);
  }
  Broadcast(GBM_LBUTTONUP, 0);
}

void TGraphButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FEnabled || !FPopupmenu) return;
  // Set directly and painted in any case, so the button looks released before the menu opens.
  FState = vmMouseOver;
  PaintNow();
  // The menu takes the pointer over, so the button no longer counts as hovered.
  FMouse = false;
  // The menu opens at the top right corner: for a button 50 wide that is the client point (50, 0),
  // turned into screen coordinates.
  const TPoint at = ClientToScreen(TPoint{GetWidth(), 0});
  FPopupmenu->Popup(at.X, at.Y);
}

}  // namespace kelbox
