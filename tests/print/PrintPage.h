// A grid linked to a print component, and a white picture to print its
// cells onto.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/Bitmap.h"
#include "print/KelPrint.h"

namespace kelbox::test {

class PrintPage : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    grid.SetRows(4);
    grid.SetCols(4);
    print.SetKelGrid(&grid);
    Blank(200, 60);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
  }
  void Blank(Integer Width, Integer Height) {
    page.SetPixelFormat(pf32bit);
    page.SetSize(Width, Height);
    TCanvas* c = page.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(TRect{0, 0, Width, Height});
    // Cell contents are drawn on a clear brush, as the cell printing sets it.
    c->GetBrush()->SetStyle(bsClear);
  }
  TCanvas* Canvas() { return page.GetCanvas(); }
  TColor Pixel(Integer X, Integer Y) { return page.GetCanvas()->GetPixel(X, Y); }
  // Pixels inside R (right and bottom exclusive) for which Is says yes.
  template <typename F>
  Integer Count(const TRect& R, F&& Is) {
    Integer n = 0;
    for (Integer y = R.Top; y < R.Bottom; ++y)
      for (Integer x = R.Left; x < R.Right; ++x) n += Is(Pixel(x, y)) ? 1 : 0;
    return n;
  }
  // Ink: black text, smoothed or not; light greys and pure colours of
  // rulings and backgrounds are not.
  static bool Dark(TColor C) {
    const auto c = static_cast<COLORREF>(C);
    return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
  }
  Integer Ink(const TRect& R) { return Count(R, Dark); }

  TKelGrid grid;
  TKelPrint print{nullptr};
  TBitmap page;
};

}  // namespace kelbox::test
