// The zip container of a workbook (.xlsx, .ods), read through libzip. Its
// directory is checked before anything is unpacked: no part may claim an
// unpacked size out of proportion to the file, nor may the parts together
// claim more than an import reads; a part is then unpacked to exactly the
// size its directory record gives, so one that holds more or less (or
// fails its checksum) is damage, never a quiet short or long read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelbox::gridimport {

// A part may unpack to at most this many times the bytes of the whole
// file, or to ZipPartAllowance bytes, whichever is more; all parts
// together to at most MaxImportUnpackedBytes (GridImport.h). Deflate packs
// real sheets ten to fifty times; only crafted data comes near its limit
// of about a thousand.
constexpr int64_t ZipPartRatio = 200;
constexpr int64_t ZipPartAllowance = int64_t{16} << 20;

class TZipPackage {
 public:
  // Opens the container in Bytes (which must outlive it) and checks its
  // directory. Raises EImportError for a damaged or oversized one.
  explicit TZipPackage(std::string_view Bytes);
  ~TZipPackage();
  TZipPackage(const TZipPackage&) = delete;
  TZipPackage& operator=(const TZipPackage&) = delete;

  // The position of the part named Name, or -1.
  int64_t Find(std::string_view Name) const;
  size_t Count() const { return FNames.size(); }
  const std::string& Name(size_t Index) const { return FNames[Index]; }
  // The unpacked bytes of a part. Raises EImportError when they are not
  // what the directory says.
  std::string Read(size_t Index) const;
  std::string Read(std::string_view Name) const;
  // The container with the parts of Parts (name, bytes) stored in place of
  // the ones of the same name, or added; the other parts as they are.
  std::string Repack(const std::vector<std::pair<std::string, std::string>>& Parts);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::vector<std::string> FNames;
  std::vector<uint64_t> FSizes;
};

// Whether Bytes starts as a zip container does.
bool IsZipContainer(std::string_view Bytes);

// Raises EImportError unless the XML in Text ends with the end tag of the
// element it starts with: a part cut short ends anywhere else. Part names
// the part in the message.
void CheckXmlComplete(std::string_view Text, std::string_view Part);

}  // namespace kelbox::gridimport
