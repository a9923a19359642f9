// The drawn parts of the cell-format dialog.
#include "dialogs/CellFormatDrawing.h"

#include "platform/graphics/Canvas.h"
#include <algorithm>
#include <iterator>

#include "platform/controls/WinControl.h"

namespace kelbox {

namespace {

// Written as red-green-blue; a TColor keeps blue in its high byte.
constexpr uint32_t kPaletteRGB[PatternColorCount] = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,  //
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,  //
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x969696,  //
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,  //
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};

// The position in this table is cast straight to TPenStyle, so the names must stay in the order of
// the enumeration.
constexpr const char16_t* kPenStyleNames[] = {u"psSolid",      u"psDash",  u"psDot",        u"psDashDot",
                                              u"psDashDotDot", u"psClear", u"psInsideFrame"};
// Ordered as TBrushStyle, for the same cast in BrushStyleOfName.
constexpr const char16_t* kBrushStyleNames[] = {u"bsSolid",     u"bsClear",     u"bsHorizontal", u"bsVertical",
                                                u"bsFDiagonal", u"bsBDiagonal", u"bsCross",      u"bsDiagCross"};

// The width of the sample drawn before a style's name.
constexpr Integer kStyleSampleWidth = 36;

// Both ends count as inside.
bool Between(Integer V, Integer Lo, Integer Hi) { return V >= Lo && V <= Hi; }

}  // namespace

TColor PatternColor(Integer Index) {
  // An index outside the palette gives white instead of reading past the table.
  if (Index < 0 || Index >= PatternColorCount) return clWhite;
  const uint32_t c = kPaletteRGB[Index];
  // Takes the bytes apart and lets RGB put them in TColor order: entry 1, 0x993300, becomes
  // 0x003399.
  return static_cast<TColor>(RGB(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)));
}

// The comparison is exact, case included: "psDot" is found at index 2, while "PSDOT" gives
// nothing.
std::optional<TPenStyle> PenStyleOfName(const String& Name) {
  for (size_t i = 0; i < std::size(kPenStyleNames); ++i)
    if (Name == kPenStyleNames[i]) return static_cast<TPenStyle>(i);
  return std::nullopt;
}

std::optional<TBrushStyle> BrushStyleOfName(const String& Name) {
  for (size_t i = 0; i < std::size(kBrushStyleNames); ++i)
    if (Name == kBrushStyleNames[i]) return static_cast<TBrushStyle>(i);
  return std::nullopt;
}

void DrawColorItem(TCanvas* Canvas, const TRect& Rect, const String& Text, bool Selected, TColor BoxColor) {
  TBrush* brush = Canvas->GetBrush();
  TPen* pen = Canvas->GetPen();
  brush->SetStyle(bsSolid);
  brush->SetColor(Selected ? clHighlight : clWhite);
  Canvas->GetFont()->SetColor(Selected ? clWhite : clBlack);
  Canvas->FillRect(Rect);

  const Integer h = Rect.Height();
  // For a row 16 high at (0, 0) the swatch runs from (1, 1) to (15, 15), and the text starts at x
  // = 20.
  const TRect swatch{Rect.Left + 1, Rect.Top + 1, Rect.Left + h - 1, Rect.Bottom - 1};
  const std::optional<TColor> color = TextToColor(Text);
  if (color) {
    // clDefault is a marker and no colour to paint with, so black is shown for it.
    brush->SetColor(*color == clDefault ? clBlack : *color);
    Canvas->FillRect(swatch);
  } else {
    // Painting must not fail on a text typed into the box: the swatch says
    // "no colour" instead.
    brush->SetColor(clWhite);
    Canvas->FillRect(swatch);
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetColor(clBlack);
    Canvas->MoveTo(swatch.Left, swatch.Top);
    Canvas->LineTo(swatch.Right, swatch.Bottom);
    // A line leaves out its end point, so this diagonal starts at Right - 1 and aims at Left - 1
    // to cover the same columns as the first one.
    Canvas->MoveTo(swatch.Right - 1, swatch.Top);
    Canvas->LineTo(swatch.Left - 1, swatch.Bottom);
  }
  const COLORREF box = ColorToRGB(BoxColor);
  // Below 193 in all three channels means dark, so silver with 192 in each is dark. A dark list
  // gets a frame in its own colour, or white when selected; a lighter list gets black.
  const bool dark = GetRValue(box) < 193 && GetGValue(box) < 193 && GetBValue(box) < 193;
  brush->SetColor(dark ? (Selected ? clWhite : static_cast<TColor>(box)) : clBlack);
  Canvas->FrameRect(swatch);

  // With a clear brush the text lays no background of its own over the row; the solid style is put
  // back for whoever draws next.
  brush->SetStyle(bsClear);
  const Integer textTop = Rect.Top + (h - Canvas->TextHeight(Text)) / 2;
  Canvas->TextRect(Rect, swatch.Right + 5, textTop, Text);
  brush->SetStyle(bsSolid);
}

