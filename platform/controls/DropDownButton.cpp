// The drop-down button and the colour button with its palette.
#include "platform/controls/DropDownButton.h"

#include <QImage>

#include "platform/controls/ColorPalette.h"
#include "platform/controls/GraphButton.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {

// The canvas keeps this brush afterwards.
void FillPart(TCanvas* C, const TRect& R, TColor Color) {
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color);
  C->FillRect(R);
}

// The 5 x 3 arrow of the arrow part, black on white (its bottom-left pixel,
// the transparent colour).
void MakeDownGlyph(TBitmap* B) {
  B->SetSize(5, 3);
  TCanvas* c = B->GetCanvas();
  FillPart(c, TRect{0, 0, 5, 3}, clWhite);
  // Each row loses a pixel at both ends: columns 0 to 4, then 1 to 3, then 2. That leaves the
  // bottom-left pixel white.
  FillPart(c, TRect{0, 0, 5, 1}, clBlack);
  FillPart(c, TRect{1, 1, 4, 2}, clBlack);
  FillPart(c, TRect{2, 2, 3, 3}, clBlack);
}

// The 15 x 13 brush of a colour button: a handle leaning to the right over
// a block of bristles, on white (its pixel (0, 0), the transparent colour).
void MakeBrushGlyph(TBitmap* B) {
  B->SetSize(15, 13);
  TCanvas* c = B->GetCanvas();
  FillPart(c, TRect{0, 0, 15, 13}, clWhite);
  // The handle climbs one row per step and moves right every second step: i = 0 fills columns 9
  // and 10 of row 5, i = 5 fills columns 11 and 12 of row 0.
  for (Integer i = 0; i < 6; ++i)
    FillPart(c, TRect{9 + i / 2, 5 - i, 11 + i / 2, 6 - i}, static_cast<TColor>(0x004080));
  FillPart(c, TRect{6, 6, 11, 8}, static_cast<TColor>(0x808080));
  FillPart(c, TRect{5, 8, 11, 12}, clBlack);
}

// QRgb holds red in its high colour byte and RGB puts it in the low one, so the channels are moved
// one by one: pure red 0xFFFF0000 becomes 0x0000FF. The point must lie inside the image.
TColor PixelOf(TBitmap* B, Integer X, Integer Y) {
  const QRgb p = B->GetImage().pixel(X, Y);
  return static_cast<TColor>(RGB(qRed(p), qGreen(p), qBlue(p)));
}

}  // namespace

// ---------------------------------------------------------------- drop-down button

TDropDownButton::TDropDownButton(TComponent* AOwner)
    : TCustomControl(AOwner), FGraphic(std::make_unique<TBitmap>()), FDownBmp(std::make_unique<TBitmap>()) {
  MakeDownGlyph(FDownBmp.get());
  // At this size PaintButton gives the main part columns 0 to 22 and the arrow part columns 24 to
  // 33.
  SetBounds(GetLeft(), GetTop(), 34, 23);
  SetColor(clBtnFace);
  SetParentColor(false);
}

TDropDownButton::~TDropDownButton() = default;

void TDropDownButton::SetState(TBtnState Value) {
  if (FState == Value) return;
  FState = Value;
  Invalidate();
}

void TDropDownButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TDropDownButton::SetGraphic(TBitmap* Value) {
  // The caller's pointer is not stored; FGraphic stays the button's own object.
  FGraphic->Assign(Value);
  Invalidate();
}

void TDropDownButton::InitData() {
  if (FOnInitData) FOnInitData(this);
}

void TDropDownButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FDowned = true;
  // Click judges the press by this starting point, not by where the button is released.
  FDownPoint = TPoint{X, Y};
  if (OnArrowPart(X)) {
    SetState(bsDropDown);
    InitData();
    if (FOnDropMouseDown) FOnDropMouseDown(this, Button, Shift, X, Y);
  } else {
    SetState(bsDown);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TDropDownButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Click requires FDowned, so it has to run before this point to have any effect.
  FDowned = false;
  TPoint cursor;
  GetCursorPos(&cursor);
  // The new state follows where the cursor is now. Enter and leave are ignored during a press, so
  // this is where the button catches up with a cursor that has left it.
  cursor = ScreenToClient(cursor);
  const TRect r = GetClientRect();
  const bool inside = cursor.X >= r.Left && cursor.X < r.Right && cursor.Y >= r.Top && cursor.Y < r.Bottom;
  SetState(inside ? bsFocus : bsNormal);
  if (OnArrowPart(X) && FOnDropMouseUp) FOnDropMouseUp(this, Button, Shift, X, Y);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TDropDownButton::Click() {
  // Only a press that began on the main part clicks.
  if (FDowned && !OnArrowPart(FDownPoint.X)) TCustomControl::Click();
}

void TDropDownButton::CMMouseEnter(TMessage& Message) {
  // While the button is held, the pressed look stays and the inherited handler is withheld.
  if (!FDowned) SetState(bsFocus);
  // The inherited handler fires OnMouseEnter.
  if (!FDowned) TCustomControl::CMMouseEnter(Message);
}

void TDropDownButton::CMMouseLeave(TMessage& Message) {
  if (!FDowned) SetState(bsNormal);
  if (!FDowned) TCustomControl::CMMouseLeave(Message);
}

void TDropDownButton::CopyParentImage() {
  // The parent's window already holds what its windowless controls painted,
  // so the part of it under this control is what would show through.
  TCanvas* c = GetCanvas();
  // Without a parent window there is no image to take, and the parent's plain colour stands in for
  // it.
  const QImage* parent = FParent && FParent->HandleAllocated() ? GetWindowImage(FParent->GetHandle()) : nullptr;
  if (!parent) {
    FillPart(c, GetClientRect(), FParent ? FParent->GetColor() : GetColor());
    return;
  }
  TBitmap under;
  const TRect r = GetClientRect();
  // copy() takes its own pixels, so the drawing below does not depend on the window image staying
  // unchanged.
  under.SetImage(parent->copy(GetLeft(), GetTop(), r.Width(), r.Height()).convertToFormat(QImage::Format_RGB32));
  c->Draw(0, 0, &under);
}

Integer TDropDownButton::GlyphTop(const TRect& Main) { return Main.Top + (Main.Height() - FGraphic->GetHeight()) / 2; }

// Draws the left and top edges in one colour and the bottom and right edges in the other; swapping
// the two turns a raised part into a sunken one.
void TDropDownButton::Frame(const TRect& R, bool Raised, bool Arrow) {
  TCanvas* c = GetCanvas();
  TPen* pen = c->GetPen();
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  pen->SetColor(Raised ? clBtnHighlight : clBtnShadow);
  c->MoveTo(R.Left, R.Bottom - 2);
  c->LineTo(R.Left, R.Top);
  c->LineTo(R.Right, R.Top);
  pen->SetColor(Raised ? clBtnShadow : clBtnHighlight);
  // The arrow part ends at the control's edge, so its right line is pulled in by one pixel to stay
  // visible. At width 34 it runs at x = 33, while the main part's line runs at x = 23, in the gap
  // between the parts.
  const Integer right = Arrow ? R.Right - 1 : R.Right;
  c->MoveTo(R.Left, R.Bottom - 1);
  c->LineTo(right, R.Bottom - 1);
  c->LineTo(right, R.Top);
}

void TDropDownButton::PaintButton() {
  TCanvas* c = GetCanvas();
  const Integer w = GetWidth(), h = GetHeight();
  const TRect main{0, 0, w - 11, h}, arrow{w - 10, 0, w, h};
  // The parent shows through only at rest; in the other states the button is filled with its own
  // colour.
  if (FState == bsNormal && FTransparent) CopyParentImage();
  else FillPart(c, GetClientRect(), GetColor());
  // An empty graphic has no pixel (0, 0) to take the transparent colour from.
  if (FGraphic->GetWidth() > 0 && FGraphic->GetHeight() > 0)
    graphbtn::DrawBitmapTransparent(c, main.Left + (main.Width() - FGraphic->GetWidth()) / 2, GlyphTop(main),
                                    FGraphic.get(), PixelOf(FGraphic.get(), 0, 0));
  PaintFace(main);
  // The arrow's top-left pixel is black, so its transparent colour is read from the bottom-left
  // one instead.
  graphbtn::DrawBitmapTransparent(c, arrow.Left + (arrow.Width() - FDownBmp->GetWidth()) / 2,
                                  arrow.Top + (arrow.Height() - FDownBmp->GetHeight()) / 2, FDownBmp.get(),
                                  PixelOf(FDownBmp.get(), 0, FDownBmp->GetHeight() - 1));
  // The frames go on last, over fill and glyphs. The pressed part is sunken while the other stays
  // raised.
  switch (FState) {
    case bsNormal: break;
    case bsFocus:
      Frame(main, true, false);
      Frame(arrow, true, true);
      break;
    case bsDown:
      Frame(main, false, false);
      Frame(arrow, true, true);
      break;
    case bsDropDown:
      Frame(main, true, false);
      Frame(arrow, false, true);
      break;
  }
}

void TDropDownButton::Paint() { PaintButton(); }

// ---------------------------------------------------------------- colour button

TColorButton::TColorButton(TComponent* AOwner) : TDropDownButton(AOwner) {
  FColorForm = new TfrmColor(this);
  SetTabStop(true);
  // Draws into the bitmap the inherited constructor created; SetGraphic can still replace the
  // picture.
  MakeBrushGlyph(FGraphic.get());
}

TColorButton::~TColorButton() = default;

void TColorButton::DoSetColor() {
  if (FOnSetColor) FOnSetColor(this);
}

void TColorButton::SetSelected(TColor Value) {
  if (FSelected == Value) return;
  // The new colour is in place before the event, so a handler reads it from the button. Setting
  // the same colour again fires nothing.
  FSelected = Value;
  Invalidate();
  DoSetColor();
}

void TColorButton::SetDefaultColor(TColor Value) {
  if (FDefaultColor == Value) return;
  // An open palette keeps the default it was given; the new one reaches it at the next opening.
  FDefaultColor = Value;
  Invalidate();
}

Integer TColorButton::GlyphTop(const TRect& Main) {
  // The glyph sits above the colour bar.
  return Main.Top + (Main.Height() - 3 - FGraphic->GetHeight()) / 2;
}

void TColorButton::PaintFace(const TRect& Main) {
  FillPart(GetCanvas(), TRect{Main.Left + 3, Main.Bottom - 6, Main.Right - 3, Main.Bottom - 3}, FSelected);
}

void TColorButton::Click() {
  // The inherited Click makes the same test but returns silently, so it is repeated here to keep
  // InitData and DoSetColor from running for the arrow part.
  if (!FDowned || OnArrowPart(FDownPoint.X)) return;
  TDropDownButton::Click();
  InitData();
  // A click on the main part applies the current colour again.
  DoSetColor();
}

void TColorButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TDropDownButton::MouseDown(Button, Shift, X, Y);
  // This test precedes the one for the arrow part, so a press anywhere on the button closes an
  // open palette. The tag carries that decision to MouseUp.
  if (FColorForm->GetVisible()) {
    // The palette closes when this press is released.
    FColorForm->SetTag(1);
    return;
  }
  if (!OnArrowPart(X)) return;
  // Lines up the right edges of palette and button, with the palette's top 2 pixels below the
  // button's height. A palette wider than the button gets a negative client x and reaches out to
  // the left.
  const TPoint at = ClientToScreen(TPoint{GetWidth() - FColorForm->GetWidth(), GetHeight() + 2});
  FColorForm->SetBounds(at.X, at.Y, FColorForm->GetWidth(), FColorForm->GetHeight());
  FColorForm->SetDefaultColor(FDefaultColor);
  FColorForm->Show();
  FListVisible = true;
}

void TColorButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FColorForm->GetVisible() && FColorForm->GetTag() == 1) {
    FColorForm->SetTag(0);
    FColorForm->Hide();
    FListVisible = false;
    ProcessMessages();
  }
  // After the press that opened the palette, the tag is 0 and the palette is still visible, so the
  // inherited MouseUp is held back: FDowned stays true and the arrow part keeps its sunken look
  // until the palette closes.
  if (!FColorForm->GetVisible()) TDropDownButton::MouseUp(Button, Shift, X, Y);
}

void TColorButton::ClosePalette() {
  FColorForm->Hide();
  FListVisible = false;
  ProcessMessages();
  // Makes up for the MouseUp that was held back when the palette opened; otherwise the button
  // would go on ignoring enter and leave. The state is left to the caller.
  FDowned = false;
}

void TColorButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CPM_COLOR:
      // The field is set directly, not through SetSelected, so picking the current colour again
      // still fires DoSetColor. With the palette hidden, the message only changes the colour and
      // repaints.
      FSelected = static_cast<TColor>(Message.LParam);
      Invalidate();
      if (FColorForm->GetVisible()) {
        ClosePalette();
        SetState(bsNormal);
        DoSetColor();
      }
      return;
    case CPM_CANCEL:
      if (FColorForm->GetVisible()) {
        ClosePalette();
        SetState(bsFocus);
      }
      return;
    case CPM_DEACTIVE:
      if (FColorForm->GetVisible()) {
        TPoint cursor;
        GetCursorPos(&cursor);
        cursor = ScreenToClient(cursor);
        const TRect r = GetClientRect();
        const bool inside = cursor.X >= r.Left && cursor.X < r.Right && cursor.Y >= r.Top && cursor.Y < r.Bottom;
        // Over the button, its own press and release close the palette.
        if (Message.WParam == reinterpret_cast<WPARAM>(FColorForm) && !inside) ClosePalette();
      }
      SetState(bsNormal);
      return;
    default: break;
  }
  TDropDownButton::Dispatch(Message);
}

}  // namespace kelbox
