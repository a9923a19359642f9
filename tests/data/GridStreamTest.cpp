// The grid stream: what a save writes, what a load makes of it, old
// versions built byte by byte, and damaged input.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "content/gif/GIFImage.h"
#include "engines/zlib/ZlibStreams.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/printing/PageUnits.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "tests/data/GridImage.h"
#include "tests/data/StreamBuilder.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using test::BlockStart;
using test::Builder;
using test::Bytes;
using test::Stream;

void Load(TCustomKelGrid& g, const Bytes& b) {
  TMemoryStream s;
  s.WriteBuffer(b.data(), b.size());
  s.SetPosition(0);
  g.LoadFromStream(&s);
}

// A text-only cell record as the cell model writes it.
Bytes TextCellRecord(TCustomKelGrid& g, Integer Row, Integer Col, const String& Text) {
  TKelGrid tmp;
  tmp.SetRows(std::max(Row + 1, 1));
  tmp.SetCols(std::max(Col + 1, 1));
  tmp.Cells(Row, Col)->SetText(Text);
  TMemoryStream s;
  tmp.Cells(Row, Col)->SaveToStream(&s);
  (void)g;
  return Bytes(s.Memory(), s.Memory() + s.GetSize());
}

Bytes Compress(const Bytes& plain, const char* trailer) {
  TMemoryStream s;
  s.WriteValue<int32_t>(static_cast<int32_t>(plain.size()));
  {
    TCompressionStream z(TCompressionLevel::clMax, &s);
    z.WriteBuffer(plain.data(), plain.size());
  }
  if (trailer) s.WriteBuffer(trailer, 7);
  return Bytes(s.Memory(), s.Memory() + s.GetSize());
}

// A sheet that uses a good part of what the stream carries.
void Fill(TKelGrid& g) {
  g.SetRows(12);
  g.SetCols(5);
  g.Cells(0, 0)->SetText(u"标题");
  g.Cells(1, 1)->SetText(u"12.5");
  g.Cells(1, 1)->SetBackColor(0x00FF00);
  g.Cells(2, 2)->GetFont()->SetName(u"Arial");
  g.Cells(2, 2)->GetFont()->SetSize(14);
  g.Cells(3, 3)->SetName(u"Total");
  g.Cells(4, 0)->SetReadOnly(true);
  g.MergeCells(5, 1, 6, 3);
  g.SetRowHeight(7, 40);
  g.SetRowVisible(8, false);
  g.SetColVisible(4, false);
  g.SetColWidth(1, 120);
  g.SetTitleRows(1);
  g.SetFooterRows(1);
  g.SetFixRowCount(1);
  g.SetLeftMargin(11);
  g.SetBackColor(0x123456);
  g.SetCurrencySymbol(u"¥");
  g.SetOptions(TKelGridOptions::FromBits(0x0F0F0F0F));
  g.SetCtl3D(false);
  TBitmap bmp;
  bmp.SetSize(3, 2);
  g.GetBackGround()->SetGraphic(&bmp);
  g.Cells(9, 1)->GetGraphic()->SetGraphic(&bmp);
}

TEST(GridStream, SaveLoadSaveIsByteIdentical) {
  TKelGrid a;
  Fill(a);
  for (bool compress : {false, true}) {
    const Bytes first = test::Image(a, compress);
    TKelGrid b;
    Load(b, first);
    EXPECT_EQ(test::Image(b, compress), first) << "compress " << compress;
    EXPECT_EQ(b.GetRows(), 12);
    EXPECT_EQ(b.Cells(0, 0)->GetText(), u"标题");
    EXPECT_EQ(b.Cells(2, 2)->GetFont()->GetSize(), 14);
    EXPECT_EQ(b.GetRowHeight(7), 40);
    EXPECT_FALSE(b.GetRowVisible(8));
    EXPECT_FALSE(b.GetColVisible(4));
    EXPECT_EQ(b.GetColWidth(1), 120);
    EXPECT_EQ(b.GetBackColor(), static_cast<TColor>(0x123456));
    EXPECT_EQ(b.GetOptions().Bits(), 0x0F0F0F0Fu);
    EXPECT_FALSE(b.GetCtl3D());
    ASSERT_NE(b.GetBackGround()->GetGraphic(), nullptr);
    EXPECT_EQ(b.GetBackGround()->GetGraphic()->GetWidth(), 3);
  }
}

// A GIF as other writers make them: a table of two colours (red, green) and
// a 4 x 2 frame coded with 3-bit indexes, 0 1 2 3 / 5 4 1 0, so that most of
// its pixels name colours past the table (drawn black).
const Bytes GifWithIndexesPastItsTable = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00,
                                          0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                                          0x02, 0x00, 0x00, 0x03, 0x06, 0x08, 0x21, 0x53, 0x14, 0x20, 0x01, 0x00, 0x3B};

