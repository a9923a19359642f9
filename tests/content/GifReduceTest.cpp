// Colour lookups, dither engines, DIB rows and colour reduction: the stated
// results in tables, and each ditherer on a gradient, where the density of
// the dots must follow the grey level.
#include <gtest/gtest.h>

#include <cmath>

#include "GifTestUtil.h"
#include "content/gif/GIFReduce.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Tests that drive the palette and dithering code with small pictures whose results can be worked
// out by hand. RunEngine walks a pixel function through a dither engine and returns palette
// indices, while Picture turns the same kind of function into a 24-bit bitmap for ReduceColors.
// Plain-int triples carry the colours in both cases. The web palette's layout, red * 36 + green *
// 6 + blue in steps of 51, underlies many of the expected indices. Palette handles are made and
// deleted by the tests that use them, and the last test carries a dithered picture through a saved
// GIF and back.
struct RGB {
  int R, G, B;
};

// A web channel becomes (value + 3) / 51 in integer arithmetic. So 47 gives 50 / 51 = 0, while 48
// gives 1 on every channel, hence index 36 + 6 + 1 = 43. Grey weighs the channels 77, 150 and 29,
// which add up to 256, so the shift by 8 normalises the sum: 36000 >> 8 = 140.
TEST(GifLookup, FixedPaletteLookups) {
  struct Case {
    const char* Name;
    TColorLookup* Lookup;
    RGB In;
    int Index;
    RGB Out;
  };
  TNetscapeColorLookup web(nullptr);
  TGrayScaleLookup grey(nullptr);
  TMonochromeLookup mono(nullptr);
  const Case cases[] = {
      {"web 47", &web, {47, 47, 47}, 0, {0, 0, 0}},
      {"web 48", &web, {48, 48, 48}, 43, {51, 51, 51}},
      {"web red", &web, {255, 0, 0}, 180, {255, 0, 0}},
      {"web white", &web, {255, 255, 255}, 215, {255, 255, 255}},
      {"grey", &grey, {100, 150, 200}, (77 * 100 + 150 * 150 + 29 * 200) >> 8, {140, 140, 140}},
      {"mono 128", &mono, {128, 128, 128}, 1, {255, 255, 255}},
      {"mono 127", &mono, {127, 127, 127}, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    int r, g, b;
    // Lookup returns the index and also writes the palette's own colour into r, g and b. A
    // ditherer needs both, since the error it spreads is the wanted colour minus this one.
    EXPECT_EQ(c.Lookup->Lookup(c.In.R, c.In.G, c.In.B, r, g, b), c.Index) << c.Name;
    EXPECT_EQ(r, c.Out.R) << c.Name;
    EXPECT_EQ(g, c.Out.G) << c.Name;
    EXPECT_EQ(b, c.Out.B) << c.Name;
  }
  EXPECT_EQ(web.GetColors(), 216);
  EXPECT_EQ(grey.GetColors(), 256);
  EXPECT_EQ(mono.GetColors(), 2);
}

TEST(GifLookup, SlowLookupFindsTheNearestEntry) {
  HPALETTE pal = WebPalette();
  TSlowColorLookup slow(pal);
  EXPECT_EQ(slow.GetColors(), 216);
  int r, g, b;
  // Nearest steps of 51: 200 goes to 204 (step 4), 10 to 0 (step 0) and 90 to 102 (step 2), so the
  // index is 144 + 0 + 2 = 146.
  EXPECT_EQ(slow.Lookup(200, 10, 90, r, g, b), 4 * 36 + 0 * 6 + 2);
  EXPECT_EQ((RGB{r, g, b}).R, 204);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 102);
  DeleteObject(pal);
  // A null palette is accepted and counts as having no entries.
  TSlowColorLookup none(nullptr);
  EXPECT_EQ(none.GetColors(), 0);
}

// dmNearest must stay first: the pairwise comparison of pictures in the gradient test starts at
// index 1 in order to leave it out.
const TDitherMode AllModes[] = {dmNearest, dmFloydSteinberg, dmStucki, dmSierra, dmJaJuNI, dmSteveArche, dmBurkes};

