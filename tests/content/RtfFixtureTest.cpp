// Hand-made RTF in the shapes that word processors and office suites
// write: their headers, tables of fonts, colours and styles, nested and
// ignorable groups, code-page text and Unicode with fallbacks.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

#include "content/rtf/RtfReader.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// The fragment holding the character at Pos.
QTextCharFormat FormatAt(const QTextDocument& d, int Pos) {
  // QTextCursor takes a non-const document, though it is only read here. Its charFormat is that of
  // the character before the cursor, hence Pos + 1 for the character at Pos.
  QTextCursor c(const_cast<QTextDocument*>(&d));
  c.setPosition(Pos + 1);
  return c.charFormat();
}

// Reads into a fresh document, so that no case sees the state of another. Paragraphs come back
// joined by "\n".
std::string Read(const std::string& rtf) {
  QTextDocument d;
  RtfToDocument(rtf, d);
  return d.toPlainText().toStdString();
}

// The shape of an office suite's output: generator, style sheet, info,
// \pard\plain with a style, \rtlch/\ltrch runs, \loch/\hich/\dbch.
const char* const kOfficeSuite = R"({\rtf1\ansi\deff4\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f5\fnil\fprq2\fcharset134 SimSun;}}
{\colortbl;\red0\green0\blue0;\red255\green0\blue0;\red0\green0\blue255;}
{\stylesheet{\s0\snext0\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f4\fs24\lang2052 Normal;}
{\*\cs15\snext15 Strong;}}{\*\generator LibreOffice/7.4$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr2024\mo1\dy2\hr3\min4}{\revtim\yr0\mo0\dy0\hr0\min0}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab709
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn11906\pghsxn16838\marglsxn1134\margrsxn1134\margtsxn1134\margbsxn1134\pgdscnxt0 Default Page Style;}}
\formshade{\*\pgdscno0}\paperh16838\paperw11906\margl1134\margr1134\margt1134\margb1134\sectd\sbknone\sectunlocked1\pgndec\pgwsxn11906\pghsxn16838\marglsxn1134\margrsxn1134\margtsxn1134\margbsxn1134\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\ql\widctlpar\hyphpar0\ltrpar\cf0\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f4\fs24\lang2052{\rtlch \ltrch\loch
Plain }{\b\rtlch \ltrch\loch
bold }{\cf2\i\rtlch \ltrch\loch
red italic}
\par \pard\plain \s0\qc\widctlpar\li567\ri0\lin567\rin0\fi0\sb240\sa120\ltrpar\cf0\loch\f4\fs24{\ul\rtlch \ltrch\loch
Centred}{\super\rtlch \ltrch\loch
2}
\par \pard\plain \s0\ql\ltrpar\loch\f5\fs21{\rtlch \ltrch\dbch\af5\loch\f5\uc2
\u20013\'d6\'d0\u25991\'ce\'c4}
\par })";