// A cell holding such a picture shows it, but the grid does not save: the
// picture's pixels name colours its table lacks, and the GIF writer refuses
// them rather than invent them. A file saved before stays as it was.
TEST(GridStream, AGifWhosePixelsNameColoursPastItsTableIsNotSaved) {
  TGIFImage gif;
  {
    TMemoryStream s;
    s.WriteBuffer(GifWithIndexesPastItsTable.data(), GifWithIndexesPastItsTable.size());
    s.SetPosition(0);
    gif.LoadFromStream(&s);
  }
  QTemporaryDir dir;
  const String name = QDir(dir.path()).filePath("g.kel").toStdU16String();
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(3);
  g.SaveToFile(name);
  const QByteArray before = [&] {
    QFile f(QString::fromStdU16String(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  g.Cells(1, 1)->GetGraphic()->SetGraphic(&gif);
  for (const Boolean compress : {false, true}) {
    TMemoryStream s;
    try {
      g.SaveToStream(&s, compress, true);
      ADD_FAILURE() << "saved";
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), u"Color not in color table");
    }
  }
  EXPECT_THROW(g.SaveToFile(name), GIFException);
  QFile f(QString::fromStdU16String(name));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// A cell picture whose GIF carries a block of a label the GIF reader does
// not know (such files were written back as read before) cannot be read:
// the sheet loads without that picture and keeps everything else.
TEST(GridStream, ACellGifWithABlockOfAnUnknownLabelLoadsWithoutThatPicture) {
  const auto gifWithComment = [](TGIFImage& gif, const char* Comment) {
    {
      TMemoryStream s;
      s.WriteBuffer(GifWithIndexesPastItsTable.data(), GifWithIndexesPastItsTable.size());
      s.SetPosition(0);
      gif.LoadFromStream(&s);
    }
    TGIFSubImage* frame = gif.GetImages()->Images(0);
    // Only colours the table holds, so that the GIF can be written.
    for (int64_t i = 0; i < frame->GetDataSize(); ++i) frame->GetData()[i] = static_cast<Byte>(i % 2);
    auto* note = new TGIFCommentExtension(frame);
    frame->GetExtensions()->Add(note);
    note->Text().push_back(Comment);
  };
  TGIFImage marked, plain;
  gifWithComment(marked, "zqzq");
  gifWithComment(plain, "okok");
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(3);
  g.Cells(0, 0)->SetText(u"kept");
  g.Cells(1, 1)->GetGraphic()->SetGraphic(&marked);
  g.Cells(2, 2)->GetGraphic()->SetGraphic(&plain);
  TMemoryStream s;
  g.SaveToStream(&s, false, true);
  Bytes file(s.Memory(), s.Memory() + s.GetSize());
  const Bytes comment = {'!', 0xFE, 4, 'z', 'q', 'z', 'q', 0};
  auto at = std::search(file.begin(), file.end(), comment.begin(), comment.end());
  ASSERT_NE(at, file.end());
  at[1] = 0x99;

  TKelGrid b;
  Load(b, file);
  EXPECT_EQ(b.GetRows(), 3);
  EXPECT_EQ(b.Cells(0, 0)->GetText(), u"kept");
  const TPicture* lost = b.Cells(1, 1)->GraphicIfAny();
  EXPECT_TRUE(lost == nullptr || lost->GetGraphic() == nullptr);
  ASSERT_NE(b.Cells(2, 2)->GraphicIfAny(), nullptr);
  EXPECT_NE(dynamic_cast<TGIFImage*>(b.Cells(2, 2)->GetGraphic()->GetGraphic()), nullptr);
}

// A cell whose format matches a blank cell's in every attribute (its column
// set up so) still carries its text through a save, plain and compressed.
TEST(GridStream, ATextCellOfABlankFormattedColumnKeepsItsText) {
  for (const Boolean compress : {false, true}) {
    TKelGrid g;
    g.SetRows(5);
    g.SetCols(3);
    TKelColumn* c = g.Columns(1);
    c->SetGraphicTMargin(4);
    c->SetGraphicBMargin(4);
    c->SetBackColor(g.GetColor());
    g.Cells(2, 1)->SetText(u"kept through the save");
    TMemoryStream s;
    g.SaveToStream(&s, compress, true);
    s.SetPosition(0);
    TKelGrid back;
    back.LoadFromStream(&s);
    EXPECT_EQ(back.Cells(2, 1)->GetText(), u"kept through the save") << (compress ? "compressed" : "plain");
  }
}

TEST(GridStream, ARichCellWhosePlainTextStartsWithEqualsLoadsAsNoFormula) {
  TKelGrid a;
  a.SetRows(4);
  a.SetCols(3);
  a.Cells(1, 1)->SetCellType(ctRichEdit);
  a.Cells(1, 1)->SetRichText(u"=A1 in bold");
  a.Cells(0, 0)->SetText(u"5");
  a.Cells(2, 1)->SetText(u"=A1*2");
  TKelGrid b;
  b.Cells(3, 2)->SetText(u"=9");  // the formulas b had before go with its old sheet
  Load(b, test::Image(a, true));
  EXPECT_EQ(b.Cells(1, 1)->GetCellType(), ctRichEdit);
  EXPECT_EQ(b.Cells(1, 1)->GetText(), a.Cells(1, 1)->GetText());
  const std::vector<TCellInfo*> formulas = b.FormulaCells();
  ASSERT_EQ(formulas.size(), 1u);
  EXPECT_EQ(formulas[0], b.Cells(2, 1));
  // and a loaded formula follows its inputs
  b.Cells(0, 0)->SetText(u"7");
  EXPECT_EQ(VarToStr(b.Cells(2, 1)->GetFormulaValue()), u"14");
}

// A record stores an absent formula value as 0: the loaded cell holds the
// integer 0 the saved one had, and a real value comes back as it was.
TEST(GridStream, FormulaValuesComeBackAsTheyWere) {
  TKelGrid a;
  a.SetRows(2);
  a.SetCols(3);
  a.Cells(0, 0)->SetText(u"2.5");
  a.Cells(0, 1)->SetText(u"=A1*2");
  a.Cells(0, 2)->SetText(u"=A1-A1");
  a.Cells(1, 0)->SetBackColor(clYellow);
  TKelGrid b;
  Load(b, test::Image(a, true));
  for (Integer c = 0; c < 3; ++c) {
    const Variant was = a.Cells(0, c)->GetFormulaValue(), now = b.Cells(0, c)->GetFormulaValue();
    EXPECT_EQ(now.Type(), was.Type()) << c;
    EXPECT_EQ(VarToStr(now), VarToStr(was)) << c;
  }
  EXPECT_EQ(b.Cells(1, 0)->GetFormulaValue().Type(), varInteger);
  EXPECT_EQ(VarToStr(b.Cells(0, 1)->GetFormulaValue()), u"5");
}

TEST(GridStream, FramingOfPlainAndCompressedStreams) {
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  const Bytes plain = test::Image(g, false);
  int32_t version, n;
  std::memcpy(&version, plain.data(), 4);
  EXPECT_EQ(version, 15);
  EXPECT_EQ(std::string(plain.begin() + 4, plain.begin() + 8), "KGRD");
  std::memcpy(&n, plain.data() + 8, 4);
  // A sheet without changed cells: header, block, trailer and nothing else.
  EXPECT_EQ(plain.size(), 12u + n + 7u);
  EXPECT_EQ(std::string(plain.end() - 7, plain.end()), "Decrypt");

  const Bytes packed = test::Image(g, true);
  int32_t u;
  std::memcpy(&u, packed.data(), 4);
  EXPECT_EQ(static_cast<size_t>(u), plain.size() - 7);
  EXPECT_EQ(std::string(packed.end() - 7, packed.end()), "Encrypt");

  // A cell of text alone is a chunk of index, size and its record, which
  // ends after the text: the rest is what a new cell of its column holds.
  g.Cells(1, 0)->SetText(u"x");
  const Bytes withCell = test::Image(g, false);
  Builder rec;
  rec.tag("Cell").text(u"x");
  Builder chunk;
  chunk.i32(2).i32(static_cast<int32_t>(rec.b.size())).bytes(rec.b);
  ASSERT_EQ(withCell.size(), plain.size() + chunk.b.size());
  EXPECT_TRUE(std::equal(chunk.b.begin(), chunk.b.end(), withCell.end() - 7 - chunk.b.size()));
}

TEST(GridStream, WorksFromTheStreamsPositionAndLeavesTheRestAlone) {
  TKelGrid a;
  Fill(a);
  TMemoryStream s;
  s.WriteBuffer("prefix", 6);
  a.SaveToStream(&s, true, true);
  const int64_t end = s.GetPosition();
  s.WriteBuffer("suffix", 6);
  s.SetPosition(6);
  TKelGrid b;
  b.LoadFromStream(&s);
  EXPECT_EQ(s.GetPosition(), end);
  EXPECT_EQ(b.Cells(0, 0)->GetText(), u"标题");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 6), "prefix");
}

