// TIcon: an .ico picture. Of the images in the file the largest (then the
// deepest) is shown; the file's bytes are kept and written back unchanged.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/graphics/Graphic.h"

class QImage;

namespace kelbox {

class KELBOX_API TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;
  void Assign(TPersistent* Source) override;
  bool GetEmpty() const override;
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  // An icon's size comes from its file: setting it raises
  // EInvalidGraphicOperation "Cannot change the size of an icon".
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  // Drawn with its mask (or alpha) so the background shows through.
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // On damaged data EInvalidGraphic is raised and the icon keeps what it had.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // The shown image with its transparency as alpha.
  const QImage& GetImage() const { return *FImage; }

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  std::unique_ptr<QImage> FImage;
  std::vector<uint8_t> FData;
};

}  // namespace kelbox
