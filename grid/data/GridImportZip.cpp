// Zip containers of workbooks, looked at before the spreadsheet reader
// unpacks anything: the directory is checked against the file's size and
// the unpacked size allowed, and a workbook whose relationships name its
// parts by absolute paths (as some writers do) is repacked with relative
// ones, which is the only form the reader resolves.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "grid/data/GridImportBook.h"
#include "platform/rtl/Sanitizers.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

constexpr uint32_t ZipEndSignature = 0x06054b50, ZipEntrySignature = 0x02014b50, ZipLocalSignature = 0x04034b50;

uint32_t ZipRead(std::string_view B, size_t At, int Bytes) {
  uint32_t v = 0;
  for (int i = Bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(B[At + static_cast<size_t>(i)]);
  return v;
}

void ZipWrite(TPackageBytes& Out, size_t At, uint32_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out[At + static_cast<size_t>(i)] = static_cast<char>((V >> (8 * i)) & 0xFF);
}

void ZipAppend(TPackageBytes& Out, uint64_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out += static_cast<char>((V >> (8 * i)) & 0xFF);
}

[[noreturn]] void ZipDamaged(const char* What) {
  throw EImportError(u"The workbook is damaged: " + Utf8ToString(What) + u".");
}

struct TZipEntry {
  size_t Central = 0;  // where its directory record starts
  size_t CentralSize = 0;
  uint32_t Local = 0;
  std::string_view Name;
};

struct TZipDirectory {
  size_t End = 0;
  uint32_t At = 0, Size = 0;
  std::vector<TZipEntry> Entries;
};

TZipDirectory ReadZipDirectory(std::string_view Bytes) {
  if (Bytes.size() < 22) ZipDamaged("it is too short to be a zip container");
  TZipDirectory d;
  d.End = std::string_view::npos;
  const size_t lowest = Bytes.size() > 22 + 65535 ? Bytes.size() - 22 - 65535 : 0;
  for (size_t at = Bytes.size() - 22 + 1; at-- > lowest;)
    if (ZipRead(Bytes, at, 4) == ZipEndSignature) {
      d.End = at;
      break;
    }
  if (d.End == std::string_view::npos) ZipDamaged("its zip directory is missing (the file may be cut short)");
  const uint32_t count = ZipRead(Bytes, d.End + 10, 2);
  d.Size = ZipRead(Bytes, d.End + 12, 4);
  d.At = ZipRead(Bytes, d.End + 16, 4);
  if (uint64_t{d.At} + d.Size > d.End) ZipDamaged("its zip directory lies outside the file");
  uint64_t unpacked = 0;
  size_t at = d.At;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 46 > uint64_t{d.At} + d.Size || ZipRead(Bytes, at, 4) != ZipEntrySignature)
      ZipDamaged("its zip directory is cut short");
    const uint32_t packed = ZipRead(Bytes, at + 20, 4);
    const uint32_t size = ZipRead(Bytes, at + 24, 4);
    const uint32_t local = ZipRead(Bytes, at + 42, 4);
    if (packed == UINT32_MAX || size == UINT32_MAX || local == UINT32_MAX)
      throw EImportError(u"The workbook is too large to import: it needs 64-bit zip records.");
    if (uint64_t{local} + 30 + packed > d.At) ZipDamaged("a part of it lies beyond its data");
    unpacked += size;
    if (unpacked > static_cast<uint64_t>(MaxImportUnpackedBytes))
      throw EImportError(u"The workbook is too large to import: its parts unpack to more than " +
                         IntToStr(static_cast<Integer>(MaxImportUnpackedBytes >> 20)) + u" MiB.");
    const size_t nameLen = ZipRead(Bytes, at + 28, 2);
    const size_t recordSize = 46 + nameLen + ZipRead(Bytes, at + 30, 2) + ZipRead(Bytes, at + 32, 2);
    if (at + recordSize > uint64_t{d.At} + d.Size) ZipDamaged("its zip directory is cut short");
    d.Entries.push_back({at, recordSize, local, Bytes.substr(at + 46, nameLen)});
    at += recordSize;
  }
  return d;
}

// An entry's stored bytes and how they are stored (0 as they are, 8
// deflated), or false when its local header or its data lie outside the
// package.
bool ZipEntryData(std::string_view Bytes, const TZipEntry& E, std::string_view& Data, uint32_t& Method) {
  Method = ZipRead(Bytes, E.Central + 10, 2);
  const uint32_t packed = ZipRead(Bytes, E.Central + 20, 4);
  if (uint64_t{E.Local} + 30 > Bytes.size() || ZipRead(Bytes, E.Local, 4) != ZipLocalSignature) return false;
  const uint64_t data = uint64_t{E.Local} + 30 + ZipRead(Bytes, E.Local + 26, 2) + ZipRead(Bytes, E.Local + 28, 2);
  if (data + packed > Bytes.size()) return false;
  Data = Bytes.substr(static_cast<size_t>(data), packed);
  return true;
}

