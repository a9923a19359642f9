// Pictures whose pixels name colour indexes past their colour table (or
// that have no table at all), as many files in the wild do: they load and
// show such pixels black, and saving them fails with "Color not in color
// table" rather than storing a table that grew colours the file never held.
#include <gtest/gtest.h>

#include "GifTestUtil.h"
#include "content/gif/GIFCoder.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace giftest;

struct RawFrame {
  int Width = 0, Height = 0;
  int CodeBits = 0;  // the LZW minimum code size the file announces
  std::vector<Byte> Pixels;
  std::vector<TGIFColor> Local;  // none, or 2^k entries
  int Transparent = -1;
};

RawFrame Frame(int w, int h, int codeBits, std::vector<Byte> pixels, std::vector<TGIFColor> local = {},
               int transparent = -1) {
  return RawFrame{w, h, codeBits, std::move(pixels), std::move(local), transparent};
}

void PutWord(std::vector<Byte>& out, int v) {
  out.push_back(Byte(v & 0xFF));
  out.push_back(Byte(v >> 8));
}

Byte TableBits(const std::vector<TGIFColor>& table) {
  Byte bits = 0;
  while ((size_t(2) << bits) < table.size()) ++bits;
  return bits;
}

void PutTable(std::vector<Byte>& out, const std::vector<TGIFColor>& table) {
  for (const TGIFColor& c : table) out.insert(out.end(), {c.Red, c.Green, c.Blue});
}

// A GIF file as another writer makes it: the code size is the writer's
// choice, not bound to the size of the table.
std::vector<Byte> RawGif(int w, int h, const std::vector<TGIFColor>& global, const std::vector<RawFrame>& frames) {
  std::vector<Byte> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, w);
  PutWord(out, h);
  out.insert(out.end(), {Byte(global.empty() ? 0 : 0x80 | TableBits(global)), 0, 0});
  PutTable(out, global);
  for (const RawFrame& f : frames) {
    if (f.Transparent >= 0) out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, Byte(f.Transparent), 0});
    out.push_back(',');
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, f.Width);
    PutWord(out, f.Height);
    out.push_back(Byte(f.Local.empty() ? 0 : 0x80 | TableBits(f.Local)));
    PutTable(out, f.Local);
    TMemoryStream code;
    TLZWEncoder().Compress(&code, f.CodeBits, f.Width, f.Height, false, f.Pixels.data(), 1 << f.CodeBits);
    const auto bytes = Bytes(code);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.push_back(';');
  return out;
}

const TGIFColor Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255};

struct StrayCase {
  const char* Name;
  std::vector<TGIFColor> Global;
  std::vector<RawFrame> Frames;
};

std::vector<StrayCase> StrayCases() {
  return {
      {"global table of two, indexes up to 5", {Red, Green}, {Frame(4, 2, 3, {0, 1, 2, 3, 5, 4, 1, 0})}},
      {"local table of four, indexes up to 9", {}, {Frame(5, 1, 4, {9, 3, 0, 7, 1}, {Red, Green, Blue, White})}},
      {"no table at all", {}, {Frame(3, 2, 3, {0, 4, 0, 2, 1, 0})}},
      {"transparent index past the table", {Red, Green}, {Frame(3, 2, 3, {0, 6, 6, 3, 1, 6}, {}, 6)}},
      {"frames on the global table and on their own",
       {Red, Green, Blue, White},
       {Frame(4, 1, 4, {12, 0, 3, 7}), Frame(2, 2, 2, {3, 0, 1, 2}, {Blue, White}), Frame(2, 1, 2, {1, 2})}},
  };
}

TEST(GifStrayIndex, PicturesLoadButDoNotSave) {
  for (const bool rle : {false, true}) {
    for (const StrayCase& c : StrayCases()) {
      SCOPED_TRACE(c.Name);
      TGIFImage first;
      first.SetCompression(rle ? gcRLE : gcLZW);
      first.SetDrawOptions(first.GetDrawOptions() & ~GIFOption(goDither));
      LoadBytes(first, RawGif(5, 2, c.Global, c.Frames));
      ASSERT_EQ(first.GetImages()->Count(), static_cast<int32_t>(c.Frames.size()));
      try {
        SaveBytes(first);
        ADD_FAILURE() << "saved";
      } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), u"Color not in color table");
      }
    }
  }
  // The same frame whose pixels stay inside its table saves and reads back.
  TGIFImage fine;
  LoadBytes(fine, RawGif(4, 2, {Red, Green}, {Frame(4, 2, 3, {0, 1, 1, 0, 1, 0, 0, 1})}));
  const std::vector<Byte> saved = SaveBytes(fine);
  const OracleImage oracle = GiflibDecode(saved);
  ASSERT_EQ(oracle.Frames.size(), 1u);
  EXPECT_EQ(oracle.Frames[0].Pixels, (std::vector<Byte>{0, 1, 1, 0, 1, 0, 0, 1}));
}

TEST(GifStrayIndex, IndexPastTheTableShowsBlack) {
  TGIFImage img;
  img.SetDrawOptions(img.GetDrawOptions() & ~GIFOption(goDither));
  LoadBytes(img, RawGif(4, 2, {Red, Green}, {Frame(4, 2, 3, {0, 1, 2, 3, 5, 4, 1, 0})}));
  const QImage shown = img.GetImages()->Images(0)->GetBitmap()->GetImage();
  EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 255, 0));
  for (int x : {2, 3}) EXPECT_EQ(shown.pixel(x, 0), qRgb(0, 0, 0)) << x;
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
