// The print settings record: byte layout, round trips at each version,
// damaged records, files, and the record inside the grid file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "grid/cellmodel/FontBlock.h"
#include "print/KelPrint.h"
#include "tests/data/StreamBuilder.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::Builder;
using test::Bytes;

class PrintSettings : public ::testing::Test {
 protected:
  void SetUp() override { delete SetPrinter(new TPrinter(tpkNone)); }
  void TearDown() override { delete SetPrinter(nullptr); }
};

Bytes Save(TKelPrint& p) {
  TMemoryStream s;
  p.SaveToStream(&s);
  return Bytes(s.Memory(), s.Memory() + s.GetSize());
}

// The record with the 32-bit field at Offset (from the end when negative)
// set to Value.
Bytes With(Bytes b, std::ptrdiff_t Offset, int32_t Value) {
  const size_t at = Offset < 0 ? b.size() - static_cast<size_t>(-Offset) : static_cast<size_t>(Offset);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(Value) >> (8 * i));
  return b;
}
// Where the paper number, width and height lie, and from the record's end
// (with the document name "doc") the title and footer rows, the spaces to
// break, the page columns and the title and footer columns (then a flag,
// the zoom and two flags).
constexpr std::ptrdiff_t kPaper = 4, kPaperWidth = 8, kPaperHeight = 12, kTitleRows = -51, kFooterRows = -47,
                         kHorzSpace = -27, kVertSpace = -23, kPageColumns = -19, kTitleColumns = -15,
                         kFooterColumns = -11;

void Load(TKelPrint& p, const Bytes& b) {
  TMemoryStream s;
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
  p.LoadFromStream(&s);
}

// Every setting the record holds, away from its default.
void Customise(TKelPrint& p) {
  p.SetPageSize(256);
  p.SetPageWidth(100);
  p.SetPageHeight(150);
  p.GetPageMargins()->SetLeft(5);
  p.GetPageMargins()->SetTop(6);
  p.GetPageMargins()->SetRight(7);
  p.GetPageMargins()->SetBottom(8);
  p.SetOrientation(poLandscape);
  p.GetReportTitle()->SetText(u"Report\nsecond line");
  p.GetReportTitle()->SetAlign(taRightJustify);
  p.GetReportTitle()->SetColor(0x123456);
  p.GetPageHeader()->SetLeftText(u"left");
  p.GetPageHeader()->SetMiddleText(u"第&P页");
  p.GetPageHeader()->SetRightText(u"right");
  p.GetPageHeader()->GetDetailFont()->SetName(u"Courier");
  p.GetPageFooter()->SetMiddleText(u"&P / &N");
  p.GetFooter()->SetLeftText(u"footer");
  p.GetSummary()->SetRightText(u"summary");
  p.SetTitleRows(2);
  p.SetFooterRows(1);
  p.SetHorzAutoCenter(false);
  p.SetVertAutoCenter(true);
  p.SetColorPrinter(false);
  p.SetDocumentName(u"doc");
  p.SetShowProgress(false);
  p.SetModalPreview(false);
  p.SetDisablePrint(true);
  p.SetHorzSpaceToBreak(11);
  p.SetVertSpaceToBreak(12);
  p.SetPageColumns(2);
  p.SetTitleColumns(1);
  p.SetFooterColumns(3);
  p.SetDirectToPrinter(true);
  p.SetPrintZoom(80);
  p.SetPrintGridLine(false);
  p.SetAutoFillPageFooter(true);
}

