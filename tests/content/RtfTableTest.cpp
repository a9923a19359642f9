// Tables in RTF: read as tables (rows, cells, widths, borders, spans),
// written as tables, bounded however many cells the bytes claim, and
// drawn by the rich-edit control with their cells side by side.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "content/rtf/KelRichEdit.h"
#include "content/rtf/RtfFormat.h"
#include "content/rtf/RtfReader.h"
#include "content/rtf/RtfWriter.h"
#include "platform/graphics/GDI.h"
#include "tests/content/RtfTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

QTextCharFormat FormatAt(const QTextDocument& d, int Pos) {
  QTextCursor c(const_cast<QTextDocument*>(&d));
  c.setPosition(Pos + 1);
  return c.charFormat();
}

QTextTable* FirstTable(const QTextDocument& d) {
  for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
    if (auto* t = qobject_cast<QTextTable*>(QTextCursor(b).currentTable())) return t;
  return nullptr;
}

QString CellText(const QTextTable& t, int Row, int Col) {
  const QTextTableCell cell = t.cellAt(Row, Col);
  QTextCursor c = cell.firstCursorPosition();
  c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return c.selectedText().replace(QChar::ParagraphSeparator, QChar('/'));
}

// A 3 x 3 table as word processors write it: a row definition with cell
// edges and borders before each row, a cell of two paragraphs, a row of
// two cells whose last one reaches to the table's edge, and the row
// properties repeated in a group at the row's end.
const char* const kTable = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}
\pard before\par
\trowd\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx1440
\clbrdrt\brdrs\brdrw10\cellx4320\clbrdrt\brdrs\brdrw10\cellx5760
\pard\intbl {\b A1}\cell A2\cell A3\cell\row
\trowd\trgaph108\trleft-108\cellx1440\cellx4320\cellx5760
\pard\intbl B1\par second\cell B2\cell B3\cell\pard\intbl{\trowd\trgaph108\trleft-108\cellx1440\cellx4320\cellx5760\row}
\trowd\trgaph108\trleft-108\cellx1440\cellx5760
\pard\intbl C1\cell {\i C23}\cell\row
\pard after\par})";

void ExpectTheTable(const QTextDocument& d) {
  QTextTable* t = FirstTable(d);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows(), 3);
  EXPECT_EQ(t->columns(), 3);
  EXPECT_EQ(CellText(*t, 0, 0), QStringLiteral("A1"));
  EXPECT_EQ(CellText(*t, 0, 2), QStringLiteral("A3"));
  EXPECT_EQ(CellText(*t, 1, 0), QStringLiteral("B1/second"));
  EXPECT_EQ(CellText(*t, 1, 2), QStringLiteral("B3"));
  EXPECT_EQ(CellText(*t, 2, 0), QStringLiteral("C1"));
  EXPECT_EQ(CellText(*t, 2, 1), QStringLiteral("C23"));
  EXPECT_EQ(t->cellAt(2, 1).columnSpan(), 2);
  EXPECT_TRUE(t->cellAt(0, 0).firstCursorPosition().charFormat().fontWeight() >= QFont::DemiBold ||
              FormatAt(d, t->cellAt(0, 0).firstPosition()).fontWeight() >= QFont::DemiBold);
  EXPECT_TRUE(FormatAt(d, t->cellAt(2, 1).firstPosition()).fontItalic());
  const QList<QTextLength> widths = t->format().columnWidthConstraints();
  ASSERT_EQ(widths.size(), 3);
  EXPECT_NEAR(widths[0].rawValue(), (1440 + 108) / 15.0, 0.1);
  EXPECT_NEAR(widths[1].rawValue(), 2880 / 15.0, 0.1);
  EXPECT_NEAR(widths[2].rawValue(), 1440 / 15.0, 0.1);
  EXPECT_GT(t->format().border(), 0);
  // The paragraphs around the table stay outside it.
  EXPECT_EQ(d.begin().text(), QStringLiteral("before"));
  EXPECT_EQ(d.lastBlock().text(), QStringLiteral("after"));
  EXPECT_EQ(QTextCursor(d.lastBlock()).currentTable(), nullptr);
}

