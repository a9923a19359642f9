// LibreOffice Writer as an oracle: RTF written here opens there with the
// same text, and RTF written there reads here with the same text and runs.
// Skipped when soffice is not installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <functional>

#include "content/rtf/RtfFormat.h"
#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Gives a test its own temporary folder and the way through Writer: Write puts a source file
// there, Convert has soffice turn it into another format under out/, and ReadAll or PlainText
// picks up the result. Results are named after their source, so two sources converted to the same
// format in one test need different base names.
class RtfLibreOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Looked up on the PATH. Skipping here, in SetUp, keeps the test's body from running at all.
    FOffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (FOffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: oracle test skipped";
    ASSERT_TRUE(FDir.isValid());
  }

  // Converts File into Format in the temporary folder; the converted path.
  // More files are converted in the same run of Writer.
  QString Convert(const QString& File, const QString& Format, const QString& Ext, const QStringList& More = {}) {
    // Format is what soffice is asked for and may name an export filter, as in "txt:Text
    // (encoded):UTF8"; Ext is just the ending its result gets, "txt" for that one.
    QProcess p;
    // A profile of its own, so that parallel runs do not share one.
    p.start(FOffice,
            QStringList{QStringLiteral("-env:UserInstallation=file://") + FDir.path() + QStringLiteral("/profile"),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), Format,
                        QStringLiteral("--outdir"), FDir.path() + QStringLiteral("/out"), File} +
                More);
    // Waits up to two minutes. The path is returned whatever the outcome, so a conversion that
    // made no file shows up later as an empty result of ReadAll.
    p.waitForFinished(120000);
    // The base name loses its last ending only, so "writer.fodt" becomes out/writer.rtf. Files
    // given in More land beside it under their own base names, and the caller builds those paths
    // itself.
    return FDir.path() + QStringLiteral("/out/") + QFileInfo(File).completeBaseName() + "." + Ext;
  }

  // Name is relative to the temporary folder, and an existing file of that name is replaced.
  QString Write(const QString& Name, const std::string& Bytes) {
    const QString path = FDir.path() + "/" + Name;
    // The file is closed when it goes out of scope on return, so its bytes are flushed before
    // soffice is started on it.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return path;
  }

  // A file that is missing or cannot be opened gives an empty array, which is how callers notice a
  // failed conversion.
  static QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A plain-text file with its line ends as "\n".
  static std::string PlainText(const QString& File) {
    QString t = QString::fromUtf8(ReadAll(File));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.toStdString();
  }

  // Writer's RTF of its document Fodt (written as Name) read here and
  // checked, then written here and read back to the same check; the RTF
  // written here, also kept as ours/Ours. Writer's RTF goes to Theirs.
  std::string ReadAndWriteBack(const QString& Name, const char* Fodt, const QString& Ours,
                               const std::function<void(const QTextDocument&)>& Expect, QByteArray& Theirs) {
    // Reads from the inside out: the source is written, converted by Writer and loaded.
    Theirs = ReadAll(Convert(Write(Name, Fodt), QStringLiteral("rtf"), "rtf"));
    // EXPECT and not ASSERT, as ASSERT can only be used in functions returning void.
    EXPECT_GT(Theirs.size(), 0);
    QTextDocument read;
    RtfToDocument(Theirs.toStdString(), read);
    // Expect runs on two documents, the one read from Writer's RTF and the one read from ours. An
    // ASSERT failing inside it leaves Expect alone, so the steps after it still run.
    Expect(read);
    const std::string written = DocumentToRtf(read);
    QTextDocument again;
    RtfToDocument(written, again);
    Expect(again);
    // QFile does not create folders, so this one has to exist before the file is opened. Being
    // apart from out/, it keeps our RTF from being mixed up with Writer's.
    QDir().mkpath(FDir.path() + "/ours");
    QFile f(FDir.path() + "/ours/" + Ours);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(written.data(), static_cast<qint64>(written.size()));
    return written;
  }

  // Path of the soffice program, set by SetUp; when it is empty the test is skipped.
  QString FOffice;
  // Holds the sources, Writer's profile and the folders out, ours and again. It is deleted with
  // all its contents when the fixture goes.
  QTemporaryDir FDir;
};

