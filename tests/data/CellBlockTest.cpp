// Cell blocks: the bytes a save writes, where a load puts the cells, hidden
// and read-only destinations, damaged blocks, the text-only read, files and
// the in-grid copy of structure.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "grid/cellmodel/ClipboardRoutines.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Clipboard.h"
#include "tests/common/KelGridTestAccess.h"
#include "tests/data/GridImage.h"
#include "platform/rtl/Exceptions.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

using test::Image;

Bytes BlockOf(TCustomKelGrid& g, Integer Row, Integer Col, Integer RowLen, Integer ColLen) {
  TMemoryStream s;
  g.SaveCellsToStream(Row, Col, RowLen, ColLen, &s);
  return Bytes(s.Memory(), s.Memory() + s.GetSize());
}

void LoadBlock(TCustomKelGrid& g, const Bytes& b, Integer Row, Integer Col, bool WithSize = false,
               bool IgnoreHidden = false) {
  TMemoryStream s;
  if (!b.empty()) s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
  g.LoadCellsFromStream(&s, Row, Col, WithSize, IgnoreHidden);
}

int32_t I32At(const Bytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A 2 x 3 source at (1, 1): texts "r,c" and one coloured cell.
void Source(TKelGrid& g) {
  g.SetRows(6);
  g.SetCols(6);
  for (Integer r = 1; r <= 2; ++r)
    for (Integer c = 1; c <= 3; ++c) g.Cells(r, c)->SetText(String(1, static_cast<char16_t>(u'a' + r * 3 + c)));
  g.Cells(2, 3)->SetBackColor(0x00FF00);
}

String TextAt(TCustomKelGrid& g, Integer r, Integer c) { return g.Cells(r, c)->GetText(); }

TEST(CellBlock, SaveWritesTagRectangleAndOneSizedRecordPerCell) {
  TKelGrid g;
  Source(g);
  TMemoryStream untouched;
  untouched.WriteBuffer("xyz", 3);
  g.SaveCellsToStream(1, 1, 0, 3, &untouched);
  g.SaveCellsToStream(5, 5, 2, 1, &untouched);  // reaches past the last row
  EXPECT_EQ(untouched.GetSize(), 3);

  TMemoryStream s;
  s.WriteBuffer("old content that must go", 24);
  g.SaveCellsToStream(1, 1, 2, 3, &s);
  EXPECT_EQ(s.GetPosition(), 0);
  const Bytes b(s.Memory(), s.Memory() + s.GetSize());
  ASSERT_GT(b.size(), 21u);
  EXPECT_EQ(std::memcmp(b.data(), "Cells", 5), 0);
  EXPECT_EQ(I32At(b, 5), 1);
  EXPECT_EQ(I32At(b, 9), 1);
  EXPECT_EQ(I32At(b, 13), 2);
  EXPECT_EQ(I32At(b, 17), 3);
  size_t at = 21;
  int entries = 0;
  while (at < b.size()) {
    const int32_t size = I32At(b, at);
    ASSERT_GT(size, 0);
    at += 4 + static_cast<size_t>(size);
    ++entries;
  }
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(entries, 6);
}

TEST(CellBlock, LoadPlacesAtTheDestinationAndDropsWhatFallsOutside) {
  TKelGrid a;
  Source(a);
  const Bytes block = BlockOf(a, 1, 1, 2, 3);
  TKelGrid b;
  b.SetRows(4);
  b.SetCols(4);
  LoadBlock(b, block, 0, 0);
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 3; ++c) EXPECT_EQ(TextAt(b, r, c), TextAt(a, r + 1, c + 1)) << r << "," << c;
  EXPECT_EQ(b.Cells(1, 2)->GetBackColor(), static_cast<TColor>(0x00FF00));
  // At (3, 2) only one row and two columns are inside; nothing is added.
  LoadBlock(b, block, 3, 2);
  EXPECT_EQ(TextAt(b, 3, 2), TextAt(a, 1, 1));
  EXPECT_EQ(TextAt(b, 3, 3), TextAt(a, 1, 2));
  EXPECT_EQ(b.GetRows(), 4);
  EXPECT_EQ(b.GetCols(), 4);
  // Destinations outside the grid, an empty stream or another tag: nothing.
  const Bytes before = Image(b);
  LoadBlock(b, block, 4, 0);
  LoadBlock(b, block, 0, -1);
  LoadBlock(b, {}, 0, 0);
  Bytes other = block;
  other[0] = 'X';
  LoadBlock(b, other, 0, 0);
  EXPECT_EQ(Image(b), before);
}

