// Pictures in front of the choices of some enumeration rows' drop-down
// lists: the diagonal line's direction and pen style, the frame styles, the
// brush style and the mouse cursor. A page hands these to its inspector's
// OnEnumItemHeightWidth and OnDrawEnumItem; rows of other names keep plain
// items. Row names are compared whole, ignoring case, without indentation.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Classes.h"

namespace kelbox {

class TCanvas;

// The choice lists the pictures belong to, as long-lived as the program.
KELBOX_API TStringList* BiasDirectionList();  // bdDown, bdUp
KELBOX_API TStringList* BrushStyleList();     // bsSolid .. bsDiagCross
KELBOX_API TStringList* CursorList();         // crDefault .. crSizeAll
// (The pen styles are LineStyleList in CompositeRows.h.)

// The item height of a row's drop-down list and the width its pictures
// add; other rows leave both as they come (13 and 0 from the inspector).
KELBOX_API void EnumItemHeightWidth(const String& PropName, Integer& ItemHeight, Integer& ItemWidth);

// Draws the picture of choice Index of the row's list on Canvas in Rect:
// one pixel from the left, centred in height, its background showing the
// canvas's brush; inverted when Focused. DrawWidth becomes the picture's
// width + 2 (0 for rows without pictures).
KELBOX_API void DrawEnumItem(TCanvas* Canvas, const String& PropName, Integer Index, bool Focused, const TRect& Rect,
                             Integer& DrawWidth);

// The picture of a choice ("psDash", "crHandPoint" ...), nullptr for a text
// that has none.
KELBOX_API std::unique_ptr<TBitmap> EnumPicture(const String& Choice);

}  // namespace kelbox