// The image is read a window at a time: a sheet of several megabytes whose
// chunks straddle the windows, with one cell larger than a window, comes
// back whole from a compressed and from a plain stream, each embedded
// between other bytes; a cut anywhere past the first window still raises
// with the grid unchanged.
TEST(GridStream, ImagesLargerThanTheReadWindowLoadWhole) {
  TKelGrid a;
  a.SetRows(3000);
  a.SetCols(3);
  for (Integer r = 0; r < 3000; ++r)
    for (Integer c = 0; c < 3; ++c) a.Cells(r, c)->SetText(u"r" + IntToStr(r) + u"c" + IntToStr(c) + String(100, u'.'));
  a.Cells(1500, 1)->SetText(String(700000, u'w'));  // 1.4 MB of text
  a.Cells(2999, 2)->SetBackColor(0x00FF00);
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    const Bytes image = test::Image(a, compress);
    ASSERT_GT(image.size(), compress ? 1000u : (2u << 20));
    TMemoryStream s;
    s.WriteBuffer("before", 6);
    s.WriteBuffer(image.data(), image.size());
    s.WriteBuffer("after", 5);
    s.SetPosition(6);
    TKelGrid b;
    b.LoadFromStream(&s);
    EXPECT_EQ(s.GetPosition(), 6 + static_cast<int64_t>(image.size()));
    EXPECT_EQ(test::Image(b, compress), image);
    EXPECT_EQ(b.Cells(1500, 1)->GetText().size(), 700000u);
    EXPECT_EQ(b.Cells(2999, 2)->GetBackColor(), static_cast<TColor>(0x00FF00));

    TKelGrid probe;
    Fill(probe);
    const Bytes before = test::Image(probe, false);
    for (size_t n : {image.size() / 3, image.size() / 2, image.size() - 8, image.size() - 1})
      EXPECT_ANY_THROW(Load(probe, Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
    EXPECT_EQ(test::Image(probe, false), before);
  }
}

// A sheet this large has its cells' memory provided by helper threads
// while it loads; what it loads and what a failed load leaves are the same,
// and the memory goes back with the grid.
TEST(GridStream, ALargeSheetLoadsWholeAndItsMemoryGoesBackWithTheGrid) {
  TKelGrid a;
  a.SetCols(10);
  a.SetRows(10000);
  for (Integer r = 0; r < 10000; ++r)
    for (Integer c = 0; c < 10; ++c) a.Cells(r, c)->SetText(u"cell " + IntToStr(r * 10 + c) + String(160, u'.'));
  a.Cells(9999, 9)->SetBackColor(clYellow);
  ASSERT_GT(test::Image(a, false).size(), size_t{32} << 20);
  const Bytes image = test::Image(a, true);
  const size_t before = SmallBlockUsage().ChunkBytes;
  {
    TKelGrid b;
    Load(b, image);
    EXPECT_EQ(test::Image(b, true), image);
    EXPECT_EQ(b.Cells(9999, 9)->GetBackColor(), clYellow);
    EXPECT_ANY_THROW(Load(b, Bytes(image.begin(), image.end() - 20)));
    EXPECT_EQ(b.Cells(5000, 3)->GetText(), u"cell 50003" + String(160, u'.'));
    // At least the cell objects came from the pools (their records are
    // shared, so that is most of what the cells take).
    EXPECT_GT(SmallBlockUsage().ChunkBytes, before + size_t{100000} * sizeof(TCellInfo));
  }
  EXPECT_LE(SmallBlockUsage().ChunkBytes, before);
}

// The plain stream with a chunk of an empty text-only record before each
// cell's own: every cell then has an object when its record comes, so every
// record goes through the setters.
Bytes ThroughSetters(const Bytes& plain) {
  int32_t n;
  std::memcpy(&n, plain.data() + 8, 4);
  Builder slow;
  slow.raw(plain.data(), 12 + static_cast<size_t>(n));
  size_t at = 12 + static_cast<size_t>(n);
  int cells = 0;
  while (at + 7 < plain.size()) {
    int32_t index, size;
    std::memcpy(&index, plain.data() + at, 4);
    std::memcpy(&size, plain.data() + at + 4, 4);
    if (size >= 4 && std::memcmp(plain.data() + at + 8, "Cel", 3) == 0) {
      slow.i32(index).i32(8).tag("Cel_").i32(0);
      ++cells;
    }
    slow.raw(plain.data() + at, 8 + static_cast<size_t>(size));
    at += 8 + static_cast<size_t>(size);
  }
  slow.raw("Decrypt", 7);
  EXPECT_GT(cells, 10);
  return slow.b;
}

// A load stores new plain cells straight into them, or copies the format of
// an earlier new cell of the column whose record differs in the text alone;
// a cell that already has an object takes its record through the setters.
// Both must leave the sheet the same.
TEST(GridStream, NewCellsLoadAsTheSettersLeaveThem) {
  TKelGrid a;
  Fill(a);
  a.Cells(0, 1)->SetText(u"=A1");
  a.Cells(3, 1)->SetRightLine(false);
  a.Cells(9, 2)->SetTopFrame(true);
  a.Cells(9, 2)->SetTopFrameWidth(3);
  a.Cells(10, 3)->SetWordWrap(true);
  a.Cells(10, 3)->SetAutoHeight(true);
  a.Cells(10, 4)->SetHint(u"hint");
  for (Integer r = 0; r < 12; r += 3) a.Cells(r, 4)->SetText(u"t" + IntToStr(r));
  const Bytes plain = test::Image(a, false);
  TKelGrid quick, setters;
  Load(quick, plain);
  Load(setters, ThroughSetters(plain));
  EXPECT_EQ(test::Image(quick, false), test::Image(setters, false));
}

// Columns whose records repeat with other texts: formats that alternate,
// fonts, and records whose applying depends on their text or reaches past
// the cell (side texts, numbers with decimals, check boxes, combo items,
// the 3-D look, formulas), and texts short and long, or starting with "="
// without being formulas.
TEST(GridStream, RepeatedRecordsLoadAsTheSettersLeaveThem) {
  TKelGrid a;
  a.SetRows(30);
  a.SetCols(9);
  a.Columns(6)->GetItems()->SetText(u"one\ntwo");
  for (Integer r = 0; r < 30; ++r) {
    const String n = IntToStr(r * 37 % 101);
    a.Cells(r, 0)->SetText(u"t" + n);
    a.Cells(r, 1)->SetText(n);
    a.Cells(r, 1)->SetBackColor(r % 2 ? clYellow : clRed);
    a.Cells(r, 2)->SetText(n + u".5");
    if (r % 3 == 0) a.Cells(r, 2)->GetFont()->SetStyle(TFontStyles{fsBold});
    a.Cells(r, 3)->SetValueType(vtFloat);
    a.Cells(r, 3)->SetDigits(2);
    a.Cells(r, 3)->SetText(n + u".125");
    a.Cells(r, 4)->SetText(n);
    if (r % 4 == 1) a.Cells(r, 4)->SetLeftText(u"L");
    a.Cells(r, 5)->SetCellType(ctCheckBox);
    a.Cells(r, 5)->SetText(n);
    a.Cells(r, 6)->SetCellType(ctCombo);
    a.Cells(r, 6)->SetText(r % 2 ? u"one" : u"two");
    if (r % 5 == 2) a.Cells(r, 7)->SetCtl3D(true);
    a.Cells(r, 7)->SetText(r % 7 ? n : u"=A1");
    const String texts[] = {n, String(64, u'a'), String(65, u'b') + n, String(300, u'c') + n, u"==" + n, u"="};
    a.Cells(r, 8)->SetText(texts[r % 6]);
  }
  const Bytes plain = test::Image(a, false);
  TKelGrid quick, setters;
  Load(quick, plain);
  Load(setters, ThroughSetters(plain));
  EXPECT_EQ(test::Image(quick, false), test::Image(setters, false));
  for (Integer r = 0; r < 30; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(quick.Cells(r, 1)->GetBackColor(), r % 2 ? clYellow : clRed);
    EXPECT_EQ(quick.Cells(r, 2)->GetFont()->GetStyle().Contains(fsBold), r % 3 == 0);
    EXPECT_EQ(quick.Cells(r, 3)->GetText(), setters.Cells(r, 3)->GetText());
    EXPECT_EQ(quick.Cells(r, 6)->GetItemIndex(), setters.Cells(r, 6)->GetItemIndex());
    EXPECT_EQ(quick.Cells(r, 8)->GetText(), a.Cells(r, 8)->GetText());
  }
  EXPECT_EQ(quick.FormulaCells().size(), setters.FormulaCells().size());
}

// Each column title keeps the font it was saved with: reading the grid's
// own font (which comes later in the stream) and taking the loaded sheet
// over must not hand the grid's font to the titles.
TEST(GridStream, ColumnTitleFontsComeBackAsSaved) {
  TKelGrid a;
  a.SetRows(3);
  a.SetCols(3);
  a.GetFont()->SetName(u"Serif");
  a.GetFont()->SetSize(9);
  TFont* title = a.Columns(1)->GetTitle()->GetFont();
  title->SetName(u"Monospace");
  title->SetSize(15);
  title->SetStyle(TFontStyles{fsBold, fsItalic});
  title->SetColor(0x0000C0);
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    TKelGrid b;
    b.GetFont()->SetSize(11);  // the loading grid's font differs from both
    Load(b, test::Image(a, compress));
    const TFont* back = b.Columns(1)->GetTitle()->GetFont();
    EXPECT_EQ(back->GetName(), u"Monospace");
    EXPECT_EQ(back->GetSize(), 15);
    EXPECT_EQ(back->GetStyle(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(back->GetColor(), static_cast<TColor>(0x0000C0));
    EXPECT_EQ(b.Columns(0)->GetTitle()->GetFont()->GetName(), u"Serif") << "a title that followed the grid's font";
    EXPECT_EQ(b.GetFont()->GetSize(), 9);
    EXPECT_EQ(test::Image(b, compress), test::Image(a, compress));
    // Afterwards a change of the grid's font reaches the titles again.
    b.GetFont()->SetSize(20);
    EXPECT_EQ(b.Columns(1)->GetTitle()->GetFont()->GetSize(), 20);
  }
}

// A double underline comes back from each font the file holds (the grid's,
// a column title's, a cell's), and it costs no byte: the file of the same
// sheet underlined once differs only where an underline byte says 2 for 1.
TEST(GridStream, DoubleUnderlinesComeBackFromEveryFontWithoutMovingAByte) {
  const auto sheet = [](TKelGrid& g, TFontStyles Underline) {
    g.SetRows(3);
    g.SetCols(3);
    g.GetFont()->SetStyle(Underline);
    g.Columns(1)->GetTitle()->GetFont()->SetStyle(Underline + TFontStyles{fsBold});
    g.Cells(1, 1)->SetText(u"twice");
    g.Cells(1, 1)->GetFont()->SetStyle(Underline + TFontStyles{fsItalic});
    g.Cells(2, 2)->SetText(u"once");
    g.Cells(2, 2)->GetFont()->SetStyle({fsUnderline});
  };
  TKelGrid twice, once;
  sheet(twice, {fsUnderline, fsDoubleUnderline});
  sheet(once, {fsUnderline});
  const TFontStyles two{fsUnderline, fsDoubleUnderline};
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    TKelGrid b;
    Load(b, test::Image(twice, compress));
    EXPECT_EQ(b.GetFont()->GetStyle(), two);
    EXPECT_EQ(b.Columns(1)->GetTitle()->GetFont()->GetStyle(), two + TFontStyles{fsBold});
    EXPECT_EQ(b.Cells(1, 1)->GetFont()->GetStyle(), two + TFontStyles{fsItalic});
    EXPECT_EQ(b.Cells(2, 2)->GetFont()->GetStyle(), TFontStyles{fsUnderline});
    EXPECT_EQ(test::Image(b, compress), test::Image(twice, compress));
  }
  const Bytes a = test::Image(twice), b = test::Image(once);
  ASSERT_EQ(a.size(), b.size());
  int moved = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      EXPECT_EQ(int(a[i]) * 10 + b[i], 21) << "at " << i;
      ++moved;
    }
  EXPECT_GE(moved, 3);  // the grid's font, the title's and the cell's at least
}

