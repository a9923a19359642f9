// The zip container of a workbook, read and repacked through libzip.
#include "grid/data/GridImportZip.h"

#include <zip.h>

#include <algorithm>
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

struct TZipPackage::TImpl {
  zip_source_t* Source = nullptr;
  zip_t* Zip = nullptr;
  ~TImpl() {
    if (Zip) zip_discard(Zip);
    if (Source) zip_source_free(Source);
  }
};

bool IsZipContainer(std::string_view Bytes) {
  return Bytes.size() >= 4 && Bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

TZipPackage::TZipPackage(std::string_view Bytes) : FImpl(std::make_unique<TImpl>()) {
  zip_error_t error;
  zip_error_init(&error);
  FImpl->Source = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &error);
  if (!FImpl->Source) {
    zip_error_fini(&error);
    throw std::bad_alloc();
  }
  // The container is read from the source and, for a repack, written back
  // into it: it is kept beyond the archive's life to be read out.
  zip_source_keep(FImpl->Source);
  // Each part's local header and data are checked as it is unpacked.
  FImpl->Zip = zip_open_from_source(FImpl->Source, 0, &error);
  if (!FImpl->Zip) {
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    ZipDamaged("its zip container cannot be read (" + why + ")");
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(FImpl->Zip, 0);
  const int64_t size = static_cast<int64_t>(Bytes.size());
  const int64_t partLimit =
      std::max(ZipPartAllowance, size > INT64_MAX / ZipPartRatio ? INT64_MAX : size * ZipPartRatio);
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FImpl->Zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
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
  zip_file_t* f = zip_fopen_index(FImpl->Zip, Index, 0);
  if (!f)
    ZipDamaged("its part \"" + name + "\" cannot be unpacked (" + zip_error_strerror(zip_get_error(FImpl->Zip)) + ")");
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
  zip_t* z = FImpl->Zip;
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
  FImpl->Zip = nullptr;
  zip_source_t* src = FImpl->Source;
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
