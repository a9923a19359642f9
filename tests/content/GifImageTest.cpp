// Colour maps, the header, frames, extensions and the image object: their
// rules on edges, the defences of the reader, and the image as a graphic
// (picture registry, clipboard, bitmap, drawing).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <map>
#include <typeinfo>

#include "GifTestUtil.h"
#include "content/metafile/MetafileEn.h"
#include "platform/controls/Clipboard.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Picture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace giftest;

// Collects warning texts in the order they are raised and drops their severity. The handler holds
// this object's address, so a log must not be copied or moved, and it records only what is raised
// after its construction.
struct WarningLog {
  std::vector<String> Items;
  explicit WarningLog(TGIFImage& img) {
    img.SetOnWarning([this](TObject*, TGIFSeverity, const String& m) { Items.push_back(m); });
  }
};

// The fallback text matches none of the expected messages, so a call that should raise but does
// not fails its comparison. Only the library's own exception family is caught; anything else ends
// the test.
String MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

TEST(GifColorMap, CapacityGrowsInSteps) {
  // Asking for 33 gives 64 and not 48, so capacity doubles from 16 instead of growing by sixteens.
  // Requests above 256 are cut to 256, the largest table a GIF can hold.
  const std::pair<int, int> cases[] = {{1, 16}, {16, 16}, {17, 32}, {33, 64}, {300, 256}};
  for (auto [ask, got] : cases) {
    TGIFImage img;
    img.GetColorMap()->SetCapacity(ask);
    EXPECT_EQ(img.GetColorMap()->GetCapacity(), got) << ask;
  }
}

TEST(GifColorMap, IndexOfSearchesByOrder) {
  TGIFImage img;
  TGIFColorMap* m = img.GetColorMap();
  // Red is stored twice, at 2 and 7, and the multiples of 100 never equal it. The plain search
  // returns the last match and the optimized one the first, so the two results tell the search
  // directions apart.
  for (int i = 0; i < 9; ++i) m->Add(i == 2 || i == 7 ? clRed : TColor(i * 100));
  EXPECT_EQ(m->IndexOf(clRed), 7);
  m->SetOptimized(true);
  EXPECT_EQ(m->IndexOf(clRed), 2);
  EXPECT_EQ(m->IndexOf(clAqua), -1);
}

TEST(GifColorMap, StoredTableHasThePowerOfTwoSize) {
  // The format can only express table sizes that are powers of two, from two entries up. Five
  // colours are therefore stored as eight, 8 x 3 = 24 bytes, and 200 as 256, 768 bytes. An empty
  // map writes nothing.
  const std::pair<int, int64_t> cases[] = {{0, 0}, {1, 6}, {2, 6}, {5, 24}, {200, 768}};
  for (auto [count, bytes] : cases) {
    TGIFImage img;
    const auto pal = Palette(count);
    img.GetColorMap()->ImportColorMap(pal.data(), count);
    TMemoryStream ms;
    img.GetColorMap()->SaveToStream(&ms);
    EXPECT_EQ(ms.GetSize(), bytes) << count;
    if (count == 5) {
      // The five real colours end at byte 15; the three entries that fill up the table must be
      // black, not leftover memory.
      EXPECT_EQ(std::vector<Byte>(ms.Memory() + 15, ms.Memory() + 24), std::vector<Byte>(9, 0));
    }
  }
}

TEST(GifColorMap, BadIndexesWarnOrRaise) {
  TGIFImage img;
  WarningLog log(img);
  TGIFColorMap* m = img.GetColorMap();
  // With no entry to fall back on, the bad index is first reported as a warning and then raised.
  // Once the map has colours, the same kind of read returns entry 0 instead, as index 300 does
  // below.
  EXPECT_EQ(MessageOf([&] { m->GetColor(3); }), u"Color table is empty");
  EXPECT_EQ(log.Items, std::vector<String>{u"Invalid color index"});
  m->Add(clRed);
  m->Add(clLime);
  EXPECT_EQ(m->GetColor(300), clRed);
  // Index 2 is one past the end of a map of two. Unlike reading, deleting and setting raise on a
  // bad index.
  EXPECT_EQ(MessageOf([&] { m->Delete(2); }), u"Invalid color index");
  EXPECT_EQ(MessageOf([&] { m->SetColor(-1, clRed); }), u"Invalid color index");
  // Brings the map to exactly 256 entries: the two above plus 254 here. Add does not merge equal
  // colours, otherwise i = 255, which is clRed again, would leave a slot free and the next Add
  // would succeed.
  for (int i = 2; i < 256; ++i) m->Add(TColor(i));
  EXPECT_EQ(MessageOf([&] { m->Add(clBlue); }), u"Color table overflow");
}

// The base file for most reader tests: a 3 x 2 frame with rows 0 1 2 and 3 2 1, and a global table
// of four colours. Its layout is relied on elsewhere: 13 bytes of header and 12 of table put the
// first block at offset 25, and the last byte is the trailer. Changing the palette size here moves
// every insertion point below.
std::vector<Byte> SmallGif() {
  TGIFImage img;
  const auto pal = Palette(4);
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  AddFrame(img, 0, 0, 3, 2, {0, 1, 2, 3, 2, 1});
  return SaveBytes(img);
}

TEST(GifHeader, SignatureMayFollowFourBytes) {
  const auto gif = SmallGif();
  // The signature is accepted at the start or after exactly four foreign bytes. Five bytes stand
  // for any other offset and must be refused.
  for (int prefix : {0, 4, 5}) {
    std::vector<Byte> data(size_t(prefix), 'x');
    data.insert(data.end(), gif.begin(), gif.end());
    TGIFImage img;
    if (prefix == 5) {
      EXPECT_EQ(MessageOf([&] { LoadBytes(img, data); }), u"Invalid GIF signature");
    } else {
      LoadBytes(img, data);
      EXPECT_EQ(img.GetImages()->Count(), 1) << prefix;
    }
  }
  auto odd = gif;
  // Turns the version into "88z". An unknown version does not stop the load, and the pixel check
  // shows that the frame is still read correctly.
  odd[3] = '8', odd[4] = '8', odd[5] = 'z';
  TGIFImage img;
  LoadBytes(img, odd);
  EXPECT_EQ(img.GetImages()->Images(0)->GetPixel(2, 1), 1);
}

