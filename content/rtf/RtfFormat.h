// What the RTF reader leaves on a QTextDocument beyond Qt's own formats, so
// that the writer can give back what it cannot rebuild: the original bytes
// of a picture and of an embedded object group, and a font's character set.
#pragma once

#include <QTextFormat>

#include "platform/controls/RichEditTypes.h"

namespace kelbox {

enum TRtfProperty : int {
  // QByteArray: the picture's payload (PNG, JPEG or metafile bytes) as read.
  rpPictPayload = QTextFormat::UserProperty + 0x5201,
  // QByteArray: the picture kind control word ("pngblip", "jpegblip",
  // "emfblip", "wmetafile8", ...).
  rpPictKind = QTextFormat::UserProperty + 0x5202,
  // QByteArray: a whole {\object ...} group, byte for byte.
  rpObjectGroup = QTextFormat::UserProperty + 0x5203,
  // int: the \fcharset of the run's font (134 GB2312/GBK, 0 ANSI, ...);
  // the rich-edit control's own character-set property.
  rpCharset = rcpCharset,
  // QSize: the picture's own size in twips (\picwgoal/\pichgoal).
  rpPictGoal = QTextFormat::UserProperty + 0x5205,
};

// Twips and the 96-pixel-per-inch layout units of the document.
inline double TwipsToPx(double t) { return t / 15.0; }
inline int PxToTwips(double px) { return static_cast<int>(px * 15.0 + (px >= 0 ? 0.5 : -0.5)); }

// The code page of a font character set; 0 for "the document's default".
int CharsetCodePage(int Charset);

}  // namespace kelbox
