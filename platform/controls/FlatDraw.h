// What the flat edit and the flat combo boxes share in their painting.
// Private to the controls layer.
#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/GDI.h"

namespace kelbox::flat {

// The height of the font's cell (ascent and descent), as a DC measures it.
inline Integer TextHeight(TFont& Font) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, Font.GetHandle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight;
}

}  // namespace kelbox::flat
