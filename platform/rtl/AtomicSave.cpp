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
// A copy of the old content of a file written in place.
constexpr std::string_view kBackupMark = ".kelbox-bak-";
static_assert(kTempMark.size() == kBackupMark.size(), "both names leave the same room");
constexpr size_t kRandomChars = 6;
constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::atomic<int> gFaults[5];
std::function<void()> gProbe;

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

// Removes the files that killed saves of this file left under Prefix: ours
// (made by this user, or given to the file's owner Owner by root), older
// than this save, and locked by no one (a save holds a lock on its files
// while it runs, and the system drops it when the process dies). Anything
// that cannot be checked is left alone.
void RemoveStale(int Dir, std::string_view Prefix, const timespec& Start, uid_t Owner) {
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
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_uid == ::geteuid() || (::geteuid() == 0 && st.st_uid == Owner)) && Before(st.st_mtim, Start) &&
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

// Makes a file of a fresh name Prefix + six characters in Dir, open for
// reading and writing and locked as in use, and answers its descriptor;
// Name gets its name.
int MakeUnique(const String& FileName, int Dir, const std::string& Prefix, mode_t Mode, std::string& Name) {
  for (int attempt = 0;; ++attempt) {
    std::string name = Prefix + RandomChars();
    const int fd = Injected(TSaveStep::Create, [&] {
      return ::openat(Dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
    });
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      Name = std::move(name);
      return fd;
    }
    if (errno != EEXIST || attempt == 100) FailCreate(FileName, errno);
  }
}

// Copies the whole content of From over the start of To; the system's
// cause when that fails, else 0.
int CopyContent(int From, int To) {
  std::vector<char> buffer(size_t{1} << 16);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(From, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(To, buffer.data() + done, static_cast<size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += w;
    }
    at += n;
  }
}

int Flush(int Fd) {
  return Injected(TSaveStep::Sync, [&] { return ::fsync(Fd); }) == 0 ? 0 : errno;
}

}  // namespace

// The parts of a save that TAtomicSave's state holds.
namespace atomic_save {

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
    const int32_t written = TFileStream::Write(Buffer, Count);
    if (written > 0 && !FProbed && gProbe) {
      FProbed = true;
      gProbe();
    }
    return written;
  }
  int Error() const { return FFault != 0 ? FFault : WriteError(); }

 protected:
  String WriteFailure() const override { return Message(FileName(), Error()); }

 private:
  int FFault = 0;
  bool FProbed = false;
};

// How a save puts its content in place.
enum class TSaveMode {
  Replace,  // a temporary file renamed over the target
  InPlace,  // the target itself, after a copy of its old content
  Direct,   // the target itself: a device or a pipe
};

}  // namespace atomic_save

using atomic_save::TSaveMode;
using atomic_save::TSaveStream;

// One save's descriptors and names: whatever is still held when the save
// leaves early is closed, a temporary file removed, and a target written
// in place given its old content back.
struct TAtomicSave::TState {
  String FileName;
  TSaveMode Mode = TSaveMode::Replace;
  timespec Start{};
  std::string Path;     // the target, links followed
  std::string DirName;  // its directory
  std::string Prefix;   // ".NAME": the start of the names of our files beside it
  struct stat Target {};
  bool Exists = false;
  int Dir = -1;
  bool DirReadable = false;  // else it was opened only to make files in
  int File = -1;             // the temporary file, or the target itself
  std::string TempName;      // the temporary file, until renamed over the target
  int Backup = -1;           // the copy of the target's old content
  std::string BackupName;    // kept while the copy may still be needed
  bool Touched = false;      // the target written in place has lost its old content
  std::unique_ptr<TSaveStream> Stream;

  ~TState() {
    Stream.reset();
    if (Touched) Restore();
    if (File >= 0) ::close(File);
    if (!TempName.empty()) ::unlinkat(Dir, TempName.c_str(), 0);
    if (Backup >= 0) ::close(Backup);
    if (!BackupName.empty()) ::unlinkat(Dir, BackupName.c_str(), 0);
    if (Dir >= 0) ::close(Dir);
  }