TEST(RtfTables, ReadAsTables) {
  QTextDocument d;
  RtfToDocument(kTable, d);
  ExpectTheTable(d);
}

TEST(RtfTables, WrittenAsTablesAndReadBack) {
  QTextDocument d;
  RtfToDocument(kTable, d);
  const std::string rtf = DocumentToRtf(d);
  EXPECT_NE(rtf.find("\\trowd"), std::string::npos);
  EXPECT_NE(rtf.find("\\intbl"), std::string::npos);
  QTextDocument back;
  RtfToDocument(rtf, back);
  ExpectTheTable(back);
  EXPECT_EQ(back.toPlainText(), d.toPlainText());
  EXPECT_EQ(rtftest::Runs(back), rtftest::Runs(d));
  EXPECT_EQ(DocumentToRtf(back), rtf);
}

// Tables made in the document itself: one at the very start, spans down
// and across, two paragraphs in a cell, and a table right after another.
TEST(RtfTables, DocumentTablesComeBack) {
  QTextDocument d;
  QTextCursor c(&d);
  QTextTableFormat tf;
  tf.setColumnWidthConstraints(
      {QTextLength(QTextLength::FixedLength, 80), QTextLength(), QTextLength(QTextLength::PercentageLength, 20)});
  QTextTable* t = c.insertTable(3, 3, tf);
  t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("tall"));
  t->mergeCells(0, 0, 2, 1);
  t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("wide"));
  t->mergeCells(0, 1, 1, 2);
  QTextCursor in = t->cellAt(2, 2).firstCursorPosition();
  in.insertText(QStringLiteral("one"));
  in.insertBlock();
  in.insertText(QStringLiteral("two"));
  c.setPosition(t->lastPosition() + 1);
  c.insertTable(1, 2);
  const QString text = d.toPlainText();

  QTextDocument back;
  RtfToDocument(DocumentToRtf(d), back);
  EXPECT_EQ(back.toPlainText(), text);
  QTextTable* b = FirstTable(back);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->rows(), 3);
  EXPECT_EQ(b->columns(), 3);
  EXPECT_EQ(b->cellAt(0, 0).rowSpan(), 2);
  EXPECT_EQ(b->cellAt(0, 1).columnSpan(), 2);
  EXPECT_EQ(CellText(*b, 2, 2), QStringLiteral("one/two"));
  EXPECT_NEAR(b->format().columnWidthConstraints().value(0).rawValue(), 80, 0.1);
  EXPECT_EQ(DocumentToRtf(back), DocumentToRtf(d));
}

// Word processors' other shapes: a cell mark without \intbl, a row mark
// outside any table, nested tables (read as paragraphs of their cell, the
// nested rows' definitions not taken for the outer row's) and their
// stand-in for readers without nested tables.
TEST(RtfTables, OtherShapes) {
  const struct {
    const char* Rtf;
    const char* Text;
    int Rows, Cols;
  } cases[] = {
      {R"({\rtf1 x\par a\cell b\cell\row y})", "x\na\nb\ny", 1, 2},
      {R"({\rtf1 a\row b})", "a\nb", 0, 0},
      {R"({\rtf1 \trowd\cellx3000\cellx6000\pard\intbl outer\par\itap2 n1\nestcell n2\nestcell)"
       R"({\*\nesttableprops\trowd\cellx100\cellx200\cellx300\nestrow}{\nonesttables n1\tab n2\par}\itap1\cell B\cell\row})",
       "\nouter\nn1\nn2\n\nB\n", 1, 2},
      {R"({\rtf1 \trowd\cellx1000\pard\intbl a\cell\row\row\pard\intbl b\cell\row})", "\na\nb\n", 2, 1},
  };
  for (const auto& c : cases) {
    QTextDocument d;
    RtfToDocument(c.Rtf, d);
    EXPECT_EQ(d.toPlainText().toStdString(), c.Text) << c.Rtf;
    QTextTable* t = FirstTable(d);
    EXPECT_EQ(t ? t->rows() : 0, c.Rows) << c.Rtf;
    EXPECT_EQ(t ? t->columns() : 0, c.Cols) << c.Rtf;
    QTextDocument back;
    RtfToDocument(DocumentToRtf(d), back);
    EXPECT_EQ(back.toPlainText(), d.toPlainText()) << c.Rtf;
  }
}

