// Two cell contents an engine draws on the page: rich text, laid out by
// the component's own rich-edit control with the routine the screen's
// rich cells use, and barcodes, recorded by the grid's barcode routine
// into a metafile that keeps the bars sharp at any resolution.
#include <algorithm>

#include "content/metafile/MetafileEn.h"
#include "content/rtf/KelRichEdit.h"
#include "grid/cellmodel/CellBarcode.h"
#include "grid/core/KelGridPaintUtil.h"
#include "platform/graphics/Bitmap.h"
#include "print/KelPrint.h"

namespace kelbox {

namespace {

TRect EngineToDevice(const TRect& R, Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY) {
  const auto x = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleX) + DestLeft); };
  const auto y = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleY) + DestTop); };
  return TRect{x(R.Left), y(R.Top), x(R.Right), y(R.Bottom)};
}

Integer DeviceDpi(HDC DC, int Index) {
  const int dpi = GetDeviceCaps(DC, Index);
  return dpi > 0 ? dpi : 96;
}

// The whole text of Rich laid out in R (device pixels of DC) and drawn,
// in the device's own map mode unit.
void FormatRich(TKelRichEdit* Rich, HDC DC, const TRect& R) {
  const int64_t dpiX = DeviceDpi(DC, LOGPIXELSX), dpiY = DeviceDpi(DC, LOGPIXELSY);
  FORMATRANGE range;
  range.hdc = range.hdcTarget = DC;
  range.rc = TRect{SaturateInt32(R.Left * int64_t{1440} / dpiX), SaturateInt32(R.Top * int64_t{1440} / dpiY),
                   SaturateInt32(R.Right * int64_t{1440} / dpiX), SaturateInt32(R.Bottom * int64_t{1440} / dpiY)};
  range.rcPage = range.rc;
  range.chrg.cpMin = 0;
  range.chrg.cpMax = -1;
  const int mapMode = GetMapMode(DC);
  SetMapMode(DC, MM_TEXT);
  Rich->FormatRange(range, true);
  SetMapMode(DC, mapMode);
}

}  // namespace

void TKelPrint::PrintRichText(TCanvas* Canvas, Integer Row, Integer Col, double ScaleX, double ScaleY, Integer, Integer,
                              Integer DestLeft, Integer DestTop, const TRect& T, Integer ControlWidth,
                              TColor ControlColor, Boolean WordWrap, const TRect& Screen) {
  if (!FKelGrid || !Canvas) return;
  if (!FRichDrawEdit) {
    // Owned by the component, which frees it; it never shows.
    FRichDrawEdit = new TKelRichEdit(this);
    FRichDrawEdit->SetVisible(false);
  }
  FRichDrawEdit->ClearText();
  FRichDrawEdit->SetWidth(ControlWidth);
  // Never switched off: the control keeps wrapping from cell to cell.
  if (WordWrap) FRichDrawEdit->SetWordWrap(true);
  FRichDrawEdit->SetColor(ControlColor);
  FKelGrid->AssignToRich(Row, Col, FRichDrawEdit);
  const TRect t = EngineToDevice(T, DestLeft, DestTop, ScaleX, ScaleY);
  if (t.IsEmpty()) {
    Canvas->GetFont()->SetColor(clBlack);
    return;
  }
  HDC dc = Canvas->GetHandle();
  if (FPrintZoom == 100) {
    // At its own size the text is laid out straight at the device's
    // resolution.
    paint::TSavedClip keep(dc);
    IntersectClipRect(dc, t.Left, t.Top, t.Right, t.Bottom);
    FormatRich(FRichDrawEdit, dc, t);
  } else {
    // Zoomed, it is laid out as the screen shows the cell, in the cell's
    // screen size, and recorded in a metafile of that size less the text
    // margins (unzoomed), which is drawn to fill the zoomed text rectangle:
    // the text stays text, sharp at the device's resolution.
    FRichDrawEdit->SetWidth(Screen.Width());
    const Integer w =
        Screen.Width() - CellTextLMargin(Row, Col, FCellData.get()) - CellTextRMargin(Row, Col, FCellData.get());
    const Integer h =
        Screen.Height() - CellTextTMargin(Row, Col, FCellData.get()) - CellTextBMargin(Row, Col, FCellData.get());
    if (w > 0 && h > 0) {
      TMetafileEn text;
      text.SetWidth(w);
      text.SetHeight(h);
      {
        TMetafileCanvasEn recording(&text, nullptr);
        // Laid out at the metafile's own resolution: the layout box is the
        // cell's screen size whatever the resolution of the target.
        FormatRich(FRichDrawEdit, recording.GetHandle(), TRect{0, 0, Screen.Width(), Screen.Height()});
      }
      paint::TSavedClip keep(dc);
      IntersectClipRect(dc, t.Left, t.Top, t.Right, t.Bottom);
      Canvas->StretchDraw(t, &text);
    }
  }
  Canvas->GetFont()->SetColor(clBlack);
}