  void OpenStream() {
    const int copy = ::fcntl(File, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) FailWrite(FileName, errno);
    Stream = std::make_unique<TSaveStream>(copy, FileName);
  }

  // The target written in place gets its old content back from the copy;
  // the copy is kept when that fails (the system's cause), else 0.
  int Restore() {
    Touched = false;
    int e = ::ftruncate(File, 0) == 0 ? CopyContent(Backup, File) : errno;
    if (e == 0 && ::fsync(File) != 0) e = errno;
    if (e != 0) BackupName.clear();
    return e;
  }

  // Raises EWriteError for Errno; a target written in place gets its old
  // content back first, and the message says where it is when it cannot.
  [[noreturn]] void Fail(int Errno) {
    String message = Message(FileName, Errno);
    if (Touched && Restore() != 0)
      message += u"; its old content is kept in \"" + Utf8ToString(DirName + "/" + BackupName) + u"\"";
    throw EWriteError(message);
  }

  // Whether the target can be written in place: a regular file, still the
  // one looked at, that this process may read and write.
  bool OpenTarget() {
    const int fd = ::open(Path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != Target.st_dev || st.st_ino != Target.st_ino) {
      ::close(fd);
      return false;
    }
    ::close(File);
    ::unlinkat(Dir, TempName.c_str(), 0);
    TempName.clear();
    File = fd;
    return true;
  }

  // Copies the target's content beside it and flushes the copy (and its
  // name), then empties the target for the new content.
  void BackUp() {
    Backup = MakeUnique(FileName, Dir, Prefix + std::string(kBackupMark), 0600, BackupName);
    if (const int e = CopyContent(File, Backup)) FailWrite(FileName, e);
    if (const int e = Flush(Backup)) FailWrite(FileName, e);
    if (DirReadable && ::fsync(Dir) != 0 && errno != EINVAL) FailWrite(FileName, errno);
    Touched = true;
    if (::ftruncate(File, 0) != 0) Fail(errno);
  }
};

TAtomicSave::TAtomicSave(const String& FileName) : FState(std::make_unique<TState>()) {
  TState& s = *FState;
  s.FileName = FileName;
  ::clock_gettime(CLOCK_REALTIME, &s.Start);
  s.Path = FollowLinks(FileName);
  const std::string& path = s.Path;
  const size_t slash = path.rfind('/');
  s.DirName = slash == std::string::npos ? "." : slash == 0 ? "" : path.substr(0, slash);
  const std::string dir = s.DirName.empty() ? "/" : s.DirName;
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) FailCreate(FileName, path.empty() ? ENOENT : EISDIR);

  s.Exists = ::stat(path.c_str(), &s.Target) == 0;
  if (!s.Exists && errno != ENOENT) FailCreate(FileName, errno);
  if (s.Exists && S_ISDIR(s.Target.st_mode)) FailCreate(FileName, EISDIR);
  if (s.Exists && !S_ISREG(s.Target.st_mode)) {
    // A device or a pipe cannot be replaced by a file: it gets the bytes.
    s.Mode = TSaveMode::Direct;
    s.File = Injected(TSaveStep::Create, [&] { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); });
    if (s.File < 0) FailCreate(FileName, errno);
    s.OpenStream();
    return;
  }

  // A directory we may write in but not list still takes the file; it only
  // cannot be cleaned or flushed.
  s.Dir = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  s.DirReadable = s.Dir >= 0;
  if (s.Dir < 0 && errno == EACCES) s.Dir = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (s.Dir < 0) FailCreate(FileName, errno);

  // A name near the system's limit keeps only its start in the names of
  // our files, which still fit then.
  const size_t room = NAME_MAX - 1 - kTempMark.size() - kRandomChars;
  s.Prefix = "." + base.substr(0, room);
  const uid_t owner = s.Exists ? s.Target.st_uid : ::geteuid();
  if (s.DirReadable) RemoveStale(s.Dir, s.Prefix + std::string(kTempMark), s.Start, owner);

  // Made private to us while it is written when it is to get an old file's
  // mode; a new file gets what an ordinary create gives (umask, default ACL).
  s.File = MakeUnique(FileName, s.Dir, s.Prefix + std::string(kTempMark), s.Exists ? 0600 : 0666, s.TempName);
  // A file with further names keeps being the one they all name: a rename
  // would give this name the new content and leave the others the old.
  if (s.Exists && s.Target.st_nlink > 1 && s.OpenTarget()) {
    s.Mode = TSaveMode::InPlace;
    s.BackUp();
  }
  // Giving a file away is for root alone and a group only to its members.
  // A file the process may not give away but may write is written in
  // place, so that it keeps its owner; else the process leaves what it may
  // not give, as a copy would.
  else if (s.Exists && ::fchown(s.File, s.Target.st_uid, s.Target.st_gid) != 0) {
    if (s.OpenTarget()) {
      s.Mode = TSaveMode::InPlace;
      s.BackUp();
    } else {
      const int groupOnly = ::fchown(s.File, static_cast<uid_t>(-1), s.Target.st_gid);
      static_cast<void>(groupOnly);
    }
  }
  s.OpenStream();
}