// A table in a table's cell is read into that cell, as deep as it goes,
// and written nested (\\itap, \\nestcell, \\nestrow) so that it reads
// back the same.
TEST(RtfTables, NestedTablesStayInTheirCells) {
  const char* const rtf =
      R"({\rtf1 \trowd\cellx3000\cellx6000\pard\intbl outer\cell )"
      R"(\pard\intbl\itap2 n1\nestcell n2\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2500\nestrow}{\nonesttables n1 n2\par})"
      R"(\pard\intbl\itap2 m1\nestcell\pard\intbl\itap3 deep\nestcell{\*\nesttableprops\trowd\cellx900\nestrow})"
      R"(\pard\intbl\itap2\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2500\nestrow})"
      R"(\pard\intbl after\cell\row\pard end\par})";
  const auto expect = [](const QTextDocument& d) {
    QTextTable* outer = FirstTable(d);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->rows(), 1);
    ASSERT_EQ(outer->columns(), 2);
    EXPECT_EQ(CellText(*outer, 0, 0), QStringLiteral("outer"));
    // the second cell holds a 2 x 2 table, then "after"
    const QTextTableCell cell = outer->cellAt(0, 1);
    QTextTable* inner = nullptr;
    for (auto it = cell.begin(); !it.atEnd(); ++it)
      if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) inner = t;
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->rows(), 2);
    ASSERT_EQ(inner->columns(), 2);
    EXPECT_EQ(CellText(*inner, 0, 0), QStringLiteral("n1"));
    EXPECT_EQ(CellText(*inner, 0, 1), QStringLiteral("n2"));
    EXPECT_EQ(CellText(*inner, 1, 0), QStringLiteral("m1"));
    const QList<QTextLength> widths = inner->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_NEAR(widths[1].rawValue(), 1500 / 15.0, 0.1);
    QTextTable* deepest = nullptr;
    const QTextTableCell holder = inner->cellAt(1, 1);
    for (auto it = holder.begin(); !it.atEnd(); ++it)
      if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) deepest = t;
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(CellText(*deepest, 0, 0), QStringLiteral("deep"));
    EXPECT_TRUE(d.toPlainText().endsWith(QStringLiteral("after\nend")));
    EXPECT_EQ(QTextCursor(d.lastBlock()).currentTable(), nullptr);
  };
  QTextDocument d;
  RtfToDocument(rtf, d);
  expect(d);
  const std::string out = DocumentToRtf(d);
  for (const char* word : {"\\itap2", "\\itap3", "\\nestcell", "\\nestrow", "\\nesttableprops"})
    EXPECT_NE(out.find(word), std::string::npos) << word;
  QTextDocument back;
  RtfToDocument(out, back);
  expect(back);
  EXPECT_EQ(DocumentToRtf(back), out);
}

// A nested row's definition follows its cells, so a reader places them by
// the row before: a row whose cell spans the columns of the row above
// comes back spanning them, however often it is written and read. A
// table reaching past the widest edge a reader takes keeps its columns.
TEST(RtfTables, NestedSpansAndFarEdgesComeBackAlike) {
  // the documents end in their last rows, whose cells then span the row
  const char* const cases[] = {R"({\rtf1 {\nestcell{s\nestrow} )", R"({\rtf1 {\cellx40008\cell x\row\trowd y)"};
  for (const char* rtf : cases) {
    QTextDocument d;
    RtfToDocument(rtf, d);
    const std::string out = DocumentToRtf(d);
    QTextDocument back;
    RtfToDocument(out, back);
    EXPECT_EQ(back.toPlainText(), d.toPlainText()) << rtf << "\n" << out;
    EXPECT_EQ(DocumentToRtf(back), out) << rtf;
  }
}