TEST(GifHeader, BackgroundIndexOutsideTheMapWarns) {
  TGIFImage img;
  WarningLog log(img);
  const auto pal = Palette(4);
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  // Index 9 in a map of four is replaced by 0 and reported, not raised.
  img.SetBackgroundColorIndex(9);
  EXPECT_EQ(img.GetBackgroundColorIndex(), 0);
  EXPECT_EQ(log.Items, std::vector<String>{u"Invalid color index"});
}

TEST(GifFrame, GeometryGrowsTheScreen) {
  TGIFImage img;
  WarningLog log(img);
  auto* f = new TGIFSubImage(&img);
  img.GetImages()->Add(f);
  // The first bounds given to a frame set the screen size without a warning. Widening the frame
  // afterwards also enlarges the screen, but reports it twice.
  f->DoSetBounds(0, 0, 10, 5);
  EXPECT_TRUE(log.Items.empty());
  EXPECT_EQ(img.GetWidth(), 10);
  f->SetWidth(20);
  EXPECT_EQ(log.Items,
            (std::vector<String>{u"Image width too small for contained frames", u"Image exceeds Logical Screen size"}));
  const TRect r = f->GetBoundsRect();
  f->SetBoundsRect(r);
  EXPECT_EQ(f->GetBoundsRect(), r);
  // Four points, each one step outside the 20 x 5 frame on a different side.
  for (const auto& p : {std::pair{-1, 0}, {20, 0}, {0, 5}, {0, -1}})
    EXPECT_EQ(MessageOf([&] { f->GetPixel(p.first, p.second); }), u"Invalid pixel coordinates");
  // The rule is stricter from the image's side: the screen may not be made smaller than a frame,
  // and the attempt raises instead of warning. Exactly 20 is still allowed.
  EXPECT_EQ(MessageOf([&] { img.SetWidth(19); }), u"Image width too small for contained frames");
  img.SetWidth(20);
  EXPECT_EQ(MessageOf([&] { img.SetHeight(4); }), u"Image height too small for contained frames");
}

TEST(GifFrame, HugeDescriptorIsRefusedBeforeAllocation) {
  auto gif = SmallGif();
  // header 13 + table 12: the descriptor follows; make it 65535 x 65535
  const size_t d = 13 + 12;
  // Guards the offset, so that a changed base file fails here and not by overwriting unrelated
  // bytes. Within the descriptor, width is at bytes 5 and 6 and height at 7 and 8, low byte first.
  ASSERT_EQ(gif[d], ',');
  for (size_t k : {d + 5, d + 6, d + 7, d + 8}) gif[k] = 0xFF;
  TGIFImage img;
  EXPECT_EQ(MessageOf([&] { LoadBytes(img, gif); }), u"Image is too large");
}

TEST(GifFrame, ManyLargeFramesAreRefusedInAll) {
  // a small file declaring 8192 x 8192 frames again and again, each with
  // as many code bytes as such a frame needs at the least
  std::vector<Byte> gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0x20, 0, 0x20, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  // The size 0, 0x20 is 0x2000 = 8192, so each frame declares 67,108,864 pixels while adding only
  // about 6.7 KB to the file. A limit on single frames would let all twelve pass; only a running
  // total stops them.
  for (int i = 0; i < 12; ++i) {
    const std::vector<Byte> frame = {',', 0, 0, 0, 0, 0, 0x20, 0, 0x20, 0, 2};
    gif.insert(gif.end(), frame.begin(), frame.end());
    for (int block = 0; block < 26; ++block) {
      gif.push_back(255);
      gif.insert(gif.end(), 255, 0);
    }
    // The zero-length sub-block closes the frame's data; without it the next descriptor would be
    // read as a block length.
    gif.push_back(0);
  }
  gif.push_back(';');
  TGIFImage img;
  EXPECT_EQ(MessageOf([&] { LoadBytes(img, gif); }), u"Image is too large");
  // Four frames make 268,435,456 pixels. They stay in the list after the failure, so a caller that
  // catches the exception holds a partly loaded image.
  EXPECT_EQ(img.GetImages()->Count(), 4);
}

TEST(GifFrame, ZeroSizeDescriptorTakesTheScreen) {
  auto gif = SmallGif();
  const size_t d = 13 + 12;
  // Only the width is cleared. The frame takes the screen's 3 columns and the load goes on with a
  // warning; the search below allows for other warnings beside it.
  gif[d + 5] = gif[d + 6] = 0;  // width 0
  TGIFImage img;
  WarningLog log(img);
  LoadBytes(img, gif);
  ASSERT_EQ(img.GetImages()->Count(), 1);
  EXPECT_EQ(img.GetImages()->Images(0)->GetWidth(), 3);
  EXPECT_NE(std::find(log.Items.begin(), log.Items.end(), u"Image exceeds Logical Screen size"), log.Items.end());
}

TEST(GifFrame, CropKeepsTheOpaqueArea) {
  TGIFImage img;
  const auto pal = Palette(4);
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  std::vector<Byte> px(6 * 5, 3);
  // Every pixel starts as index 3, which the control extension makes transparent. Opaque ones are
  // at column 2, row 1 and column 4, row 3.
  px[1 * 6 + 2] = 1;
  px[3 * 6 + 4] = 2;
  auto* f = AddFrame(img, 10, 20, 6, 5, px);
  // Must come before Crop, which learns the transparent index from it.
  AddGCE(f, 0, dmNone, 3);
  f->Crop();
  // The frame's position on the screen is kept: left 10 + 2 = 12, top 20 + 1 = 21, and the
  // exclusive edges 10 + 4 + 1 = 15 and 20 + 3 + 1 = 24.
  EXPECT_EQ(f->GetBoundsRect(), (TRect{12, 21, 15, 24}));
  EXPECT_EQ(f->GetPixel(0, 0), 1);
  EXPECT_EQ(f->GetPixel(2, 2), 2);
  EXPECT_EQ(f->GetPixel(1, 1), 3);
  // With no opaque pixel there is no area to keep, and the frame becomes empty.
  auto* g = AddFrame(img, 0, 0, 2, 2, {3, 3, 3, 3});
  AddGCE(g, 0, dmNone, 3);
  g->Crop();
  EXPECT_TRUE(g->GetEmpty());
}