TAtomicSave::~TAtomicSave() = default;

TStream& TAtomicSave::Stream() { return *FState->Stream; }

void TAtomicSave::Commit() {
  TState& s = *FState;
  const int failed = s.Stream->Error();
  s.Stream.reset();
  if (failed != 0) s.Fail(failed);
  switch (s.Mode) {
    case TSaveMode::Direct: {
      const int closed = ::close(s.File);
      s.File = -1;
      if (closed != 0 && errno != EINTR) FailWrite(s.FileName, errno);
      break;
    }
    case TSaveMode::InPlace:
      if (const int e = Flush(s.File)) s.Fail(e);
      s.Touched = false;
      ::unlinkat(s.Dir, s.BackupName.c_str(), 0);
      s.BackupName.clear();
      break;
    case TSaveMode::Replace: {
      // The mode comes last: a change of owner and every write by a process
      // that is not root clear the set-id bits. File systems without modes
      // (FAT) refuse; their mount decides the mode.
      if (s.Exists && ::fchmod(s.File, s.Target.st_mode & 07777) != 0 && errno != EPERM) FailWrite(s.FileName, errno);
      if (const int e = Flush(s.File)) FailWrite(s.FileName, e);
      const int closed = ::close(s.File);
      s.File = -1;
      if (closed != 0 && errno != EINTR) FailWrite(s.FileName, errno);
      const std::string base = s.Path.substr(s.Path.rfind('/') + 1);
      if (Injected(TSaveStep::Rename, [&] { return ::renameat(s.Dir, s.TempName.c_str(), s.Dir, base.c_str()); }) != 0)
        FailWrite(s.FileName, errno);
      s.TempName.clear();
      // The rename lasts only once the directory is on the device too. Some
      // file systems cannot flush a directory (EINVAL); they keep no such
      // state.
      if (s.DirReadable && Injected(TSaveStep::SyncDirectory, [&] { return ::fsync(s.Dir); }) != 0 && errno != EINVAL)
        FailWrite(s.FileName, errno);
      break;
    }
  }
  if (s.DirReadable)
    RemoveStale(s.Dir, s.Prefix + std::string(kBackupMark), s.Start, s.Exists ? s.Target.st_uid : ::geteuid());
}

void SetAtomicSaveFault(TSaveStep Step, int Errno) {
  gFaults[static_cast<int>(Step)].store(Errno, std::memory_order_relaxed);
}

void SetAtomicSaveProbe(std::function<void()> Probe) { gProbe = std::move(Probe); }

void AtomicSaveToFile(const String& FileName, const TSaveWriter& Writer) {
  TAtomicSave save(FileName);
  Writer(save.Stream());
  save.Commit();
}

}  // namespace kelbox