TEST(CellBlock, HiddenColumnsAreSteppedOverOnlyWhenAsked) {
  TKelGrid a;
  Source(a);
  const Bytes block = BlockOf(a, 1, 1, 1, 3);
  for (bool ignore : {false, true}) {
    TKelGrid b;
    b.SetRows(3);
    b.SetCols(5);
    b.SetColVisible(1, false);
    LoadBlock(b, block, 0, 0, false, ignore);
    EXPECT_EQ(TextAt(b, 0, 0), TextAt(a, 1, 1));
    if (ignore) {
      EXPECT_EQ(TextAt(b, 0, 1), u"");
      EXPECT_EQ(TextAt(b, 0, 2), TextAt(a, 1, 2));
      EXPECT_EQ(TextAt(b, 0, 3), TextAt(a, 1, 3));
    } else {
      EXPECT_EQ(TextAt(b, 0, 1), TextAt(a, 1, 2));
      EXPECT_EQ(TextAt(b, 0, 2), TextAt(a, 1, 3));
    }
  }
  // Two hidden columns side by side, each remembering its width: the
  // second value lands in the next shown column, not in the hidden one.
  TKelGrid c;
  c.SetRows(3);
  c.SetCols(6);
  c.SetColVisible(1, false);
  c.SetColVisible(2, false);
  LoadBlock(c, BlockOf(a, 1, 1, 1, 2), 0, 0, false, true);
  EXPECT_EQ(TextAt(c, 0, 0), TextAt(a, 1, 1));
  EXPECT_EQ(TextAt(c, 0, 1), u"");
  EXPECT_EQ(TextAt(c, 0, 2), u"");
  EXPECT_EQ(TextAt(c, 0, 3), TextAt(a, 1, 2));
}

TEST(CellBlock, ReadOnlyCellsReceiveABlockFromCode) {
  TKelGrid a;
  Source(a);
  TKelGrid b;
  b.SetRows(3);
  b.SetCols(3);
  b.Cells(0, 0)->SetReadOnly(true);
  LoadBlock(b, BlockOf(a, 1, 1, 1, 1), 0, 0);
  EXPECT_EQ(TextAt(b, 0, 0), TextAt(a, 1, 1));
}

TEST(CellBlock, ReadingStopsAfterTheLastEntry) {
  TKelGrid a;
  Source(a);
  Bytes block = BlockOf(a, 1, 1, 2, 2);
  const size_t end = block.size();
  block.push_back(1);  // the clipboard's copy-or-cut byte
  TMemoryStream s;
  s.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
  s.SetPosition(0);
  TKelGrid b;
  b.SetRows(3);
  b.SetCols(3);
  b.LoadCellsFromStream(&s, 0, 0, false, false);
  EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(end));
}

