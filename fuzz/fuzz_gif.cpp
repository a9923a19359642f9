// Damaged or hostile GIF files: the reader raises GIFException (or another
// invalid-graphic error) or loads what it can, and never reads or writes
// outside its buffers; what loads can be rendered and written again.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "content/gif/GIFFrame.h"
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
  // Bounded work: small pictures are rendered and written back. A frame may
  // be far larger than the screen (a few bytes of codes fill millions of
  // pixels of one colour), so the frames count, not the screen alone.
  int64_t pixels = int64_t(img.GetWidth()) * img.GetHeight();
  for (int32_t i = 0; i < img.GetImages()->Count(); ++i) {
    const TGIFSubImage* frame = img.GetImages()->Items(i);
    pixels += int64_t(frame->GetWidth()) * frame->GetHeight();
  }
  if (img.GetEmpty() || pixels > 1 << 16) return 0;
  img.SetDrawOptions(img.GetDrawOptions() & ~GIFOption(goDither));
  // A picture without any colour table has nothing to draw with.
  try {
    img.GetBitmap();
  } catch (const EInvalidGraphic&) {}
  // A frame whose pixels name colours past its table loads, but the save
  // refuses it rather than growing the table.
  TMemoryStream out;
  try {
    img.SaveToStream(&out);
  } catch (const GIFException&) {}
  return 0;
}
