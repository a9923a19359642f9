// The metafile picture: recorded through its canvas, drawn, shared between
// copies, and read and written as enhanced and placeable Windows metafiles,
// with the stored sizes checked before anything is taken from them.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "content/metafile/MetafileEn.h"
#include "platform/controls/Clipboard.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Streams.h"
#include "platform/windows/Paint.h"
#include "tests/content/PlaceableWmf.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// At 96 pixels an inch this width is 120 * 2540 / 96 = 3175 hundredths of a millimetre, with
// nothing lost to rounding, which is why the size checks can ask for equality.
constexpr int W = 120, H = 80;

// The same calls go either to a recording canvas or to a bitmap's canvas, so both results can be
// compared pixel by pixel. The clear brush leaves the background visible inside the dashed
// rectangle, and the brush is set back to solid before the ellipse, which has to be filled.
void Scene(TCanvas* c) {
  c->GetBrush()->SetColor(RGB(250, 240, 200));
  c->FillRect(TRect{0, 0, W, H});
  c->GetPen()->SetColor(RGB(200, 0, 0));
  c->GetPen()->SetStyle(psDash);
  c->GetBrush()->SetStyle(bsClear);
  c->Rectangle(TRect{4, 4, 60, 40});
  c->GetPen()->SetStyle(psSolid);
  c->GetBrush()->SetColor(RGB(0, 120, 0));
  c->GetBrush()->SetStyle(bsSolid);
  c->Ellipse(TRect{70, 10, 110, 50});
  c->MoveTo(0, 79);
  c->LineTo(119, 45);
}

// A metafile of W x H pixels holding the scene.
std::unique_ptr<TMetafileEn> Recorded() {
  auto mf = std::make_unique<TMetafileEn>();
  // The size comes before the canvas is made, since a recording into a metafile without a size
  // takes the screen's size instead.
  mf->SetWidth(W);
  mf->SetHeight(H);
  {
    // The canvas lives in a block of its own so that it is destroyed, and the recording finished,
    // before the metafile is handed to the caller.
    TMetafileCanvasEn canvas(mf.get(), nullptr, u"Kelbox", u"Scene");
    Scene(&canvas);
  }
  return mf;
}

// Plays the graphic into the rectangle r of a white bitmap of w x h pixels. The white fill gives a
// known colour to pixels the picture leaves alone. What is returned is a deep copy, because the
// image behind the canvas goes away with the local bitmap.
QImage Drawn(TGraphic* g, const TRect& r, int w = W, int h = H) {
  TBitmap bmp;
  bmp.SetSize(w, h);
  bmp.GetCanvas()->GetBrush()->SetColor(RGB(255, 255, 255));
  bmp.GetCanvas()->FillRect(TRect{0, 0, w, h});
  bmp.GetCanvas()->StretchDraw(r, g);
  QImage* img = GetDCImage(bmp.GetCanvas()->GetHandle());
  return img->copy();
}

// Gives the reference picture: the scene drawn straight on a bitmap, with no metafile in between.
// Scene fills the whole area first, so no white fill is needed here.
QImage Direct() {
  TBitmap bmp;
  bmp.SetSize(W, H);
  Scene(bmp.GetCanvas());
  return GetDCImage(bmp.GetCanvas()->GetHandle())->copy();
}

// Counts pixels whose red, green or blue differ; the mask drops the top byte, so alpha has no say.
// The loops follow the size of a, so b must be at least as large.
int Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++n;
  return n;
}

TEST(MetafileEn, CanvasRecordsWhatTheCanvasWouldDrawAndSizesFollowTheFrame) {
  auto mf = Recorded();
  ASSERT_TRUE(mf->HandleAllocated());
  EXPECT_EQ(mf->GetWidth(), W);
  EXPECT_EQ(mf->GetHeight(), H);
  EXPECT_EQ(mf->GetMMWidth(), MulDiv(W, 2540, 96));
  EXPECT_EQ(mf->GetAuthor(), u"Kelbox");
  EXPECT_EQ(mf->GetDesc(), u"Scene");
  // Not one pixel may differ: playing the recording at its own size has to equal drawing directly.
  EXPECT_EQ(Differing(Drawn(mf.get(), TRect{0, 0, W, H}), Direct()), 0);
}

