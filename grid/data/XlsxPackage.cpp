/*
 * Opens a workbook's zip container from a file or from bytes in memory, hands out its parts by
 * index, and builds new containers. Both ways of opening end in Index, which fills the name list
 * and the name map that Find and Read rely on, so a package that is returned is already indexed.
 * Read checks a part's record before it allocates memory, then checks what was unpacked against
 * that record. The writer only collects sources; libzip takes their bytes in Close, so whatever
 * they point to has to last until then.
 */
#include "grid/data/XlsxPackage.h"

#include <zip.h>

#include <QFile>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Deflate unpacks to at most 1032 times its packed size; a record that
// claims more does not hold what it says. (The local headers are not held
// to the directory: the workbook library writes 64-bit sizes in the local
// headers only, and the directory is what libzip reads by.)
constexpr uint64_t MaxDeflateRatio = 1032;

// The text is copied into a String, so callers may release the error right afterwards.
String ZipMessage(zip_error_t* Error) { return Utf8ToString(zip_error_strerror(Error)); }

// Why is a clause without a full stop, as one is added here.
[[noreturn]] void Damaged(const String& Source, const String& Why) {
  throw EReadError(u"\"" + Source + u"\" is not a workbook that can be read: " + Why + u".");
}

}  // namespace

std::unique_ptr<TXlsxPackage> TXlsxPackage::OpenFile(const String& FileName) {
  std::unique_ptr<TXlsxPackage> p(new TXlsxPackage);
  p->FSource = FileName;
  int code = 0;
  p->FZip = zip_open(QFile::encodeName(QString::fromStdU16String(FileName)).constData(), ZIP_RDONLY, &code);
  if (!p->FZip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const String why = ZipMessage(&error);
    zip_error_fini(&error);
    Damaged(FileName, why);
  }
  p->Index();
  return p;
}

std::unique_ptr<TXlsxPackage> TXlsxPackage::OpenBytes(std::string Bytes) {
  std::unique_ptr<TXlsxPackage> p(new TXlsxPackage);
  p->FSource = u"the workbook";
  // The zip source made below points into FBytes without copying, so the string must stay
  // unchanged while the archive is open.
  p->FBytes = std::move(Bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(p->FBytes.data(), p->FBytes.size(), 0, &error);
  if (source) {
    p->FZip = zip_open_from_source(source, ZIP_RDONLY, &error);
    // libzip owns the source only once the open succeeds; after a failure it is still ours to
    // free.
    if (!p->FZip) zip_source_free(source);
  }
  if (!p->FZip) {
    const String why = ZipMessage(&error);
    zip_error_fini(&error);
    Damaged(p->FSource, why);
  }
  zip_error_fini(&error);
  p->Index();
  return p;
}

TXlsxPackage::~TXlsxPackage() {
  // This runs before the members are destroyed, so FBytes still exists while libzip lets go of it.
  // It also covers an Index that throws.
  if (FZip) zip_discard(FZip);
}

void TXlsxPackage::Index() {
  const zip_int64_t n = zip_get_num_entries(FZip, 0);
  if (n < 0) Damaged(FSource, u"its directory cannot be read");
  FNames.reserve(static_cast<size_t>(n));
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(FZip, static_cast<zip_uint64_t>(i), 0);
    if (!name) Damaged(FSource, u"a part has no name");
    std::string s = name;
    // The size before the push is this part's index, equal to i, which keeps FByName and FNames in
    // step. A repeated name is refused because Find could reach only one of the two.
    if (!FByName.emplace(s, FNames.size()).second)
      Damaged(FSource, u"two parts are named \"" + Utf8ToString(s) + u"\"");
    FNames.push_back(std::move(s));
  }
}

int64_t TXlsxPackage::Find(std::string_view Name) const {
  if (!Name.empty() && Name.front() == '/') Name.remove_prefix(1);
  const auto it = FByName.find(std::string(Name));
  return it == FByName.end() ? -1 : static_cast<int64_t>(it->second);
}