// Old versions, byte by byte from the layouts.
TEST(GridStream, VersionOneHasNoGridBlock) {
  TKelGrid g;
  Builder f;
  f.i32(1).tag("KGRD").i32(2).i32(3);
  for (int r = 0; r < 2; ++r) f.i32(r == 1 ? 30 : 18).i32(0).i32(18).u8(1).u8(0).u8(0).u8(0);
  for (int c = 0; c < 3; ++c) f.i32(c == 2 ? 90 : 64).i32(0).i32(64).u8(c != 1).u8(0).u8(0).u8(0);
  // A version-1 text is single-byte.
  // The rest of the record holds only empty texts, which read the same.
  const Bytes blank = TextCellRecord(g, 0, 0, u"");
  Builder cell;
  cell.tag("Cel_").ansi("ab").raw(blank.data() + 8, blank.size() - 8);
  f.i32(4).i32(static_cast<int32_t>(cell.b.size())).bytes(cell.b);
  for (bool packed : {false, true}) {
    Load(g, packed ? Compress(f.b, nullptr) : f.b);
    EXPECT_EQ(g.GetRows(), 2);
    EXPECT_EQ(g.GetCols(), 3);
    EXPECT_EQ(g.GetRowHeight(1), 30);
    EXPECT_EQ(g.GetColWidth(2), 90);
    EXPECT_FALSE(g.GetColVisible(1));
    EXPECT_EQ(g.Cells(1, 1)->GetText(), u"ab");
  }
  // The hidden column keeps its stored width for when it is shown again
  // (and, as a hidden column, takes no room: the structure checks hold).
  g.SetColVisible(1, true);
  EXPECT_EQ(g.GetColWidth(1), 64);
}

