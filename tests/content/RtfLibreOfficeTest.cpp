// LibreOffice Writer as an oracle: RTF written here opens there with the
// same text, and RTF written there reads here with the same text and runs.
// Skipped when soffice is not installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"

namespace kelbox {
namespace {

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

}  // namespace
}  // namespace kelbox
