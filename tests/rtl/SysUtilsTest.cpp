/*
 * Pins down the string, number and file helpers with literal inputs and expected results. The code
 * page tests come first and assume 936 as the process default, which conversions use when no page
 * is passed. String positions count from 1, and out-of-range arguments give clamped or empty
 * results rather than errors; text that is not a number raises, unless a default is supplied. No
 * state passes between tests; the file test works on real files in the temp directory, so its
 * steps depend on their order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "platform/rtl/SysUtils.h"

using namespace kelbox;

TEST(AnsiCodePage, Cp936RoundTripsChineseText) {
  EXPECT_EQ(GetACP(), 936);
  AnsiString bytes = StringToAnsi(u"宋体");
  EXPECT_EQ(bytes, AnsiString("\xCB\xCE\xCC\xE5"));
  EXPECT_EQ(AnsiToString(bytes), u"宋体");
  EXPECT_EQ(AnsiToString(StringToAnsi(u"A宋b体c")), u"A宋b体c");
  EXPECT_EQ(StringToAnsi(u"plain ascii"), "plain ascii");
}

TEST(AnsiCodePage, CharactersWithoutAFormBecomeQuestionMarks) {
  // U+1F600 is a surrogate pair: one "?" for the whole character
  EXPECT_EQ(StringToAnsi(u"a\U0001F600b"), "a?b");
  EXPECT_EQ(StringToAnsi(u"\u05D0\u05D1宋"), AnsiString("??\xCB\xCE"));
  // a lone surrogate, in the middle and at the end
  EXPECT_EQ(StringToAnsi(String(u"x") + char16_t(0xD800) + u"y"), "x?y");
  EXPECT_EQ(StringToAnsi(String(u"x") + char16_t(0xDC00)), "x?");
  // a lead byte without its trail byte, and a byte that starts nothing
  EXPECT_EQ(AnsiToString(AnsiString("a\xCB")), u"a?");
  // The literal is split because b is a hex digit and would otherwise join the escape.
  EXPECT_EQ(AnsiToString(AnsiString("\xFF" "b")), u"?b");
}

TEST(AnsiCodePage, OtherCodePages) {
  EXPECT_EQ(StringToAnsi(u"é", 1252), AnsiString("\xE9"));
  EXPECT_EQ(AnsiToString(AnsiString("\xE9"), 1252), u"é");
  EXPECT_EQ(StringToAnsi(u"宋", 65001), AnsiString("\xE5\xAE\x8B"));
  // an unknown code page keeps ASCII
  EXPECT_EQ(StringToAnsi(u"a宋", 12345), "a?");
  // long text grows the buffer
  String many(5000, u'宋');
  EXPECT_EQ(AnsiToString(StringToAnsi(many)), many);
}

TEST(StrUtils, CopyClampsIndexAndCount) {
  const String s = u"abcdef";
  struct Case {
    int Index, Count;
    const char16_t* Expected;
  } cases[] = {{1, 3, u"abc"}, {4, 100, u"def"}, {0, 2, u"ab"},   {-5, 2, u"ab"}, {7, 1, u""},
               {6, 1, u"f"},   {2, 0, u""},      {2, -1, u""},    {1, INT32_MAX, u"abcdef"}};
  // An index below 1 counts as 1 without shortening the count, so (0, 2) gives ab. The count is
  // cut to what remains: (4, 100) gives def. With INT32_MAX, index plus count does not fit a
  // 32-bit int.
  for (const auto& c : cases) EXPECT_EQ(Copy(s, c.Index, c.Count), c.Expected) << c.Index << "," << c.Count;
  EXPECT_EQ(Copy(AnsiString("abc"), 2, 5), "bc");
}

TEST(StrUtils, PosAndPosExAreOneBased) {
  EXPECT_EQ(Pos(u"cd", u"abcdcd"), 3);
  EXPECT_EQ(Pos(u"x", u"abc"), 0);
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  // The search starts at 4 and so skips the match at 3; the result still counts from the start of
  // the string.
  EXPECT_EQ(PosEx(u"cd", u"abcdcd", 4), 5);
  EXPECT_EQ(PosEx(u"cd", u"abcdcd", 7), 0);
  EXPECT_EQ(PosEx(u"a", u"abc", 0), 0);
  EXPECT_EQ(Pos(AnsiString("b"), AnsiString("abc")), 2);
}

TEST(StrUtils, DeleteAndInsert) {
  String s = u"abcdef";
  Delete(s, 2, 2);
  EXPECT_EQ(s, u"adef");
  Delete(s, 3, 100);
  EXPECT_EQ(s, u"ad");
  // None of these three changes the text: index 0 is not clamped to 1 as in Copy, 3 lies past the
  // two characters left, and a negative count removes nothing.
  Delete(s, 0, 1);
  Delete(s, 3, 1);
  Delete(s, 1, -1);
  EXPECT_EQ(s, u"ad");
  Insert(u"XY", s, 2);
  EXPECT_EQ(s, u"aXYd");
  // Insert does clamp: 0 puts the text in front, 100 appends it.
  Insert(u"<", s, 0);
  Insert(u">", s, 100);
  EXPECT_EQ(s, u"<aXYd>");
  EXPECT_EQ(StringOfChar(u'-', 3), u"---");
  EXPECT_EQ(StringOfChar(u'-', -1), u"");
}

TEST(StrUtils, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(Trim(u"\t\r\n a b \x01"), u"a b");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a "), u"  a");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u"\u3000x"), u"\u3000x");  // ideographic space is not <= space
  // Bytes such as 0xCB must compare as unsigned; as negative chars they would count as below space
  // and be trimmed.
  EXPECT_EQ(Trim(AnsiString(" \xCB\xCE ")), AnsiString("\xCB\xCE"));
}

TEST(StrUtils, CaseConversionAsciiAndFull) {
  EXPECT_EQ(UpperCase(u"abcé宋"), u"ABCé宋");
  EXPECT_EQ(LowerCase(u"ABCÉ"), u"abcÉ");
  EXPECT_EQ(AnsiUpperCase(u"abcé"), u"ABCÉ");
  EXPECT_EQ(AnsiLowerCase(u"ÄB"), u"äb");
  EXPECT_EQ(UpperCase(AnsiString("ab\xCB\xCE")), AnsiString("AB\xCB\xCE"));
}

TEST(StrUtils, Comparisons) {
  EXPECT_EQ(CompareText(u"abc", u"ABC"), 0);
  EXPECT_LT(CompareText(u"abc", u"abd"), 0);
  EXPECT_GT(CompareText(u"abcd", u"ABC"), 0);
  EXPECT_NE(CompareText(u"é", u"É"), 0);  // ASCII folding only
  // "_" sorts after letters once they are folded to upper case
  EXPECT_GT(CompareText(u"_", u"a"), 0);
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
  EXPECT_FALSE(SameText(u"Hello", u"Hell"));
  // Plain comparison goes by code unit, B (0x42) before a (0x61); the Ansi forms below put apple
  // before Banana and lower case first when only case differs.
  EXPECT_LT(CompareStr(u"B", u"a"), 0);
  EXPECT_TRUE(AnsiSameText(u"é", u"É"));
  EXPECT_LT(AnsiCompareStr(u"apple", u"Banana"), 0);
  EXPECT_LT(AnsiCompareStr(u"banana", u"Banana"), 0);
  EXPECT_EQ(AnsiCompareStr(u"x", u"x"), 0);
  EXPECT_LT(AnsiCompareText(u"a", u"B"), 0);
}

TEST(StrUtils, QuotingAndReplacing) {
  EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
  EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");
  EXPECT_EQ(AnsiDequotedStr(u"'it''s'", u'\''), u"it's");
  EXPECT_EQ(AnsiDequotedStr(u"'abc", u'\''), u"'abc");
  EXPECT_EQ(AnsiDequotedStr(u"abc", u'\''), u"abc");
  EXPECT_EQ(AnsiDequotedStr(u"''", u'\''), u"");
  EXPECT_EQ(StringReplace(u"aXbxc", u"x", u"-", rfReplaceAll), u"aXb-c");
  EXPECT_EQ(StringReplace(u"aXbxc", u"x", u"-", rfReplaceAll | rfIgnoreCase), u"a-b-c");
  EXPECT_EQ(StringReplace(u"aXbxc", u"x", u"--", rfIgnoreCase), u"a--bxc");
  // Matches do not overlap: the first two letters become b and the search goes on after them,
  // leaving one a.
  EXPECT_EQ(StringReplace(u"aaa", u"aa", u"b", rfReplaceAll), u"ba");
  EXPECT_EQ(StringReplace(u"abc", u"", u"z", rfReplaceAll), u"abc");
  EXPECT_EQ(StringReplace(u"ÉTÉ", u"é", u"e", rfReplaceAll | rfIgnoreCase), u"eTe");
}

TEST(IntConvert, IntToStrAndIntToHex) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(-42), u"-42");
  EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  // The digit count is only a minimum. The argument's type sets the width of a negative value: 8
  // digits for 32 bits, 16 for 64.
  EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t(-1), 2), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(uint8_t(0xAB), 1), u"AB");
  EXPECT_EQ(IntToHex(uint32_t(0xFFFFFFFF), 0), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(size_t(0x1234), 8), u"00001234");
}

TEST(IntConvert, StrToIntAcceptsDecimalAndHex) {
  // Hex may fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 below is out of range.
  // Blanks are accepted in front but not behind.
  const std::pair<const char*, int32_t> good[] = {
      {"0", 0},        {"-17", -17},          {"+5", 5},          {"  12", 12},      {"$FF", 255},
      {"$ff", 255},    {"0x10", 16},          {"-$10", -16},      {"$FFFFFFFF", -1}, {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN}, {"007", 7}, {"x1A", 26}};
  for (const auto& [s, v] : good) EXPECT_EQ(StrToInt(Utf8ToString(s)), v) << s;
  for (const char* s : {"", " ", "12 ", "1.5", "abc", "2147483648", "-2147483649", "$", "$1FFFFFFFF", "1e3", "--1", "+"}) {
    EXPECT_THROW(StrToInt(Utf8ToString(s)), EConvertError) << s;
    EXPECT_EQ(StrToIntDef(Utf8ToString(s), -9), -9) << s;
  }
  try {
    StrToInt(u"z1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'z1' is not a valid integer value");
  }
}

TEST(IntConvert, StrToInt64Range) {
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToInt64Def(u"zz", 3), 3);
}

TEST(Files, NamesAndExtensions) {
  // Only a dot after the last separator starts an extension, and both slash and backslash
  // separate.
  EXPECT_EQ(ExtractFileExt(u"/a/b.c/file.txt"), u".txt");
  EXPECT_EQ(ExtractFileExt(u"/a/b.c/file"), u"");
  EXPECT_EQ(ExtractFileExt(u"C:\\dir.x\\name"), u"");
  EXPECT_EQ(ExtractFileName(u"/a/b/file.txt"), u"file.txt");
  EXPECT_EQ(ExtractFileName(u"C:\\dir\\name.kel"), u"name.kel");
  EXPECT_EQ(ExtractFilePath(u"/a/b/file.txt"), u"/a/b/");
  EXPECT_EQ(ExtractFilePath(u"file.txt"), u"");
  EXPECT_EQ(ChangeFileExt(u"/a/b.c/file.txt", u".bak"), u"/a/b.c/file.bak");
  EXPECT_EQ(ChangeFileExt(u"/a/b.c/file", u".bak"), u"/a/b.c/file.bak");
  EXPECT_EQ(ChangeFileExt(u"x.tar.gz", u""), u"x.tar");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp/"), u"/tmp/");
}

TEST(Files, CreateRenameDelete) {
  String dir = GetTempDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), u'/');
  // The GUID keeps the names of separate runs apart, and the last character puts a non-ASCII name
  // through the file calls.
  String a = dir + u"kelbox_h1_" + CreateGUIDString() + u"_宋.tmp";
  String b = ChangeFileExt(a, u".ren");
  EXPECT_FALSE(FileExists(a));
  std::FILE* f = std::fopen(StringToUtf8(a).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(FileExists(a));
  EXPECT_FALSE(FileExists(dir));  // a directory is not a file
  EXPECT_TRUE(RenameFile(a, b));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(FileExists(b));
  // renaming onto an existing file fails and keeps both
  f = std::fopen(StringToUtf8(a).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(RenameFile(a, b));
  EXPECT_TRUE(FileExists(a));
  EXPECT_TRUE(DeleteFile(a));
  EXPECT_TRUE(DeleteFile(b));
  EXPECT_FALSE(DeleteFile(b));
  EXPECT_FALSE(FileExists(u""));
}

TEST(Files, GuidsAreRandomAndBraced) {
  std::set<String> seen;
  for (int i = 0; i < 100; ++i) {
    String g = CreateGUIDString();
    ASSERT_EQ(g.size(), 38u);
    EXPECT_EQ(g.front(), u'{');
    EXPECT_EQ(g.back(), u'}');
    // After the brace at 0 come 8 digits, so the first dash is at 9; groups of four put the others
    // at 14, 19 and 24. Twelve more digits and the brace make 38.
    for (size_t k : {9u, 14u, 19u, 24u}) EXPECT_EQ(g[k], u'-');
    EXPECT_EQ(g[15], u'4');  // version 4
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
  TGUID id;
  id.D1 = 0x01234567;
  id.D2 = 0x89AB;
  id.D3 = 0xCDEF;
  // The bytes are 00, 11 up to 77; the first two form the fourth group and the other six the last.
  for (int i = 0; i < 8; ++i) id.D4[i] = static_cast<uint8_t>(i * 0x11);
  EXPECT_EQ(GUIDToString(id), u"{01234567-89AB-CDEF-0011-223344556677}");
}
