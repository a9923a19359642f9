// Grid files: always compressed. A save replaces the file whole or not at
// all, so a save that fails halfway (a full disk, an image too large) keeps
// the old file.
#include "grid/core/KelGrid.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void TCustomKelGrid::SaveToFile(const WideString& FileName, Boolean SaveData) {
  AtomicSaveToFile(FileName, [&](TStream& file) { SaveToStream(&file, true, SaveData); });
}

void TCustomKelGrid::LoadFromFile(const WideString& FileName) {
  if (!FileExists(FileName)) return;
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(&file);
}

}  // namespace kelbox
