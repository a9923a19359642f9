/*
 * Gives each test a fresh white image and a device context that draws straight into it; TearDown
 * deletes the context while the image still exists.
 */
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/GDI.h"

namespace kelbox::test {

// A white 64x64 image with a DC on it.
class GdiImage : public ::testing::Test {
 protected:
  void SetUp() override {
    img = QImage(64, 64, QImage::Format_RGB32);
    img.fill(Qt::white);
    dc = CreateDCOnImage(&img);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override { DeleteDC(dc); }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
  bool Black(int x, int y) { return At(x, y) == RGB(0, 0, 0); }
  bool White(int x, int y) { return At(x, y) == RGB(255, 255, 255); }
  // A deep copy, so later drawing through dc leaves it unchanged.
  QImage Snapshot() { return GetDCImage(dc)->copy(); }
  QImage img;
  HDC dc = nullptr;
};

}  // namespace kelbox::test
