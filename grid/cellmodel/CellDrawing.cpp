/*
 * Paints the parts of grid cells and selection marks on a TCanvas, going down to the GDI device
 * context where the canvas has no matching call. Bitmaps with a see-through colour pass from
 * DrawBitmapTransparent to BlitBitmapTransparent, which settles sizes and the key colour, and on
 * to TransparentStretchBlt, which does the masking. The selection outline is built from
 * DrawExtPenLine, the copy frame from DrawLineSegment under a pen of its own. The routines share
 * the canvas's pen, brush and font and mostly leave them changed, so callers set what they need
 * afterwards. A null canvas makes a routine return at once.
 */
#include "grid/cellmodel/CellDrawing.h"

#include <QImage>
#include <algorithm>
#include <QRegion>
#include <cmath>

#include "grid/cellmodel/TextDraw.h"

namespace kelbox {

// Empty until assigned, and tested before use because calling an empty std::function throws.
TTitleBackgroundPainter TitleBackgroundPainter;

TPoint TitleFilterGlyphOrigin(const TRect& Rect, bool HasSortGlyph) {
  // For a Rect from (0, 0) to (100, 20) this gives (3, 8) with a sort mark and (87, 8) without
  // one.
  return HasSortGlyph ? TPoint{Rect.Left + 3, Rect.Bottom - 12} : TPoint{Rect.Right - 13, Rect.Bottom - 12};
}

// Works from back to front: fill, glyphs, border, caption. The glyph steps also narrow the room
// that the caption step uses, so they have to come first.
void DrawTitleCell(TObject* Grid, TObject* Control, TCanvas* Canvas, TColor NoFillColor, bool Is3D, bool Selected,
                   TBitmap* Glyph, TColor CellColor, TBitmap* Glyph2, TFont* Font, TAlignment Alignment,
                   TColor LineColor, bool BottomAligned, const String& Caption, const TRect& Rect) {
  if (!Canvas) return;
  TBrush* brush = Canvas->GetBrush();
  TPen* pen = Canvas->GetPen();
  brush->SetStyle(bsSolid);
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  brush->SetColor(Selected ? static_cast<TColor>(0x2D4249) : CellColor);
  // Compared after the brush colour is chosen, so the selected colour can match too. A match skips
  // the background painter along with the fill; -1 switches the test off.
  if (!(NoFillColor != -1 && NoFillColor == brush->GetColor())) {
    Canvas->FillRect(Rect);
    // Runs over the finished fill, so its result can be ignored: if it paints nothing, the plain
    // colour is already there.
    if (TitleBackgroundPainter) TitleBackgroundPainter(Grid, Control, Canvas, Rect);
  }
  const bool hasSort = Glyph && !Glyph->GetEmpty();
  // The caption is laid out in the room the glyphs leave, so that neither
  // one covers its letters.
  TRect room = Rect;
  if (hasSort) {
    // The sort mark's background is the pixel (2, 2), inside its margin.
    const TColor key = Glyph->GetCanvas()->GetPixel(2, 2);
    // With Rect.Right 100, Rect.Bottom 20 and a 9 x 8 glyph, the mark lands at (88, 9), and the
    // caption room then ends at 87.
    DrawBitmapTransparent(Canvas, Rect.Right - 3 - Glyph->GetWidth(), Rect.Bottom - 3 - Glyph->GetHeight(), Glyph,
                          key);
    room.Right = std::min(room.Right, Rect.Right - 3 - Glyph->GetWidth() - 1);
  }
  if (Glyph2 && !Glyph2->GetEmpty()) {
    // The filter button's (2, 2) is its face, so the key is its corner pixel
    // and only the rounded-off corners stay undrawn.
    const TColor key = Glyph2->GetCanvas()->GetPixel(0, 0);
    const TPoint at = TitleFilterGlyphOrigin(Rect, hasSort);
    DrawBitmapTransparent(Canvas, at.X, at.Y, Glyph2, key);
    // The button sits on the left here, so it takes room from that side: at X 3 and 10 pixels
    // wide, it moves the caption start to 14. Without a sort mark it sits on the right and the
    // room ends one pixel before it.
    if (hasSort) room.Left = std::max(room.Left, at.X + Glyph2->GetWidth() + 1);
    else room.Right = std::min(room.Right, at.X - 1);
  }
  pen->SetColor(Selected ? clBlack : LineColor);
  Canvas->MoveTo(Rect.Right, Rect.Top);
  Canvas->LineTo(Rect.Right, Rect.Bottom);
  // LineTo does not paint its end point, so the line runs to Left - 1 to include the pixel at
  // Left.
  Canvas->LineTo(Rect.Left - 1, Rect.Bottom);
  if (Selected) {
    pen->SetColor(clWhite);
    // A selected cell gets one edge repainted in white: the right one in 3D, the bottom one
    // otherwise. Both variants leave the corner pixel at (Right, Bottom) black.
    if (Is3D) {
      Canvas->MoveTo(Rect.Right, Rect.Top);
      Canvas->LineTo(Rect.Right, Rect.Bottom);
    } else {
      Canvas->MoveTo(Rect.Right - 1, Rect.Bottom);
      Canvas->LineTo(Rect.Left - 1, Rect.Bottom);
    }
  }
  // Leaving here keeps the brush solid and the canvas font as it was.
  if (Caption.empty() || Rect.Width() < 1 || Rect.Height() < 1 || room.Width() < 1) return;
  brush->SetStyle(bsClear);
  if (Font) Canvas->GetFont()->Assign(*Font);
  // Has to follow Assign, which would overwrite the colour.
  if (Selected) Canvas->GetFont()->SetColor(clWhite);
  UINT format = Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
  // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE.
  format |= DT_SINGLELINE | (BottomAligned ? DT_BOTTOM : DT_VCENTER);
  TRect r = room;
  if (Alignment == taLeftJustify) r.Left += 2;
  if (Alignment == taRightJustify) r.Right -= 2;
  // The text goes straight to the device context, past the canvas's own methods, so Changing and
  // Changed bracket it.
  Canvas->Changing();
  HDC dc = Canvas->GetHandle();
  KelDrawText(dc, Caption.c_str(), static_cast<Integer>(Caption.size()), r, format);
  Canvas->Changed();
}

void DrawButtonFace(TCanvas* Canvas, const TRect& Rect, TColor Color) {
  if (!Canvas) return;
  // Copies, not pointers, since the canvas's own pen and brush are altered below.
  TBrush oldBrush;
  TPen oldPen;
  oldBrush.Assign(*Canvas->GetBrush());
  oldPen.Assign(*Canvas->GetPen());
  Canvas->GetPen()->SetWidth(1);
  Canvas->GetBrush()->SetColor(Color);
  Canvas->FillRect(Rect);
  Canvas->GetPen()->SetColor(clWhite);
  Canvas->MoveTo(Rect.Left, Rect.Bottom);
  Canvas->LineTo(Rect.Left, Rect.Top);
  Canvas->LineTo(Rect.Right, Rect.Top);
  Canvas->GetPen()->SetColor(static_cast<TColor>(0x808080));
  // Drawn after the white edges, so the top-right and bottom-left corners end up grey.
  Canvas->MoveTo(Rect.Right, Rect.Top);
  Canvas->LineTo(Rect.Right, Rect.Bottom);
  Canvas->LineTo(Rect.Left - 1, Rect.Bottom);
  Canvas->GetBrush()->Assign(oldBrush);
  Canvas->GetPen()->Assign(oldPen);
}

void ShrinkFontToFit(TCanvas* Canvas, const String& Text, const TRect& Rect) {
  if (!Canvas) return;
  Integer width = Canvas->TextWidth(Text);
  const Integer avail = Rect.Width() - 2;
  // Text that already fits keeps its font. The test also keeps a zero width out of the division
  // below.
  if (width <= avail || width <= 0) return;
  TFont* font = Canvas->GetFont();
  // Scales the height in proportion and cuts towards zero: height -20, text width 150 and 100
  // available give -13. The sign, which tells character height from cell height, is kept.
  Integer height = static_cast<Integer>(std::trunc(static_cast<double>(font->GetHeight()) / width * avail));
  font->SetHeight(height);
  width = Canvas->TextWidth(Text);
  // Text width does not scale exactly with height, so the estimate is corrected one unit at a time
  // towards zero. The loop stops before working on from height 0, or when a step no longer changes
  // the width.
  while (width > Rect.Width() && height != 0) {
    height += height < 0 ? 1 : -1;
    font->SetHeight(height);
    const Integer next = Canvas->TextWidth(Text);
    if (next == width) break;
    width = next;
  }
}

void DrawHintSymbol(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  Canvas->GetPen()->SetColor(static_cast<TColor>(0x0000FF));
  Canvas->GetBrush()->SetColor(static_cast<TColor>(0x0000FF));
  // With Rect.Right 100 and Rect.Top 0 the corners are (95, 1), (99, 1) and (99, 5).
  const TPoint pts[3] = {{Rect.Right - 5, Rect.Top + 1}, {Rect.Right - 1, Rect.Top + 1}, {Rect.Right - 1, Rect.Top + 5}};
  Canvas->Polygon(pts, 3);
}

void DrawLineSegment(TCanvas* Canvas, TPoint P1, TPoint P2) {
  if (!Canvas) return;
  Canvas->MoveTo(P1.X, P1.Y);
  // P2 itself is not painted, so chained segments do not draw their joint twice.
  Canvas->LineTo(P2.X, P2.Y);
}

void DrawExtPenLine(TCanvas* Canvas, TPoint P1, TPoint P2) {
  if (!Canvas) return;
  TPen* pen = Canvas->GetPen();
  // Read before the white underlay below changes the pen's colour.
  const Integer width = pen->GetWidth();
  const TColor color = pen->GetColor();
  const TPenStyle style = pen->GetStyle();
  if (style >= psDash && style <= psDashDotDot) {
    pen->SetColor(clWhite);
    DrawLineSegment(Canvas, P1, P2);
  }
  // ColorToRGB turns system colours into real ones, which a LOGBRUSH needs.
  LOGBRUSH lb{BS_SOLID, ColorToRGB(color), 0};
  // The cast relies on TPenStyle values matching the PS_ constants. Flat caps end the line at its
  // end points; the default round caps would make a thick line longer.
  HPEN geo = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | static_cast<DWORD>(style),
                          static_cast<DWORD>(width < 0 ? 0 : width), &lb, 0, nullptr);
  if (!geo) return;
  Canvas->Changing();
  HDC dc = Canvas->GetHandle();
  HGDIOBJ old = SelectObject(dc, geo);
  MoveToEx(dc, P1.X, P1.Y, nullptr);
  ::kelbox::LineTo(dc, P2.X, P2.Y);
  // A pen still selected in a device context cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(geo);
  // The raw LineTo moved the device context's position; this brings the canvas's own position into
  // line.
  Canvas->SetPenPos(P2);
  Canvas->Changed();
}

