/*
 * Checks that a memory stream writes and reads through one shared position, and what happens past
 * its end.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Streams.h"

using namespace kelbox;

TEST(MemoryStream, WriteSeekReadAndShortReadRaises) {
  TMemoryStream m;
  m.WriteValue<int32_t>(0x01020304);
  m.WriteValue<uint8_t>(7);
  EXPECT_EQ(m.GetSize(), 5);
  EXPECT_EQ(m.Memory()[0], 0x04);
  m.SetPosition(0);
  EXPECT_EQ(m.ReadValue<int32_t>(), 0x01020304);
  EXPECT_EQ(m.ReadValue<uint8_t>(), 7);
  // All five bytes are consumed, so one more read raises instead of returning a partial value.
  EXPECT_THROW(m.ReadValue<uint8_t>(), EReadError);
}

TEST(MemoryStream, WritingPastTheEndZeroFillsTheGap) {
  TMemoryStream m;
  m.SetPosition(3);
  uint8_t b = 9;
  m.WriteBuffer(&b, 1);
  ASSERT_EQ(m.GetSize(), 4);
  EXPECT_EQ(m.Memory()[0], 0);
  EXPECT_EQ(m.Memory()[3], 9);
}