TEST(GifFrame, LocalMapFramesAreWrittenNonInterlaced) {
  TGIFImage img;
  const auto local = Palette(4);
  auto* f = AddFrame(img, 0, 0, 4, 9, RandomPixels(36, 4, 1), &local);
  // The flag is set on the source frame but does not survive saving, because the frame has a table
  // of its own. The pixel comparison proves that the rows are also written in plain order, since a
  // cleared flag over interlaced rows would scramble them.
  f->SetInterlaced(true);
  TGIFImage back;
  LoadBytes(back, SaveBytes(img));
  EXPECT_FALSE(back.GetImages()->Images(0)->GetInterlaced());
  EXPECT_EQ(std::vector<Byte>(back.GetImages()->Images(0)->GetData(), back.GetImages()->Images(0)->GetData() + 36),
            std::vector<Byte>(f->GetData(), f->GetData() + 36));
}

// An image writes each frame as the frame writes itself: frames without a
// table of their own code their pixels as wide as the widest table of the
// image, here a later frame's (64 colours), whichever frame is written.
TEST(GifFrame, ImageWritesEachFrameAsTheFrameWritesItself) {
  TGIFImage img;
  const auto global = Palette(4), local = Palette(64);
  img.GetColorMap()->ImportColorMap(global.data(), 4);
  AddGCE(AddFrame(img, 0, 0, 8, 8, RandomPixels(64, 4, 1)), 5, dmNone);
  AddGCE(AddFrame(img, 2, 2, 5, 5, RandomPixels(25, 64, 2), &local), 5, dmNone);
  AddGCE(AddFrame(img, 1, 3, 6, 4, RandomPixels(24, 4, 3)), 5, dmBackground);
  // The 64 colours of the second frame need 6 bits, although the global table would do with 2. The
  // first and third frames must be coded at this width too.
  ASSERT_EQ(img.GetBitsPerPixel(), 6);
  // Builds the file by hand from its parts, in file order: header, frames, trailer. A
  // byte-for-byte match means the image adds nothing of its own between them.
  TMemoryStream frameByFrame;
  img.GetHeader()->SaveToStream(&frameByFrame);
  for (int32_t i = 0; i < img.GetImages()->Count(); ++i) img.GetImages()->Images(i)->SaveToStream(&frameByFrame);
  TGIFTrailer(&img).SaveToStream(&frameByFrame);
  EXPECT_EQ(SaveBytes(img), Bytes(frameByFrame));
  // A second decoder reads the result, so an error shared by this library's writer and reader
  // cannot go unnoticed.
  const OracleImage seen = GiflibDecode(SaveBytes(img));
  ASSERT_EQ(seen.Frames.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    const TGIFSubImage* f = img.GetImages()->Images(i);
    EXPECT_EQ(seen.Frames[size_t(i)].Pixels, std::vector<Byte>(f->GetData(), f->GetData() + f->GetDataSize())) << i;
  }
}

TEST(GifExtensions, AnApplicationBlockOfNoKnownSizeIsKeptAndWrittenBack) {
  auto gif = SmallGif();
  // an application block of 12 bytes before the frame (the twelfth is
  // skipped; the data is kept as read)
  const std::vector<Byte> app = {'!', 0xFF, 12,  'A', 'B', 'C', 'D', 'E', 'F', 'G',
                                 'H', '1',  '2', '3', 'X', 2,   'z', 'y', 0};
  // Offset 25 lies between the colour table and the frame. An extension belongs to the frame that
  // follows it, hence the look into frame 0 below.
  gif.insert(gif.begin() + 25, app.begin(), app.end());
  TGIFImage img;
  LoadBytes(img, gif);
  ASSERT_EQ(img.GetImages()->Count(), 1);
  TGIFExtensionList* exts = img.GetImages()->Images(0)->GetExtensions();
  ASSERT_EQ(exts->Count(), 1);
  auto* base = exts->Items(0);
  // Compares the exact class; a cast would also accept the derived application extensions.
  EXPECT_EQ(typeid(*base), typeid(TGIFApplicationExtension));
  auto* read = static_cast<TGIFApplicationExtension*>(base);
  EXPECT_EQ(read->GetIdentifier(), "ABCDEFGH");
  EXPECT_EQ(read->GetAuthentication(), "123");
  ASSERT_EQ(read->GetBlocks().size(), 1u);
  EXPECT_EQ(read->GetBlocks()[0].FData, (std::vector<Byte>{'z', 'y'}));
  const auto again = SaveBytes(img);
  // The block comes back with the standard size 11: 'X' is gone and the data sub-block is
  // unchanged. The file is therefore one byte shorter than the one read.
  const std::vector<Byte> written = {'!', 0xFF, 11,  'A', 'B', 'C', 'D', 'E', 'F',
                                     'G', 'H',  '1', '2', '3', 2,   'z', 'y', 0};
  EXPECT_NE(std::search(again.begin(), again.end(), written.begin(), written.end()), again.end());
}

// A block of a label no class is registered for stops the load with an
// error: the stream goes back to where the image started, the frame it
// belongs to is dropped, and a picture loading the file keeps what it held.
TEST(GifExtensions, ABlockOfAnUnknownLabelIsRefused) {
  const std::vector<Byte> block = {'!', 0x99, 3, 'a', 'b', 'c', 0};
  const auto good = SmallGif();
  // Everything between table and trailer, which is one complete frame that can be repeated in
  // another file.
  const std::vector<Byte> frame(good.begin() + 25, good.end() - 1);
  // before the only frame, and before a second frame
  auto first = good;
  first.insert(first.begin() + 25, block.begin(), block.end());
  auto second = good;
  second.insert(second.end() - 1, block.begin(), block.end());
  second.insert(second.end() - 1, frame.begin(), frame.end());
  // The frames read before the bad block remain in the image: none when it precedes the only
  // frame, one when it comes in front of the second.
  for (const auto& [gif, framesRead] : {std::pair{first, 0}, std::pair{second, 1}}) {
    TGIFImage img;
    TMemoryStream ms;
    // With three bytes in front, going back to the image's start at 3 differs from going back to
    // the stream's start at 0.
    ms.WriteBuffer("pad", 3);
    ms.WriteBuffer(gif.data(), static_cast<int64_t>(gif.size()));
    ms.SetPosition(3);
    EXPECT_EQ(MessageOf([&] { img.LoadFromStream(&ms); }), u"Unknown extension type");
    EXPECT_EQ(ms.GetPosition(), 3);
    EXPECT_EQ(img.GetImages()->Count(), framesRead);
  }

  const auto path = TempDir() / "unknown-block.gif";
  WriteFile(path, first);
  const auto earlier = TempDir() / "earlier.gif";
  WriteFile(earlier, good);
  TPicture pic;
  pic.LoadFromFile(Utf8ToString(earlier.string()));
  // Keeps the address of the graphic, so the check after the failed load proves it is the same
  // object and not an equal replacement.
  TGraphic* held = pic.GetGraphic();
  EXPECT_THROW(pic.LoadFromFile(Utf8ToString(path.string())), GIFException);
  EXPECT_EQ(pic.GetGraphic(), held);
  EXPECT_EQ(pic.GetWidth(), 3);
}

