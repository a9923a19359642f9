/*
 * Replays a laid-out Qt document onto a device context as separate text calls. Control runs from
 * block to line to format fragment, and each fragment is cut again at tabs and other marks that
 * show nothing. Positions are taken from the layout and scaled just before drawing, so a
 * difference in width between the layout's font and the device's does not add up along a line.
 */
#include "platform/controls/RichEditRecord.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/controls/RichEdit.h"

namespace kelbox {

namespace {

// The caller owns the returned font and has to delete it.
HFONT FontFor(const QFont& Font, double ScaleY) {
  LOGFONT lf;
  // The em height the layout measured with, at the device's scale.
  const double px = QFontInfo(Font).pixelSize() * ScaleY;
  // A negative height asks for an em height instead of a cell height: 16 pixels at a scale of 1.5
  // give -24. Zero would mean a default size, hence the minimum of 1.
  lf.lfHeight = -std::max<LONG>(1, static_cast<LONG>(std::lround(px)));
  lf.lfWeight = Font.weight();
  lf.lfItalic = Font.italic() ? 1 : 0;
  lf.lfUnderline = Font.underline() ? 1 : 0;
  lf.lfStrikeOut = Font.strikeOut() ? 1 : 0;
  SetLogFontFaceName(lf, Font.family().toStdU16String());
  return CreateFontIndirect(&lf);
}

COLORREF ColorFor(const QTextCharFormat& Format) {
  const QBrush brush = Format.foreground();
  if (brush.style() == Qt::NoBrush) return RGB(0, 0, 0);
  const QColor c = brush.color();
  return RGB(c.red(), c.green(), c.blue());
}

// Text a line shows of a run: no object marks, line separators or tabs
// (a tab is the gap between two pieces, each placed on its own).
bool Shown(QChar C) {
  return C != QChar::ObjectReplacementCharacter && C != QChar::LineSeparator && C != QChar::ParagraphSeparator &&
         C != u'\t' && C != u'\n' && C != u'\r';
}

}  // namespace

void WriteLaidOutText(HDC DC, const QTextDocument& Doc, QAbstractTextDocumentLayout& Layout, double Top, double Bottom,
                      TPoint Origin, double ScaleX, double ScaleY) {
  const int saved = SaveDC(DC);
  SetBkMode(DC, TRANSPARENT);
  // With baseline alignment, runs of different sizes on one line can share the same y.
  SetTextAlign(DC, TA_BASELINE | TA_LEFT);
  for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
    const QRectF box = Layout.blockBoundingRect(b);
    if (box.bottom() <= Top || box.top() >= Bottom) continue;
    const QTextLayout* tl = b.layout();
    if (!tl) continue;
    for (int i = 0; i < tl->lineCount(); ++i) {
      const QTextLine line = tl->lineAt(i);
      const double lineTop = box.top() + line.y();
      // The tolerance keeps a line on a page boundary in one band: with Bottom at 100, a top of
      // 99.995 is left to the band starting at 100.
      if (lineTop < Top - 0.01 || lineTop >= Bottom - 0.01) continue;
      const int lineStart = line.textStart(), lineEnd = lineStart + line.textLength();
      const int y = Origin.Y + static_cast<int>(std::lround((lineTop + line.ascent() - Top) * ScaleY));
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid()) continue;
        // Fragment positions count from the document's start, line positions from the block's. In
        // a block at 100, a fragment at 110 of length 20 and a line over 15 to 40 meet in 15 to
        // 30.
        const int from = std::max(lineStart, f.position() - b.position());
        const int to = std::min(lineEnd, f.position() - b.position() + f.length());
        if (from >= to) continue;
        QTextCharFormat format = f.charFormat();
        if (format.isImageFormat()) continue;
        // a found link is recorded with the look it is shown in
        if (format.boolProperty(rcpAutoLink)) format = WithFoundLinkLook(format);
        const QString text = f.text().mid(from - (f.position() - b.position()), to - from);
        HFONT font = FontFor(format.font().resolve(Doc.defaultFont()), ScaleY);
        const HGDIOBJ before = SelectObject(DC, font);
        SetTextColor(DC, ColorFor(format));
        // Each piece between marks that show nothing starts where the
        // layout put its first character.
        int k = 0;
        while (k < text.size()) {
          while (k < text.size() && !Shown(text[k])) ++k;
          int e = k;
          while (e < text.size() && Shown(text[e])) ++e;
          if (e > k) {
            const double x = box.left() + line.cursorToX(from + k);
            const String piece = text.mid(k, e - k).toStdU16String();
            TextOut(DC, Origin.X + static_cast<int>(std::lround(x * ScaleX)), y, piece);
          }
          k = e;
        }
        // A font still selected into a DC must not be deleted, so the earlier one goes back first.
        SelectObject(DC, before);
        DeleteObject(font);
      }
    }
  }
  RestoreDC(DC, saved);
}

}  // namespace kelbox
