#include "platform/rtl/AtomicSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace kelbox {

namespace {

constexpr std::string_view kTempMark = ".kelbox-tmp-";
constexpr size_t kRandomChars = 6;
constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::atomic<int> gFaults[5];

int Fault(TSaveStep Step) { return gFaults[static_cast<int>(Step)].load(std::memory_order_relaxed); }

String Message(const String& FileName, int Errno) {
  return u"Cannot save \"" + FileName + u"\": " + Utf8ToString(std::strerror(Errno));
}

[[noreturn]] void FailCreate(const String& FileName, int Errno) { throw EFCreateError(Message(FileName, Errno)); }
[[noreturn]] void FailWrite(const String& FileName, int Errno) { throw EWriteError(Message(FileName, Errno)); }

// What Call answers, or -1 with errno set to the fault injected at Step
// (and Call not made).
template <class F>
int Injected(TSaveStep Step, F Call) {
  if (const int e = Fault(Step)) {
    errno = e;
    return -1;
  }
  return Call();
}

// The stream a writer writes into: a short write names the saved file (not
// the temporary one) and the system's cause.
class TSaveStream : public TFileStream {
 public:
  TSaveStream(int Handle, const String& FileName) : TFileStream(Handle, FileName) {}
  int32_t Write(const void* Buffer, int32_t Count) override {
    if (const int e = Fault(TSaveStep::Write); e != 0 && Count > 0) {
      if (FFault == 0) FFault = e;
      return 0;
    }
    return TFileStream::Write(Buffer, Count);
  }
  int Error() const { return FFault != 0 ? FFault : WriteError(); }

 protected:
  String WriteFailure() const override { return Message(FileName(), Error()); }

 private:
  int FFault = 0;
};

// Runs Writer on the open file Handle (which the stream gets a copy of) and
// raises when any write failed, even one the writer passed over.
void WriteThrough(int Handle, const String& FileName, const TSaveWriter& Writer) {
  const int copy = ::fcntl(Handle, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) FailWrite(FileName, errno);
  TSaveStream stream(copy, FileName);
  Writer(stream);
  if (const int e = stream.Error()) FailWrite(FileName, e);
}

// The file that Path finally names: each symbolic link is replaced by what
// it holds, read relative to the link's directory, as the system would; the
// last one may name a file that does not exist yet.
std::string FollowLinks(const String& FileName) {
  std::string path = StringToUtf8(FileName);
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      FailCreate(FileName, errno);
    }
    if (!S_ISLNK(st.st_mode)) return path;
    if (hops == 40) FailCreate(FileName, ELOOP);
    std::vector<char> buf(4096);
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
      if (n < 0) FailCreate(FileName, errno);
      if (static_cast<size_t>(n) < buf.size()) {
        buf.resize(static_cast<size_t>(n));
        break;
      }
      buf.resize(buf.size() * 2);
    }
    std::string link(buf.begin(), buf.end());
    if (!link.empty() && link[0] == '/') {
      path = std::move(link);
    } else {
      const size_t slash = path.rfind('/');
      path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
  }
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool IsTempOf(std::string_view Name, std::string_view Prefix) {
  if (Name.size() != Prefix.size() + kRandomChars || Name.substr(0, Prefix.size()) != Prefix) return false;
  for (char c : Name.substr(Prefix.size()))
    if (kNameChars.find(c) == std::string_view::npos) return false;
  return true;
}