// Runs an engine the way the reduction does, over a picture given as a function.
std::vector<Byte> RunEngine(TDitherMode mode, TColorLookup* lookup, int w, int h,
                            const std::function<RGB(int, int)>& pixel, std::vector<int>* firstColumns = nullptr) {
  auto engine = CreateDitherEngine(mode, w, lookup);
  // 0xEE is 238, above the highest web index of 215, so a pixel the engine never visited stands
  // out in the result.
  std::vector<Byte> out(size_t(w) * h, 0xEE);
  int r, g, b;
  for (int y = 0; y < h; ++y) {
    if (firstColumns) firstColumns->push_back(engine->GetColumn());
    // The engine, not the loop, decides which column comes next, because rows run in alternating
    // directions. Dither moves the column on, and the row ends when it leaves the range 0 to w - 1
    // on either side.
    for (int x = engine->GetColumn(); x >= 0 && x < w; x = engine->GetColumn()) {
      const RGB c = pixel(x, y);
      out[size_t(y) * w + x] = engine->Dither(c.R, c.G, c.B, r, g, b);
    }
    // NextLine has to follow a finished row, since it puts the column back at an edge for the next
    // one. Without it the column would stay out of range and the later rows would keep their
    // filler.
    engine->NextLine();
  }
  return out;
}

TEST(GifDither, SerpentineWalkAndExactColours) {
  TNetscapeColorLookup web(nullptr);
  for (TDitherMode m : AllModes) {
    SCOPED_TRACE(int(m));
    std::vector<int> starts;
    // a colour of the palette: no error anywhere, one index everywhere
    const auto out = RunEngine(
        m, &web, 17, 6,
        [](int, int) {
          // These are exact multiples of 51 (steps 2, 4 and 1), so the index is 72 + 24 + 1 = 97
          // and there is no error to spread.
          return RGB{102, 204, 51};
        },
        &starts);
    EXPECT_EQ(out, std::vector<Byte>(17 * 6, Byte(2 * 36 + 4 * 6 + 1)));
    // With 17 columns the even rows start at 0 and the odd rows at 16, the far edge. This holds
    // for dmNearest too.
    EXPECT_EQ(starts, (std::vector<int>{0, 16, 0, 16, 0, 16}));
    // one pixel wide: errors pushed sideways fall into the margins
    const auto thin = RunEngine(m, &web, 1, 50, [](int, int y) { return RGB{y * 5, 100, 255 - y * 5}; });
    EXPECT_EQ(std::count(thin.begin(), thin.end(), 0xEE), 0);
  }
  // nearest colour does not depend on the direction of the walk
  const auto a = RunEngine(dmNearest, &web, 9, 4, [](int x, int y) { return RGB{x * 28, y * 60, 77}; });
  const auto b = RunEngine(dmNearest, &web, 9, 4, [](int x, int y) { return RGB{x * 28, y * 60, 77}; });
  EXPECT_EQ(a, b);
}

