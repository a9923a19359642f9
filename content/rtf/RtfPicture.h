// Metafile pictures of RTF (\emfblip, \wmetafileN) drawn for the document
// through the metafile engine; the reader keeps their bytes beside the
// drawing, so they are written back as they came.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

namespace kelbox {

class TMetafileEn;

class TRtfMetafile {
 public:
  TRtfMetafile();
  ~TRtfMetafile();
  // Kind is "emfblip" or "wmetafileN" (N the mapping mode); PicW and PicH
  // the \picw and \pich extents in 0.01 mm (0: the metafile's own). False
  // for another kind or bytes that are no sound metafile.
  bool Load(const QByteArray& Kind, const QByteArray& Payload, int PicW, int PicH);
  // The picture's own size in twips.
  QSize SizeTwips() const;
  // The picture played into an image of SizePx pixels (transparent where
  // it draws nothing); at most a few million pixels are drawn, a larger
  // picture is drawn smaller and shown scaled.
  QImage Draw(const QSize& SizePx) const;

 private:
  std::unique_ptr<TMetafileEn> FMetafile;
};

}  // namespace kelbox