void TKelPrint::PrintBarCode(TCanvas* Canvas, Integer Row, Integer Col, double ScaleX, double ScaleY, Integer SrcLeft,
                             Integer SrcTop, Integer DestLeft, Integer DestTop, const String& Text, const TRect& Screen,
                             const TRect& PrintRect) {
  if (!FKelGrid || !Canvas) return;
  TPrintCellData* data = FCellData.get();
  TBarCodeInfo info;
  info.Text = Text;
  info.Modul = CellBarCode_Modul(Row, Col, data);
  info.Ratio = CellBarCode_Ratio(Row, Col, data);
  info.Typ = CellBarCode_Typ(Row, Col, data);
  info.Checksum = CellBarCode_Checksum(Row, Col, data);
  info.CheckSumMethod = CellBarCode_CheckSumMethod(Row, Col, data);
  info.Angle = CellBarCode_Angle(Row, Col, data);
  info.Color = CellBarCode_Color(Row, Col, data);
  info.ColorBar = CellBarCode_ColorBar(Row, Col, data);
  info.ShowText = CellBarCode_ShowText(Row, Col, data);
  const Integer lMargin = CellGraphicLMargin(Row, Col, data), tMargin = CellGraphicTMargin(Row, Col, data);
  const Integer rMargin = CellGraphicRMargin(Row, Col, data), bMargin = CellGraphicBMargin(Row, Col, data);
  // The bars are as long as the cell shows them on the screen.
  const TRect screen{Screen.Left + lMargin + 2, Screen.Top + tMargin + 2, Screen.Right - rMargin,
                     Screen.Bottom - bMargin};
  info.Height = info.Angle == 0.0 || info.Angle == 180.0 ? screen.Height() : screen.Width();
  if (info.Height <= 0) return;
  const TRect area{PrintRect.Left - SrcLeft + ZoomValue(lMargin + 2), PrintRect.Top - SrcTop + ZoomValue(tMargin + 2),
                   PrintRect.Right - SrcLeft - ZoomValue(rMargin), PrintRect.Bottom - SrcTop - ZoomValue(bMargin)};
  TMetafileEn bars;
  try {
    DrawBarCode(&bars, nullptr, info);
  } catch (const Exception&) {
    // A text the symbology cannot encode prints no bars, as on the screen;
    // the page goes on.
    return;
  }
  const Integer w = SaturateInt32(RoundHalfAway(ZoomValue(bars.GetWidth()) * ScaleX));
  const Integer h = SaturateInt32(RoundHalfAway(ZoomValue(bars.GetHeight()) * ScaleY));
  if (w <= 0 || h <= 0) return;
  // At its natural size from the area's top-left corner, whatever the
  // alignment; what reaches beyond the area is cut.
  const TRect r = EngineToDevice(area, DestLeft, DestTop, ScaleX, ScaleY);
  HDC dc = Canvas->GetHandle();
  paint::TSavedClip keep(dc);
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  Canvas->StretchDraw(TRect{r.Left, r.Top, r.Left + w, r.Top + h}, &bars);
}

}  // namespace kelbox
