// Text laid out inside a printed cell: the block its lines take, and
// word-wrapped text in the cell's rectangle less its text margins.
#include <algorithm>

#include "grid/cellmodel/TextDraw.h"
#include "print/KelPrint.h"
#include "print/PrintText.h"

namespace kelbox {

TRect TKelPrint::GetTextRect(TCanvas* Canvas, const String& Text, const TRect& Rect, TAlignment Align,
                             TVerAlignment VerAlign, Integer Angle) {
  TStringList lines;
  lines.SetText(Text);
  Integer width = 0;
  int64_t height = 0;
  for (int32_t i = 0; i < lines.GetCount(); ++i) {
    const String line = lines.Get(i);
    if (line.empty()) continue;
    Integer w = CanvasTextWidth(Canvas, line), h = CanvasTextHeight(Canvas, line);
    if (Angle % 360 != 0) {
      Integer offY = 0, offX = 0;
      print_text::RotatedTextExtent(w, h, Angle, offY, offX);
    }
    width = std::max(width, w);
    height += h;
  }
  return TCustomKelGrid::GetDrawRect(Rect, width, SaturateInt32(height), Align, VerAlign);
}

}  // namespace kelbox
