/*
 * Reads a compound file held in memory and hands out its streams by directory index. The
 * constructor checks the header, then loads the sector table, the directory and the mini stream in
 * that order, as each step needs what came before. Afterwards Children and Find look up entries
 * and ReadStream collects the bytes, none of them changing the object. Sector numbers and sizes
 * come from the data and are checked against what the file can hold; a bad one raises
 * ECompoundFileError.
 */
#include "content/ole/CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace kelbox {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMaxRegular = 0xFFFFFFFA;
constexpr size_t kHeaderSize = 512;
constexpr size_t kEntrySize = 128;
constexpr size_t kHeaderDifat = 109;

uint16_t CfbU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t CfbU32(const uint8_t* p) {
  // Each byte is widened to unsigned first: as an int, a top byte of 0x80 or more shifted by 24
  // would not fit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Only a to z are folded, so Find matches other letters exactly.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

bool TCompoundFile::HasSignature(const uint8_t* Data, size_t Size) {
  return Size >= sizeof kSignature && std::memcmp(Data, kSignature, sizeof kSignature) == 0;
}

void TCompoundFile::Damaged(const char16_t* What) {
  throw ECompoundFileError(String(u"The embedded object's storage is damaged: ") + What);
}

TCompoundFile::TCompoundFile(std::vector<uint8_t> Data) : FData(std::move(Data)) {
  if (FData.size() < kHeaderSize || !HasSignature(FData.data(), FData.size())) Damaged(u"no compound-file header");
  const uint8_t* h = FData.data();
  const uint16_t major = CfbU16(h + 26);
  const uint16_t shift = CfbU16(h + 30);
  const uint16_t miniShift = CfbU16(h + 32);
  if (CfbU16(h + 28) != 0xFFFE) Damaged(u"byte order");
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) Damaged(u"version or sector size");
  if (miniShift != 6) Damaged(u"mini sector size");
  FSectorSize = 1u << shift;
  FMiniSectorSize = 1u << miniShift;
  FFatCount = CfbU32(h + 44);
  FFirstDir = CfbU32(h + 48);
  FMiniCutoff = CfbU32(h + 56);
  if (FMiniCutoff != 4096) Damaged(u"mini stream cutoff");
  FFirstMiniFat = CfbU32(h + 60);
  FMiniFatCount = CfbU32(h + 64);
  FFirstDifat = CfbU32(h + 68);
  FDifatCount = CfbU32(h + 72);
  // A last sector cut short by its writer reads as if padded with zeros;
  // every sector number must still fall inside the file.
  if (FData.size() <= FSectorSize) Damaged(u"no sectors");
  const size_t body = FData.size() - FSectorSize;
  // Rounded up for a short last sector: 1300 bytes with 512-byte sectors leave a body of 788,
  // hence 2 sectors.
  FSectorCount = static_cast<uint32_t>(std::min<size_t>((body + FSectorSize - 1) / FSectorSize, kMaxRegular));
  ReadFat();
  ReadDirectory();
  ReadMini();
}

// Follows the links from Start until the end mark; a Start that is the end mark gives an empty
// chain. Limit is the most sectors the caller can use, and one more is an error. A chain that is
// too short is returned as it is, so callers that need a full count compare the size themselves.
std::vector<uint32_t> TCompoundFile::Chain(const std::vector<uint32_t>& Table, uint32_t Start, size_t Limit) const {
  std::vector<uint32_t> chain;
  std::vector<bool> seen(Table.size(), false);
  for (uint32_t s = Start; s != kEndOfChain;) {
    if (s >= Table.size()) Damaged(u"chain leaves its table");
    if (seen[s]) Damaged(u"chain runs in a circle");
    if (chain.size() >= Limit) Damaged(u"chain longer than its stream");
    seen[s] = true;
    chain.push_back(s);
    s = Table[s];
  }
  return chain;
}

namespace {

// Copies the sector at N (zeros past a short last sector) into Out.
void CopySector(const std::vector<uint8_t>& Data, size_t SectorSize, uint32_t N, uint8_t* Out) {
  // The header takes the place of the first sector, so sector 2 of 512 bytes starts at (2 + 1) *
  // 512 = 1536.
  const size_t at = (static_cast<size_t>(N) + 1) * SectorSize;
  const size_t have = at < Data.size() ? std::min(SectorSize, Data.size() - at) : 0;
  if (have) std::memcpy(Out, Data.data() + at, have);
  std::memset(Out + have, 0, SectorSize - have);
}

}  // namespace