// An unreadable record gives 0, the same as an empty part.
uint64_t TXlsxPackage::Size(size_t Index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(FZip, Index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
  return st.size;
}

// Index must be below Count(), as it is not checked here.
std::string TXlsxPackage::Read(size_t Index, uint64_t MaxBytes) const {
  const String part = Utf8ToString(FNames[Index]);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(FZip, Index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
    Damaged(FSource, u"the record of \"" + part + u"\" cannot be read");
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    Damaged(FSource, u"\"" + part + u"\" is encrypted");
  if (st.size > MaxBytes)
    throw EReadError(u"\"" + FSource + u"\" cannot be read: its part \"" + part + u"\" unpacks to more than " +
                     IntToStr(static_cast<int64_t>(MaxBytes >> 20)) + u" MiB.");
  // A packed size of 100 allows a claim of up to 100 * 1032 + 1024 = 104224 bytes.
  if (st.comp_method != ZIP_CM_STORE && st.size > st.comp_size * MaxDeflateRatio + 1024)
    Damaged(FSource, u"\"" + part + u"\" claims more than its packed bytes hold");
  if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size)
    Damaged(FSource, u"\"" + part + u"\" is stored with two sizes");
  zip_file_t* file = zip_fopen_index(FZip, Index, 0);
  if (!file) Damaged(FSource, u"\"" + part + u"\" cannot be opened: " + ZipMessage(zip_get_error(FZip)));
  // One byte more than recorded, so that data longer than its record shows.
  std::string bytes(static_cast<size_t>(st.size) + 1, '\0');
  uint64_t got = 0;
  for (;;) {
    // For a record of 5 bytes the buffer holds 6: good data gives 5 and then a read of 0, which
    // lets libzip reach the end and compare the checksum. A sixth byte fills the buffer, ends the
    // loop and fails the size comparison.
    const zip_int64_t n = zip_fread(file, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // The message belongs to the open file, so it is copied before the file is closed.
      const String why = Utf8ToString(zip_file_strerror(file));
      zip_fclose(file);
      Damaged(FSource, u"\"" + part + u"\" cannot be unpacked: " + why);
    }
    if (n == 0 || got + static_cast<uint64_t>(n) == bytes.size()) {
      got += static_cast<uint64_t>(n);
      break;
    }
    got += static_cast<uint64_t>(n);
  }
  zip_fclose(file);
  if (got != st.size) Damaged(FSource, u"\"" + part + u"\" does not hold the bytes its record gives");
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

TXlsxPackageWriter::TXlsxPackageWriter(const std::string& Path) : FPath(Path) {
  int code = 0;
  // ZIP_EXCL makes an existing file at Path an error instead of adding to it.
  FZip = zip_open(Path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!FZip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const String why = ZipMessage(&error);
    zip_error_fini(&error);
    throw EFCreateError(u"Cannot make the workbook: " + why);
  }
}

TXlsxPackageWriter::~TXlsxPackageWriter() {
  if (FZip) zip_discard(FZip);
}

void TXlsxPackageWriter::Added(const std::string& Name, zip_source_t* Source) {
  if (!Source) throw EWriteError(u"Cannot add \"" + Utf8ToString(Name) + u"\": " + ZipMessage(zip_get_error(FZip)));
  // A name already in the package fails here, as no overwrite flag is given. On success libzip
  // owns Source.
  if (zip_file_add(FZip, Name.c_str(), Source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(Source);
    throw EWriteError(u"Cannot add \"" + Utf8ToString(Name) + u"\": " + ZipMessage(zip_get_error(FZip)));
  }
}

void TXlsxPackageWriter::Copy(const TXlsxPackage& From, size_t Index) {
  Added(From.Name(Index), zip_source_zip(FZip, From.Handle(), Index, 0, 0, -1));
}

void TXlsxPackageWriter::Add(const std::string& Name, std::string Bytes) {
  // A deque never moves its elements when it grows, so pointers to earlier buffers stay valid,
  // even for short strings that keep their characters inside the object.
  const std::string& kept = FBuffers.emplace_back(std::move(Bytes));
  Added(Name, zip_source_buffer(FZip, kept.data(), kept.size(), 0));
}

void TXlsxPackageWriter::AddFile(const std::string& Name, const std::string& Path) {
  Added(Name, zip_source_file(FZip, Path.c_str(), 0, -1));
}

void TXlsxPackageWriter::Close() {
  // On failure the archive stays open and FZip set, so the destructor discards it. After a success
  // FZip is null, and the writer must not be used again.
  if (zip_close(FZip) != 0) {
    const String why = ZipMessage(zip_get_error(FZip));
    throw EWriteError(u"Cannot write the workbook: " + why);
  }
  FZip = nullptr;
  FBuffers.clear();
}

}  // namespace kelbox
