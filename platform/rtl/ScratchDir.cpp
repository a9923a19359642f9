#include "platform/rtl/ScratchDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

constexpr size_t kRandomChars = 6;  // as mkdtemp makes them
// A job's directory holds files; anything deeper is not ours to follow far.
constexpr int kMaxDepth = 8;

bool Before(const timespec& A, const timespec& B) {
  return A.tv_sec < B.tv_sec || (A.tv_sec == B.tv_sec && A.tv_nsec < B.tv_nsec);
}

// Removes what the directory Dir holds, without following links out of it.
void RemoveContents(int Dir, int Depth) {
  const int listing = ::dup(Dir);
  if (listing < 0) return;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return;
  }
  ::rewinddir(d);  // the copy shares the position of the handle it copies
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (::unlinkat(Dir, e->d_name, 0) == 0 || errno != EISDIR) continue;
    if (Depth < kMaxDepth) {
      const int sub = ::openat(Dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        RemoveContents(sub, Depth + 1);
        ::close(sub);
      }
    }
    ::unlinkat(Dir, e->d_name, AT_REMOVEDIR);
  }
  ::closedir(d);
}

// The directories "PREFIX-XXXXXX" in Parent that are ours, older than
// Start and locked by no one: the jobs that made them were killed.
void RemoveStale(const std::string& Parent, const std::string& Prefix, const timespec& Start) {
  const int parent = ::open(Parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  const int listing = ::dup(parent);
  DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (d == nullptr) {
    if (listing >= 0) ::close(listing);
    ::close(parent);
    return;
  }
  const std::string lead = Prefix + "-";
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() != lead.size() + kRandomChars || name.substr(0, lead.size()) != lead) continue;
    const int dir = ::openat(parent, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) continue;
    struct stat st {};
    if (::fstat(dir, &st) == 0 && st.st_uid == ::geteuid() && Before(st.st_mtim, Start) &&
        ::flock(dir, LOCK_EX | LOCK_NB) == 0) {
      RemoveContents(dir, 0);
      ::unlinkat(parent, e->d_name, AT_REMOVEDIR);
    }
    ::close(dir);
  }
  ::closedir(d);
  ::close(parent);
}

}  // namespace

TScratchDir::TScratchDir(const std::string& Prefix) {
  timespec start{};
  ::clock_gettime(CLOCK_REALTIME, &start);
  const char* tmp = std::getenv("TMPDIR");
  const std::string parent = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  RemoveStale(parent, Prefix, start);
  // Another job's clean-up may take a directory in the moment between its
  // making and its locking: then it is made again.
  for (int attempt = 0;; ++attempt) {
    std::string pattern = parent + "/" + Prefix + "-" + std::string(kRandomChars, 'X');
    if (::mkdtemp(pattern.data()) == nullptr)
      throw EFCreateError(u"Cannot make a working directory in \"" + Utf8ToString(parent) + u"\": " +
                          Utf8ToString(std::strerror(errno)));
    const int dir = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat held {
    }, named{};
    if (dir >= 0 && ::flock(dir, LOCK_EX | LOCK_NB) == 0 && ::fstat(dir, &held) == 0 &&
        ::stat(pattern.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      FPath = std::move(pattern);
      FHandle = dir;
      return;
    }
    if (dir >= 0) ::close(dir);
    ::rmdir(pattern.c_str());
    if (attempt == 10) throw EFCreateError(u"Cannot hold a working directory in \"" + Utf8ToString(parent) + u"\"");
  }
}

TScratchDir::~TScratchDir() {
  RemoveContents(FHandle, 0);
  ::rmdir(FPath.c_str());
  ::close(FHandle);
}

}  // namespace kelbox
