// The style sheet of RTF from other word processors: paragraph styles
// (\s) and character styles (\cs) on their base styles (\sbasedon) give
// sizes, fonts and paragraph formats that the text does not repeat. And
// raised and lowered text with the size the RTF gives it.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include "content/rtf/RtfFormat.h"
#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"
#include "tests/content/RtfTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

QTextCharFormat FormatAt(const QTextDocument& d, int Pos) {
  QTextCursor c(const_cast<QTextDocument*>(&d));
  c.setPosition(Pos + 1);
  return c.charFormat();
}

int Find(const QTextDocument& d, const char* Text) { return d.toPlainText().indexOf(QString::fromUtf8(Text)); }

// Sizes and fonts that only the style sheet gives: a heading style, one
// based on it, a character style, the normal style that \plain and \pard
// fall back to, and two styles based on each other.
const char* const kStyled = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss DejaVu Sans;}}
{\colortbl;\red255\green0\blue0;}
{\stylesheet{\ql\sa120\fs20 Normal;}{\s1\sbasedon0\snext0\f1\fs32\b Heading 1;}
{\s2\sbasedon1\snext0\qc\i Heading 2;}{\*\cs10\additive\cf1\ul Emphasis;}
{\s3\sbasedon4 Loop A;}{\s4\sbasedon3\fs40 Loop B;}{\s5\sbasedon5\fs18 Self;}}
\pard\plain\s1 Title\par
\pard\plain\s2 Sub {\cs10 red} {\plain plain} {\fs12 small}\par
\pard\plain body\par
\pard\plain\s3 loop\par
\pard\plain\s5 self\par
\pard\plain\s99 unknown\par})";

TEST(RtfStyles, ParagraphAndCharacterStylesApply) {
  QTextDocument d;
  RtfToDocument(kStyled, d);
  ASSERT_EQ(d.toPlainText().toStdString(), "Title\nSub red plain small\nbody\nloop\nself\nunknown");
  const QTextCharFormat title = FormatAt(d, Find(d, "Title"));
  EXPECT_DOUBLE_EQ(title.fontPointSize(), 16);
  EXPECT_EQ(title.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
  EXPECT_TRUE(title.fontWeight() >= QFont::DemiBold);
  EXPECT_DOUBLE_EQ(d.findBlockByNumber(0).blockFormat().bottomMargin(), 8);  // \sa120 of Normal, by inheritance

  // Heading 2 takes Heading 1's size, font and bold and adds its own.
  const QTextCharFormat sub = FormatAt(d, Find(d, "Sub"));
  EXPECT_DOUBLE_EQ(sub.fontPointSize(), 16);
  EXPECT_EQ(sub.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
  EXPECT_TRUE(sub.fontWeight() >= QFont::DemiBold && sub.fontItalic());
  EXPECT_EQ(d.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const QTextCharFormat red = FormatAt(d, Find(d, "red"));
  EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(red.fontUnderline());
  EXPECT_DOUBLE_EQ(red.fontPointSize(), 16);
  // \plain goes back to the paragraph style's characters, not to nothing.
  const QTextCharFormat plain = FormatAt(d, Find(d, "plain"));
  EXPECT_DOUBLE_EQ(plain.fontPointSize(), 16);
  EXPECT_TRUE(plain.fontItalic());
  EXPECT_FALSE(plain.fontUnderline());
  EXPECT_DOUBLE_EQ(FormatAt(d, Find(d, "small")).fontPointSize(), 6);  // direct formatting wins

  EXPECT_DOUBLE_EQ(FormatAt(d, Find(d, "body")).fontPointSize(), 10);
  EXPECT_EQ(FormatAt(d, Find(d, "body")).fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
  // A loop of base styles and a style based on itself stop where they
  // turn; an unknown style is the defaults.
  EXPECT_DOUBLE_EQ(FormatAt(d, Find(d, "loop")).fontPointSize(), 20);
  EXPECT_DOUBLE_EQ(FormatAt(d, Find(d, "self")).fontPointSize(), 9);
  EXPECT_DOUBLE_EQ(FormatAt(d, Find(d, "unknown")).fontPointSize(), 10);
}

TEST(RtfStyles, StyledSizesAreWrittenOut) {
  QTextDocument d;
  RtfToDocument(kStyled, d);
  QTextDocument back;
  RtfToDocument(DocumentToRtf(d), back);
  EXPECT_EQ(rtftest::Runs(back), rtftest::Runs(d));
  EXPECT_DOUBLE_EQ(FormatAt(back, Find(back, "Title")).fontPointSize(), 16);
  EXPECT_DOUBLE_EQ(FormatAt(back, Find(back, "body")).fontPointSize(), 10);
}

// Raised and lowered text: the offset in half points, at the text's own
// size, or at the size the RTF gives it (a size of its own, or a share of
// the text's size as office suites write it).
TEST(RtfRaisedText, KeepsOffsetAndTheSizeGiven) {
  const struct {
    const char* Rtf;
    double Points;
    int OffsetTwips;
  } cases[] = {
      {R"({\rtf1 {\fs24\up6 x}})", 12, 60},
      {R"({\rtf1 {\fs24\dn4 x}})", 12, -40},
      {R"({\rtf1 {\fs24\up\fs16 x}})", 8, 60},
      {R"({\rtf1 {\fs24{\*\updnprop5800}\up6 x}})", 7, 60},
      {R"({\rtf1 {\fs24{\*\updnprop7000}\dn5 x}})", 8.5, -50},
      {R"({\rtf1 {\fs24{\*\updnprop10000}\up8 x}})", 12, 80},
      {R"({\rtf1 {\fs24{\*\updnprop5800}x}})", 12, 0},  // not raised: the share does not apply
  };
  for (const auto& c : cases) {
    QTextDocument d;
    RtfToDocument(c.Rtf, d);
    const QTextCharFormat f = FormatAt(d, 0);
    EXPECT_DOUBLE_EQ(f.fontPointSize(), c.Points) << c.Rtf;
    EXPECT_EQ(f.intProperty(rcpOffset), c.OffsetTwips) << c.Rtf;
    if (c.OffsetTwips != 0) {
      EXPECT_NEAR(f.baselineOffset(), c.OffsetTwips / (c.Points * 20) * 100, 0.01) << c.Rtf;
    }
    // Written and read again, the same.
    QTextDocument back;
    RtfToDocument(DocumentToRtf(d), back);
    EXPECT_DOUBLE_EQ(FormatAt(back, 0).fontPointSize(), c.Points) << c.Rtf;
    EXPECT_EQ(FormatAt(back, 0).intProperty(rcpOffset), c.OffsetTwips) << c.Rtf;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
