// Metafile handles, the checks on stored enhanced-metafile bytes, and the
// shared pieces of records (regions, bitmaps).
#include "platform/graphics/EmfRecords.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/graphics/BmpCodec.h"

namespace kelbox::emf {

namespace {
// Handles are counted upwards and not handed out again after a delete, so a stale handle finds
// nothing instead of another metafile.
uintptr_t gNextId = 0x20000000;
// A function-local static is built on first use, so the table is ready even for a call made during
// static initialisation.
std::unordered_map<uintptr_t, std::unique_ptr<Metafile>>& Table() {
  static std::unordered_map<uintptr_t, std::unique_ptr<Metafile>> table;
  return table;
}
}  // namespace

// Takes the bytes as they are, without a check. SetEnhMetaFileBits runs Sound first, and
// CopyEnhMetaFile passes on bytes already in the table; a new caller must likewise supply
// well-formed ones, as the readers below index into them directly.
HENHMETAFILE Add(std::vector<uint8_t> bits) {
  auto m = std::make_unique<Metafile>();
  m->bits = std::move(bits);
  const uintptr_t id = gNextId++;
  Table().emplace(id, std::move(m));
  return reinterpret_cast<HENHMETAFILE>(id);
}

// The table keeps ownership. The pointer holds until DeleteEnhMetaFile removes the handle; adding
// other metafiles does not move it.
Metafile* Find(HENHMETAFILE h) {
  if (!h) return nullptr;
  auto it = Table().find(reinterpret_cast<uintptr_t>(h));
  return it == Table().end() ? nullptr : it->second.get();
}

// Establishes what the readers below take for granted: a full header, and records whose sizes add
// up exactly to the total stored in it.
bool Sound(const uint8_t* data, size_t size) {
  if (!data || size < sizeof(ENHMETAHEADER)) return false;
  const uint32_t type = U32At(data, 0), headerSize = U32At(data, 4);
  const uint32_t signature = U32At(data, 40), total = U32At(data, 48);
  if (type != EMR_HEADER || signature != ENHMETA_SIGNATURE) return false;
  // Bytes after the stated total are accepted here; SetEnhMetaFileBits cuts them off.
  if (headerSize < sizeof(ENHMETAHEADER) || headerSize > total || total > size) return false;
  if (headerSize % 4 != 0) return false;
  // Every record must lie inside the file: a reader walks them by size.
  for (size_t at = 0; at < total;) {
    if (total - at < 8) return false;
    const uint32_t n = U32At(data, at + 4);
    // The minimum of 8 makes the walk advance every time, and the last test keeps it from passing
    // the total. With 20 bytes left, a record of 20 ends the walk exactly and one of 24 fails.
    if (n < 8 || n % 4 != 0 || n > total - at) return false;
    at += n;
  }
  return true;
}

namespace {
// A list of what is accepted: a type not named here is refused. The header and end records are not
// on it.
bool Playable(uint32_t type) {
  switch (type) {
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETBRUSHORGEX:
    case U_EMR_SETPIXELV:
    case U_EMR_SETMAPMODE:
    case U_EMR_SETBKMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETSTRETCHBLTMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_OFFSETCLIPRGN:
    case U_EMR_MOVETOEX:
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_SAVEDC:
    case U_EMR_RESTOREDC:
    case U_EMR_SELECTOBJECT:
    case U_EMR_CREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_DELETEOBJECT:
    case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE:
    case U_EMR_ROUNDRECT:
    case U_EMR_LINETO:
    case U_EMR_BEGINPATH:
    case U_EMR_ENDPATH:
    case U_EMR_FILLPATH:
    case U_EMR_STROKEANDFILLPATH:
    case U_EMR_STROKEPATH:
    case U_EMR_SELECTCLIPPATH:
    case U_EMR_ABORTPATH:
    case U_EMR_COMMENT:
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN:
    case U_EMR_INVERTRGN:
    case U_EMR_EXTSELECTCLIPRGN:
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_EXTCREATEFONTINDIRECTW:
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_EXTCREATEPEN:
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX:
    case U_EMR_CLOSEFIGURE:
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_ARC:
    case U_EMR_ARCTO:
    case U_EMR_ANGLEARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_SETARCDIRECTION:
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: return true;
    default: return false;
  }
}
}  // namespace

// Takes no length, so the caller must already know that the whole record lies in memory, for
// instance from the walk in Sound.
bool Readable(const uint8_t* r) {
  const uint32_t type = U32At(r, 0);
  if (!Playable(type)) return false;
  // An EXTTEXTOUTW record bypasses the library's check, so for it true means only that the type is
  // listed.
  return type == U_EMR_EXTTEXTOUTW || U_emf_record_safe(reinterpret_cast<const char*>(r));
}

// Must agree with what WriteRegion puts out: four 32-bit fields and the bounds make 32 bytes, then
// 16 for each rectangle. Three rectangles take 80.
size_t RegionSize(const QRegion& r) { return 32 + 16 * static_cast<size_t>(r.rectCount()); }

void WriteRegion(Writer& w, const QRegion& r) {
  const QRect b = r.boundingRect();
  w.U32(32);  // header size
  w.U32(1);   // RDH_RECTANGLES
  w.U32(static_cast<uint32_t>(r.rectCount()));
  w.U32(static_cast<uint32_t>(16 * r.rectCount()));
  // Right and bottom come from the width and height because QRect::right() names the last pixel
  // inside, while a region record stores the edge after it: left 0 and width 10 must give 10, not
  // 9.
  w.Rect(TRect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()});
  for (const QRect& q : r) w.Rect(TRect{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()});
}

