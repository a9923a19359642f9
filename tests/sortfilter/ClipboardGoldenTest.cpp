// The bytes a copy of a small block hands to the system clipboard, against
// golden files in tests/data/clipboard: the MIME types in their order, the
// plain text, the CSV and the cell block. The block mixes what the text
// forms quote (TAB, CR, LF, quotes), text beyond the BMP, an empty cell, a
// cell that was never made, a merged area, a formatted cell with a picture
// and a text supplied by OnGetText. Run with KELBOX_REGENERATE_GOLDEN=1 to
// write the files anew from the code as it stands.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Clipboard.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "tests/common/GoldenFiles.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;
using A = TKelGridTestAccess;

namespace {
namespace KELBOX_UNITY_ID {

const std::string GoldenDir = std::string(KELBOX_TEST_DATA) + "/clipboard/";

bool Regenerating() { return test::RegeneratingGolden(); }
std::string ReadFile(const std::string& Name) { return test::ReadGolden(GoldenDir + Name); }

void CheckGolden(const std::string& Name, const std::string& Actual) {
  if (Regenerating()) {
    test::WriteGolden(GoldenDir + Name, Actual);
    return;
  }
  const std::string expected = ReadFile(Name);
  ASSERT_FALSE(expected.empty()) << "missing golden file " << GoldenDir << Name;
  if (expected == Actual) return;
  size_t at = 0;
  while (at < expected.size() && at < Actual.size() && expected[at] == Actual[at]) ++at;
  ADD_FAILURE() << Name << " differs from byte " << at << " (expected " << expected.size() << " bytes, got "
                << Actual.size() << ")";
}

std::string Bytes(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

// Three rows of five columns with every kind of content the forms treat
// apart; (2,3) is never touched before the copy.
void Populate(TKelGrid& g) {
  g.SetRows(4);
  g.SetCols(6);
  const char16_t* texts[3][5] = {
      {u"plain", u"tab\there", u"say \"hi\"", u"", nullptr},
      {u"two\r\nlines", u"caf\u00e9 \u5317\u4eac \U0001F600", u"12.50", u"lone\rcr", u"lf\nonly"},
      {u"merged", nullptr, u"-0.001", nullptr, u"end"},
  };
  for (Integer r = 0; r < 3; ++r)
    for (Integer c = 0; c < 5; ++c)
      if (texts[r][c]) g.Cells(r, c)->SetText(texts[r][c]);
  g.MergeCells(2, 0, 2, 1);
  TCellInfo* f = g.Cells(1, 2);
  f->GetFont()->SetName(u"DejaVu Sans");
  f->GetFont()->SetSize(13);
  f->SetBackColor(0x00C0FFEE);
  f->SetAlignment(taRightJustify);
  f->GetItems()->SetText(u"one\r\ntwo\r\n");
  TBitmap bmp;
  bmp.SetSize(4, 3);
  f->GetGraphic()->SetGraphic(&bmp);
  // A text the program supplies for a cell that stores none.
  g.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    if (Row == 0 && Col == 3) Text = u"given";
  });
}

void CheckClipboard(const std::string& Stem) {
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(md, nullptr);
  CheckGolden(Stem + ".formats", Bytes(md->formats().join(u'\n').toUtf8()));
  const QString text = md->text();
  CheckGolden(Stem + ".text", std::string(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  CheckGolden(Stem + ".csv", Bytes(md->data("text/csv")));
  CheckGolden(Stem + ".cells", Bytes(md->data("application/x-kelbox-KelGridFormat")));
}

TEST(ClipboardGolden, CopyOfASmallBlockHandsTheSameBytes) {
  Clipboard()->Clear();
  TKelGrid g;
  Populate(g);
  A::MultiSelBegin(g) = TRowCol{0, 0};
  A::MultiSelEnd(g) = TRowCol{2, 4};
  g.CopyToClipBoard();
  CheckClipboard("block");
}

TEST(ClipboardGolden, CutDiffersFromTheCopyOnlyInItsLastByte) {
  Clipboard()->Clear();
  TKelGrid g;
  Populate(g);
  A::MultiSelBegin(g) = TRowCol{2, 4};
  A::MultiSelEnd(g) = TRowCol{0, 0};  // either corner first
  g.CutToClipBoard();
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(md, nullptr);
  std::string cut = Bytes(md->data("application/x-kelbox-KelGridFormat"));
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.back(), '\1');
  cut.back() = '\0';
  if (Regenerating()) return;
  EXPECT_EQ(cut, ReadFile("block.cells"));
  const QString text = md->text();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), ReadFile("block.text"));
}

TEST(ClipboardGolden, CopyOfOneCellWithoutSelection) {
  Clipboard()->Clear();
  TKelGrid g;
  Populate(g);
  A::MultiSelBegin(g) = A::MultiSelEnd(g) = TRowCol{-1, -1};
  A::Row(g) = 1;
  A::Col(g) = 1;
  g.CopyToClipBoard();
  CheckClipboard("one_cell");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