// A horizontal grey ramp dithered to black and white: in every band of
// columns the share of white dots must follow the grey level.
TEST(GifDither, EachDithererOnAGradient) {
  // The width of 256 makes the column number the grey level itself. A band holds 32 * 64 = 2048
  // dots.
  const int w = 256, h = 64, band = 32;
  TMonochromeLookup mono(nullptr);
  std::vector<std::vector<Byte>> pictures;
  for (TDitherMode m : AllModes) {
    SCOPED_TRACE(int(m));
    const auto out = RunEngine(m, &mono, w, h, [](int x, int) { return RGB{x, x, x}; });
    for (int b0 = 0; b0 < w; b0 += band) {
      // The monochrome indices are 0 for black and 1 for white, so adding up the bytes counts the
      // white dots.
      int white = 0;
      for (int y = 0; y < h; ++y)
        for (int x = b0; x < b0 + band; ++x) white += out[size_t(y) * w + x];
      const double share = double(white) / (band * h);
      // The mean column of a band is b0 + 15.5, so the first band expects 15.5 / 255, about 0.06,
      // and the last 239.5 / 255, about 0.94.
      const double level = (b0 + band / 2 - 0.5) / 255.0;
      if (m == dmNearest) {
        // a hard threshold at mid grey
        EXPECT_EQ(share, b0 >= 128 ? 1.0 : 0.0) << "band " << b0;
      } else {
        EXPECT_NEAR(share, level, 0.07) << "band " << b0;
      }
    }
    pictures.push_back(out);
  }
  // the kernels make patterns of their own
  for (size_t i = 1; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
}

TEST(GifDither, ColourGradientKeepsItsMeanColour) {
  const int w = 120, h = 40;
  TNetscapeColorLookup web(nullptr);
  // The factors keep the channels within a byte: x * 2 ends at 238, 255 - x * 2 at 17 and y * 6 at
  // 234.
  auto pixel = [](int x, int y) { return RGB{x * 2, 255 - x * 2, y * 6}; };
  for (TDitherMode m : AllModes) {
    // Nearest colour passes no error on to its neighbours, so nothing holds its mean to the
    // source.
    if (m == dmNearest) continue;
    SCOPED_TRACE(int(m));
    const auto out = RunEngine(m, &web, w, h, pixel);
    double err[3] = {};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The index is taken apart into its three steps, and a step times 51 is the channel value.
        // Index 97 gives 2, 4 and 1, that is 102, 204 and 51.
        const int i = out[size_t(y) * w + x];
        const RGB c = pixel(x, y);
        err[0] += (i / 36) * 51 - c.R;
        err[1] += (i / 6 % 6) * 51 - c.G;
        err[2] += (i % 6) * 51 - c.B;
      }
    // The errors were summed with their signs, so dots too bright and too dark cancel out. What
    // remains is the drift of the mean, which must stay under 4 levels per channel.
    for (double e : err) EXPECT_LT(std::abs(e / (w * h)), 4.0);
  }
}

// ---- DIB rows -------------------------------------------------------------------

TEST(GifDIB, RowSizesAndHeaders) {
  // Pixels, bits per pixel and expected bytes. Rows are padded to 32 bits: 5 pixels of 8 bits are
  // 40 bits, padded to 64, which is 8 bytes. An empty row takes no bytes.
  const std::tuple<int, int, int> rows[] = {{1, 24, 4}, {5, 8, 8}, {33, 1, 8}, {3, 4, 4}, {0, 8, 0}};
  for (auto [px, bits, bytes] : rows) EXPECT_EQ(BytesPerScanline(px, bits, 32), bytes) << px << " " << bits;
  TBitmap b;
  b.SetSize(33, 1);
  TGIFBitmapInfoHeader h;
  InitializeBitmapInfoHeader(&b, h, pf1bit);
  EXPECT_EQ(h.biSizeImage, 8u);  // 33 bits padded to 64
  // The info size is a 40-byte header plus 4 bytes per colour: 40 + 256 * 4 = 1064, 40 + 2 * 4 =
  // 48 and 40 + 16 * 4 = 104. 24-bit pixels need no table.
  const std::pair<TPixelFormat, int> sizes[] = {{pf8bit, 1064}, {pf1bit, 48}, {pf24bit, 40}, {pf4bit, 104}};
  for (auto [pf, size] : sizes) {
    int32_t info = 0;
    int64_t image = 0;
    InternalGetDIBSizes(&b, info, image, pf);
    EXPECT_EQ(info, size);
  }
  EXPECT_THROW(InitializeBitmapInfoHeader(&b, h, pf16bit), GIFException);
}

