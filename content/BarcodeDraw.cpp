// Painting a module string: one filled quadrilateral per element, turned
// about the drawing origin.
#include <cmath>
#include <numbers>

#include "content/KelBarcode.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void TKelBarcode::DoLines(const AnsiString& Data, TCanvas* Canvas) {
  if (!Canvas) return;
  const double a = FAngle / 180.0 * std::numbers::pi;
  const double s = std::sin(a), c = std::cos(a);
  // Extent of the bars along the text: the last pixel column of an
  // unturned barcode is W - 1, so the turned ones land on 0..W-1 too.
  int64_t total = 0;
  for (const char ch : Data) {
    Integer w = 0;
    TKelBarLineType lt;
    OneBarProps(ch, w, lt);
    total += w;
  }
  const double W = total > 0 ? static_cast<double>(total - 1) : 0.0;
  const double H = FHeight;
  TPoint origin{FLeft, FTop};
  TPoint shift;
  if (s >= 0 && c >= 0)
    shift = {0, static_cast<Integer>(Round(W * s))};
  else if (s >= 0)
    shift = {static_cast<Integer>(-Round(W * c)), static_cast<Integer>(Round(W * s - H * c))};
  else if (c >= 0)
    shift = {static_cast<Integer>(-Round(H * s)), 0};
  else
    shift = {static_cast<Integer>(-Round(H * s) - Round(W * c)), static_cast<Integer>(-Round(H * c))};
  origin.X += shift.X;
  origin.Y += shift.Y;

  TPen* pen = Canvas->GetPen();
  TBrush* brush = Canvas->GetBrush();
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  brush->SetStyle(bsSolid);
  auto turn = [&](double px, double py) {
    return TPoint{origin.X + static_cast<Integer>(Round(px * c + py * s)),
                  origin.Y + static_cast<Integer>(Round(-px * s + py * c))};
  };
  Integer x = 0;
  for (const char ch : Data) {
    Integer w = 0;
    TKelBarLineType lt = white;
    OneBarProps(ch, w, lt);
    if (w <= 0) continue;  // a zero-width element has nothing to paint
    const TColor color = lt == white ? FColor : FColorBar;
    pen->SetColor(color);
    brush->SetColor(color);
    const Integer h = lt == black_half ? FHeight * 2 / 5 : FHeight;
    const TPoint pts[4] = {turn(x, 0), turn(x, h), turn(x + w - 1, h), turn(x + w - 1, 0)};
    Canvas->Polygon(pts, 4);
    x += w;
  }
}

void TKelBarcode::DrawBarcode(TCanvas* Canvas) {
  if (!Canvas) return;
  // The canvas gets its font, pen and brush back however drawing ends.
  struct Saved {
    TCanvas* canvas;
    TFont font;
    TPen pen;
    TBrush brush;
    explicit Saved(TCanvas* c) : canvas(c) {
      font.Assign(*c->GetFont());
      pen.Assign(*c->GetPen());
      brush.Assign(*c->GetBrush());
    }
    ~Saved() {
      canvas->GetFont()->Assign(font);
      canvas->GetPen()->Assign(pen);
      canvas->GetBrush()->Assign(brush);
    }
  } saved(Canvas);
  const AnsiString data = MakeData();
  DoLines(data, Canvas);
}

}  // namespace kelbox