// The unpacked bytes of an entry, or false when it is stored in a way this
// does not read (the reader will then say what is wrong with it).
bool ZipUnpack(std::string_view Bytes, const TZipEntry& E, std::string& Out) {
  const uint32_t size = ZipRead(Bytes, E.Central + 24, 4);
  std::string_view in;
  uint32_t method = 0;
  if (size > static_cast<uint64_t>(MaxImportUnpackedBytes) || !ZipEntryData(Bytes, E, in, method)) return false;
  if (method == 0) {
    if (in.size() != size) return false;
    Out.assign(in);
    return true;
  }
  if (method != 8) return false;
  Out.assign(size, '\0');
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(Out.data());
  z.avail_out = size;
  const int r = inflate(&z, Z_FINISH);
  const bool ok = r == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  return ok;
}

// Whether an entry's unpacked bytes hold Needle (not empty), looked for
// while they are unpacked a piece at a time, so that a large sheet without
// it is never held whole here. True also for an entry this cannot unpack,
// or that unpacks to more than its directory record says, so that
// ZipUnpack says what it makes of it: the scan never goes past that size.
bool ZipEntryHolds(std::string_view Bytes, const TZipEntry& E, std::string_view Needle) {
  const uint64_t size = ZipRead(Bytes, E.Central + 24, 4);
  std::string_view in;
  uint32_t method = 0;
  if (!ZipEntryData(Bytes, E, in, method)) return true;
  if (method == 0) return in.find(Needle) != std::string_view::npos;
  if (method != 8) return true;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return true;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  // Each piece starts with the last bytes of the one before, so that a
  // needle across two pieces is found.
  const size_t keep = Needle.size() - 1;
  std::vector<char> piece(size_t{1} << 16);
  size_t carried = 0;
  bool found = false, unpacked = false;
  while (!found) {
    z.next_out = reinterpret_cast<Bytef*>(piece.data() + carried);
    z.avail_out = static_cast<uInt>(piece.size() - carried);
    const int r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) break;
    const size_t filled = piece.size() - z.avail_out;
    found = std::string_view(piece.data(), filled).find(Needle) != std::string_view::npos;
    if (r == Z_STREAM_END) {
      unpacked = true;
      break;
    }
    if (filled == carried || z.total_out > size) break;  // ends short, or more than it claims
    carried = std::min(keep, filled);
    std::memmove(piece.data(), piece.data() + filled - carried, carried);
  }
  inflateEnd(&z);
  return found || !unpacked;
}

// Target="/xl/worksheets/sheet1.xml" in xl/_rels/ becomes
// Target="worksheets/sheet1.xml"; an absolute target elsewhere becomes a
// path up from xl/.
bool RelativeTargets(std::string& Rels) {
  bool changed = false;
  const std::string key = "Target=\"/";
  for (size_t at = Rels.find(key); at != std::string::npos; at = Rels.find(key, at)) {
    const size_t path = at + key.size();
    if (Rels.compare(path, 3, "xl/") == 0) Rels.replace(at + key.size() - 1, 4, "");
    else Rels.replace(at + key.size() - 1, 1, "../");
    changed = true;
    at += key.size();
  }
  return changed;
}

// Cells with inline strings (<c t="inlineStr"><is><t>..</t></is></c>, as
// some writers give every text, and which the reader skips) become cells
// naming shared strings (<c t="s"><v>N</v></c>); their texts are added to
// Strings, numbered from Base. The runs of a rich inline string are joined.
bool SharedInlineStrings(std::string& Xml, std::vector<std::string>& Strings, size_t Base) {
  if (Xml.find("inlineStr") == std::string::npos) return false;
  std::string out;
  out.reserve(Xml.size());
  size_t at = 0;
  while (true) {
    const size_t is = Xml.find("<is>", at);
    if (is == std::string::npos) break;
    const size_t end = Xml.find("</is>", is);
    if (end == std::string::npos) break;
    out.append(Xml, at, is - at);
    std::string text;
    for (size_t t = Xml.find("<t", is); t != std::string::npos && t < end; t = Xml.find("<t", t + 1)) {
      if (Xml[t + 2] != '>' && Xml[t + 2] != ' ') continue;  // a tag other than <t>
      const size_t open = Xml.find('>', t);
      const size_t close = Xml.find("</t>", open);
      if (open == std::string::npos || close == std::string::npos || close > end) break;
      if (Xml[open - 1] != '/') text.append(Xml, open + 1, close - open - 1);
      t = close;
    }
    out += "<v>" + std::to_string(Base + Strings.size()) + "</v>";
    Strings.push_back(std::move(text));
    at = end + 5;
  }
  out.append(Xml, at, std::string::npos);
  // The type attribute; a cell element's text holds no quotes of its own.
  for (size_t t = out.find("t=\"inlineStr\""); t != std::string::npos; t = out.find("t=\"inlineStr\"", t))
    out.replace(t, 13, "t=\"s\"");
  Xml.swap(out);
  return true;
}