void DrawStyleItem(TCanvas* Canvas, const TRect& Rect, const String& Text, bool Selected) {
  TBrush* brush = Canvas->GetBrush();
  TPen* pen = Canvas->GetPen();
  brush->SetStyle(bsSolid);
  brush->SetColor(Selected ? clHighlight : clWindow);
  Canvas->FillRect(Rect);
  const TColor ink = Selected ? clWhite : clBlack;
  const Integer midY = Rect.Top + Rect.Height() / 2;
  // With Rect.Left at 0 the sample spans 1 to 37 and the text starts at 42. The name keeps that
  // place even when Text names no style and no sample is drawn.
  const TRect sample{Rect.Left + 1, Rect.Top + 2, Rect.Left + 1 + kStyleSampleWidth, Rect.Bottom - 2};
  // The two name tables have no entry in common, so a text can match one of them at most.
  if (const std::optional<TPenStyle> ps = PenStyleOfName(Text)) {
    pen->SetWidth(1);
    pen->SetColor(ink);
    pen->SetStyle(*ps);
    brush->SetStyle(bsClear);
    Canvas->MoveTo(sample.Left, midY);
    Canvas->LineTo(sample.Right, midY);
    // A dashed or clear pen left on the canvas would show in later drawing.
    pen->SetStyle(psSolid);
  } else if (const std::optional<TBrushStyle> bs = BrushStyleOfName(Text)) {
    brush->SetColor(Selected ? clHighlight : clWindow);
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetColor(ink);
    brush->SetColor(ink);
    brush->SetStyle(*bs);
    // Filled with the ink colour, the solid sample would merge with its outline; grey keeps the
    // two apart.
    if (*bs == bsSolid) brush->SetColor(clGray);
    Canvas->Rectangle(sample);
    brush->SetStyle(bsSolid);
  }
  brush->SetStyle(bsClear);
  Canvas->GetFont()->SetColor(ink);
  const Integer textTop = Rect.Top + (Rect.Height() - Canvas->TextHeight(Text)) / 2;
  Canvas->TextRect(Rect, sample.Right + 5, textTop, Text);
  brush->SetStyle(bsSolid);
}

std::optional<TFormatSide> HitBorderSide(const std::array<TRect, 4>& L, Integer X, Integer Y) {
  const TRect& left = L[fsLeft];
  const TRect& right = L[fsRight];
  const TRect& top = L[fsTop];
  const TRect& bottom = L[fsBottom];
  // The left and top lines take clicks from the picture's edge up to 10 pixels past the line, the
  // other two within 10 pixels on both sides. With the left line at x = 20, X from 0 to 30 hits
  // it. Near a corner where two zones overlap, the order of these tests decides.
  if (Between(Y, left.Top, left.Bottom) && Between(X, 0, left.Left + 10)) return fsLeft;
  if (Between(Y, right.Top, right.Bottom) && Between(X, right.Left - 10, right.Left + 10)) return fsRight;
  if (Between(X, top.Left, top.Right) && Between(Y, 0, top.Top + 10)) return fsTop;
  if (Between(X, bottom.Left, bottom.Right) && Between(Y, bottom.Top - 10, bottom.Top + 10)) return fsBottom;
  return std::nullopt;
}

// ---- TLine

TLine::TLine(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 3, 50); }

void TLine::SetLineColor(TColor Value) {
  FColor = Value;
  Invalidate();
}

void TLine::SetStyle(TPenStyle Value) {
  FStyle = Value;
  Invalidate();
}

void TLine::SetLineShape(TLineShape Value) {
  FLineShape = Value;
  Invalidate();
}

void TLine::SetBrushColor(TColor Value) {
  FBrushColor = Value;
  Invalidate();
}

