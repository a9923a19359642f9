// A recording DC makes its picture's pixels only when something reads
// them: a header claiming a huge frame costs nothing until then, and what
// is read is what drawing on a bitmap of that size would have made.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/Metafile.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(EmfRecordPixels, HugeWindowOfAWindowsMetafileMakesNoRecordingImage) {
  // Windows-metafile bits whose window claims 12,841 x 15,276 units: the
  // recording's frame is that size scaled down to the image ceiling.
  static const BYTE bits[] = {0x02, 0x00, 0x09, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0x54,
                              0xc4, 0xba, 0x59, 0x1c, 0xa0, 0x04, 0x08, 0x00, 0x00, 0x00, 0x0c, 0x02,
                              0x54, 0xc4, 0xd7, 0xcd, 0xc6, 0x9a, 0x1c, 0xa0, 0x9f, 0x9f};
  const uint64_t before = emf::RecordingPixelsMade();
  HENHMETAFILE emf = SetWinMetaFileBits(sizeof(bits), bits, nullptr, nullptr);
  EXPECT_EQ(emf::RecordingPixelsMade() - before, 0u);
  if (emf) {
    ENHMETAHEADER head;
    ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof(head), &head), sizeof(head));
    EXPECT_GT(int64_t(head.rclBounds.Right) * head.rclBounds.Bottom, int64_t(1) << 24);  // the frame is kept
    DeleteEnhMetaFile(emf);
  }
}

TEST(EmfRecordPixels, PixelsAreMadeWhenReadAndShowTheDrawingBeforeAndAfter) {
  constexpr int w = 3000, h = 2000;
  const TRect frame{0, 0, MulDiv(w, 2540, 96), MulDiv(h, 2540, 96)};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  ASSERT_NE(rec, nullptr);
  const uint64_t before = emf::RecordingPixelsMade();
  // The DC answers as a bitmap of the picture's size.
  EXPECT_EQ(GetDeviceCaps(rec, HORZRES), w);
  EXPECT_EQ(GetDeviceCaps(rec, VERTRES), h);
  TRect box;
  GetClipBox(rec, &box);
  EXPECT_EQ(box, (TRect{0, 0, w, h}));
  EXPECT_TRUE(PtVisible(rec, w - 1, h - 1));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const TRect far{w - 50, h - 40, w - 10, h - 10};
  FillRect(rec, &far, red);
  SetPixel(rec, 5, 5, RGB(0, 0, 255));
  EXPECT_EQ(emf::RecordingPixelsMade() - before, 0u) << "drawing alone makes no pixels";

  EXPECT_EQ(GetPixel(rec, w - 20, h - 20), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(rec, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(rec, 100, 100), RGB(255, 255, 255));
  EXPECT_EQ(emf::RecordingPixelsMade() - before, uint64_t(w) * h) << "made once, at the picture's size";
  // Drawing goes on on the pixels made.
  Rectangle(rec, 100, 100, 120, 120);
  EXPECT_EQ(GetPixel(rec, 100, 100), RGB(0, 0, 0));
  // A blit from the DC copies them.
  QImage copy(40, 40, QImage::Format_RGB32);
  copy.fill(Qt::green);
  HDC dc = CreateDCOnImage(&copy);
  EXPECT_TRUE(BitBlt(dc, 0, 0, 40, 40, rec, w - 50, h - 50, SRCCOPY));
  EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  DeleteDC(dc);
  EXPECT_EQ(emf::RecordingPixelsMade() - before, uint64_t(w) * h);
  DeleteEnhMetaFile(CloseEnhMetaFile(rec));
  DeleteObject(red);
}

TEST(EmfRecordPixels, BlitFromAFreshRecordingMakesItsPixelsFirst) {
  // The source's pixels come from the records before the blit, also when
  // source and destination are the same recording.
  const TRect frame{0, 0, MulDiv(200, 2540, 96), MulDiv(100, 2540, 96)};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  ASSERT_NE(rec, nullptr);
  SelectObject(rec, GetStockObject(BLACK_BRUSH));
  PatBlt(rec, 0, 0, 20, 20, PATCOPY);
  EXPECT_TRUE(BitBlt(rec, 100, 50, 20, 20, rec, 0, 0, SRCCOPY));
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  const TRect dest{0, 0, 200, 100};
  EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &dest));
  EXPECT_EQ(GetPixel(dc, 110, 60), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 130, 60), RGB(255, 255, 255));
  DeleteDC(dc);
  DeleteEnhMetaFile(emf);
}

TEST(EmfRecordPixels, ABlitReachingPastItsSourceCopiesOnlyTheSourcesPixels) {
  // A 200 x 100 picture blits a source area of 2,000 x 30,000 pixels from
  // itself, stretched over 20 x 300: only the part the picture has is
  // copied, to its share of the destination.
  const TRect frame{0, 0, MulDiv(200, 2540, 96), MulDiv(100, 2540, 96)};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  ASSERT_NE(rec, nullptr);
  SelectObject(rec, GetStockObject(BLACK_BRUSH));
  PatBlt(rec, 0, 0, 200, 100, PATCOPY);
  EXPECT_TRUE(StretchBlt(rec, 0, 0, 20, 300, rec, 0, 0, 2000, 30000, SRCCOPY));
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ASSERT_NE(emf, nullptr);
  // The record holds the picture's pixels, not a blank image of the area.
  EXPECT_LT(GetEnhMetaFileBits(emf, 0, nullptr), 200u * 100u * 4u + 4096u);
  DeleteEnhMetaFile(emf);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