// Each level of tables in cells doubles the document's layout time, so
// levels past the limit are not made: their paragraphs stay, in the cells
// of the deepest table that is.
TEST(RtfTables, TablesNestNoDeeperThanTheLimitAndKeepTheirText) {
  constexpr int kLevels = 12;
  std::string rtf = "{\\rtf1 ";
  for (int l = 1; l <= kLevels; ++l)
    rtf += "\\pard\\intbl\\itap" + std::to_string(l) + " a" + std::to_string(l) + "\\par ";
  for (int l = kLevels; l >= 2; --l) rtf += "\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}";
  rtf += "\\cell\\row}";
  QTextDocument d;
  RtfToDocument(rtf, d);
  int deepest = 0;
  for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
    int depth = 0;
    for (QTextFrame* f = QTextCursor(b).currentFrame(); f != nullptr; f = f->parentFrame())
      if (qobject_cast<QTextTable*>(f)) ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_EQ(deepest, kRtfMaxTableNesting);
  for (int l = 1; l <= kLevels; ++l) EXPECT_TRUE(d.toPlainText().contains(QStringLiteral("a%1").arg(l))) << l;
  QTextDocument back;
  RtfToDocument(DocumentToRtf(d), back);
  EXPECT_EQ(back.toPlainText(), d.toPlainText());
}

// Cells are placed by their edges: a cell as wide as two of another row
// spans two columns, also when the narrower row comes after it, and
// \clmrg joins a cell to the one before it; shading stays with its cell.
// Each shape is written and read back the same.
TEST(RtfTables, MergesByEdgesAndShading) {
  const struct {
    const char* Rtf;
    const char* Spans;  // per cell in reading order: row,col,rows x cols, "*" shaded
  } cases[] = {
      {R"({\rtf1{\colortbl;\red255\green204\blue0;}\trowd\cellx6000\clvmgf\cellx9000\pard\intbl w\cell t\cell\row)"
       R"(\trowd\cellx3000\clcbpat1\cellx6000\clvmrg\cellx9000\pard\intbl a\cell b\cell\cell\row})",
       "0,0 1x2|0,2 2x1|1,0 1x1|1,1 1x1*|"},
      {R"({\rtf1\trowd\cellx3000\cellx6000\cellx9000\pard\intbl a\cell b\cell c\cell\row)"
       R"(\trowd\cellx3000\cellx9000\pard\intbl d\cell e\cell\row)"
       R"(\trowd\cellx4500\cellx9000\pard\intbl f\cell g\cell\row})",
       "0,0 1x1|0,1 1x2|0,3 1x1|1,0 1x1|1,1 1x3|2,0 1x2|2,2 1x2|"},
      {R"({\rtf1\trowd\clmgf\cellx3000\clmrg\cellx6000\cellx9000\pard\intbl a\cell\cell c\cell\row)"
       R"(\trowd\cellx3000\cellx6000\cellx9000\pard\intbl d\cell e\cell f\cell\row})",
       "0,0 1x2|0,2 1x1|1,0 1x1|1,1 1x1|1,2 1x1|"},
  };
  const auto spans = [](const QTextDocument& d) {
    std::string out;
    QTextTable* t = FirstTable(d);
    if (t == nullptr) return out;
    for (int r = 0; r < t->rows(); ++r)
      for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(r, c);
        if (cell.row() != r || cell.column() != c) continue;
        out += std::to_string(r) + "," + std::to_string(c) + " " + std::to_string(cell.rowSpan()) + "x" +
               std::to_string(cell.columnSpan());
        if (cell.format().hasProperty(QTextFormat::BackgroundBrush)) {
          EXPECT_EQ(cell.format().background().color(), QColor(255, 204, 0));
          out += "*";
        }
        out += "|";
      }
    return out;
  };
  for (const auto& c : cases) {
    QTextDocument d;
    RtfToDocument(c.Rtf, d);
    EXPECT_EQ(spans(d), c.Spans) << c.Rtf;
    QTextDocument back;
    RtfToDocument(DocumentToRtf(d), back);
    EXPECT_EQ(spans(back), c.Spans) << DocumentToRtf(d);
    EXPECT_EQ(back.toPlainText(), d.toPlainText());
  }
}