void DrawSelectionFocusFrame(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  TPen* pen = Canvas->GetPen();
  pen->SetWidth(3);
  pen->SetColor(clBlack);
  pen->SetStyle(psSolid);
  // Black in not-xor mode inverts what is underneath, so a pixel covered twice would come back to
  // its old colour. The segments below therefore keep clear of each other at the corners.
  pen->SetMode(pmNotXor);
  const Integer l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
  DrawExtPenLine(Canvas, {l, t}, {r, t});
  // Stops short of the bottom corner to leave room for the fill handle: for a Rect from (10, 10)
  // to (110, 30) this side runs from y 13 to 25 and the bottom line ends at x 105.
  DrawExtPenLine(Canvas, {r, t + 3}, {r, b - 5});
  DrawExtPenLine(Canvas, {l, b}, {r - 5, b});
  DrawExtPenLine(Canvas, {l, t + 3}, {l, b - 3});
  pen->SetWidth(4);
  DrawExtPenLine(Canvas, {r, b}, {r + 1, b});
  pen->SetWidth(1);
  DrawExtPenLine(Canvas, {r - 2, b + 2}, {r + 2, b + 2});
}

void DrawSelectionHotFrame(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  TPen* pen = Canvas->GetPen();
  pen->SetWidth(1);
  pen->SetColor(clBlack);
  pen->SetStyle(psDot);
  pen->SetMode(pmNotXor);
  LOGBRUSH lb{BS_SOLID, 0, 0};
  // If this pen cannot be created, the canvas's own dotted pen set above draws the frame.
  HPEN geo = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DOT, 1, &lb, 0, nullptr);
  HDC dc = Canvas->GetHandle();  // the canvas objects are in place: the segments use the DC's pen
  HGDIOBJ old = geo ? SelectObject(dc, geo) : nullptr;
  const Integer l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
  // Three neighbouring lines per side, the middle one starting a pixel later than the outer two,
  // which staggers the dots. With Left at 10 the top lines start at 9, 10 and 9.
  const TPoint seg[12][2] = {
      {{l - 1, t - 1}, {r + 2, t - 1}}, {{l, t}, {r + 1, t}},         {{l - 1, t + 1}, {r + 2, t + 1}},
      {{r - 1, t + 3}, {r - 1, b - 2}}, {{r, t + 2}, {r, b - 1}},     {{r + 1, t + 3}, {r + 1, b - 2}},
      {{l - 2, b - 1}, {r + 1, b - 1}}, {{l - 1, b}, {r, b}},         {{l - 2, b + 1}, {r + 1, b + 1}},
      {{l - 1, t + 2}, {l - 1, b - 3}}, {{l, t + 1}, {l, b - 2}},     {{l + 1, t + 2}, {l + 1, b - 3}},
  };
  for (const auto& s : seg) DrawLineSegment(Canvas, s[0], s[1]);
  if (old) SelectObject(dc, old);
  if (geo) DeleteObject(geo);
}