// Three paragraphs that differ in weight, size, font, colour, alignment and position. The second
// also holds braces and a backslash, which RTF needs escaped, and characters outside ASCII.
void Sample(QTextDocument& d) {
  QTextCursor c(&d);
  QTextCharFormat f;
  f.setFontWeight(QFont::Bold);
  f.setFontPointSize(14);
  c.insertText(QStringLiteral("Bold title"), f);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.insertBlock(centred);
  // A fresh format, so that the bold and the size of the title do not carry over.
  f = QTextCharFormat();
  f.setFontFamilies({QStringLiteral("宋体")});
  f.setForeground(QColor(255, 0, 0));
  c.insertText(QStringLiteral("红色中文 and {braces} \\ é€"), f);
  // The plain block format is passed on purpose: insertBlock without one would copy the centring
  // of the paragraph before.
  c.insertBlock(QTextBlockFormat());
  f = QTextCharFormat();
  f.setFontItalic(true);
  f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  c.insertText(QStringLiteral("x2"), f);
}

// Goes two ways with one sample: our RTF to Writer's plain text, and our RTF through ODF to an RTF
// that Writer made, which is read here again.
TEST_F(RtfLibreOffice, WrittenHereReadsThereAndBack) {
  QTextDocument d;
  Sample(d);
  const QString rtf = Write(QStringLiteral("sample.rtf"), DocumentToRtf(d));

  // The same text in Writer.
  QString text = QString::fromUtf8(ReadAll(Convert(rtf, QStringLiteral("txt:Text (encoded):UTF8"), "txt")));
  // A byte order mark belongs to the file and not to the text. Line ends at the end of the file
  // are dropped below for the same reason, as toPlainText puts none after the last paragraph.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  while (text.endsWith('\n')) text.chop(1);
  EXPECT_EQ(text.toStdString(), d.toPlainText().toStdString());

  // Writer makes an ODF document of it and RTF again; that RTF reads here
  // with the same text and the runs' main attributes.
  const QString odt = Convert(rtf, QStringLiteral("odt"), "odt");
  ASSERT_GT(ReadAll(odt).size(), 0);
  QDir().mkpath(FDir.path() + "/again");
  // The copy's new base name makes the next result out/fromodt.rtf, so it cannot be taken for
  // anything made from sample.rtf.
  const QString odtCopy = FDir.path() + "/again/fromodt.odt";
  QFile::copy(odt, odtCopy);
  const QByteArray back = ReadAll(Convert(odtCopy, QStringLiteral("rtf"), "rtf"));
  ASSERT_GT(back.size(), 0);
  QTextDocument read;
  RtfToDocument(back.toStdString(), read);
  EXPECT_EQ(read.toPlainText().toStdString(), d.toPlainText().toStdString());
  QTextCursor c(&read);
  // Position 1 asks for the first character's format, since the cursor looks at the character
  // before it. The "+ 1" after the block positions below does the same.
  c.setPosition(1);
  // A threshold, so that any weight from demi-bold up counts as bold.
  EXPECT_TRUE(c.charFormat().fontWeight() >= QFont::DemiBold);
  EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 14);
  c.setPosition(read.findBlockByNumber(1).position() + 1);
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(c.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  c.setPosition(read.findBlockByNumber(2).position() + 1);
  EXPECT_TRUE(c.charFormat().fontItalic());
  EXPECT_EQ(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
}

// Sizes and fonts that only the style sheet gives, and a 3 x 3 table with
// borders whose cells take their size from a style too.
const char* const kStyledTable = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss DejaVu Sans;}}
{\stylesheet{\ql\fs20 Normal;}{\s1\sbasedon0\snext0\f1\fs32\b Heading 1;}{\s2\sbasedon0\fs28 Cell;}}
\pard\plain\s1 Title\par
\trowd\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx2000
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx4000
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx6000
\pard\plain\s2\intbl r1c1\cell r1c2\cell r1c3\cell\row
\pard\plain\s2\intbl r2c1\cell r2c2\cell r2c3\cell\row
\pard\plain\s2\intbl r3c1\cell r3c2\cell r3c3\cell\row
\pard\plain body\par})";