// The class for a block is found from its label byte at the stream's
// position, and an application block's from its size and identification;
// the stream is left where each answer leaves it.
TEST(GifExtensions, FindingTheClassOfABlock) {
  // A class here is a callable that makes an extension for a given frame; null is enough, as the
  // object is only asked for its type. An empty callable means that no class was found.
  const auto classOf = [](const TGIFExtensionClass& Class) -> std::string {
    if (!Class) return "none";
    std::unique_ptr<TGIFExtension> e(Class(nullptr));
    const TGIFExtension& made = *e;
    return typeid(made).name();
  };
  // Leaves the stream at 0, where the lookup is to start. Empty input skips the write, because the
  // data pointer of an empty vector may be null.
  const auto streamOf = [](const std::vector<Byte>& Bytes) {
    auto s = std::make_unique<TMemoryStream>();
    if (!Bytes.empty()) s->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    s->SetPosition(0);
    return s;
  };
  const std::string gce = typeid(TGIFGraphicControlExtension).name(), loop = typeid(TGIFAppExtNSLoop).name(),
                    unknown = typeid(TGIFUnknownAppExtension).name(), base = typeid(TGIFApplicationExtension).name();
  // The label, the size 11 and the eleven identification bytes. The size table further down drops
  // the label, since the sub-class lookup starts at the size byte.
  std::vector<Byte> netscape = {0xFF, 11};
  for (char c : std::string("NETSCAPE2.0")) netscape.push_back(Byte(c));
  const struct {
    const char* Name;
    std::vector<Byte> Bytes;
    std::string Class;
  } labels[] = {
      {"graphic control label", {0xF9, 4, 0, 0, 0, 0, 0}, gce},
      {"loop block", netscape, loop},
      {"nothing left", {}, "none"},
  };
  for (const auto& c : labels) {
    SCOPED_TRACE(c.Name);
    auto s = streamOf(c.Bytes);
    EXPECT_EQ(classOf(TGIFExtension::FindExtension(s.get())), c.Class);
    // This lookup only peeks: the position is back at the label whether or not a class was found.
    EXPECT_EQ(s->GetPosition(), 0);
  }

  std::vector<Byte> other = {11, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '.', '0', 1, 0};
  // The expected positions show what each path consumes. A complete identification of 11 bytes is
  // read past its end, 1 + 11 = 12, and one of 10 bytes up to 11. Sizes that are not handled, and
  // an 11-byte one cut short, go back to 0 with the base class. Only the truncated 10-byte case
  // stays where the data ended, 1 + 4 = 5, and has no class.
  const struct {
    const char* Name;
    std::vector<Byte> Bytes;
    std::string Class;
    int64_t Position;
  } sizes[] = {
      {"size 11, registered", std::vector<Byte>(netscape.begin() + 1, netscape.end()), loop, 12},
      {"size 11, not registered", other, unknown, 12},
      {"size 11, cut short", {11, 'A', 'B'}, base, 0},
      {"size 10", {10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 0}, unknown, 11},
      {"size 10, cut short", {10, 'A', 'B', 'C', 'D'}, "none", 5},
      {"size 12", {12, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3', 'X', 0}, base, 0},
      {"size 5", {5, 'a', 'b', 'c', 'd', 'e', 0}, base, 0},
      {"no size byte", {}, base, 0},
  };
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.Name);
    auto s = streamOf(c.Bytes);
    EXPECT_EQ(classOf(TGIFApplicationExtension::FindSubExtension(s.get())), c.Class);
    EXPECT_EQ(s->GetPosition(), c.Position);
  }
}

// A size below ten bytes gets the base class from the lookup and is refused when that class reads
// it, so the message names the block size. A truncated ten-byte identification has no class at all
// and fails earlier, with a different message.
TEST(GifExtensions, AnApplicationBlockBelowTenBytesOrCutShortIsRefused) {
  const struct {
    std::vector<Byte> Block;
    const char16_t* Message;
  } cases[] = {
      {{'!', 0xFF, 5, 'a', 'b', 'c', 'd', 'e', 0}, u"Unsupported Application Extension block size"},
      {{'!', 0xFF, 2, 'z', 'y', 0}, u"Unsupported Application Extension block size"},
  };
  for (const auto& c : cases) {
    auto gif = SmallGif();
    gif.insert(gif.begin() + 25, c.Block.begin(), c.Block.end());
    TGIFImage img;
    EXPECT_EQ(MessageOf([&] { LoadBytes(img, gif); }), c.Message);
  }
  // ten identification bytes announced, four left: no class for the block
  auto gif = SmallGif();
  // Keeps only header and colour table, so the stream ends right after the four identification
  // bytes added next.
  gif.resize(25);
  for (Byte b : {Byte('!'), Byte(0xFF), Byte(10), Byte('A'), Byte('B'), Byte('C'), Byte('D')}) gif.push_back(b);
  TGIFImage img;
  EXPECT_EQ(MessageOf([&] { LoadBytes(img, gif); }), u"Unknown extension type");
}

