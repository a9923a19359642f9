// One printed edge segment with a square-capped pen scaled to the device
// (a broken one in the screen's dashes at the device's resolution),
// how far its ends move where four edges meet at a cell corner, the
// neighbour lookups those corners need, and whether the cell before a
// position is drawn raised.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/graphics/PenDashes.h"
#include "print/KelPrint.h"

namespace kelbox {

namespace {

// The widest pen the platform makes; wider frames are drawn, and trimmed,
// at this width.
constexpr Integer kFramePenLimit = 10000;

// Toward zero, NaN as 0, held within 32 bits.
Integer FrameTrunc(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0) return std::numeric_limits<Integer>::max();
  if (Value <= -2147483648.0) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(Value);
}

// -2 outside the block printed, -1 no grid line, 0 a grid line, else the
// frame's width (a frame of no width is a one-pixel line).
Integer FrameArmValue(Boolean Line, Boolean Frame, Integer Width) {
  if (!Line) return Width == -2 ? -2 : -1;
  return Frame ? std::max(Width, 0) : 0;
}

// The arm that runs through a corner: the widest, a tie going to the one
// that comes first in the order left, up, right, down.
Integer FrameWidestArm(const Integer (&V)[4]) {
  Integer winner = 0;
  for (Integer i = 1; i < 4; ++i)
    if (V[i] > V[winner]) winner = i;
  return winner;
}

}  // namespace

// ---- one segment

void TKelPrint::LineTo(TCanvas* Canvas, const TPoint& P1, const TPoint& P2, Integer Side, Integer DestLeft,
                       Integer DestTop, double ScaleX, double ScaleY, Integer dX1, Integer dY1, Integer dX2,
                       Integer dY2) {
  if (!Canvas) return;
  const bool vertical = Side == 1 || Side == 3;
  TPen* pen = Canvas->GetPen();
  // A line's thickness lies across it, so a vertical line scales with the
  // horizontal scale and a horizontal one with the vertical scale, as the
  // corner trimming measures the lines it crosses.
  const double scale = Line_Scale(vertical ? ScaleX : ScaleY);
  const Integer width = std::clamp(FrameTrunc(pen->GetWidth() * scale), 0, kFramePenLimit);
  int64_t x1 = FrameTrunc(P1.X * ScaleX + DestLeft + dX1), y1 = FrameTrunc(P1.Y * ScaleY + DestTop + dY1);
  int64_t x2 = FrameTrunc(P2.X * ScaleX + DestLeft + dX2), y2 = FrameTrunc(P2.Y * ScaleY + DestTop + dY2);
  int64_t& from = vertical ? y1 : x1;
  int64_t& to = vertical ? y2 : x2;
  // Both ends belong to the segment; one whose corners trimmed its ends
  // past each other has nothing left to draw.
  if (to < from) return;
  const TColor color = ColorToRGB(pen->GetColor());
  const TPenStyle style = pen->GetStyle();
  // A broken one-pixel line keeps the screen's dashes, each as long on
  // paper as on the screen: the printer's pen would draw them in its own
  // pixels, and a wide square-capped pen closes their gaps altogether.
  if (pen->GetWidth() <= 1 && !PenStyleDashes(style).empty()) {
    if (FRunCanvas == Canvas) FlushFrameLines();
    StrokeBrokenFrameLine(Canvas, x1, y1, x2, y2, width, color, PenStyleDashes(style), vertical ? ScaleY : ScaleX,
                          vertical);
    return;
  }
  // Only a straight piece across or down joins others.
  const bool straight = vertical ? x1 == x2 : y1 == y2;
  if (FRunCanvas == Canvas && style == psSolid && straight) {
    if (!FRuns.empty() && (color != FRunColor || width != FRunWidth)) FlushFrameLines();
    FRunColor = color;
    FRunWidth = width;
    const int64_t at = vertical ? x1 : y1;
    // A piece covers the pixels from its first end to its last: pieces
    // that overlap or meet cover, drawn as one, exactly what they cover
    // drawn one by one.
    const auto key = std::make_pair(at, vertical);
    const auto last = FRunAt.find(key);
    if (last != FRunAt.end()) {
      TFrameRun& run = FRuns[last->second];
      if (from <= run.To + 1 && to >= run.From - 1) {
        run.From = std::min(run.From, from);
        run.To = std::max(run.To, to);
        return;
      }
    }
    FRunAt[key] = FRuns.size();
    FRuns.push_back(TFrameRun{vertical, at, from, to});
    return;
  }
  if (FRunCanvas == Canvas) FlushFrameLines();
  StrokeFrameLines(Canvas, {TFramePiece{x1, y1, x2, y2, vertical}}, width, color, style);
}