TEST(GifDIB, WriterBuildsBottomUpRows) {
  std::vector<PALETTEENTRY> e;
  // Red, green and blue differ within an entry, so a swapped channel order in the colour table
  // would show.
  for (int i = 0; i < 16; ++i) e.push_back({Byte(i * 16), Byte(i), Byte(255 - i), 0});
  // LOGPALETTE ends in an array declared with one entry, so the buffer must have room for the
  // others behind it. Adding 16 to that one leaves a spare.
  std::vector<Byte> buf(sizeof(LOGPALETTE) + 16 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 16;
  std::copy(e.begin(), e.end(), lp->palPalEntry);
  HPALETTE pal = CreatePalette(lp);
  TBitmap bmp;
  {
    // The inner block matters: the bitmap is filled when the writer goes out of scope, so bmp is
    // examined after the closing brace.
    TDIBWriter w(&bmp, pf8bit, 5, 10, pal);
    std::fill_n(w.GetScanline(0), 5, Byte(7));
    // Five 8-bit pixels pad to 8 bytes a row, so the last of the 10 rows starts at 9 * 8 = 72.
    EXPECT_EQ(w.GetDIBBits()[9 * 8], 7);  // row 0 is the last row in memory
    EXPECT_EQ(w.GetDIBBits()[0], 0);
    const Byte* table = w.GetDIBInfo().data() + 40;
    EXPECT_EQ(table[4 * 3 + 0], 255 - 3);  // blue first
    EXPECT_EQ(table[4 * 3 + 2], 48);
    // The 16 palette entries fill 64 bytes; the other 240 of the 256 table entries stay zero.
    EXPECT_EQ(std::count(table + 64, table + 1024, 0), 1024 - 64);
    TGIFBitmapInfoHeader h;
    std::memcpy(&h, w.GetDIBInfo().data(), 40);
    // The header declares the full table of 256 as used, but names just the 16 entries that came
    // from the palette as important.
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 16u);
    EXPECT_THROW(w.GetScanline(10), EInvalidGraphicOperation);
  }
  ASSERT_EQ(bmp.GetPixelFormat(), pf8bit);
  EXPECT_EQ(static_cast<Byte*>(bmp.GetScanLine(0))[2], 7);
  EXPECT_EQ(static_cast<Byte*>(bmp.GetScanLine(9))[2], 0);
  // Index 7 stands for red 7 * 16 = 0x70, green 7 and blue 255 - 7 = 0xF8.
  EXPECT_EQ(bmp.GetImage().pixel(0, 0) & 0xFFFFFF, 0x7007F8u);
  DeleteObject(pal);
  // a writer whose rows were never asked for leaves the bitmap alone
  TBitmap untouched;
  untouched.SetSize(2, 2);
  { TDIBWriter w(&untouched, pf24bit, 3, 3, nullptr); }
  EXPECT_EQ(untouched.GetWidth(), 2);
  EXPECT_THROW(TDIBWriter(&untouched, pf4bit, 3, 3, nullptr), GIFException);
  EXPECT_THROW(TDIBWriter(&untouched, pf8bit, 0, 3, nullptr), GIFException);
}

// A writer past the pixel ceiling is refused before its memory is taken,
// whichever way up its rows run; one at the ceiling is taken.
TEST(GifDIB, WriterPastThePixelCeilingIsRefused) {
  struct Case {
    TPixelFormat Format;
    int32_t Width, Height;
    bool Refused;
  };
  // The limit is on the product, not on a side: 8192 * 8192 = 67108864 pixels pass, and one more
  // row is refused. A negative height means top-down rows and counts by its magnitude.
  const Case cases[] = {{pf8bit, 8192, 8192, false},
                        {pf8bit, 8192, 8193, true},
                        {pf24bit, 10000, 10000, true},
                        {pf8bit, 10000, -10000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    TBitmap bmp;
    String message;
    try {
      TDIBWriter w(&bmp, c.Format, c.Width, c.Height, nullptr);
    } catch (const Exception& e) {
      message = e.Message();
    }
    // An empty message stands for no exception, so one comparison covers both the accepted and the
    // refused cases.
    EXPECT_EQ(message, c.Refused ? u"Image is too large" : u"");
  }
}

// A given palette makes the DIB's colour table and each pixel its nearest
// entry, packed to the format's bits; without one the bitmap's own colours.
TEST(GifDIB, GetDIBTakesThePalettesColours) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(3, 2);
  const Byte rows[2][3][3] = {{{0, 0, 250}, {255, 0, 0}, {5, 5, 5}},  // BGR: near red, blue, near black
                              {{0, 255, 0}, {0, 0, 255}, {0, 0, 255}}};
  // Nine bytes are the three pixels of a row; the padding behind them is not touched.
  for (int y = 0; y < 2; ++y) std::memcpy(b.GetScanLine(y), rows[y], 9);
  const PALETTEENTRY e[3] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}};  // black, red, blue
  std::vector<Byte> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  std::copy(e, e + 3, lp->palPalEntry);
  HPALETTE pal = CreatePalette(lp);
  // Both formats come to a 4-byte row: 3 bytes at 8 bits and 12 bits at 4 bits are each padded to
  // 32 bits.
  for (auto [pf, stride] : {std::pair{pf8bit, 4}, std::pair{pf4bit, 4}}) {
    SCOPED_TRACE(int(pf));
    int32_t infoSize = 0;
    int64_t imageSize = 0;
    // The sizes have to be asked for first, as the caller supplies both buffers to InternalGetDIB.
    InternalGetDIBSizes(&b, infoSize, imageSize, pf);
    std::vector<Byte> info(static_cast<size_t>(infoSize)), bits(static_cast<size_t>(imageSize));
    ASSERT_TRUE(InternalGetDIB(&b, pal, info.data(), bits.data(), pf));
    const Byte* table = info.data() + 40;
    EXPECT_EQ(table[4 * 1 + 2], 255);  // red, blue first
    EXPECT_EQ(table[4 * 2 + 0], 255);
    // Three entries take 12 bytes, and the rest of the table must be zero: 1012 bytes at 8 bits,
    // 52 at 4 bits.
    EXPECT_EQ(std::count(table + 12, table + infoSize - 40, 0), infoSize - 40 - 12);
    // the top row is the last in memory: red, blue, black
    const Byte* top = bits.data() + stride;
    // At 4 bits the left pixel sits in the high half of the byte, so indices 1 and 2 pack to 0x12,
    // and the third pixel, 0, opens the next byte.
    if (pf == pf8bit) EXPECT_EQ(std::vector<Byte>(top, top + 3), (std::vector<Byte>{1, 2, 0}));
    else EXPECT_EQ(std::vector<Byte>(top, top + 2), (std::vector<Byte>{0x12, 0x00}));
  }
  // without a palette the bitmap's own 256 colours
  std::vector<Byte> info(1064), bits(8);
  ASSERT_TRUE(InternalGetDIB(&b, nullptr, info.data(), bits.data(), pf8bit));
  // Any nonzero byte past the third entry shows that the table is not the three-colour palette
  // used above.
  EXPECT_GT(std::count_if(info.begin() + 40 + 12, info.end(), [](Byte v) { return v != 0; }), 0);
  DeleteObject(pal);
}