TEST(MetafileEn, ANewMetafileHasAnImageAndRecordsAtTheScreensSize) {
  TMetafileEn mf;
  // an image without a metafile yet is no empty graphic
  EXPECT_FALSE(mf.GetEmpty());
  EXPECT_FALSE(mf.HandleAllocated());
  // without a size or a reference device the screen gives both
  HDC screen = GetDC(nullptr);
  // The expected size is read from the same screen the recording falls back on, so the test holds
  // at whatever resolution it runs.
  const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  {
    TMetafileCanvasEn canvas(&mf, nullptr);
    // One short line near the corner is enough. The sizes checked below are the screen's, not
    // those of the few pixels drawn, so the frame must not shrink to its content.
    canvas.LineTo(5, 5);
  }
  ASSERT_TRUE(mf.HandleAllocated());
  EXPECT_EQ(mf.GetMMWidth(), MulDiv(width, 2540, ScreenLogPixels()));
  EXPECT_EQ(mf.GetMMHeight(), MulDiv(height, 2540, ScreenLogPixels()));
  EXPECT_EQ(mf.GetWidth(), width);
  EXPECT_EQ(mf.GetHeight(), height);
}

TEST(MetafileEn, EnhancedStreamRoundTripKeepsTheBytes) {
  auto mf = Recorded();
  TMemoryStream s;
  mf->SaveToStream(&s);
  // Writing leaves the stream at its end, so it has to be rewound before it can be read.
  s.SetPosition(0);
  TMetafileEn back;
  back.LoadFromStream(&s);
  EXPECT_TRUE(back.GetEnhanced());
  EXPECT_EQ(back.GetMMWidth(), mf->GetMMWidth());
  TMemoryStream again;
  back.SaveToStream(&again);
  // The sizes must agree before the bytes are compared, or memcmp would read past the shorter
  // buffer; hence the assertion that stops the test.
  ASSERT_EQ(again.GetSize(), s.GetSize());
  EXPECT_EQ(std::memcmp(again.Memory(), s.Memory(), static_cast<size_t>(s.GetSize())), 0);
  EXPECT_EQ(Differing(Drawn(&back, TRect{0, 0, W, H}), Direct()), 0);
}

// Clearing the enhanced flag is what makes SaveToStream write the placeable form. After the header
// fields are checked in place, the file is read back and drawn. The drawing may differ in 120 * 80
// / 100 = 96 of its 9600 pixels.
TEST(MetafileEn, PlaceableWindowsMetafileRoundTripDrawsTheSamePicture) {
  auto mf = Recorded();
  mf->SetEnhanced(false);
  TMemoryStream s;
  mf->SaveToStream(&s);
  const auto* b = static_cast<const uint8_t*>(s.Memory());
  // The key is copied out rather than read through a cast pointer, which avoids any question of
  // alignment. The comparison expects the low byte first: D7 CD C6 9A.
  uint32_t key;
  std::memcpy(&key, b, 4);
  EXPECT_EQ(key, 0x9AC6CDD7u);
  EXPECT_EQ(b[14] | (b[15] << 8), 96);  // units per inch written for an enhanced source
  EXPECT_EQ(b[10] | (b[11] << 8), W);   // box right
  s.SetPosition(0);
  TMetafileEn back;
  back.LoadFromStream(&s);
  EXPECT_FALSE(back.GetEnhanced());
  EXPECT_EQ(back.GetInch(), 96);
  EXPECT_EQ(back.GetWidth(), W);
  EXPECT_EQ(back.GetHeight(), H);
  // Fills and lines land where they did; the 16-bit format loses nothing here.
  EXPECT_LE(Differing(Drawn(&back, TRect{0, 0, W, H}), Direct()), W * H / 100);
}

