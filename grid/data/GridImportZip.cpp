// The zip container of a workbook, read and repacked through libzip.
#include "grid/data/GridImportZip.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

[[noreturn]] void ZipDamaged(const std::string& What) {
  throw EImportError(u"The workbook is damaged: " + Utf8ToString(What) + u".");
}

[[noreturn]] void ZipTooLarge(const std::string& What) {
  throw EImportError(u"The workbook is too large to import: " + Utf8ToString(What) + u".");
}

std::string Mib(int64_t Bytes) { return std::to_string(Bytes >> 20) + " MiB"; }

}  // namespace

// An archive read from a buffer source: the source is kept beyond the
// archive's life, to be read out after a repack has written into it.
struct TZipArchive {
  zip_source_t* Source = nullptr;
  zip_t* Zip = nullptr;
  TZipArchive() = default;
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;
  ~TZipArchive() {
    if (Zip) zip_discard(Zip);
    if (Source) zip_source_free(Source);
  }
  // Opens Size bytes at Data; Owned makes libzip free them (with free())
  // when it is done, which it must be for a source written into: it lets
  // go of the bytes it held. False with Why when they are no archive.
  bool Open(const void* Data, size_t Size, bool Owned, std::string& Why) {
    zip_error_t error;
    zip_error_init(&error);
    Source = zip_source_buffer_create(Data, Size, Owned ? 1 : 0, &error);
    if (!Source) {
      zip_error_fini(&error);
      throw std::bad_alloc();
    }
    Zip = zip_open_from_source(Source, 0, &error);
    if (!Zip) Why = zip_error_strerror(&error);
    else zip_source_keep(Source);
    zip_error_fini(&error);
    return Zip != nullptr;
  }
};

struct TZipPackage::TImpl {
  std::string_view Bytes;
  TZipArchive Archive;
};

bool IsZipContainer(std::string_view Bytes) {
  return Bytes.size() >= 4 && Bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

TZipPackage::TZipPackage(std::string_view Bytes) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Bytes = Bytes;
  // Each part's local header and data are checked as it is unpacked.
  if (std::string why; !FImpl->Archive.Open(Bytes.data(), Bytes.size(), false, why))
    ZipDamaged("its zip container cannot be read (" + why + ")");
  zip_t* const zip = FImpl->Archive.Zip;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  const int64_t size = static_cast<int64_t>(Bytes.size());
  const int64_t partLimit =
      std::max(ZipPartAllowance, size > INT64_MAX / ZipPartRatio ? INT64_MAX : size * ZipPartRatio);
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      ZipDamaged("an entry of its zip directory cannot be read");
    if (st.size > static_cast<uint64_t>(partLimit))
      ZipTooLarge("its part \"" + std::string(st.name) + "\" claims to unpack to " + std::to_string(st.size) +
                  " bytes, more than " + std::to_string(ZipPartRatio) + " times the file's size");
    total += st.size;
    if (total > static_cast<uint64_t>(MaxImportUnpackedBytes))
      ZipTooLarge("its parts unpack to more than " + Mib(MaxImportUnpackedBytes));
    FNames.emplace_back(st.name);
    FSizes.push_back(st.size);
  }
}

TZipPackage::~TZipPackage() = default;

int64_t TZipPackage::Find(std::string_view Name) const {
  for (size_t i = 0; i < FNames.size(); ++i)
    if (FNames[i] == Name) return static_cast<int64_t>(i);
  return -1;
}