TEST(GifExtensions, ATenByteApplicationBlockTakesTheNextByteAsItsEleventh) {
  auto gif = SmallGif();
  // identification of 10 bytes, then one data sub-block of 2 bytes
  const std::vector<Byte> block = {'!', 0xFF, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 2, 'z', 'y', 0};
  gif.insert(gif.begin() + 25, block.begin(), block.end());
  TGIFImage img;
  LoadBytes(img, gif);
  ASSERT_EQ(img.GetImages()->Count(), 1);
  auto* app = dynamic_cast<TGIFUnknownAppExtension*>(img.GetImages()->Images(0)->GetExtensions()->Items(0));
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetIdentifier(), "ABCDEFGH");
  // The byte 2 is used twice: as the third authentication character, and still as the length of
  // the data sub-block, which is why 'z' and 'y' arrive intact below.
  EXPECT_EQ(app->GetAuthentication(), std::string("12") + char(2));
  ASSERT_EQ(app->GetBlocks().size(), 1u);
  EXPECT_EQ(app->GetBlocks()[0].FData, (std::vector<Byte>{'z', 'y'}));
}

TEST(GifExtensions, GraphicControlBlockOfOtherSizeIsSkippedWhole) {
  auto gif = SmallGif();
  // a control block announcing 6 bytes, then an extra sub-block
  const std::vector<Byte> gce = {'!', 0xF9, 6, 0x05, 10, 0, 2, 0xAA, 0xBB, 2, 1, 2, 0};
  gif.insert(gif.begin() + 25, gce.begin(), gce.end());
  TGIFImage img;
  LoadBytes(img, gif);
  ASSERT_EQ(img.GetImages()->Count(), 1);
  auto* g = img.GetImages()->Images(0)->GetGraphicControlExtension();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetDelay(), 10);
  EXPECT_TRUE(g->GetTransparent());
  EXPECT_EQ(g->GetDisposal(), dmNoDisposal);
  // The right pixel value shows that reading resumed exactly at the frame; a surplus byte left
  // behind would have shifted everything after it.
  EXPECT_EQ(img.GetImages()->Images(0)->GetPixel(2, 1), 1);
}

TEST(GifExtensions, LoopBlockReadsItsSubBlocks) {
  // Data holds the sub-blocks after the identification: a length, an identifier and its value.
  // Identifier 1 carries the loop count, low byte first, so 9, 1 is 9 + 256 = 0x109. In that case
  // a sub-block with identifier 2 comes first and must not disturb it. Length 2 leaves one byte
  // for a two-byte count and is an error, while an unknown identifier leaves the count at 0.
  struct Case {
    std::vector<Byte> Data;
    int Loops;
    bool Fails;
  } cases[] = {
      {{3, 1, 5, 0, 0}, 5, false},
      {{5, 2, 1, 0, 0, 0, 3, 1, 9, 1, 0}, 0x109, false},
      {{2, 1, 5, 0}, 0, true},
      {{4, 7, 1, 2, 3, 0}, 0, false},  // other identifiers are skipped
  };
  for (const Case& c : cases) {
    std::vector<Byte> ext = {'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    ext.insert(ext.end(), c.Data.begin(), c.Data.end());
    auto gif = SmallGif();
    gif.insert(gif.begin() + 25, ext.begin(), ext.end());
    TGIFImage img;
    if (c.Fails) {
      EXPECT_EQ(MessageOf([&] { LoadBytes(img, gif); }), u"Invalid GIF data");
      continue;
    }
    LoadBytes(img, gif);
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(img.GetImages()->Images(0)->GetExtensions()->Items(0));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetLoops(), c.Loops);
  }
}

TEST(GifExtensions, ColoursAreIndexesOfTheFramesMap) {
  TGIFImage img;
  const auto pal = Palette(2);
  img.GetColorMap()->ImportColorMap(pal.data(), 2);
  auto* f = AddFrame(img, 0, 0, 2, 1, {0, 1});
  auto* gce = AddGCE(f, 0, dmNone);
  auto* text = new TGIFTextExtension(f);
  f->GetExtensions()->Add(text);
  // a colour the map has is found, one it lacks is added to it
  gce->SetTransparentColor(TGIFColorMap::RGB2Color(pal[1]));
  EXPECT_EQ(gce->GetTransparentColorIndex(), 1);
  // Red is not in the map of two, so it is appended as index 2 and the count becomes 3. Merely
  // setting a colour can thus enlarge the table shared by all frames without their own.
  text->SetForegroundColor(clRed);
  text->SetBackgroundColor(TGIFColorMap::RGB2Color(pal[0]));
  EXPECT_EQ(text->Record().TextFGColorIndex, 2);
  EXPECT_EQ(text->Record().TextBGColorIndex, 0);
  EXPECT_EQ(img.GetColorMap()->GetCount(), 3);
  EXPECT_EQ(text->GetForegroundColor(), clRed);
  EXPECT_EQ(gce->GetTransparentColor(), TGIFColorMap::RGB2Color(pal[1]));

  // an extension made without a frame has no map to name a colour in
  TGIFGraphicControlExtension loose(nullptr);
  TGIFTextExtension looseText(nullptr);
  // Both directions are tried for every colour property: reading needs the frame's map as much as
  // writing does.
  const std::function<void()> uses[] = {
      [&] { loose.GetTransparentColor(); },    [&] { loose.SetTransparentColor(clRed); },
      [&] { looseText.GetForegroundColor(); }, [&] { looseText.SetForegroundColor(clRed); },
      [&] { looseText.GetBackgroundColor(); }, [&] { looseText.SetBackgroundColor(clRed); },
  };
  for (const auto& use : uses) EXPECT_EQ(MessageOf(use), u"The extension belongs to no frame");
}

TEST(GifImage, ReaderToleratesPaddingAndAMissingTrailer) {
  auto gif = SmallGif();
  ASSERT_EQ(gif.back(), ';');
  // Three zero bytes between the last frame and the trailer are skipped.
  gif.insert(gif.end() - 1, {0, 0, 0});
  TGIFImage img;
  LoadBytes(img, gif);
  EXPECT_EQ(img.GetImages()->Count(), 1);
  // Removes the padding together with the trailer, so the data ends right after the frame. This
  // counts as a normal end and gives no warning.
  gif.resize(gif.size() - 4);
  TGIFImage cut;
  WarningLog log(cut);
  LoadBytes(cut, gif);
  EXPECT_EQ(cut.GetImages()->Count(), 1);
  EXPECT_TRUE(log.Items.empty());
}

