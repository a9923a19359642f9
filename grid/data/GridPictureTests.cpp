// The grid's picture type tests: the detection of the engines, and the
// Paradox test of a BLOB field, which looks at a copy of its content.
#include "engines/picture/PictureDetect.h"
#include "grid/core/KelGrid.h"
#include "platform/data/FieldKinds.h"

namespace kelbox {

Boolean TCustomKelGrid::IsBitmap(TStream* Stream) { return kelbox::IsBitmap(Stream); }
Boolean TCustomKelGrid::IsJpegImage(TStream* Stream) { return kelbox::IsJpegImage(Stream); }
Boolean TCustomKelGrid::IsGifImage(TStream* Stream) { return kelbox::IsGifImage(Stream); }
Boolean TCustomKelGrid::IsEmfImage(TStream* Stream) { return kelbox::IsEmfImage(Stream); }
Boolean TCustomKelGrid::IsWmfImage(TStream* Stream) { return kelbox::IsWmfImage(Stream); }
Boolean TCustomKelGrid::IsIconImage(TStream* Stream) { return kelbox::IsIconImage(Stream); }
Boolean TCustomKelGrid::IsParadoxGraphic(TStream* Content) { return kelbox::IsParadoxGraphic(Content); }

Boolean TCustomKelGrid::IsParadoxGraphic(TField* Field) {
  const auto* blob = dynamic_cast<const TBlobField*>(Field);
  if (blob == nullptr || blob->GetBlobSize() < 1) return false;
  TMemoryStream content;
  blob->SaveToStream(&content);
  return kelbox::IsParadoxGraphic(&content);
}

}  // namespace kelbox
