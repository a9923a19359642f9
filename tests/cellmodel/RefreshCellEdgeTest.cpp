// A cell repainted on its own shares its edges with its neighbours: what it
// draws there must be what a full repaint of the window shows, whatever
// frame (side, width, colour) the neighbour draws on the shared edge.
#include <string>
#include <vector>

#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

// A frame given while painting (the event's record), so nothing copies it
// onto the neighbour's facing side.
struct TRefreshEdgeFrame {
  const char* What;
  Integer Row, Col;
  Integer Side;  // 1 left, 2 top, 3 right, 4 bottom
  Integer Width;
  TColor Color;
};

void RefreshEdgeApply(const TRefreshEdgeFrame& F, TCellData* D) {
  switch (F.Side) {
    case 1:
      D->SetLeftFrame(true);
      D->SetLeftFrameWidth(F.Width);
      D->SetLeftFrameColor(F.Color);
      break;
    case 2:
      D->SetTopFrame(true);
      D->SetTopFrameWidth(F.Width);
      D->SetTopFrameColor(F.Color);
      break;
    case 3:
      D->SetRightFrame(true);
      D->SetRightFrameWidth(F.Width);
      D->SetRightFrameColor(F.Color);
      break;
    default:
      D->SetBottomFrame(true);
      D->SetBottomFrameWidth(F.Width);
      D->SetBottomFrameColor(F.Color);
      break;
  }
}

QImage RefreshEdgeFullPaint(ScrollSheet& S) {
  InvalidateRect(S.Handle(), nullptr, 0);
  return S.Painted();
}

// Pixels where two pictures differ, with the first few of them named.
int RefreshEdgeDiffers(const QImage& A, const QImage& B, std::string& Where) {
  int differ = 0;
  for (int y = 0; y < A.height() && y < B.height(); ++y)
    for (int x = 0; x < A.width() && x < B.width(); ++x)
      if ((A.pixel(x, y) & 0xFFFFFF) != (B.pixel(x, y) & 0xFFFFFF) && differ++ < 4)
        Where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return differ;
}

// Each framed cell alone on a sheet; the cell and every cell round it (the
// ones across its edges and the ones at its corners, with and without a
// cell object of its own) is repainted on its own and the window compared
// with a full repaint.
TEST(RefreshCellEdge, ACellRepaintedAloneKeepsItsNeighboursFrames) {
  const std::vector<TRefreshEdgeFrame> frames = {
      {"top, 1", 6, 2, 2, 1, clBlack},    {"top, 2", 6, 2, 2, 2, clBlack},    {"top, 3", 6, 2, 2, 3, clBlack},
      {"bottom, 1", 4, 2, 4, 1, clBlack}, {"bottom, 3", 4, 2, 4, 3, clBlack}, {"left, 1", 5, 3, 1, 1, clBlack},
      {"left, 2", 5, 3, 1, 2, clBlack},   {"left, 3", 5, 3, 1, 3, clBlack},   {"right, 1", 5, 1, 3, 1, clBlack},
      {"right, 3", 5, 1, 3, 3, clBlack},  {"top, red", 6, 2, 2, 2, clRed},    {"left, blue", 5, 3, 1, 1, clBlue},
  };
  for (const bool objects : {false, true}) {
    for (const TRefreshEdgeFrame& frame : frames) {
      ScrollSheet s(gtExcel, 12, 6, 420, 260);
      s.G->SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
        const std::string t = std::to_string(Row * 37 + Col * 1001);
        Text.assign(t.begin(), t.end());
      });
      s.G->SetOnGetCellData([&frame](TObject*, Integer Row, Integer Col, TCellData* D) {
        if (Row == frame.Row && Col == frame.Col) RefreshEdgeApply(frame, D);
      });
      if (objects)
        for (Integer r = frame.Row - 1; r <= frame.Row + 1; ++r)
          for (Integer c = frame.Col - 1; c <= frame.Col + 1; ++c) s.G->Cells(r, c)->SetText(u"x");
      const QImage reference = RefreshEdgeFullPaint(s);
      for (Integer r = frame.Row - 1; r <= frame.Row + 1; ++r)
        for (Integer c = frame.Col - 1; c <= frame.Col + 1; ++c) {
          s.G->RefreshCell(r, c);
          std::string where;
          EXPECT_EQ(RefreshEdgeDiffers(s.Painted(), reference, where), 0)
              << frame.What << (objects ? ", cell objects" : "") << ": refreshed " << r << "," << c << where;
          RefreshEdgeFullPaint(s);
        }
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
