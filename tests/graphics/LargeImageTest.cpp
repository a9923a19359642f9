// Images in huge pages: the sizes answered, pixels that hold what is drawn,
// copies that outlive the image they came from, and sizes no memory holds.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>

#include "platform/graphics/LargeImage.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(LargeImage, SizesAndFormat) {
  const struct {
    int Width, Height;
    bool Null;
  } cases[] = {
      {0, 10, true},     {10, 0, true},      {-5, 10, true},     {10, -5, true},      {1, 1, false},
      {300, 200, false}, {1024, 512, false}, {793, 1122, false}, {4000, 3000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    const QImage image = NewLargeImage(c.Width, c.Height);
    EXPECT_EQ(image.isNull(), c.Null);
    if (c.Null) continue;
    EXPECT_EQ(image.width(), c.Width);
    EXPECT_EQ(image.height(), c.Height);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_GE(image.bytesPerLine(), 4 * c.Width);
  }
  // Far more than any memory: refused, not wrapped around.
  EXPECT_TRUE(NewLargeImage(INT_MAX, INT_MAX).isNull());
}

TEST(LargeImage, PixelsHoldWhatIsDrawnAndCopiesOutliveTheImage) {
  QImage copy, detached;
  {
    QImage image = NewLargeImage(1100, 900);
    ASSERT_FALSE(image.isNull());
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.fillRect(QRect(1000, 800, 100, 100), Qt::red);
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1099, 899), qRgb(255, 0, 0));
    copy = image;
    detached = image;
    // Writing to one copy leaves the others as they were.
    detached.setPixel(0, 0, qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  }
  EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(copy.pixel(1050, 850), qRgb(255, 0, 0));
  EXPECT_EQ(detached.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(detached.pixel(1099, 899), qRgb(255, 0, 0));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
