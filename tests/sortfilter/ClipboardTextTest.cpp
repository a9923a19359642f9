// Tabular clipboard text: the quoting a copy writes and the reading of what
// this grid and spreadsheets put on the clipboard.
#include <gtest/gtest.h>

#include "grid/data/ClipboardText.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

String TabLine(const std::vector<String>& Fields) {
  String out;
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (i) out += u'\t';
    AppendTabField(out, Fields[i]);
  }
  return out + u"\r\n";
}

TEST(ClipboardText, FieldsWithQuotesTabsAndLineBreaksRoundTrip) {
  const std::vector<String> fields = {u"12\" pipe", u"a\"\"b", u"line1\r\nline2", u"a\tb", u"\"x",
                                      u"",          u"plain",  u"lf\nonly",       u"x\""};
  const String text = TabLine(fields) + TabLine({u"second", u"row"});
  const TTabularText got = ParseTabularText(text);
  ASSERT_EQ(got.size(), 2u);
  // The empty field inside the line stays; only a TAB at the end of a line
  // gives no field.
  EXPECT_EQ(got[0], fields);
  EXPECT_EQ(got[1], (std::vector<String>{u"second", u"row"}));
}

// The tab text holds texts as they are, except those a reader would take
// apart: a TAB or line break inside, a quote at the start.
TEST(ClipboardText, QuotingOnlyWhereNeeded) {
  struct Case {
    String Field, Tab, Csv;
  } cases[] = {
      {u"abc", u"abc", u"\"abc\""},
      {u"12\" pipe", u"12\" pipe", u"\"12\"\" pipe\""},
      {u"a\"q", u"a\"q", u"\"a\"\"q\""},
      {u"a\tb", u"\"a\tb\"", u"\"a\tb\""},
      {u"two\r\nlines", u"\"two\r\nlines\"", u"\"two\r\nlines\""},
      {u"\"x\" y", u"\"\"\"x\"\" y\"", u"\"\"\"x\"\" y\""},
      {u"", u"", u"\"\""},
  };
  for (const Case& c : cases) {
    String tab, csv;
    AppendTabField(tab, c.Field);
    AppendCsvField(csv, c.Field);
    EXPECT_EQ(tab, c.Tab);
    EXPECT_EQ(csv, c.Csv);
  }
}

// The block writer starts with room for one field and grows as lines of
// long and quoted fields arrive; its texts equal the field-by-field ones.
TEST(ClipboardText, BlockWriterMatchesTheFieldQuotingWhileGrowing) {
  const std::vector<std::vector<String>> lines = {
      {u"abc", u"12\" pipe", u"", u"a\tb"},
      {String(5000, u'x'), String(3000, u'"'), u"line1\r\nline2"},
      {u"\U0001F600 \u5317", u"lone\rcr", u"lf\nonly", u"end"},
  };
  TBlockTextWriter w(1);
  String tab, csv;
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      w.Field(line[i], i == 0);
      if (i) {
        tab += u'\t';
        csv += u',';
      }
      AppendTabField(tab, line[i]);
      AppendCsvField(csv, line[i]);
    }
    w.EndLine();
    tab += u"\r\n";
    csv += u"\r\n";
  }
  EXPECT_EQ(w.TakeTab().toStdU16String(), tab);
  EXPECT_EQ(w.TakeCsv().toStdU16String(), csv);
}

TEST(ClipboardText, ReadsTextAsSpreadsheetsWriteIt) {
  using Lines = TTabularText;
  struct Case {
    const char* Name;
    String Text;
    Lines Want;
  } cases[] = {
      // Calc on Linux ends lines with LF and quotes only cells with a line
      // break or a leading quote; a quote inside a field is literal.
      {"calc multi-line cell", u"\"line1\nline2\"\tplain\n", {{u"line1\nline2", u"plain"}}},
      {"calc inner quote", u"12\" pipe\t\"\"\"q\"\"\"\n", {{u"12\" pipe", u"\"q\""}}},
      {"calc two rows", u"1\t2\n3\t4\n", {{u"1", u"2"}, {u"3", u"4"}}},
      {"crlf without final", u"1\t2\r\n3\t4", {{u"1", u"2"}, {u"3", u"4"}}},
      {"trailing tab gives no field", u"a\t\r\n", {{u"a"}}},
      {"empty field between tabs", u"a\t\tb", {{u"a", u"", u"b"}}},
      {"empty line", u"a\r\n\r\nb\r\n", {{u"a"}, {}, {u"b"}}},
      {"text after closing quote kept", u"\"ab\"cd\te", {{u"abcd", u"e"}}},
      {"unclosed quote runs to the end", u"\"ab\tc\r\nd", {{u"ab\tc\r\nd"}}},
      {"lone cr ends a line", u"a\rb", {{u"a"}, {u"b"}}},
      {"nothing", u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTabularText(c.Text), c.Want) << c.Name;
}

TEST(ClipboardText, TabularMeansATabOrALineEnd) {
  EXPECT_TRUE(IsTabularText(u"a\tb"));
  EXPECT_TRUE(IsTabularText(u"a\r\n"));
  EXPECT_TRUE(IsTabularText(u"a\nb"));
  EXPECT_FALSE(IsTabularText(u"one word"));
  EXPECT_FALSE(IsTabularText(u""));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