// Point size at the first occurrence of Text. Offsets in the plain text can serve as cursor
// positions because paragraph and cell boundaries take one character in both. Text that is absent
// gives 0, which matches none of the expected sizes.
double SizeOf(const QTextDocument& d, const char* Text) {
  const int at = d.toPlainText().indexOf(QString::fromUtf8(Text));
  if (at < 0) return 0;
  QTextCursor c(const_cast<QTextDocument*>(&d));
  c.setPosition(at + 1);
  return c.charFormat().fontPointSize();
}

// The 3 x 3 table and the sizes, in a document read here.
void ExpectStyledTable(const QTextDocument& d) {
  // Takes the first table in document order; the loop ends as soon as a block lies in one. The
  // ASSERT keeps the null pointer from being used, but it leaves just this function and the
  // calling test goes on.
  const QTextTable* table = nullptr;
  for (QTextBlock b = d.begin(); b.isValid() && table == nullptr; b = b.next()) table = QTextCursor(b).currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const QTextTableCell cell = table->cellAt(r, c);
      // Row and column count from 0 and the labels from 1, so cell (1, 1) must hold "r2c2".
      // Checking each cell's text shows that none was shifted or merged.
      EXPECT_EQ(d.findBlock(cell.firstPosition()).text(), QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1));
    }
  // Shared by the RTF sample, where \fs32, \fs28 and \fs20 are half points giving 16, 14 and 10,
  // and by the ODF one, which states the points directly. In the RTF "body" follows \plain with no
  // size of its own, so 10 must come from the style sheet's Normal and not from RTF's default of
  // 12.
  EXPECT_DOUBLE_EQ(SizeOf(d, "Title"), 16);
  EXPECT_DOUBLE_EQ(SizeOf(d, "r2c2"), 14);
  EXPECT_DOUBLE_EQ(SizeOf(d, "body"), 10);
}

// The same expectations are applied before Writer sees the document and after it has been through
// ODF and back. In between, Writer's HTML shows whether it understood our RTF.
TEST_F(RtfLibreOffice, StyledSizesAndATableBothWays) {
  QTextDocument d;
  RtfToDocument(kStyledTable, d);
  ExpectStyledTable(d);
  const QString rtf = Write(QStringLiteral("styled.rtf"), DocumentToRtf(d));

  // Writer shows the table and the sizes: its HTML has them.
  const QString html = QString::fromUtf8(ReadAll(Convert(rtf, QStringLiteral("html"), "html")));
  ASSERT_FALSE(html.isEmpty()) << "LibreOffice made no HTML";
  // Exact counts: one table of 3 rows and 9 cells, so neither a split table nor an extra cell gets
  // by.
  EXPECT_EQ(html.count(QStringLiteral("<table")), 1);
  EXPECT_EQ(html.count(QStringLiteral("<tr")), 3);
  EXPECT_EQ(html.count(QStringLiteral("<td")), 9);
  EXPECT_TRUE(html.contains(QStringLiteral("border: 1px solid")));
  // True when a tag giving this size stands before Text with nothing but other tags in between.
  // [^<]*> runs to the end of that tag and (<[^>]*>)* steps over those that follow, so a size that
  // belongs to earlier text does not count.
  const auto sized = [&](const char* Size, const char* Text) {
    return html.contains(QRegularExpression(QStringLiteral("font-size: %1pt[^<]*>(<[^>]*>)*%2").arg(Size, Text)));
  };
  EXPECT_TRUE(sized("16", "Title")) << html.toStdString();
  EXPECT_TRUE(sized("14", "r2c2")) << html.toStdString();
  EXPECT_TRUE(sized("10", "body")) << html.toStdString();

  // Writer's own RTF of it reads here with the table and the sizes.
  const QString odt = Convert(rtf, QStringLiteral("odt"), "odt");
  QDir().mkpath(FDir.path() + "/again");
  // Renamed so that its RTF becomes out/styledodt.rtf.
  const QString odtCopy = FDir.path() + "/again/styledodt.odt";
  QFile::copy(odt, odtCopy);
  const QByteArray back = ReadAll(Convert(odtCopy, QStringLiteral("rtf"), "rtf"));
  ASSERT_GT(back.size(), 0);
  // Tells apart the two ways to lose the table: Writer not writing one, which fails here, and our
  // reader not building it, which fails in the check below.
  EXPECT_NE(back.indexOf("\\trowd"), -1);
  QTextDocument read;
  RtfToDocument(back.toStdString(), read);
  ExpectStyledTable(read);
}

