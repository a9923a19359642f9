// TCanvas drawing calls: each frames its work with Changing/Changed and
// asks only for the objects it draws with.
#include <QImage>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

namespace kelbox {

void TCanvas::MoveTo(Integer X, Integer Y) {
  // Nothing is drawn, so only the handle is needed and neither Changing nor Changed is called.
  RequiredState(csHandleValid);
  MoveToEx(FHandle, X, Y, nullptr);
  FPenPos = TPoint{X, Y};
}

void TCanvas::LineTo(Integer X, Integer Y) {
  Changing();
  // The brush is needed for a line too: selecting it sets the background colour and mode, which
  // GDI uses for the gaps of a dashed pen.
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::kelbox::LineTo(FHandle, X, Y);
  FPenPos = TPoint{X, Y};
  Changed();
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::kelbox::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::kelbox::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::kelbox::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::Polygon(const TPoint* Points, Integer Count) {
  // Returns before Changing, so an empty call fires no event.
  if (!Points || Count <= 0) return;
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::kelbox::Polygon(FHandle, Points, Count);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, Integer Count) {
  if (!Points || Count <= 0) return;
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::kelbox::Polyline(FHandle, Points, Count);
  FPenPos = Points[Count - 1];
  Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  ::kelbox::FillRect(FHandle, &Rect, FBrush.GetHandle());
  Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  ::kelbox::FrameRect(FHandle, &Rect, FBrush.GetHandle());
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  ::kelbox::DrawFocusRect(FHandle, &Rect);
  Changed();
}

void TCanvas::TextOut(Integer X, Integer Y, const String& Text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  // Measured before drawing, as both the right-to-left shift and the final pen position depend on
  // it.
  const Integer width = TextExtent(Text).cx;
  // X 10 and a width of 40 give 51 here, and the pen then ends at 91. The sums are made in 64 bits
  // and saturated, so an extreme X does not wrap round.
  if (FOrientation == coRightToLeft) X = SaturateInt32(int64_t(X) + width + 1);
  ExtTextOut(FHandle, X, Y, static_cast<UINT>(FTextFlags), nullptr, Text.data(), static_cast<int>(Text.size()),
             nullptr);
  const Integer end = SaturateInt32(int64_t(X) + width);
  MoveToEx(FHandle, end, Y, nullptr);
  FPenPos = TPoint{end, Y};
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  UINT options = ETO_CLIPPED | static_cast<UINT>(FTextFlags);
  // With ETO_OPAQUE the whole of Rect is filled with the background colour, not just the part
  // behind the text.
  if (FBrush.GetStyle() != bsClear) options |= ETO_OPAQUE;
  // The shift needs the reading flag as well as the orientation, whereas TextOut goes by the
  // orientation alone.
  if ((FTextFlags & ETO_RTLREADING) && FOrientation == coRightToLeft)
    X = SaturateInt32(int64_t(X) + TextExtent(Text).cx + 1);
  ExtTextOut(FHandle, X, Y, options, &Rect, Text.data(), static_cast<int>(Text.size()), nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const String& Text) {
  // Measuring needs the font but draws nothing, so no event fires and the pen and brush stay as
  // they are.
  RequiredState(csHandleValid | csFontValid);
  TSize size;
  GetTextExtentPoint32(FHandle, Text.data(), static_cast<int>(Text.size()), &size);
  return size;
}

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->GetEmpty()) return;
  // The events are left to StretchDraw, so one Draw fires each of them once.
  StretchDraw(Bounds(X, Y, Graphic->GetWidth(), Graphic->GetHeight()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->GetEmpty()) return;
  Changing();
  RequiredState(csAllValid);
  Graphic->Draw(this, Rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  // Font and brush bring in the text and background colours, with which GDI colours a monochrome
  // source.
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  // The source needs only its DC, so its own font, pen and brush are not selected for the copy.
  HDC src = Canvas->SourceHandle();
  StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), src, Source.Left, Source.Top,
             Source.Width(), Source.Height(), static_cast<DWORD>(FCopyMode));
  Changed();
}

// Works on a 32-bit copy of the Source part, so Bitmap keeps its pixels.
void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap || Bitmap->GetEmpty()) return;
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  // The pixels of Color become the brush colour, everything else is copied.
  QImage part = Bitmap->GetImage().copy(Source.Left, Source.Top, Source.Width(), Source.Height());
  part = part.convertToFormat(QImage::Format_RGB32);
  // qRgb sets the top byte to 0xFF and puts red highest: clRed, 0x0000FF, gives the key
  // 0xFFFF0000. The loop sets the top byte of each pixel before comparing, so that byte does not
  // decide a match.
  const QRgb key = qRgb(GetRValue(ColorToRGB(Color)), GetGValue(ColorToRGB(Color)), GetBValue(ColorToRGB(Color)));
  const COLORREF b = ColorToRGB(FBrush.GetColor());
  const QRgb fill = qRgb(GetRValue(b), GetGValue(b), GetBValue(b));
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = fill;
  }
  HBITMAP bmp = CreateBitmapFromImage(part);
  HDC mem = CreateCompatibleDC(FHandle);
  HGDIOBJ old = SelectObject(mem, bmp);
  StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), mem, 0, 0, part.width(), part.height(),
             SRCCOPY);
  // mem gets its own bitmap back first, so bmp is no longer selected anywhere when it is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
  Changed();
}

}  // namespace kelbox