TEST(MetafileEn, PlaceableUnitsPerInchZeroReadsAs96ButIsKept) {
  auto mf = Recorded();
  mf->SetEnhanced(false);
  TMemoryStream s;
  mf->SaveToStream(&s);
  auto* b = static_cast<uint8_t*>(s.Memory());
  // The units per inch are wiped in the saved bytes themselves, as the writer puts 96 there for
  // this picture.
  b[14] = b[15] = 0;
  uint16_t sum = 0;
  // The checksum is the exclusive or of the ten 16-bit words before it, bytes 0 to 19. It must be
  // worked out again after the change above, because a header with a wrong checksum is refused.
  for (int i = 0; i < 10; ++i) sum ^= static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  b[20] = static_cast<uint8_t>(sum);
  b[21] = static_cast<uint8_t>(sum >> 8);
  s.SetPosition(0);
  TMetafileEn back;
  back.LoadFromStream(&s);
  // The getter shows the stored 0, while the size is computed as if it were 96: 120 units still
  // give 3175 hundredths of a millimetre. Writing the picture again then puts 96 in the header,
  // not the 0.
  EXPECT_EQ(back.GetInch(), 0);
  EXPECT_EQ(back.GetMMWidth(), MulDiv(W, 2540, 96));
  TMemoryStream out;
  back.SaveToStream(&out);
  const auto* o = static_cast<const uint8_t*>(out.Memory());
  EXPECT_EQ(o[14] | (o[15] << 8), 96);
}

// A placeable metafile of 400 x 100 units at 96 an inch (400 x 100 pixels)
// whose ten letters are spaced 30 units apart: the picture is recorded at
// its own pixels, so each letter lands 30 pixels after the one before, and
// an enhanced copy keeps the picture's size.
TEST(MetafileEn, PlaceableMetafileOfFewUnitsAnInchKeepsItsTextSpacingAndSize) {
  // The five words given with the font record below hold its height to weight; these 8 zero bytes
  // and the 32-byte face name, padded with zeros, complete the description.
  QByteArray font(8, '\0');
  font += QByteArray("DejaVu Sans").leftJustified(32, '\0');
  // Ten letters fill an even number of bytes, so the spacing values that follow begin on a word
  // boundary without padding. The explicit length 2 keeps the zero byte, which a plain string
  // literal would end at.
  QByteArray letters("IIIIIIIIII");
  for (int i = 0; i < 10; ++i) letters += QByteArray("\x1E\0", 2);  // 30 units each
  // The order matters: the window is set up before anything uses its units, and the font is
  // created before record 0x012D selects it as object 0. Parameters stand last one first, so {100,
  // 400} is a height of 100 and a width of 400.
  const QByteArray bytes = PlaceableWmf()
                               .Rec(0x020B, {0, 0})
                               .Rec(0x020C, {100, 400})
                               .Rec(0x02FB, {-20, 0, 0, 0, 400}, font)  // 20 units high
                               .Rec(0x012D, {0})
                               .Rec(0x012E, {TA_BASELINE})
                               .Rec(0x0A32, {60, 20, 10, 0}, letters)  // y, x, count, options
                               .Bytes(400, 100, 96);
  TMemoryStream s;
  s.WriteBuffer(bytes.constData(), bytes.size());
  s.SetPosition(0);
  TMetafileEn mf;
  mf.LoadFromStream(&s);
  ASSERT_EQ(mf.GetWidth(), 400);
  ASSERT_EQ(mf.GetHeight(), 100);
  // Drawn at 400 x 100, one unit is one pixel, so distances measured in the image are the spacings
  // in the file.
  const QImage img = Drawn(&mf, TRect{0, 0, 400, 100}, 400, 100);
  std::vector<int> starts;  // where each run of inked columns starts
  bool inked = false;
  for (int x = 0; x < img.width(); ++x) {
    bool any = false;
    // A column counts as inked once one of its pixels is darker than middle grey, which leaves out
    // faint smoothed edges. The inner loop stops at the first such pixel.
    for (int y = 0; y < img.height() && !any; ++y) any = qGray(img.pixel(x, y)) < 128;
    // A start is noted just where an inked column follows a blank one. Inked columns 22, 23, 24,
    // 52 and 53, for example, would give the starts 22 and 52.
    if (any && !inked) starts.push_back(x);
    inked = any;
  }
  ASSERT_EQ(starts.size(), 10u);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 30, 1) << "letter " << i;

  // From here the same picture goes out as an enhanced metafile and comes back, and must still
  // measure 400 x 100.
  mf.SetEnhanced(true);
  TMemoryStream enhanced;
  mf.SaveToStream(&enhanced);
  enhanced.SetPosition(0);
  TMetafileEn back;
  back.LoadFromStream(&enhanced);
  EXPECT_TRUE(back.GetEnhanced());
  EXPECT_EQ(back.GetWidth(), 400);
  EXPECT_EQ(back.GetHeight(), 100);
}

