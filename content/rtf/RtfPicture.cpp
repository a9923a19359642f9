/*
 * Turns the metafile bytes of an RTF picture into a raster image. Load reads EMF through a stream
 * and converts WMF records to EMF, keeping the metafile only when every step succeeded. SizeTwips
 * and Draw work from the kept metafile, so Load comes first; without one they return an empty size
 * and a null image.
 */
#include "content/rtf/RtfPicture.h"

#include <algorithm>
#include <cmath>

#include "content/metafile/MetafileEn.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

namespace {
// The largest picture drawn at its full size: 2,000 x 2,000 pixels.
constexpr double kMaxPixels = 4.0e6;
}  // namespace

// Defined here because unique_ptr needs the full TMetafileEn to delete it, and the header only
// declares that type.
TRtfMetafile::TRtfMetafile() = default;
TRtfMetafile::~TRtfMetafile() = default;

bool TRtfMetafile::Load(const QByteArray& Kind, const QByteArray& Payload, int PicW, int PicH) {
  FMetafile.reset();
  if (Payload.isEmpty()) return false;
  auto mf = std::make_unique<TMetafileEn>();
  try {
    if (Kind == "emfblip") {
      TMemoryStream m;
      m.WriteBuffer(Payload.constData(), Payload.size());
      m.SetPosition(0);
      if (!TMetafileEn::TestEMF(&m)) return false;
      mf->LoadFromStream(&m);
    } else if (Kind.startsWith("wmetafile")) {
      // The bytes are the records without the placeable header; the
      // extents say how large the picture is meant to be.
      bool ok = false;
      // The mode follows the nine letters of "wmetafile": "wmetafile8" gives 8, while a missing or
      // zero number falls back to MM_ANISOTROPIC.
      const int mode = Kind.mid(9).toInt(&ok);
      METAFILEPICT pict;
      pict.mm = ok && mode > 0 ? mode : MM_ANISOTROPIC;
      pict.xExt = std::max(0, PicW);
      pict.yExt = std::max(0, PicH);
      HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(Payload.size()),
                                            reinterpret_cast<const BYTE*>(Payload.constData()), nullptr, &pict);
      if (!emf) return false;
      mf->SetHandle(emf);
    } else {
      return false;
    }
  } catch (const Exception&) {
    return false;
  }
  if (!mf->HandleAllocated()) return false;
  FMetafile = std::move(mf);
  return true;
}

QSize TRtfMetafile::SizeTwips() const {
  if (!FMetafile) return QSize();
  const auto twips = [](Integer hundredthsMm) {
    // An inch is 2540 hundredths of a millimetre or 1440 twips, so 5080 gives 2880.
    return static_cast<int>(std::clamp<int64_t>(int64_t(hundredthsMm) * 1440 / 2540, 0, 1 << 24));
  };
  return QSize(twips(FMetafile->GetMMWidth()), twips(FMetafile->GetMMHeight()));
}

QImage TRtfMetafile::Draw(const QSize& SizePx) const {
  if (!FMetafile || SizePx.isEmpty()) return QImage();
  QSize size = SizePx;
  const double pixels = double(size.width()) * size.height();
  if (pixels > kMaxPixels) {
    // The root of the area ratio keeps the proportions: 4000 x 4000 is four times the limit, so f
    // is 0.5 and 2000 x 2000 is drawn.
    const double f = std::sqrt(kMaxPixels / pixels);
    size = QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
  }
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  HDC dc = CreateDCOnImage(&img);
  if (!dc) return QImage();
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    FMetafile->Draw(&canvas, TRect{0, 0, size.width(), size.height()});
    // The canvas lets go of the DC before it is deleted below.
    canvas.SetHandle(nullptr);
  }
  DeleteDC(dc);
  return img;
}

}  // namespace kelbox