TEST(GifImage, FailedLoadPutsTheStreamBack) {
  auto gif = SmallGif();
  // Ends the file inside the colour table, 7 of its 12 bytes in. The three bytes in front make the
  // restored position differ from the stream's start.
  gif.resize(20);
  TMemoryStream ms;
  ms.WriteBuffer("abc", 3);
  ms.WriteBuffer(gif.data(), static_cast<int64_t>(gif.size()));
  ms.SetPosition(3);
  TGIFImage img;
  EXPECT_THROW(img.LoadFromStream(&ms), GIFException);
  EXPECT_EQ(ms.GetPosition(), 3);
}

TEST(GifImage, SettingsAndTheirLimits) {
  TGIFImage img;
  EXPECT_EQ(MessageOf([&] { img.SetReductionBits(2); }), u"Invalid Bits Per Pixel value");
  EXPECT_EQ(MessageOf([&] { img.SetReductionBits(9); }), u"Invalid Bits Per Pixel value");
  // Both ends of the accepted range, 3 and 8. The refused neighbours 2 and 9 raise, whereas the
  // animation speed below is silently limited to 0 to 1000.
  img.SetReductionBits(3);
  img.SetReductionBits(8);
  EXPECT_EQ(img.GetReductionBits(), 8);
  img.SetAnimationSpeed(-5);
  EXPECT_EQ(img.GetAnimationSpeed(), 0);
  img.SetAnimationSpeed(5000);
  EXPECT_EQ(img.GetAnimationSpeed(), 1000);
  TGIFImage other;
  // Two new images have the same content and still differ; an image equals itself.
  EXPECT_FALSE(img.Equals(&other));
  EXPECT_TRUE(img.Equals(&img));
  // An image without frames cannot be saved, and the version check is what reports it.
  EXPECT_EQ(MessageOf([&] { SaveBytes(img); }), u"Unsupported GIF version");
  EXPECT_EQ(MessageOf([&] { img.Add(nullptr); }), u"Object type not supported for operation");
}

TEST(GifImage, PaletteOfAnImageWithoutColourTablesRaises) {
  TGIFImage img;
  // Clears this single option and keeps the rest. The frame's pixels are all index 0, but neither
  // the image nor the frame has a table, so there is nothing to build a palette from.
  img.SetDrawOptions(img.GetDrawOptions() & ~GIFOption(goDither));
  AddFrame(img, 0, 0, 2, 2, {0, 0, 0, 0});
  EXPECT_EQ(MessageOf([&] { img.GetPalette(); }), u"No global or local color table defined");
}

TEST(GifImage, AssignCopiesFramesButKeepsOwnSettings) {
  TGIFImage src;
  const auto pal = Palette(4);
  src.GetColorMap()->ImportColorMap(pal.data(), 4);
  AddGCE(AddFrame(src, 0, 0, 3, 2, {0, 1, 2, 3, 2, 1}), 7, dmBackground, 1);
  // The two settings are changed only on the source, so the target's 8 bits and LZW below show
  // that Assign leaves them alone.
  src.SetReductionBits(4);
  src.SetCompression(gcRLE);
  TGIFImage dst;
  dst.Assign(&src);
  EXPECT_EQ(dst.GetReductionBits(), 8);
  EXPECT_EQ(dst.GetCompression(), gcLZW);
  // The files match although the images compress by different methods. These six pixels contain no
  // run and no repeated pair, so neither method has anything to shorten; with other pixels the
  // bytes could differ.
  EXPECT_EQ(SaveBytes(dst), SaveBytes(src));
  ASSERT_EQ(dst.GetImages()->Count(), 1);
  EXPECT_EQ(dst.GetImages()->Images(0)->GetGraphicControlExtension()->GetDelay(), 7);
  EXPECT_TRUE(dst.GetIsTransparent());
}

TEST(GifImage, VersionIsTheHighestNeeded) {
  TGIFImage img;
  const auto pal = Palette(4);
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  AddFrame(img, 0, 0, 1, 1, {0});
  EXPECT_EQ(img.GetVersion(), gv87a);
  // An aspect ratio other than 0 needs the newer version. It is reset before the control extension
  // is added, so that the second rise can only come from the extension.
  img.SetAspectRatio(49);
  EXPECT_EQ(img.GetVersion(), gv89a);
  img.SetAspectRatio(0);
  AddGCE(AddFrame(img, 0, 0, 1, 1, {1}), 1, dmNone);
  EXPECT_EQ(img.GetVersion(), gv89a);
}

TEST(GifImage, RegisteredWithPicturesAndTheClipboard) {
  // The registry is asked in capitals while the file below has a lower-case extension, so both
  // spellings must lead to the same class.
  EXPECT_EQ(TPicture::FileFormatClass(u".GIF"), GraphicClassOf<TGIFImage>());
  const auto path = TempDir() / "picture.gif";
  WriteFile(path, SmallGif());
  TPicture pic;
  pic.LoadFromFile(Utf8ToString(path.string()));
  ASSERT_NE(dynamic_cast<TGIFImage*>(pic.GetGraphic()), nullptr);
  EXPECT_EQ(pic.GetWidth(), 3);

  EXPECT_EQ(GetClipboardFormatName(CF_GIF()), u"GIF Image");
}

