// Rich-text cells bound to a memo and a BLOB field of a real table, SQLite
// and PostgreSQL alike: what the field holds is what the cell paints,
// measures, prints, edits and gives to streams, and what is loaded into
// the cell or committed from its editor is what the field then holds,
// formatting and all.
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>
#include <string>

#include "content/rtf/KelRichEdit.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/data/FieldKinds.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "tests/binding/ShownGrid.h"
#include "tests/dataaccess/SqlFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

enum { cName, cNotes, cCount };

// "Bold" in bold, then " plain" and a second paragraph.
const char* const kRtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 {\b Bold}\b0  plain\par second line\par})";

// The text of rich bytes, and whether their first character is bold.
struct RichRead {
  String Text;
  bool FirstBold = false;
};
RichRead ReadRich(const std::string& Bytes) {
  TKelRichEdit probe(nullptr);
  TMemoryStream s;
  s.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  s.SetPosition(0);
  probe.GetLines()->LoadFromStream(&s);
  probe.SetSelection(0, 1);
  return {probe.GetText(), probe.GetSelAttributes()->GetStyle().Contains(fsBold)};
}

std::string StreamBytes(TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.GetSize()));
}

class RichBlob : public SqlFixture, protected ShownGrid {
 protected:
  void SetUp() override {
    SqlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("CREATE TABLE docs (id " + Serial() + ", name VARCHAR(20), notes MEMO, body BLOB)");
    Exec("INSERT INTO docs (name, notes) VALUES ('one', NULL), ('two', NULL)");
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("UPDATE docs SET notes = ?, body = ? WHERE name = 'one'"));
    q.addBindValue(QString::fromUtf8(kRtf));
    q.addBindValue(QByteArray(kRtf));
    ASSERT_TRUE(q.exec());
  }

  void TearDown() override {
    FreeGrid();
    Docs.reset();
    SqlFixture::TearDown();
  }

  // The table on a shown form: a title row whose cell (0, 1) shows the
  // current record's BLOB, the memo as a rich column below it.
  void OpenSheet() {
    Docs = Table(u"docs");
    Source.SetDataSet(Docs.get());
    MakeGrid(cCount);
    Grid->SetTitleRows(1);
    Grid->SetColWidth(cNotes, 300);
    Grid->Columns(cName)->SetFieldName(u"name");
    Grid->Columns(cNotes)->SetFieldName(u"notes");
    Grid->Columns(cNotes)->SetCellType(ctRichEdit);
    Grid->Cells(0, cNotes)->SetFieldName(u"body");
    Grid->Cells(0, cNotes)->SetCellType(ctRichEdit);
    TKelGridOptions o = Grid->GetOptions();
    o.Include(kgoEditing);
    Grid->SetOptions(o);
    Grid->SetMasterDataSource(&Source);
    Grid->SetDataSource(&Source);
    Docs->Open();
    ShowGrid();
  }

  std::string Column(const std::string& Name, const std::string& Row) {
    QSqlQuery q(Db());
    q.exec(QString::fromStdString("SELECT " + Name + " FROM docs WHERE name = '" + Row + "'"));
    if (!q.next()) return "<none>";
    return Name == "body" ? q.value(0).toByteArray().toStdString() : q.value(0).toString().toStdString();
  }
  // Dark pixels inside a cell as the grid paints itself.
  int Ink(Integer Row, Integer Col) {
    const QImage shot = W()->grab().toImage();
    const TRect r = Grid->CellRect(Row, Col);
    int ink = 0;
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
      for (int x = r.Left + 2; x < r.Right - 2; ++x)
        if (qGray(shot.pixel(x, y)) < 100) ++ink;
    return ink;
  }

  std::unique_ptr<TSqlDataSet> Docs;
  TDataSource Source;
};

TEST_P(RichBlob, TheFieldsRichTextIsWhatTheCellShowsMeasuresAndGives) {
  OpenSheet();
  // Record "one" is row 1 (and current: the title cell shows its BLOB);
  // record "two" is row 2 with an empty memo.
  for (Integer col : {cNotes}) {
    TKelRichEdit r(nullptr);
    Grid->AssignToRich(1, col, &r);
    EXPECT_EQ(r.GetText(), u"Bold plain\r\nsecond line") << "renderer of the body cell";
  }
  TKelRichEdit title(nullptr);
  Grid->AssignToRich(0, cNotes, &title);
  EXPECT_EQ(title.GetText(), u"Bold plain\r\nsecond line") << "renderer of the master cell";
  EXPECT_EQ(Grid->GetCellText(1, cNotes), u"Bold plain\r\nsecond line");
  EXPECT_EQ(Grid->GetCellText(0, cNotes), u"Bold plain\r\nsecond line");
  EXPECT_EQ(Grid->GetCellText(2, cNotes), u"");
  // Painted: the filled cell has ink, the empty one none.
  EXPECT_GT(Ink(1, cNotes), 20);
  EXPECT_GT(Ink(0, cNotes), 20);
  EXPECT_EQ(Ink(2, cNotes), 0);
  // Two paragraphs need a taller row than one line.
  EXPECT_GT(Grid->GetRowAutoHeight(1, cNotes, u""), Grid->GetRowAutoHeight(2, cNotes, u"") + 8);
  // The cell's stream, its text and a control filled from it are the
  // field's content, read in the cell's own record.
  Click(2, cName);
  TMemoryStream saved;
  Grid->Cells(1, cNotes)->SaveRichTextToStream(&saved);
  const RichRead read = ReadRich(StreamBytes(saved));
  EXPECT_EQ(read.Text, u"Bold plain\r\nsecond line");
  EXPECT_TRUE(read.FirstBold);
  EXPECT_EQ(Grid->Cells(1, cNotes)->GetText(), u"Bold plain\r\nsecond line");
  TKelRichEdit out(nullptr);
  Grid->Cells(1, cNotes)->AssignToRich(&out);
  EXPECT_EQ(out.GetText(), u"Bold plain\r\nsecond line");
  EXPECT_EQ(Docs->GetRecNo(), 2) << "reading another record's cell leaves the current record";
}