// A Writer document whose sizes come from its paragraph styles only, its
// table's cells too, and lowered text at a share of its size: Writer's RTF
// of it reads here with them.
TEST_F(RtfLibreOffice, WritersStyledDocumentReadsHere) {
  // "Big", "Cell" and "Standard" carry the sizes 16, 14 and 10 pt that ExpectStyledTable asks for,
  // and the text is the same as in the RTF sample. The paragraphs name a style and set no size
  // themselves.
  const char* fodt = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles>
<style:style style:name="Standard" style:family="paragraph"><style:text-properties fo:font-size="10pt"/></style:style>
<style:style style:name="Big" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Cell" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-size="14pt"/></style:style>
</office:styles>
<office:automatic-styles>
<style:style style:name="Low" style:family="text"><style:text-properties style:text-position="-20% 70%"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="Big">Title</text:p>
<table:table table:name="T"><table:table-column table:number-columns-repeated="3"/>
<table:table-row><table:table-cell><text:p text:style-name="Cell">r1c1</text:p></table:table-cell><table:table-cell><text:p text:style-name="Cell">r1c2</text:p></table:table-cell><table:table-cell><text:p text:style-name="Cell">r1c3</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p text:style-name="Cell">r2c1</text:p></table:table-cell><table:table-cell><text:p text:style-name="Cell">r2c2</text:p></table:table-cell><table:table-cell><text:p text:style-name="Cell">r2c3</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p text:style-name="Cell">r3c1</text:p></table:table-cell><table:table-cell><text:p text:style-name="Cell">r3c2</text:p></table:table-cell><table:table-cell><text:p text:style-name="Cell">r3c3</text:p></table:table-cell></table:table-row>
</table:table>
<text:p text:style-name="Standard">body</text:p>
<text:p text:style-name="Standard">H<text:span text:style-name="Low">low</text:span>O</text:p>
</office:text></office:body></office:document>
)";
  const QString source = Write(QStringLiteral("styles.fodt"), fodt);
  const QByteArray rtf = ReadAll(Convert(source, QStringLiteral("rtf"), "rtf"));
  ASSERT_GT(rtf.size(), 0);
  // Makes sure that Writer did put out a style sheet, without which the sizes would not be tested
  // as coming from styles.
  EXPECT_NE(rtf.indexOf("\\stylesheet"), -1);
  QTextDocument read;
  RtfToDocument(rtf.toStdString(), read);
  ExpectStyledTable(read);
  QTextCursor c(&read);
  c.setPosition(read.toPlainText().indexOf(QStringLiteral("Title")) + 1);
  EXPECT_TRUE(c.charFormat().fontWeight() >= QFont::DemiBold);
  c.setPosition(read.toPlainText().indexOf(QStringLiteral("low")) + 1);
  // 70% of the paragraph's 10 pt.
  EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 7);
  // A negative offset moves text below the baseline; the document asks for -20%.
  EXPECT_LT(c.charFormat().baselineOffset(), 0);
}