// ---- reduction -------------------------------------------------------------------

std::unique_ptr<TBitmap> Picture(int w, int h, const std::function<RGB(int, int)>& pixel) {
  auto b = std::make_unique<TBitmap>();
  // The 3-byte stride and the blue, green, red order in the loop below hold for this format alone.
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Byte* p = static_cast<Byte*>(b->GetScanLine(y)) + 3 * x;
      const RGB c = pixel(x, y);
      p[0] = Byte(c.B);
      p[1] = Byte(c.G);
      p[2] = Byte(c.R);
    }
  return b;
}

std::vector<QRgb> TableOf(TBitmap* b) {
  std::vector<QRgb> t;
  // The mask drops the alpha byte, so entries compare as plain 0xRRGGBB values.
  for (QRgb c : b->GetImage().colorTable()) t.push_back(c & 0xFFFFFF);
  return t;
}

TEST(GifReduce, WebPaletteEntries) {
  HPALETTE pal = WebPalette();
  PALETTEENTRY e[216];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 216, e), 216u);
  EXPECT_EQ((std::array<int, 3>{e[0].peRed, e[0].peGreen, e[0].peBlue}), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ((std::array<int, 3>{e[215].peRed, e[215].peGreen, e[215].peBlue}), (std::array<int, 3>{255, 255, 255}));
  // Red is the slowest-moving channel, so 36 entries on it has gone up by one step of 51.
  EXPECT_EQ((std::array<int, 3>{e[36].peRed, e[36].peGreen, e[36].peBlue}), (std::array<int, 3>{51, 0, 0}));
  DeleteObject(pal);
}