// Counts in the bytes never make more than the table holds: cell edges
// and cells past the row limit, and a long run of rows, stay bounded.
TEST(RtfTables, CountsAreBounded) {
  std::string edges = "{\\rtf1 \\trowd";
  for (int i = 1; i <= 10000; ++i) edges += "\\cellx" + std::to_string(i * 10);
  edges += "\\pard\\intbl a\\cell b\\cell\\row}";
  QTextDocument d;
  RtfToDocument(edges, d);
  QTextTable* t = FirstTable(d);
  ASSERT_NE(t, nullptr);
  EXPECT_LE(t->columns(), 63);
  EXPECT_EQ(CellText(*t, 0, 0), QStringLiteral("a"));

  std::string cells = "{\\rtf1 \\pard\\intbl ";
  for (int i = 0; i < 10000; ++i) cells += "c\\cell ";
  cells += "\\row}";
  QTextDocument wide;
  RtfToDocument(cells, wide);
  t = FirstTable(wide);
  ASSERT_NE(t, nullptr);
  EXPECT_LE(t->columns(), 63);
  EXPECT_EQ(wide.toPlainText().count(QChar('c')), 10000);  // the text of the cells past the limit is kept

  std::string rows = "{\\rtf1 \\trowd\\cellx1000\\cellx2000";
  for (int i = 0; i < 3000; ++i) rows += "\\pard\\intbl x\\cell y\\cell\\row\n";
  rows += "}";
  QTextDocument tall;
  RtfToDocument(rows, tall);
  t = FirstTable(tall);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows(), 3000);
}

// The rich-edit control draws a table with its borders and its cells side
// by side.
TEST(RtfTables, DrawnByTheRichEditControl) {
  TKelRichEdit r(nullptr);
  TMemoryStream m;
  const std::string rtf = kTable;
  m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
  m.SetPosition(0);
  r.GetLines()->LoadFromStream(&m);
  QImage page(500, 300, QImage::Format_RGB32);
  page.fill(Qt::white);
  HDC dc = CreateDCOnImage(&page);
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = dc;
  fr.rc = TRect{0, 0, 500 * 15, 300 * 15};
  fr.rcPage = fr.rc;
  fr.chrg = {0, -1};
  r.FormatRange(fr, true);
  DeleteDC(dc);
  // Horizontal border lines: rows dark over most of the first column.
  int lines = 0;
  for (int y = 0; y < page.height(); ++y) {
    int dark = 0;
    for (int x = 10; x < 100; ++x) dark += qGray(page.pixel(x, y)) < 128;
    if (dark > 80 && (y == 0 || lines == 0 || qGray(page.pixel(50, y - 1)) >= 128)) ++lines;
  }
  EXPECT_GE(lines, 2);
  // "A1", "A2" and "A3" on one line, in three columns.
  int ink[3] = {0, 0, 0};
  const int edges[4] = {0, 103, 295, 391};
  for (int y = 0; y < page.height(); ++y)
    for (int col = 0; col < 3; ++col)
      for (int x = edges[col] + 3; x < edges[col + 1] - 3; ++x) ink[col] += qGray(page.pixel(x, y)) < 128;
  for (int col = 0; col < 3; ++col) EXPECT_GT(ink[col], 20) << col;
}
}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