TEST(GifImage, CopiedToTheClipboardAsABitmapAndAsGifData) {
  TGIFImage img;
  LoadBytes(img, SmallGif());
  Word format = 0;
  uintptr_t data = 0;
  HPALETTE pal = nullptr;
  // the GIF data goes straight onto the open clipboard: closed, it fails
  EXPECT_EQ(MessageOf([&] { img.SaveToClipboardFormat(format, data, pal); }), u"Failed to store GIF on clipboard");
  EXPECT_EQ(data, 0u);
  // From here the order matters: the clipboard is opened and emptied, the call puts the GIF data
  // on it, and the handle it returns is placed by hand. Emptying later would remove the GIF data
  // again.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  img.SaveToClipboardFormat(format, data, pal);
  EXPECT_EQ(format, CF_BITMAP);  // the caller places the bitmap
  ASSERT_NE(SetClipboardData(format, reinterpret_cast<HANDLE>(data)), nullptr);
  CloseClipboard();
  // other programs see a picture and the GIF file
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(md, nullptr);
  EXPECT_TRUE(md->hasFormat(QStringLiteral("image/gif")));
  const QImage picture = QGuiApplication::clipboard()->image();
  ASSERT_EQ(picture.size(), QSize(3, 2));
  Clipboard()->Open();
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_GIF()));
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  TGIFImage gif, bitmap;
  // The handle passed is 0, so the image takes its data from the open clipboard. The text format
  // on the next line is refused even though the clipboard is open.
  gif.LoadFromClipboardFormat(static_cast<Word>(CF_GIF()), 0, nullptr);
  bitmap.LoadFromClipboardFormat(CF_BITMAP, 0, nullptr);
  EXPECT_THROW(gif.LoadFromClipboardFormat(CF_TEXT, 0, nullptr), GIFException);
  Clipboard()->Close();
  EXPECT_EQ(SaveBytes(gif), SmallGif());
  // the bitmap form becomes a frame of the same colours
  ASSERT_EQ(bitmap.GetImages()->Count(), 1);
  const QImage back = bitmap.GetBitmap()->GetImage();
  ASSERT_EQ(back.size(), QSize(3, 2));
  // The mask drops the alpha byte, which may differ between the two pictures without any
  // difference in colour.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(GifImage, ProgressIsRoundedToTheNearestPercent) {
  // three frames of 96 rows: thirds round to 33 and 67
  TGIFImage img;
  const auto pal = Palette(4);
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  // Frames are added before the handler is set, so building them leaves no entries in the log.
  for (int i = 0; i < 3; ++i) AddFrame(img, 0, 0, 1, 96, std::vector<Byte>(96, Byte(i)));
  std::map<String, std::vector<int>> running;
  const TProgressEvent log = [&](TObject*, TProgressStage stage, Byte percent, bool, const TRect&, const String& m) {
    // Start and end notices are ignored. Entries are grouped by message, which keeps saving,
    // rendering and copying apart.
    if (stage == psRunning) running[m].push_back(percent);
  };
  img.SetOnProgress(log);
  SaveBytes(img);
  img.GetImages()->Images(0)->GetBitmap();
  TGIFImage copy;
  copy.SetOnProgress(log);
  copy.Assign(&img);
  // Saving and copying report after each frame: 1/3, 2/3, 3/3. Rendering covers only the first
  // frame and reports before its rows are done; the values fit rows 0, 32 and 64 of 96, so 100
  // does not appear. Cutting the fraction off would give 66 instead of 67.
  EXPECT_EQ(running[u"Saving..."], (std::vector<int>{33, 67, 100}));
  EXPECT_EQ(running[u"Rendering..."], (std::vector<int>{0, 33, 67}));
  EXPECT_EQ(running[u"Copying..."], (std::vector<int>{33, 67, 100}));
}

TEST(GifImage, AStrayBlockEndsTheFramesAndTheTrailerCheckSeesIt) {
  auto gif = SmallGif();
  // 'X' starts no known block. It ends the reading of frames, and the trailer check then does not
  // find the trailer where it looks. Both are warnings, and the frame already read stays usable.
  gif.insert(gif.end() - 1, 'X');
  TGIFImage img;
  WarningLog log(img);
  LoadBytes(img, gif);
  EXPECT_EQ(img.GetImages()->Count(), 1);
  EXPECT_EQ(log.Items, (std::vector<String>{u"Unknown GIF block type", u"Invalid Image trailer"}));
}

