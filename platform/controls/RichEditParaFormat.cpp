// Paragraph formats of the rich-edit control as PARAFORMAT2 records. The
// record's first-line start and offset are the paragraph's first line and
// the other lines relative to it; Qt keeps the other lines' margin and the
// first line's indent from it, so every paragraph is converted on its own.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>

#include "platform/controls/RichEdit.h"

namespace kelbox {

namespace {

// A twip is 1/1440 inch, so 15 to a pixel means 96 pixels an inch: 10 pixels are 150 twips.
// Rounded to the nearest, so that a value survives the way there and back.
int32_t Twips(double Px) { return static_cast<int32_t>(std::lround(Px * 15)); }
double Px(int32_t Twips) { return Twips / 15.0; }

// The index is the record's wNumbering value, so the order must not change. Entry 0 stands for no
// list and is never looked for.
constexpr QTextListFormat::Style kListStyles[] = {QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,
                                                  QTextListFormat::ListDecimal,        QTextListFormat::ListLowerAlpha,
                                                  QTextListFormat::ListUpperAlpha,     QTextListFormat::ListLowerRoman,
                                                  QTextListFormat::ListUpperRoman};

// The mask GetParaFormat2 reports, whatever the paragraph holds; a field added there needs its bit
// here.
constexpr DWORD kAnswered = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_SPACEBEFORE |
                            PFM_SPACEAFTER | PFM_LINESPACING | PFM_TABSTOPS | PFM_NUMBERING | PFM_NUMBERINGSTYLE |
                            PFM_NUMBERINGTAB | PFM_STYLE | PFM_TABLE;

// The text around a number in each numbering style.
struct TNumberAffixes {
  const char* Prefix;
  const char* Suffix;
};
constexpr TNumberAffixes kNumberAffixes[] = {{"", ")"}, {"", "."}, {"(", ")"}, {"", ""}};

// The numbering style a list shows.
uint16_t ListNumberingStyle(const QTextListFormat& F) {
  // The prefix has to be tested first: "(1)" ends in the same suffix as "1)" and would otherwise
  // be taken for it.
  if (F.numberPrefix() == QLatin1String("(")) return PFNS_PARENS;
  if (F.numberSuffix() == QLatin1String(")")) return PFNS_PAREN;
  if (F.numberSuffix().isEmpty()) return PFNS_PLAIN;
  return PFNS_PERIOD;
}

void SetListNumberingStyle(QTextListFormat& F, int Style) {
  F.setNumberPrefix(QString::fromLatin1(kNumberAffixes[Style].Prefix));
  F.setNumberSuffix(QString::fromLatin1(kNumberAffixes[Style].Suffix));
}

// A rule given with the format is kept for reading back as long as the
// paragraph's line height is still of the kind that rule made: the two
// proportional rules and a multiple of 1.5 or 2 lines look alike to Qt.
bool RuleMatches(int Rule, QTextBlockFormat::LineHeightTypes Type) {
  switch (Rule) {
    case 0: return Type == QTextBlockFormat::SingleHeight;
    case 1:
    case 2:
    case 5: return Type == QTextBlockFormat::ProportionalHeight;
    case 3: return Type == QTextBlockFormat::MinimumHeight;
    case 4: return Type == QTextBlockFormat::FixedHeight;
    default: return false;
  }
}

}  // namespace

DWORD TCustomRichEditCtl::GetParaFormat2(PARAFORMAT2& Format) const {
  // The caller's size is the one field carried over; the rest starts from zero, so unset fields
  // read as 0.
  const UINT size = Format.cbSize;
  Format = PARAFORMAT2{};
  Format.cbSize = size;
  // Only the paragraph at the start of the selection is read, even when the selection runs over
  // several.
  const QTextBlock b = FDoc->findBlock(Cursor().selectionStart());
  const QTextBlockFormat f = b.isValid() ? b.blockFormat() : QTextBlockFormat();
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  Format.wAlignment = (a & Qt::AlignRight)     ? PFA_RIGHT
                      : (a & Qt::AlignHCenter) ? PFA_CENTER
                      : (a & Qt::AlignJustify) ? PFA_JUSTIFY
                                               : PFA_LEFT;
  // With a left margin of 40 pixels and a text indent of -20, the first line starts at 20 pixels
  // and the others 20 further in: start indent 300, offset 300.
  Format.dxStartIndent = Twips(f.leftMargin() + f.textIndent());
  Format.dxOffset = Twips(-f.textIndent());
  Format.dxRightIndent = Twips(f.rightMargin());
  Format.dySpaceBefore = Twips(f.topMargin());
  Format.dySpaceAfter = Twips(f.bottomMargin());
  switch (f.lineHeightType()) {
    case QTextBlockFormat::MinimumHeight:
      Format.bLineSpacingRule = 3;
      Format.dyLineSpacing = Twips(f.lineHeight());
      break;
    case QTextBlockFormat::FixedHeight:
      Format.bLineSpacingRule = 4;
      Format.dyLineSpacing = Twips(f.lineHeight());
      break;
    case QTextBlockFormat::ProportionalHeight:
      Format.bLineSpacingRule = 5;
      // The record counts in twentieths of a line, Qt in percent: 150 percent becomes 30.
      Format.dyLineSpacing = static_cast<int32_t>(std::lround(f.lineHeight() * 20 / 100));
      break;
    default: break;
  }
  // Gives back the rule as it was set. A paragraph set with rule 1 has 150 percent in Qt and would
  // otherwise read as rule 5 with 30.
  if (f.hasProperty(rppLineSpacingRule)) {
    const int rule = f.intProperty(rppLineSpacingRule);
    if (RuleMatches(rule, static_cast<QTextBlockFormat::LineHeightTypes>(f.lineHeightType()))) {
      Format.bLineSpacingRule = static_cast<uint8_t>(rule);
      // For rules 0 to 2 the height in Qt does not hold the spacing that was given, so the stored
      // one is returned. Rules 3 to 5 keep the value computed from the present height.
      if (rule <= 2) Format.dyLineSpacing = f.intProperty(rppLineSpacing);
    }
  }
  Format.wNumberingTab = static_cast<uint16_t>(f.intProperty(rppNumberingTab));
  Format.sStyle = static_cast<int16_t>(f.hasProperty(rppStyle) ? f.intProperty(rppStyle) : f.headingLevel());
  Format.wEffects = static_cast<uint16_t>(f.intProperty(rppTable));
  // a paragraph inside a table read from a file is a cell's paragraph
  if (!f.hasProperty(rppTable) && b.isValid() && QTextCursor(b).currentTable()) Format.wEffects = PFE_TABLECELL;
  if (f.hasProperty(rppNumberingStyle))
    Format.wNumberingStyle = static_cast<uint16_t>(f.intProperty(rppNumberingStyle));
  const auto tabs = f.tabPositions();
  // The record has room for MAX_TAB_STOPS entries; further tabs are left out.
  Format.cTabCount = static_cast<int16_t>(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
  for (int i = 0; i < Format.cTabCount; ++i) Format.rgxTabs[i] = Twips(tabs[i].position);
  if (const QTextList* list = b.isValid() ? b.textList() : nullptr) {
    // Bullet is the answer unless the loop finds a numbered style, so list shapes missing from the
    // table, such as circles and squares, read as bullets too.
    Format.wNumbering = PFN_BULLET;
    for (uint16_t i = 2; i < std::size(kListStyles); ++i)
      if (list->format().style() == kListStyles[i]) Format.wNumbering = i;
    if (!f.hasProperty(rppNumberingStyle)) Format.wNumberingStyle = ListNumberingStyle(list->format());
  }
  Format.dwMask = kAnswered;
  return kAnswered;
}

// Changes only the fields named in the mask, in the paragraphs from the start to the end of the
// selection. The paragraph formats go first and the lists after them, because a new list takes its
// numbering style from what the first paragraph has by then.
bool TCustomRichEditCtl::SetParaFormat2(const PARAFORMAT2& Format) {
  const DWORD m = Format.dwMask;
  QTextDocument* doc = EditDocument();
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  const QTextBlock first = doc->findBlock(s), last = doc->findBlock(e);
  // 0 to 3, or the same in steps of 0x100; -1 for a style not known
  const int numberingStyle = [&] {
    // Both spellings lead to the same number: 0x200 is shifted down to 2, and a plain 2 stays.
    // 0x8000 becomes 128, which is out of range and gives -1.
    const int v = Format.wNumberingStyle >= 0x100 ? Format.wNumberingStyle >> 8 : Format.wNumberingStyle;
    return (v & 0xFF) == v && v <= PFNS_PLAIN ? v : -1;
  }();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    // Starting from the paragraph's present format keeps what the mask does not name.
    QTextBlockFormat f = b.blockFormat();
    if (m & PFM_ALIGNMENT) {
      switch (Format.wAlignment) {
        case PFA_RIGHT: f.setAlignment(Qt::AlignRight); break;
        case PFA_CENTER: f.setAlignment(Qt::AlignHCenter); break;
        case PFA_JUSTIFY: f.setAlignment(Qt::AlignJustify); break;
        default: f.setAlignment(Qt::AlignLeft); break;
      }
    }
    if (m & (PFM_STARTINDENT | PFM_OFFSET)) {
      // Margin and indent depend on both fields, so the one not given is worked out from the
      // present format. With margin 40 and indent -20, an offset of 150 twips alone gives margin
      // 30 and indent -10: the first line stays at 20 and only the others move.
      const double start = (m & PFM_STARTINDENT) ? Px(Format.dxStartIndent) : f.leftMargin() + f.textIndent();
      const double offset = (m & PFM_OFFSET) ? Px(Format.dxOffset) : -f.textIndent();
      f.setLeftMargin(start + offset);
      f.setTextIndent(-offset);
    }
    if (m & PFM_RIGHTINDENT) f.setRightMargin(Px(Format.dxRightIndent));
    if (m & PFM_SPACEBEFORE) f.setTopMargin(Px(Format.dySpaceBefore));
    if (m & PFM_SPACEAFTER) f.setBottomMargin(Px(Format.dySpaceAfter));
    if (m & PFM_LINESPACING) {
      switch (Format.bLineSpacingRule) {
        case 1: f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
        case 2: f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
        case 3: f.setLineHeight(Px(Format.dyLineSpacing), QTextBlockFormat::MinimumHeight); break;
        case 4: f.setLineHeight(Px(Format.dyLineSpacing), QTextBlockFormat::FixedHeight); break;
        // The reverse of the reading: 30 twentieths are 150 percent.
        case 5: f.setLineHeight(Format.dyLineSpacing * 100.0 / 20.0, QTextBlockFormat::ProportionalHeight); break;
        default: f.setLineHeight(100, QTextBlockFormat::SingleHeight); break;
      }
      // Larger rules are stored as 6, which RuleMatches never accepts, so they read back as the
      // single spacing they were given.
      f.setProperty(rppLineSpacingRule, std::min<int>(Format.bLineSpacingRule, 6));
      f.setProperty(rppLineSpacing, Format.dyLineSpacing);
    }
    if ((m & PFM_NUMBERINGSTYLE) && numberingStyle >= 0) f.setProperty(rppNumberingStyle, numberingStyle);
    if (m & PFM_NUMBERINGTAB) f.setProperty(rppNumberingTab, int(Format.wNumberingTab));
    if (m & PFM_STYLE) {
      f.setProperty(rppStyle, int(Format.sStyle));
      // Qt knows heading levels 1 to 6 (for its own exports); others are
      // body text there.
      f.setHeadingLevel(Format.sStyle >= 1 && Format.sStyle <= 6 ? Format.sStyle : 0);
    }
    if (m & PFM_TABLE) f.setProperty(rppTable, Format.wEffects & PFE_TABLEROW);
    if (m & PFM_TABSTOPS) {
      QList<QTextOption::Tab> tabs;
      // The count comes from the caller; the clamp keeps a negative or too large one from reading
      // outside the array.
      for (int i = 0; i < std::clamp<int>(Format.cTabCount, 0, MAX_TAB_STOPS); ++i)
        tabs.append(QTextOption::Tab(Px(Format.rgxTabs[i]), QTextOption::LeftTab));
      f.setTabPositions(tabs);
    }
    QTextCursor(b).setBlockFormat(f);
    if (b == last) break;
  }
  if (m & PFM_NUMBERING) {
    QTextCursor c(doc);
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    if (Format.wNumbering >= std::size(kListStyles)) {
      // a kind this control does not know: left as it is
    } else if (Format.wNumbering == 0) {
      for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (QTextList* l = b.textList()) l->remove(b);
        if (b == last) break;
      }
    } else {
      QTextListFormat lf;
      lf.setStyle(kListStyles[Format.wNumbering]);
      lf.setIndent(1);
      // Read again after the loop, so a numbering style set by this same call is already in it.
      const QTextBlockFormat ff = first.blockFormat();
      // The stored value becomes an index into kNumberAffixes, hence the clamp to its four
      // entries.
      if (ff.hasProperty(rppNumberingStyle))
        SetListNumberingStyle(lf, std::clamp(ff.intProperty(rppNumberingStyle), 0, 3));
      // Puts the selected paragraphs together into one new list, so their numbers run on from one
      // to the next.
      c.createList(lf);
    }
  }
  if ((m & PFM_NUMBERINGSTYLE) && numberingStyle >= 0) {
    // the numbers of every list the paragraphs are in show the style
    for (QTextBlock b = doc->findBlock(s); b.isValid(); b = b.next()) {
      if (QTextList* l = b.textList()) {
        QTextListFormat lf = l->format();
        SetListNumberingStyle(lf, numberingStyle);
        // The format belongs to the list, so its other paragraphs change along with it, even those
        // outside the selection.
        l->setFormat(lf);
      }
      if (b == doc->findBlock(e)) break;
    }
  }
  DocumentChanged();
  return true;
}

}  // namespace kelbox
