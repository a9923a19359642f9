// A column's width fitted to its content: the widest displayed text of its
// cells, and never narrower than its heading.
#include <algorithm>

#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridGraphicsRoad.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// A step of the widening search for a wrapped text.
constexpr Integer WidenStep = 3;

// The width of the widest line of S (lines end at CR LF).
Integer WidestLine(TCanvas* Canvas, const String& S) {
  Integer widest = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = S.find(u"\r\n", start);
    widest =
        std::max(widest, CanvasTextWidth(Canvas, S.substr(start, end == String::npos ? String::npos : end - start)));
    if (end == String::npos) return widest;
    start = end + 2;
  }
}

// The height S takes when word-wrapped into Width pixels.
Integer WrappedHeight(TCanvas* Canvas, const String& S, Integer Width, Integer Height) {
  TRect r{0, 0, Width, Height};
  return KelDrawText(Canvas->GetHandle(), S.c_str(), static_cast<Integer>(S.size()), r,
                     DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
}

}  // namespace

void TKelColumn::AutoWidth() {
  if (!FGrid) return;
  TCustomKelGrid& g = *FGrid;
  TBitmap scratch;
  scratch.SetWidth(1);
  scratch.SetHeight(1);
  TCanvas* canvas = scratch.GetCanvas();
  TCellData* cd = g.GetCellDataGet();

  Integer widest = 0;
  for (Integer row = 0; row < g.GetRows(); ++row) {
    TCellInfo* cell = g.GetCellList()->Get(row * g.GetCols() + FIndex);
    // A cell that spans columns does not belong to this column's width alone.
    if (cell && cell->GetCols() > 1) continue;
    const String s = g.CellDisplayText(row, FIndex);
    cd->Init();
    if (g.GetOnGetCellData()) g.GetOnGetCellData()(&g, row, FIndex, cd);

    Boolean vertical = cell ? cell->GetVerticalText() : FVerticalText;
    Integer angle = cell ? cell->GetFontAngle() : FFontAngle;
    Integer lmargin = cell ? cell->GetTextLMargin() : FTextLMargin;
    Integer rmargin = cell ? cell->GetTextRMargin() : FTextRMargin;
    Boolean wrap = cell ? cell->GetWordWrap() : FWordWrap;
    const Boolean autoHeight = cell ? cell->GetAutoHeight() : FAutoHeight;
    const TValueType valueType = cell ? cell->GetValueType() : FValueType;
    Boolean currencyLine = cell ? cell->GetShowCurrencyLine() : FShowCurrencyLine;
    if (cd->TestSet(cdVerticalText)) vertical = cd->GetVerticalText();
    if (cd->TestSet(cdFontAngle)) angle = cd->GetFontAngle();
    if (cd->TestSet(cdTextLMargin)) lmargin = cd->GetTextLMargin();
    if (cd->TestSet(cdTextRMargin)) rmargin = cd->GetTextRMargin();
    if (cd->TestSet(cdWordWrap)) wrap = cd->GetWordWrap();
    if (cd->TestSet(cdShowCurrencyLine)) currencyLine = cd->GetShowCurrencyLine();

    canvas->SetFont(cell && cell->PeekFont() ? *cell->FontIfAny() : *g.GetFont());
    cellgraphics::ApplyFontOverrides(canvas->GetFont(), cd);

    const Integer margins = lmargin + rmargin;
    Integer candidate = 0;
    const Boolean wraps = wrap || (autoHeight && !vertical);
    if (angle % 360 == 0 && !(valueType == vtCurrency && currencyLine) && wraps) {
      if (s.find(u"\r\n") == String::npos) {
        const TRect rect = g.CellRect(row, FIndex);
        const Integer cellHeight = rect.Bottom - rect.Top;
        Integer width = std::max(0, rect.Right - rect.Left);
        // Widening cannot lower the height below one line, nor help once the
        // text fits on one line: both bound the search, so a row lower than
        // a line of text ends it too.
        const Integer oneLine = CanvasTextHeight(canvas, s);
        const Integer bound = std::max(width, CanvasTextWidth(canvas, s) + WidenStep);
        Integer height = WrappedHeight(canvas, s, width, cellHeight);
        if (height <= cellHeight) {
          candidate = FWidth;
        } else {
          while (height > cellHeight && height > oneLine && width < bound) {
            width += WidenStep;
            height = WrappedHeight(canvas, s, width, cellHeight);
          }
          candidate = width + margins;
        }
      } else {
        candidate = WidestLine(canvas, s) + margins;
      }
    } else if (vertical) {
      candidate = CanvasTextWidth(canvas, u"W1") + margins;
    } else if (angle % 360 != 0) {
      Integer w = CanvasTextWidth(canvas, s), h = CanvasTextHeight(canvas, s), x = 0, y = 0;
      RotatedTextExtent(w, h, angle, x, y);
      candidate = w + margins;
    } else {
      candidate = WidestLine(canvas, s) + margins;
    }
    widest = std::max(widest, candidate);
  }

  canvas->SetFont(*FTitle->GetFont());
  const String heading = g.GetGridType() == gtGrid ? FTitle->GetCaption() : IntToStr(FIndex);
  SetWidth(std::max(widest, CanvasTextWidth(canvas, heading) + 4));
}

void TCustomKelGrid::AutoWidthColumn(Integer ACol) {
  if (TKelColumn* column = Columns(ACol)) column->AutoWidth();
}

}  // namespace kelbox