// Appends the local header of a stored entry of Size bytes.
void StoredHeader(TPackageBytes& Out, std::string_view Name, uint32_t Crc, uint32_t Size) {
  ZipAppend(Out, ZipLocalSignature, 4);
  ZipAppend(Out, 20, 2);  // version needed
  ZipAppend(Out, 0, 2);   // flags
  ZipAppend(Out, 0, 2);   // stored
  ZipAppend(Out, 0, 4);   // time and date
  ZipAppend(Out, Crc, 4);
  ZipAppend(Out, Size, 4);
  ZipAppend(Out, Size, 4);
  ZipAppend(Out, static_cast<uint32_t>(Name.size()), 2);
  ZipAppend(Out, 0, 2);
  Out.append(Name);
}

uint32_t StoredCrc(std::string_view Text) { return libdeflate_crc32(0, Text.data(), Text.size()); }

// Appends a stored entry's local header and data; answers its checksum.
uint32_t StoredEntry(TPackageBytes& Out, std::string_view Name, const std::string& Text) {
  const uint32_t crc = StoredCrc(Text);
  StoredHeader(Out, Name, crc, static_cast<uint32_t>(Text.size()));
  Out.append(Text);
  return crc;
}

struct TDecompressorFree {
  void operator()(libdeflate_decompressor* D) const { libdeflate_free_decompressor(D); }
};
using TDecompressor = std::unique_ptr<libdeflate_decompressor, TDecompressorFree>;

// Unpacks deflated entry E of Size bytes onto the end of Out as a stored
// entry (its local header, then its bytes), or leaves Out as it was and
// answers false when its data is not what its directory record says.
bool UnpackStored(std::string_view Bytes, const TZipEntry& E, uint32_t Size, TDecompressor& D, TPackageBytes& Out) {
  std::string_view in;
  uint32_t method = 0;
  if (!ZipEntryData(Bytes, E, in, method) || method != 8) return false;
  if (!D) {
    D.reset(libdeflate_alloc_decompressor());
    if (!D) throw std::bad_alloc();
  }
  const size_t at = Out.size();
  StoredHeader(Out, E.Name, 0, Size);
  const size_t data = Out.size();
  Out.resize(data + Size);
  size_t actual = 0;
  if (libdeflate_deflate_decompress(D.get(), in.data(), in.size(), Out.data() + data, Size, &actual) !=
          LIBDEFLATE_SUCCESS ||
      actual != Size) {
    Out.resize(at);
    return false;
  }
  ZipWrite(Out, at + 14, StoredCrc(std::string_view(Out).substr(data, Size)), 4);
  return true;
}

size_t CountOf(const std::string& Text, const char* What) {
  size_t n = 0;
  for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
  return n;
}

bool InsertBefore(std::string& Text, const char* Closing, const std::string& What) {
  const size_t at = Text.rfind(Closing);
  if (at == std::string::npos) return false;
  Text.insert(at, What);
  return true;
}

}  // namespace

void CheckZipDirectory(std::string_view Bytes) { ReadZipDirectory(Bytes); }

namespace {
// From this size a package's block comes straight from the system.
constexpr size_t PackageMapBytes = size_t{1} << 20;
}  // namespace

void* PackageAllocate(size_t Bytes) {
#if defined(__linux__) && !defined(KELBOX_ASAN)
  if (Bytes >= PackageMapBytes) {
    void* p = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#if !defined(MADV_POPULATE_WRITE)
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    // Advice only: a system without it provides the pages as they are
    // first written. Huge pages take fewer requests for the same bytes,
    // and the block lives only while one workbook is read.
#if defined(MADV_HUGEPAGE)
    static_cast<void>(madvise(p, Bytes, MADV_HUGEPAGE));
#endif
    static_cast<void>(madvise(p, Bytes, MADV_POPULATE_WRITE));
    return p;
  }
#endif
  return ::operator new(Bytes);
}