// A Writer document with a numbered list that starts at iii and ends its
// numbers with ")", a 3 x 3 table with a cell merged across two columns,
// one merged down two rows and a shaded one, a link, fonts that only the
// paragraph styles give, and page margins of its own.
const char* const kWriterDocument = R"fodt(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
<style:font-face style:name="DejaVu Serif" svg:font-family="'DejaVu Serif'"/>
<style:font-face style:name="DejaVu Sans Mono" svg:font-family="'DejaVu Sans Mono'"/>
</office:font-face-decls>
<office:styles>
<style:style style:name="Standard" style:family="paragraph"><style:text-properties fo:font-size="11pt"/></style:style>
<style:style style:name="Code" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties style:font-name="DejaVu Sans Mono"/></style:style>
<style:style style:name="Serif" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties style:font-name="DejaVu Serif"/></style:style>
<text:list-style style:name="Num">
<text:list-level-style-number text:level="1" style:num-suffix=")" style:num-format="i" text:start-value="3"/>
</text:list-style>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="1.5cm" fo:margin-bottom="2.5cm" fo:margin-left="3cm" fo:margin-right="2cm"/></style:page-layout>
<style:style style:name="Shade" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffcc00"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
<text:p text:style-name="Serif">Serif heading</text:p>
<text:list text:style-name="Num">
<text:list-item><text:p text:style-name="Standard">step one</text:p></text:list-item>
<text:list-item><text:p text:style-name="Standard">step two</text:p></text:list-item>
</text:list>
<table:table table:name="T"><table:table-column table:number-columns-repeated="3"/>
<table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>a1 wide</text:p></table:table-cell><table:covered-table-cell/><table:table-cell table:number-rows-spanned="2"><text:p>c1 tall</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>a2</text:p></table:table-cell><table:table-cell table:style-name="Shade"><text:p>b2 shaded</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
<table:table-row><table:table-cell><text:p>a3</text:p></table:table-cell><table:table-cell><text:p>b3</text:p></table:table-cell><table:table-cell><text:p>c3</text:p></table:table-cell></table:table-row>
</table:table>
<text:p text:style-name="Standard">See <text:a xlink:type="simple" xlink:href="https://example.org/page?a=1">the site</text:a> now.</text:p>
<text:p text:style-name="Code">mono code</text:p>
</office:text></office:body></office:document>
)fodt";

// A cursor just behind the first character of Text, so that charFormat describes that character
// while block, list and table are those around it. Text must be unique enough for its first
// occurrence to be the one meant; when it is missing, indexOf gives -1 and the cursor stands at 0.
QTextCursor At(const QTextDocument& d, const char* Text) {
  QTextCursor c(const_cast<QTextDocument*>(&d));
  c.setPosition(d.toPlainText().indexOf(QString::fromUtf8(Text)) + 1);
  return c;
}

