// A small writer of compound files (version 3, 512-byte sectors) made from
// the format's published layout, independent of the reader under test:
// streams below 4096 bytes go into the mini stream, larger ones into
// sectors of their own. Also the pieces an embedded object's storage holds
// (its type record and a cached metafile picture) and the object stream
// around it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelbox::test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Add16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Add32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct CfbStream {
  std::u16string Name;
  Bytes Data;
};

// Root entry and up to three streams under it (one directory sector).
inline Bytes WriteCompoundFile(const std::vector<CfbStream>& Streams) {
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
  const size_t ss = 512;
  Bytes mini;                                   // the mini stream
  std::vector<uint32_t> miniFat;                // its table
  std::vector<std::pair<uint32_t, Bytes>> big;  // (first sector, data) of large streams
  std::vector<uint32_t> starts;
  // sectors: 0 FAT, 1 directory, 2 mini FAT, then the mini stream, then large streams
  for (const CfbStream& s : Streams) {
    if (s.Data.size() < 4096) {
      const uint32_t first = static_cast<uint32_t>(mini.size() / 64);
      const size_t n = (s.Data.size() + 63) / 64;
      for (size_t i = 0; i < n; ++i) miniFat.push_back(i + 1 < n ? first + static_cast<uint32_t>(i) + 1 : kEnd);
      mini.insert(mini.end(), s.Data.begin(), s.Data.end());
      mini.resize(mini.size() + (64 - mini.size() % 64) % 64, 0);
      starts.push_back(s.Data.empty() ? kEnd : first);
    } else {
      starts.push_back(0);  // fixed below
    }
  }
  const uint32_t miniSectors = static_cast<uint32_t>((mini.size() + ss - 1) / ss);
  std::vector<uint32_t> fat = {kFatSect, kEnd, kEnd};
  const uint32_t miniStart = mini.empty() ? kEnd : 3;
  for (uint32_t i = 0; i < miniSectors; ++i) fat.push_back(i + 1 < miniSectors ? 3 + i + 1 : kEnd);
  Bytes body;
  for (size_t k = 0; k < Streams.size(); ++k) {
    if (Streams[k].Data.size() < 4096) continue;
    const uint32_t first = static_cast<uint32_t>(fat.size());
    const size_t n = (Streams[k].Data.size() + ss - 1) / ss;
    for (size_t i = 0; i < n; ++i) fat.push_back(i + 1 < n ? first + static_cast<uint32_t>(i) + 1 : kEnd);
    starts[k] = first;
    Bytes d = Streams[k].Data;
    d.resize(n * ss, 0);
    body.insert(body.end(), d.begin(), d.end());
  }
  fat.resize(ss / 4, kFree);

  Bytes file(ss, 0);
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(sig, sig + 8, file.begin());
  Put16(file, 24, 0x3E);
  Put16(file, 26, 3);
  Put16(file, 28, 0xFFFE);
  Put16(file, 30, 9);
  Put16(file, 32, 6);
  Put32(file, 44, 1);  // FAT sectors
  Put32(file, 48, 1);  // first directory sector
  Put32(file, 56, 4096);
  Put32(file, 60, miniFat.empty() ? kEnd : 2);
  Put32(file, 64, miniFat.empty() ? 0 : 1);
  Put32(file, 68, kEnd);
  Put32(file, 72, 0);
  for (size_t i = 0; i < 109; ++i) Put32(file, 76 + 4 * i, i == 0 ? 0 : kFree);

  Bytes fatSector;
  for (uint32_t v : fat) Add32(fatSector, v);
  Bytes dir(ss, 0);
  auto entry = [&dir](size_t i, const std::u16string& name, uint8_t type, uint32_t right, uint32_t child,
                      uint32_t start, uint32_t size) {
    const size_t at = i * 128;
    for (size_t c = 0; c < name.size(); ++c) Put16(dir, at + 2 * c, name[c]);
    Put16(dir, at + 64, static_cast<uint32_t>(2 * (name.size() + 1)));
    dir[at + 66] = type;
    dir[at + 67] = 1;  // black
    Put32(dir, at + 68, 0xFFFFFFFF);
    Put32(dir, at + 72, right);
    Put32(dir, at + 76, child);
    Put32(dir, at + 116, start);
    Put32(dir, at + 120, size);
  };
  entry(0, u"Root Entry", 5, 0xFFFFFFFF, Streams.empty() ? 0xFFFFFFFF : 1, miniStart,
        static_cast<uint32_t>(mini.size()));
  for (size_t k = 0; k < Streams.size(); ++k)
    entry(k + 1, Streams[k].Name, 2, k + 1 < Streams.size() ? static_cast<uint32_t>(k + 2) : 0xFFFFFFFF, 0xFFFFFFFF,
          starts[k], static_cast<uint32_t>(Streams[k].Data.size()));
  for (size_t k = Streams.size() + 1; k < 4; ++k) {  // unused entries
    Put32(dir, k * 128 + 68, 0xFFFFFFFF);
    Put32(dir, k * 128 + 72, 0xFFFFFFFF);
    Put32(dir, k * 128 + 76, 0xFFFFFFFF);
  }
  Bytes miniFatSector;
  for (uint32_t v : miniFat) Add32(miniFatSector, v);
  miniFatSector.resize(ss, 0xFF);
  mini.resize(miniSectors * ss, 0);

  file.insert(file.end(), fatSector.begin(), fatSector.end());
  file.insert(file.end(), dir.begin(), dir.end());
  file.insert(file.end(), miniFatSector.begin(), miniFatSector.end());
  file.insert(file.end(), mini.begin(), mini.end());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A Windows metafile (no placeable header) of a 100 x 100 window filled
// with Colour (a COLORREF) by a rectangle.
inline Bytes SquareMetafile(uint32_t Colour) {
  Bytes r;
  auto rec = [&r](uint16_t fn, std::vector<uint16_t> params) {
    Add32(r, static_cast<uint32_t>(3 + params.size()));
    Add16(r, fn);
    for (uint16_t p : params) Add16(r, p);
  };
  rec(0x020B, {0, 0});                                                                      // SETWINDOWORG
  rec(0x020C, {100, 100});                                                                  // SETWINDOWEXT
  rec(0x02FC, {0, static_cast<uint16_t>(Colour), static_cast<uint16_t>(Colour >> 16), 0});  // CREATEBRUSHINDIRECT
  rec(0x012D, {0});                                                                         // SELECTOBJECT
  rec(0x041B, {101, 101, 0, 0});  // RECTANGLE bottom, right, top, left
  rec(0x0000, {});                // EOF
  Bytes m;
  Add16(m, 1);
  Add16(m, 9);
  Add16(m, 0x0300);
  Add32(m, static_cast<uint32_t>((18 + r.size()) / 2));
  Add16(m, 1);
  Add32(m, 7);
  Add16(m, 0);
  m.insert(m.end(), r.begin(), r.end());
  return m;
}

// A cached picture record: format 3 (a metafile), no target device.
inline Bytes PresentationStream(const Bytes& Metafile, uint32_t Aspect, uint32_t Width, uint32_t Height) {
  Bytes p;
  Add32(p, 0xFFFFFFFF);
  Add32(p, 3);
  Add32(p, 4);
  Add32(p, Aspect);
  Add32(p, 0xFFFFFFFF);
  Add32(p, 0);
  Add32(p, 0);
  Add32(p, Width);
  Add32(p, Height);
  Add32(p, static_cast<uint32_t>(Metafile.size()));
  p.insert(p.end(), Metafile.begin(), Metafile.end());
  return p;
}

// The type record: user type name and programmatic identifier.
inline Bytes CompObjStream(const std::string& UserType, const std::string& ProgID) {
  Bytes c;
  Add32(c, 0xFFFE0001);
  Add32(c, 0x00000A03);
  Add32(c, 0xFFFFFFFF);
  for (int i = 0; i < 16; ++i) c.push_back(0);
  Add32(c, static_cast<uint32_t>(UserType.size() + 1));
  c.insert(c.end(), UserType.begin(), UserType.end());
  c.push_back(0);
  Add32(c, 0);  // no clipboard format
  Add32(c, static_cast<uint32_t>(ProgID.size() + 1));
  c.insert(c.end(), ProgID.begin(), ProgID.end());
  c.push_back(0);
  return c;
}

// An object's storage with a red (or Colour) square as its cached picture
// of one inch each way.
inline Bytes PictureStorage(uint32_t Colour = 0x0000FF) {
  return WriteCompoundFile({{u"\1CompObj", CompObjStream("Kelbox Test Picture", "Kelbox.TestPicture.1")},
                            {u"\2OlePres000", PresentationStream(SquareMetafile(Colour), 1, 2540, 2540)}});
}

// The object stream: "BDOC", the aspect, the size and the storage.
inline Bytes ObjectStream(const Bytes& Storage, uint32_t Aspect = 1) {
  Bytes b = {'B', 'D', 'O', 'C'};
  Add32(b, Aspect);
  Add32(b, static_cast<uint32_t>(Storage.size()));
  b.insert(b.end(), Storage.begin(), Storage.end());
  return b;
}

}  // namespace kelbox::test
