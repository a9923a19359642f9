// Between the chart's font records and the framework's fonts.
#pragma once

#include "content/chart/ChartTypes.h"
#include "platform/graphics/Font.h"

namespace kelbox {

// Converts between a chart font record and a framework font, with the record's four separate style
// flags gathered into one style set on the way out and tested one by one on the way back.
inline void ChartFontToFont(const TChartFont& Source, TFont& Dest) {
  Dest.SetName(Source.Name);
  Dest.SetSize(Source.Size);
  Dest.SetCharset(Source.Charset);
  Dest.SetColor(Source.Color);
  TFontStyles style;
  if (Source.Bold) style.Include(fsBold);
  if (Source.Italic) style.Include(fsItalic);
  if (Source.Underline) style.Include(fsUnderline);
  if (Source.StrikeOut) style.Include(fsStrikeOut);
  // Replaces the whole set, so a style Dest had before does not linger.
  Dest.SetStyle(style);
}

inline TChartFont FontToChartFont(const TFont& Source) {
  TChartFont f;
  f.Name = Source.GetName();
  f.Size = Source.GetSize();
  f.Charset = Source.GetCharset();
  f.Color = Source.GetColor();
  const TFontStyles style = Source.GetStyle();
  f.Bold = style.Contains(fsBold);
  f.Italic = style.Contains(fsItalic);
  f.Underline = style.Contains(fsUnderline);
  f.StrikeOut = style.Contains(fsStrikeOut);
  return f;
}

}  // namespace kelbox
