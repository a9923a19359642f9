// What the RTF reader leaves on a QTextDocument beyond Qt's own formats, so
// that the writer can give back what it cannot rebuild: the original bytes
// of a picture and of an embedded object group, and a font's character set.
#pragma once

#include "platform/rtl/Export.h"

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
  // QString: the instruction of the field whose result the run is
  // (HYPERLINK "url", PAGE, ...); a hyperlink's result is an anchor too.
  rpFieldInst = QTextFormat::UserProperty + 0x5206,
  // int: which field of the document the run belongs to, so that the runs
  // of one field are written as one field again.
  rpFieldId = QTextFormat::UserProperty + 0x5207,
  // QByteArray: a whole {\footnote ...} group, byte for byte, on the
  // characters of its mark; QString: the mark's text as read (its number
  // for an automatic mark, else the character the note follows, or a
  // zero-width space when it follows none); bool: the mark is automatic
  // (\chftn). The document has no notes of its own: a note is kept and
  // written back, and only its mark is shown.
  rpFootnoteGroup = QTextFormat::UserProperty + 0x5230,
  rpFootnoteMark,
  rpFootnoteAuto,
  // int, on a list format: the number of the list's first item (Qt's own
  // property number, which later Qt versions draw).
  rpListStart = 0x3004,
  // int, on the root frame's format: the page's width and height and its
  // margins in twips, as read (\paperw, \paperh, \margl, ...).
  rpPaperW = QTextFormat::UserProperty + 0x5210,
  rpPaperH,
  rpMarginL,
  rpMarginR,
  rpMarginT,
  rpMarginB,
};

// The URL of a HYPERLINK field instruction (its "\l" bookmark after a
// "#"); empty for other fields.
KELBOX_API QString HyperlinkTarget(const QString& Instruction);

// Twips and the 96-pixel-per-inch layout units of the document.
inline double TwipsToPx(double t) { return t / 15.0; }
inline int PxToTwips(double px) { return static_cast<int>(px * 15.0 + (px >= 0 ? 0.5 : -0.5)); }

// How deep tables stand in tables' cells, read and written. Laying out a
// table lays out its cells' tables several times over, so each level
// doubles the time a document takes to lay out: at 8 levels a page still
// lays out in a few hundredths of a second, at 16 it takes seconds on
// every edit. Deeper paragraphs stay in the cells of the last level.
inline constexpr int kRtfMaxTableNesting = 8;

// The code page of a font character set; 0 for "the document's default".
KELBOX_API int CharsetCodePage(int Charset);

}  // namespace kelbox
