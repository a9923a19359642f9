// Builds chart streams byte by byte from the stream's layout, so that the
// tests check the writer and the reader against the layout itself rather
// than against each other.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "content/chart/KelChart.h"

namespace kelbox::test {

struct Bytes {
  std::string s;
  Bytes& u8(int v) {
    s += static_cast<char>(v);
    return *this;
  }
  Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& i32(int64_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) u8((u >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& dbl(double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
    return *this;
  }
  Bytes& text(const std::u16string& t) {
    i32(static_cast<int64_t>(t.size() * 2));
    for (char16_t c : t) u16(c);
    return *this;
  }
  Bytes& label(const std::u16string& t) {
    u8(static_cast<int>(t.size() * 2));
    for (char16_t c : t) u16(c);
    return *this;
  }
  Bytes& raw(const std::string& r) {
    s += r;
    return *this;
  }
  Bytes& block(const Bytes& b) {
    i32(static_cast<int64_t>(b.s.size()));
    s += b.s;
    return *this;
  }
  Bytes& pen(uint32_t color, int mode, int style, int visible, int width) {
    return i32(color).u8(mode).u8(style).u8(visible).i32(width);
  }
  Bytes& font(const std::u16string& name, int size, uint32_t color, int bold = 0) {
    return text(name).i32(size).u8(1).i32(color).u8(bold).u8(0).u8(0).u8(0);
  }
  Bytes& title(const std::u16string& t, uint32_t brush) {
    return u8(1).u8(2).i32(brush).u8(0).u8(1).text(t).font(u"Arial", 12, 0x800000, 1);
  }
  Bytes& wall(uint32_t brush, int size) { return i32(brush).u8(0).i32(0x20000000).pen(0, 4, 0, 1, 1).i32(size); }
  // An axis whose labels angle and title tell it apart. The three 4-byte
  // floating fields hold 0, as the axes' own values have low halves of 0.
  Bytes& axis(int seed, int visible = 1) {
    u8(1).u8(1).u8(1).pen(0, 4, 0, 1, 2).text(u"0.0").text(u"").u8(1).pen(0x808080, 4, 2, 1, 1).u8(0);
    i32(0).u8(0).u8(1).i32(seed).font(u"Arial", 8, 0).u8(0).u8(1).i32(10).i32(0).u8(0).u8(0);
    i32(0).i32(0).i32(3).i32(2).pen(0x808080, 4, 0, 1, 1).u8(1).i32(0).i32(4).u8(1);
    pen(0x808080, 4, 0, 1, 1)
        .pen(0x808080, 4, 0, 1, 1)
        .i32(0)
        .text(u"Axis" + std::u16string(1, char16_t(u'0' + seed % 10)));
    return font(u"Arial", 8, 0).i32(0).u8(visible);
  }
};

// The chart record of a TNewChart with a value of its own in each field
// the tests look at.
inline Bytes ChartRecord(const std::string& Tag = "NewChart") {
  Bytes b;
  b.i32(0x00E0F0).u8(1).u8(1).u8(0).u8(0).u8(1).u8(1).i32(321).i32(123).u8(1);
  b.title(u"Sales\r\n2026", 0xFFFFFF).title(u"foot", 0xEEEEEE);
  b.u8(1).u8(1).u8(7).u8(1).u8(0).i32(8).u8(0).i32(0x20000000).wall(0xFFFFFF, 0);
  b.u8(0).i32(1).u8(0).i32(0).raw(Tag);
  if (Tag == "NewChart") b.u8(1);
  b.axis(1).wall(0xC0C0C0, 2).i32(15).u8(0xFE).axis(2).pen(0, 4, 0, 1, 1);
  b.u8(2).i32(0xFFFFFF).i32(0x00FFFF).u8(0).text(u"hint");
  b.axis(3).wall(0xC0C0C0, 3);
  b.u8(1).i32(0xFFFFFF).i32(20).pen(0, 4, 0, 0, 1).i32(0).font(u"Arial", 8, 0).pen(0, 4, 0, 1, 1);
  b.i32(0).u8(0).u8(0).u8(1).i32(0).i32(7).u8(0).i32(10).i32(0).u8(1);
  b.i32(11).i32(12).i32(13).i32(14).i32(0).u8(0).i32(1).axis(4).u8(1).u8(1).axis(5);
  b.i32(345).i32(0).u8(1).i32(345).i32(0).i32(0).i32(99);
  return b;
}

// The record of a series of the kind, titled.
inline Bytes SeriesRecord(int Kind, const std::u16string& Title, uint32_t Color) {
  Bytes b;
  b.u8(Kind).u8(1).u8(2).i32(8).pen(0xFFFFFF, 4, 0, 1, 1).i32(0x80FFFF).u8(0).font(u"Arial", 8, 0).u8(0);
  b.pen(0, 4, 0, 1, 1).text(u"##0.## %").i32(Color).u8(1).text(Title).text(u"#,##0.###");
  return b.u8(0).u8(1).u8(5).u8(1).u8(0xFF).u8(1);
}

inline Bytes Header() { return Bytes{}.u16(0x3060).u16(0x0120); }

inline std::string Save(TCustomChart* c) {
  TMemoryStream m;
  SaveTeeChartToStream(c, &m);
  return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.GetSize()));
}

inline void Load(TCustomChart* c, const std::string& bytes) {
  TMemoryStream m;
  m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  m.SetPosition(0);
  LoadTeeChartFromStream(c, &m);
}

}  // namespace kelbox::test