TEST_F(PrintSettings, TheRecordIsLaidOutFieldByField) {
  TKelPrint p(nullptr);
  Customise(p);
  // The record as the layout gives it, built by hand.
  auto section = [](Builder& b, TSectionParams* s) {
    b.i32(s->GetColor());
    TMemoryStream font;
    SaveFontToStream(s->GetFont(), &font);
    b.raw(font.Memory(), font.GetSize());
  };
  Builder b;
  b.tag("PrnD").i32(256).i32(100).i32(150).i32(5).i32(6).i32(7).i32(8).u8(1);
  section(b, p.GetReportTitle());
  b.u8(taRightJustify).text(u"Report\nsecond line");
  section(b, p.GetPageHeader());
  b.u8(taCenter).text(u"").text(u"left").text(u"第&P页").text(u"right");
  TMemoryStream detail;
  SaveFontToStream(p.GetPageHeader()->GetDetailFont(), &detail);
  b.raw(detail.Memory(), detail.GetSize());
  section(b, p.GetPageFooter());
  b.text(u"").text(u"&P / &N").text(u"");
  section(b, p.GetFooter());
  b.text(u"footer").text(u"").text(u"");
  section(b, p.GetSummary());
  b.text(u"").text(u"").text(u"summary");
  b.i32(2).i32(1).u8(0).u8(1).u8(0).text(u"doc").u8(0).u8(0).u8(1);
  b.i32(11).i32(12).i32(2).i32(1).i32(3).u8(1).i32(80).u8(0).u8(1);
  EXPECT_EQ(Save(p), b.b);
}

TEST_F(PrintSettings, RoundTripsAtEachVersion) {
  TKelPrint a(nullptr);
  Customise(a);
  const Bytes saved = Save(a);
  TKelPrint b(nullptr);
  b.SetVersion(15);
  Load(b, saved);
  EXPECT_EQ(Save(b), saved);
  EXPECT_TRUE(b.GetDirectToPrinter());
  EXPECT_EQ(b.GetPrintZoom(), 80);
  EXPECT_EQ(b.GetPageHeader()->GetMiddleText(), u"第&P页");

  // Settings of a version before 14 never print directly.
  TKelPrint old(nullptr);
  old.SetVersion(13);
  Load(old, saved);
  EXPECT_FALSE(old.GetDirectToPrinter());
  EXPECT_EQ(old.GetSummary()->GetRightText(), u"summary");
}

// A settings file read by a component that no grid stream told a version:
// it reads the record as its own writer wrote it.
TEST_F(PrintSettings, AFreshComponentReadsTheFileAnotherSaved) {
  QTemporaryDir dir;
  const String name = QDir(dir.path()).filePath("report.prn").toStdU16String();
  TKelPrint a(nullptr);
  Customise(a);
  a.SaveToFile(name);
  TKelPrint fresh(nullptr);
  fresh.LoadFromFile(name);
  EXPECT_EQ(fresh.GetReportTitle()->GetText(), u"Report\nsecond line");
  EXPECT_EQ(fresh.GetPageHeader()->GetMiddleText(), u"第&P页");
  EXPECT_EQ(fresh.GetSummary()->GetRightText(), u"summary");
  EXPECT_TRUE(fresh.GetDirectToPrinter());
  EXPECT_EQ(Save(fresh), Save(a));
}

TEST_F(PrintSettings, AWrongMagicChangesNothing) {
  TKelPrint a(nullptr);
  Customise(a);
  for (const char* magic : {"prnD", "PRND", "PrnX"}) {
    Bytes b = Save(a);
    std::copy(magic, magic + 4, b.begin());
    TKelPrint p(nullptr);
    const Bytes before = Save(p);
    TMemoryStream s;
    s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    s.SetPosition(0);
    p.LoadFromStream(&s);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(Save(p), before) << magic;
  }
}