// Every box a placeable header can hold keeps its size through a write
// and a read, those wider or taller than the 16-bit reach from 0 too.
TEST(MetafileEn, PlaceableBoxKeepsItsSizeThroughWriteAndRead) {
  // The first box spans 32767 - (-32768) = 65535 units each way, more than a signed 16-bit number
  // can hold, so it cannot be written as 0 to its width. The second does so at one unit an inch,
  // which makes the largest physical width, and the last has no units per inch at all.
  const struct {
    int16_t left, top, right, bottom;
    uint16_t inch;
  } boxes[] = {{-32768, -32768, 32767, 32767, 1440},
               {-32768, 0, 32767, 1, 1},
               {-100, -5, 32700, 20, 2540},
               {0, 0, 32767, 100, 96},
               {10, 20, 130, 100, 0}};
  for (const auto& b : boxes) {
    const QByteArray bytes = PlaceableWmf().Bytes(b.right, b.bottom, b.inch, b.left, b.top);
    TMemoryStream s;
    s.WriteBuffer(bytes.constData(), bytes.size());
    s.SetPosition(0);
    TMetafileEn read;
    read.LoadFromStream(&s);
    // Without this check a reader that gave 0 for both passes would satisfy the comparisons below.
    ASSERT_GT(read.GetMMWidth(), 0) << b.right;
    TMemoryStream written;
    read.SaveToStream(&written);
    written.SetPosition(0);
    TMetafileEn back;
    back.LoadFromStream(&written);
    EXPECT_EQ(back.GetMMWidth(), read.GetMMWidth()) << b.left << ".." << b.right;
    EXPECT_EQ(back.GetMMHeight(), read.GetMMHeight()) << b.top << ".." << b.bottom;
    EXPECT_EQ(back.GetWidth(), read.GetWidth()) << b.left << ".." << b.right;
    EXPECT_EQ(back.GetHeight(), read.GetHeight()) << b.top << ".." << b.bottom;
  }
}

// One damaged file: a name for the test and a function that makes its bytes. Keeping a function
// rather than the bytes delays the recording until the test runs, instead of doing it while the
// tests are being registered.
struct Bad {
  const char* name;
  std::vector<uint8_t> (*bytes)();
};

// Gives the bytes of an undamaged file in either format, the starting point for the damaged ones.
// They are copied into a vector because the stream's memory ends with this function.
std::vector<uint8_t> Saved(bool enhanced) {
  auto mf = Recorded();
  mf->SetEnhanced(enhanced);
  TMemoryStream s;
  mf->SaveToStream(&s);
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  return std::vector<uint8_t>(p, p + s.GetSize());
}

class BadMetafile : public ::testing::TestWithParam<Bad> {};

TEST_P(BadMetafile, RaisesInvalidGraphicAndLeavesAnEmptyPicture) {
  std::vector<uint8_t> bytes = GetParam().bytes();
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  TMetafileEn mf;
  EXPECT_THROW(mf.LoadFromStream(&s), EInvalidGraphic) << GetParam().name;
  // The exception alone is not enough: no half-read picture may stay behind in the object.
  EXPECT_FALSE(mf.HandleAllocated());
}