void TLine::SetLineWidth(Integer Value) {
  // The width is kept as the control's own size, not in a field, so the shape must be set before
  // the width: under the wrong shape the value would change the line's length.
  if (FLineShape == lsTopLine) SetHeight(Value);
  else SetWidth(Value);
}

void TLine::Paint() {
  TCanvas* c = GetCanvas();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(FBrushColor);
  c->FillRect(TRect{0, 0, GetWidth(), GetHeight()});
  TPen* pen = c->GetPen();
  pen->SetWidth(1);
  pen->SetColor(FColor);
  pen->SetStyle(FStyle);
  c->GetBrush()->SetStyle(bsClear);
  // The line is built of one-pixel strokes side by side, one to three of them: a size of 5 draws
  // 3, and a size of 0 still runs the loop once.
  const Integer thick = std::min<Integer>(FLineShape == lsTopLine ? GetHeight() : GetWidth(), 3);
  for (Integer i = 0; i < std::max<Integer>(thick, 1); ++i) {
    if (FLineShape == lsTopLine) {
      c->MoveTo(0, i);
      c->LineTo(GetWidth(), i);
    } else {
      c->MoveTo(i, 0);
      c->LineTo(i, GetHeight());
    }
  }
  c->GetBrush()->SetStyle(bsSolid);
}

// ---- TEntityColorButton

TEntityColorButton::TEntityColorButton(TComponent* AOwner, Integer GlyphWidth, TColor Color)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->SetSize(GlyphWidth, 14);
  TCanvas* g = FGlyph->GetCanvas();
  g->GetBrush()->SetColor(Color);
  // The fill has to reach pixel (2, 2), from which the button's colour is read. The grey frame
  // takes the outermost pixels, so GlyphWidth must be at least 4.
  g->FillRect(TRect{0, 0, GlyphWidth, 14});
  g->GetBrush()->SetColor(clGray);
  g->FrameRect(TRect{0, 0, GlyphWidth, 14});
  SetBounds(0, 0, 18, 18);
}

// The bitmap is the one place the colour is stored; repainting the glyph changes what the button
// stands for.
TColor TEntityColorButton::GetGlyphColor() const { return FGlyph->GetCanvas()->GetPixel(2, 2); }

void TEntityColorButton::SetGlyphColor(TColor Color) {
  TCanvas* g = FGlyph->GetCanvas();
  g->GetBrush()->SetStyle(bsSolid);
  g->GetBrush()->SetColor(Color);
  // Covers pixel (2, 2), so GetGlyphColor returns the new colour, and leaves the glyph's frame
  // untouched.
  g->FillRect(TRect{2, 2, 12, 12});
  Invalidate();
}

void TEntityColorButton::SetDown(bool Value) {
  // Releasing a sibling comes back into this method with false, which skips the loop below, so the
  // calls go no deeper than one level.
  if (FDown == Value) return;
  FDown = Value;
  if (Value && GetParent() != nullptr) {
    for (Integer i = 0; i < GetParent()->GetControlCount(); ++i)
      if (auto* other = dynamic_cast<TEntityColorButton*>(GetParent()->GetControls(i)); other && other != this)
        other->SetDown(false);
  }
  Invalidate();
}

void TEntityColorButton::Click() {
  // The button goes down before the base class reports the click, so a click handler already finds
  // it pressed and its siblings released.
  SetDown(true);
  TGraphicControl::Click();
}

void TEntityColorButton::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r{0, 0, GetWidth(), GetHeight()};
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(FDown ? clBtnHighlight : clBtnFace);
  c->FillRect(r);
  // Raised when up, sunken when down.
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  c->GetPen()->SetColor(FDown ? clBtnShadow : clBtnHighlight);
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Left, r.Top);
  c->LineTo(r.Right - 1, r.Top);
  c->GetPen()->SetColor(FDown ? clBtnHighlight : clBtnShadow);
  // Goes on from the top right corner, where the previous stroke ended, so the two pen colours
  // meet at opposite corners.
  c->LineTo(r.Right - 1, r.Bottom - 1);
  c->LineTo(r.Left, r.Bottom - 1);
  const Integer off = FDown ? 1 : 0;
  // A 14 pixel glyph on an 18 pixel button sits at 2, or at 3 while the button is down, which
  // makes it seem to move with the press.
  c->Draw((r.Width() - FGlyph->GetWidth()) / 2 + off, (r.Height() - FGlyph->GetHeight()) / 2 + off, FGlyph.get());
}

}  // namespace kelbox
