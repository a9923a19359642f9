/*
 * Reads and writes zip packages through libzip. Opening a TZipPackage runs Index, which holds the
 * directory's claims to the limits and maps names to entry numbers; Read then unpacks a part whole
 * and checks it against its record, while Stream hands it out in pieces. TZipWriter only collects
 * sources, and libzip reads them when Close writes the archive. Packages copied from, buffers and
 * staged files must therefore last until Close. A writer made without a path keeps the archive in
 * memory, and Bytes gives it out after Close.
 */
#include "grid/data/ZipPackage.h"

#include <zip.h>

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <new>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Deflate unpacks to at most 1032 times its packed size; a record that
// claims more does not hold what it says. (The local headers are not held
// to the directory: the workbook library writes 64-bit sizes in the local
// headers only, and the directory is what libzip reads by.)
constexpr uint64_t MaxDeflateRatio = 1032;

// Rounds down to whole MiB.
std::string Mib(uint64_t Bytes) { return std::to_string(Bytes >> 20) + " MiB"; }

std::string ZipMessage(zip_error_t* Error) { return zip_error_strerror(Error); }

// The message of a libzip error code, as zip_open gives one.
std::string CodeMessage(int Code) {
  zip_error_t error;
  zip_error_init_with_code(&error, Code);
  // Copied out first, because the text belongs to error and goes with zip_error_fini.
  std::string why = ZipMessage(&error);
  zip_error_fini(&error);
  return why;
}

// A part streamed through libzip.
class TZipPartDevice : public QIODevice {
 public:
  // Takes over File, which the destructor closes. The data comes through the package's archive, so
  // the package must outlive the device.
  explicit TZipPartDevice(zip_file_t* File) : FFile(File) { open(QIODevice::ReadOnly); }
  ~TZipPartDevice() override { zip_fclose(FFile); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* Data, qint64 MaxSize) override {
    const zip_int64_t n = zip_fread(FFile, Data, static_cast<zip_uint64_t>(MaxSize));
    // Gives 0 at the end of the part and -1 for a failure; FormulasRead treats the two differently
    // in a device it reads.
    return n < 0 ? -1 : static_cast<qint64>(n);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  zip_file_t* FFile;
};

}  // namespace

// TooLarge picks the wording, a limit passed or a package that cannot be used, and is kept with
// the bare reason beside the full message.
EZipError::EZipError(const String& Source, const std::string& Why, bool TooLarge)
    : EReadError(u"\"" + Source + (TooLarge ? u"\" cannot be read: " : u"\" is not a workbook that can be read: ") +
                 Utf8ToString(Why) + u"."),
      FWhy(Why),
      FTooLarge(TooLarge) {}

// Looks for the signature of a local file header. An archive without entries starts with its end
// record instead and gives false.
bool IsZipContainer(std::string_view Bytes) {
  return Bytes.size() >= 4 && Bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

// Does not return, and callers count on that: the code after a call goes on without a check of its
// own.
void TZipPackage::Damaged(const std::string& Why) const { throw EZipError(FSource, Why, false); }

std::unique_ptr<TZipPackage> TZipPackage::OpenFile(const String& FileName, const TZipLimits& Limits) {
  // Owned from the start, so that an exception from Damaged or Index runs the destructor, which
  // lets go of the archive.
  std::unique_ptr<TZipPackage> p(new TZipPackage);
  p->FSource = FileName;
  const QString name = QString::fromStdU16String(FileName);
  int code = 0;
  p->FZip = zip_open(QFile::encodeName(name).constData(), ZIP_RDONLY, &code);
  if (!p->FZip) p->Damaged(CodeMessage(code));
  p->Index(QFile(name).size(), Limits);
  return p;
}

std::unique_ptr<TZipPackage> TZipPackage::OpenView(std::string_view Bytes, const TZipLimits& Limits) {
  std::unique_ptr<TZipPackage> p(new TZipPackage);
  p->FSource = u"the workbook";
  zip_error_t error;
  zip_error_init(&error);
  // libzip reads the bytes where they lie, and the 0 keeps it from freeing them. They must stay in
  // place as long as the package lives.
  zip_source_t* source = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw std::bad_alloc();
  }
  p->FZip = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!p->FZip) {
    // The archive takes over the source only when it opens, so after a failure it is still to be
    // freed here.
    zip_source_free(source);
    const std::string why = ZipMessage(&error);
    zip_error_fini(&error);
    p->Damaged("its zip container cannot be read (" + why + ")");
  }
  zip_error_fini(&error);
  p->Index(static_cast<int64_t>(Bytes.size()), Limits);
  return p;
}

TZipPackage::~TZipPackage() {
  // Discarding closes the archive without writing to it. FZip is null when opening failed.
  if (FZip) zip_discard(FZip);
}

