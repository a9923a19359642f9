// Damaged or hostile GIF files: the reader raises GIFException (or another
// invalid-graphic error) or loads what it can, and never reads or writes
// outside its buffers; what loads can be rendered and written again.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "content/gif/GIFImage.h"
#include "fuzz/FuzzQt.h"

using namespace kelbox;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  fuzz::WarmUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream in;
  if (size) in.WriteBuffer(data, static_cast<int64_t>(size));
  in.SetPosition(0);
  TGIFImage img;
  try {
    img.LoadFromStream(&in);
  } catch (const EInvalidGraphic&) {
  } catch (const EReadError&) {}
  try {
    // bounded work: small pictures are rendered and written back
    if (!img.GetEmpty() && int64_t(img.GetWidth()) * img.GetHeight() <= 1 << 16) {
      img.SetDrawOptions(img.GetDrawOptions() & ~GIFOption(goDither));
      img.GetBitmap();
      TMemoryStream out;
      img.SaveToStream(&out);
    }
  } catch (const EInvalidGraphic&) {}
  return 0;
}