TEST_P(RichBlob, RichTextLoadedIntoABoundCellIsWrittenToItsField) {
  OpenSheet();
  ASSERT_EQ(Grid->GetRow(), 1);
  ASSERT_EQ(Docs->GetState(), dsBrowse);
  // Another record's cell: written and posted at once; the current record
  // stays.
  TMemoryStream rtf;
  rtf.WriteBuffer(kRtf, static_cast<int64_t>(std::strlen(kRtf)));
  rtf.SetPosition(10);  // the whole stream is taken whatever its position
  Grid->Cells(2, cNotes)->LoadRichTextFromStream(&rtf);
  EXPECT_EQ(Column("notes", "two"), kRtf);
  EXPECT_EQ(Docs->GetRecNo(), 1);
  EXPECT_EQ(Docs->GetState(), dsBrowse);
  // The current record's BLOB through the title cell: the record is put
  // into edit state and holds the content; leaving the row posts it.
  Grid->Cells(0, cNotes)->SetRichText(u"fresh words");
  EXPECT_EQ(Docs->GetState(), dsEdit);
  Key(Qt::Key_Down);
  EXPECT_EQ(Docs->GetState(), dsBrowse);
  const RichRead body = ReadRich(Column("body", "one"));
  EXPECT_EQ(body.Text, u"fresh words");
  EXPECT_NE(Column("body", "one").find("{\\rtf"), std::string::npos) << "the BLOB holds rich text";
  // From a rich-edit control, and back into one.
  TKelRichEdit source(nullptr);
  source.SetText(u"from a control");
  Grid->Cells(2, cNotes)->LoadRichTextFromRichEdit(&source);
  EXPECT_EQ(Docs->GetState(), dsEdit) << "the current record is being edited";
  Docs->Post();
  EXPECT_EQ(ReadRich(Column("notes", "two")).Text, u"from a control");
  TKelRichEdit target(nullptr);
  Grid->Cells(2, cNotes)->SaveRichTextToRichEdit(&target);
  EXPECT_EQ(target.GetText(), u"from a control");
  // A text set on a rich cell goes into the field as rich text, never as
  // the plain text.
  Grid->Cells(2, cNotes)->SetText(u"set as text");
  Docs->Post();
  EXPECT_EQ(ReadRich(Column("notes", "two")).Text, u"set as text");
  EXPECT_NE(Column("notes", "two").find("{\\rtf"), std::string::npos);
}

TEST_P(RichBlob, TheRichEditorOpensOnTheFieldAndCommitsItsFormattedText) {
  OpenSheet();
  std::vector<String> setTexts;
  Grid->SetOnSetText([&](TObject*, Integer, Integer, WideString& Text) { setTexts.push_back(Text); });
  Click(1, cNotes);
  Key(Qt::Key_F2);
  TKelCustomRichEdit* editor = Grid->GetRichEdit();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetText(), u"Bold plain\r\nsecond line");
  QTest::keyClicks(editor->GetEditorWidget(), " more");
  // Tab commits and goes on to the next record, which posts this one.
  QTest::keyClick(editor->GetEditorWidget(), Qt::Key_Tab);
  ProcessMessages();
  ASSERT_EQ(Grid->GetRichEdit(), nullptr);
  EXPECT_EQ(Grid->GetRow(), 2);
  EXPECT_EQ(Docs->GetState(), dsBrowse);
  const RichRead notes = ReadRich(Column("notes", "one"));
  EXPECT_EQ(notes.Text, u"Bold plain\r\nsecond line more");
  EXPECT_TRUE(notes.FirstBold) << "the memo keeps its formatting: " << Column("notes", "one");
  EXPECT_TRUE(setTexts.empty()) << "no plain text is offered as the field's value";
  // The master cell on the BLOB field: its commit writes the BLOB.
  Click(1, cName);
  Click(0, cNotes);
  Key(Qt::Key_F2);
  editor = Grid->GetRichEdit();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetText(), u"Bold plain\r\nsecond line");
  QTest::keyClicks(editor->GetEditorWidget(), "!");
  QTest::keyClick(editor->GetEditorWidget(), Qt::Key_Tab);
  ProcessMessages();
  ASSERT_EQ(Grid->GetRichEdit(), nullptr);
  Docs->Post();
  const RichRead body = ReadRich(Column("body", "one"));
  EXPECT_EQ(body.Text, u"Bold plain\r\nsecond line!");
  EXPECT_TRUE(body.FirstBold);
}

TEST_P(RichBlob, ThePrintedCellShowsTheFieldsText) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back";
  OpenSheet();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.path() + "/docs.pdf";
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  {
    TKelPrint print{nullptr};
    print.SetKelGrid(Grid);
    print.SetShowProgress(false);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
  }
  ProcessMessages();
  delete SetPrinter(nullptr);
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftotext"), {pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // The master cell and the body cell, each a line high.
  EXPECT_EQ(text.count("Bold plain"), 2) << text.toStdString();
}

KELBOX_SQL_BACKENDS(RichBlob);

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
