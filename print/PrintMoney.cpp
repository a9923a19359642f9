// The money ruling of accounting paper on a printed page: one digit per
// ruled column, laid out from the right, the line left of the last decimal
// column and every third line after it in their own colours.
#include <algorithm>
#include <cmath>

#include "grid/cellmodel/TextDraw.h"
#include "print/KelPrint.h"
#include "print/PrintText.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
const char16_t* const MoneyCapitalDigits[10] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};
}  // namespace

void TKelPrint::DrawCurrenyCell(Boolean PrintLine, TCanvas* Canvas, Integer DestLeft, Integer DestTop, double ScaleX,
                                double ScaleY, const TRect& CellRect, const TRect& ClipRect, Integer TextY,
                                TColor DecimalColor, TColor ThousandColor, const AnsiString& Symbol, const String& Text,
                                double Value, char PasswordChar, Boolean IsChinese) {
  if (!FKelGrid || !Canvas) return;
  // A column narrower than a print pixel, or a scale that does not move
  // along the page, would never reach the cell's left edge.
  const int64_t w = RoundHalfAway(static_cast<double>(FPrintZoom) * FKelGrid->GetCurrencyCellWidth() / 100);
  if (w < 1 || !(ScaleX > 0) || !std::isfinite(ScaleX)) return;
  const auto deviceX = [&](int64_t X) {
    return SaturateInt32(RoundHalfAway(static_cast<double>(X) * ScaleX) + DestLeft);
  };
  const auto centred = [&](const String& Shown) {
    return (w - RoundHalfAway(CanvasTextWidth(Canvas, Shown) / ScaleX)) / 2 + 1;
  };
  const int64_t digitOffset = centred(IsChinese ? String(u"壹") : String(u"9"));

  TPen saved;
  saved.Assign(*Canvas->GetPen());
  Canvas->GetPen()->SetWidth(1);
  Canvas->GetPen()->SetStyle(psSolid);
  int64_t x = CellRect.Right;
  Integer taken = 0;
  Integer group = FKelGrid->GetCurrencyDigits();
  TColor lineColor = DecimalColor;
  if (group <= 0) {
    // Without decimals the decimal line is the cell's right edge: the
    // thousands lines start at once.
    group = 3;
    lineColor = ThousandColor;
  }
  const auto takeSlot = [&] {
    ++taken;
    x -= w;
    if (taken == group) {
      Canvas->GetPen()->SetColor(lineColor);
      group = 3;
      taken = 0;
      lineColor = ThousandColor;
    } else {
      Canvas->GetPen()->SetColor(FKelGrid->GetCurrencySeparatorColor());
    }
    if (PrintLine && deviceX(x) >= ClipRect.Left)
      LineTo(Canvas, TPoint{SaturateInt32(x), CellRect.Top - 1}, TPoint{SaturateInt32(x), CellRect.Bottom}, 1, DestLeft,
             DestTop, ScaleX, ScaleY, 0, 0, 0, 0);
  };

  if (Value != 0) {
    const String mask = PasswordChar != 0 ? AnsiToString(AnsiString(1, PasswordChar)) : String();
    // Characters that do not all find a whole column on the page would
    // print another amount, its leading digits or its sign cut away: the
    // columns that fit print '#' instead, as the screen shows it.
    const auto slotFits = [&](int64_t Slot) { return deviceX(x - Slot * w) >= ClipRect.Left; };
    const int64_t needed = std::count_if(Text.begin(), Text.end(), [](Char c) { return c != u'.' && c != u','; });
    const bool tooWide = needed > 0 && !slotFits(needed);
    String shownText = Text;
    if (tooWide) {
      int64_t fitting = 0;
      while (fitting < needed && slotFits(fitting + 1)) ++fitting;
      shownText.assign(static_cast<size_t>(fitting), u'#');
    }
    for (size_t i = shownText.size(); i-- > 0;) {
      const Char ch = shownText[i];
      if (ch == u'.') {
        // The point stands on the decimal line; the ruling itself marks it.
        if (!PrintLine) TextOutClipped(Canvas, ClipRect, deviceX(x - 1), TextY, mask.empty() ? String(u".") : mask);
        continue;
      }
      if (ch == u',') continue;
      takeSlot();
      String shown;
      if (tooWide) shown = String(1, ch);
      else if (!mask.empty()) shown = mask;
      else if (IsChinese && ch >= u'0' && ch <= u'9') shown = MoneyCapitalDigits[ch - u'0'];
      else shown = String(1, ch);
      TextOutClipped(Canvas, ClipRect, deviceX(x + digitOffset), TextY, shown);
    }
    if (!Symbol.empty() && !tooWide) {
      takeSlot();
      const String symbol = AnsiToString(Symbol);
      TextOutClipped(Canvas, ClipRect, deviceX(x + centred(symbol)), TextY, symbol);
    }
  }
  if (PrintLine) {
    // Each slot moves at least one device pixel at any sane scale; the
    // bound keeps a vanishing one from running on.
    int64_t slotsLeft = int64_t{ClipRect.Width()} + CellRect.Width() + 2;
    while (deviceX(x) > ClipRect.Left && slotsLeft-- > 0) takeSlot();
  }
  Canvas->GetPen()->Assign(saved);
}

}  // namespace kelbox
