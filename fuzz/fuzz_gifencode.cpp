// The GIF encoder on pictures of odd sizes and every pixel format: the
// input chooses the width, the height, the pixel format, the colour
// reduction, the dithering, the compression and the pixels. A picture that
// the image takes encodes, decodes to the same frames with the same colours,
// and an 8-bit or unreduced picture keeps every pixel's colour exactly.
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "content/gif/GIFFrame.h"
#include "content/gif/GIFImage.h"
#include "fuzz/FuzzQt.h"
#include "platform/graphics/Bitmap.h"

#include "fuzz/FuzzBytes.h"

using namespace kelbox;

namespace {

// Past the end the bytes keep varying, so a short input still makes a
// picture with more than one colour.
class TBytes {
 public:
  TBytes(const uint8_t* Data, size_t Size) : FIn(Data, Size) {}
  uint8_t Next() { return FIn.NextOrFill(); }

 private:
  fuzz::TFuzzBytes FIn;
};

constexpr TPixelFormat Formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};

// The bitmap the input describes, in the format it names.
void MakeBitmap(TBytes& In, int W, int H, TPixelFormat Format, TBitmap& Bmp) {
  const int colors = Format == pf1bit ? 2 : 1 + In.Next();
  QList<QRgb> palette;
  for (int i = 0; i < colors; ++i) {
    const uint8_t r = In.Next(), g = In.Next(), b = In.Next();
    palette.push_back(qRgb(r, g, b));
  }
  if (Format == pf1bit || Format == pf8bit) {
    QImage img(W, H, Format == pf1bit ? QImage::Format_Mono : QImage::Format_Indexed8);
    img.setColorTable(palette);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) img.setPixel(x, y, In.Next() % colors);
    Bmp.SetImage(img);
    return;
  }
  QImage img(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img.setPixel(x, y, palette[In.Next() % colors]);
  Bmp.SetImage(img);
  if (Format != pf32bit) Bmp.SetPixelFormat(Format);
}

TGIFColor ColorAt(TGIFSubImage* F, int X, int Y) {
  const uint8_t index = F->GetPixel(X, Y);
  TGIFColorMap* map = F->GetActiveColorMap();
  if (map == nullptr || index >= map->GetCount()) std::abort();  // a pixel without a colour
  return map->Entry(index);
}

bool Same(const TGIFColor& A, const TGIFColor& B) { return A.Red == B.Red && A.Green == B.Green && A.Blue == B.Blue; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  fuzz::WarmUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 16384) return 0;
  TBytes in(data, size);
  const int w = 1 + in.Next() % 97, h = 1 + in.Next() % 61;
  const uint8_t kinds = in.Next(), options = in.Next();
  const TPixelFormat format = Formats[(kinds & 0x0F) % 7];
  const auto reduction = static_cast<TColorReduction>((kinds >> 4) % 10);
  TBitmap bmp;
  MakeBitmap(in, w, h, format, bmp);

  TGIFImage img;
  img.SetColorReduction(reduction);
  img.SetDitherMode(static_cast<TDitherMode>(options % 7));
  img.SetReductionBits(3 + ((options >> 3) & 7) % 6);
  img.SetCompression((options & 0x80) ? gcRLE : gcLZW);
  try {
    img.Assign(&bmp);
  } catch (const EInvalidGraphic&) {
    // Only a picture of more colours than a table holds, kept unreduced,
    // or a reduction to a palette that was never given, is refused.
    if (reduction != rmNone && reduction != rmPalette) std::abort();
    return 0;
  }
  if (img.GetImages()->Count() != 1) std::abort();
  TGIFSubImage* frame = img.GetImages()->Images(0);
  if (frame->GetWidth() != w || frame->GetHeight() != h) std::abort();
  frame->SetInterlaced((options & 0x40) != 0);

  TMemoryStream out;
  img.SaveToStream(&out);
  out.SetPosition(0);
  TGIFImage back;
  back.LoadFromStream(&out);
  if (back.GetImages()->Count() != 1) std::abort();
  TGIFSubImage* read = back.GetImages()->Images(0);
  if (read->GetWidth() != w || read->GetHeight() != h) std::abort();

  // What an 8-bit palette picture and an unreduced true-colour picture
  // hold is what the file must show. (1- and 4-bit pictures are widened to
  // 8 bits through a fixed palette first, so their own colours are not yet
  // kept.)
  const bool exact = format == pf8bit || (reduction == rmNone && (format == pf24bit || format == pf32bit));
  const QImage source = bmp.GetImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TGIFColor c = ColorAt(read, x, y);
      if (!Same(c, ColorAt(frame, x, y))) std::abort();
      if (exact) {
        const QRgb p = source.pixel(x, y);
        if (c.Red != qRed(p) || c.Green != qGreen(p) || c.Blue != qBlue(p)) std::abort();
      }
    }
  return 0;
}