INSTANTIATE_TEST_SUITE_P(Damages, BadMetafile,
                         ::testing::Values(Bad{"placeable key",
                                               [] {
                                                 auto b = Saved(false);
                                                 // One bit turns the first byte from D7 to D6, so the
                                                 // file no longer opens with the placeable key.
                                                 b[0] ^= 1;
                                                 return b;
                                               }},
                                           Bad{"placeable checksum",
                                               [] {
                                                 auto b = Saved(false);
                                                 // The header's words stay as they were and the
                                                 // stored checksum changes by one bit, so the two
                                                 // disagree.
                                                 b[20] ^= 1;
                                                 return b;
                                               }},
                                           Bad{"emf total beyond the stream",
                                               [] {
                                                 auto b = Saved(true);
                                                 // Offset 48 holds the file's total size. The value
                                                 // is a multiple of four, so it is the comparison
                                                 // with the stream's length that has to catch it.
                                                 const uint32_t huge = 0x7FFFFFF0;
                                                 std::memcpy(b.data() + 48, &huge, 4);
                                                 return b;
                                               }},
                                           Bad{"emf header size below 108",
                                               [] {
                                                 auto b = Saved(true);
                                                 // Offset 4 holds the header record's own size. 100
                                                 // is a multiple of four too, so it fails for being
                                                 // below 108 and not for its alignment.
                                                 const uint32_t small = 100;
                                                 std::memcpy(b.data() + 4, &small, 4);
                                                 return b;
                                               }},
                                           Bad{"emf record size odd",
                                               [] {
                                                 auto b = Saved(true);
                                                 uint32_t first,
                                                     n;  // the first record after the header (and its description)
                                                 // The header's size is also the offset of the next
                                                 // record, whose size field lies 4 bytes into it.
                                                 // Adding 2 to a multiple of four gives a size that
                                                 // is not one, 12 becoming 14 for instance.
                                                 std::memcpy(&first, b.data() + 4, 4);
                                                 std::memcpy(&n, b.data() + first + 4, 4);
                                                 n += 2;
                                                 std::memcpy(b.data() + first + 4, &n, 4);
                                                 return b;
                                               }},
                                           Bad{"windows records damaged",
                                               [] {
                                                 auto b = Saved(false);
                                                 // The 22 bytes of the placeable header and the 18 of
                                                 // the Windows header come first, so the first
                                                 // record's size in words is at byte 40. One word
                                                 // cannot even hold the size field, which takes two.
                                                 b[22 + 18] = 1;  // first record: one word long
                                                 b[22 + 19] = b[22 + 20] = b[22 + 21] = 0;
                                                 return b;
                                               }},
                                           Bad{"shorter than a placeable header",
                                               [] { return std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}; }}),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores, so "placeable
                           // key" becomes "placeable_key". The cast keeps isalnum away from
                           // negative values.
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(MetafileEn, DataFormCarriesItsLengthAndShortWindowsDataIsRefused) {
  auto mf = Recorded();
  TMemoryStream s;
  s.WriteBuffer("xy", 2);  // the data form may follow other bytes
  mf->WriteData(&s);
  int32_t length;
  std::memcpy(&length, static_cast<const uint8_t*>(s.Memory()) + 2, 4);
  // The length counts its own four bytes as well as the picture; just the two bytes written ahead
  // of it are left out.
  EXPECT_EQ(length, s.GetSize() - 2);
  s.SetPosition(2);
  TMetafileEn back;
  back.ReadData(&s);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(back.GetMMHeight(), mf->GetMMHeight());
  // Lengths 5 to 25 leave fewer bytes than a placeable header.
  for (int32_t n : {5, 12, 25}) {
    // With 25 as the length, 25 - 4 = 21 bytes belong to the picture, one short of the 22 a
    // placeable header takes.
    TMemoryStream bad;
    bad.WriteBuffer(&n, 4);
    std::vector<uint8_t> junk(static_cast<size_t>(n), 0);
    bad.WriteBuffer(junk.data(), n);
    bad.SetPosition(0);
    TMetafileEn m;
    EXPECT_THROW(m.ReadData(&bad), EInvalidGraphic) << n;
  }
  // Four bytes or fewer: an empty picture.
  TMemoryStream empty;
  const int32_t four = 4;
  empty.WriteBuffer(&four, 4);
  empty.SetPosition(0);
  // The object still holds the picture read earlier, so this shows that an empty data form clears
  // what was there.
  back.ReadData(&empty);
  EXPECT_FALSE(back.HandleAllocated());
}

TEST(MetafileEn, FrameAndDeviceSizesFromAFileSaturate) {
  std::vector<uint8_t> b = Saved(true);
  // The width is 1610615083 + 1889715461 = 3500330544, beyond the 2147483647 a signed 32-bit
  // number reaches. It has to stop at that limit and not wrap round to a negative size.
  const int32_t values[] = {-1889715461, 0, 1610615083, 0};  // frame left, top, right, bottom
  std::memcpy(b.data() + 24, values, sizeof(values));
  const int32_t millimetres = 0x7FFFFFFF;  // reference device width in mm
  std::memcpy(b.data() + 80, &millimetres, 4);
  TMemoryStream s;
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
  TMetafileEn m;
  m.LoadFromStream(&s);
  EXPECT_EQ(m.GetMMWidth(), INT32_MAX);
  EXPECT_GE(m.GetWidth(), 0);
  m.SetWidth(1000);  // through the same header sizes
  EXPECT_GT(m.GetMMWidth(), 0);
}

