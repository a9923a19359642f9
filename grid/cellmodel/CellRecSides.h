// The four sides of a cell's record and their edge attributes, read and
// written by side: the edge setters and the workbook import's direct edge
// writer address the same fields through this one table.
#pragma once

#include <cstdint>

#include "grid/cellmodel/CellInfo.h"

namespace kelbox::cellsides {

enum TSide : uint8_t { sdLeft, sdTop, sdRight, sdBottom };
enum TEdgeAttr : uint8_t { eaLine, eaFrame, eaWidth, eaColor, eaStyle };

struct TSideFields {
  TCellFlag Line, Frame, Mark;
  TCellByte Width;
  TColor TCellRec::*Color;
  TPackedField Style;
  Integer dRow, dCol;  // the step to the neighbour across the side
};

inline constexpr TSideFields kSides[4] = {
    {cfLeftLine, cfLeftFrame, cfLeftLineR, cbLeftFrameWidth, &TCellRec::FLeftFrameColor, pf::LeftFrameStyle, 0, -1},
    {cfTopLine, cfTopFrame, cfTopLineR, cbTopFrameWidth, &TCellRec::FTopFrameColor, pf::TopFrameStyle, -1, 0},
    {cfRightLine, cfRightFrame, cfRightLineR, cbRightFrameWidth, &TCellRec::FRightFrameColor, pf::RightFrameStyle, 0,
     1},
    {cfBottomLine, cfBottomFrame, cfBottomLineR, cbBottomFrameWidth, &TCellRec::FBottomFrameColor, pf::BottomFrameStyle,
     1, 0},
};

inline TSide Opposite(TSide S) { return static_cast<TSide>((S + 2) % 4); }

inline int64_t ReadEdge(const TCellRec& r, TSide S, TEdgeAttr K) {
  const TSideFields& f = kSides[S];
  switch (K) {
    case eaLine: return r.GetFlag(f.Line);
    case eaFrame: return r.GetFlag(f.Frame);
    case eaWidth: return r.GetByte(f.Width);
    case eaColor: return r.*f.Color;
    case eaStyle: return r.GetPacked(f.Style);
  }
  return 0;
}

inline void WriteEdge(TCellRec& r, TSide S, TEdgeAttr K, int64_t V) {
  const TSideFields& f = kSides[S];
  switch (K) {
    case eaLine: r.SetFlag(f.Line, V != 0); break;
    case eaFrame: r.SetFlag(f.Frame, V != 0); break;
    case eaWidth: r.SetByte(f.Width, static_cast<uint8_t>(V)); break;
    case eaColor: r.*f.Color = static_cast<TColor>(V); break;
    case eaStyle: r.SetPacked(f.Style, static_cast<uint32_t>(V)); break;
  }
}

}  // namespace kelbox::cellsides