void PackageFree(void* Block, size_t Bytes) noexcept {
#if defined(__linux__) && !defined(KELBOX_ASAN)
  if (Bytes >= PackageMapBytes) {
    munmap(Block, Bytes);
    return;
  }
#endif
  static_cast<void>(Bytes);  // only mapped blocks need their size back
  ::operator delete(Block);
}

TPackageBytes MendPackage(std::string_view Bytes, uint64_t UnpackUpTo) {
  const TZipDirectory d = ReadZipDirectory(Bytes);
  const size_t n = d.Entries.size();
  // One more slot for a shared strings part the package did not have.
  std::vector<std::string> mended(n + 1);
  std::vector<bool> changed(n + 1);
  size_t rels = n, types = n, strings = n;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view name = d.Entries[i].Name;
    if (name == "xl/_rels/workbook.xml.rels") rels = i;
    else if (name == "[Content_Types].xml") types = i;
    else if (name == "xl/sharedStrings.xml") strings = i;
  }
  const auto unpack = [&](size_t i) {
    if (i >= n || changed[i]) return i < n;
    return ZipUnpack(Bytes, d.Entries[i], mended[i]);
  };
  size_t base = 0;
  if (strings < n && unpack(strings)) base = CountOf(mended[strings], "<si>") + CountOf(mended[strings], "<si/>");
  std::vector<std::string> added;
  // The sheets come first in the package made here, each unpacked once
  // straight into it and stored: they are looked through for inline
  // strings there, and the reader then copies them instead of unpacking
  // them a second time. Sheets past UnpackUpTo bytes together are looked
  // through a piece at a time instead, so that a large workbook is not held
  // unpacked whole beside the reader's own copy of a sheet.
  TPackageBytes out;
  std::vector<bool> placed(n + 1);
  std::vector<uint32_t> newLocal(n + 1), crcs(n + 1), storedSize(n + 1);
  TDecompressor decompressor;
  const auto storable = [&](size_t i, uint64_t Unpacked) {
    const std::string_view name = d.Entries[i].Name;
    return name.starts_with("xl/worksheets/") && name.ends_with(".xml") &&
           ZipRead(Bytes, d.Entries[i].Central + 10, 2) == 8 &&
           Unpacked + ZipRead(Bytes, d.Entries[i].Central + 24, 4) <= UnpackUpTo &&
           // Deflate cannot expand past 1032 to 1: a directory that claims
           // more is not trusted with room of that size ahead of reading.
           ZipRead(Bytes, d.Entries[i].Central + 24, 4) <=
               uint64_t{ZipRead(Bytes, d.Entries[i].Central + 20, 4)} * 1032 + 1024;
  };
  // Room for the sheets stored and the rest copied, so that the sheets are
  // never moved.
  uint64_t planned = 0, room = Bytes.size() + 4096;
  for (size_t i = 0; i < n; ++i)
    if (storable(i, planned)) {
      planned += ZipRead(Bytes, d.Entries[i].Central + 24, 4);
      room += 30 + d.Entries[i].Name.size();
    }
  if (planned > 0 && planned + room < UINT32_MAX) out.reserve(static_cast<size_t>(planned + room));
  uint64_t unpacked = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view name = d.Entries[i].Name;
    if (!name.starts_with("xl/worksheets/") || !name.ends_with(".xml")) continue;
    const uint32_t size = ZipRead(Bytes, d.Entries[i].Central + 24, 4);
    if (storable(i, unpacked) && out.size() + 30 + name.size() + size < UINT32_MAX) {
      const size_t at = out.size();
      if (UnpackStored(Bytes, d.Entries[i], size, decompressor, out)) {
        unpacked += size;
        const std::string_view text = std::string_view(out).substr(out.size() - size);
        if (text.find("inlineStr") == std::string_view::npos) {
          placed[i] = changed[i] = true;
          newLocal[i] = static_cast<uint32_t>(at);
          crcs[i] = ZipRead(out, at + 14, 4);
          storedSize[i] = size;
          continue;
        }
        std::string own(text);
        out.resize(at);
        if (SharedInlineStrings(own, added, base)) {
          mended[i] = std::move(own);
          changed[i] = true;
        }
        continue;
      }
    }
    // Most sheets have no inline strings: they are not unpacked whole.
    if (!ZipEntryHolds(Bytes, d.Entries[i], "inlineStr")) continue;
    std::string text;
    if (ZipUnpack(Bytes, d.Entries[i], text) && SharedInlineStrings(text, added, base)) {
      mended[i] = std::move(text);
      changed[i] = true;
    }
  }
  if (rels < n && unpack(rels)) changed[rels] = RelativeTargets(mended[rels]);
  if (!added.empty()) {
    std::string items;
    for (const std::string& t : added) items += "<si><t xml:space=\"preserve\">" + t + "</t></si>";
    if (strings < n && !mended[strings].empty()) {
      if (InsertBefore(mended[strings], "</sst>", items)) changed[strings] = true;
    } else if (rels < n && unpack(rels) && unpack(types)) {
      mended[n] =
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas.openxmlformats.org/"
          "spreadsheetml/2006/main\">" +
          items + "</sst>";
      changed[n] = InsertBefore(mended[rels], "</Relationships>",
                                "<Relationship Id=\"rIdImportStrings\" Type=\"http://schemas.openxmlformats.org/"
                                "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>") &&
                   InsertBefore(mended[types], "</Types>",
                                "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                                "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
      changed[rels] = changed[rels] || changed[n];
      changed[types] = changed[n];
    }
  }
  bool any = false;
  for (bool c : changed) any = any || c;
  if (!any) return {};

  // Each entry's local part runs to the next one's (or to the directory);
  // all are copied as they are but the ones mended, which are stored anew,
  // and the sheets placed first.
  std::vector<size_t> order(d.Entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d.Entries[a].Local < d.Entries[b].Local; });
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k];
    const TZipEntry& e = d.Entries[i];
    const size_t end = k + 1 < order.size() ? d.Entries[order[k + 1]].Local : d.At;
    if (end < e.Local) ZipDamaged("its parts overlap");
    if (placed[i]) continue;
    if (out.size() > UINT32_MAX - 1) throw EImportError(u"The workbook is too large to import.");
    newLocal[i] = static_cast<uint32_t>(out.size());
    if (changed[i]) {
      crcs[i] = StoredEntry(out, e.Name, mended[i]);
      storedSize[i] = static_cast<uint32_t>(mended[i].size());
      continue;
    }
    out.append(Bytes.substr(e.Local, end - e.Local));
  }
  const std::string_view stringsName = "xl/sharedStrings.xml";
  if (changed[n]) {
    newLocal[n] = static_cast<uint32_t>(out.size());
    crcs[n] = StoredEntry(out, stringsName, mended[n]);
  }
  const size_t dirAt = out.size();
  uint32_t records = static_cast<uint32_t>(n);
  if (changed[n]) {
    ++records;
    ZipAppend(out, ZipEntrySignature, 4);
    ZipAppend(out, 20, 2);  // made by
    ZipAppend(out, 20, 2);  // version needed
    ZipAppend(out, 0, 2);   // flags
    ZipAppend(out, 0, 2);   // stored
    ZipAppend(out, 0, 4);   // time and date
    ZipAppend(out, crcs[n], 4);
    ZipAppend(out, static_cast<uint32_t>(mended[n].size()), 4);
    ZipAppend(out, static_cast<uint32_t>(mended[n].size()), 4);
    ZipAppend(out, static_cast<uint32_t>(stringsName.size()), 2);
    ZipAppend(out, 0, 6);  // extra, comment, disk
    ZipAppend(out, 0, 2);  // internal attributes
    ZipAppend(out, 0, 4);  // external attributes
    ZipAppend(out, newLocal[n], 4);
    out.append(stringsName);
  }
  for (size_t i = 0; i < n; ++i) {
    const TZipEntry& e = d.Entries[i];
    const size_t at = out.size();
    out.append(Bytes.substr(e.Central, e.CentralSize));
    ZipWrite(out, at + 42, newLocal[i], 4);
    if (changed[i]) {
      const uint32_t size = storedSize[i];
      ZipWrite(out, at + 8, 0, 2);
      ZipWrite(out, at + 10, 0, 2);
      ZipWrite(out, at + 16, crcs[i], 4);
      ZipWrite(out, at + 20, size, 4);
      ZipWrite(out, at + 24, size, 4);
    }
  }
  if (out.size() > UINT32_MAX - 1) throw EImportError(u"The workbook is too large to import.");
  const size_t dirSize = out.size() - dirAt;
  out.append(Bytes.substr(d.End, 22));
  const size_t end = out.size() - 22;
  ZipWrite(out, end + 8, records, 2);
  ZipWrite(out, end + 10, records, 2);
  ZipWrite(out, end + 12, static_cast<uint32_t>(dirSize), 4);
  ZipWrite(out, end + 16, static_cast<uint32_t>(dirAt), 4);
  ZipWrite(out, end + 20, 0, 2);  // no comment
  return out;
}

}  // namespace kelbox::gridimport
