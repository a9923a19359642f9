// Files both ways: GIFs written here read by giflib and Pillow with the same
// pixels, delays, disposal and loop count; GIFs written by giflib and Pillow
// (still, animated, interlaced, local maps, transparency, comments,
// application blocks) read here with the same pixels.
#include <gtest/gtest.h>

#include <sstream>

#include "GifTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace giftest;

// The frame's pixels as RGB through its active map.
std::vector<TGIFColor> RGBOf(TGIFSubImage* f) {
  // GetData holds colour indices, one byte per pixel, and each is looked up in the map. Two frames
  // therefore compare equal by colour even where their tables are stored in different places.
  std::vector<TGIFColor> out;
  TGIFColorMap* m = f->GetActiveColorMap();
  for (int64_t i = 0; i < f->GetDataSize(); ++i) out.push_back(m->Entry(f->GetData()[i]));
  return out;
}

std::vector<TGIFColor> RGBOf(const OracleFrame& f) {
  std::vector<TGIFColor> out;
  // An index past the end of the table gives a default colour, so an out-of-range pixel shows up
  // as a colour mismatch instead of reading beyond the map.
  for (Byte p : f.Pixels) out.push_back(p < f.Map.size() ? f.Map[p] : TGIFColor{});
  return out;
}

// Our frames against what giflib read from the same bytes.
void ExpectSameFrames(TGIFImage& img, const OracleImage& o) {
  // Walks both lists with separate counters: i steps over our image list, k only over the frames
  // that have pixels. The ASSERT below leaves just this helper, so the calling test carries on
  // after a failure.
  int k = 0;
  for (int32_t i = 0; i < img.GetImages()->Count(); ++i) {
    TGIFSubImage* f = img.GetImages()->Images(i);
    // An entry without pixels has no counterpart in the giflib list. Skipping it before k advances
    // keeps later frames paired.
    if (f->GetEmpty()) continue;
    ASSERT_LT(size_t(k), o.Frames.size());
    const OracleFrame& g = o.Frames[size_t(k++)];
    SCOPED_TRACE(testing::Message() << "frame " << i);
    // Right and bottom are exclusive: a 30 by 20 frame at 10,5 must give 10,5,40,25.
    EXPECT_EQ(f->GetBoundsRect(), (TRect{g.Left, g.Top, g.Left + g.Width, g.Top + g.Height}));
    EXPECT_EQ(std::vector<Byte>(f->GetData(), f->GetData() + f->GetDataSize()), g.Pixels);
    // Equal indices do not prove equal colours, so the pixels are compared again through each
    // side's map.
    EXPECT_TRUE(RGBOf(f) == RGBOf(g));
    auto* gce = f->GetGraphicControlExtension();
    // A frame without a graphic control extension counts as -1, which has to agree with the value
    // the oracle reports for it.
    EXPECT_EQ(gce ? gce->GetDelay() : -1, g.Delay);
    EXPECT_EQ(gce ? int(gce->GetDisposal()) : -1, g.Disposal);
    // The transparent index is compared only when our frame has the extension. Otherwise both
    // sides become -1 and the check passes.
    EXPECT_EQ(gce && gce->GetTransparent() ? gce->GetTransparentColorIndex() : -1, gce ? g.Transparent : -1);
  }
  // Catches frames giflib found beyond the last of ours, which the loop cannot notice.
  EXPECT_EQ(size_t(k), o.Frames.size());
}