TEST(GridStream, OlderVersionsLoadWithTheirRowLayouts) {
  struct Case {
    int32_t Version;
    int32_t Payload;  // 0: version 4's rows without index or tag
  };
  for (Case c : {Case{4, 0}, Case{5, 16}, Case{8, 36}, Case{12, 56}, Case{14, 56}, Case{15, 64}}) {
    Builder rows;
    if (c.Payload == 0) {
      rows.i32(18).i32(0).i32(18).u8(1).u8(0).u8(0).u8(0);
      rows.i32(33).i32(0).i32(33).u8(1).u8(0).u8(0).u8(0);
    } else {
      uint8_t payload[64] = {};
      int32_t h = 33;
      std::memcpy(payload, &h, 4);
      std::memcpy(payload + 8, &h, 4);
      payload[12] = 1;
      double phy = 99.0;  // a stored physical height (ignored below 15)
      std::memcpy(payload + 40, &phy, 8);
      rows.i32(1).tag("RowD").raw(payload, c.Payload);
      rows.i32(7).tag("RowD").raw(payload, c.Payload);  // outside the sheet: skipped
    }
    const Builder block = BlockStart(c.Version, 2, 2, rows.b, 0);
    for (bool packed : {false, true})
      for (bool trailer : {false, true}) {
        // A plain stream of this version ends with its trailer; a
        // compressed one's image is whole without it.
        if (c.Version == 15 && !trailer && !packed) continue;
        TKelGrid g;
        const Bytes plain = Stream(c.Version, block, trailer && !packed ? "Decrypt" : nullptr);
        Load(g, packed ? Compress(plain, trailer ? "Encrypt" : nullptr) : plain);
        SCOPED_TRACE(testing::Message() << "version " << c.Version << " packed " << packed << " trailer " << trailer);
        EXPECT_EQ(g.GetRows(), 2);
        EXPECT_EQ(g.GetRowHeight(1), 33);
        EXPECT_EQ(g.GetLeftMargin(), 5);
        EXPECT_EQ(g.GetBottomMargin(), 8);
        if (c.Version == 12) {
          EXPECT_DOUBLE_EQ(g.GetPhyRowHeight(1), 33.0);
        }
        // Options newer than the stream's version are switched on.
        EXPECT_EQ(g.GetOptions().Contains(kgoAutoNextRowCol), c.Version < 13);
        EXPECT_EQ(g.GetOptions().Contains(kgoAutoSelectRow), c.Version < 10);
      }
  }
}

// ---- damaged input

void ExpectRejectedUnchanged(const Bytes& Input, const char* What) {
  TKelGrid g;
  Fill(g);
  const Bytes before = test::Image(g, false);
  EXPECT_ANY_THROW(Load(g, Input)) << What;
  EXPECT_EQ(test::Image(g, false), before) << What;
}

TEST(GridStreamDamage, EveryTruncationButTheWholeTrailerRaisesAndKeepsTheGrid) {
  TKelGrid a;
  a.SetRows(3);
  a.SetCols(2);
  a.Cells(1, 1)->SetText(u"abc");
  TKelGrid probe;
  Fill(probe);
  const Bytes before = test::Image(probe, false);
  for (bool packed : {true, false}) {
    const Bytes full = test::Image(a, packed);
    for (size_t n = 0; n < full.size(); ++n) {
      Bytes cut(full.begin(), full.begin() + n);
      if (packed && n == full.size() - 7) {
        // Its trailer alone is gone: the compressed image is whole and
        // loads, as a stream older than the trailer does.
        TKelGrid whole;
        Load(whole, cut);
        EXPECT_EQ(whole.Cells(1, 1)->GetText(), u"abc");
        continue;
      }
      EXPECT_ANY_THROW(Load(probe, cut)) << "packed " << packed << " cut at " << n;
    }
  }
  EXPECT_EQ(test::Image(probe, false), before);
}

