// The renderer's frame: its scale on the device context, and blocks of
// cells drawn in the sheet's layout.
#include "grid/core/render/CellRenderer.h"

#include <algorithm>
#include <cmath>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridTouchUps.h"
#include "grid/core/render/CellPaintState.h"
#include "grid/core/render/ScaleScope.h"

namespace kelbox {

TCellRenderer::TCellRenderer(TCustomKelGrid& Grid, TCanvas* Canvas, double Scale)
    : FGrid(Grid),
      FCanvas(Canvas),
      FScale(std::isfinite(Scale) ? std::clamp(Scale, render::kMinScale, render::kMaxScale) : 1.0) {}

TCellRenderer::~TCellRenderer() = default;

Boolean TCellRenderer::Screen() const { return FCanvas == FGrid.GetCanvas(); }

TSize TCellRenderer::BlockSize(Integer Row1, Integer Col1, Integer Row2, Integer Col2) const {
  if (FGrid.ErrorRowCol(Row1, Col1) || FGrid.ErrorRowCol(Row2, Col2) || Row2 < Row1 || Col2 < Col1) return TSize{0, 0};
  const TRect first = FGrid.GetCellRect(Row1, Col1), last = FGrid.GetCellRect(Row2, Col2);
  // The closing grid line lies on the last cell's right and bottom edge.
  const double w = std::max<double>(double(last.Right) - first.Left + 1, 0);
  const double h = std::max<double>(double(last.Bottom) - first.Top + 1, 0);
  return TSize{static_cast<int>(std::round(w * FScale)), static_cast<int>(std::round(h * FScale))};
}

void TCellRenderer::DrawBlock(Integer Row1, Integer Col1, Integer Row2, Integer Col2, Integer AtX, Integer AtY) {
  if (FCanvas == nullptr) return;
  Row1 = std::max<Integer>(Row1, 0);
  Col1 = std::max<Integer>(Col1, 0);
  Row2 = std::min<Integer>(Row2, FGrid.GetRows() - 1);
  Col2 = std::min<Integer>(Col2, FGrid.GetCols() - 1);
  if (Row2 < Row1 || Col2 < Col1) return;
  FAtX = AtX;
  FAtY = AtY;
  TScaleScope scale(*this);
  // The corner touch-ups of frames that meet are made again when the block
  // is done, as at the end of the window's paint pass.
  paint::TTouchUpPass touchUps(FCanvas);
  // The block's top-left corner lands on the device point; the painters
  // move a rectangle on a canvas other than the grid's by the margins too.
  const TRect first = FGrid.GetCellRect(Row1, Col1);
  const Boolean screen = Screen();
  const Integer offX = screen ? first.Left : first.Left - FGrid.FMargins.Left();
  const Integer offY = screen ? first.Top : first.Top - FGrid.FMargins.Top();
  TCellPaintMode page;
  page.Page = true;
  const Integer cols = FGrid.GetCols();
  for (Integer row = Row1; row <= Row2; ++row) {
    for (Integer col = Col1; col <= Col2; ++col) {
      TCellInfo* cell = FGrid.GetCellList()->Get(row * cols + col);
      if (cell && !cell->GetNeedDraw()) {
        // A merged block is drawn once, from its first position inside
        // this block.
        if (col > cell->GetMergeCol() && col - 1 >= Col1) continue;
        if (row > cell->GetMergeRow() && row - 1 >= Row1) continue;
      }
      if (cell) DrawCellObject(cell, offX, offY, page);
      else DrawEmptyCell(row, col, offX, offY, false, false);
    }
  }
  FAtX = FAtY = 0;
}

}  // namespace kelbox
