// Placeable Windows metafiles built record by record, for tests that need
// a picture no program of ours writes.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace kelbox::test {

class PlaceableWmf {
 public:
  // A record: function number, 16-bit parameters, then raw bytes (padded to
  // a whole word).
  PlaceableWmf& Rec(uint16_t fn, std::initializer_list<int16_t> params, const QByteArray& raw = QByteArray()) {
    QByteArray body;
    for (int16_t p : params) body.append(reinterpret_cast<const char*>(&p), 2);
    body += raw;
    if (body.size() % 2) body.append('\0');
    const uint32_t words = 3 + static_cast<uint32_t>(body.size() / 2);
    FRecords.append(reinterpret_cast<const char*>(&words), 4);
    FRecords.append(reinterpret_cast<const char*>(&fn), 2);
    FRecords += body;
    FLargest = std::max(FLargest, words);
    return *this;
  }

  // The file: placeable header with the box (left, top, right, bottom) in
  // units an inch, the metafile header, the records and the end record.
  QByteArray Bytes(int16_t right, int16_t bottom, uint16_t inch, int16_t left = 0, int16_t top = 0) const {
    const QByteArray records = FRecords + QByteArray("\x03\0\0\0\0\0", 6);
    const int16_t header[] = {1, 9, 0x300, 0, 0, 1, 0, 0, 0};
    QByteArray head(reinterpret_cast<const char*>(header), sizeof(header));
    const uint32_t words = static_cast<uint32_t>((head.size() + records.size()) / 2);
    std::memcpy(head.data() + 6, &words, 4);
    std::memcpy(head.data() + 12, &FLargest, 4);
    const uint16_t placeable[10] = {0xCDD7,
                                    0x9AC6,
                                    0,
                                    static_cast<uint16_t>(left),
                                    static_cast<uint16_t>(top),
                                    static_cast<uint16_t>(right),
                                    static_cast<uint16_t>(bottom),
                                    inch,
                                    0,
                                    0};
    uint16_t sum = 0;
    for (uint16_t w : placeable) sum ^= w;
    QByteArray out(reinterpret_cast<const char*>(placeable), sizeof(placeable));
    out.append(reinterpret_cast<const char*>(&sum), 2);
    return out + head + records;
  }

 private:
  QByteArray FRecords;
  uint32_t FLargest = 3;
};

}  // namespace kelbox::test
