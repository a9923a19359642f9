// The frame tests' fixture: a 3 x 3 grid of 6 x 4 pixel cells linked to a
// print component, an image to draw on, and a way into the component's
// frame helpers and the block of cells being printed.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "print/KelPrint.h"

namespace kelbox {

class TPrintFramesTestAccess {
 public:
  // First and last row and column of the block being printed.
  static void SetBlock(TKelPrint& P, Integer FirstRow, Integer FirstCol, Integer LastRow, Integer LastCol) {
    P.FPrintCellArea = TRect{FirstRow, FirstCol, LastRow, LastCol};
  }
  using TArm = TKelPrint::TFrameArm;
  // The four arms' offsets at one corner: the left arm's right end, the up
  // arm's lower end, the right arm's left end, the down arm's upper end.
  static std::array<Integer, 4> Cross(const TKelPrint& P, const TArm (&Arms)[4], double Scale) {
    return {P.Cross_LeftOff(Arms, Scale), P.Cross_TopOff(Arms, Scale), P.Cross_RightOff(Arms, Scale),
            P.Cross_BottomOff(Arms, Scale)};
  }
  static Integer TopLineRightOff(TKelPrint& P, Integer Row, Integer Col) {
    return P.TopLine_RightOff(Row, Col, nullptr, 1.0);
  }
  // The neighbour objects left, above, right and below (Row, Col), and the
  // cells beyond Cell's block to the right and below.
  static std::array<TCellInfo*, 4> Neighbours(const TKelPrint& P, Integer Row, Integer Col) {
    return {P.GetLeftCell(Row, Col), P.GetTopCell(Row, Col), P.GetRightCell(Row, Col), P.GetBottomCell(Row, Col)};
  }
  static std::array<Integer, 4> NeighbourIndexes(const TKelPrint& P, Integer Row, Integer Col) {
    return {P.LeftCellIndex(Row, Col), P.TopCellIndex(Row, Col), P.RightCellIndex(Row, Col),
            P.BottomCellIndex(Row, Col)};
  }
  static std::array<TCellInfo*, 2> Beyond(const TKelPrint& P, TCellInfo* Cell) {
    return {P.GetRightCell(Cell), P.GetBottomCell(Cell)};
  }
  static std::pair<Integer, Integer> Position(const TKelPrint& P, Integer Index) {
    return {P.GetRowByIndex(Index), P.GetColByIndex(Index)};
  }
};

namespace frames_test {

using Access = TPrintFramesTestAccess;

class PrintFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    grid.SetRows(3);
    grid.SetCols(3);
    for (Integer i = 0; i < 3; ++i) {
      grid.SetColWidth(i, 6);
      grid.SetRowHeight(i, 4);
    }
    grid.SetLineColor(kLine);
    print.SetKelGrid(&grid);
    Access::SetBlock(print, 0, 0, 2, 2);
    image = QImage(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    dc = CreateDCOnImage(&image);
    canvas.SetHandle(dc);
  }
  void TearDown() override {
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
  }

  TColor At(int X, int Y) {
    const QRgb p = GetDCImage(dc)->pixel(X, Y);
    return static_cast<TColor>(
        RGB(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p))));
  }
  // The region [X0, X1) x [Y0, Y1) as text, one character a pixel: '.'
  // white, 'g' the grid's line colour, '#' black, 'r' red, 'b' blue, 'y'
  // yellow, '?' anything else.
  std::string Picture(int X0, int Y0, int X1, int Y1) {
    std::string out = "\n";
    for (int y = Y0; y < Y1; ++y) {
      for (int x = X0; x < X1; ++x) {
        switch (At(x, y)) {
          case clWhite: out += '.'; break;
          case kLine: out += 'g'; break;
          case clBlack: out += '#'; break;
          case clRed: out += 'r'; break;
          case clBlue: out += 'b'; break;
          case clYellow: out += 'y'; break;
          default: out += '?'; break;
        }
      }
      out += '\n';
    }
    return out;
  }
  // The box around the pixels that are not white; empty when all are.
  TRect Painted() {
    TRect box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (At(x, y) != clWhite) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box.IsEmpty() ? TRect{} : box;
  }
  // The frame pass of a page over the block set: each position with a cell
  // object through DrawCellFrame, each without through DrawEmptyCellFrame.
  void DrawFrames(Integer DestLeft, Integer DestTop, double Scale, Boolean Mono = false) {
    const TRect& block = print.GetPrintCellArea();
    for (Integer r = block.Left; r <= block.Right; ++r)
      for (Integer c = block.Top; c <= block.Bottom; ++c) {
        if (grid.PeekCell(r, c))
          print.DrawCellFrame(&canvas, grid.Cells(r, c), 0, 0, DestLeft, DestTop, Scale, Scale, Mono);
        else print.DrawEmptyCellFrame(&canvas, r, c, 0, 0, DestLeft, DestTop, Scale, Scale, Mono);
      }
  }

  static constexpr TColor kLine = 0x808080;
  TKelGrid grid;
  TKelPrint print{nullptr};
  QImage image;
  HDC dc = nullptr;
  TCanvas canvas;
};

}  // namespace frames_test
}  // namespace kelbox
