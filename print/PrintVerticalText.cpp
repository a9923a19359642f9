// Vertical text in a printed cell: characters stacked top to bottom in
// columns that run left to right, brackets and colons turned on their side.
// A cell object lays its columns out in device pixels; a position without
// one lays them out in print pixels, as the grid does on the screen, and
// scales the positions at the end. Both go through the same two steps.
#include <algorithm>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "print/KelPrint.h"
#include "print/PrintDraw.h"
#include "print/PrintText.h"

namespace kelbox {

namespace {

struct TVerticalGlyph {
  String Ch;
  Integer W = 0, H = 0;
  Integer B = 0;  // how far right of its box a turned character starts
  Boolean Turned = false, Space = false;
};

struct TVerticalColumn {
  size_t First = 0, Count = 0;
  Integer Height = 0;
};

struct TVerticalLayout {
  std::vector<TVerticalGlyph> Glyphs;
  std::vector<TVerticalColumn> Columns;
  Integer MaxW = 0, MaxColH = 0;
};

// The characters of Text measured on Canvas and cut into columns of at most
// Avail, Gap between two characters, a space SpaceHeight high. A character
// taller than Avail makes a column of its own.
TVerticalLayout LayOutVerticalColumns(TCanvas* Canvas, const String& Text, Integer Avail, Integer Gap,
                                      Integer SpaceHeight) {
  TVerticalLayout l;
  for (size_t i = 0; i < Text.size(); ++i) {
    TVerticalGlyph g;
    // A surrogate pair is one character: its halves alone are no glyphs.
    const bool pair =
        Text[i] >= 0xD800 && Text[i] <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF;
    g.Ch = Text.substr(i, pair ? 2 : 1);
    if (pair) ++i;
    g.W = CanvasTextWidth(Canvas, g.Ch);
    g.H = CanvasTextHeight(Canvas, g.Ch);
    g.Turned = g.Ch.size() == 1 && IsRotatedChar(g.Ch[0]);
    g.Space = g.Ch == u" ";
    if (g.Turned) {
      Integer offY = 0;
      print_text::RotatedTextExtent(g.W, g.H, 270, offY, g.B);
    }
    if (g.Space) g.H = SpaceHeight;
    l.Glyphs.push_back(std::move(g));
  }
  const size_t n = l.Glyphs.size();
  TVerticalColumn cur;
  int64_t height = 0, gap = 0;
  for (size_t i = 0; i < n;) {
    const TVerticalGlyph& g = l.Glyphs[i];
    l.MaxW = std::max(l.MaxW, g.W);
    height += g.H + gap;
    gap = Gap;
    if (height == Avail || g.H > Avail) {
      ++cur.Count;
      cur.Height = SaturateInt32(height);
      l.Columns.push_back(cur);
      ++i;
      cur = TVerticalColumn{i, 0, 0};
      if (i < n) height = gap = 0;
    } else if (height > Avail) {
      // The column ends before this character, which starts the next.
      cur.Height = SaturateInt32(height - g.H);
      l.Columns.push_back(cur);
      cur = TVerticalColumn{i, 0, 0};
      height = gap = 0;
    } else {
      ++cur.Count;
      ++i;
    }
  }
  if (cur.Count > 0) {
    cur.Height = SaturateInt32(height);
    l.Columns.push_back(cur);
  }
  for (const TVerticalColumn& c : l.Columns) l.MaxColH = std::max(l.MaxColH, c.Height);
  return l;
}

// How layout units become device pixels.
struct TVerticalPlacement {
  double UnitX = 1, UnitY = 1;  // device pixels per layout unit
  double ColumnGap = 2;         // layout units between two columns
  Integer ColumnWidth = 0;      // a column's width on the device
  Integer LastHeight = 0;       // the last column's height on the device
  Integer Gap = 0;              // layout units below each character
  Integer SpaceAdvance = 0;     // layout units a space moves down
};

Integer VerticalRound(double Value) { return SaturateInt32(RoundHalfAway(Value)); }

// Draws the columns of L into block D, each character clipped to Clip.
void DrawVerticalColumns(TCanvas* Canvas, const TVerticalLayout& L, const TVerticalPlacement& P, const TRect& D,
                         const TRect& Clip) {
  TBrush* brush = Canvas->GetBrush();
  const TBrushStyle style = brush->GetStyle();
  // A character drawn on the brush would fill all of Clip and wipe the ones
  // before it: the background goes down once, the characters over it.
  if (style != bsClear) {
    Canvas->FillRect(Clip);
    brush->SetStyle(bsClear);
  }
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  const HDC dc = Canvas->GetHandle();
  const size_t last = L.Columns.size() - 1;
  for (size_t j = 0; j < L.Columns.size(); ++j) {
    const TVerticalColumn& column = L.Columns[j];
    // The last column is centred in the block whatever the alignment.
    const Integer y0 = j == last ? D.Top + (D.Bottom - D.Top - P.LastHeight) / 2 : D.Top;
    const int64_t left = int64_t{D.Left} + static_cast<int64_t>(j) * P.ColumnWidth;
    int64_t y = 0;
    for (size_t i = column.First; i < column.First + column.Count; ++i) {
      const TVerticalGlyph& g = L.Glyphs[i];
      if (g.Space) {
        y += P.SpaceAdvance;
        continue;
      }
      const double inner = (L.MaxW - g.W) / 2 + P.ColumnGap * static_cast<double>(j) + g.B;
      const Integer x = SaturateInt32(VerticalRound(inner * P.UnitX) + left);
      const Integer top = SaturateInt32(VerticalRound(static_cast<double>(y) * P.UnitY) + int64_t{y0});
      if (g.Turned) {
        const HFONT turned = CreateAngleFont(Canvas->GetFont(), 270);
        const HGDIOBJ old = SelectObject(dc, turned);
        TextOutClipped(Canvas, Clip, x, top, g.Ch);
        SelectObject(dc, old);
        DeleteObject(turned);
      } else {
        TextOutClipped(Canvas, Clip, x, top, g.Ch);
      }
      y += P.Gap + g.H;
    }
  }
  brush->SetStyle(style);
}

}  // namespace

void TKelPrint::DrawVerticalText(Integer Space, TCanvas* Canvas, TCellInfo* /*Cell*/, const TRect& Rect,
                                 const String& Text, TAlignment Align, TVerAlignment VerAlign, Integer DestLeft,
                                 Integer DestTop, double ScaleX, double ScaleY) {
  if (!Canvas || Text.empty()) return;
  const Integer avail = VerticalRound((int64_t{Rect.Bottom} - Rect.Top) * ScaleY);
  const Integer gap = VerticalRound(Space * ScaleY);
  const TVerticalLayout l = LayOutVerticalColumns(Canvas, Text, avail, gap, VerticalRound(ScaleY));
  if (l.Columns.empty()) return;
  const auto count = static_cast<int64_t>(l.Columns.size());
  const int64_t width = VerticalRound(2 * ScaleX) * (count - 1) + count * l.MaxW;
  const TRect rd{VerticalRound(Rect.Left * ScaleX) + DestLeft, VerticalRound(Rect.Top * ScaleY) + DestTop,
                 VerticalRound(Rect.Right * ScaleX) + DestLeft, VerticalRound(Rect.Bottom * ScaleY) + DestTop};
  const TRect d = TCustomKelGrid::GetDrawRect(rd, SaturateInt32(width), l.MaxColH, Align, VerAlign);
  TVerticalPlacement p;
  p.ColumnGap = 2 * ScaleX;
  p.ColumnWidth = l.MaxW;
  p.LastHeight = l.Columns.back().Height;
  p.Gap = gap;
  p.SpaceAdvance = VerticalRound((Space + 1.0) * ScaleY);
  DrawVerticalColumns(Canvas, l, p, d, rd);
}

void TKelPrint::DrawEmptyCellVerticalText(Integer Space, TCanvas* Canvas, const TRect& Rect, const String& Text,
                                          TAlignment Align, TVerAlignment VerAlign, Integer DestLeft, Integer DestTop,
                                          double ScaleX, double ScaleY) {
  if (!Canvas || !FKelGrid || Text.empty()) return;
  // Laid out in print pixels with the grid's font at its print zoom, as the
  // screen lays it out: the drawing below takes every measure from here, so
  // the positions stay in one unit until they are scaled.
  TBitmap scratch;
  TCanvas* measure = scratch.GetCanvas();
  measure->GetFont()->Assign(*FKelGrid->GetFont());
  measure->GetFont()->SetHandle(CreateZoomFont(measure, measure->GetFont(), FKelGrid->GetPrintZoom()));
  const TVerticalLayout l = LayOutVerticalColumns(measure, Text, Rect.Bottom - Rect.Top, Space, 1);
  if (l.Columns.empty()) return;
  const auto count = static_cast<int64_t>(l.Columns.size());
  const int64_t width = count * l.MaxW + 2 * (count - 1);
  const TRect block = TCustomKelGrid::GetDrawRect(Rect, SaturateInt32(width), l.MaxColH, Align, VerAlign);
  const auto device = [&](const TRect& R) {
    return TRect{VerticalRound(R.Left * ScaleX) + DestLeft, VerticalRound(R.Top * ScaleY) + DestTop,
                 VerticalRound(R.Right * ScaleX) + DestLeft, VerticalRound(R.Bottom * ScaleY) + DestTop};
  };
  TVerticalPlacement p;
  p.UnitX = ScaleX;
  p.UnitY = ScaleY;
  p.ColumnGap = 2;
  p.ColumnWidth = VerticalRound(l.MaxW * ScaleX);
  p.LastHeight = VerticalRound(l.Columns.back().Height * ScaleY);
  p.Gap = Space;
  p.SpaceAdvance = Space + 1;
  DrawVerticalColumns(Canvas, l, p, device(block), device(Rect));
}

}  // namespace kelbox