// What the document holds after Writer's RTF of it is read here.
void ExpectWriterDocument(const QTextDocument& d) {
  // Runs on the document read from Writer's RTF and again on the one read from ours, so whatever
  // it checks has to survive writing too.
  const QTextCursor step = At(d, "step two");
  const QTextList* list = step.currentList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->format().style(), QTextListFormat::ListLowerRoman);
  // The start number is held in a property of our own, apart from Qt's count. Counting from iii
  // the second item would be iv), while Qt's itemText gives ii), here with the ")" taken from the
  // list's suffix.
  EXPECT_EQ(list->format().intProperty(rpListStart), 3);
  EXPECT_EQ(list->itemText(step.block()).toStdString(), "ii)");  // Qt 6.4 draws no start: its own count
  EXPECT_EQ(list->count(), 2);

  const QTextTable* table = At(d, "a1 wide").currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 3);
  // Row and Col are the cell's top left corner, counted from 0, and Rows and Cols its spans. "a1
  // wide" covers columns 0 and 1, which puts "c1 tall" in column 2; that one reaches down into row
  // 1.
  struct {
    const char* Text;
    int Row, Col, Rows, Cols;
  } const cells[] = {{"a1 wide", 0, 0, 1, 2},
                     {"c1 tall", 0, 2, 2, 1},
                     {"a2", 1, 0, 1, 1},
                     {"b2 shaded", 1, 1, 1, 1},
                     {"c3", 2, 2, 1, 1}};
  for (const auto& e : cells) {
    // The cell is found through its text and not by its coordinates, so a cell that ended up
    // elsewhere shows in row and column.
    const QTextTableCell cell = table->cellAt(At(d, e.Text).position());
    EXPECT_EQ(cell.row(), e.Row) << e.Text;
    EXPECT_EQ(cell.column(), e.Col) << e.Text;
    EXPECT_EQ(cell.rowSpan(), e.Rows) << e.Text;
    EXPECT_EQ(cell.columnSpan(), e.Cols) << e.Text;
    const QTextCharFormat f = cell.format();
    // Of the texts listed only "b2 shaded" starts with b, so it must have the fill and the others
    // none. hasProperty is asked first because an unset brush still reports black, a valid colour
    // unlike QColor().
    EXPECT_EQ(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor(),
              e.Text[0] == 'b' ? QColor(0xffcc00) : QColor())
        << e.Text;
  }

  const QTextCharFormat link = At(d, "the site").charFormat();
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref().toStdString(), "https://example.org/page?a=1");
  // The field's instruction is kept as written, quotes included, next to the anchor that Qt uses.
  EXPECT_EQ(link.stringProperty(rpFieldInst).toStdString(), "HYPERLINK \"https://example.org/page?a=1\"");
  // The word right after the link must not be part of it.
  EXPECT_FALSE(At(d, "now").charFormat().isAnchor());

  EXPECT_EQ(At(d, "mono").charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(At(d, "Serif heading").charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
  // Page measures are twips, 1440 to an inch of 2.54 cm, rounded: 2 cm is 1133.9 and so 1134, 1.5
  // cm is 850, 2.5 cm is 1417 and the 21 cm width is 11906.
  const QTextFrameFormat page = d.rootFrame()->frameFormat();
  EXPECT_EQ(page.intProperty(rpMarginL), 1701);  // 3 cm
  EXPECT_EQ(page.intProperty(rpMarginR), 1134);
  EXPECT_EQ(page.intProperty(rpMarginT), 850);
  EXPECT_EQ(page.intProperty(rpMarginB), 1417);
  EXPECT_EQ(page.intProperty(rpPaperW), 11906);
}

TEST_F(RtfLibreOffice, WritersListsTablesLinksStylesAndPageRoundTrip) {
  // Written here, it reads back the same, and Writer shows what it showed
  // of its own document: the same text with the list's numbers and the
  // table's cells in place ...
  QByteArray rtf;
  // Leaves our RTF in ours/ours.rtf, which the conversions below need.
  ReadAndWriteBack(QStringLiteral("writer.fodt"), kWriterDocument, QStringLiteral("ours.rtf"), ExpectWriterDocument,
                   rtf);
  const QString ours = FDir.path() + "/ours/ours.rtf";
  // (one start of Writer converts both)
  const QString theirsTxt =
      Convert(FDir.path() + "/writer.fodt", QStringLiteral("txt:Text (encoded):UTF8"), "txt", {ours});
  const std::string theirs = PlainText(theirsTxt);
  // Shows that Writer's text export spells out the list numbers. With that settled, the comparison
  // of the two texts covers the numbering as well as the words.
  ASSERT_NE(theirs.find("iii) step one"), std::string::npos) << theirs;
  // Made in the same run as theirs; Convert returns the path of its first file only, so this one
  // is put together here.
  EXPECT_EQ(PlainText(FDir.path() + "/out/ours.txt"), theirs);
  // ... and the shading, the link, the fonts and the page.
  const QString html = QString::fromUtf8(ReadAll(Convert(ours, QStringLiteral("html"), "html")));
  EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"#ffcc00\""))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://example.org/page?a=1\"")));
  EXPECT_TRUE(html.contains(QStringLiteral("<font face=\"DejaVu Sans Mono")));
  // The page's 3 cm and 2 cm in inches: 3 / 2.54 = 1.18 and 2 / 2.54 = 0.79.
  EXPECT_TRUE(html.contains(QStringLiteral("margin-left: 1.18in; margin-right: 0.79in")));
}

// A Writer document with a footnote and a table holding a table in a cell.
const char* const kNotesDocument = R"fodt(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>Before the note<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>The note text.</text:p></text:note-body></text:note> and after.</text:p>
<table:table table:name="Outer"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>A1</text:p></table:table-cell><table:table-cell>
<table:table table:name="Inner"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>x1</text:p></table:table-cell><table:table-cell><text:p>y1</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>x2</text:p></table:table-cell><table:table-cell><text:p>y2</text:p></table:table-cell></table:table-row>
</table:table>
</table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>A2</text:p></table:table-cell><table:table-cell><text:p>B2</text:p></table:table-cell></table:table-row>
</table:table>
<text:p>End.</text:p>
</office:text></office:body></office:document>
)fodt";

