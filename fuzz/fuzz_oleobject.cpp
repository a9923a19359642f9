// Damaged or hostile embedded-object streams: the object-stream reader and
// the compound-file reader inside it refuse them with an exception or load
// them, and whatever loads paints and writes again, without reading outside
// any buffer or looping on a chain that runs in a circle.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/ole/CompoundFile.h"
#include "content/ole/OleContainer.h"
#include "fuzz/FuzzGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Streams.h"

using namespace kelbox;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The compound file alone: every stream of the root storage read.
  try {
    const TCompoundFile file(std::vector<uint8_t>(data, data + size));
    for (uint32_t i : file.Children(0))
      if (file.Entries()[i].Type == TCompoundFile::etStream) file.ReadStream(i);
  } catch (const Exception&) {}
  // The object stream in both header forms, through the container.
  TMemoryStream s;
  if (size) s.WriteBuffer(data, static_cast<int64_t>(size));
  for (bool old : {false, true}) {
    s.SetPosition(0);
    TCustomOleContainer c(nullptr);
    c.SetOldStreamFormat(old);
    try {
      c.LoadFromStream(&s);
      TBitmap bmp;
      bmp.SetSize(40, 30);
      for (TSizeMode m : {smClip, smScale, smStretch}) {
        c.SetSizeMode(m);
        c.PaintOn(bmp.GetCanvas(), TRect{0, 0, 40, 30});
      }
      TMemoryStream out;
      c.SaveToStream(&out);
    } catch (const Exception&) {}
  }
  return 0;
}
