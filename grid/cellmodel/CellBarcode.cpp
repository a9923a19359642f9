/*
 * Loads the settings into a local TKelBarcode, asks it for its width and sizes the graphic from
 * that and Info.Height. The canvas is then settled: the caller's, a metafile recording or the
 * bitmap's own. Background, bars and text follow in that order, the text in a strip kept free of
 * bars.
 */
#include "grid/cellmodel/CellBarcode.h"

#include <cmath>
#include <memory>

#include "content/KelBarcode.h"
#include "content/metafile/MetafileEn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void DrawBarCode(TGraphic* Graphic, TCanvas* Canvas, const TBarCodeInfo& Info) {
  TKelBarcode barcode(nullptr);
  barcode.SetAngle(Info.Angle);
  barcode.SetRatio(Info.Ratio);
  barcode.SetModul(Info.Modul);
  barcode.SetCheckSum(Info.Checksum);
  barcode.SetColor(Info.Color);
  barcode.SetTyp(Info.Typ);
  barcode.SetText(StringToAnsi(Info.Text));
  barcode.SetCheckSumMethod(Info.CheckSumMethod);
  barcode.SetColorBar(Info.ColorBar);

  const bool upright = Info.Angle == 90 || Info.Angle == 270;
  const Integer barWidth = barcode.GetWidth();
  // A barcode 95 wide with Height 60 gives 95 x 60 at angle 0 and 60 x 95 at 90.
  const Integer width = upright ? Info.Height : barWidth;
  const Integer height = upright ? barWidth : Info.Height;
  if (Graphic) Graphic->SetSize(width, height);

  // Without a canvas a metafile graphic is recorded through a metafile
  // canvas, whose release (on every way out) hands it the recording; a
  // bitmap is drawn on through its own canvas.
  std::unique_ptr<TMetafileCanvasEn> recording;
  if (!Canvas && dynamic_cast<TMetafileEn*>(Graphic)) {
    recording = std::make_unique<TMetafileCanvasEn>(static_cast<TMetafileEn*>(Graphic), nullptr);
    Canvas = recording.get();
  }
  if (!Canvas) {
    auto* bitmap = dynamic_cast<TBitmap*>(Graphic);
    if (!bitmap) throw EInvalidGraphicOperation("DrawBarCode needs a canvas or a bitmap to draw on");
    Canvas = bitmap->GetCanvas();
  }

  Canvas->GetBrush()->SetColor(Info.Color);
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->FillRect(TRect{0, 0, width, height});

  if (Trim(Info.Text).empty()) return;

  // Text takes 14 pixels of Info.Height, so 60 leaves bars of 46. At 180 they start at top 14 and
  // at 270 at left 14, freeing the side where the turned text goes.
  const Integer barLength = (upright ? width : height) - (Info.ShowText ? 14 : 0);
  barcode.SetLeft(0);
  barcode.SetTop(0);
  barcode.SetHeight(barLength);
  if (Info.Typ == bcCodePostNet && Info.Angle == 0) {
    // PostNet's short bars stand on the baseline.
    barcode.SetTop(barLength);
    barcode.SetHeight(-barLength);
  } else if (Info.Angle == 180) {
    barcode.SetTop(height - barLength);
  } else if (Info.Angle == 270) {
    barcode.SetLeft(width - barLength);
  }
  barcode.DrawBarcode(Canvas);

  if (!Info.ShowText) return;
  const String text = AnsiToString(barcode.GetText());
  // The canvas may be the caller's, so its font is copied here and put back after the text.
  TFont saved;
  saved.Assign(*Canvas->GetFont());
  TFont* font = Canvas->GetFont();
  font->SetName(u"Courier New");
  font->SetHeight(-12);
  font->SetStyle(TFontStyles());
  font->SetColor(Info.ColorBar);
  const Integer textWidth = Canvas->TextWidth(text);
  // Orientation counts tenths of a degree: 90 becomes 900.
  font->SetOrientation(static_cast<Integer>(Round(Info.Angle)) * 10);
  Canvas->GetBrush()->SetStyle(bsClear);
  // Centres the text along the barcode's width. At 90, height 95 and text 35 give a start at y 65,
  // from which the text runs up to 30.
  if (Info.Angle == 0)
    Canvas->TextOut((width - textWidth) / 2, height - 12, text);
  else if (Info.Angle == 90)
    Canvas->TextOut(width - 12, height - (height - textWidth) / 2, text);
  else if (Info.Angle == 180)
    Canvas->TextOut(width - (width - textWidth) / 2, 12, text);
  else
    Canvas->TextOut(12, (height - textWidth) / 2, text);
  Canvas->GetFont()->Assign(saved);
}

}  // namespace kelbox