TEST(GridStreamDamage, FlippedBitsInACompressedBodyNeverLoadAsOtherData) {
  TKelGrid a;
  Fill(a);
  const Bytes good = test::Image(a, true);
  const Bytes plain = test::Image(a, false);
  int wrong = 0;
  for (size_t i = 4; i + 7 < good.size(); i += 3) {
    Bytes bad = good;
    bad[i] ^= static_cast<uint8_t>(1u << (i % 8));
    TKelGrid g;
    try {
      Load(g, bad);
    } catch (const Exception&) {
      continue;
    }
    if (test::Image(g, false) != plain) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(GridStreamDamage, WrongTagHugeSizesAndBadLengthsRaise) {
  TKelGrid a;
  Fill(a);
  Bytes tag = test::Image(a, false);
  tag[4] = 'X';
  ExpectRejectedUnchanged(tag, "wrong tag");

  // A compressed image announcing 1 GiB from a few bytes.
  Bytes huge = test::Image(a, true);
  const int32_t lie = 1 << 30;
  std::memcpy(huge.data(), &lie, 4);
  ExpectRejectedUnchanged(huge, "huge decompressed size");

  // A sheet of 4 million by 100 positions claimed by a tiny block.
  Builder sheet;
  sheet.i32(4000000).i32(100);
  ExpectRejectedUnchanged(Stream(15, sheet, "Decrypt"), "too many positions");

  // A grid block length past the end; a negative chunk size.
  Builder f;
  f.i32(15).tag("KGRD").i32(1000).i32(1);
  ExpectRejectedUnchanged(f.b, "block length past the end");
  Bytes chunk = test::Image(a, false);
  chunk.resize(chunk.size() - 7);
  Builder neg;
  neg.i32(0).i32(-5).tag("Decr").raw("ypt", 3);
  chunk.insert(chunk.end(), neg.b.begin(), neg.b.end());
  ExpectRejectedUnchanged(chunk, "negative chunk size");
}

// A chunk behind the sheet's own, plain and compressed: one that fits (to
// the image's last byte) is read, and every header that does not is
// refused by its framing check, naming the chunk's size, with the grid
// kept.
TEST(GridStreamDamage, ChunkHeadersThatDoNotFitAreRefused) {
  TKelGrid a;
  a.SetRows(3);
  a.SetCols(2);
  a.Cells(1, 1)->SetText(u"abc");
  Bytes body = test::Image(a, false);
  body.resize(body.size() - 7);
  struct TCase {
    const char* What;
    int32_t Size;     // claimed
    int32_t Present;  // bytes that follow the header
    bool Fits;
  };
  const TCase cases[] = {
      {"a chunk to the last byte", 6, 6, true},
      {"an empty chunk", 0, 0, true},
      {"a negative size", -1, 6, false},
      {"one byte past the end", 7, 6, false},
      {"a size near the 32-bit limit", INT32_MAX, 6, false},
  };
  for (const TCase& k : cases)
    for (const bool packed : {false, true}) {
      SCOPED_TRACE(std::string(k.What) + (packed ? ", compressed" : ", plain"));
      Builder tail;
      tail.i32(77).i32(k.Size).raw("zzzzzzzz", static_cast<size_t>(k.Present));
      Bytes image = body;
      image.insert(image.end(), tail.b.begin(), tail.b.end());
      if (packed) {
        image = test::Packed(image);
      } else {
        const Bytes trailer = {'D', 'e', 'c', 'r', 'y', 'p', 't'};
        image.insert(image.end(), trailer.begin(), trailer.end());
      }
      TKelGrid g;
      Fill(g);
      const Bytes before = test::Image(g, false);
      if (k.Fits) {
        EXPECT_NO_THROW(Load(g, image));
        EXPECT_EQ(g.Cells(1, 1)->GetText(), u"abc");
        continue;
      }
      try {
        Load(g, image);
        ADD_FAILURE() << "loaded";
      } catch (const Exception& e) {
        const std::string m = StringToUtf8(e.Message());
        // A plain image's trailer is read as the chunk's data, so a size
        // past the end may also be a trailer cut short; either way the
        // framing refuses it.
        EXPECT_TRUE(m.find("chunk's size") != std::string::npos || m.find("trailer") != std::string::npos) << m;
      }
      EXPECT_EQ(test::Image(g, false), before);
    }
}

// A compressed image of several megabytes is inflated ahead of the reader
// and its checksum summed beside zlib: damage anywhere in it (its checksum
// among it) or a length that does not match it still raises with the grid
// unchanged, and a wrong header is reported once the body has been inflated
// to its end.
TEST(GridStreamDamage, LargeCompressedImagesRaiseOnDamage) {
  TKelGrid a;
  a.SetRows(4000);
  a.SetCols(3);
  for (Integer r = 0; r < 4000; ++r)
    for (Integer c = 0; c < 3; ++c)
      a.Cells(r, c)->SetText(IntToStr(r * 7919 % 100003) + u"/" + IntToStr(c) + String(140, u'.'));
  Bytes plain = test::Image(a, false);
  plain.resize(plain.size() - 7);
  ASSERT_GT(plain.size(), 3u << 20);
  const Bytes good = Compress(plain, "Encrypt");
  {
    TKelGrid b;
    Load(b, good);
    EXPECT_EQ(test::Image(b, true), test::Packed(plain));
  }
  auto announce = [&](int32_t Delta) {
    Bytes b = good;
    const int32_t n = static_cast<int32_t>(plain.size()) + Delta;
    std::memcpy(b.data(), &n, 4);
    return b;
  };
  auto flip = [&](size_t At) {
    Bytes b = good;
    b[At] ^= 0x10;
    return b;
  };
  Bytes wrongTag = plain;
  wrongTag[4] = 'X';
  const struct {
    const char* What;
    Bytes Input;
  } cases[] = {
      {"a flipped byte near the end", flip(good.size() - 100)},
      {"a flipped byte in the middle", flip(good.size() / 2)},
      {"a flipped byte in the checksum", flip(good.size() - 7 - 1)},
      {"a longer announced length", announce(1000)},
      {"a shorter announced length", announce(-1000)},
      {"a wrong tag", Compress(wrongTag, "Encrypt")},
  };
  for (const auto& c : cases) ExpectRejectedUnchanged(c.Input, c.What);
}

TEST(GridStreamDamage, DecompressionFinishChecksTheEnd) {
  Bytes data(1000, 'a');
  const Bytes packed = Compress(data, nullptr);
  // Without its last bytes (the checksum) all 1000 bytes still come out;
  // only finishing finds the end missing. A complete image finishes, and
  // one that holds more than was read does not.
  for (size_t cut : {2u, 0u}) {
    TMemoryStream s;
    s.WriteBuffer(packed.data() + 4, packed.size() - 4 - cut);
    s.SetPosition(0);
    TDecompressionStream z(&s);
    Bytes out(cut ? 1000 : 999);
    z.ReadBuffer(out.data(), out.size());
    EXPECT_THROW(z.Finish(), EDecompressionError) << cut;
  }
  TMemoryStream s;
  s.WriteBuffer(packed.data() + 4, packed.size() - 4);
  s.SetPosition(0);
  TDecompressionStream z(&s);
  Bytes out(1000);
  z.ReadBuffer(out.data(), out.size());
  EXPECT_NO_THROW(z.Finish());
}

// A sheet of 200,000 positions reports its progress a bounded number of
// times, moving forward and ending at the last position or byte.
TEST(GridStream, ProgressIsReportedAtABoundedRateAndReachesTheEnd) {
  struct Call {
    Integer Count, Pos;
  };
  auto check = [](const std::vector<Call>& calls, const char* what) {
    ASSERT_FALSE(calls.empty()) << what;
    EXPECT_LE(calls.size(), 200u) << what;
    for (size_t i = 1; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].Count, calls[0].Count) << what;
      EXPECT_GT(calls[i].Pos, calls[i - 1].Pos) << what << " call " << i;
    }
    EXPECT_GE(calls.front().Pos, 0) << what;
    EXPECT_EQ(calls.back().Pos, calls.back().Count) << what;
  };
  for (Integer changed : {0, 1, 1000}) {
    TKelGrid a;
    a.SetRows(4000);
    a.SetCols(10);
    for (Integer i = 0; i < changed; ++i) a.Cells(i * 4 % 4000, i % 10)->SetText(u"x");
    std::vector<Call> saves, loads;
    a.SetOnSaveProgress([&](TObject*, Integer Count, Integer Pos) { saves.push_back({Count, Pos}); });
    const Bytes file = test::Image(a, true);
    SCOPED_TRACE(changed);
    check(saves, "save");
    EXPECT_EQ(saves.back().Count, 40000 - 1);
    TKelGrid b;
    b.SetOnLoadProgress([&](TObject*, Integer Count, Integer Pos) { loads.push_back({Count, Pos}); });
    Load(b, file);
    check(loads, "load");
    // Without the data only title and footer rows are visited; the end is
    // still reached.
    saves.clear();
    TMemoryStream structure;
    a.SaveToStream(&structure, true, false);
    check(saves, "save without data");
  }
}
// A combo cell without a list of its own shows its column's list; a load
// sets its stored item index as any setting of the index does, which gives
// the cell its own copy of that list first. The text stays what was stored.
TEST(GridStream, ALoadedComboCellKeepsItsTextAndGetsACopyOfItsColumnsList) {
  TKelGrid a;
  a.SetRows(3);
  a.SetCols(2);
  a.Columns(1)->GetItems()->SetText(u"one\ntwo");
  a.Cells(0, 1)->SetCellType(ctCombo);
  a.Cells(0, 1)->SetText(u"two");
  const Bytes plain = test::Image(a, false);
  TKelGrid b;
  Load(b, plain);
  ASSERT_NE(b.Cells(0, 1)->ItemsIfAny(), nullptr);
  EXPECT_EQ(b.Cells(0, 1)->ItemsIfAny()->GetText(), a.Columns(1)->GetItems()->GetText());
  EXPECT_EQ(b.Cells(0, 1)->GetText(), u"two");
  EXPECT_EQ(b.Cells(0, 1)->GetItemIndex(), 1);
}