// An animation that uses what the format offers.
void BuildAnimation(TGIFImage& img) {
  // The first frame is 60 by 40, the screen size the giflib test expects. The later ones must stay
  // inside it: the second ends at 40,25 and the third at 28,40, exactly on the bottom edge.
  const auto global = Palette(16);
  img.GetColorMap()->ImportColorMap(global.data(), 16);
  auto* f0 = AddFrame(img, 0, 0, 60, 40, PicturePixels(60, 40, 16));
  auto* loop = new TGIFAppExtNSLoop(f0);
  loop->SetLoops(3);
  f0->GetExtensions()->Add(loop);
  auto* comment = new TGIFCommentExtension(f0);
  comment->Text() = {"made here", "second line"};
  f0->GetExtensions()->Add(comment);
  AddGCE(f0, 5, dmNoDisposal);
  const auto local = Palette(4);
  // 600 is 30 times 20. The pixel count has to follow the frame size, and the indices stay below
  // the 4 colours of the local map.
  auto* f1 = AddFrame(img, 10, 5, 30, 20, RandomPixels(600, 4, 3), &local);
  AddGCE(f1, 10, dmBackground);
  auto* f2 = AddFrame(img, 3, 7, 25, 33, PicturePixels(25, 33, 16));
  f2->SetInterlaced(true);
  AddGCE(f2, 20, dmPrevious, 2);
}

TEST(GifInterop, WrittenHereReadByGiflib) {
  // Both compressions have to decode to the same pixels with an ordinary GIF reader.
  for (TGIFCompression c : {gcLZW, gcRLE}) {
    SCOPED_TRACE(c == gcLZW ? "lzw" : "rle");
    TGIFImage img;
    img.SetCompression(c);
    BuildAnimation(img);
    const auto bytes = SaveBytes(img);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    const OracleImage o = GiflibDecode(bytes);
    EXPECT_EQ(o.Width, 60);
    EXPECT_EQ(o.Height, 40);
    EXPECT_EQ(o.Loops, 3);
    // lines are not separated in the chain of sub-blocks
    ASSERT_EQ(o.Comments.size(), 1u);
    EXPECT_EQ(o.Comments[0], "made heresecond line");
    ExpectSameFrames(img, o);
  }
}

// Byte 10 follows the 6 signature bytes and two 16-bit sizes. The mask 0x87 keeps the global table
// flag and the 3-bit size field. 0x82 means a table is present with size field 2, so 2 to the
// power 3, or 8 entries.
TEST(GifInterop, StillImageWithoutExtensionsIs87a) {
  TGIFImage img;
  const auto pal = Palette(5);
  img.GetColorMap()->ImportColorMap(pal.data(), 5);
  AddFrame(img, 0, 0, 9, 9, RandomPixels(81, 5, 1));
  const auto bytes = SaveBytes(img);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
  // 5 colours are stored as a table of 8
  EXPECT_EQ(bytes[10] & 0x87, 0x82);
  ExpectSameFrames(img, GiflibDecode(bytes));
}

// Pillow's reading of our file: per frame, duration, disposal and the RGB
// bytes of the composed frame as hex; the loop count last.
std::vector<std::string> PillowRead(const std::vector<Byte>& bytes) {
  const auto path = TempDir() / "here.gif";
  WriteFile(path, bytes);
  // Prints one line per frame and then the loop line, so three frames give four lines. Missing
  // values print as -1. The path goes into a raw Python string so that backslashes in it are not
  // taken as escapes.
  return RunPython(
      "from PIL import Image, ImageSequence\n"
      "im = Image.open(r'" +
      path.string() +
      "')\n"
      "for f in ImageSequence.Iterator(im):\n"
      "    print(f.info.get('duration', -1), getattr(f, 'disposal_method', -1), "
      "f.convert('RGB').tobytes().hex())\n"
      "print('loop', im.info.get('loop', -1))\n");
}

// Must match Python's bytes.hex(): lowercase, two digits per byte, high half first. Red 255, green
// 16, blue 3 becomes ff1003.
std::string Hex(const std::vector<TGIFColor>& rgb) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (const TGIFColor& c : rgb)
    for (Byte b : {c.Red, c.Green, c.Blue}) {
      s += digits[b >> 4];
      s += digits[b & 15];
    }
  return s;
}

