// The clipboard over the system clipboard, and global memory blocks.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

#include "platform/controls/Clipboard.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

HGLOBAL BlockOf(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  if (n) std::memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  return h;
}

std::string Read(UINT format) {
  EXPECT_TRUE(OpenClipboard(nullptr));
  std::string s;
  if (HANDLE h = GetClipboardData(format)) {
    s.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return s;
}

TEST(GlobalMemory, BlocksAreZeroedSizedAndRefusedOnceFreed) {
  HGLOBAL h = GlobalAlloc(GHND, 5);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 5u);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0", 5), 0);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalFree(empty);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, size_t(1) << 40), nullptr);
}

TEST(Clipboard, RegisteredFormatRoundTripsAndIsOneNumberPerName) {
  UINT f = RegisterClipboardFormat(u"KelGridFormat");
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat(u"kelgridformat"), f);
  EXPECT_NE(RegisterClipboardFormat(u"Other"), f);
  EXPECT_EQ(RegisterClipboardFormat(u""), 0u);
  const char bytes[] = {'\x01', '\0', '\xFF', 'k'};
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // one at a time
  EmptyClipboard();
  HGLOBAL h = BlockOf(bytes, sizeof bytes);
  EXPECT_EQ(SetClipboardData(f, h), h);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(f));
  EXPECT_EQ(Read(f), std::string(bytes, sizeof bytes));
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-kelbox-KelGridFormat"));
  // Without the clipboard open nothing is set or read.
  HGLOBAL again = BlockOf(bytes, 1);
  EXPECT_EQ(SetClipboardData(f, again), nullptr);
  EXPECT_EQ(GetClipboardData(f), nullptr);
  GlobalFree(again);
}

TEST(Clipboard, AddingWithoutEmptyingKeepsWhatIsThere) {
  UINT a = RegisterClipboardFormat(u"Kept A"), b = RegisterClipboardFormat(u"Kept B");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(a, BlockOf("a", 1));
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(nullptr));
  SetClipboardData(b, BlockOf("b", 1));
  CloseClipboard();
  EXPECT_EQ(Read(a), "a");
  EXPECT_EQ(Read(b), "b");
  Clipboard()->Clear();
  EXPECT_FALSE(IsClipboardFormatAvailable(a));
}

TEST(Clipboard, UnicodeTextIsThePlainTextOfTheSystem) {
  String text = u"单元格 ŵ\ttab";
  Clipboard()->SetAsText(text);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), text);
  EXPECT_EQ(Clipboard()->GetAsText(), text);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // Read as Unicode it comes with its terminating null.
  std::string raw = Read(CF_UNICODETEXT);
  ASSERT_EQ(raw.size(), (text.size() + 1) * 2);
  EXPECT_EQ(raw.substr(raw.size() - 2), std::string("\0\0", 2));
  // Text from another program reads back the same.
  QGuiApplication::clipboard()->setText(QStringLiteral("from outside"));
  EXPECT_EQ(Clipboard()->GetAsText(), u"from outside");
}

TEST(Clipboard, CsvIsOfferedAsTextCsv) {
  UINT csv = RegisterClipboardFormat(u"CSV");
  String text = u"\"a\",\"中\"\r\n";
  std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(csv, BlockOf(bytes.data(), bytes.size()));
  CloseClipboard();
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(md->hasFormat("text/csv"));
  EXPECT_EQ(QString::fromUtf8(md->data("text/csv")).toStdU16String(), u"\"a\",\"中\"\r\n");
  EXPECT_EQ(Read(csv), bytes);
  // CSV that another program offers reads as this system's UTF-16 text.
  auto* outside = new QMimeData();
  outside->setData("text/csv", QByteArray("x,y\n"));
  QGuiApplication::clipboard()->setMimeData(outside);
  String back(u"x,y\n");
  EXPECT_EQ(Read(csv), std::string(reinterpret_cast<const char*>(back.c_str()), (back.size() + 1) * 2));
}

// Forms handed over in memory reach the system and read back as the same
// forms handed over in blocks would: texts as UTF-16 with their null, up to
// a null inside; CSV as UTF-8 outside; bytes as they are.
TEST(Clipboard, FormsHandedOverInMemoryActAsBlocks) {
  const UINT csv = RegisterClipboardFormat(u"CSV"), raw = RegisterClipboardFormat(u"Memory Form Test");
  const QString text = QString::fromStdU16String(u"a\tb\r\n\u4e2d");
  const QByteArray bytes("\0\1\2x", 4);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  EXPECT_TRUE(SetClipboardText(CF_UNICODETEXT, text + QChar(0) + QStringLiteral("hidden")));
  EXPECT_TRUE(SetClipboardText(csv, QStringLiteral("\"\u4e2d\"\r\n")));
  EXPECT_TRUE(SetClipboardBytes(raw, bytes));
  // Read before closing, the text is what a text block would give.
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(GlobalSize(h), static_cast<size_t>(text.size() + 1 + 7) * 2);
  CloseClipboard();
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(md->text(), text);
  EXPECT_EQ(QString::fromUtf8(md->data("text/csv")), QStringLiteral("\"\u4e2d\"\r\n"));
  EXPECT_EQ(md->data("application/x-kelbox-Memory-Form-Test"), bytes);
  EXPECT_EQ(Read(raw), std::string(bytes.constData(), 4));
  // With the clipboard closed nothing is taken.
  EXPECT_FALSE(SetClipboardBytes(raw, bytes));
  EXPECT_FALSE(SetClipboardText(csv, text));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