TEST_F(PrintSettings, DamagedRecordsRaiseAndChangeNothing) {
  TKelPrint a(nullptr);
  Customise(a);
  const Bytes good = Save(a);
  TKelPrint p(nullptr);
  p.SetVersion(15);
  const Bytes before = Save(p);
  // Every truncation.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_THROW(Load(p, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))), EReadError) << n;
    ASSERT_EQ(Save(p), before) << n;
  }
  // A text that claims more than is there, an orientation, an alignment
  // and a flag no setting can take.
  Bytes huge = good;
  // The document name's block ("doc": 4 + 6 bytes) is followed by 30
  // bytes of flags and numbers.
  const size_t docName = good.size() - 30 - 10;
  huge[docName + 3] = 0x7F;
  Bytes orientation = good;
  orientation[32] = 2;
  Bytes align = good;
  TMemoryStream titleSection;
  SaveFontToStream(a.GetReportTitle()->GetFont(), &titleSection);
  align[33 + 4 + static_cast<size_t>(titleSection.GetSize())] = 3;
  Bytes flag = good;
  flag[good.size() - 1] = 2;
  for (const Bytes& bad : {huge, orientation, align, flag}) {
    EXPECT_THROW(Load(p, bad), EReadError);
    EXPECT_EQ(Save(p), before);
  }
  // A zoom of nothing is a setting the component takes, so it loads.
  Bytes zoom = good;
  std::fill(zoom.end() - 6, zoom.end() - 2, uint8_t{0});
  TKelPrint z(nullptr);
  Load(z, zoom);
  EXPECT_EQ(z.GetPrintZoom(), 0);
  EXPECT_EQ(Save(z), zoom);
  // The offsets hold what Customise set there.
  for (const auto& [offset, value] :
       {std::pair{kTitleRows, 2}, std::pair{kFooterRows, 1}, std::pair{kHorzSpace, 11}, std::pair{kVertSpace, 12},
        std::pair{kTitleColumns, 1}, std::pair{kFooterColumns, 3}})
    ASSERT_EQ(With(good, offset, value), good) << offset;
  // A paper number no printer gives, a paper size below nothing or beyond
  // ten metres, more page columns than a sheet can hold, fewer than no
  // repeated rows or columns.
  for (const auto& [at, value] :
       {std::pair{kPaper, -1}, std::pair{kPaper, 70000}, std::pair{kPaperWidth, -50}, std::pair{kPaperHeight, 20000},
        std::pair{kPageColumns, 101}, std::pair{kTitleRows, -1}, std::pair{kFooterRows, -3},
        std::pair{kTitleColumns, -1}, std::pair{kFooterColumns, INT32_MIN}}) {
    EXPECT_THROW(Load(p, With(good, at, value)), EReadError) << at << " " << value;
    EXPECT_EQ(Save(p), before);
  }
  // A negative space to break, which the component stores, reads back.
  const Bytes negative = With(With(good, kHorzSpace, -200), kVertSpace, -1);
  Load(p, negative);
  EXPECT_EQ(p.GetHorzSpaceToBreak(), -200);
  EXPECT_EQ(p.GetVertSpaceToBreak(), -1);
  EXPECT_EQ(Save(p), negative);
}

TEST_F(PrintSettings, ADriversPaperAndNoPageColumnsLoadAsThePrinterWouldPrintThem) {
  TKelPrint a(nullptr);
  Customise(a);
  const Bytes good = Save(a);
  TKelPrint p(nullptr);
  p.SetVersion(15);
  // A paper number beyond those the settings name prints on the printer's
  // own paper; fewer than one page column prints one.
  Load(p, With(With(good, kPaper, 9999), kPageColumns, 0));
  EXPECT_EQ(p.GetPageSize(), 0);
  EXPECT_EQ(p.GetPageColumns(), 1);
  // The rest as stored, and saved again in range.
  EXPECT_EQ(p.GetPageWidth(), 100);
  EXPECT_EQ(p.GetTitleColumns(), 1);
  TKelPrint q(nullptr);
  q.SetVersion(15);
  Load(q, Save(p));
  EXPECT_EQ(Save(q), Save(p));
}

TEST_F(PrintSettings, FilesAreReplacedWhole) {
  QTemporaryDir dir;
  const String name = QDir(dir.path()).filePath("report.prn").toStdU16String();
  TKelPrint a(nullptr);
  Customise(a);
  a.SaveToFile(name);
  ::chmod(QFile::encodeName(QString::fromStdU16String(name)).constData(), 0600);
  a.GetFooter()->SetLeftText(u"second save");
  a.SaveToFile(name);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(QString::fromStdU16String(name)).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TKelPrint b(nullptr);
  b.SetVersion(15);
  b.LoadFromFile(name);
  EXPECT_EQ(b.GetFooter()->GetLeftText(), u"second save");
  // A missing file loads nothing.
  TKelPrint c(nullptr);
  const Bytes before = Save(c);
  c.LoadFromFile(name + u".missing");
  EXPECT_EQ(Save(c), before);
}