void TKelPrint::StrokeFrameLines(TCanvas* Canvas, const std::vector<TFramePiece>& Pieces, Integer Width, TColor Color,
                                 TPenStyle Style) {
  if (Pieces.empty()) return;
  LOGBRUSH brush;
  brush.lbStyle = BS_SOLID;
  brush.lbColor = Color;
  const DWORD kind = PS_GEOMETRIC | PS_ENDCAP_SQUARE;
  HPEN line = ExtCreatePen(kind | Style, static_cast<DWORD>(Width), &brush, 0, nullptr);
  // A user style without its dashes has no extended pen: it prints solid.
  if (!line) line = ExtCreatePen(kind | PS_SOLID, static_cast<DWORD>(Width), &brush, 0, nullptr);
  if (!line) return;
  Canvas->Changing();
  HDC dc = Canvas->GetHandle();
  HGDIOBJ kept = SelectObject(dc, line);
  for (TFramePiece p : Pieces) {
    int64_t& from = p.Vertical ? p.Y1 : p.X1;
    int64_t& to = p.Vertical ? p.Y2 : p.X2;
    if (Width > 1) {
      // The square caps reach half the width beyond each end.
      const Integer half = Width / 2;
      from += half;
      to -= Width % 2 != 0 ? half : half - 1;
    } else {
      ++to;  // a one-pixel line leaves out its end point
    }
    MoveToEx(dc, SaturateInt32(p.X1), SaturateInt32(p.Y1), nullptr);
    ::kelbox::LineTo(dc, SaturateInt32(p.X2), SaturateInt32(p.Y2));
  }
  SelectObject(dc, kept);
  DeleteObject(line);
  Canvas->Changed();
}

void TKelPrint::StrokeBrokenFrameLine(TCanvas* Canvas, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, Integer Width,
                                      TColor Color, const std::vector<int>& Dashes, double Unit, bool Vertical) {
  // The gaps show white whatever lies beneath, as they do on the screen.
  StrokeFrameLines(Canvas, {TFramePiece{X1, Y1, X2, Y2, Vertical}}, Width, clWhite, psSolid);
  if (!(Unit > 0)) return;
  const int64_t dx = X2 - X1, dy = Y2 - Y1;
  // The pixels along the line, its first being step 0; a slanted line
  // steps along its longer side.
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  auto x = [&](int64_t K) { return steps == 0 ? X1 : X1 + dx * K / steps; };
  auto y = [&](int64_t K) { return steps == 0 ? Y1 : Y1 + dy * K / steps; };
  // Each dash starts and ends where its screen pixels start and end on the
  // device, so the pattern does not drift however long the line.
  std::vector<TFramePiece> dashes;
  double along = 0;  // screen pixels from the line's start
  for (size_t i = 0;; i = (i + 1) % Dashes.size()) {
    const int64_t from = static_cast<int64_t>(std::llround(along * Unit));
    if (from > steps) break;
    along += Dashes[i];
    const int64_t to = std::min<int64_t>(std::llround(along * Unit) - 1, steps);
    if (i % 2 == 0 && to >= from) dashes.push_back(TFramePiece{x(from), y(from), x(to), y(to), Vertical});
  }
  StrokeFrameLines(Canvas, dashes, Width, Color, psSolid);
}

void TKelPrint::BeginFrameLines(TCanvas* Canvas) {
  FRuns.clear();
  FRunAt.clear();
  FRunCanvas = Canvas;
  FArms.clear();
  FArmKnown.clear();
  // The area printed: first row, first column, last row, last column. A
  // page holds some thousands of cells; an area beyond any page keeps none.
  const TRect& a = FPrintCellArea;
  const int64_t rows = int64_t{a.Right} - a.Left + 1, cols = int64_t{a.Bottom} - a.Top + 1;
  if (rows <= 0 || cols <= 0 || rows * cols > (int64_t{1} << 20)) {
    FArmArea = TRect{0, 0, -1, -1};
    return;
  }
  FArmArea = a;
  FArms.resize(static_cast<size_t>(rows * cols * 4));
  FArmKnown.assign(FArms.size(), 0);
}

