/*
 * Keeps a DC and a font, pen and brush in step. RequiredState selects the objects its caller names
 * and marks them valid in FState; a change to one of them fires its notification, which puts the
 * DC's own object back and clears the mark, so the next RequiredState selects the new handle.
 * FOldFont, FOldPen and FOldBrush hold what the DC had before, and SetHandle, which the destructor
 * also goes through, restores them before it lets a DC go.
 */
#include "platform/graphics/Canvas.h"

#include "platform/rtl/Exceptions.h"

namespace kelbox {

TCanvas::TCanvas() {
  // Take the object out of the DC at once: its old handle is deleted next.
  FFont.SetOnChange([this](TObject*) { DeselectFont(); });
  FPen.SetOnChange([this](TObject*) { DeselectPen(); });
  FBrush.SetOnChange([this](TObject*) { DeselectBrush(); });
}

TCanvas::~TCanvas() { SetHandle(nullptr); }

void TCanvas::DeselectFont() {
  if (FHandle && FOldFont) SelectObject(FHandle, FOldFont);
  FOldFont = nullptr;
  FState &= static_cast<uint8_t>(~csFontValid);
}

void TCanvas::DeselectPen() {
  if (FHandle && FOldPen) SelectObject(FHandle, FOldPen);
  FOldPen = nullptr;
  FState &= static_cast<uint8_t>(~csPenValid);
}

void TCanvas::DeselectBrush() {
  if (FHandle && FOldBrush) SelectObject(FHandle, FOldBrush);
  FOldBrush = nullptr;
  FState &= static_cast<uint8_t>(~csBrushValid);
}

void TCanvas::Refresh() {
  DeselectFont();
  DeselectPen();
  DeselectBrush();
}

HDC TCanvas::GetHandle() {
  RequiredState(csAllValid);
  return FHandle;
}

HDC TCanvas::SourceHandle() {
  RequiredState(csHandleValid);
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  if (Value == FHandle) return;
  if (FHandle) {
    // give the DC its own objects back before ours go away
    Refresh();
    FPenPos = TPoint{};
  }
  FOldFont = FOldPen = FOldBrush = nullptr;
  FHandle = Value;
  // Only the handle counts as valid at first, so the first call that needs a font, pen or brush
  // selects it into the new DC.
  FState = Value ? csHandleValid : 0;
  if (Value) {
    TPoint p;
    // FPenPos takes over the position the DC already has, so both agree from the start.
    if (GetCurrentPositionEx(Value, &p)) FPenPos = p;
  }
}

void TCanvas::SetPenPos(TPoint Value) {
  FPenPos = Value;
  if (FHandle) MoveToEx(FHandle, Value.X, Value.Y, nullptr);
}

void TCanvas::RequiredState(uint8_t State) {
  if (!FHandle) {
    if (!(State & csAllValid)) return;
    CreateHandle();
    if (!FHandle) throw EInvalidOperation(u"Canvas does not allow drawing");
  }
  if ((State & csFontValid) && !(FState & csFontValid)) {
    HGDIOBJ old = SelectObject(FHandle, FFont.GetHandle());
    // Filled only while empty, so that one of our own handles is not kept as the DC's original.
    if (!FOldFont) FOldFont = old;
    SetTextColor(FHandle, ColorToRGB(FFont.GetColor()));
    FState |= csFontValid;
  }
  if ((State & csPenValid) && !(FState & csPenValid)) {
    HGDIOBJ old = SelectObject(FHandle, FPen.GetHandle());
    if (!FOldPen) FOldPen = old;
    SetROP2(FHandle, PenModeToRop2(FPen.GetMode()));
    FState |= csPenValid;
  }
  if ((State & csBrushValid) && !(FState & csBrushValid)) {
    HGDIOBJ old = SelectObject(FHandle, FBrush.GetHandle());
    if (!FOldBrush) FOldBrush = old;
    SetBkColor(FHandle, ColorToRGB(FBrush.GetColor()));
    // Only a solid brush paints the background behind text; with a clear or hatched one the text
    // leaves it as it is.
    SetBkMode(FHandle, FBrush.GetStyle() == bsSolid ? OPAQUE : TRANSPARENT);
    FState |= csBrushValid;
  }
}

void TCanvas::Changing() {
  if (FOnChanging) FOnChanging(this);
}

void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

TRect TCanvas::GetClipRect() {
  RequiredState(csHandleValid);
  TRect r;
  GetClipBox(FHandle, &r);
  return r;
}

TColor TCanvas::GetPixel(Integer X, Integer Y) {
  RequiredState(csHandleValid);
  return static_cast<TColor>(::kelbox::GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixel(Integer X, Integer Y, TColor Value) {
  Changing();
  RequiredState(csHandleValid | csPenValid);
  ::kelbox::SetPixel(FHandle, X, Y, ColorToRGB(Value));
  Changed();
}

}  // namespace kelbox