TEST(GifReduce, EveryReductionGivesAnEightBitPictureOfTheSize) {
  const TColorReduction all[] = {rmWindows20, rmWindows256, rmWindowsGray,     rmMonochrome, rmGrayScale,
                                 rmNetscape,  rmQuantize,   rmQuantizeWindows, rmPalette};
  HPALETTE custom = WebPalette();
  for (TColorReduction r : all) {
    SCOPED_TRACE(int(r));
    auto src = Picture(23, 11, [](int x, int y) { return RGB{x * 11, y * 23, 128}; });
    // The custom palette is there for rmPalette. Even the two-colour and 20-colour reductions are
    // expected to come back at 8 bits a pixel.
    auto out = ReduceColors(src.get(), r, dmFloydSteinberg, 6, custom);
    EXPECT_EQ(out->GetPixelFormat(), pf8bit);
    EXPECT_EQ(out->GetWidth(), 23);
    EXPECT_EQ(out->GetHeight(), 11);
  }
  DeleteObject(custom);
  auto src = Picture(5, 5, [](int, int) { return RGB{1, 2, 3}; });
  EXPECT_EQ(ReduceColors(src.get(), rmNone, dmNearest, 8, nullptr)->GetPixelFormat(), pf24bit);
  // rmPalette with no palette gives an empty bitmap rather than an exception, so callers have to
  // check for it.
  EXPECT_TRUE(ReduceColors(src.get(), rmPalette, dmNearest, 8, nullptr)->GetEmpty());
}

TEST(GifReduce, StatedResults) {
  // three colours quantised: each its own leaf, the rest of the table black
  auto three = Picture(9, 3, [](int x, int) {
    return x < 3 ? RGB{200, 10, 10} : x < 6 ? RGB{10, 200, 10} : RGB{10, 10, 200};
  });
  auto q = ReduceColors(three.get(), rmQuantize, dmNearest, 8, nullptr);
  auto table = TableOf(q.get());
  ASSERT_EQ(table.size(), 256u);
  std::vector<QRgb> first(table.begin(), table.begin() + 3);
  // Sorted because the order in which the quantiser lists its leaves is not part of what is
  // tested.
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<QRgb>{0x0A0AC8, 0x0AC80A, 0xC80A0A}));
  EXPECT_EQ(std::count(table.begin() + 3, table.end(), 0u), 253);
  EXPECT_EQ(q->GetImage().pixel(0, 0) & 0xFFFFFF, 0xC80A0Au);
  EXPECT_EQ(q->GetImage().pixel(8, 2) & 0xFFFFFF, 0x0A0AC8u);

  // Windows colours at both ends, the picture's between
  auto w = ReduceColors(three.get(), rmQuantizeWindows, dmNearest, 8, nullptr);
  table = TableOf(w.get());
  ASSERT_EQ(table.size(), 256u);
  const auto& sys = SystemColors20();
  // The 20 system colours are split in half: 0 to 9 open the table and 10 to 19 fill 246 to 255.
  // The picture's three colours therefore land in entries 10 to 12, in any order.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(table[size_t(i)], QRgb(sys[size_t(i)].peRed << 16 | sys[size_t(i)].peGreen << 8 | sys[size_t(i)].peBlue));
    EXPECT_EQ(table[size_t(246 + i)],
              QRgb(sys[size_t(10 + i)].peRed << 16 | sys[size_t(10 + i)].peGreen << 8 | sys[size_t(10 + i)].peBlue));
  }
  EXPECT_NE(std::find(table.begin() + 10, table.begin() + 13, 0x0AC80Au), table.begin() + 13);

  // the monochrome threshold
  auto greys = Picture(2, 1, [](int x, int) { return x ? RGB{127, 127, 127} : RGB{128, 128, 128}; });
  auto m = ReduceColors(greys.get(), rmMonochrome, dmNearest, 8, nullptr);
  EXPECT_EQ(m->GetImage().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(m->GetImage().pixel(1, 0) & 0xFFFFFF, 0x000000u);

  // An empty list of bitmaps is an error, and so is a quantiser asked for 9 significant bits per
  // 8-bit channel.
  EXPECT_THROW(CreateOptimizedPaletteFromManyBitmaps({}, 256, 8, false), GIFException);
  EXPECT_THROW(TColorQuantizer(256, 9), Exception);
}

