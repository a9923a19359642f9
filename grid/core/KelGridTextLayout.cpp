// Placing text inside a cell: the block a (possibly rotated) text occupies,
// the box of a block of known size, and vertical text, whose characters
// stack top to bottom in columns that run left to right.
#include <algorithm>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridTextMeasure.h"
#include "grid/core/RowKinds.h"
#include "grid/core/SidewaysChars.h"
#include "grid/core/TextLines.h"

namespace kelbox {

namespace {

// Characters drawn turned sideways in vertical text.
bool IsBracket(const String& Ch) { return Ch.size() == 1 && IsSidewaysChar(Ch[0]); }

// One character of vertical text with its extents.
struct Glyph {
  String Ch;
  Integer W = 0, H = 0;
  Integer OriginX = 0, OriginY = 0;  // of a turned character
  bool Bracket = false, Space = false;
};

std::vector<Glyph> MeasureGlyphs(TCanvas* Canvas, const String& Text) {
  std::vector<Glyph> glyphs;
  for (size_t i = 0; i < Text.size(); ++i) {
    Glyph g;
    // A surrogate pair stays one character.
    const bool pair = Text[i] >= 0xD800 && Text[i] <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
                      Text[i + 1] <= 0xDFFF;
    g.Ch = Text.substr(i, pair ? 2 : 1);
    if (pair) ++i;
    g.W = CanvasTextWidth(Canvas, g.Ch);
    g.H = CanvasTextHeight(Canvas, g.Ch);
    g.Bracket = IsBracket(g.Ch);
    g.Space = g.Ch == u" ";
    if (g.Bracket) RotatedTextExtent(g.W, g.H, 270, g.OriginX, g.OriginY);
    if (g.Space) g.H = 1;
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

struct Column {
  size_t First = 0, Count = 0;
  Integer Height = 0;  // running height when the column ended
};

}  // namespace

namespace paint {

size_t WrappedLength(HDC DC, const Char* Text, size_t Count, Integer Width, UINT Format, Integer Height) {
  if (Text == nullptr || Count <= LongTextLine) return Count;
  TEXTMETRIC tm{};
  if (!GetTextMetrics(DC, &tm)) return Count;
  const int64_t line = std::max<int64_t>(tm.tmHeight, 1);
  const int64_t enough = std::max<int64_t>(Height, 0) + 2 * line;
  // A first guess from the average character: the lines that fill Height,
  // twice over.
  const int64_t perLine = std::max<int64_t>(Width, 1) / std::max<int64_t>(tm.tmAveCharWidth, 1) + 2;
  const int64_t guess = std::min<int64_t>((enough / line + 1) * perLine * 2, int64_t{1} << 40);
  const auto first = std::max<size_t>(LongTextLine, static_cast<size_t>(guess));
  return GrowingStart(Text, Count, first, [&](size_t Length) {
    TRect r{0, 0, std::max<Integer>(Width, 1), 0};
    const Integer h = KelDrawText(DC, Text, static_cast<Integer>(Length), r, (Format | DT_CALCRECT) & ~DT_SINGLELINE);
    return h >= enough;
  });
}

}  // namespace paint

TRect TCustomKelGrid::GetDrawRect(const TRect& R, Integer Width, Integer Height, TAlignment Alignment,
                                  TVerAlignment VerAlignment) {
  Integer left = R.Left;
  if (Alignment == taRightJustify) left = R.Right - Width;
  else if (Alignment == taCenter) left = R.Left + std::max((R.Right - R.Left - Width) / 2, 0);
  Integer top = R.Top;
  if (VerAlignment == vtaBottom) top = R.Bottom - Height;
  else if (VerAlignment == vtaCenter) top = R.Top + std::max((R.Bottom - R.Top - Height) / 2, 0);
  return TRect{left, top, left + Width, top + Height};
}

TRect TCustomKelGrid::GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& R, TAlignment Alignment,
                                  TVerAlignment VerAlignment, Integer Angle) {
  Integer width = 0, height = 0;
  // A long line that is not right-aligned or turned is measured only until
  // it passes the box's width: its box starts at the left edge then (a
  // centred line wider than the box starts there too), and what lies past
  // the right edge is never shown. Its rectangle ends there.
  const Integer room = std::max(R.Right - R.Left, 0);
  const bool cut = Alignment != taRightJustify && Angle % 360 == 0;
  auto add = [&](const String& Line) {
    if (Line.empty()) return;
    TSize size{0, 0};
    if (cut && Line.size() > LongTextLine) {
      const size_t shown = GrowingStart(Line.data(), Line.size(), LongTextLine, [&](size_t Length) {
        size = paint::MeasureText(Canvas, Line.substr(0, Length));
        return size.cx > room;
      });
      if (shown == Line.size()) size = paint::MeasureText(Canvas, Line);
    } else {
      size = paint::MeasureText(Canvas, Line);
    }
    Integer w = size.cx, h = size.cy;
    if (Angle % 360 != 0) {
      Integer x = 0, y = 0;
      RotatedTextExtent(w, h, Angle, x, y);
    }
    width = std::max(width, w);
    height += h;
  };
  // Most cell texts are one line: measured as they are, without a split.
  if (!HasLineBreak(Text)) {
    add(Text);
  } else {
    for (const String& line : SplitTextLines(Text)) add(line);
  }
  return GetDrawRect(R, width, height, Alignment, VerAlignment);
}

void TCustomKelGrid::DrawVerticalText(Integer Space, TCanvas* Canvas, const TRect& R, const WideString& Text,
                                      TAlignment Alignment, TVerAlignment VerAlignment) {
  if (!Canvas || Text.empty()) return;
  const std::vector<Glyph> glyphs = MeasureGlyphs(Canvas, Text);
  const Integer c = R.Bottom - R.Top;

  // Break the characters into columns.
  std::vector<Column> columns;
  Column cur;
  Integer a = 0, gap = 0, widest = 0, tallest = 0;
  for (size_t i = 0; i < glyphs.size();) {
    const Glyph& g = glyphs[i];
    widest = std::max(widest, g.W);
    a += g.H + gap;
    gap = Space;
    if (a == c || g.H > c) {
      ++cur.Count;
      tallest = std::max(tallest, a);
      cur.Height = a;
      columns.push_back(cur);
      ++i;
      cur = Column{i, 0, 0};
      if (i < glyphs.size()) a = gap = 0;
    } else if (a > c) {
      // Ends before this character, which starts the next column.
      tallest = std::max(tallest, a - g.H);
      cur.Height = a - g.H;
      columns.push_back(cur);
      cur = Column{i, 0, 0};
      a = gap = 0;
    } else {
      ++cur.Count;
      ++i;
    }
  }
  if (cur.Count > 0) {
    tallest = std::max(tallest, a);
    cur.Height = a;
    columns.push_back(cur);
  }
  if (columns.empty()) return;

  const auto count = static_cast<Integer>(columns.size());
  const TRect box = GetDrawRect(R, count * widest + (count - 1) * 2, tallest, Alignment, VerAlignment);
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  for (Integer j = 0; j < count; ++j) {
    const Column& col = columns[static_cast<size_t>(j)];
    const Integer x = box.Left + j * widest + 2 * j;
    // The last column is centred in the box whatever the alignment.
    Integer y = j == count - 1 ? box.Top + (box.Bottom - box.Top - col.Height) / 2 : box.Top;
    for (size_t i = col.First; i < col.First + col.Count; ++i) {
      const Glyph& g = glyphs[i];
      const Integer gx = x + (widest - g.W) / 2;
      if (g.Space) {
        y += Space + 1;
        continue;
      }
      if (g.Bracket) {
        const HDC dc = Canvas->GetHandle();
        const HFONT font = CreateAngleFont(Canvas->GetFont(), 270);
        const HGDIOBJ old = SelectObject(dc, font);
        TextOut(dc, gx + g.OriginX, y + g.OriginY, g.Ch);
        SelectObject(dc, old);
        DeleteObject(font);
      } else {
        CanvasTextRect(Canvas, R, gx, y, g.Ch);
      }
      y += g.H + Space;
    }
  }
}

Boolean TCustomKelGrid::CellTextCanDraw(Integer ARow, Integer ACol) const {
  if (ARow < 0 || ARow >= static_cast<Integer>(FSheet.RowRecords().size())) return true;
  const TRowInfo& r = FSheet.RowRecords()[static_cast<size_t>(ARow)];
  if (RowKindTraits(r).BlankInGroupedColumns) {
    const TKelColumn* column = Columns(ACol);
    return !(column && column->FColGrouped && ARow >= FGroupHeaderRow && ARow <= FGroupFooterRow);
  }
  return LevelSpanCovers(RowKindTraits(r).Text, ACol, r.GroupedCol - 1);
}

}  // namespace kelbox
