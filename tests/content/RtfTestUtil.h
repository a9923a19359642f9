// The formatting runs of a document, as comparable text: one entry per
// fragment with its effective attributes, and the paragraphs' formats.
#pragma once

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <cmath>
#include <string>
#include <vector>

namespace kelbox::rtftest {

// Walks the blocks in document order and writes one bracketed header line for each, followed by an
// indented line per fragment, so an empty paragraph leaves only its header.
inline std::string Runs(const QTextDocument& d) {
  std::string out;
  const QFont def = d.defaultFont();
  for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat bf = b.blockFormat();
    char head[200];
    // Lengths are rounded to whole units, so a margin of 9.6 prints as 10. Qt's list styles are
    // negative (a disc is -1), which leaves 0 free for a block outside a list.
    std::snprintf(head, sizeof head, "[P a%d li%ld ri%ld fi%ld sb%ld sa%ld lh%d:%ld tabs%d list%d]\n",
                  int(bf.alignment() & Qt::AlignHorizontal_Mask), std::lround(bf.leftMargin()),
                  std::lround(bf.rightMargin()), std::lround(bf.textIndent()), std::lround(bf.topMargin()),
                  std::lround(bf.bottomMargin()), bf.lineHeightType(), std::lround(bf.lineHeight()),
                  int(bf.tabPositions().size()), b.textList() ? int(b.textList()->format().style()) : 0);
    out += head;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fr = it.fragment();
      const QTextCharFormat f = fr.charFormat();
      if (f.isImageFormat()) {
        out += "  <image>\n";
        continue;
      }
      const QStringList fams = f.fontFamilies().toStringList();
      const QString fam = fams.isEmpty() ? def.family() : fams.front();
      // An unset size would read as 0, so the document's default font stands in.
      const double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : def.pointSizeF();
      char attrs[200];
      // Weights from 600 up count as bold. A dash marks an unset brush, distinct from explicit
      // black, #000000. The temporary strings live until the call ends.
      std::snprintf(
          attrs, sizeof attrs, " %.1fpt%s%s%s%s v%d fg%s bg%s", pt, f.fontWeight() >= QFont::DemiBold ? " b" : "",
          f.fontItalic() ? " i" : "", f.fontUnderline() ? " u" : "", f.fontStrikeOut() ? " s" : "",
          int(f.verticalAlignment()),
          f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name().toStdString().c_str() : "-",
          f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name().toStdString().c_str() : "-");
      // Text and family bypass the fixed buffer, so their length cannot truncate the entry.
      out += "  \"" + fr.text().toStdString() + "\" " + fam.toStdString() + attrs + "\n";
    }
  }
  return out;
}

}  // namespace kelbox::rtftest
