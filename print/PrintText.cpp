#include "print/PrintText.h"

#include "platform/printing/PageUnits.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

HFONT CreateZoomFont(TCanvas* Canvas, TFont* Font, Integer Zoom) {
  LOGFONT lf;
  lf.lfHeight = SaturateInt32(RoundHalfAway(static_cast<double>(Font->GetHeight()) * Zoom / 100));
  const TFontStyles style = Font->GetStyle();
  lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.Contains(fsItalic);
  lf.lfUnderline = style.Contains(fsUnderline);
  lf.lfStrikeOut = style.Contains(fsStrikeOut);
  TEXTMETRIC tm;
  GetTextMetrics(Canvas->GetHandle(), &tm);
  lf.lfCharSet = Zoom == 100 || (tm.tmPitchAndFamily & TMPF_TRUETYPE) ? Font->GetCharset() : BYTE{255};
  SetLogFontFaceName(lf, SameText(Font->GetName(), u"Default") ? String(DefFontDataName) : Font->GetName());
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 1;
  lf.lfQuality = 0;
  lf.lfPitchAndFamily = 0;
  return CreateFontIndirect(&lf);
}

}  // namespace kelbox
