// The compressed save: its plain image is deflated in blocks while it is
// being written, and the bytes are those of the blocks deflated one after
// the other (a one-block image: the whole image deflated at once), and a
// save that fails leaves its target alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/SysUtils.h"
#include "tests/data/GridImage.h"

using namespace kelbox;
using gridstream::PackBlockSize;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// The compressed container of Plain: the zlib image of its blocks deflated
// one after the other by zlib alone (one block: compress2 of it).
Bytes Container(const Bytes& Plain) { return test::Packed(Plain); }

// The compressed container of Plain made by zlib in one call at the grid's
// level: what an image of one block is.
Bytes OneCall(const Bytes& Plain) {
  uLongf n = compressBound(static_cast<uLong>(Plain.size()));
  Bytes z(n);
  EXPECT_EQ(compress2(z.data(), &n, Plain.data(), static_cast<uLong>(Plain.size()), 9), Z_OK);
  z.resize(n);
  TMemoryStream out;
  out.WriteValue<int32_t>(static_cast<int32_t>(Plain.size()));
  out.WriteBuffer(z.data(), static_cast<int64_t>(z.size()));
  out.WriteBuffer("Encrypt", 7);
  return Bytes(out.Memory(), out.Memory() + out.GetSize());
}

// A sheet of Rows x 4 text cells, one of them larger than a block.
void Fill(TKelGrid& g, Integer Rows) {
  g.SetRows(Rows);
  g.SetCols(4);
  for (Integer r = 0; r < Rows; ++r)
    for (Integer c = 0; c < 4; ++c)
      g.Cells(r, c)->SetText(u"r" + IntToStr(r * 7919 % 100003) + u"c" + IntToStr(c) + String(200, u'.'));
  g.Cells(Rows / 2, 1)->SetText(String(600000, u'w'));
  g.Cells(Rows - 1, 3)->SetBackColor(0x00FF00);
}

// A sheet of two blocks and one of many (deflated on the side) come out as
// their blocks deflated in order.
TEST(GridStreamSave, CompressedSavesAreTheirBlocksDeflatedInOrder) {
  for (Integer rows : {3, 4000}) {
    SCOPED_TRACE(rows);
    TKelGrid g;
    Fill(g, rows);
    Bytes plain = test::Image(g, false);
    plain.resize(plain.size() - 7);
    if (rows > 3) {
      ASSERT_GT(plain.size(), 6 * PackBlockSize) << plain.size();
    }
    const Bytes packed = test::Image(g, true);
    EXPECT_EQ(packed, Container(plain));
    TKelGrid back;
    TMemoryStream s;
    s.WriteBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    s.SetPosition(0);
    back.LoadFromStream(&s);
    EXPECT_EQ(test::Image(back, true), packed);
  }
}

// The writer's own cuts: images ending on, just before and just after a
// block's end, below and above the size deflated on the side, written in
// pieces that straddle the blocks.
TEST(GridStreamSave, TheImageWriterCutsBlocksWithoutChangingTheBytes) {
  const size_t B = PackBlockSize;
  for (size_t size : {size_t{0}, size_t{1}, B - 1, B, B + 1, 5 * B - 1, 5 * B, 5 * B + 1, 9 * B + B / 3}) {
    SCOPED_TRACE(size);
    Bytes plain(size);
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>('a' + (i * i / 7 + i / 4096) % 23);
    gridstream::TImageWriter w(true);
    size_t at = 0;
    for (size_t piece = 1; at < size; piece = piece * 3 + 1) {
      const size_t n = std::min(piece % (2 * B + 5), size - at);
      w.WriteBuffer(plain.data() + at, static_cast<int64_t>(n));
      at += n;
    }
    EXPECT_EQ(w.GetSize(), static_cast<int64_t>(size));
    TMemoryStream s;
    s.WriteBuffer("front", 5);
    w.Commit(&s);
    Bytes got(s.Memory() + 5, s.Memory() + s.GetSize());
    EXPECT_EQ(got, Container(plain));
    if (size <= B) {
      EXPECT_EQ(got, OneCall(plain));
    }
  }
}

// A save over a longer earlier content, in either form: the stream ends
// with the trailer and reads back as the grid.
TEST(GridStreamSave, ASaveOverLongerContentCutsTheStreamAfterTheTrailer) {
  TKelGrid g;
  Fill(g, 3);
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "compressed" : "plain");
    const Bytes image = test::Image(g, packed);
    TMemoryStream s;
    const Bytes old(image.size() + 5000, 0xEE);
    s.WriteBuffer(old.data(), static_cast<int64_t>(old.size()));
    s.SetPosition(0);
    g.SaveToStream(&s, packed, true);
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(image.size()));
    ASSERT_EQ(s.GetSize(), static_cast<int64_t>(image.size()));
    EXPECT_EQ(std::memcmp(s.Memory() + s.GetSize() - 7, packed ? "Encrypt" : "Decrypt", 7), 0);
    TKelGrid back;
    s.SetPosition(0);
    back.LoadFromStream(&s);
    EXPECT_EQ(back.GetRows(), 3);
    EXPECT_EQ(back.Cells(2, 0)->GetText(), g.Cells(2, 0)->GetText());
    EXPECT_EQ(back.Cells(2, 3)->GetBackColor(), 0x00FF00);
  }
}

// A save that raises on its way (here its progress handler, early, midway
// and at the last position, when a large image is being deflated on the
// side) leaves the target stream as it was, and the grid saves as before.
TEST(GridStreamSave, AFailedSaveLeavesTheTargetAsItWas) {
  for (Integer rows : {3, 4000}) {
    TKelGrid g;
    Fill(g, rows);
    const Bytes packed = test::Image(g, true);
    const Integer last = rows * 4 - 1;
    for (Integer at : {0, last / 2, last}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, failing at " + std::to_string(at));
      g.SetOnSaveProgress([at](TObject*, Integer, Integer Pos) {
        if (Pos >= at) throw std::runtime_error("stop");
      });
      TMemoryStream s;
      s.WriteBuffer("kept", 4);
      EXPECT_THROW(g.SaveToStream(&s, true, true), std::runtime_error);
      EXPECT_EQ(s.GetSize(), 4);
      EXPECT_EQ(s.GetPosition(), 4);
      EXPECT_EQ(std::memcmp(s.Memory(), "kept", 4), 0);
      g.SetOnSaveProgress(nullptr);
      EXPECT_EQ(test::Image(g, true), packed);
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