TEST(GifInterop, WrittenHereReadByPillow) {
  if (PillowPython().empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  // Full-screen opaque frames: what Pillow composes is the frame itself.
  TGIFImage img;
  const auto global = Palette(256);
  img.GetColorMap()->ImportColorMap(global.data(), 256);
  const int w = 120, h = 90;
  auto* f0 = AddFrame(img, 0, 0, w, h, RandomPixels(size_t(w) * h, 256, 11));
  auto* loop = new TGIFAppExtNSLoop(f0);
  loop->SetLoops(7);
  f0->GetExtensions()->Add(loop);
  AddGCE(f0, 4, dmNoDisposal);
  const auto local = Palette(8);
  auto* f1 = AddFrame(img, 0, 0, w, h, PicturePixels(w, h, 8), &local);
  AddGCE(f1, 25, dmBackground);  // (Pillow keeps the last disposal it saw for 0)
  auto* f2 = AddFrame(img, 0, 0, w, h, PicturePixels(w, h, 256));
  f2->SetInterlaced(true);
  AddGCE(f2, 150, dmPrevious);
  const auto lines = PillowRead(SaveBytes(img));
  ASSERT_EQ(lines.size(), 4u);
  // GIF delays count hundredths of a second and Pillow reports milliseconds, so 4, 25 and 150
  // become 40, 250 and 1500.
  const int delays[] = {40, 250, 1500};
  for (int i = 0; i < 3; ++i) {
    std::istringstream in(lines[size_t(i)]);
    int duration, disposal;
    std::string hex;
    in >> duration >> disposal >> hex;
    EXPECT_EQ(duration, delays[i]) << "frame " << i;
    EXPECT_EQ(disposal, int(img.GetImages()->Images(i)->GetGraphicControlExtension()->GetDisposal())) << i;
    // Each string is 120 * 90 * 3 * 2 = 64800 characters. Comparing inside EXPECT_TRUE keeps them
    // out of the failure message.
    EXPECT_TRUE(hex == Hex(RGBOf(img.GetImages()->Images(i)))) << "pixels of frame " << i;
  }
  EXPECT_EQ(lines[3], "loop 7");
}

TEST(GifInterop, TransparentFrameReadByPillow) {
  if (PillowPython().empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  TGIFImage img;
  const auto pal = Palette(4);
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  AddGCE(AddFrame(img, 0, 0, 16, 8, RandomPixels(128, 4, 5)), 0, dmNone, 3);
  const auto path = TempDir() / "transparent.gif";
  WriteFile(path, SaveBytes(img));
  // The slice [3::4] picks the alpha byte of each RGBA pixel, giving one character per pixel: 1
  // for fully transparent, 0 otherwise.
  const auto lines =
      RunPython("from PIL import Image\nim = Image.open(r'" + path.string() +
                "')\nprint(''.join('1' if a == 0 else '0' for a in im.convert('RGBA').tobytes()[3::4]))\n");
  ASSERT_EQ(lines.size(), 1u);
  std::string expect;
  TGIFSubImage* f = img.GetImages()->Images(0);
  for (int64_t i = 0; i < f->GetDataSize(); ++i) expect += f->GetData()[i] == 3 ? '1' : '0';
  EXPECT_EQ(lines[0], expect);
}

TEST(GifInterop, WrittenByPillowReadHere) {
  if (PillowPython().empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  const auto dir = TempDir();
  // still (adaptive palette), animated with changing areas, transparency,
  // a comment and the loop block; frames of 40 rows are written interlaced
  RunPython(
      "from PIL import Image, ImageDraw\n"
      "d = r'" +
      dir.string() +
      "'\n"
      "im = Image.new('RGB', (64, 48))\n"
      "for y in range(48):\n"
      "    for x in range(64):\n"
      "        im.putpixel((x, y), (x * 4, y * 5, (x * y) % 256))\n"
      "im.convert('P', palette=Image.ADAPTIVE, colors=200).save(d + '/still.gif', comment=b'pillow still')\n"
      "frames = []\n"
      "for i in range(5):\n"
      "    f = Image.new('P', (50, 40), 0)\n"
      "    f.putpalette([c for k in range(256) for c in ((k * 7) % 256, (k * 13) % 256, (k * 29) % 256)])\n"
      "    dr = ImageDraw.Draw(f)\n"
      "    dr.rectangle([i * 5, i * 3, i * 5 + 20, i * 3 + 15], fill=i + 3)\n"
      "    dr.line([0, 39 - i, 49, i], fill=200 + i)\n"
      "    frames.append(f)\n"
      "frames[0].save(d + '/anim.gif', save_all=True, append_images=frames[1:], duration=[30, 40, 50, 60, 70],\n"
      "               loop=0, transparency=0, disposal=[1, 2, 1, 3, 1], comment=b'pillow anim')\n");
  for (const char* name : {"still.gif", "anim.gif"}) {
    SCOPED_TRACE(name);
    const auto bytes = ReadFile(dir / name);
    ASSERT_GT(bytes.size(), 20u);
    TGIFImage img;
    std::vector<String> warnings;
    // The handler has to be set before LoadBytes, or warnings raised while reading would be
    // missed.
    img.SetOnWarning([&](TObject*, TGIFSeverity, const String& m) { warnings.push_back(m); });
    LoadBytes(img, bytes);
    EXPECT_TRUE(warnings.empty());
    ExpectSameFrames(img, GiflibDecode(bytes));
  }
  // the comment and the loop block were read as such
  TGIFImage anim;
  LoadBytes(anim, ReadFile(dir / "anim.gif"));
  bool loop = false, comment = false;
  // Searches the extensions of each image, so the test does not depend on which frame they were
  // attached to. A loop count of 0 means repeat forever.
  for (int32_t i = 0; i < anim.GetImages()->Count(); ++i)
    for (int32_t e = 0; e < anim.GetImages()->Images(i)->GetExtensions()->Count(); ++e) {
      TGIFExtension* x = anim.GetImages()->Images(i)->GetExtensions()->Items(e);
      if (auto* l = dynamic_cast<TGIFAppExtNSLoop*>(x)) loop = l->GetLoops() == 0;
      if (auto* c = dynamic_cast<TGIFCommentExtension*>(x))
        comment = !c->Text().empty() && c->Text()[0] == "pillow anim";
    }
  EXPECT_TRUE(loop);
  EXPECT_TRUE(comment);
}

// ---- giflib as writer ----------------------------------------------------------------

struct MemWriter {
  std::vector<Byte> Data;
};
// Output callback for giflib. UserData is the pointer given to EGifOpen, and returning n reports
// that all bytes were taken; a smaller count would be treated as a write error.
int WriteMem(GifFileType* gif, const GifByteType* buf, int n) {
  auto* w = static_cast<MemWriter*>(gif->UserData);
  w->Data.insert(w->Data.end(), buf, buf + n);
  return n;
}

std::vector<Byte> GiflibWrite() {
  MemWriter out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteMem, &err);
  EXPECT_NE(gif, nullptr);
  GifColorType colors[256];
  // The blue value wraps at 256: entry 100 is 100, 155, 44, since 300 - 256 = 44. That entry is
  // also index 0 of the local map made below.
  for (int i = 0; i < 256; ++i) colors[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i * 3)};
  ColorMapObject* global = GifMakeMapObject(32, colors);
  ColorMapObject* local = GifMakeMapObject(4, colors + 100);
  // Must come before the screen descriptor, because that call writes the signature.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 40, 30, 5, 0, global);
  // loop block, an application block of our own and a comment
  EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  // The 11 bytes are an 8-byte identifier and a 3-byte authentication code.
  EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
  // A sub-block id of 1, then the loop count with its low byte first: 4 + 0 * 256 = 4.
  const GifByteType loopData[3] = {1, 4, 0};
  EGifPutExtensionBlock(gif, 3, loopData);
  EGifPutExtensionTrailer(gif);
  EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(gif, 11, "KELBOXTS1.0");
  EGifPutExtensionBlock(gif, 5, "abcde");
  EGifPutExtensionTrailer(gif);
  EGifPutComment(gif, "from giflib");
  struct Frame {
    int L, T, W, H;
    bool Interlace;
    ColorMapObject* Map;
    int Colors, Transparent;
  } frames[] = {// (giflib keeps a local map only for the last frame it writes: it would leak otherwise)
                {0, 0, 40, 30, false, nullptr, 32, -1},
                {10, 0, 30, 30, true, nullptr, 32, 7},
                {5, 4, 20, 17, true, local, 4, 1}};
  // The index also varies the settings per frame: disposal 0, 1, 2, delay 10, 20, 30 and random
  // seeds 40, 41, 42.
  int index = 0;
  for (const Frame& f : frames) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = index;
    gcb.DelayTime = 10 * (index + 1);
    gcb.TransparentColor = f.Transparent;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    // A graphic control block applies to the image that follows it, so it is written before the
    // image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    EGifPutImageDesc(gif, f.L, f.T, f.W, f.H, f.Interlace, f.Map);
    const auto px = RandomPixels(size_t(f.W) * f.H, f.Colors, unsigned(index + 40));
    if (!f.Interlace) {
      for (int y = 0; y < f.H; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(px.data()) + y * f.W, f.W);
    } else {
      // giflib only stores the interlace flag; the caller must supply rows in pass order. For 17
      // rows that is 0, 8, 16, then 4, 12, then 2, 6, 10, 14, then the odd rows 1 to 15.
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < f.H; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
          EGifPutLine(gif, const_cast<GifPixelType*>(px.data()) + y * f.W, f.W);
    }
    ++index;
  }
  // Closing writes the final trailer byte through WriteMem, so the data is complete only after
  // this call, and out must still be alive here.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return out.Data;
}