// A cell's last formula value is stored as the number its text reads as,
// whatever kind of value it is: integers (the common case, stored without
// going through their text) round as their text does.
TEST(GridStream, AFormulaValueIsStoredAsTheNumberItsTextReadsAs) {
  const Variant values[] = {Variant(0),
                            Variant(-7),
                            Variant(int16_t{300}),
                            Variant((int64_t{1} << 53) + 1),
                            Variant(std::numeric_limits<int64_t>::min()),
                            Variant(std::numeric_limits<int64_t>::max()),
                            Variant(2.5),
                            Variant(String(u"12.75")),
                            Variant(String(u"no number")),
                            Variant(true),
                            Variant(),
                            Variant::Null()};
  TKelGrid g;
  g.SetCols(1);
  g.SetRows(static_cast<Integer>(std::size(values)));
  for (Integer r = 0; r < g.GetRows(); ++r) {
    g.Cells(r, 0)->SetText(u"x");
    g.Cells(r, 0)->SetFormulaValue(values[r]);
  }
  TMemoryStream file;
  g.SaveToStream(&file, false, true);
  file.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&file);
  for (Integer r = 0; r < g.GetRows(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(back.Cells(r, 0)->GetFormulaValue().AsDouble(), StrToFloatDef(VarToStr(values[r]), 0.0));
  }
}

// A sheet measured in millimetres keeps its millimetres on a screen of
// another resolution: the pixels follow them, not the writer's pixels.
TEST(GridStream, AMillimetreSheetKeepsItsSizesOnAnotherScreen) {
  struct TResolution {
    ~TResolution() { SetScreenPixelsPerInch(0, 0); }
  } restore;
  SetScreenPixelsPerInch(96, 96);
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(3);
  g.SetGridType(gtInvoice);
  g.SetUnitType(utMillimeter);
  g.Columns(1)->SetPhyWidth(30.0);
  g.SetColVisible(2, false);
  g.SetPhyLeftMargin(20.0);
  g.SetPhyTopMargin(10.0);
  g.SetPhyRowHeight(1, 12.0);
  TMemoryStream file;
  g.SaveToStream(&file, false, true);

  SetScreenPixelsPerInch(192, 144);
  file.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&file);
  EXPECT_DOUBLE_EQ(back.Columns(1)->GetPhyWidth(), 30.0);
  EXPECT_EQ(back.Columns(1)->GetWidth(), XmmToPixel(30.0));
  EXPECT_NE(back.Columns(1)->GetWidth(), g.Columns(1)->GetWidth());
  EXPECT_EQ(back.Columns(2)->GetWidth(), 0) << "a hidden column stays hidden";
  EXPECT_EQ(back.GetLeftMargin(), XmmToPixel(20.0));
  EXPECT_EQ(back.GetTopMargin(), YmmToPixel(10.0));
  EXPECT_DOUBLE_EQ(back.GetPhyLeftMargin(), 20.0);
  EXPECT_EQ(back.GetRowHeight(1), YmmToPixel(12.0));
  EXPECT_DOUBLE_EQ(back.GetPhyRowHeight(1), 12.0);
  EXPECT_EQ(back.GetRowsH(2) - back.GetRowsH(0), back.GetRowHeight(1) + back.GetRowHeight(2));
  EXPECT_EQ(back.GetColsW(2) - back.GetColsW(0), back.Columns(1)->GetWidth() + back.Columns(2)->GetWidth())
      << "the running widths follow the new pixels";
}