TEST(MetafileEn, AssignSharesUntilOneChanges) {
  auto mf = Recorded();
  TMetafileEn copy;
  copy.Assign(mf.get());
  EXPECT_EQ(copy.GetHandle(), mf->GetHandle());
  // Setting a size on the copy must give it an image of its own first; the original keeps both its
  // handle and its 3175.
  copy.SetMMWidth(1000);
  EXPECT_NE(copy.GetHandle(), mf->GetHandle());
  EXPECT_EQ(mf->GetMMWidth(), MulDiv(W, 2540, 96));
  copy.Assign(nullptr);
  EXPECT_FALSE(copy.HandleAllocated());
  EXPECT_TRUE(copy.GetEnhanced());
  // clearing one of two sharers leaves the other its picture
  copy.Assign(mf.get());
  copy.Clear();
  EXPECT_FALSE(copy.HandleAllocated());
  EXPECT_TRUE(mf->HandleAllocated());
  EXPECT_EQ(mf->GetMMWidth(), MulDiv(W, 2540, 96));
}

TEST(MetafileEn, PaletteOfMoreThan256EntriesKeepsTheCountsLowByte) {
  auto mf = Recorded();
  std::vector<uint8_t> b = Saved(true);
  // Replace the end record by one carrying 300 palette entries.
  const size_t eof = b.size() - 20;
  // The end record takes the last 20 bytes of the file. Its replacement is 16 + 4 * 300 + 4 = 1220
  // bytes long: four leading fields, the entries from offset 16 on, and the size once more.
  b.resize(eof);
  const uint32_t count = 300, size = 16 + 4 * count + 4, type = 14, off = 16;
  for (uint32_t v : {type, size, count, off})
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
  for (uint32_t i = 0; i < count; ++i) {
    // Each entry carries the low byte of its index as red, so entry 43 can be recognised by its 43
    // further down.
    const uint8_t e[4] = {static_cast<uint8_t>(i), 0, 0, 0};
    b.insert(b.end(), e, e + 4);
  }
  b.insert(b.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
  const uint32_t total = static_cast<uint32_t>(b.size());
  // The header's total must match the longer file, otherwise the new end record would lie partly
  // outside the size it declares.
  std::memcpy(b.data() + 48, &total, 4);
  TMemoryStream s;
  s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  s.SetPosition(0);
  TMetafileEn m;
  m.LoadFromStream(&s);
  HPALETTE pal = m.GetPalette();
  ASSERT_NE(pal, nullptr);
  // 300 entries declared: 300 and 255 = 44 of them make the palette
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 44u);
  // Index 43 is the last of the 44 entries, so reading it proves that the entries were taken from
  // the front of the table.
  PALETTEENTRY last{};
  ASSERT_EQ(GetPaletteEntries(pal, 43, 1, &last), 1u);
  EXPECT_EQ(last.peRed, 43);
  EXPECT_TRUE(m.GetPaletteModified());
}

TEST(MetafileEn, ClipboardCarriesTheEnhancedMetafile) {
  auto mf = Recorded();
  Word format = 0;
  uintptr_t data = 0;
  HPALETTE pal = nullptr;
  // The call fills in the format and the data handle, and the test then places them on the
  // clipboard itself. The clipboard has to be open and emptied before the data is set.
  mf->SaveToClipboardFormat(format, data, pal);
  EXPECT_EQ(format, CF_ENHMETAFILE);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(format, reinterpret_cast<HANDLE>(data));
  CloseClipboard();
  TMetafileEn back;
  // No data handle is passed, so the picture has to come from the clipboard. Once that is cleared,
  // the same call must raise an error.
  back.LoadFromClipboardFormat(CF_ENHMETAFILE, 0, nullptr);
  EXPECT_EQ(back.GetMMWidth(), mf->GetMMWidth());
  EXPECT_EQ(Differing(Drawn(&back, TRect{0, 0, W, H}), Direct()), 0);
  Clipboard()->Clear();
  TMetafileEn none;
  EXPECT_THROW(none.LoadFromClipboardFormat(CF_ENHMETAFILE, 0, nullptr), EInvalidGraphic);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
