// The zip container of a workbook (.xlsx, .ods), read and written with
// libzip, for the import and for the export into a workbook that exists.
// Its directory can be held to limits before anything is unpacked; a part
// is read whole only after its recorded size is checked against a limit
// and against what its packed bytes can hold, and is then unpacked to
// exactly that size, so one that holds more or less (or fails its
// checksum) is damage, never a quiet short or long read. A new package is
// made of parts copied as they are stored and parts of our own, in a file
// or in memory.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class QIODevice;
struct zip;
struct zip_source;

namespace kelbox {

// A package refused: damaged, or larger than its limits allow. Why says
// what is wrong with it (in words that follow "the workbook is damaged:"
// or "is too large:"), for callers that word the error their own way.
class EZipError : public EReadError {
 public:
  EZipError(const String& Source, const std::string& Why, bool TooLarge);
  const std::string& Why() const { return FWhy; }
  bool TooLarge() const { return FTooLarge; }

 private:
  std::string FWhy;
  bool FTooLarge;
};

// What the directory of a package may claim, checked as it opens: each
// part at most PartRatio times the bytes of the whole package, or
// PartAllowance bytes, whichever is more; all parts together at most
// TotalBytes. Zero checks nothing.
struct TZipLimits {
  int64_t PartRatio = 0;
  int64_t PartAllowance = 0;
  int64_t TotalBytes = 0;
};

class TZipPackage {
 public:
  // Raise EZipError saying why when the file (or the bytes, which must
  // outlive the package) is no zip container, a damaged one, or one whose
  // directory claims more than Limits allow.
  static std::unique_ptr<TZipPackage> OpenFile(const String& FileName, const TZipLimits& Limits = {});
  static std::unique_ptr<TZipPackage> OpenView(std::string_view Bytes, const TZipLimits& Limits = {});
  ~TZipPackage();
  TZipPackage(const TZipPackage&) = delete;
  TZipPackage& operator=(const TZipPackage&) = delete;

  size_t Count() const { return FNames.size(); }
  const std::string& Name(size_t Index) const { return FNames[Index]; }
  // The index of the part named Name (a leading "/" aside), or -1.
  int64_t Find(std::string_view Name) const;
  // The part's unpacked size as its record gives it.
  uint64_t Size(size_t Index) const { return FSizes[Index]; }
  // The part's bytes. Raises EZipError when its record claims more than
  // MaxBytes, or more than its packed bytes can unpack to, or when its
  // bytes do not match the record (size, checksum). By name, a part that
  // is missing is damage.
  std::string Read(size_t Index, uint64_t MaxBytes = UINT64_MAX) const;
  std::string Read(std::string_view Name, uint64_t MaxBytes = UINT64_MAX) const;
  // The part's bytes as a stream, for the reader of a large part.
  std::unique_ptr<QIODevice> Stream(size_t Index) const;

  // What messages call the package: its file's name, or "the workbook".
  const String& Source() const { return FSource; }

 private:
  friend class TZipWriter;
  TZipPackage() = default;
  void Index(int64_t PackageBytes, const TZipLimits& Limits);
  [[noreturn]] void Damaged(const std::string& Why) const;
  zip* FZip = nullptr;
  String FSource;
  std::vector<std::string> FNames;
  std::vector<uint64_t> FSizes;
  std::unordered_map<std::string, size_t> FByName;
};

class TZipWriter {
 public:
  // Starts a new package at Path (in the file system's encoding); raises
  // EFCreateError when it cannot be made.
  explicit TZipWriter(const std::string& Path);
  // Starts a new package in memory, for Bytes after Close.
  TZipWriter();
  // A package not closed is dropped.
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Part Index of From, as it is stored there (From must outlive Close).
  void Copy(const TZipPackage& From, size_t Index);
  // A part of the given bytes, deflated or (Stored) as they are, or of a
  // file's bytes (read at Close), deflated (Fast: at the quickest level,
  // for a large part written anew, which packs a little less tight).
  void Add(const std::string& Name, std::string Bytes, bool Stored = false);
  void AddFile(const std::string& Name, const std::string& Path, bool Fast = false);
  // Writes the package; raises EWriteError saying why it could not.
  void Close();
  // The bytes of a package made in memory.
  std::string Bytes() const;

 private:
  int64_t Added(const std::string& Name, zip_source* Source, bool Stored);
  zip* FZip = nullptr;
  zip_source* FMemory = nullptr;     // the package's bytes when made in memory
  std::deque<std::string> FBuffers;  // the bytes of the parts added, until Close
};

// Whether Bytes starts as a zip container does.
bool IsZipContainer(std::string_view Bytes);

}  // namespace kelbox