int64_t TKelPrint::ArmSlot(Integer Row, Integer Col, Integer Which) const {
  const TRect& a = FArmArea;
  if (FArms.empty() || Row < a.Left || Row > a.Right || Col < a.Top || Col > a.Bottom) return -1;
  const int64_t cols = int64_t{a.Bottom} - a.Top + 1;
  return ((int64_t{Row} - a.Left) * cols + (int64_t{Col} - a.Top)) * 4 + (Which - 1);
}

void TKelPrint::FlushFrameLines() {
  if (!FRunCanvas) return;
  // Taken first: a failing stroke leaves nothing gathered behind.
  std::vector<TFrameRun> runs;
  runs.swap(FRuns);
  FRunAt.clear();
  std::vector<TFramePiece> pieces;
  pieces.reserve(runs.size());
  for (const TFrameRun& r : runs)
    pieces.push_back(r.Vertical ? TFramePiece{r.At, r.From, r.At, r.To, true}
                                : TFramePiece{r.From, r.At, r.To, r.At, false});
  StrokeFrameLines(FRunCanvas, pieces, FRunWidth, FRunColor, psSolid);
}

void TKelPrint::EndFrameLines() {
  struct TStop {
    TKelPrint* P;
    ~TStop() { P->DropFrameLines(); }
  } stop{this};
  FlushFrameLines();
}

void TKelPrint::DropFrameLines() {
  FRunCanvas = nullptr;
  FRuns.clear();
  FRunAt.clear();
  FArms.clear();
  FArmKnown.clear();
  FArmArea = TRect{0, 0, -1, -1};
}

// ---- corners

void TKelPrint::FrameCorner(Integer Row, Integer Col, TFrameCorner Corner, TPrintCellData* Data, TFrameArm (&Arms)[4]) {
  const TRect& block = FPrintCellArea;  // first row, first column, last row, last column
  const bool top = Corner == fcTopLeft || Corner == fcTopRight;
  const bool left = Corner == fcTopLeft || Corner == fcBottomLeft;
  // A neighbour outside the block printed, or outside the grid, is no arm.
  auto side = [&](Integer R, Integer C, Integer Which, TPrintCellData* D, bool Outside) {
    if (Outside || ErrorRowCol(R, C)) return TFrameArm{};
    const int64_t slot = ArmSlot(R, C, Which);
    if (slot >= 0 && FArmKnown[static_cast<size_t>(slot)]) return FArms[static_cast<size_t>(slot)];
    // A neighbour's data is asked of the grid's handler once for its three
    // attributes, not once for each of them.
    if (!D && FKelGrid->GetOnGetCellData()) D = FillCellData(FCellDataGet.get(), R, C);
    TFrameArm arm;
    switch (Which) {
      case 1: arm = TFrameArm{CellLeftLine(R, C, D), CellLeftFrame(R, C, D), CellLeftFrameWidth(R, C, D)}; break;
      case 2: arm = TFrameArm{CellTopLine(R, C, D), CellTopFrame(R, C, D), CellTopFrameWidth(R, C, D)}; break;
      case 3: arm = TFrameArm{CellRightLine(R, C, D), CellRightFrame(R, C, D), CellRightFrameWidth(R, C, D)}; break;
      default: arm = TFrameArm{CellBottomLine(R, C, D), CellBottomFrame(R, C, D), CellBottomFrameWidth(R, C, D)}; break;
    }
    if (slot >= 0) {
      FArms[static_cast<size_t>(slot)] = arm;
      FArmKnown[static_cast<size_t>(slot)] = 1;
    }
    return arm;
  };
  const Integer horizontal = top ? 2 : 4, vertical = left ? 1 : 3;
  const bool sideOut = left ? Col <= block.Top : Col >= block.Bottom;
  const bool endOut = top ? Row <= block.Left : Row >= block.Right;
  const TFrameArm beside = side(Row, left ? Col - 1 : Col + 1, horizontal, nullptr, sideOut);
  const TFrameArm beyond = side(top ? Row - 1 : Row + 1, Col, vertical, nullptr, endOut);
  const TFrameArm ownHorizontal = side(Row, Col, horizontal, Data, false);
  const TFrameArm ownVertical = side(Row, Col, vertical, Data, false);
  Arms[0] = left ? beside : ownHorizontal;
  Arms[2] = left ? ownHorizontal : beside;
  Arms[1] = top ? beyond : ownVertical;
  Arms[3] = top ? ownVertical : beyond;
}