void TCompoundFile::ReadFat() {
  // More table sectors than the file has sectors cannot be right; checking
  // first keeps a forged count from reserving memory.
  if (FFatCount == 0 || FFatCount > FSectorCount) Damaged(u"table sector count");
  if (FDifatCount > FSectorCount) Damaged(u"extension sector count");
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(FFatCount);
  const uint8_t* h = FData.data();
  for (size_t i = 0; i < kHeaderDifat && fatSectors.size() < FFatCount; ++i)
    fatSectors.push_back(CfbU32(h + 76 + 4 * i));
  // The last slot of an extension sector links to the next: 512 bytes give 127 table sector
  // numbers and a link at byte 508. A table of 200 sectors takes 109 numbers from the header and
  // 91 from one extension.
  const size_t perDifat = FSectorSize / 4 - 1;
  std::vector<uint8_t> buffer(FSectorSize);
  std::vector<bool> seen(FSectorCount, false);
  uint32_t d = FFirstDifat;
  for (uint32_t k = 0; fatSectors.size() < FFatCount; ++k) {
    if (k >= FDifatCount || d >= FSectorCount || seen[d]) Damaged(u"table extension chain");
    seen[d] = true;
    CopySector(FData, FSectorSize, d, buffer.data());
    for (size_t i = 0; i < perDifat && fatSectors.size() < FFatCount; ++i) fatSectors.push_back(CfbU32(&buffer[4 * i]));
    d = CfbU32(&buffer[4 * perDifat]);
  }
  const size_t perSector = FSectorSize / 4;
  FFat.reserve(fatSectors.size() * perSector);
  for (uint32_t s : fatSectors) {
    if (s >= FSectorCount) Damaged(u"table sector past the end");
    CopySector(FData, FSectorSize, s, buffer.data());
    for (size_t i = 0; i < perSector; ++i) FFat.push_back(CfbU32(&buffer[4 * i]));
  }
  // Entries for sectors the file does not have are never followed.
  if (FFat.size() > FSectorCount) FFat.resize(FSectorCount);
}

void TCompoundFile::ReadDirectory() {
  const std::vector<uint32_t> chain = Chain(FFat, FFirstDir, FFat.size());
  if (chain.empty()) Damaged(u"no directory");
  std::vector<uint8_t> buffer(FSectorSize);
  const bool wide = FSectorSize == 4096;
  for (uint32_t s : chain) {
    CopySector(FData, FSectorSize, s, buffer.data());
    for (size_t at = 0; at + kEntrySize <= FSectorSize; at += kEntrySize) {
      const uint8_t* e = &buffer[at];
      TEntry entry;
      const uint16_t nameBytes = CfbU16(e + 64);
      entry.Type = static_cast<TEntryType>(e[66]);
      if (nameBytes > 64 || nameBytes % 2) Damaged(u"entry name length");
      // The name's byte count includes the closing NUL, which is left out: 10 bytes give 4
      // characters. A count of 0 gives an empty name.
      for (size_t i = 0; i + 1 < static_cast<size_t>(nameBytes / 2); ++i)
        entry.Name.push_back(static_cast<char16_t>(CfbU16(e + 2 * i)));
      entry.Left = CfbU32(e + 68);
      entry.Right = CfbU32(e + 72);
      entry.Child = CfbU32(e + 76);
      entry.Start = CfbU32(e + 116);
      entry.Size = CfbU32(e + 120);
      // Files of 512-byte sectors may leave junk in the size's high half.
      if (wide) entry.Size |= static_cast<uint64_t>(CfbU32(e + 124)) << 32;
      // Entries are stored whatever their type, because Left, Right and Child are positions in
      // this list.
      FEntries.push_back(std::move(entry));
    }
  }
  if (FEntries.empty() || FEntries[0].Type != etRoot) Damaged(u"no root entry");
}

void TCompoundFile::ReadMini() {
  const TEntry& root = FEntries[0];
  // The root entry's start and size describe the mini stream, the store for streams below the
  // cutoff. Without it both mini members stay empty.
  if (root.Size == 0) return;
  if (root.Size > static_cast<uint64_t>(FSectorCount) * FSectorSize) Damaged(u"mini stream size");
  const size_t sectors = static_cast<size_t>((root.Size + FSectorSize - 1) / FSectorSize);
  const std::vector<uint32_t> chain = Chain(FFat, root.Start, sectors);
  if (chain.size() < sectors) Damaged(u"mini stream shorter than its size");
  FMiniStream.resize(chain.size() * FSectorSize);
  for (size_t i = 0; i < chain.size(); ++i) CopySector(FData, FSectorSize, chain[i], &FMiniStream[i * FSectorSize]);
  FMiniStream.resize(static_cast<size_t>(root.Size));
  if (FMiniFatCount > FSectorCount) Damaged(u"mini table sector count");
  if (FMiniFatCount == 0) return;
  const std::vector<uint32_t> fatChain = Chain(FFat, FFirstMiniFat, FMiniFatCount);
  std::vector<uint8_t> buffer(FSectorSize);
  for (uint32_t s : fatChain) {
    CopySector(FData, FSectorSize, s, buffer.data());
    for (size_t i = 0; i < FSectorSize / 4; ++i) FMiniFat.push_back(CfbU32(&buffer[4 * i]));
  }
  // The added 1 covers a partial last mini sector: 200 bytes give 200 / 64 + 1 = 4. At an exact
  // multiple one entry too many remains, and ReadStream refuses the sector it stands for.
  const size_t miniSectors = FMiniStream.size() / FMiniSectorSize + 1;
  if (FMiniFat.size() > miniSectors) FMiniFat.resize(miniSectors);
}

