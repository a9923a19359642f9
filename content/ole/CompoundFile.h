// A reader of compound files (structured storage): the sector allocation
// table with its extension chain, the directory tree and the mini stream.
// The whole file is held in memory; every sector number, chain, count and
// size is checked against the bytes that are there, and a chain that runs
// in a circle or past the file raises instead of looping or reading beyond
// the end. Nothing here writes: embedded objects keep their storage as the
// bytes they were loaded from.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

KELBOX_EXCEPTION(ECompoundFileError, Exception);

class KELBOX_API TCompoundFile {
 public:
  enum TEntryType : uint8_t { etEmpty = 0, etStorage = 1, etStream = 2, etRoot = 5 };
  struct TEntry {
    std::u16string Name;
    TEntryType Type = etEmpty;
    uint32_t Left = 0xFFFFFFFF, Right = 0xFFFFFFFF, Child = 0xFFFFFFFF;
    uint32_t Start = 0;
    uint64_t Size = 0;
  };

  // Parses Data (copied); raises ECompoundFileError on anything damaged.
  explicit TCompoundFile(std::vector<uint8_t> Data);

  // The bytes as loaded.
  const std::vector<uint8_t>& Bytes() const { return FData; }
  const std::vector<TEntry>& Entries() const { return FEntries; }
  // The directory indexes of the entries directly under the storage at
  // Storage (0: the root), in tree order.
  std::vector<uint32_t> Children(uint32_t Storage) const;
  // The index of the stream or storage named Name (compared without regard
  // to letter case, as the format asks) directly under Storage; -1 if none.
  int64_t Find(uint32_t Storage, const std::u16string& Name) const;
  // The content of the stream entry at Index.
  std::vector<uint8_t> ReadStream(uint32_t Index) const;

  // True when Data begins with the compound-file signature.
  static bool HasSignature(const uint8_t* Data, size_t Size);

 private:
  [[noreturn]] static void Damaged(const char16_t* What);
  std::vector<uint32_t> Chain(const std::vector<uint32_t>& Table, uint32_t Start, size_t Limit) const;
  void ReadFat();
  void ReadDirectory();
  void ReadMini();

  std::vector<uint8_t> FData;
  uint32_t FSectorSize = 512;
  uint32_t FMiniSectorSize = 64;
  uint32_t FMiniCutoff = 4096;
  uint32_t FSectorCount = 0;  // whole sectors after the header
  uint32_t FFirstDir = 0, FFirstMiniFat = 0, FMiniFatCount = 0, FFirstDifat = 0, FDifatCount = 0, FFatCount = 0;
  std::vector<uint32_t> FFat, FMiniFat;
  std::vector<TEntry> FEntries;
  std::vector<uint8_t> FMiniStream;  // the root entry's stream, where small streams live
};

}  // namespace kelbox