// Positions below count characters of the plain text, paragraph ends included: "bold" starts at 6,
// "red" at 11, "Centred" at 22, the raised 2 is at 29 and the Chinese text starts at 31.
TEST(RtfFixtures, OfficeSuiteOutput) {
  QTextDocument d;
  RtfToDocument(kOfficeSuite, d);
  EXPECT_EQ(d.toPlainText().toStdString(), "Plain bold red italic\nCentred2\n中文");
  EXPECT_EQ(FormatAt(d, 0).fontFamilies().toStringList().value(0), QStringLiteral("Liberation Sans"));
  // \fs counts half points: \fs24 is 12 pt.
  EXPECT_DOUBLE_EQ(FormatAt(d, 0).fontPointSize(), 12);
  EXPECT_FALSE(FormatAt(d, 0).fontWeight() >= QFont::DemiBold);
  EXPECT_TRUE(FormatAt(d, 6).fontWeight() >= QFont::DemiBold);
  EXPECT_TRUE(FormatAt(d, 11).fontItalic());
  // The colour table opens with an empty entry 0, so \cf2 is the red one, after black at 1.
  EXPECT_EQ(FormatAt(d, 11).foreground().color(), QColor(255, 0, 0));
  const QTextBlock second = d.findBlockByNumber(1);
  // The mask leaves out vertical alignment flags, which would upset the comparison.
  EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  // \li567 is in twips and the margin in pixels, 15 twips each: 37.8. In the same way \sb240 gives
  // 16 below.
  EXPECT_DOUBLE_EQ(second.blockFormat().leftMargin(), 567 / 15.0);
  EXPECT_DOUBLE_EQ(second.blockFormat().topMargin(), 16);
  EXPECT_TRUE(FormatAt(d, 22).fontUnderline());
  EXPECT_EQ(FormatAt(d, 29).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(FormatAt(d, 31).fontFamilies().toStringList().value(0), QStringLiteral("SimSun"));
}

// A word processor's typical output: \ansicpg936, GBK bytes under a
// \fcharset134 font, a table whose text is kept cell by cell, list text
// and bullets, nested formatting groups and \* destinations.
const char* const kWordProcessor =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg936\\uc2\\adeff0\\deff0"
    "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
    "{\\f13\\fbidi \\fnil\\fcharset134\\fprq2{\\*\\panose 02010600030101010101}\\'cb\\'ce\\'cc\\'e5{\\*\\falt "
    "SimSun};}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green128\\blue0;}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}\\listid1}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
    "{\\*\\rsidtbl \\rsid123}{\\*\\xmlnstbl {\\xmlns1 http://example}}"
    "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\f13\\fs21 "
    "{\\b \\'d6\\'d0\\'ce\\'c4{\\i \\'b4\\'d6\\'cc\\'e5}}\\'b2\\'e2\\'ca\\'d4\\par "
    "\\trowd \\trgaph108\\cellx2000\\cellx4000\\pard\\intbl A1\\cell B1\\cell \\row "
    "{\\listtext\\pard\\plain \\f13 \\'a1\\'a4\\tab}\\pard\\fi-420\\li420\\ls1 {\\cf2 item}\\par "
    "\\pard \\u8364\\'80\\'80 euro\\uc1\\u8482? tm{\\*\\bkmkstart x}{\\*\\bkmkend x}\\par }";

TEST(RtfFixtures, WordProcessorOutput) {
  QTextDocument d;
  RtfToDocument(kWordProcessor, d);
  EXPECT_EQ(d.toPlainText().toStdString(), "中文粗体测试\nA1\nB1\nitem\n€ euro™ tm");
  // The font's name is itself written as GBK bytes, so it has to be decoded by its own
  // \fcharset134.
  EXPECT_EQ(FormatAt(d, 0).fontFamilies().toStringList().value(0), QString::fromUtf8("宋体"));
  EXPECT_TRUE(FormatAt(d, 0).fontWeight() >= QFont::DemiBold);
  EXPECT_FALSE(FormatAt(d, 0).fontItalic());
  EXPECT_TRUE(FormatAt(d, 2).fontItalic());
  EXPECT_TRUE(FormatAt(d, 3).fontWeight() >= QFont::DemiBold);  // nested group keeps its parent's bold
  // Position 4 is the first character after the bold group closes, where the format from before
  // the group is back.
  EXPECT_FALSE(FormatAt(d, 4).fontWeight() >= QFont::DemiBold);
  // \fs21 is 21 half points.
  EXPECT_DOUBLE_EQ(FormatAt(d, 0).fontPointSize(), 10.5);
  // Blocks 1 and 2 are the two cells, which puts the list item in block 3 and the last paragraph
  // in block 4.
  const QTextTable* table = QTextCursor(d.findBlockByNumber(1)).currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 1);
  EXPECT_EQ(table->columns(), 2);
  const QTextBlock item = d.findBlockByNumber(3);
  ASSERT_NE(item.textList(), nullptr);
  // \ls1 leads through the override table to list 1, whose \levelnfc23 is a bullet.
  EXPECT_EQ(item.textList()->format().style(), QTextListFormat::ListDisc);
  EXPECT_EQ(FormatAt(d, item.position()).foreground().color(), QColor(0, 128, 0));
  // The \pard before this paragraph takes it out of the list.
  EXPECT_EQ(d.findBlockByNumber(4).textList(), nullptr);
}

TEST(RtfFixtures, DamagedInputGivesWhatCouldBeRead) {
  const struct {
    // A std::string with an explicit length, because the last case begins with NUL bytes that
    // would end a C string. Its 11 bytes are the ten written ones and the literal's terminator;
    // the NULs do not reach the text.
    std::string Rtf;
    const char* Text;
  } cases[] = {
      {"{\\rtf1 unclosed", "unclosed"},
      {"{\\rtf1 extra}} after", "extra"},  // text after the document's group is not the document's
      {"{\\rtf1 a{\\*\\unknowndest skipped {nested} too}b}", "ab"},
      {"{\\rtf1 a\\unknownword123 b}", "ab"},
      {"{\\rtf1 x\\'4", "x"},
      {"{\\rtf1 x\\'zz y}", "xzz y"},
      {"{\\rtf1 \\u", ""},
      {"{\\rtf1 \\u-1?a}",
       "\xEF\xBF\xBF"
       "a"},
      {"{\\rtf1 \\uc5\\u20013 ab}", "\xE4\xB8\xAD"},  // the fallback is cut at the group end
      // a control word ends the fallback and is read: the second escape is a character
      {"{\\rtf1 \\u20013\\u25991?}", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"{\\rtf1 \\uc2\\u20013\\'d6\\'d0\\u25991\\'ce\\'c4 x}", "\xE4\xB8\xAD\xE6\x96\x87 x"},
      {"{\\rtf1 \\uc3\\u20013?\\par b}", "\xE4\xB8\xAD\nb"},
      {"{\\rtf1 a\\bin5 xy}", "a"},
      {"{\\rtf1 a\\bin99999999999 xy}", "a"},
      {"{\\rtf1 \\fs999999999999 big}", "big"},
      {"{\\rtf1 {\\fonttbl{\\f0 unterminated}}t}", "t"},
      {"{\\rtf1 {\\colortbl;\\red999;}{\\cf1 c}{\\cf99 d}}", "cd"},
      {"{\\rtf1 {\\pict\\pngblip 89504e47zz}p}", "\xEF\xBF\xBCp"},
      {"plain text, not RTF", "plain text, not RTF"},
      {std::string("\0\0\0#S\r\nx\ry", 11), "#S\nx\ny"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.Rtf), c.Text) << c.Rtf;
}

// A reader calling itself once per group could run out of stack at 100000 levels. " end" follows
// the closing braces but is still inside the document's group, so both words must come out.
TEST(RtfFixtures, DeepNestingIsReadWithoutRecursion) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i) rtf += "{\\b ";
  rtf += "deep";
  for (int i = 0; i < 100000; ++i) rtf += "}";
  rtf += " end}";
  EXPECT_EQ(Read(rtf), "deep end");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