std::string TZipPackage::Read(size_t Index) const {
  const std::string& name = FNames.at(Index);
  zip_t* const zip = FImpl->Archive.Zip;
  zip_file_t* f = zip_fopen_index(zip, Index, 0);
  if (!f) ZipDamaged("its part \"" + name + "\" cannot be unpacked (" + zip_error_strerror(zip_get_error(zip)) + ")");
  std::string out(static_cast<size_t>(FSizes[Index]), '\0');
  size_t got = 0;
  bool failed = false;
  while (got < out.size()) {
    const zip_int64_t n = zip_fread(f, out.data() + got, out.size() - got);
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // One byte more than the directory claims is damage: the rest is never
  // unpacked.
  char extra = 0;
  const bool longer = !failed && got == out.size() && zip_fread(f, &extra, 1) != 0;
  const std::string why = failed ? zip_file_strerror(f) : std::string();
  zip_fclose(f);
  if (failed) ZipDamaged("its part \"" + name + "\" cannot be unpacked (" + why + ")");
  if (longer) ZipDamaged("its part \"" + name + "\" unpacks to more than its zip directory says");
  if (got != out.size()) ZipDamaged("its part \"" + name + "\" unpacks to less than its zip directory says");
  return out;
}

std::string TZipPackage::Read(std::string_view Name) const {
  const int64_t i = Find(Name);
  if (i < 0) ZipDamaged("its part \"" + std::string(Name) + "\" is missing");
  return Read(static_cast<size_t>(i));
}

std::string TZipPackage::Repack(const std::vector<std::pair<std::string, std::string>>& Parts) {
  // Written into, a source lets go of the bytes it was made of: it is made
  // of a copy of its own.
  const std::string_view bytes = FImpl->Bytes;
  void* copy = std::malloc(std::max<size_t>(bytes.size(), 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, bytes.data(), bytes.size());
  TZipArchive archive;
  if (std::string why; !archive.Open(copy, bytes.size(), true, why))
    ZipDamaged("its zip container cannot be read (" + why + ")");
  zip_t* z = archive.Zip;
  for (const auto& [name, bytes] : Parts) {
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    if (!s) throw std::bad_alloc();
    const zip_int64_t at = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (at < 0) {
      zip_source_free(s);
      ZipDamaged("its part \"" + name + "\" cannot be replaced (" + zip_error_strerror(zip_get_error(z)) + ")");
    }
    // Stored: the reader copies it instead of unpacking it again.
    zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) {
    const std::string why = zip_error_strerror(zip_get_error(z));
    ZipDamaged("its zip container cannot be repacked (" + why + ")");
  }
  archive.Zip = nullptr;
  zip_source_t* src = archive.Source;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(src, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(src) != 0)
    ZipDamaged("its repacked zip container cannot be read");
  std::string out(static_cast<size_t>(st.size), '\0');
  size_t got = 0;
  while (got < out.size()) {
    const zip_int64_t n = zip_source_read(src, out.data() + got, out.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  zip_source_close(src);
  if (got != out.size()) ZipDamaged("its repacked zip container cannot be read");
  return out;
}

void CheckXmlComplete(std::string_view Text, std::string_view Part) {
  // The root element's name: the first start tag that is no declaration,
  // comment or document type.
  size_t at = 0;
  std::string_view root;
  while ((at = Text.find('<', at)) != std::string_view::npos) {
    if (at + 1 < Text.size() && Text[at + 1] != '?' && Text[at + 1] != '!') {
      size_t end = at + 1;
      while (end < Text.size() && Text[end] != '>' && Text[end] != '/' && Text[end] > ' ') ++end;
      root = Text.substr(at + 1, end - at - 1);
      break;
    }
    ++at;
  }
  size_t last = Text.size();
  while (last > 0 && static_cast<unsigned char>(Text[last - 1]) <= ' ') --last;
  const std::string_view tail = Text.substr(0, last);
  const bool selfClosed = !root.empty() && tail.ends_with("/>") && tail.find('<', at + 1) == std::string_view::npos;
  const bool closed = !root.empty() && tail.ends_with(">") && tail.size() >= root.size() + 3 &&
                      tail.substr(tail.size() - root.size() - 1, root.size()) == root &&
                      tail.substr(0, tail.size() - root.size() - 1).ends_with("</");
  if (!closed && !selfClosed)
    ZipDamaged("its part \"" + std::string(Part) + "\" ends before its XML does (the file may be cut short)");
}

}  // namespace kelbox::gridimport