// Positions without a cell are written for the text handler's sake: the
// file keeps the text the handler gave them.
TEST(GridStream, APositionWithoutACellKeepsItsHandlersText) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(2);
  g.Cells(0, 0)->SetText(u"own");
  g.SetOnGetText([](TObject*, Integer r, Integer c, WideString& t) {
    if (r > 0) t = u"given " + IntToStr(r) + u"," + IntToStr(c);
  });
  TMemoryStream file;
  g.SaveToStream(&file, false, true);
  file.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&file);
  EXPECT_EQ(back.GetCellText(0, 0), u"own");
  EXPECT_EQ(back.GetCellText(1, 0), u"given 1,0");
  EXPECT_EQ(back.GetCellText(2, 1), u"given 2,1");
}

// A cell whose only change is its text angle or its trailing-zero trim is
// still a changed cell: the file keeps it.
TEST(GridStream, ACellChangedOnlyInAngleOrZeroTrimIsKept) {
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  g.Cells(0, 1)->SetFontAngle(90);
  g.Cells(1, 0)->SetTrimZero(true);
  TMemoryStream file;
  g.SaveToStream(&file, false, true);
  file.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&file);
  EXPECT_EQ(back.Cells(0, 1)->GetFontAngle(), 90);
  EXPECT_TRUE(back.Cells(1, 0)->GetTrimZero());
  EXPECT_FALSE(back.Cells(0, 0)->GetTrimZero());
}

// Files of version 11 and before kept column widths in pixels only: in a
// millimetre sheet their physical widths are those pixels in millimetres.
TEST(GridStream, AnOldMillimetreSheetMeasuresItsColumnsFromTheirPixels) {
  TKelGrid g;
  g.SetRows(1);
  g.SetCols(2);
  g.SetGridType(gtInvoice);
  g.SetUnitType(utMillimeter);
  g.Columns(1)->SetPhyWidth(30.0);
  g.SetColVisible(0, false);
  // No rows: their records are those of the current version.
  g.SetRows(0);
  ASSERT_EQ(g.Columns(0)->GetWidth(), 0);
  TMemoryStream file;
  g.SaveToStream(&file, false, true);
  Bytes bytes(file.Memory(), file.Memory() + file.GetSize());
  const int32_t version = 11;
  std::memcpy(bytes.data(), &version, 4);
  TKelGrid back;
  Load(back, bytes);
  ASSERT_EQ(back.GetUnitType(), utMillimeter);
  EXPECT_EQ(back.Columns(1)->GetWidth(), g.Columns(1)->GetWidth());
  EXPECT_NEAR(back.Columns(1)->GetPhyWidth(), PixelToXmm(g.Columns(1)->GetWidth()), 1e-9);
  EXPECT_EQ(back.Columns(0)->GetWidth(), 0);
  EXPECT_NEAR(back.Columns(0)->GetPhyWidth(), 0.0, 1e-9);
}

// Rows whose records keep no usable physical heights (version 12 to 14) or
// that have the default height measure their physical heights from their
// pixels in the sheet's unit, whatever unit the loading grid had.
TEST(GridStream, RowsWithoutStoredPhysicalHeightsMeasureThemInTheSheetsUnit) {
  TKelGrid mm;
  mm.SetRows(3);
  mm.SetCols(1);
  mm.SetGridType(gtInvoice);
  mm.SetUnitType(utMillimeter);
  mm.SetRowHeight(0, 40);
  mm.SetRowVisible(1, false);
  TMemoryStream file;
  mm.SaveToStream(&file, false, true);
  // The same file as version 12 wrote it: 56-byte row records.
  const uint8_t* p = static_cast<const uint8_t*>(file.Memory());
  int32_t blockSize = 0;
  std::memcpy(&blockSize, p + 8, 4);
  Builder block;
  block.raw(p + 12, 8);
  size_t at = 20;
  for (int r = 0; r < 3; ++r, at += 72) {
    ASSERT_EQ(std::memcmp(p + at + 4, "RowD", 4), 0);
    block.raw(p + at, 8 + 56);
  }
  block.raw(p + at, 12 + static_cast<size_t>(blockSize) - at);
  Builder old;
  old.i32(12).tag("KGRD").i32(static_cast<int32_t>(block.b.size())).bytes(block.b);
  old.raw(p + 12 + blockSize, static_cast<size_t>(file.GetSize()) - 12 - blockSize);

  TKelGrid back;
  back.SetUnitType(utInch);
  Load(back, old.b);
  ASSERT_EQ(back.GetUnitType(), utMillimeter);
  EXPECT_EQ(back.GetRowHeight(0), 40);
  EXPECT_NEAR(back.GetPhyRowHeight(0), PixelToYmm(40), 1e-9);
  back.SetRowVisible(1, true);
  EXPECT_EQ(back.GetRowHeight(1), mm.GetRowHeight(2)) << "a hidden row comes back at its own height";

  // A file in pixels into a grid in millimetres: rows of the default height
  // have their pixels as physical heights.
  TKelGrid px;
  px.SetRows(2);
  px.SetCols(1);
  TMemoryStream pixels;
  px.SaveToStream(&pixels, false, true);
  pixels.SetPosition(0);
  TKelGrid into;
  into.SetUnitType(utMillimeter);
  into.LoadFromStream(&pixels);
  ASSERT_EQ(into.GetUnitType(), utPixel);
  EXPECT_DOUBLE_EQ(into.GetPhyRowHeight(1), into.GetRowHeight(1));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
