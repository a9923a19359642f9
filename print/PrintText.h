// Fonts for printed text.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Export.h"

namespace kelbox {

// A font handle for Font scaled to Zoom per cent. Away from 100 per cent a
// face that does not scale (no outline font) asks for any character set
// that has the size. The caller selects it and deletes it.
KELBOX_API HFONT CreateZoomFont(TCanvas* Canvas, TFont* Font, Integer Zoom);

}  // namespace kelbox
