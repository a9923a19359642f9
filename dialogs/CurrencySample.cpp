#include "dialogs/CurrencySample.h"

#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
// The amount every sample of the class shows.
constexpr double SampleAmount = 12345.2;
}  // namespace

TCurrencySample::TCurrencySample(TComponent* AOwner) : TCustomControl(AOwner) {}

void TCurrencySample::SetLook(const TCurrencyLook& Look, Boolean Ruled) {
  FLook = Look;
  FRuled = Ruled;
  Invalidate();
}

String TCurrencySample::AmountText() const { return Format(u"%.*f", {FLook.Digits, SampleAmount}); }

void TCurrencySample::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  // A white cell in its grid lines, as the sheet shows one.
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(r);
  c->GetBrush()->SetColor(static_cast<TColor>(0xC0C0C0));
  c->FrameRect(r);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  c->GetPen()->SetMode(pmCopy);
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->Assign(*GetFont());
  c->GetFont()->SetColor(clBlack);
  const String text = AmountText();
  const TRect textRect{r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1};
  const Integer top = r.Top + (r.Height() - c->TextHeight(text)) / 2;
  if (FRuled) {
    // The digit columns end a pixel short of the right line, as in a cell.
    const TRect columns{r.Left + 1, r.Top + 1, r.Right - 4, r.Bottom - 1};
    DrawCurrencyColumns(c, FLook, TRect{r.Left, r.Top + 1, r.Right, r.Bottom - 1}, columns, top,
                        FLook.DecimalSeparatorColor, FLook.ThousandSeparatorColor, FLook.Symbol, text, SampleAmount, 0,
                        false);
  } else {
    c->TextRect(textRect, textRect.Left, top, FLook.Symbol + text);
  }
}

}  // namespace kelbox
