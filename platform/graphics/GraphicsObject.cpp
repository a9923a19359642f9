/*
 * Tells the OnChange handler, when one is set, of changes.
 */
#include "platform/graphics/GraphicsObject.h"

namespace kelbox {

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

}  // namespace kelbox
