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
#include <QTextTable>

#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class RtfLibreOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    FOffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (FOffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: oracle test skipped";
    ASSERT_TRUE(FDir.isValid());
  }

  // Converts File into Format in the temporary folder; the converted path.
  QString Convert(const QString& File, const QString& Format, const QString& Ext) {
    QProcess p;
    // A profile of its own, so that parallel runs do not share one.
    p.start(FOffice, {QStringLiteral("-env:UserInstallation=file://") + FDir.path() + QStringLiteral("/profile"),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), Format, QStringLiteral("--outdir"),
                      FDir.path() + QStringLiteral("/out"), File});
    p.waitForFinished(120000);
    return FDir.path() + QStringLiteral("/out/") + QFileInfo(File).completeBaseName() + "." + Ext;
  }

  QString Write(const QString& Name, const std::string& Bytes) {
    const QString path = FDir.path() + "/" + Name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return path;
  }

  static QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString FOffice;
  QTemporaryDir FDir;
};

void Sample(QTextDocument& d) {
  QTextCursor c(&d);
  QTextCharFormat f;
  f.setFontWeight(QFont::Bold);
  f.setFontPointSize(14);
  c.insertText(QStringLiteral("Bold title"), f);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.insertBlock(centred);
  f = QTextCharFormat();
  f.setFontFamilies({QStringLiteral("宋体")});
  f.setForeground(QColor(255, 0, 0));
  c.insertText(QStringLiteral("红色中文 and {braces} \\ é€"), f);
  c.insertBlock(QTextBlockFormat());
  f = QTextCharFormat();
  f.setFontItalic(true);
  f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  c.insertText(QStringLiteral("x2"), f);
}

TEST_F(RtfLibreOffice, WrittenHereReadsThereAndBack) {
  QTextDocument d;
  Sample(d);
  const QString rtf = Write(QStringLiteral("sample.rtf"), DocumentToRtf(d));

  // The same text in Writer.
  QString text = QString::fromUtf8(ReadAll(Convert(rtf, QStringLiteral("txt:Text (encoded):UTF8"), "txt")));
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  while (text.endsWith('\n')) text.chop(1);
  EXPECT_EQ(text.toStdString(), d.toPlainText().toStdString());

  // Writer makes an ODF document of it and RTF again; that RTF reads here
  // with the same text and the runs' main attributes.
  const QString odt = Convert(rtf, QStringLiteral("odt"), "odt");
  ASSERT_GT(ReadAll(odt).size(), 0);
  QDir().mkpath(FDir.path() + "/again");
  const QString odtCopy = FDir.path() + "/again/fromodt.odt";
  QFile::copy(odt, odtCopy);
  const QByteArray back = ReadAll(Convert(odtCopy, QStringLiteral("rtf"), "rtf"));
  ASSERT_GT(back.size(), 0);
  QTextDocument read;
  RtfToDocument(back.toStdString(), read);
  EXPECT_EQ(read.toPlainText().toStdString(), d.toPlainText().toStdString());
  QTextCursor c(&read);
  c.setPosition(1);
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

double SizeOf(const QTextDocument& d, const char* Text) {
  const int at = d.toPlainText().indexOf(QString::fromUtf8(Text));
  if (at < 0) return 0;
  QTextCursor c(const_cast<QTextDocument*>(&d));
  c.setPosition(at + 1);
  return c.charFormat().fontPointSize();
}

// The 3 x 3 table and the sizes, in a document read here.
void ExpectStyledTable(const QTextDocument& d) {
  const QTextTable* table = nullptr;
  for (QTextBlock b = d.begin(); b.isValid() && table == nullptr; b = b.next()) table = QTextCursor(b).currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const QTextTableCell cell = table->cellAt(r, c);
      EXPECT_EQ(d.findBlock(cell.firstPosition()).text(), QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1));
    }
  EXPECT_DOUBLE_EQ(SizeOf(d, "Title"), 16);
  EXPECT_DOUBLE_EQ(SizeOf(d, "r2c2"), 14);
  EXPECT_DOUBLE_EQ(SizeOf(d, "body"), 10);
}

TEST_F(RtfLibreOffice, StyledSizesAndATableBothWays) {
  QTextDocument d;
  RtfToDocument(kStyledTable, d);
  ExpectStyledTable(d);
  const QString rtf = Write(QStringLiteral("styled.rtf"), DocumentToRtf(d));

  // Writer shows the table and the sizes: its HTML has them.
  const QString html = QString::fromUtf8(ReadAll(Convert(rtf, QStringLiteral("html"), "html")));
  ASSERT_FALSE(html.isEmpty()) << "LibreOffice made no HTML";
  EXPECT_EQ(html.count(QStringLiteral("<table")), 1);
  EXPECT_EQ(html.count(QStringLiteral("<tr")), 3);
  EXPECT_EQ(html.count(QStringLiteral("<td")), 9);
  EXPECT_TRUE(html.contains(QStringLiteral("border: 1px solid")));
  const auto sized = [&](const char* Size, const char* Text) {
    return html.contains(QRegularExpression(QStringLiteral("font-size: %1pt[^<]*>(<[^>]*>)*%2").arg(Size, Text)));
  };
  EXPECT_TRUE(sized("16", "Title")) << html.toStdString();
  EXPECT_TRUE(sized("14", "r2c2")) << html.toStdString();
  EXPECT_TRUE(sized("10", "body")) << html.toStdString();

  // Writer's own RTF of it reads here with the table and the sizes.
  const QString odt = Convert(rtf, QStringLiteral("odt"), "odt");
  QDir().mkpath(FDir.path() + "/again");
  const QString odtCopy = FDir.path() + "/again/styledodt.odt";
  QFile::copy(odt, odtCopy);
  const QByteArray back = ReadAll(Convert(odtCopy, QStringLiteral("rtf"), "rtf"));
  ASSERT_GT(back.size(), 0);
  EXPECT_NE(back.indexOf("\\trowd"), -1);
  QTextDocument read;
  RtfToDocument(back.toStdString(), read);
  ExpectStyledTable(read);
}

// A Writer document whose sizes come from its paragraph styles only, its
// table's cells too, and lowered text at a share of its size: Writer's RTF
// of it reads here with them.
TEST_F(RtfLibreOffice, WritersStyledDocumentReadsHere) {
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
  EXPECT_NE(rtf.indexOf("\\stylesheet"), -1);
  QTextDocument read;
  RtfToDocument(rtf.toStdString(), read);
  ExpectStyledTable(read);
  QTextCursor c(&read);
  c.setPosition(read.toPlainText().indexOf(QStringLiteral("Title")) + 1);
  EXPECT_TRUE(c.charFormat().fontWeight() >= QFont::DemiBold);
  c.setPosition(read.toPlainText().indexOf(QStringLiteral("low")) + 1);
  EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 7);
  EXPECT_LT(c.charFormat().baselineOffset(), 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