Integer TKelPrint::CrossOff(const TFrameArm (&Arms)[4], Integer Own, double Scale) const {
  Integer v[4];
  for (Integer i = 0; i < 4; ++i) v[i] = FrameArmValue(Arms[i].Line, Arms[i].Frame, Arms[i].Width);
  const bool wins = FrameWidestArm(v) == Own;
  const bool ownVertical = Own == 1 || Own == 3;
  // The lines crossing the own arm; a grid line is one pixel wide.
  const Integer a = v[ownVertical ? 0 : 1], b = v[ownVertical ? 2 : 3];
  const Integer across = std::max(a == 0 ? 1 : a, b == 0 ? 1 : b);
  // The own arm ends toward the corner at its far (right, lower) end for
  // the left and up arms, at its near end for the right and down arms.
  const bool endsAtCorner = Own == 0 || Own == 1;
  if (across <= 0) return endsAtCorner ? (wins ? 0 : -1) : (wins ? 0 : 1);
  const Integer scaled = std::clamp(FrameTrunc(across * Line_Scale(Scale)), 0, kFramePenLimit);
  const Integer w = ownVertical ? CalPenHeight(scaled) : CalPenWidth(scaled);
  if (endsAtCorner) return wins ? (w + 1) / 2 - 1 : -(w / 2) - 1;
  return wins ? -(w / 2) : (w + 1) / 2;
}

Integer TKelPrint::Cross_LeftOff(const TFrameArm (&Arms)[4], double Scale) const { return CrossOff(Arms, 0, Scale); }
Integer TKelPrint::Cross_TopOff(const TFrameArm (&Arms)[4], double Scale) const { return CrossOff(Arms, 1, Scale); }
Integer TKelPrint::Cross_RightOff(const TFrameArm (&Arms)[4], double Scale) const { return CrossOff(Arms, 2, Scale); }
Integer TKelPrint::Cross_BottomOff(const TFrameArm (&Arms)[4], double Scale) const { return CrossOff(Arms, 3, Scale); }

#define KELBOX_FRAME_OFFSET(Name, Corner, Cross)                                              \
  Integer TKelPrint::Name(Integer Row, Integer Col, TPrintCellData* CellData, double Scale) { \
    TFrameArm arms[4];                                                                        \
    FrameCorner(Row, Col, Corner, CellData, arms);                                            \
    return Cross(arms, Scale);                                                                \
  }
KELBOX_FRAME_OFFSET(LeftLine_TopOff, fcTopLeft, Cross_BottomOff)
KELBOX_FRAME_OFFSET(TopLine_LeftOff, fcTopLeft, Cross_RightOff)
KELBOX_FRAME_OFFSET(RightLine_TopOff, fcTopRight, Cross_BottomOff)
KELBOX_FRAME_OFFSET(TopLine_RightOff, fcTopRight, Cross_LeftOff)
KELBOX_FRAME_OFFSET(LeftLine_BottomOff, fcBottomLeft, Cross_TopOff)
KELBOX_FRAME_OFFSET(BottomLine_LeftOff, fcBottomLeft, Cross_RightOff)
KELBOX_FRAME_OFFSET(RightLine_BottomOff, fcBottomRight, Cross_TopOff)
KELBOX_FRAME_OFFSET(BottomLine_RightOff, fcBottomRight, Cross_LeftOff)
#undef KELBOX_FRAME_OFFSET

// ---- neighbours

Boolean TKelPrint::ErrorRow(Integer Row) const { return !FKelGrid || FKelGrid->ErrorRow(Row); }
Boolean TKelPrint::ErrorCol(Integer Col) const { return !FKelGrid || FKelGrid->ErrorCol(Col); }
Boolean TKelPrint::ErrorRowCol(Integer Row, Integer Col) const { return ErrorRow(Row) || ErrorCol(Col); }

Integer TKelPrint::GetColByIndex(Integer Index) const { return FKelGrid ? FKelGrid->GetColByIndex(Index) : -1; }
Integer TKelPrint::GetRowByIndex(Integer Index) const { return FKelGrid ? FKelGrid->GetRowByIndex(Index) : -1; }

TCellInfo* TKelPrint::GetCell(Integer Index) const {
  const Integer row = GetRowByIndex(Index), col = GetColByIndex(Index);
  return ErrorRowCol(row, col) ? nullptr : CellObject(row, col);
}

