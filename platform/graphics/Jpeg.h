// TJPEGImage: a JPEG picture. The compressed bytes are kept as read (and
// written back unchanged); the pixels are decoded when first needed. A
// bitmap assigned to it is compressed at CompressionQuality.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/graphics/Graphic.h"

class QImage;

namespace kelbox {

using TJPEGQualityRange = Integer;  // 1..100

class KELBOX_API TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;
  void Assign(TPersistent* Source) override;
  bool GetEmpty() const override;
  Integer GetWidth() const override { return FWidth; }
  Integer GetHeight() const override { return FHeight; }
  // A JPEG's size comes from its data: setting it raises
  // EInvalidGraphicOperation.
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // Reads the rest of the stream; damaged or truncated data raises
  // EInvalidGraphic and the image keeps what it had.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;

  TJPEGQualityRange GetCompressionQuality() const { return FQuality; }
  void SetCompressionQuality(TJPEGQualityRange Value);
  bool GetGrayscale() const { return FGrayscale; }
  void SetGrayscale(bool Value);
  // Compresses the pixels again (after a quality or grayscale change).
  void Compress();
  // Decodes the pixels now (they are decoded on first use otherwise).
  void DIBNeeded();
  const QImage& GetImage();

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  std::vector<uint8_t> FData;
  std::unique_ptr<QImage> FImage;  // decoded pixels; null until needed
  Integer FWidth = 0, FHeight = 0;
  TJPEGQualityRange FQuality = 90;
  bool FGrayscale = false;
};

}  // namespace kelbox