// A block cut short or damaged raises where the damage lies: the cells of
// the whole entries before it keep what they took, the others stay as they
// were. A rectangle cut short, or an empty one, applies nothing and raises
// nothing.
TEST(CellBlockDamage, CellsBeforeTheDamageStayAndTheErrorIsRaised) {
  TKelGrid a;
  Source(a);
  const Bytes block = BlockOf(a, 1, 1, 2, 3);
  // Where each entry starts, and the end.
  std::vector<size_t> starts;
  for (size_t at = 21; at < block.size(); at += 4 + static_cast<size_t>(I32At(block, at))) starts.push_back(at);
  starts.push_back(block.size());
  ASSERT_EQ(starts.size(), 7u);
  const String texts[6] = {u"e", u"f", u"g", u"h", u"i", u"j"};
  const auto fresh = [] {
    auto g = std::make_unique<TKelGrid>();
    g->SetRows(4);
    g->SetCols(4);
    for (Integer r = 0; r < 2; ++r)
      for (Integer c = 0; c < 4; ++c) g->Cells(r, c)->SetText(u"keep");
    return g;
  };
  // The texts of the first Applied entries came in, the rest were kept.
  const auto expectApplied = [&](TKelGrid& b, size_t Applied, const std::string& Where) {
    for (size_t k = 0; k < 6; ++k)
      EXPECT_EQ(TextAt(b, static_cast<Integer>(k / 3), static_cast<Integer>(k % 3)), k < Applied ? texts[k] : u"keep")
          << Where << ", entry " << k;
  };
  for (size_t cut = 5; cut < block.size(); ++cut) {
    const auto b = fresh();
    const Bytes part(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
    const size_t whole = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), cut) - starts.begin()) - 1;
    if (cut < 21) EXPECT_NO_THROW(LoadBlock(*b, part, 0, 0)) << "cut at " << cut;
    else EXPECT_THROW(LoadBlock(*b, part, 0, 0), EReadError) << "cut at " << cut;
    expectApplied(*b, cut < 21 ? 0 : whole, "cut at " + std::to_string(cut));
  }
  // Counts and sizes: what raises, and how many entries were applied first.
  struct Case {
    size_t At;
    int32_t Value;
    bool Raises;
    size_t Applied;
  };
  for (const Case& c : {Case{13, 0x7FFFFFFF, true, 6}, Case{17, -5, false, 0}, Case{5, -0x7FFFFFFF, true, 6},
                        Case{13, 1000000, true, 6}, Case{21, 0x7FFFFFF0, true, 0}, Case{21, 3, true, 0},
                        Case{starts[2], 0x7FFFFFF0, true, 2}}) {
    const auto b = fresh();
    Bytes bad = block;
    std::memcpy(bad.data() + c.At, &c.Value, 4);
    const std::string where = std::to_string(c.At) + " = " + std::to_string(c.Value);
    if (c.Raises) EXPECT_THROW(LoadBlock(*b, bad, 0, 0), EReadError) << where;
    else EXPECT_NO_THROW(LoadBlock(*b, bad, 0, 0)) << where;
    expectApplied(*b, c.Applied, where);
  }
  // Two billion rows of no column hold no entry: nothing is applied, at
  // once, and the bytes after the rectangle are not read.
  auto b = fresh();
  Bytes tall = block;
  std::memcpy(tall.data() + 5, "\x00\x00\x00\x80", 4);
  std::memcpy(tall.data() + 17, "\xfb\xff\xff\xff", 4);
  EXPECT_NO_THROW(LoadBlock(*b, tall, 0, 0));
  expectApplied(*b, 0, "rows without a column");
  // The widest rectangle there is: its cell count does not fit in 64 bits.
  b = fresh();
  Bytes widest = block;
  for (size_t at : {5, 9}) std::memcpy(widest.data() + at, "\x00\x00\x00\x80", 4);
  for (size_t at : {13, 17}) std::memcpy(widest.data() + at, "\xff\xff\xff\x7f", 4);
  EXPECT_THROW(LoadBlock(*b, widest, 0, 0), EReadError);
  // A damaged record in the last entry: its framing stays whole, a length
  // inside the record runs past its end. The cell keeps what it had.
  b = fresh();
  Bytes bad = block;
  std::memset(bad.data() + starts[5] + 12, 0x7F, bad.size() - starts[5] - 12);
  EXPECT_THROW(LoadBlock(*b, bad, 0, 0), EReadError);
  expectApplied(*b, 5, "damaged last record");
  // The text-only read takes the whole entries before a cut too.
  b = fresh();
  const Bytes cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(starts[2] + 6));
  TMemoryStream s;
  s.WriteBuffer(cut.data(), static_cast<int64_t>(cut.size()));
  s.SetPosition(0);
  EXPECT_THROW(b->LoadCellsFromStream_OnlyText(&s, 0, 0), EReadError);
  expectApplied(*b, 2, "text only");
}

TEST(CellBlock, OnlyTextKeepsEveryOtherAttribute) {
  TKelGrid a;
  Source(a);
  TKelGrid b;
  b.SetRows(3);
  b.SetCols(3);
  b.Cells(0, 0)->SetBackColor(0x0000FF);
  TMemoryStream s;
  a.SaveCellsToStream(2, 3, 1, 1, &s);
  b.LoadCellsFromStream_OnlyText(&s, 0, 0);
  EXPECT_EQ(TextAt(b, 0, 0), TextAt(a, 2, 3));
  EXPECT_EQ(b.Cells(0, 0)->GetBackColor(), static_cast<TColor>(0x0000FF));
}

TEST(CellBlock, FilesHoldTheStreamByteForByte) {
  QTemporaryDir dir;
  const String name = dir.filePath("block").toStdU16String();
  TKelGrid a;
  Source(a);
  a.SaveCellsToFile(1, 1, 2, 3, name);
  TKelGrid b;
  b.SetRows(3);
  b.SetCols(4);
  b.LoadCellsFromFile(name, 1, 1, false);
  EXPECT_EQ(TextAt(b, 1, 1), TextAt(a, 1, 1));
  EXPECT_EQ(TextAt(b, 2, 3), TextAt(a, 2, 3));
  EXPECT_THROW(b.LoadCellsFromFile(dir.filePath("missing").toStdU16String(), 0, 0, false), EStreamError);
}