// Returns the indices of the direct children in tree order; entries inside a child storage need a
// further call. With A to the left and C to the right of B, B is pushed, then A; A comes out
// first, then B, then C.
std::vector<uint32_t> TCompoundFile::Children(uint32_t Storage) const {
  if (Storage >= FEntries.size()) Damaged(u"storage index");
  std::vector<uint32_t> out;
  std::vector<bool> seen(FEntries.size(), false);
  // In-order walk of the sibling tree with an explicit stack, so that a
  // deep or circular tree in a forged file neither recurses nor loops.
  std::vector<uint32_t> stack;
  uint32_t node = FEntries[Storage].Child;
  while (node != kNoStream || !stack.empty()) {
    while (node != kNoStream) {
      if (node >= FEntries.size() || seen[node]) Damaged(u"directory tree");
      seen[node] = true;
      stack.push_back(node);
      node = FEntries[node].Left;
    }
    node = stack.back();
    stack.pop_back();
    out.push_back(node);
    node = FEntries[node].Right;
  }
  return out;
}

// Gives the index of the first child whose name matches, whatever its type, or -1. The 64-bit
// result leaves room for -1 beside every 32-bit index.
int64_t TCompoundFile::Find(uint32_t Storage, const std::u16string& Name) const {
  for (uint32_t i : Children(Storage)) {
    const std::u16string& n = FEntries[i].Name;
    if (n.size() == Name.size() &&
        std::equal(n.begin(), n.end(), Name.begin(), [](char16_t a, char16_t b) { return Upper(a) == Upper(b); }))
      return i;
  }
  return -1;
}

std::vector<uint8_t> TCompoundFile::ReadStream(uint32_t Index) const {
  if (Index >= FEntries.size() || FEntries[Index].Type != etStream) Damaged(u"not a stream");
  const TEntry& e = FEntries[Index];
  // An empty stream has no sectors, so its start is not looked at.
  if (e.Size == 0) return {};
  std::vector<uint8_t> out;
  // Streams below 4096 bytes lie in 64-byte mini sectors: 100 bytes take 2, and the 128 bytes
  // gathered are cut to 100 at the end. From 4096 on they lie in ordinary sectors: 5000 bytes take
  // 10 of 512.
  if (e.Size < FMiniCutoff) {
    if (e.Size > FMiniStream.size()) Damaged(u"small stream size");
    const size_t count = static_cast<size_t>((e.Size + FMiniSectorSize - 1) / FMiniSectorSize);
    const std::vector<uint32_t> chain = Chain(FMiniFat, e.Start, count);
    if (chain.size() < count) Damaged(u"small stream shorter than its size");
    out.reserve(count * FMiniSectorSize);
    for (uint32_t s : chain) {
      const size_t at = static_cast<size_t>(s) * FMiniSectorSize;
      if (at + FMiniSectorSize > FMiniStream.size() + FMiniSectorSize || at >= FMiniStream.size())
        Damaged(u"small sector past the mini stream");
      // The last mini sector may reach past the end of the mini stream; the missing bytes become
      // zeros, so every sector adds 64 bytes to the result.
      const size_t have = std::min<size_t>(FMiniSectorSize, FMiniStream.size() - at);
      out.insert(out.end(), FMiniStream.begin() + static_cast<ptrdiff_t>(at),
                 FMiniStream.begin() + static_cast<ptrdiff_t>(at + have));
      out.resize(out.size() + (FMiniSectorSize - have), 0);
    }
  } else {
    if (e.Size > static_cast<uint64_t>(FSectorCount) * FSectorSize) Damaged(u"stream size");
    const size_t count = static_cast<size_t>((e.Size + FSectorSize - 1) / FSectorSize);
    const std::vector<uint32_t> chain = Chain(FFat, e.Start, count);
    if (chain.size() < count) Damaged(u"stream shorter than its size");
    out.resize(count * FSectorSize);
    for (size_t i = 0; i < chain.size(); ++i) CopySector(FData, FSectorSize, chain[i], &out[i * FSectorSize]);
  }
  out.resize(static_cast<size_t>(e.Size));
  return out;
}

}  // namespace kelbox
