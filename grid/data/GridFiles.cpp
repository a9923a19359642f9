// Grid files: always compressed. A save replaces the file whole or not at
// all, so a save that fails halfway (a full disk, an image too large) keeps
// the old file.
#include <sys/stat.h>

#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void TCustomKelGrid::SaveToFile(const WideString& FileName, Boolean SaveData) {
  AtomicSaveToFile(FileName, [&](TStream& file) { SaveToStream(&file, true, SaveData); });
}

void TCustomKelGrid::LoadFromFile(const WideString& FileName) {
  // A folder opens for reading on Linux but holds no bytes to read.
  struct stat st {};
  if (stat(StringToUtf8(FileName).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". It is a folder.");
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  try {
    LoadFromStream(&file);
  } catch (const ENotGridFile&) {
    // Which file it was is the useful part.
    throw ENotGridFile(u"\"" + FileName + u"\" is not a grid file.");
  }
}

}  // namespace kelbox
