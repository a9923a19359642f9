/*
 * Implements a stream over a POSIX file descriptor that the object owns from construction to
 * destruction. Reads and writes repeat the system call until the count is met, the file ends or an
 * error stops them, and report the bytes moved instead of throwing. The first write error is
 * remembered so that WriteFailure can explain a short count later.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/Streams.h"

namespace kelbox {

TFileStream::TFileStream(const String& FileName, uint16_t Mode) : FFileName(FileName) {
  std::string path = StringToUtf8(FileName);
  // Creation is recognised by the high byte, so low bits combined with fmCreate do not matter. An
  // existing file is emptied.
  if (Mode == fmCreate || (Mode & 0xFF00) == fmCreate) {
    FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FHandle < 0)
      throw EFCreateError(u"Cannot create file \"" + FileName + u"\". " + Utf8ToString(std::strerror(errno)));
    return;
  }
  int flags = O_CLOEXEC;
  // The two low bits choose the access; anything but write or read-write opens for reading.
  switch (Mode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  FHandle = ::open(path.c_str(), flags);
  if (FHandle < 0)
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". " + Utf8ToString(std::strerror(errno)));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  int32_t total = 0;
  auto* p = static_cast<char*>(Buffer);
  while (total < Count) {
    ssize_t n = ::read(FHandle, p + total, static_cast<size_t>(Count - total));
    // A signal may interrupt the call before any data moves, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error both end the loop, and the caller sees a count below Count.
    if (n <= 0) break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  int32_t total = 0;
  auto* p = static_cast<const char*>(Buffer);
  while (total < Count) {
    ssize_t n = ::write(FHandle, p + total, static_cast<size_t>(Count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that moves nothing without an error is a full device.
      if (FWriteError == 0) FWriteError = n < 0 ? errno : ENOSPC;
      break;
    }
    total += static_cast<int32_t>(n);
  }
  return total;
}

String TFileStream::WriteFailure() const {
  if (FWriteError == 0) return TStream::WriteFailure();
  return u"Cannot write file \"" + FFileName + u"\". " + Utf8ToString(std::strerror(FWriteError));
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

void TFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EStreamError(u"Cannot set the size of \"" + FFileName + u"\"");
  // ftruncate does not move the file position. Left beyond the new end, the next write would leave
  // a gap of zeros.
  if (Seek(0, soCurrent) > NewSize) Seek(0, soEnd);
}

}  // namespace kelbox