TEST(GifInterop, WrittenByGiflibReadHereAndWrittenBack) {
  const auto bytes = GiflibWrite();
  TGIFImage img;
  LoadBytes(img, bytes);
  ASSERT_EQ(img.GetImages()->Count(), 3);
  EXPECT_TRUE(img.GetImages()->Images(1)->GetInterlaced());
  const OracleImage o = GiflibDecode(bytes);
  ExpectSameFrames(img, o);
  EXPECT_EQ(o.Loops, 4);
  // the unknown application block is kept and written back
  auto* f0 = img.GetImages()->Images(0);
  TGIFUnknownAppExtension* mine = nullptr;
  // Blocks that stand before the first image are looked for on frame 0.
  for (int32_t e = 0; e < f0->GetExtensions()->Count(); ++e)
    if (auto* u = dynamic_cast<TGIFUnknownAppExtension*>(f0->GetExtensions()->Items(e))) mine = u;
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->GetIdentifier(), "KELBOXTS");
  ASSERT_EQ(mine->GetBlocks().size(), 1u);
  EXPECT_EQ(std::string(mine->GetBlocks()[0].FData.begin(), mine->GetBlocks()[0].FData.end()), "abcde");
  const auto again = SaveBytes(img);
  const OracleImage o2 = GiflibDecode(again);
  ExpectSameFrames(img, o2);
  EXPECT_EQ(o2.Loops, 4);
  EXPECT_EQ(o2.Comments, o.Comments);
  // The byte 5 is the sub-block length. The literal is split after it because a, b, c, d and e are
  // hex digits and would otherwise be read as part of the escape.
  const std::string tag =
      "KELBOXTS1.0\x05"
      "abcde";
  EXPECT_NE(std::search(again.begin(), again.end(), tag.begin(), tag.end()), again.end());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