void TZipPackage::Index(int64_t PackageBytes, const TZipLimits& Limits) {
  const zip_int64_t n = zip_get_num_entries(FZip, 0);
  if (n < 0) Damaged("its zip directory cannot be read");
  // The larger of a fixed allowance and a multiple of the package's size. With a ratio of 100 and
  // an allowance of 10 MiB, a 50 KiB file may have parts of 10 MiB and a 1 MiB file parts of 100
  // MiB. A ratio of 0 or less sets no limit, and the division tests for overflow before
  // multiplying.
  const int64_t partLimit =
      Limits.PartRatio <= 0
          ? INT64_MAX
          : std::max(Limits.PartAllowance,
                     PackageBytes > INT64_MAX / Limits.PartRatio ? INT64_MAX : PackageBytes * Limits.PartRatio);
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FZip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      Damaged("an entry of its zip directory cannot be read");
    std::string name = st.name;
    if (st.size > static_cast<uint64_t>(partLimit))
      throw EZipError(FSource,
                      "its part \"" + name + "\" claims to unpack to " + std::to_string(st.size) +
                          " bytes, more than " + std::to_string(Limits.PartRatio) + " times the file's size",
                      true);
    // With a total limit set, the sum cannot wrap: it was within that limit before, and the part
    // is at most INT64_MAX.
    total += st.size;
    if (Limits.TotalBytes > 0 && total > static_cast<uint64_t>(Limits.TotalBytes))
      throw EZipError(FSource, "its parts unpack to more than " + Mib(static_cast<uint64_t>(Limits.TotalBytes)), true);
    // FNames.size() is the position the name is about to take, so this comes before the push. As
    // no entry is skipped, positions equal libzip's entry numbers, which Read and Stream rely on.
    if (!FByName.emplace(name, FNames.size()).second) Damaged("two of its parts are named \"" + name + "\"");
    FNames.push_back(std::move(name));
    FSizes.push_back(st.size);
  }
}

int64_t TZipPackage::Find(std::string_view Name) const {
  // Part names inside a package may be written from the root with a slash, while its zip entries
  // have none.
  if (!Name.empty() && Name.front() == '/') Name.remove_prefix(1);
  const auto it = FByName.find(std::string(Name));
  return it == FByName.end() ? -1 : static_cast<int64_t>(it->second);
}

// The record is checked before anything is allocated, so a refused part costs no memory. After
// that the bytes really unpacked are held to the recorded size.
std::string TZipPackage::Read(size_t Index, uint64_t MaxBytes) const {
  const std::string part = "its part \"" + FNames.at(Index) + "\"";
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(FZip, Index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
    Damaged("the record of " + part + " cannot be read");
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) Damaged(part + " is encrypted");
  if (st.size > MaxBytes) throw EZipError(FSource, part + " unpacks to more than " + Mib(MaxBytes), true);
  // A part of 100 packed bytes may claim up to 100 * 1032 + 1024 = 104224 bytes.
  if (st.comp_method != ZIP_CM_STORE && st.size > st.comp_size * MaxDeflateRatio + 1024)
    Damaged(part + " claims more than its packed bytes hold");
  if (st.comp_method == ZIP_CM_STORE && st.size != st.comp_size) Damaged(part + " is stored with two sizes");
  zip_file_t* file = zip_fopen_index(FZip, Index, 0);
  if (!file) Damaged(part + " cannot be unpacked (" + ZipMessage(zip_get_error(FZip)) + ")");
  // One byte more than recorded, so that data longer than its record shows.
  std::string bytes(static_cast<size_t>(st.size) + 1, '\0');
  uint64_t got = 0;
  // One call may give less than asked for, so reading goes on until the data ends or the buffer is
  // full. For a part recorded as 10 bytes the buffer has 11, and filling it proves the record too
  // small.
  while (got < bytes.size()) {
    const zip_int64_t n = zip_fread(file, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // Copied before the close, as the message belongs to file.
      const std::string why = zip_file_strerror(file);
      zip_fclose(file);
      Damaged(part + " cannot be unpacked (" + why + ")");
    }
    if (n == 0) break;
    got += static_cast<uint64_t>(n);
  }
  zip_fclose(file);
  if (got > st.size) Damaged(part + " unpacks to more than its zip directory says");
  if (got < st.size) Damaged(part + " unpacks to less than its zip directory says");
  bytes.resize(static_cast<size_t>(got));
  return bytes;
}

// For parts that have to be there: a missing one raises an error, where Find answers -1.
std::string TZipPackage::Read(std::string_view Name, uint64_t MaxBytes) const {
  const int64_t at = Find(Name);
  if (at < 0) Damaged("its part \"" + std::string(Name) + "\" is missing");
  return Read(static_cast<size_t>(at), MaxBytes);
}

// For parts too large to hold whole. The caller owns the device, and deleting it closes the part.
std::unique_ptr<QIODevice> TZipPackage::Stream(size_t Index) const {
  zip_file_t* file = zip_fopen_index(FZip, Index, 0);
  if (!file) Damaged("its part \"" + FNames.at(Index) + "\" cannot be unpacked");
  return std::make_unique<TZipPartDevice>(file);
}

