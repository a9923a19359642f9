// The font a printed cell's text is drawn in: the cell's font with what the
// grid's cell-data handler assigned, at the scale of the canvas it goes to
// and the grid's print zoom.
#include <algorithm>

#include "print/KelPrint.h"
#include "print/PrintText.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void TKelPrint::AssignFont(TCanvas* Canvas, TFont* Font, TPrintCellData* Data) {
  if (!Canvas) return;
  TFont* font = Canvas->GetFont();
  if (Font) font->Assign(*Font);
  if (Data) {
    if (Data->TestSet(cdFontSize)) font->SetSize(Data->GetFontSize());
    TFontStyles style = font->GetStyle();
    const auto set = [&](TCellDataBit Bit, TFontStyle Style, Boolean On) {
      if (!Data->TestSet(Bit)) return;
      if (On) style.Include(Style);
      else style.Exclude(Style);
    };
    set(cdFontBold, fsBold, Data->GetFontBold());
    set(cdFontItalic, fsItalic, Data->GetFontItalic());
    set(cdFontStrikethrough, fsStrikeOut, Data->GetFontStrikethrough());
    set(cdFontUnderline, fsUnderline, Data->GetFontUnderline());
    font->SetStyle(style);
    if (Data->TestSet(cdFontCharset)) font->SetCharset(Data->GetFontCharset());
    if (Data->TestSet(cdFontName)) font->SetName(AnsiToString(Data->GetFontName()));
    if (Data->TestSet(cdFontColor)) font->SetColor(Data->GetFontColor());
  }
  FShownFont.Assign(*font);
  const Integer size = font->GetSize();
  if (!Printing) {
    // Preview and screen: points at 96 pixels per inch, times the output
    // scale.
    const double height = std::clamp(size * 96.0 / 72.0 * ScaleY, -1e9, 1e9);
    font->SetHeight(-SaturateInt32(ScaleY == 1.0 ? RoundHalfAway(height) : static_cast<int64_t>(height)));
  } else {
    // On the printer the points are taken at the printer's own resolution
    // (a font copied from the grid carries the screen's).
    const Integer dpi = GetDeviceCaps(Canvas->GetHandle(), LOGPIXELSY);
    if (dpi > 0) {
      font->SetPixelsPerInch(dpi);
      font->SetSize(size);
    }
  }
  font->SetHandle(CreateZoomFont(Canvas, font, FKelGrid ? FKelGrid->GetPrintZoom() : FPrintZoom));
}

}  // namespace kelbox
