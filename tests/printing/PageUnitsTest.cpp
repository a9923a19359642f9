// Unit conversions and the page of a printer, with the screen pinned at 96
// pixels per inch and, for the fallbacks, a printer that stands for a
// machine without any.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QDir>
#include <QTemporaryDir>

#include "platform/printing/PageUnits.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class PageUnits : public ::testing::Test {
 protected:
  void SetUp() override { SetScreenPixelsPerInch(96, 96); }
  void TearDown() override {
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  // Puts a printer of the kind in place of the application's.
  TPrinter* Use(TPrinterKind Kind) {
    delete SetPrinter(new TPrinter(Kind));
    return Printer();
  }
};

TEST_F(PageUnits, RoundHalfAwayDecidesOnFourDecimals) {
  const struct {
    double In;
    int64_t Out;
  } cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {2.49994, 2},
      {-7, -7},
      {0.49996, 1},
      {-0.49996, -1},
      {2.99996, 3},
      {0.4999, 0},
      {1.05, 1},
      {0.0, 0},
      {-0.00001, 0},
      {123456.5, 123457},
      {9.3e14, 930000000000000},
      {-1e15 - 0.5, -1000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfAway(c.In), c.Out) << c.In;
  EXPECT_EQ(RoundHalfAway(std::nan("")), 0);
  EXPECT_EQ(RoundHalfAway(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundHalfAway(-1e300), std::numeric_limits<int64_t>::min());
}

TEST_F(PageUnits, ScreenConversionsAtTheScreensResolution) {
  EXPECT_DOUBLE_EQ(PixelToXmm(96), 25.4);
  // Not rounded: a 33-pixel row is 8.73125 mm and comes back as 33 pixels.
  EXPECT_DOUBLE_EQ(PixelToYmm(33), 8.73125);
  EXPECT_EQ(YmmToPixel(PixelToYmm(33)), 33);
  EXPECT_DOUBLE_EQ(PixelToXInch(48), 0.5);
  EXPECT_EQ(XmmToPixel(25.4), 96);
  EXPECT_EQ(YmmToPixel(10), 38);
  EXPECT_EQ(XInchToPixel(2.5), 240);
  EXPECT_EQ(YInchToPixel(0.0052083333), 0);    // 0.5 pixel: halves to even
  EXPECT_EQ(MmToScreenPixelX(0.13229166), 1);  // 0.5 pixel: halves away
  SetScreenPixelsPerInch(120, 144);
  EXPECT_EQ(XmmToPixel(25.4), 120);
  EXPECT_EQ(YmmToPixel(25.4), 144);
}

TEST_F(PageUnits, WithoutAPrinterTheA4FallbacksAnswer) {
  TPrinter* p = Use(tpkNone);
  EXPECT_TRUE(p->GetPrinters().empty());
  EXPECT_FALSE(PrinterExists());
  EXPECT_EQ(PrinterWidth(), 793);
  EXPECT_EQ(PrinterHeight(), 1122);
  EXPECT_EQ(PrinterOffsetX(), 0);
  EXPECT_EQ(HPointsPerInch(), 96);
  EXPECT_DOUBLE_EQ(ScalX(), 1.0);
  EXPECT_EQ(PrinterPixelsPer100mm(), 378);
  EXPECT_EQ(MmToPrinterPixelX(10), 38);
  TSize tenths;
  EXPECT_EQ(GetPrinterPaper(tenths), 9);
  EXPECT_EQ(tenths, (TSize{2100, 2970}));
  EXPECT_EQ(GetPhicalPaperMM(), (TPoint{210, 297}));
  SetPrinterPaper(8, -1, 2);  // nothing to change
  EXPECT_EQ(GetPhicalPaperMM(), (TPoint{210, 297}));
  EXPECT_THROW(p->BeginDoc(), EPrinter);
  EXPECT_EQ(ConvertDC(), nullptr);
}

TEST_F(PageUnits, APdfPrinterTakesPaperBinAndOrientation) {
  QTemporaryDir dir;
  TPrinter* p = Use(tpkNone);
  p->SetOutputFileName(QDir(dir.path()).filePath("page.pdf").toStdU16String());
  ASSERT_TRUE(PrinterExists());
  const Integer dpi = HPointsPerInch();
  EXPECT_GT(dpi, 96);
  EXPECT_DOUBLE_EQ(ScalX(), dpi / 96.0);

  SetPrinterPaper(8, static_cast<SmallInt>(0xFFFF), 2);  // A3, landscape
  TSize tenths;
  EXPECT_EQ(GetPrinterPaper(tenths), 8);
  EXPECT_EQ(tenths, (TSize{2970, 4200}));
  EXPECT_EQ(p->GetDeviceMode().Orientation, 2);
  // The physical page is the paper turned, at the device's resolution
  // (within the quarter millimetre that paper sizes in points differ by).
  EXPECT_NEAR(PrinterWidth(), 420 / 25.4 * dpi, dpi / 100.0);
  EXPECT_NEAR(PrinterHeight(), 297 / 25.4 * dpi, dpi / 100.0);

  SetPrinterCustomPaper(static_cast<SmallInt>(0xFFFF), 1, 100.04f, 150.05f);
  EXPECT_EQ(GetPrinterPaper(tenths), 256);
  EXPECT_EQ(tenths, (TSize{1000, 1501}));
  EXPECT_EQ(GetPhicalPaperMM(), (TPoint{100, 150}));
  EXPECT_EQ(p->GetDeviceMode().Orientation, 1);

  // The conversions see the document's context only while it prints.
  EXPECT_EQ(ConvertDC(), nullptr);
  p->BeginDoc();
  ASSERT_NE(ConvertDC(), nullptr);
  EXPECT_EQ(ConvertDC(), p->GetHandle());
  EXPECT_EQ(HPointsPerInch(ConvertDC()), dpi);
  p->EndDoc();
  EXPECT_EQ(ConvertDC(), nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
