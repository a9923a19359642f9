/*
 * Checks that text, formatting, pictures, embedded objects, notes, lists, fields and page settings
 * survive the way between RTF and a QTextDocument. The tests start from a document built with a
 * cursor or from hand-written RTF, pass it through RtfToDocument and DocumentToRtf, and compare
 * the results by text, formatting or stored properties. Some also write the second document out
 * again and compare bytes, which catches drift that plain text would hide. Formats are looked up
 * with a cursor, whose charFormat is that of the character before its position, so the positions
 * used are one past the character meant.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "content/rtf/RtfFormat.h"
#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"
#include "tests/content/RtfTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A document with every attribute the reader and writer carry.
void BuildRichDocument(QTextDocument& d) {
  d.setDocumentMargin(0);
  QTextCursor c(&d);
  QTextBlockFormat p1;
  p1.setAlignment(Qt::AlignHCenter);
  p1.setLeftMargin(48);
  p1.setRightMargin(12);
  // A negative indent makes a hanging first line: with the left margin of 48 it starts at 48 - 24
  // = 24.
  p1.setTextIndent(-24);
  p1.setTopMargin(8);
  p1.setBottomMargin(4);
  // The first three paragraphs each use another kind of line height (minimum, proportional,
  // fixed), so mixing up the kinds shows as a difference.
  p1.setLineHeight(30, QTextBlockFormat::MinimumHeight);
  p1.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(192, QTextOption::LeftTab)});
  // A new document already holds one empty block, so the first paragraph formats that block;
  // insertBlock here would leave an empty paragraph before it.
  c.setBlockFormat(p1);
  QTextCharFormat f;
  f.setFontFamilies({QStringLiteral("DejaVu Sans")});
  f.setFontPointSize(14);
  f.setFontWeight(QFont::Bold);
  c.insertText(QStringLiteral("Bold"), f);
  // A fresh format for each run keeps attributes from piling up, so that a lost or leaked
  // attribute can be told apart.
  f = QTextCharFormat();
  f.setFontItalic(true);
  f.setForeground(QColor(200, 10, 20));
  c.insertText(QStringLiteral(" italic red\t"), f);
  f = QTextCharFormat();
  f.setFontUnderline(true);
  f.setBackground(QColor(255, 255, 0));
  c.insertText(QStringLiteral("under"), f);
  f = QTextCharFormat();
  f.setFontStrikeOut(true);
  c.insertText(QStringLiteral("strike"), f);
  f = QTextCharFormat();
  f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  c.insertText(QStringLiteral("sup"), f);
  f = QTextCharFormat();
  f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  c.insertText(QStringLiteral("sub"), f);
  QTextBlockFormat p2;
  p2.setAlignment(Qt::AlignRight);
  p2.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  c.insertBlock(p2);
  f = QTextCharFormat();
  f.setFontFamilies({QStringLiteral("宋体")});
  // RTF counts font sizes in half points, so 10.5 is 21 there and must not be rounded to whole
  // points.
  f.setFontPointSize(10.5);
  // Braces and the backslash are RTF syntax and have to be escaped, and the Chinese text, curly
  // quotes and accented letters lie outside ASCII.
  c.insertText(QStringLiteral("中文文本 “quoted” {braces} \\ é€"), f);
  QTextBlockFormat p3;
  p3.setAlignment(Qt::AlignJustify);
  p3.setLineHeight(20, QTextBlockFormat::FixedHeight);
  c.insertBlock(p3);
  // A line separator breaks the line inside one paragraph; it must not come back as a new block.
  c.insertText(QStringLiteral("line one") + QChar(QChar::LineSeparator) + QStringLiteral("line two"),
               QTextCharFormat());
  c.insertBlock(QTextBlockFormat());
  QTextListFormat lf;
  lf.setStyle(QTextListFormat::ListDisc);
  lf.setIndent(1);
  // createList turns the current block into the first item, and the insertBlock() without a format
  // below carries the block's format on, which keeps the second item in the list.
  c.createList(lf);
  c.insertText(QStringLiteral("bullet one"), QTextCharFormat());
  c.insertBlock();
  c.insertText(QStringLiteral("bullet two"), QTextCharFormat());
  c.insertBlock(QTextBlockFormat());
  if (QTextList* l = c.currentList()) l->remove(c.block());
  // Set after the removal, because QTextList::remove hands the list's indent to the block it lets
  // go.
  c.setBlockFormat(QTextBlockFormat());
  c.insertText(QStringLiteral("after the list"), QTextCharFormat());
}

// Returns the RTF of the first writing, so that a caller can print it on failure or compare it
// with a second writing.
std::string RoundTrip(const QTextDocument& d, QTextDocument& back) {
  const std::string rtf = DocumentToRtf(d);
  RtfToDocument(rtf, back);
  return rtf;
}

TEST(RtfRoundTrip, EveryAttributeComesBack) {
  QTextDocument d, back;
  BuildRichDocument(d);
  const std::string rtf = RoundTrip(d, back);
  EXPECT_EQ(back.toPlainText(), d.toPlainText()) << rtf;
  EXPECT_EQ(rtftest::Runs(back), rtftest::Runs(d)) << rtf;
  // and a second pass writes the same bytes
  EXPECT_EQ(DocumentToRtf(back), rtf);
}

TEST(RtfRoundTrip, EmptyAndTrailingEmptyParagraphs) {
  // RTF's \par ends a paragraph while a newline here separates two, so a miscount at the end would
  // show: "a" is one paragraph, "a\n" two and "a\n\n" three, the last two empty.
  for (const char* text : {"", "a", "a\n", "a\n\n", "\n", "a\n\nb"}) {
    QTextDocument d, back;
    d.setPlainText(QString::fromUtf8(text));
    RoundTrip(d, back);
    EXPECT_EQ(back.toPlainText(), d.toPlainText()) << '"' << text << '"';
  }
}

TEST(RtfRoundTrip, NonBmpAndControlCharacters) {
  QTextDocument d, back;
  QTextCursor c(&d);
  c.insertText(QString::fromUtf8("emoji 😀 and \xE2\x80\xA2 ok"));
  RoundTrip(d, back);
  EXPECT_EQ(back.toPlainText(), d.toPlainText());
}

TEST(RtfRoundTrip, PicturePayloadIsKeptByteForByte) {
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(QColor(0, 128, 255));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  std::string hex;
  // The bytes are taken as unsigned, since a negative char would widen to an int with leading ff
  // digits and h has room for two digits and the closing null.
  for (unsigned char b : png) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", b);
    hex += h;
  }
  // The goal sizes are in twips, 15 to a pixel at 96 dpi: 300 is 20 pixels and 150 is 10, the same
  // as the image.
  const std::string rtf =
      "{\\rtf1\\ansi before{\\pict\\pngblip\\picw20\\pich10\\picwgoal300\\pichgoal150 " + hex + "}after\\par}";
  QTextDocument d;
  RtfToDocument(rtf, d);
  EXPECT_EQ(d.toPlainText(), QStringLiteral("before") + QChar(QChar::ObjectReplacementCharacter) + "after");
  QTextCursor c(&d);
  // "before" fills positions 0 to 5 and the picture is the one character at 6, so the cursor
  // stands at 7 to get its format.
  c.setPosition(7);
  const QTextImageFormat f = c.charFormat().toImageFormat();
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.property(rpPictPayload).toByteArray(), png);
  EXPECT_DOUBLE_EQ(f.width(), 20);
  // The format's name is the key of the decoded image among the document's resources; the original
  // bytes are kept apart from it, in rpPictPayload.
  const QImage shown = d.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
  EXPECT_EQ(shown.pixelColor(3, 3), QColor(0, 128, 255));

  // Written back with the same payload, read again the same.
  QTextDocument back;
  RtfToDocument(DocumentToRtf(d), back);
  QTextCursor c2(&back);
  c2.setPosition(7);
  EXPECT_EQ(c2.charFormat().toImageFormat().property(rpPictPayload).toByteArray(), png);
}

// A device-independent bitmap: 2 x 1 pixels of 24 bits, red then blue.
TEST(RtfRoundTrip, DibPictureIsShown) {
  // Rows of a bitmap are padded to a multiple of four bytes: two pixels of three bytes make 6, and
  // two zero bytes fill the row to 8.
  const std::string dib =
      "28000000"
      "02000000"
      "01000000"
      "0100"
      "1800"
      "00000000"
      "08000000"
      "00000000"
      "00000000"
      "00000000"
      "00000000"
      "0000ff"
      "ff0000"
      "0000";
  const std::string rtf = "{\\rtf1 {\\pict\\dibitmap0\\picw2\\pich1\\picwgoal30\\pichgoal15 " + dib + "}\\par}";
  QTextDocument d;
  RtfToDocument(rtf, d);
  QTextCursor c(&d);
  c.setPosition(1);
  const QTextImageFormat f = c.charFormat().toImageFormat();
  const QImage shown = d.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
  // An assertion, because the pixels read below exist only if the image was decoded at this size.
  ASSERT_EQ(shown.size(), QSize(2, 1));
  // A 24-bit bitmap stores blue first and red last, so a reader that kept the byte order would
  // swap the two colours.
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(1, 0), QColor(0, 0, 255));
  // a damaged header draws the placeholder, no failure
  RtfToDocument("{\\rtf1 {\\pict\\dibitmap0 ffffffff0000}\\par}", d);
  // The same document was read into twice, so a single character also shows that reading replaces
  // the earlier content.
  EXPECT_EQ(d.toPlainText(), QString(QChar(QChar::ObjectReplacementCharacter)));
}

TEST(RtfRoundTrip, ObjectGroupIsKeptAndItsResultShown) {
  const std::string object =
      "{\\object\\objemb\\objw600\\objh300{\\*\\objclass Paint.Picture}{\\*\\objdata 0105000002000000}"
      "{\\result{\\pict\\wmetafile8\\picw600\\pich300\\picwgoal600\\pichgoal300 0100090000}}}";
  const std::string rtf = "{\\rtf1\\ansi x" + object + "y\\par}";
  QTextDocument d;
  RtfToDocument(rtf, d);
  EXPECT_EQ(d.toPlainText(), QStringLiteral("x") + QChar(QChar::ObjectReplacementCharacter) + "y");
  QTextCursor c(&d);
  c.setPosition(2);
  const QTextImageFormat f = c.charFormat().toImageFormat();
  // The whole group is compared, its outer braces and the nested result included, so it has to be
  // stored as it was read.
  EXPECT_EQ(f.property(rpObjectGroup).toByteArray().toStdString(), object);
  // At 15 twips to a pixel, 600 / 15 = 40.
  EXPECT_DOUBLE_EQ(f.width(), 40);  // 600 twips
  const std::string out = DocumentToRtf(d);
  EXPECT_NE(out.find(object), std::string::npos) << out;
}

// Notes are kept whole and written back where they were: the text shows an
// automatic note's number, and a note with a mark of its own follows that
// mark (or stands unseen where it has none). Text typed after a mark stays
// text, and the note is written once.
TEST(RtfRoundTrip, FootnotesAreKeptAndShowOnlyTheirMarks) {
  const std::string first = "{\\*\\footnote \\chftn\\pard\\plain First note.}";
  const std::string second = "{\\*\\footnote\\ftnalt Second note.}";
  const std::string third = "{\\*\\footnote Third note.}";
  const std::string rtf = "{\\rtf1\\ansi one{\\super \\chftn" + first + "} two*" + second + "\\par " + third +
                          "three{\\super \\chftn{\\*\\footnote \\chftn Fourth.}}\\par}";
  QTextDocument d;
  RtfToDocument(rtf, d);
  const QString zwsp(QChar(0x200B));
  // The last note shows 4 although the second and third show no number: they still count. The
  // third has no mark, so a zero-width space holds its place.
  EXPECT_EQ(d.toPlainText(), QStringLiteral("one1 two*\n") + zwsp + QStringLiteral("three4"));
  const std::string out = DocumentToRtf(d);
  // The lambda ignores the character it is given and steps its own index i through the output, so
  // the count is the number of positions where the note's text begins.
  for (const std::string& note : {first, second, third})
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [&, i = size_t(0)](char) mutable { return out.compare(i++, note.size(), note) == 0; }),
              1)
        << note << " in " << out;
  EXPECT_NE(out.find("\\chftn" + first), std::string::npos);
  EXPECT_NE(out.find("*" + second), std::string::npos);
  QTextDocument back;
  RtfToDocument(out, back);
  EXPECT_EQ(back.toPlainText(), d.toPlainText());
  EXPECT_EQ(DocumentToRtf(back), out);

  // typed right after the first mark, in the mark's format
  QTextCursor c(&back);
  // "one1" is four characters, so the insertion follows the mark and takes over its format, along
  // with whatever that format holds for the note.
  c.setPosition(4);
  c.insertText(QStringLiteral("xy"));
  const std::string edited = DocumentToRtf(back);
  // The typed text has to come after the closed note group: put before it, it would part the mark
  // from its note, and inside it, it would vanish from the text.
  EXPECT_NE(edited.find("\\chftn" + first + "xy"), std::string::npos) << edited;
  QTextDocument again;
  RtfToDocument(edited, again);
  EXPECT_EQ(again.toPlainText(), QStringLiteral("one1xy two*\n") + zwsp + QStringLiteral("three4"));
}

// A note is a group of its own: the word after text in a group, or in the
// document's own group, makes no note, so nothing is shown or written twice.
TEST(RtfRoundTrip, TheNoteWordInsideTextMakesNoNote) {
  for (const char* rtf : {"{\\rtf1 3\\footnote}", "{\\rtf1 a{b\\footnote c}d\\par}"}) {
    QTextDocument d;
    RtfToDocument(rtf, d);
    const std::string out = DocumentToRtf(d);
    EXPECT_EQ(out.find("footnote"), std::string::npos) << out;
    QTextDocument back;
    RtfToDocument(out, back);
    // This asks that the text stays the same over a round trip, and leaves open what the reader
    // shows for the words after the note word.
    EXPECT_EQ(back.toPlainText(), d.toPlainText()) << rtf;
  }
}

// Lists of a list table and of old numbering keep their kind, first
// number and the text around the number; a list goes on numbering after
// a paragraph of another kind. Fields keep their instruction, a
// hyperlink's result is a link to its address, and the page's size and
// margins are kept. All of it is written so and read back the same.
TEST(RtfRoundTrip, ListsFieldsAndPage) {
  // In \leveltext the first byte, 03, is the length and 00 stands for the number of level 0, so
  // the three characters are "(", the number and ")".
  const std::string rtf =
      R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc4\levelstartat2{\leveltext \'03(\'00);}}\listid5}})"
      R"({\listoverridetable{\listoverride\listid5\ls1}}\paperw12240\margl1000\margt720 )"
      R"(\pard\ls1 one\par\pard two\par\pard\ls1 three\par)"
      R"(\pard{\*\pn\pnlvlbody\pnucrm\pnstart4{\pntxta .}}four\par)"
      R"(\pard {\field{\*\fldinst HYPERLINK "http://a.example/" }{\fldrslt link}} p{\field{\*\fldinst PAGE}{\fldrslt 7}}\par})";
  // Used for both the first document and the one read back, so the two meet the same expectations;
  // Source is the RTF shown on failure.
  const auto check = [](const QTextDocument& d, const std::string& Source) {
    const auto item = [&](int Block) {
      const QTextBlock b = d.findBlockByNumber(Block);
      const QTextList* l = b.textList();
      if (l == nullptr) return std::string("-");
      const QTextListFormat f = l->format();
      return std::to_string(f.style()) + " " + std::to_string(f.intProperty(rpListStart)) + " " +
             l->itemText(b).toStdString();
    };
    // itemText counts from the list's first item, so it gives (a) here, while the starting number
    // 2 is kept apart in rpListStart.
    EXPECT_EQ(item(0), std::to_string(QTextListFormat::ListLowerAlpha) + " 2 (a)") << Source;
    EXPECT_EQ(item(1), "-");
    EXPECT_EQ(item(2), std::to_string(QTextListFormat::ListLowerAlpha) + " 2 (b)") << Source;
    // Both paragraphs must belong to one list object; a second list would start again at (a) after
    // the plain paragraph.
    EXPECT_EQ(d.findBlockByNumber(0).textList(), d.findBlockByNumber(2).textList());
    EXPECT_EQ(item(3), std::to_string(QTextListFormat::ListUpperRoman) + " 4 I.") << Source;
    // QTextCursor needs a non-const document, but this cursor is used only for reading.
    QTextCursor c(const_cast<QTextDocument*>(&d));
    c.setPosition(d.findBlockByNumber(4).position() + 1);
    EXPECT_EQ(c.charFormat().anchorHref().toStdString(), "http://a.example/");
    EXPECT_EQ(c.charFormat().stringProperty(rpFieldInst).toStdString(), "HYPERLINK \"http://a.example/\"");
    // In "link p7" the field's result 7 is the character at offset 6, so the cursor goes to 7.
    c.setPosition(d.findBlockByNumber(4).position() + 7);
    EXPECT_EQ(c.charFormat().stringProperty(rpFieldInst).toStdString(), "PAGE");
    EXPECT_FALSE(c.charFormat().isAnchor());
    const QTextFrameFormat page = d.rootFrame()->frameFormat();
    EXPECT_EQ(page.intProperty(rpPaperW), 12240);
    EXPECT_EQ(page.intProperty(rpMarginL), 1000);
    EXPECT_EQ(page.intProperty(rpMarginT), 720);
    // The RTF gives no right margin, and the property stays unset instead of being filled with a
    // default.
    EXPECT_FALSE(page.hasProperty(rpMarginR));
    EXPECT_EQ(d.toPlainText().toStdString(), "one\ntwo\nthree\nfour\nlink p7");
  };
  QTextDocument d;
  RtfToDocument(rtf, d);
  check(d, rtf);
  const std::string written = DocumentToRtf(d);
  QTextDocument back;
  RtfToDocument(written, back);
  check(back, written);
  // a copy of the document, as the control makes before a change, keeps the page
  std::unique_ptr<QTextDocument> copy(d.clone());
  EXPECT_EQ(copy->rootFrame()->frameFormat().intProperty(rpMarginL), 1000);
}
}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
