// Bitmaps from the module's resources: the pictures are kept as character
// rows (resources/Bitmaps.*) and become 24-bit pixels here.
#include <QImage>

#include "platform/graphics/Bitmap.h"
#include "resources/Bitmaps.h"

namespace kelbox {

void TBitmap::LoadFromResourceName(const String& Name) {
  const std::string name = StringToUtf8(Name);
  const TResourceBitmap* res = FindResourceBitmap(name);
  if (res == nullptr) throw EResNotFound(u"Resource " + Name + u" not found");
  QImage image(res->Width, res->Height, QImage::Format_BGR888);
  for (int y = 0; y < res->Height; ++y) {
    const char* row = res->Rows[y];
    for (int x = 0; x < res->Width; ++x) {
      uint32_t rgb = 0;
      for (int k = 0; k < res->ColorCount; ++k)
        if (res->Colors[k].Key == row[x]) rgb = res->Colors[k].Rgb;
      image.setPixel(x, y, 0xFF000000u | rgb);
    }
  }
  SetImage(image);
}

}  // namespace kelbox
