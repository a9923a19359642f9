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

int32_t Twips(double Px) { return static_cast<int32_t>(std::lround(Px * 15)); }
double Px(int32_t Twips) { return Twips / 15.0; }

constexpr QTextListFormat::Style kListStyles[] = {QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,
                                                  QTextListFormat::ListDecimal,        QTextListFormat::ListLowerAlpha,
                                                  QTextListFormat::ListUpperAlpha,     QTextListFormat::ListLowerRoman,
                                                  QTextListFormat::ListUpperRoman};

constexpr DWORD kAnswered = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_SPACEBEFORE |
                            PFM_SPACEAFTER | PFM_LINESPACING | PFM_TABSTOPS | PFM_NUMBERING;

}  // namespace

DWORD TCustomRichEditCtl::GetParaFormat2(PARAFORMAT2& Format) const {
  const UINT size = Format.cbSize;
  Format = PARAFORMAT2{};
  Format.cbSize = size;
  const QTextBlock b = FDoc->findBlock(Cursor().selectionStart());
  const QTextBlockFormat f = b.isValid() ? b.blockFormat() : QTextBlockFormat();
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  Format.wAlignment = (a & Qt::AlignRight)     ? PFA_RIGHT
                      : (a & Qt::AlignHCenter) ? PFA_CENTER
                      : (a & Qt::AlignJustify) ? PFA_JUSTIFY
                                               : PFA_LEFT;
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
      Format.dyLineSpacing = static_cast<int32_t>(std::lround(f.lineHeight() * 20 / 100));
      break;
    default: break;
  }
  const auto tabs = f.tabPositions();
  Format.cTabCount = static_cast<int16_t>(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
  for (int i = 0; i < Format.cTabCount; ++i) Format.rgxTabs[i] = Twips(tabs[i].position);
  if (const QTextList* list = b.isValid() ? b.textList() : nullptr) {
    Format.wNumbering = PFN_BULLET;
    for (uint16_t i = 2; i < std::size(kListStyles); ++i)
      if (list->format().style() == kListStyles[i]) Format.wNumbering = i;
  }
  Format.dwMask = kAnswered;
  return kAnswered;
}

bool TCustomRichEditCtl::SetParaFormat2(const PARAFORMAT2& Format) {
  const DWORD m = Format.dwMask;
  QTextDocument* doc = EditDocument();
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  const QTextBlock first = doc->findBlock(s), last = doc->findBlock(e);
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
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
        case 5: f.setLineHeight(Format.dyLineSpacing * 100.0 / 20.0, QTextBlockFormat::ProportionalHeight); break;
        default: f.setLineHeight(100, QTextBlockFormat::SingleHeight); break;
      }
    }
    if (m & PFM_TABSTOPS) {
      QList<QTextOption::Tab> tabs;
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
      c.createList(lf);
    }
  }
  DocumentChanged();
  return true;
}

}  // namespace kelbox
