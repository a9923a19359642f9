// Grid files: always compressed. A save goes to a fresh file beside the
// target that is renamed over it only when complete, so a save that fails
// halfway (a full disk, an image too large) keeps the old file whole.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Reserves a name beside FileName that no other file has (created empty).
String ReserveTempBeside(const String& FileName) {
  const std::string target = StringToUtf8(FileName);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return Utf8ToString(name);
    }
    if (errno != EEXIST)
      throw EFCreateError(u"Cannot create file \"" + FileName + u"\". " + Utf8ToString(std::strerror(errno)));
  }
  throw EFCreateError(u"Cannot create file \"" + FileName + u"\". No free temporary name beside it.");
}

}  // namespace

void TCustomKelGrid::SaveToFile(const WideString& FileName, Boolean SaveData) {
  const String temp = ReserveTempBeside(FileName);
  try {
    {
      TFileStream file(temp, fmCreate);
      SaveToStream(&file, true, SaveData);
    }
    if (std::rename(StringToUtf8(temp).c_str(), StringToUtf8(FileName).c_str()) != 0)
      throw EFCreateError(u"Cannot replace file \"" + FileName + u"\". " + Utf8ToString(std::strerror(errno)));
  } catch (...) {
    DeleteFile(temp);
    throw;
  }
}

void TCustomKelGrid::LoadFromFile(const WideString& FileName) {
  if (!FileExists(FileName)) return;
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(&file);
}

}  // namespace kelbox
