// Private to the metafile code: metafiles behind their handles, the record
// writer, and the checks that make stored bytes safe to walk.
#pragma once

#include <QImage>
#include <QRegion>
#include <cstring>
#include <vector>

#include "platform/graphics/Metafile.h"

namespace kelbox::gdi {
struct DC;
}

namespace kelbox::emf {

// A metafile is its file bytes, already checked (see Sound).
struct Metafile {
  std::vector<uint8_t> bits;
};
HENHMETAFILE Add(std::vector<uint8_t> bits);
Metafile* Find(HENHMETAFILE h);

// The header and record-size checks of SetEnhMetaFileBits.
bool Sound(const uint8_t* data, size_t size);
// Whether the player and the Windows-metafile writer read the record at r
// (framed inside its metafile by Sound): a type they draw or convert, whose
// fields libUEMF has found inside the record. A text record is left to its
// reader, which checks the string and the spacing array apart: text whose
// spacing array lies outside the record keeps the font's own spacing, as
// other readers draw it.
bool Readable(const uint8_t* r);

// Appends records. Begin writes the type and a size placeholder; End pads
// the record to 4 bytes, writes its size and counts it.
class Writer {
 public:
  size_t Begin(uint32_t type) {
    const size_t at = FBytes.size();
    U32(type);
    U32(0);
    return at;
  }
  void End(size_t at) {
    while (FBytes.size() % 4) FBytes.push_back(0);
    const uint32_t size = static_cast<uint32_t>(FBytes.size() - at);
    std::memcpy(FBytes.data() + at + 4, &size, 4);
    ++FRecords;
  }
  void U32(uint32_t v) { Raw(&v, 4); }
  void I32(int32_t v) { Raw(&v, 4); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void F32(float v) { Raw(&v, 4); }
  void Rect(const TRect& r) {
    I32(r.Left);
    I32(r.Top);
    I32(r.Right);
    I32(r.Bottom);
  }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    FBytes.insert(FBytes.end(), b, b + n);
  }
  void Zeros(size_t n) { FBytes.insert(FBytes.end(), n, 0); }
  // Overwrites 4 bytes at an offset written before.
  void Patch32(size_t at, uint32_t v) { std::memcpy(FBytes.data() + at, &v, 4); }
  size_t Size() const { return FBytes.size(); }
  uint32_t Records() const { return FRecords; }
  std::vector<uint8_t>& Bytes() { return FBytes; }

 private:
  std::vector<uint8_t> FBytes;
  uint32_t FRecords = 0;
};

// Region data (the 32-byte header and its rectangles, right and bottom
// exclusive) of r.
void WriteRegion(Writer& w, const QRegion& r);
size_t RegionSize(const QRegion& r);
// A device-independent bitmap (info header, colours, rows) of image: 1 bit
// for a monochrome picture, else 32 bits. bitsOffset: where its rows start.
std::vector<uint8_t> Dib(const QImage& image, bool mono, uint32_t& bitsOffset);

// The advance of each character of text in the DC's font and mapping,
// rounded at each character's end so that they add up to the line's width:
// what a text record carries when its caller gave none.
std::vector<int32_t> TextAdvances(gdi::DC* dc, const Char* text, int count);
// Rescales a line's character advances by num / den, between a text
// record's logical units and the device pixels a DC places characters by:
// each character's end is scaled from the line's start, so that rounding
// does not add up along the line.
void ScaleAdvances(std::vector<int32_t>& adv, double num, double den);

// Reads little-endian values from a record already known to hold them.
inline uint32_t U32At(const uint8_t* p, size_t off) {
  uint32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}
inline int32_t I32At(const uint8_t* p, size_t off) { return static_cast<int32_t>(U32At(p, off)); }
inline uint16_t U16At(const uint8_t* p, size_t off) {
  uint16_t v;
  std::memcpy(&v, p + off, 2);
  return v;
}
inline int16_t I16At(const uint8_t* p, size_t off) { return static_cast<int16_t>(U16At(p, off)); }

// The private comment that carries calls with no record of their own.
constexpr uint32_t kPrivateTag = 0x424C454B;  // "KELB"
// kPrivateOwnAdvances: the text record that follows carries the font's own
// advances.
enum : uint32_t { kPrivateFocusRect = 1, kPrivateFrameControl = 2, kPrivateOwnAdvances = 3 };

// The pixels of the recording images made so far: a recording DC makes its
// picture's pixels only when something reads them.
uint64_t RecordingPixelsMade();

// Reference screen of recordings: 96 pixels per inch.
constexpr int kRefDpi = 96;

}  // namespace kelbox::emf
