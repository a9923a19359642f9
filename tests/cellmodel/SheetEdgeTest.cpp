// A frame taken off an outer edge of the sheet: the band it left just
// outside the cells takes the sheet's colour again.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/windows/Paint.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

TEST(SheetEdge, TheBandOutsideAnEdgeCellTakesTheSheetsColour) {
  ScrollSheet s(gtInvoice, 5, 5, 400, 300);
  TKelGrid& g = *s.G;
  g.SetColor(clYellow);
  ProcessMessages();
  const TRect first = g.GetCellRect(0, 0), last = g.GetCellRect(4, 4);
  struct TEdge {
    const char* Name;
    Integer Row, Col;
    void (TCellInfo::*Frame)(Boolean);
    void (TCellInfo::*Width)(Integer);
    TPoint At;  // a pixel of the band, two pixels outside the cells
  };
  const Integer midX = (first.Left + last.Right) / 2, midY = (first.Top + last.Bottom) / 2;
  const TEdge edges[] = {
      {"left", 2, 0, &TCellInfo::SetLeftFrame, &TCellInfo::SetLeftFrameWidth, {first.Left - 2, midY}},
      {"top", 0, 2, &TCellInfo::SetTopFrame, &TCellInfo::SetTopFrameWidth, {midX, first.Top - 2}},
      {"right", 2, 4, &TCellInfo::SetRightFrame, &TCellInfo::SetRightFrameWidth, {last.Right + 1, midY}},
      {"bottom", 4, 2, &TCellInfo::SetBottomFrame, &TCellInfo::SetBottomFrameWidth, {midX, last.Bottom + 1}},
  };
  for (const TEdge& e : edges) {
    TCellInfo* cell = g.Cells(e.Row, e.Col);
    (cell->*e.Width)(5);
    (cell->*e.Frame)(true);
    ProcessMessages();
    // What the wide frame left outside the cells.
    TCanvas* c = g.GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBlack);
    c->FillRect(TRect{e.At.X - 1, e.At.Y - 1, e.At.X + 2, e.At.Y + 2});
    ASSERT_EQ(GetWindowImage(g.GetHandle())->pixel(e.At.X, e.At.Y) & 0xFFFFFF, 0x000000u) << e.Name;
    (cell->*e.Frame)(false);
    ProcessMessages();
    EXPECT_EQ(GetWindowImage(g.GetHandle())->pixel(e.At.X, e.At.Y) & 0xFFFFFF, 0xFFFF00u) << e.Name;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