// Resolving the colour first drops a system colour's flag bits before the palette flag goes in:
// 0x0000FF becomes 0x020000FF.
TColor PaletteColor(TColor Color) { return static_cast<TColor>(ColorToRGB(Color) | 0x02000000u); }

// Combines picture and background off screen with a 1-bit mask and its inverse, then copies the
// result over in one step, so no half-finished state appears on the destination.
void TransparentStretchBlt(HDC DstDC, Integer DstX, Integer DstY, Integer DstW, Integer DstH, HDC SrcDC, Integer SrcX,
                           Integer SrcY, Integer SrcW, Integer SrcH, COLORREF MaskColor, HPALETTE Palette) {
  // Negative sizes are turned away too, so mirrored stretching is not available here.
  if (!DstDC || !SrcDC || DstW <= 0 || DstH <= 0 || SrcW <= 0 || SrcH <= 0) return;
  HDC srcCopy = CreateCompatibleDC(DstDC), maskDC = CreateCompatibleDC(nullptr),
      invDC = CreateCompatibleDC(nullptr), workDC = CreateCompatibleDC(DstDC);
  HBITMAP srcBmp = CreateCompatibleBitmap(DstDC, SrcW, SrcH);
  HBITMAP maskBmp = CreateBitmap(SrcW, SrcH, 1, 1, nullptr);
  HBITMAP invBmp = CreateBitmap(SrcW, SrcH, 1, 1, nullptr);
  HBITMAP workBmp = CreateCompatibleBitmap(DstDC, DstW, DstH);
  // If one object could not be created nothing is drawn, and the loops at the end still free those
  // that exist.
  if (srcCopy && maskDC && invDC && workDC && srcBmp && maskBmp && invBmp && workBmp) {
    HGDIOBJ o1 = SelectObject(srcCopy, srcBmp), o2 = SelectObject(maskDC, maskBmp),
            o3 = SelectObject(invDC, invBmp), o4 = SelectObject(workDC, workBmp);
    HPALETTE p[5] = {};
    if (Palette) {
      HDC dcs[5] = {DstDC, SrcDC, srcCopy, workDC, maskDC};
      for (int i = 0; i < 5; ++i) {
        p[i] = SelectPalette(dcs[i], Palette, false);
        RealizePalette(dcs[i]);
      }
    }
    BitBlt(srcCopy, 0, 0, SrcW, SrcH, SrcDC, SrcX, SrcY, SRCCOPY);
    // mask: 1 where the source has the mask colour
    const COLORREF oldBk = SetBkColor(srcCopy, MaskColor);
    // Copying colour to monochrome gives 1 where a pixel equals the source context's background
    // colour, hence the SetBkColor above. The match is exact; a near shade counts as opaque.
    BitBlt(maskDC, 0, 0, SrcW, SrcH, srcCopy, 0, 0, SRCCOPY);
    SetBkColor(srcCopy, oldBk);
    BitBlt(invDC, 0, 0, SrcW, SrcH, maskDC, 0, 0, NOTSRCCOPY);
    BitBlt(workDC, 0, 0, DstW, DstH, DstDC, DstX, DstY, SRCCOPY);
    // monochrome sources map 0 to the text colour and 1 to the background
    SetTextColor(workDC, RGB(0, 0, 0));
    SetBkColor(workDC, RGB(255, 255, 255));
    SetTextColor(srcCopy, RGB(0, 0, 0));
    SetBkColor(srcCopy, RGB(255, 255, 255));
    // This mode drops surplus rows and columns without averaging them, so the mask keeps hard
    // edges and key colour does not bleed into neighbours.
    const int m1 = SetStretchBltMode(workDC, COLORONCOLOR);
    // Where the mask is 1 the background stays, and where it is 0 it turns black. The next step
    // blackens the picture's key pixels, and the OR then joins both: a key pixel gives D | 0 = D,
    // an opaque one 0 | S = S.
    StretchBlt(workDC, 0, 0, DstW, DstH, maskDC, 0, 0, SrcW, SrcH, SRCAND);
    BitBlt(srcCopy, 0, 0, SrcW, SrcH, invDC, 0, 0, SRCAND);
    StretchBlt(workDC, 0, 0, DstW, DstH, srcCopy, 0, 0, SrcW, SrcH, SRCPAINT);
    if (m1) SetStretchBltMode(workDC, m1);
    BitBlt(DstDC, DstX, DstY, DstW, DstH, workDC, 0, 0, SRCCOPY);
    if (Palette) {
      HDC dcs[5] = {DstDC, SrcDC, srcCopy, workDC, maskDC};
      for (int i = 0; i < 5; ++i)
        if (p[i]) SelectPalette(dcs[i], p[i], true);
    }
    // The original bitmaps go back in first, because a bitmap selected in a device context cannot
    // be deleted.
    SelectObject(srcCopy, o1);
    SelectObject(maskDC, o2);
    SelectObject(invDC, o3);
    SelectObject(workDC, o4);
  }
  for (HBITMAP b : {srcBmp, maskBmp, invBmp, workBmp})
    if (b) DeleteObject(b);
  for (HDC d : {srcCopy, maskDC, invDC, workDC})
    if (d) DeleteDC(d);
}