// Returns info header, colour table and pixels in one block, with bitsOffset counted from the
// start of that block. On failure the result is empty and bitsOffset is left unset.
std::vector<uint8_t> Dib(const QImage& image, bool mono, uint32_t& bitsOffset) {
  // The .bmp encoder writes the same pixel part behind its 14-byte file header.
  QImage img = mono ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                    : image.convertToFormat(QImage::Format_RGB32);
  if (mono) {
    // Index 0 black, 1 white, as a monochrome bitmap reads.
    const bool blackFirst = img.colorCount() < 2 || qGray(img.color(0)) < 128;
    // Flipping the indices before the table is replaced keeps the picture the same: with white at
    // 0, a black pixel has index 1 and must become 0.
    if (!blackFirst) img.invertPixels();
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  }
  std::vector<uint8_t> file = bmp::EncodeFile(img, mono ? 1 : 32);
  if (file.size() < 14 + 40) return {};
  // The file counts this offset from its own first byte, so the dropped file header comes off: 54
  // becomes 40.
  bitsOffset = U32At(file.data(), 10) - 14;
  return std::vector<uint8_t>(file.begin() + 14, file.end());
}

}  // namespace kelbox::emf

namespace kelbox {
using namespace emf;

// Frees the bytes as well, so pointers obtained from Find for this handle end here. An unknown
// handle gives false.
BOOL DeleteEnhMetaFile(HENHMETAFILE h) { return Table().erase(reinterpret_cast<uintptr_t>(h)) > 0; }

HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE h) {
  Metafile* m = Find(h);
  // Add takes its vector by value, so the copy has its own bytes and outlives the original.
  return m ? Add(m->bits) : nullptr;
}

UINT GetEnhMetaFileBits(HENHMETAFILE h, UINT size, BYTE* buffer) {
  Metafile* m = Find(h);
  if (!m) return 0;
  const UINT n = static_cast<UINT>(m->bits.size());
  // Without a buffer the call reports the size needed. A buffer that is too small gets the leading
  // bytes, and the result says how many.
  if (!buffer) return n;
  const UINT copied = std::min(size, n);
  std::memcpy(buffer, m->bits.data(), copied);
  return copied;
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!Sound(data, size)) return nullptr;
  const uint32_t total = U32At(data, 48);
  // Keeping exactly the stated total makes the stored size equal to the end of the last record,
  // which the walk in GetEnhMetaFilePaletteEntries depends on.
  return Add(std::vector<uint8_t>(data, data + total));
}

UINT GetEnhMetaFileHeader(HENHMETAFILE h, UINT size, ENHMETAHEADER* header) {
  Metafile* m = Find(h);
  if (!m) return 0;
  if (!header) return sizeof(ENHMETAHEADER);
  const UINT n = std::min<UINT>(size, sizeof(ENHMETAHEADER));
  // Needs no length test because Sound refuses data shorter than this structure.
  std::memcpy(static_cast<void*>(header), m->bits.data(), n);
  return n;
}

// An unknown handle gives GDI_ERROR, while a metafile without a description gives 0. The length n
// counts 16-bit characters, but the offset counts bytes.
UINT GetEnhMetaFileDescription(HENHMETAFILE h, UINT count, Char* text) {
  Metafile* m = Find(h);
  if (!m) return GDI_ERROR;
  const uint8_t* d = m->bits.data();
  const uint32_t headerSize = U32At(d, 4), n = U32At(d, 60), off = U32At(d, 64);
  // The description lies inside the header record, or there is none.
  if (n == 0 || off < sizeof(ENHMETAHEADER) || off > headerSize || n > (headerSize - off) / 2) return 0;
  if (!text) return n;
  const UINT copied = std::min(count, n);
  // No terminator is added, so a shortened copy ends wherever count cut it.
  std::memcpy(text, d + off, copied * 2);
  return copied;
}

UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE h, UINT count, PALETTEENTRY* entries) {
  Metafile* m = Find(h);
  if (!m) return GDI_ERROR;
  const std::vector<uint8_t>& b = m->bits;
  // The palette travels in the end record, which is the last one.
  size_t at = 0, last = 0;
  const uint32_t total = static_cast<uint32_t>(b.size());
  // The sizes are not checked again here: a zero would loop forever, and only the earlier walk in
  // Sound rules that out.
  while (at < total) {
    last = at;
    at += U32At(b.data(), at + 4);
  }
  if (U32At(b.data(), last) != 14 || U32At(b.data(), last + 4) < 20) return 0;
  const uint32_t size = U32At(b.data(), last + 4);
  const uint32_t n = U32At(b.data(), last + 8), off = U32At(b.data(), last + 12);
  // The offset counts from the start of the end record and must clear its four leading fields. A
  // record of 36 bytes with offset 16 has room for at most 5 entries.
  if (n == 0 || off < 16 || off > size || n > (size - off) / 4) return 0;
  if (!entries) return n;
  const UINT copied = std::min(count, n);
  for (UINT i = 0; i < copied; ++i) {
    const uint8_t* e = b.data() + last + off + 4 * i;
    entries[i] = PALETTEENTRY{e[0], e[1], e[2], e[3]};
  }
  return copied;
}

}  // namespace kelbox
