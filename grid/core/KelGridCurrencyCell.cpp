// The accounting look of a money cell: one digit per ruled column, laid out
// from the right, the line left of the last decimal column and every third
// line after it in their own colours.
#include <algorithm>

#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
const char16_t* const CapitalDigits[10] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};
}  // namespace

void TCustomKelGrid::DrawCurrenyCell(TCanvas* Canvas, const TRect& LineRect, const TRect& TextRect, Integer TextTop,
                                     TColor DecimalLineColor, TColor ThousandLineColor, const WideString& Symbol,
                                     const WideString& Digits, double Value, AnsiChar MaskChar, Boolean Chinese) {
  DrawCurrencyColumns(Canvas, FCurrency, LineRect, TextRect, TextTop, DecimalLineColor, ThousandLineColor, Symbol,
                      Digits, Value, MaskChar, Chinese);
}

void DrawCurrencyColumns(TCanvas* Canvas, const TCurrencyLook& Look, const TRect& LineRect, const TRect& TextRect,
                         Integer TextTop, TColor DecimalLineColor, TColor ThousandLineColor, const String& Symbol,
                         const String& Digits, double Value, char MaskChar, bool Chinese) {
  const Integer w = Look.CellWidth;
  // A column width below one pixel would never reach the left edge.
  if (!Canvas || w < 1) return;
  const Integer off = (w - CanvasTextWidth(Canvas, Chinese ? String(u"壹") : String(u"9"))) / 2 + 1;
  Integer x = TextRect.Right + 2;
  Integer n = 0;
  Integer k = Look.Digits;
  TColor lineColor = DecimalLineColor;

  const auto step = [&] {
    ++n;
    x -= w;
    if (n == k) {
      Canvas->GetPen()->SetColor(lineColor);
      k = 3;
      n = 0;
      lineColor = ThousandLineColor;
    } else {
      Canvas->GetPen()->SetColor(Look.SeparatorColor);
    }
    if (x >= TextRect.Left) {
      Canvas->MoveTo(x, LineRect.Top);
      Canvas->LineTo(x, LineRect.Bottom);
    }
  };

  if (Value != 0) {
    const String mask = MaskChar != 0 ? AnsiToString(AnsiString(1, MaskChar)) : String();
    // Characters that do not all find a whole column would show another
    // amount, its leading digits or its sign cut away: the columns that fit
    // show '#' instead, as a number too wide for its cell does.
    const size_t columns = static_cast<size_t>(std::max<Integer>(0, (TextRect.Right + 2 - TextRect.Left) / w));
    const size_t needed =
        static_cast<size_t>(std::count_if(Digits.begin(), Digits.end(), [](Char c) { return c != u'.' && c != u','; }));
    const bool tooWide = needed > columns;
    const String shownDigits = tooWide ? String(columns, u'#') : Digits;
    for (auto i = shownDigits.size(); i-- > 0;) {
      const Char ch = shownDigits[i];
      if (ch == u'.' || ch == u',') continue;
      step();
      String shown;
      if (tooWide) shown = String(1, ch);
      else if (MaskChar != 0) shown = mask;
      else if (Chinese && ch >= u'0' && ch <= u'9') shown = CapitalDigits[ch - u'0'];
      else shown = String(1, ch);
      CanvasTextRect(Canvas, TextRect, x + off, TextTop, shown);
    }
    if (!Symbol.empty() && !tooWide) {
      step();
      CanvasTextRect(Canvas, TextRect, x + (w - CanvasTextWidth(Canvas, Symbol)) / 2, TextTop, Symbol);
    }
  }
  while (x > TextRect.Left) step();
}

}  // namespace kelbox