void BlitBitmapTransparent(TCanvas* Canvas, TBitmap* Bitmap, TColor TransparentColor, const TRect& Source,
                           TPoint DestOrigin, TSize DestSize) {
  if (!Canvas || !Bitmap || Bitmap->GetEmpty()) return;
  TRect src = Source;
  if (src.Width() < 1 || src.Height() < 1) src = Rect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight());
  // Falls back to the whole bitmap's size, not to Source's: a 16 x 16 part of a 64 x 16 bitmap
  // would be stretched to 64 x 16.
  if (DestSize.cx < 1 || DestSize.cy < 1) DestSize = TSize{Bitmap->GetWidth(), Bitmap->GetHeight()};
  Canvas->Changing();
  HDC dst = Canvas->GetHandle();
  HDC srcDC = Bitmap->GetCanvas()->GetHandle();
  if (!Bitmap->GetMonochrome()) SetStretchBltMode(dst, COLORONCOLOR);
  if (TransparentColor == clNone) {
    // The opaque path honours the canvas's copy mode; the transparent path below does not use it.
    StretchBlt(dst, DestOrigin.X, DestOrigin.Y, DestSize.cx, DestSize.cy, srcDC, src.Left, src.Top, src.Width(),
               src.Height(), static_cast<DWORD>(Canvas->GetCopyMode()));
  } else {
    COLORREF key;
    // Tested first, so a monochrome bitmap is keyed on white whatever other colour was passed.
    if (Bitmap->GetMonochrome())
      key = RGB(255, 255, 255);
    else if (TransparentColor == clDefault)
      key = GetPixel(srcDC, 0, Bitmap->GetHeight() - 1);
    else
      key = ColorToRGB(TransparentColor);
    TransparentStretchBlt(dst, DestOrigin.X, DestOrigin.Y, DestSize.cx, DestSize.cy, srcDC, src.Left, src.Top,
                          src.Width(), src.Height(), key, nullptr);
  }
  Canvas->Changed();
}

