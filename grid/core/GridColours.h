// TGridColours: the colours the grid paints its sheet with: the sheet's
// background, its lines, the title strips and their lines, the focus (with
// its red, green and blue parts kept for tinting the selection), the page
// shadow and the group header and footer rows. A record of settings; the
// grid's setters repaint when one changes.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/rtl/Types.h"

namespace kelbox {

struct TGridColours {
  TColor Back = static_cast<TColor>(0xFF00000C);
  TColor Line = 0xC0C0C0;
  TColor TitleLine = 0x808080, Title = static_cast<TColor>(0xFF00000F);
  TColor Focus = static_cast<TColor>(0xFF00000D);
  Byte FocusR = 0, FocusG = 0, FocusB = 0;
  TColor Shadow = 0;
  TColor GroupFooter = 0xFFFFFF, GroupHeader = 0xFFFFFF;
};

}  // namespace kelbox