// The document shows the note's mark where the text has it (as Writer's
// plain text does) and holds the inner table in a cell of the outer one.
void ExpectNotesDocument(const QTextDocument& d) {
  // The "1" after "note" is the footnote's mark, which counts as text; the note's own words must
  // stay out of the body, as the next check makes sure.
  EXPECT_EQ(d.begin().text(), QStringLiteral("Before the note1 and after."));
  EXPECT_FALSE(d.toPlainText().contains(QStringLiteral("The note text")));
  // currentTable gives the innermost table at a block, and a table at the top level has the root
  // frame as its parent. The first table with another parent is therefore the nested one.
  QTextTable* inner = nullptr;
  for (QTextBlock b = d.begin(); b.isValid() && !inner; b = b.next())
    if (auto* t = QTextCursor(b).currentTable(); t && t->parentFrame() != d.rootFrame()) inner = t;
  ASSERT_NE(inner, nullptr) << "no table in a table's cell";
  // The parent must itself be a table, not some other kind of frame.
  EXPECT_NE(qobject_cast<QTextTable*>(inner->parentFrame()), nullptr);
  // The size is settled before cellAt is asked for cells by number.
  ASSERT_EQ(inner->rows(), 2);
  ASSERT_EQ(inner->columns(), 2);
  // Selects from the cell's first to its last position, which is the whole content of that cell
  // and nothing of its neighbours.
  const auto text = [&](int r, int c) {
    QTextCursor cur = inner->cellAt(r, c).firstCursorPosition();
    cur.setPosition(inner->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cur.selectedText();
  };
  EXPECT_EQ(text(0, 0), QStringLiteral("x1"));
  EXPECT_EQ(text(1, 1), QStringLiteral("y2"));
}

// Adds to the two reads by ReadAndWriteBack a test of stability and a look at the structure that
// Writer makes of our RTF.
TEST_F(RtfLibreOffice, WritersFootnotesAndNestedTablesRoundTrip) {
  QByteArray rtf;
  const std::string written = ReadAndWriteBack(QStringLiteral("notes.fodt"), kNotesDocument,
                                               QStringLiteral("notes-ours.rtf"), ExpectNotesDocument, rtf);
  QTextDocument again;
  RtfToDocument(written, again);
  // Reading our own RTF and writing it once more must give the same bytes, so repeated saving
  // neither loses nor piles up anything.
  EXPECT_EQ(DocumentToRtf(again), written);

  // Writer finds the note and the nested table in what is written here,
  // and shows the same text of it as of its own RTF.
  const QString ours = FDir.path() + "/ours/notes-ours.rtf";
  const QString theirsTxt = Convert(Write(QStringLiteral("notes-theirs.rtf"), rtf.toStdString()),
                                    QStringLiteral("txt:Text (encoded):UTF8"), "txt", {ours});
  // Both files went through one run of Writer. The names notes-theirs and notes-ours keep the two
  // results in out/ apart.
  EXPECT_EQ(PlainText(FDir.path() + "/out/notes-ours.txt"), PlainText(theirsTxt));
  // Flat ODF is a single XML file, so the nesting can be checked by searching its text.
  const QString xml = QString::fromUtf8(ReadAll(Convert(ours, QStringLiteral("fodt"), "fodt")));
  // The dot has to match line ends too, as the note's body may be spread over several lines.
  const QRegularExpression note(QStringLiteral("<text:note [^>]*>.*The note text\\..*</text:note>"),
                                QRegularExpression::DotMatchesEverythingOption);
  EXPECT_TRUE(note.match(xml).hasMatch()) << xml.toStdString();
  // The blank after the tag's name keeps table-row, table-cell and the like from matching. A
  // second table that opens before the first closing tag lies inside the first one; for two tables
  // side by side a closing tag would come between them.
  const qsizetype first = xml.indexOf(QStringLiteral("<table:table ")),
                  second = xml.indexOf(QStringLiteral("<table:table "), first + 1),
                  end = xml.indexOf(QStringLiteral("</table:table>"));
  // With no second table its index is -1, which fails second > first.
  EXPECT_TRUE(first >= 0 && second > first && second < end) << "the inner table is not inside the outer one";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