void DrawBitmapTransparent(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap, TColor TransparentColor) {
  // The empty rectangle and size select the fallbacks: the whole bitmap at its own size.
  BlitBitmapTransparent(Canvas, Bitmap, TransparentColor, TRect{}, TPoint{X, Y}, TSize{});
}

void DrawTiledGraphic(bool Tile, TCanvas* Canvas, TGraphic* Graphic, Integer W, Integer H, const TRect& Src,
                      const TRect& Dest) {
  if (!Canvas || !Graphic || W <= 0 || H <= 0) return;
  TRect s = Src;
  bool outside = false;
  if (!Tile) {
    // the picture's pixels as an inclusive rectangle
    outside = Src.Left < 0 || Src.Top < 0 || Src.Right > W || Src.Bottom > H;
    s.Left = std::max(Src.Left, 0);
    s.Top = std::max(Src.Top, 0);
    s.Right = std::min(Src.Right, W - 1);
    s.Bottom = std::min(Src.Bottom, H - 1);
    // Source and picture do not overlap, so Dest gets just the brush colour.
    if (s.Left > s.Right || s.Top > s.Bottom) {
      Canvas->FillRect(Dest);
      return;
    }
  }
  // Indexes of the first and last picture copy touched. With W 10 and s from 25 to 42, copies 2 to
  // 4 are drawn and the first starts at Dest.Left - 5, where the clip trims it. Without Tile the
  // clamping above leaves one copy.
  const Integer c0 = s.Left / W, c1 = s.Right / W, r0 = s.Top / H, r1 = s.Bottom / H;
  const Integer x0 = c0 * W - s.Left + Dest.Left, y0 = r0 * H - s.Top + Dest.Top;
  HDC dc = Canvas->GetHandle();
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, saved) == 1;
  // Narrows the caller's clip and does not replace it, so drawing stays inside both.
  IntersectClipRect(dc, Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
  // Covers the part of Dest that the picture does not reach, and must come before the picture is
  // drawn.
  if (!Tile && outside) Canvas->FillRect(Dest);
  for (Integer j = 0; j <= r1 - r0; ++j)
    for (Integer i = 0; i <= c1 - c0; ++i) Canvas->Draw(x0 + i * W, y0 + j * H, Graphic);
  // SelectClipRgn works on a copy, so the saved region can be deleted next. With no clip before,
  // null removes the one set here.
  SelectClipRgn(dc, hadClip ? saved : nullptr);
  DeleteObject(saved);
}