TZipWriter::TZipWriter(const std::string& Path) {
  int code = 0;
  // ZIP_EXCL makes this fail when the path already exists, so an existing file is not overwritten.
  FZip = zip_open(Path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!FZip) throw EFCreateError(u"Cannot make the workbook: " + Utf8ToString(CodeMessage(code)));
}

TZipWriter::TZipWriter() {
  zip_error_t error;
  zip_error_init(&error);
  FMemory = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (FMemory) {
    FZip = zip_open_from_source(FMemory, ZIP_TRUNCATE, &error);
    // Kept beyond the archive, to be read out after Close.
    if (FZip) zip_source_keep(FMemory);
  }
  const std::string why = ZipMessage(&error);
  zip_error_fini(&error);
  if (!FZip) {
    // When opening fails the archive has not taken the source. It is freed here because the
    // destructor does not run for a constructor that throws.
    if (FMemory) zip_source_free(FMemory);
    FMemory = nullptr;
    throw EFCreateError(u"Cannot make the workbook: " + Utf8ToString(why));
  }
}

TZipWriter::~TZipWriter() {
  // FZip is still set only when Close was not called or failed; the collected parts are then
  // dropped unwritten.
  if (FZip) zip_discard(FZip);
  if (FMemory) zip_source_free(FMemory);
}

// Takes over Source in every case: the archive owns it once added, and it is freed when adding
// fails. A null Source means the caller's call to make it failed. With no overwrite flag given, a
// name already in the archive is an error.
int64_t TZipWriter::Added(const std::string& Name, zip_source_t* Source, bool Stored) {
  if (!Source)
    throw EWriteError(u"Cannot add \"" + Utf8ToString(Name) + u"\": " + Utf8ToString(ZipMessage(zip_get_error(FZip))));
  const zip_int64_t at = zip_file_add(FZip, Name.c_str(), Source, ZIP_FL_ENC_UTF_8);
  if (at < 0) {
    zip_source_free(Source);
    throw EWriteError(u"Cannot add \"" + Utf8ToString(Name) + u"\": " + Utf8ToString(ZipMessage(zip_get_error(FZip))));
  }
  if (Stored) zip_set_file_compression(FZip, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  return at;
}

void TZipWriter::Copy(const TZipPackage& From, size_t Index) {
  // Start 0 and length -1 take the entire entry. It is read through From's archive, so From must
  // stay open until Close.
  Added(From.Name(Index), zip_source_zip(FZip, From.FZip, Index, 0, 0, -1), false);
}

void TZipWriter::Add(const std::string& Name, std::string Bytes, bool Stored) {
  // libzip keeps only a pointer to the bytes, so they are held here until Close. Elements of
  // FBuffers must not move as it grows, since a short string stores its characters inside itself.
  const std::string& kept = FBuffers.emplace_back(std::move(Bytes));
  Added(Name, zip_source_buffer(FZip, kept.data(), kept.size(), 0), Stored);
}

void TZipWriter::AddFile(const std::string& Name, const std::string& Path, bool Fast) {
  // Only the path is handed over now; the file must stay in place, unchanged, until Close has read
  // it.
  const int64_t at = Added(Name, zip_source_file(FZip, Path.c_str(), 0, -1), false);
  // Level 1 is deflate's quickest, giving up some size for speed.
  if (Fast) zip_set_file_compression(FZip, static_cast<zip_uint64_t>(at), ZIP_CM_DEFLATE, 1);
}

void TZipWriter::Close() {
  // A failed close leaves the archive open, so FZip stays set and the destructor discards it.
  // After success the handle is gone and must be cleared, which is also how Bytes knows that the
  // archive is complete.
  if (zip_close(FZip) != 0) {
    const std::string why = ZipMessage(zip_get_error(FZip));
    throw EWriteError(u"Cannot write the workbook: " + Utf8ToString(why));
  }
  FZip = nullptr;
  FBuffers.clear();
}

std::string TZipWriter::Bytes() const {
  zip_stat_t st;
  zip_stat_init(&st);
  // Works only for a writer in memory that has been closed. Opening the source comes last, so no
  // earlier failure leaves it open.
  if (!FMemory || FZip || zip_source_stat(FMemory, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      zip_source_open(FMemory) != 0)
    throw EReadError(u"Cannot read back the workbook just written");
  std::string out(static_cast<size_t>(st.size), '\0');
  size_t got = 0;
  while (got < out.size()) {
    const zip_int64_t n = zip_source_read(FMemory, out.data() + got, out.size() - got);
    // An error and an early end both stop here and show as a short count, which is tested only
    // after the source is closed.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  zip_source_close(FMemory);
  if (got != out.size()) throw EReadError(u"Cannot read back the workbook just written");
  return out;
}

}  // namespace kelbox
