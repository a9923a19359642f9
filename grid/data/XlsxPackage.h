// The zip container of a workbook, read and written with libzip: the
// parts by name, each read whole only after its recorded size is checked
// against a limit and against what its packed bytes can hold, and a new
// package made of parts copied as they are stored and parts of our own.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Types.h"

struct zip;
struct zip_source;

namespace kelbox {

class TXlsxPackage {
 public:
  // Raises EReadError saying why when the file (or the bytes) is no zip
  // container, or a damaged one.
  static std::unique_ptr<TXlsxPackage> OpenFile(const String& FileName);
  static std::unique_ptr<TXlsxPackage> OpenBytes(std::string Bytes);
  ~TXlsxPackage();
  TXlsxPackage(const TXlsxPackage&) = delete;
  TXlsxPackage& operator=(const TXlsxPackage&) = delete;

  size_t Count() const { return FNames.size(); }
  const std::string& Name(size_t Index) const { return FNames[Index]; }
  // The index of the part named Name (without a leading "/"), or -1.
  int64_t Find(std::string_view Name) const;
  // The part's unpacked size as its record gives it.
  uint64_t Size(size_t Index) const;
  // The part's bytes. Raises EReadError when its record claims more than
  // MaxBytes, or more than its packed bytes can unpack to, or when its
  // bytes do not match the record (size, checksum).
  std::string Read(size_t Index, uint64_t MaxBytes) const;

  // For the writer's copies and for streaming a part.
  zip* Handle() const { return FZip; }
  const String& Source() const { return FSource; }

 private:
  TXlsxPackage() = default;
  void Index();
  zip* FZip = nullptr;
  String FSource;      // the file's name, or "the workbook" for bytes
  std::string FBytes;  // the package's bytes when it was opened from them
  std::vector<std::string> FNames;
  std::unordered_map<std::string, size_t> FByName;
};

class TXlsxPackageWriter {
 public:
  // Starts a new package at Path (in the file system's encoding); raises
  // EFCreateError when it cannot be made.
  explicit TXlsxPackageWriter(const std::string& Path);
  // A package not closed is dropped.
  ~TXlsxPackageWriter();
  TXlsxPackageWriter(const TXlsxPackageWriter&) = delete;
  TXlsxPackageWriter& operator=(const TXlsxPackageWriter&) = delete;

  // Part Index of From, as it is stored there (From must outlive Close).
  void Copy(const TXlsxPackage& From, size_t Index);
  // A part of the given bytes, or of a file's bytes (read at Close),
  // deflated.
  void Add(const std::string& Name, std::string Bytes);
  void AddFile(const std::string& Name, const std::string& Path);
  // Writes the package; raises EWriteError saying why it could not.
  void Close();

 private:
  void Added(const std::string& Name, struct zip_source* Source);
  zip* FZip = nullptr;
  std::string FPath;
  std::deque<std::string> FBuffers;  // the bytes of the parts added, until Close
};

}  // namespace kelbox