TEST(GifReduce, LargePictureAndManyBitmaps) {
  auto big = Picture(1000, 600, [](int x, int y) { return RGB{x % 256, y % 256, (x + y) % 256}; });
  auto out = ReduceColors(big.get(), rmNetscape, dmNearest, 8, nullptr);
  EXPECT_EQ(out->GetWidth(), 1000);
  EXPECT_EQ(out->GetHeight(), 600);
  // The last pixel is (231, 87, 62). Adding 3 and dividing by 51 gives steps 4, 1 and 1, so the
  // expected colour is 204, 51, 51.
  EXPECT_EQ(out->GetImage().pixel(999, 599) & 0xFFFFFF,
            QRgb(((999 % 256 + 3) / 51 * 51) << 16 | ((599 % 256 + 3) / 51 * 51) << 8 | ((1598 % 256 + 3) / 51 * 51)));
  auto a = Picture(4, 4, [](int, int) { return RGB{255, 0, 0}; });
  auto b = Picture(4, 4, [](int, int) { return RGB{0, 0, 255}; });
  // the listed bitmaps themselves are read at 24 bits a pixel
  a->SetPixelFormat(pf8bit);
  b->SetPixelFormat(pf32bit);
  HPALETTE pal = CreateOptimizedPaletteFromManyBitmaps({a.get(), b.get()}, 16, 8, false);
  PALETTEENTRY e[16];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 16, e), 16u);
  // One entry must be pure red and the other pure blue; the sums let them come in either order.
  EXPECT_EQ(e[0].peBlue + e[1].peBlue, 255);
  EXPECT_EQ(e[0].peRed + e[1].peRed, 255);
  DeleteObject(pal);
  // Building the palette changes its input: both bitmaps are left at 24 bits, whatever format they
  // had before. Their colours survive, as the red pixel below shows.
  EXPECT_EQ(a->GetPixelFormat(), pf24bit);
  EXPECT_EQ(b->GetPixelFormat(), pf24bit);
  EXPECT_EQ(a->GetImage().pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
}

TEST(GifReduce, OctreeStaysWithinItsColours) {
  TColorQuantizer q(16, 8);
  // The products wrap at a byte, so the colours repeat after 256 steps: 256 distinct colours, each
  // added 16 times, must be merged down to 16 leaves or fewer.
  for (int i = 0; i < 4096; ++i) q.AddColor(Byte(i * 7), Byte(i * 13), Byte(i * 29));
  EXPECT_LE(q.GetLeafCount(), 16);
  EXPECT_EQ(q.GetColorTable().size(), size_t(q.GetLeafCount()));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// The same through the whole path: a true-colour gradient assigned to an
// image with each dither mode, written, and read back by giflib.
TEST(GifReduce, DitheredGradientPicturesRoundTrip) {
  const int w = 192, h = 48;
  // Scales columns 0 to 191 onto greys 0 to 255, so both ends of the ramp are reached.
  auto src = Picture(w, h, [](int x, int) { return RGB{x * 255 / (w - 1), x * 255 / (w - 1), x * 255 / (w - 1)}; });
  for (TDitherMode m : AllModes) {
    SCOPED_TRACE(int(m));
    TGIFImage img;
    // Reduction and dither mode are set before Assign, because that is the call that turns the
    // true-colour bitmap into indexed pixels.
    img.SetColorReduction(rmMonochrome);
    img.SetDitherMode(m);
    img.Assign(src.get());
    TGIFSubImage* f = img.GetImages()->Images(0);
    TGIFColorMap* map = f->GetActiveColorMap();
    // the reduced bitmap's full colour table comes along: black and white
    // first, then unused black
    ASSERT_GE(map->GetCount(), 2);
    EXPECT_EQ(map->Entry(1), (TGIFColor{255, 255, 255}));
    const int white = 1;
    for (int b0 = 0; b0 < w; b0 += 48) {
      int count = 0;
      for (int y = 0; y < h; ++y)
        for (int x = b0; x < b0 + 48; ++x) count += f->GetPixel(x, y) == white;
      // A band is 48 columns by 48 rows, 2304 dots, and its mean column is b0 + 23.5. The first
      // band expects 23.5 / 191, about 0.12.
      const double share = double(count) / (48 * h), level = (b0 + 23.5) / (w - 1);
      if (m != dmNearest) {
        EXPECT_NEAR(share, level, 0.08) << "band " << b0;
      }
    }
    const auto o = giftest::GiflibDecode(giftest::SaveBytes(img));
    ASSERT_EQ(o.Frames.size(), 1u);
    // Indices are compared rather than colours, so the dot pattern itself must come back unchanged
    // from a decoder independent of the writer.
    EXPECT_EQ(o.Frames[0].Pixels, std::vector<Byte>(f->GetData(), f->GetData() + f->GetDataSize()));
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
