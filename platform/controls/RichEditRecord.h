// A laid-out rich text written onto a device context through its text
// calls, one run of one format at a time, so that a recording context (a
// metafile) keeps it as text a later device draws sharp and can search.
#pragma once

#include "platform/graphics/GDI.h"

class QAbstractTextDocumentLayout;
class QTextDocument;

namespace kelbox {

// Writes the lines of Doc whose tops lie in [Top, Bottom) (document units)
// onto DC: document point (x, y) lands on device point
// (Origin.X + x * ScaleX, Origin.Y + (y - Top) * ScaleY). Pictures and
// backgrounds are left out. The DC's font, colours and modes are as before.
void WriteLaidOutText(HDC DC, const QTextDocument& Doc, QAbstractTextDocumentLayout& Layout, double Top, double Bottom,
                      TPoint Origin, double ScaleX, double ScaleY);

}  // namespace kelbox