// ---- inside the grid file

Bytes GridImage(TCustomKelGrid& g) {
  TMemoryStream s;
  g.SaveToStream(&s, false, true);
  return Bytes(s.Memory(), s.Memory() + s.GetSize());
}

void LoadGrid(TCustomKelGrid& g, const Bytes& b) {
  TMemoryStream s;
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
  g.LoadFromStream(&s);
}

TEST_F(PrintSettings, TheGridFileCarriesTheLinkedComponentsSettings) {
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  TKelPrint a(nullptr);
  a.SetKelGrid(&g);
  Customise(a);
  const Bytes file = GridImage(g);

  TKelGrid h;
  TKelPrint b(nullptr);
  b.SetKelGrid(&h);
  LoadGrid(h, file);
  EXPECT_EQ(Save(b), Save(a));
  EXPECT_EQ(h.GetPrintZoom(), 80);
  // Byte for byte through a grid without a print component.
  TKelGrid bare;
  LoadGrid(bare, file);
  EXPECT_EQ(GridImage(bare), file);
}

TEST_F(PrintSettings, ADamagedRecordInAGridFileLeavesBothAsTheyWere) {
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  TKelPrint a(nullptr);
  a.SetKelGrid(&g);
  Customise(a);
  Bytes file = GridImage(g);
  file[file.size() - 1] = 7;  // the record's last flag
  TKelGrid h;
  h.SetRows(4);
  TKelPrint b(nullptr);
  b.SetKelGrid(&h);
  const Bytes settings = Save(b);
  EXPECT_THROW(LoadGrid(h, file), EReadError);
  EXPECT_EQ(h.GetRows(), 4);
  EXPECT_EQ(Save(b), settings);
}

// A version-8 grid file whose band texts are single-byte: re-saved by a
// grid without a print component, it reads back with the same texts.
TEST_F(PrintSettings, AnOlderRecordIsWrittenAtTheCurrentVersion) {
  auto ansiSection = [](Builder& b) { b.i32(0xFFFFFF).ansi("Arial").i32(8).u8(1).i32(0).u8(0).u8(0).u8(0).u8(0); };
  Builder r;
  r.tag("PrnD").i32(9).i32(210).i32(297).i32(15).i32(15).i32(15).i32(15).u8(0);
  ansiSection(r);
  r.u8(taCenter).ansi("Title");
  ansiSection(r);
  r.u8(taCenter).ansi("").ansi("").ansi("\xB5\xDA&P\xD2\xB3").ansi("");  // 第&P页 in GBK
  r.ansi("Arial").i32(8).u8(1).i32(0).u8(0).u8(0).u8(0).u8(0);
  for (int band = 0; band < 3; ++band) {
    ansiSection(r);
    r.ansi("").ansi("").ansi("");
  }
  r.i32(0).i32(0).u8(1).u8(0).u8(1).text(u"").u8(1).u8(1).u8(0);
  r.i32(200).i32(200).i32(1).i32(0).i32(0).u8(0).i32(100).u8(1).u8(0);

  Builder rows;
  const Builder block = test::BlockStart(8, 1, 1, rows.b, 0);
  Builder file;
  file.bytes(test::Stream(8, block, nullptr));
  file.i32(0).i32(static_cast<int32_t>(r.b.size())).bytes(r.b);

  TKelGrid bare;
  LoadGrid(bare, file.b);
  const Bytes resaved = GridImage(bare);
  TKelGrid g;
  TKelPrint p(nullptr);
  p.SetKelGrid(&g);
  LoadGrid(g, resaved);
  EXPECT_EQ(p.GetPageHeader()->GetMiddleText(), u"第&P页");
  EXPECT_EQ(p.GetReportTitle()->GetText(), u"Title");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
