// Damaged or hostile metafiles: the enhanced and placeable Windows metafile
// readers refuse them with EInvalidGraphic or load them, and whatever loads
// plays onto a small image, converts to the other form and back, without
// reading or writing outside any buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "content/metafile/MetafileEn.h"
#include "fuzz/FuzzGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Streams.h"

using namespace kelbox;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The raw platform readers first: they take any bytes.
  if (HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data)) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    HDC dc = CreateDCOnImage(&img);
    const TRect r{0, 0, 64, 48};
    PlayEnhMetaFile(dc, emf, &r);
    DeleteDC(dc);
    std::vector<BYTE> wmf(GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, nullptr));
    GetWinMetaFileBits(emf, static_cast<UINT>(wmf.size()), wmf.data(), MM_ANISOTROPIC, nullptr);
    if (HENHMETAFILE back = SetWinMetaFileBits(static_cast<UINT>(wmf.size()), wmf.data(), nullptr, nullptr))
      DeleteEnhMetaFile(back);
    DeleteEnhMetaFile(emf);
  }
  if (HENHMETAFILE w = SetWinMetaFileBits(static_cast<UINT>(size), data, nullptr, nullptr)) DeleteEnhMetaFile(w);

  // The picture's own reading (EMF, placeable WMF, the length-prefixed data form).
  TMemoryStream s;
  if (size) s.WriteBuffer(data, static_cast<int64_t>(size));
  for (int form = 0; form < 2; ++form) {
    s.SetPosition(0);
    TMetafileEn mf;
    try {
      if (form == 0) mf.LoadFromStream(&s);
      else mf.ReadData(&s);
      TBitmap bmp;
      bmp.SetSize(40, 30);
      bmp.GetCanvas()->StretchDraw(TRect{0, 0, 40, 30}, &mf);
      TMemoryStream out;
      mf.SetEnhanced(!mf.GetEnhanced());
      mf.SaveToStream(&out);
    } catch (const EInvalidGraphic&) {
    } catch (const EOutOfResources&) {
    } catch (const EStreamError&) {}
  }
  return 0;
}