// Removes the temporary files of saves of this file that were killed: ours,
// older than this save, and locked by no one (a save holds a lock on its
// temporary file while it runs, and the system drops it when the process
// dies). Anything that cannot be checked is left alone.
void RemoveStaleTemps(int Dir, std::string_view Prefix, const timespec& Start) {
  const int listing = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (!IsTempOf(e->d_name, Prefix)) continue;
    const int fd = ::openat(Dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && Before(st.st_mtim, Start) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(Dir, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(d);
}

std::string RandomChars() {
  unsigned char bytes[kRandomChars];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source yet: the clock and the process still give a name
    // that O_EXCL checks.
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^ counter++;
    for (unsigned char& b : bytes) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string s;
  for (unsigned char b : bytes) s += kNameChars[b % kNameChars.size()];
  return s;
}

// The descriptors and the temporary name of one save: whatever is still
// held when the save leaves early is closed, and the temporary file removed.
class TSaveFiles {
 public:
  ~TSaveFiles() {
    if (FTemp >= 0) ::close(FTemp);
    if (!FTempName.empty()) ::unlinkat(FDir, FTempName.c_str(), 0);
    if (FDir >= 0) ::close(FDir);
  }
  int FDir = -1;
  bool FDirReadable = false;
  int FTemp = -1;
  std::string FTempName;  // empty once renamed over the target
};

// A device or a pipe cannot be replaced by a file: it gets the bytes.
void WriteInPlace(const String& FileName, const std::string& Path, const TSaveWriter& Writer) {
  const int fd = Injected(TSaveStep::Create, [&] { return ::open(Path.c_str(), O_RDWR | O_CLOEXEC); });
  if (fd < 0) FailCreate(FileName, errno);
  try {
    WriteThrough(fd, FileName, Writer);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR) FailWrite(FileName, errno);
}

}  // namespace

void SetAtomicSaveFault(TSaveStep Step, int Errno) {
  gFaults[static_cast<int>(Step)].store(Errno, std::memory_order_relaxed);
}

void AtomicSaveToFile(const String& FileName, const TSaveWriter& Writer) {
  timespec start{};
  ::clock_gettime(CLOCK_REALTIME, &start);
  const std::string path = FollowLinks(FileName);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) FailCreate(FileName, path.empty() ? ENOENT : EISDIR);

  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (!exists && errno != ENOENT) FailCreate(FileName, errno);
  if (exists && S_ISDIR(target.st_mode)) FailCreate(FileName, EISDIR);
  if (exists && !S_ISREG(target.st_mode)) return WriteInPlace(FileName, path, Writer);

  TSaveFiles files;
  // A directory we may write in but not list still takes the file; it only
  // cannot be cleaned or flushed.
  files.FDir = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  files.FDirReadable = files.FDir >= 0;
  if (files.FDir < 0 && errno == EACCES) files.FDir = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (files.FDir < 0) FailCreate(FileName, errno);

  // A name near the system's limit keeps only its start in the temporary
  // name, which still fits then.
  const size_t room = NAME_MAX - 1 - kTempMark.size() - kRandomChars;
  const std::string prefix = "." + base.substr(0, room) + std::string(kTempMark);
  if (files.FDirReadable) RemoveStaleTemps(files.FDir, prefix, start);

  // Made private to us while it is written when it is to get an old file's
  // mode; a new file gets what an ordinary create gives (umask, default ACL).
  const mode_t createMode = exists ? 0600 : 0666;
  for (int attempt = 0; files.FTemp < 0; ++attempt) {
    std::string name = prefix + RandomChars();
    files.FTemp = Injected(TSaveStep::Create, [&] {
      return ::openat(files.FDir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
    });
    if (files.FTemp >= 0) files.FTempName = std::move(name);
    else if (errno != EEXIST || attempt == 100) FailCreate(FileName, errno);
  }
  // Marks the file as in use, so no other save takes it for a stale one.
  ::flock(files.FTemp, LOCK_EX | LOCK_NB);
  // Giving a file away is for root alone and a group only to its members;
  // what the process may not do it leaves, as a copy would.
  if (exists && ::fchown(files.FTemp, target.st_uid, target.st_gid) != 0) {
    const int groupOnly = ::fchown(files.FTemp, static_cast<uid_t>(-1), target.st_gid);
    static_cast<void>(groupOnly);
  }
  WriteThrough(files.FTemp, FileName, Writer);
  // The mode comes last: a change of owner and every write by a process
  // that is not root clear the set-id bits. File systems without modes
  // (FAT) refuse; their mount decides the mode.
  if (exists && ::fchmod(files.FTemp, target.st_mode & 07777) != 0 && errno != EPERM) FailWrite(FileName, errno);
  if (Injected(TSaveStep::Sync, [&] { return ::fsync(files.FTemp); }) != 0) FailWrite(FileName, errno);
  const int closed = ::close(files.FTemp);
  files.FTemp = -1;
  if (closed != 0 && errno != EINTR) FailWrite(FileName, errno);
  if (Injected(TSaveStep::Rename,
               [&] { return ::renameat(files.FDir, files.FTempName.c_str(), files.FDir, base.c_str()); }) != 0)
    FailWrite(FileName, errno);
  files.FTempName.clear();
  // The rename lasts only once the directory is on the device too. Some file
  // systems cannot flush a directory (EINVAL); they keep no such state.
  if (files.FDirReadable && Injected(TSaveStep::SyncDirectory, [&] { return ::fsync(files.FDir); }) != 0 &&
      errno != EINVAL)
    FailWrite(FileName, errno);
}

}  // namespace kelbox