namespace {
// The index of (Row, Col), or -1 off the grid.
Integer FrameCellIndex(const TCustomKelGrid* Grid, Integer Row, Integer Col) {
  if (!Grid || Grid->ErrorRow(Row) || Grid->ErrorCol(Col)) return -1;
  return Row * Grid->GetCols() + Col;
}
}  // namespace

Integer TKelPrint::LeftCellIndex(Integer Row, Integer Col) const { return FrameCellIndex(FKelGrid, Row, Col - 1); }
Integer TKelPrint::RightCellIndex(Integer Row, Integer Col) const { return FrameCellIndex(FKelGrid, Row, Col + 1); }
Integer TKelPrint::TopCellIndex(Integer Row, Integer Col) const { return FrameCellIndex(FKelGrid, Row - 1, Col); }
Integer TKelPrint::BottomCellIndex(Integer Row, Integer Col) const { return FrameCellIndex(FKelGrid, Row + 1, Col); }

TCellInfo* TKelPrint::GetLeftCell(Integer Row, Integer Col) const { return GetCell(LeftCellIndex(Row, Col)); }
TCellInfo* TKelPrint::GetTopCell(Integer Row, Integer Col) const { return GetCell(TopCellIndex(Row, Col)); }
TCellInfo* TKelPrint::GetRightCell(Integer Row, Integer Col) const { return GetCell(RightCellIndex(Row, Col)); }
TCellInfo* TKelPrint::GetBottomCell(Integer Row, Integer Col) const { return GetCell(BottomCellIndex(Row, Col)); }

TCellInfo* TKelPrint::GetLeftCell(TCellInfo* Cell) const {
  return Cell ? GetLeftCell(Cell->GetRow(), Cell->GetCol()) : nullptr;
}
TCellInfo* TKelPrint::GetTopCell(TCellInfo* Cell) const {
  return Cell ? GetTopCell(Cell->GetRow(), Cell->GetCol()) : nullptr;
}
TCellInfo* TKelPrint::GetRightCell(TCellInfo* Cell) const {
  if (!Cell) return nullptr;
  const int64_t col = int64_t{Cell->GetCol()} + std::max(Cell->GetCols(), 1);
  return GetCell(FrameCellIndex(FKelGrid, Cell->GetRow(), SaturateInt32(col)));
}
TCellInfo* TKelPrint::GetBottomCell(TCellInfo* Cell) const {
  if (!Cell) return nullptr;
  const int64_t row = int64_t{Cell->GetRow()} + std::max(Cell->GetRows(), 1);
  return GetCell(FrameCellIndex(FKelGrid, SaturateInt32(row), Cell->GetCol()));
}

// ---- raised neighbours

namespace {
// Whether the cell at (Row, Col), or the block covering it, is raised: its
// object's flag, unless the grid's cell-data handler says otherwise.
Boolean FrameRaised(TCustomKelGrid* Grid, TPrintCellData* Scratch, Integer Row, Integer Col) {
  Boolean raised = false;
  if (Grid->PeekCell(Row, Col)) {
    TCellInfo* cell = Grid->Cells(Row, Col);
    if (!cell->GetNeedDraw()) {
      const Integer r = cell->GetMergeRow(), c = cell->GetMergeCol();
      if (!Grid->PeekCell(r, c)) return false;
      cell = Grid->Cells(r, c);
    }
    raised = cell->GetCtl3D();
    Row = cell->GetRow();
    Col = cell->GetCol();
  }
  if (!Grid->GetOnGetCellData()) return raised;
  Scratch->Init();
  Grid->GetOnGetCellData()(Grid, Row, Col, Scratch);
  return Scratch->TestSet(cdCtl3D) ? Scratch->GetCtl3D() : raised;
}
}  // namespace

Boolean TKelPrint::PrecedingRow3D(Integer Row, Integer Col) {
  if (Row <= 0 || ErrorRowCol(Row - 1, Col)) return false;
  return FrameRaised(FKelGrid, FTempCellData.get(), Row - 1, Col);
}

Boolean TKelPrint::PrecedingCol3D(Integer Row, Integer Col) {
  if (Col <= 0 || ErrorRowCol(Row, Col - 1)) return false;
  return FrameRaised(FKelGrid, FTempCellData.get(), Row, Col - 1);
}

}  // namespace kelbox
