// Hand-made grid streams: a little-endian byte builder and the start of a
// grid file of any version, for tests that load what older versions wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/rtl/Streams.h"

namespace kelbox::test {

using Bytes = std::vector<uint8_t>;

// A little-endian byte builder for hand-made streams.
struct Builder {
  Bytes b;
  Builder& i32(int32_t v) { return raw(&v, 4); }
  Builder& u8(uint8_t v) { return raw(&v, 1); }
  Builder& f64(double v) { return raw(&v, 8); }
  Builder& tag(const char* t) { return raw(t, 4); }
  Builder& text(const std::u16string& s) {
    i32(static_cast<int32_t>(s.size() * 2));
    return raw(s.data(), s.size() * 2);
  }
  Builder& ansi(const std::string& s) {
    i32(static_cast<int32_t>(s.size()));
    return raw(s.data(), s.size());
  }
  Builder& raw(const void* p, size_t n) {
    auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
    return *this;
  }
  Builder& bytes(const Bytes& x) { return raw(x.data(), x.size()); }
};

// The grid block of a given version up to and including the options; the
// rest of the block is left out (a short block keeps the grid's values).
inline Builder BlockStart(int32_t Version, int32_t Rows, int32_t Cols, const Bytes& RowData, uint32_t Options) {
  Builder b;
  b.i32(Rows).i32(Cols).bytes(RowData);
  TKelGrid cols;
  cols.SetRows(1);
  cols.SetCols(Cols);
  if (Version == 4) {
    for (int c = 0; c < Cols; ++c) b.i32(64).i32(0).i32(64).u8(1).u8(0).u8(0).u8(0);
  } else {
    for (int c = 0; c < Cols; ++c) {
      TMemoryStream s;
      cols.Columns(c)->SaveToStream(&s);
      b.raw(s.Memory(), s.GetSize());
    }
  }
  b.u8(1).i32(0xFFFFFF).u8(1).i32(0).i32(0);
  b.i32(5).i32(6).i32(7).i32(8).i32(0).i32(0).u8(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
  if (Version < 7) b.raw(&Options, 2);
  else b.i32(4).raw(&Options, 4);
  return b;
}

inline Bytes Stream(int32_t Version, const Builder& Block, const char* Trailer) {
  Builder f;
  f.i32(Version).tag("KGRD").i32(static_cast<int32_t>(Block.b.size())).bytes(Block.b);
  if (Trailer) f.raw(Trailer, 7);
  return f.b;
}

}  // namespace kelbox::test