TEST(GifImage, BitmapAndTransparentDrawing) {
  TGIFImage img;
  // Without dithering the rendered colours are exactly those of the table, so they can be compared
  // for equality.
  img.SetDrawOptions(img.GetDrawOptions() & ~GIFOption(goDither));
  const std::vector<TGIFColor> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  // The rows are red, green, blue and then 3, 3, green. Index 3 is made transparent by the next
  // line.
  TGIFSubImage* frame = AddFrame(img, 0, 0, 3, 2, {0, 1, 2, 3, 3, 1});
  AddGCE(frame, 0, dmNone, 3);
  frame->SetHasBitmap(true);  // rendered now, freed on request
  EXPECT_TRUE(frame->GetHasBitmap());
  frame->SetHasBitmap(false);
  EXPECT_FALSE(frame->GetHasBitmap());
  TBitmap* bmp = img.GetBitmap();
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->GetWidth(), 3);
  const QImage px = bmp->GetImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(px.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(px.pixel(2, 0) & 0xFFFFFF, 0x0000FFu);
  // drawn on white: the transparent pixels keep the white
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(3, 2);
  // White appears nowhere in the table, so a white pixel after drawing can only be background that
  // was left alone. The first two pixels of the lower row must stay white, and the third must turn
  // green.
  target.GetCanvas()->GetBrush()->SetColor(clWhite);
  target.GetCanvas()->FillRect(TRect{0, 0, 3, 2});
  img.Draw(target.GetCanvas(), TRect{0, 0, 3, 2});
  const QImage out = target.GetImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(out.pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(out.pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(out.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(out.pixel(2, 1) & 0xFFFFFF, 0x00FF00u);
}

// An icon's mask and what a metafile leaves undrawn become the frame's
// transparent pixels; the drawn pixels keep their colour.
TEST(GifFrame, IconAndMetafileKeepTheirTransparency) {
  QImage icoImage(16, 16, QImage::Format_ARGB32);
  icoImage.fill(0);
  // An opaque blue square from 4 to 11 in both directions, on a fully transparent ground. The
  // metafile gets a red one of the same extent, so both sources share one set of test points.
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) icoImage.setPixel(x, y, qRgba(0, 0, 255, 255));
  QByteArray ico;
  QBuffer buf(&ico);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(icoImage.save(&buf, "ICO"));
  TIcon icon;
  TMemoryStream ms;
  ms.WriteBuffer(ico.constData(), static_cast<int32_t>(ico.size()));
  ms.SetPosition(0);
  icon.LoadFromStream(&ms);

  TMetafileEn metafile;
  metafile.SetWidth(16);
  metafile.SetHeight(16);
  {
    // The canvas has its own scope, so it is gone before the metafile is used as a source. The pen
    // is cleared so that no outline can widen the square; the rectangle's right and bottom edges,
    // 12, are exclusive.
    TMetafileCanvasEn c(&metafile, nullptr);
    c.GetBrush()->SetColor(clRed);
    c.GetPen()->SetStyle(psClear);
    c.FillRect(TRect{4, 4, 12, 12});
  }
  const struct {
    const char* Name;
    TGraphic* Source;
    TGIFColor Inside;
  } cases[] = {{"icon", &icon, {0, 0, 255}}, {"metafile", &metafile, {255, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TGIFImage img;
    auto* f = new TGIFSubImage(&img);
    img.GetImages()->Add(f);
    f->Assign(c.Source);
    ASSERT_EQ(f->GetWidth(), 16);
    // Stops the test when there is no transparency, as the next line uses the control extension
    // without checking it.
    ASSERT_TRUE(f->GetTransparent());
    const Byte t = f->GetGraphicControlExtension()->GetTransparentColorIndex();
    // Two corners and two points directly beside the square, left of it at 3 and right of it at
    // 12. Together with the square's own corners below they catch a mask that is off by one.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{15, 15}, std::pair{3, 8}, std::pair{12, 4}})
      EXPECT_EQ(f->GetPixel(x, y), t) << x << "," << y;
    for (auto [x, y] : {std::pair{4, 4}, std::pair{11, 11}, std::pair{8, 8}}) {
      ASSERT_NE(f->GetPixel(x, y), t) << x << "," << y;
      const TGIFColor in = f->GetActiveColorMap()->Entry(f->GetPixel(x, y));
      EXPECT_EQ(std::tuple(in.Red, in.Green, in.Blue), std::tuple(c.Inside.Red, c.Inside.Green, c.Inside.Blue));
    }
  }
}

// A GIF compiled into the program as a resource loads by its name; a name
// the program lacks raises EResNotFound.
TEST(GifImage, LoadsAResourceOfTheProgram) {
  TGIFImage missing;
  // Checked before the possible skip, so the missing name is tested even on machines without the
  // resource compiler.
  EXPECT_THROW(missing.LoadFromResourceName(u"no-such-picture.gif"), EResNotFound);
  const QString rcc = QStringLiteral("/usr/lib/qt6/libexec/rcc");
  if (!QFile::exists(rcc)) GTEST_SKIP() << "Qt's resource compiler (rcc) is not installed";
  QTemporaryDir dir;
  QFile gif(dir.filePath(QStringLiteral("small.gif")));
  ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
  const std::vector<Byte> bytes = SmallGif();
  gif.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  // Closing writes out the buffered data; the compiler runs as a separate process and reads the
  // file from disk.
  gif.close();
  QFile qrc(dir.filePath(QStringLiteral("pictures.qrc")));
  ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
  qrc.write("<RCC><qresource prefix=\"/\"><file>small.gif</file></qresource></RCC>");
  qrc.close();
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.start(rcc, {QStringLiteral("--binary"), QStringLiteral("pictures.qrc"), QStringLiteral("-o"),
                QStringLiteral("pictures.rcc")});
  ASSERT_TRUE(p.waitForFinished() && p.exitCode() == 0) << p.readAllStandardError().toStdString();
  ASSERT_TRUE(QResource::registerResource(dir.filePath(QStringLiteral("pictures.rcc"))));
  TGIFImage img;
  img.LoadFromResourceName(u"small.gif");
  EXPECT_EQ(SaveBytes(img), bytes);
  // Registration is global to the program, so it is undone here, before the temporary directory
  // and the file in it disappear.
  QResource::unregisterResource(dir.filePath(QStringLiteral("pictures.rcc")));
}

// A device context's colour table does not exist here: asking for it says so.
TEST(GifColorMap, DeviceContextColourTablesAreNotSupported) {
  TBitmap eight;
  eight.SetPixelFormat(pf8bit);
  eight.SetSize(4, 4);
  TGIFImage img;
  // Looks for a part of the message only. When nothing is raised, the helper's fallback text lacks
  // that part and the check fails as well.
  EXPECT_NE(MessageOf([&] {
              img.GetColorMap()->ImportDIBColors(eight.GetCanvas()->GetHandle());
            }).find(u"not supported on this platform"),
            String::npos);
}

TEST(GifImage, TrueColourBitmapBecomesAFrame) {
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(30, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      // The address is asked for anew on each row, because bitmap rows may be padded: 30 pixels
      // are 90 bytes, which is no multiple of 4. The bytes of a pixel are stored as blue, green,
      // red.
      Byte* p = static_cast<Byte*>(src.GetScanLine(y)) + 3 * x;
      p[0] = Byte(x * 8);  // blue
      p[1] = Byte(y * 12);
      p[2] = 200;
    }
  for (TColorReduction r : {rmNone, rmNetscape, rmQuantize}) {
    SCOPED_TRACE(int(r));
    TGIFImage img;
    img.SetColorReduction(r);
    // Without reduction, each of the 30 x 20 = 600 different colours would need an entry of its
    // own, and the table ends at 256.
    if (r == rmNone) {
      // 600 colours do not fit one table
      EXPECT_EQ(MessageOf([&] { img.Assign(&src); }), u"Color table overflow");
      continue;
    }
    img.Assign(&src);
    ASSERT_EQ(img.GetImages()->Count(), 1);
    TGIFSubImage* f = img.GetImages()->Images(0);
    EXPECT_EQ(f->GetWidth(), 30);
    EXPECT_LE(f->GetColorMap()->GetCount(), 256);
    // The last pixel was written with blue 29 x 8 = 232 and red 200. The tolerance of 51 is one
    // full step of the cube, wide enough for either reduction method.
    const TGIFColor c = f->GetColorMap()->Entry(f->GetPixel(29, 19));
    EXPECT_NEAR(c.Red, 200, 51);  // the web cube steps by 51
    EXPECT_NEAR(c.Blue, 232, 51);
    TGIFImage back;
    LoadBytes(back, SaveBytes(img));
    // Compares indexes and not colours: saving and loading must not renumber the frame's table.
    EXPECT_EQ(back.GetImages()->Images(0)->GetPixel(29, 19), f->GetPixel(29, 19));
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
