// The grid unit's clipboard routines.
#include <gtest/gtest.h>

#include <string>

#include "grid/cellmodel/ClipboardRoutines.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// The caller must have the clipboard open. SetClipboardData wants a movable block and takes
// ownership of it on success, so the handle is not freed here.
void Put(UINT format, const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  SetClipboardData(format, h);
}

TEST(ClipboardRoutines, BlockRoundTripsFromStreamStartToStreamPosition) {
  UINT f = RegisterClipboardFormat(u"KelGridFormat");
  TMemoryStream src;
  // With the inner null, the byte 1 and the closing null this makes 13 bytes, so a copy that
  // stopped at the first null would be noticed.
  const char data[] = "cell block\0\x01";
  src.WriteBuffer(data, sizeof data);  // the position is at the end; the whole stream goes
  Clipboard()->Clear();
  CopyToClipbrd(&src, f);
  TMemoryStream dst;
  // The two bytes show that loading writes at the stream's position and keeps what is before it: 2
  // + 13 gives 15 for both position and size.
  dst.WriteBuffer("ab", 2);
  LoadFromClipBoard(&dst, f);
  EXPECT_EQ(dst.GetPosition(), 2 + static_cast<int64_t>(sizeof data));
  ASSERT_EQ(dst.GetSize(), 2 + static_cast<int64_t>(sizeof data));
  EXPECT_EQ(memcmp(reinterpret_cast<const char*>(dst.Memory()) + 2, data, sizeof data), 0);
  // The clipboard is closed again after each routine.
  EXPECT_TRUE(OpenClipboard(nullptr));
  CloseClipboard();
}

TEST(ClipboardRoutines, AbsentFormatLeavesTheStreamUntouchedAndCopyKeepsOtherFormats) {
  UINT f = RegisterClipboardFormat(u"KelGridFormat");
  UINT csv = RegisterClipboardFormat(u"CSV");
  Clipboard()->SetAsText(u"text");
  TMemoryStream s;
  s.WriteBuffer("xyz", 3);
  // A position in the middle reveals both a rewind to the start and a jump to the end.
  s.SetPosition(1);
  LoadFromClipBoard(&s, f);
  EXPECT_EQ(s.GetSize(), 3);
  EXPECT_EQ(s.GetPosition(), 1);
  TMemoryStream block;
  block.WriteBuffer("q", 1);
  CopyToClipbrd(&block, f);
  EXPECT_TRUE(IsClipboardFormatAvailable(f));
  EXPECT_EQ(GetClipboardText(), u"text");  // not emptied
  EXPECT_FALSE(IsClipboardFormatAvailable(csv));
}

// When the caller already holds the clipboard open, CopyToClipbrd must neither empty nor close it.
// Otherwise the first block would be lost, or the caller's own CloseClipboard would fail.
TEST(ClipboardRoutines, CopiesBetweenTheCallersOwnOpenAndCloseGoOnTogether) {
  UINT f = RegisterClipboardFormat(u"KelGridFormat");
  UINT other = RegisterClipboardFormat(u"KelOtherFormat");
  Clipboard()->SetAsText(u"before");
  TMemoryStream a, b;
  a.WriteBuffer("first", 5);
  b.WriteBuffer("second", 6);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CopyToClipbrd(&a, f);
  CopyToClipbrd(&b, other);
  EXPECT_TRUE(CloseClipboard());
  TMemoryStream readA, readB;
  LoadFromClipBoard(&readA, f);
  LoadFromClipBoard(&readB, other);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(readA.Memory()), static_cast<size_t>(readA.GetSize())), "first");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(readB.Memory()), static_cast<size_t>(readB.GetSize())), "second");
  EXPECT_EQ(GetClipboardText(), u"") << "the caller emptied it";
}

TEST(ClipboardRoutines, GetClipboardTextPrefersUnicodeText) {
  // ŵ has no place in code page 936: only the Unicode form keeps it.
  String uni = u"ŵ 单元";
  AnsiString ansi = StringToAnsi(u"单元");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // CF_TEXT comes first, so a reader that simply took the first text format would return the
  // shorter ANSI text and fail.
  Put(CF_TEXT, (ansi + '\0').data(), ansi.size() + 1);
  Put(CF_UNICODETEXT, uni.c_str(), (uni.size() + 1) * 2);
  CloseClipboard();
  EXPECT_EQ(GetClipboardText(), uni);
  // ANSI text alone is converted from the process code page.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  Put(CF_TEXT, (ansi + '\0').data(), ansi.size() + 1);
  CloseClipboard();
  EXPECT_EQ(GetClipboardText(), u"单元");
  Clipboard()->Clear();
  EXPECT_EQ(GetClipboardText(), u"");
}

TEST(ClipboardRoutines, TextWithoutTerminatorIsReadOnlyUpToTheBlockEnd) {
  String uni = u"abc";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The block holds just the 6 bytes of three characters, so the reader has to take its limit from
  // the block size and not search on for a null.
  Put(CF_UNICODETEXT, uni.data(), uni.size() * 2);  // no null
  CloseClipboard();
  EXPECT_EQ(GetClipboardText(), u"abc");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