HRGN BitmapToRegion(TBitmap* Bitmap, TColor TransparentColor) {
  if (!Bitmap || Bitmap->GetEmpty()) return nullptr;
  const QImage img = Bitmap->GetImage().convertToFormat(QImage::Format_RGB32);
  const COLORREF key = ColorToRGB(TransparentColor);
  // COLORREF and QRgb store red and blue in opposite order, so the key is rebuilt from its
  // components. qRgb sets the top byte to 0xFF, which the pixel tests match by forcing the same
  // byte.
  const QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
  QRegion region;
  const int h = img.height();
  for (int x = 0; x < img.width(); ++x) {
    int y = 0;
    while (y < h) {
      while (y < h && (img.pixel(x, y) | 0xFF000000u) == k) ++y;
      if (y >= h) break;
      const int y0 = y;
      while (y < h && (img.pixel(x, y) | 0xFF000000u) != k) ++y;
      // Each run of opaque pixels in a column becomes a strip one pixel wide. Opaque rows 1, 2 and
      // 4 of a five-row column give one strip at y 1 with height 2 and one at y 4 with height 1.
      region += QRect(x, y0, 1, y - y0);  // a run down to the last row keeps that row
    }
  }
  return CreateRgnFromQRegion(region);
}

}  // namespace kelbox