TEST(CellBlock, CopyStructureMovesFormatsAndNamesAndMayLeaveTextsBehind) {
  TKelGrid g;
  Source(g);
  g.Cells(1, 1)->SetName(u"Start");
  g.CopyStructure(1, 1, 2, 3, 3, 2, false);
  EXPECT_EQ(g.Cells(4, 4)->GetBackColor(), static_cast<TColor>(0x00FF00));
  EXPECT_EQ(TextAt(g, 3, 2), u"");
  EXPECT_EQ(g.Cells(3, 2)->GetName(), u"Start");
  EXPECT_EQ(g.Cells(1, 1)->GetName(), u"");
  EXPECT_EQ(TextAt(g, 1, 1), String(1, static_cast<char16_t>(u'a' + 4)));  // the source keeps its text
  g.CopyStructure(1, 1, 1, 2, 0, 0, true);
  EXPECT_EQ(TextAt(g, 0, 1), TextAt(g, 1, 2));
  // A rectangle reaching out of the grid: nothing happens.
  const Bytes before = Image(g);
  g.CopyStructure(1, 1, 2, 3, 5, 5, true);
  g.CopyStructure(1, 1, 0, 3, 0, 0, true);
  EXPECT_EQ(Image(g), before);
}

TEST(CellBlock, NoSelectionAndNoFocusCellLeaveAnEmptyFile) {
  QTemporaryDir dir;
  const String name = dir.filePath("selection").toStdU16String();
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(3);
  ASSERT_EQ(g.GetCol(), -1);  // a new grid has no current cell
  g.SaveSelectionToFile(name);
  EXPECT_EQ(QFileInfo(QString::fromStdU16String(name)).size(), 0);
  TKelGrid b;
  b.SetRows(2);
  b.SetCols(2);
  b.Cells(1, 1)->SetText(u"stays");
  b.LoadCellsFromFile(name, 1, 1, false);  // an empty file holds no block
  EXPECT_EQ(TextAt(b, 1, 1), u"stays");
}

// The block a copy places (without its flag byte).
Bytes PlacedBlock() {
  TMemoryStream placed;
  LoadFromClipBoard(&placed, RegisterGridClipboardFormat(u"KelGridFormat"));
  if (placed.GetSize() == 0) return {};
  return Bytes(placed.Memory(), placed.Memory() + placed.GetSize() - 1);
}

// The source's cells copied through the clipboard: the block placed.
Bytes CopiedSource(TKelGrid& g) {
  Source(g);
  TKelGridTestAccess::MultiSelBegin(g) = TRowCol{1, 1};
  TKelGridTestAccess::MultiSelEnd(g) = TRowCol{2, 3};
  g.CopyToClipBoard();
  return PlacedBlock();
}

// The clipboard's block is the block a save writes, byte for byte: the
// header "Cells", the rectangle and every record whole. One tagged
// otherwise is no block.
TEST(CellBlockClipboard, ACopiedBlockIsTheSavedBlock) {
  TKelGrid a;
  const Bytes placed = CopiedSource(a), file = BlockOf(a, 1, 1, 2, 3);
  ASSERT_GT(placed.size(), 21u);
  EXPECT_EQ(placed, file);
  Bytes other = file;
  other[4] = '+';
  TKelGrid b;
  b.SetRows(2);
  b.SetCols(3);
  const Bytes before = Image(b);
  LoadBlock(b, other, 0, 0);
  EXPECT_EQ(Image(b), before);
}

// A copy (here a cut) replaces whatever the clipboard held with its three
// forms, placed together: the text, the CSV and the block followed by its
// flag byte.
TEST(CellBlockClipboard, ACopyReplacesEveryFormTheClipboardHeld) {
  const UINT other = RegisterClipboardFormat(u"Kelbox other form");
  {
    TMemoryStream s;
    s.WriteBuffer("xyz", 3);
    CopyToClipbrd(&s, other);
  }
  ASSERT_TRUE(IsClipboardFormatAvailable(other));
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(2);
  g.Cells(1, 1)->SetText(u"a\"b");
  g.Cells(2, 0)->SetBackColor(0x0000FF);
  TKelGridTestAccess::MultiSelBegin(g) = TRowCol{0, 0};
  TKelGridTestAccess::MultiSelEnd(g) = TRowCol{2, 1};
  g.CutToClipBoard();
  EXPECT_FALSE(IsClipboardFormatAvailable(other));
  EXPECT_EQ(GetClipboardText(), u"\t\r\n\ta\"b\r\n\t\r\n");
  TMemoryStream placed;
  LoadFromClipBoard(&placed, RegisterGridClipboardFormat(u"KelGridFormat"));
  ASSERT_GT(placed.GetSize(), 0);
  EXPECT_EQ(placed.Memory()[placed.GetSize() - 1], 1);
  EXPECT_EQ(PlacedBlock(), BlockOf(g, 0, 0, 3, 2));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
