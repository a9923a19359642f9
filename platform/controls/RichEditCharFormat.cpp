// Character formats of the rich-edit control as CHARFORMAT2 records: what
// EM_GETCHARFORMAT answers for the default format or the selection (and
// which attributes are the same over all of it), and what EM_SETCHARFORMAT
// changes, member by member as the mask names them.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "platform/controls/RichEdit.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Translates between Qt's character formats and CHARFORMAT2W records. Reading goes through Fill,
// which turns one format into a whole record, and Differences, which takes from the answered mask
// what varies between runs. Writing goes through Modifier, which builds a format holding just the
// masked properties, so that merging it leaves a run's other properties alone. SetCharFormat reads
// before it writes, because Modifier may need the present size. What Qt has no property for
// travels in the rcp properties, which both directions must treat alike.
constexpr BYTE kDefaultCharset = 1;

COLORREF ToRef(const QColor& c) {
  return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}
// A COLORREF keeps red in its lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue. The top byte
// is ignored.
QColor FromRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The face name up to its NUL; a name that fills the array has none.
std::u16string FaceName(const Char (&Name)[LF_FACESIZE]) {
  return std::u16string(Name, std::find(Name, Name + LF_FACESIZE, u'\0'));
}

// Qt's fontUnderline() is true for the single line only.
bool Underlined(const QTextCharFormat& F) {
  return F.hasProperty(QTextFormat::TextUnderlineStyle) ? F.underlineStyle() != QTextCharFormat::NoUnderline
                                                        : F.fontUnderline();
}

// Every member of Cf from the format; what the format leaves open comes
// from the document's default font.
void Fill(const QTextCharFormat& F, const QFont& Default, CHARFORMAT2W& Cf) {
  // The caller's cbSize survives the reset. The mask is not filled in here; GetCharFormat sets it
  // afterwards.
  const UINT size = Cf.cbSize;
  Cf = CHARFORMAT2W{};
  Cf.cbSize = size;
  // Weight and bold come from one number, so runs of weight 700 and 900 both read as bold and
  // differ in CFM_WEIGHT alone.
  const int weight = F.hasProperty(QTextFormat::FontWeight) ? F.fontWeight() : Default.weight();
  if (weight >= QFont::DemiBold) Cf.dwEffects |= CFE_BOLD;
  Cf.wWeight = static_cast<uint16_t>(std::clamp(weight, 1, 1000));
  if (F.hasProperty(QTextFormat::FontItalic) ? F.fontItalic() : Default.italic()) Cf.dwEffects |= CFE_ITALIC;
  if (Underlined(F)) {
    Cf.dwEffects |= CFE_UNDERLINE;
    // The stored type goes before the drawn style: Modifier draws a double underline as a single
    // line, and the style alone would read back as single.
    if (F.hasProperty(rcpUnderlineType)) Cf.bUnderlineType = static_cast<BYTE>(F.intProperty(rcpUnderlineType));
    else if (F.underlineStyle() == QTextCharFormat::WaveUnderline) Cf.bUnderlineType = CFU_UNDERLINEWAVE;
    else if (F.underlineStyle() == QTextCharFormat::DotLine) Cf.bUnderlineType = CFU_UNDERLINEDOTTED;
    else Cf.bUnderlineType = CFU_UNDERLINE;
  }
  if (F.fontStrikeOut()) Cf.dwEffects |= CFE_STRIKEOUT;
  if (F.boolProperty(rcpProtected)) Cf.dwEffects |= CFE_PROTECTED;
  if (F.isAnchor()) Cf.dwEffects |= CFE_LINK;
  if (F.boolProperty(rcpHidden)) Cf.dwEffects |= CFE_HIDDEN;
  if (F.boolProperty(rcpDisabled)) Cf.dwEffects |= CFE_DISABLED;
  if (F.verticalAlignment() == QTextCharFormat::AlignSuperScript) Cf.dwEffects |= CFE_SUPERSCRIPT;
  if (F.verticalAlignment() == QTextCharFormat::AlignSubScript) Cf.dwEffects |= CFE_SUBSCRIPT;
  // Twips are twentieths of a point: 10.5 points become 210. A default font sized in pixels
  // reports -1 points, which the max turns into 0.
  const double points = F.hasProperty(QTextFormat::FontPointSize) ? F.fontPointSize() : Default.pointSizeF();
  Cf.yHeight = static_cast<LONG>(std::lround(std::max(0.0, points) * 20));
  Cf.yOffset = F.intProperty(rcpOffset);
  if (F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().style() != Qt::NoBrush)
    Cf.crTextColor = ToRef(F.foreground().color());
  else Cf.dwEffects |= CFE_AUTOCOLOR;
  if (F.hasProperty(QTextFormat::BackgroundBrush) && F.background().style() != Qt::NoBrush)
    Cf.crBackColor = ToRef(F.background().color());
  else Cf.dwEffects |= CFE_AUTOBACKCOLOR;
  Cf.bCharSet = F.hasProperty(rcpCharset) ? static_cast<BYTE>(F.intProperty(rcpCharset)) : kDefaultCharset;
  // The low two bits are the pitch; the font family bits above them are dropped, as they are in
  // Modifier.
  if (F.hasProperty(rcpPitch)) Cf.bPitchAndFamily = static_cast<BYTE>(F.intProperty(rcpPitch) & 3);
  else if (F.fontFixedPitch()) Cf.bPitchAndFamily = 1;  // FIXED_PITCH
  const QStringList fams = F.fontFamilies().toStringList();
  const std::u16string face = (fams.isEmpty() ? Default.family() : fams.front()).toStdU16String();
  std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE), Cf.szFaceName);
  Cf.bRevAuthor = static_cast<BYTE>(F.intProperty(rcpRevAuthor));
}

// The bits of Mask whose members differ between A and B.
DWORD Differences(const CHARFORMAT2W& A, const CHARFORMAT2W& B) {
  DWORD d = 0;
  // For the effects in this list the CFE_ and CFM_ bits have the same value, so a differing effect
  // bit serves directly as its mask bit.
  const DWORD fx = A.dwEffects ^ B.dwEffects;
  for (DWORD bit :
       {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED, CFM_LINK, CFM_HIDDEN, CFM_DISABLED})
    if (fx & bit) d |= bit;
  // CFM_SUBSCRIPT covers both effects: superscript against subscript, or either against normal,
  // clears the one attribute.
  if (fx & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) d |= CFM_SUBSCRIPT;
  // The automatic bit counts as well as the colour: an automatic colour leaves crTextColor at 0,
  // which is also explicit black.
  if ((fx & CFE_AUTOCOLOR) || A.crTextColor != B.crTextColor) d |= CFM_COLOR;
  if ((fx & CFE_AUTOBACKCOLOR) || A.crBackColor != B.crBackColor) d |= CFM_BACKCOLOR;
  if (A.yHeight != B.yHeight) d |= CFM_SIZE;
  if (A.yOffset != B.yOffset) d |= CFM_OFFSET;
  if (A.bCharSet != B.bCharSet) d |= CFM_CHARSET;
  if (FaceName(A.szFaceName) != FaceName(B.szFaceName)) d |= CFM_FACE;
  if (A.wWeight != B.wWeight) d |= CFM_WEIGHT;
  if (A.bUnderlineType != B.bUnderlineType) d |= CFM_UNDERLINETYPE;
  if (A.bRevAuthor != B.bRevAuthor) d |= CFM_REVAUTHOR;
  return d;
}

// The mask GetCharFormat starts from. Each bit here needs a member set in Fill and a comparison in
// Differences; without the comparison a mixed selection would be answered as uniform.
constexpr DWORD kAnswered = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK |
                            CFM_HIDDEN | CFM_DISABLED | CFM_SUBSCRIPT | CFM_COLOR | CFM_BACKCOLOR | CFM_SIZE |
                            CFM_OFFSET | CFM_CHARSET | CFM_FACE | CFM_WEIGHT | CFM_UNDERLINETYPE | CFM_REVAUTHOR;

// The modifier that sets what Cf's mask names. CurrentPoints sizes a
// raised or lowered run when the request gives no size of its own.
QTextCharFormat Modifier(const CHARFORMAT2W& Cf, double CurrentPoints) {
  QTextCharFormat f;
  const DWORD m = Cf.dwMask;
  const DWORD fx = Cf.dwEffects;
  // A weight of 0 means no particular weight and is taken as 400.
  if (m & CFM_WEIGHT) f.setFontWeight(std::clamp<int>(Cf.wWeight == 0 ? 400 : Cf.wWeight, 1, 1000));
  // Comes after the weight so that it has the last word: bold with weight 900 stays 900, bold with
  // weight 300 becomes QFont::Bold, and bold switched off gives Normal whatever the weight says.
  if (m & CFM_BOLD)
    f.setFontWeight((fx & CFE_BOLD) ? std::max<int>(QFont::Bold, (m & CFM_WEIGHT) ? Cf.wWeight : 0)
                                    : int(QFont::Normal));
  if (m & CFM_ITALIC) f.setFontItalic((fx & CFE_ITALIC) != 0);
  if (m & CFM_STRIKEOUT) f.setFontStrikeOut((fx & CFE_STRIKEOUT) != 0);
  if (m & (CFM_UNDERLINE | CFM_UNDERLINETYPE)) {
    // CFM_UNDERLINE alone asks for a single line. If it is masked with its effect off, that beats
    // any type given; CFM_UNDERLINETYPE alone does not look at the effect.
    BYTE type = (m & CFM_UNDERLINETYPE) ? Cf.bUnderlineType : BYTE(CFU_UNDERLINE);
    if ((m & CFM_UNDERLINE) && !(fx & CFE_UNDERLINE)) type = CFU_UNDERLINENONE;
    switch (type) {
      case CFU_UNDERLINENONE: f.setUnderlineStyle(QTextCharFormat::NoUnderline); break;
      case CFU_UNDERLINEWAVE: f.setUnderlineStyle(QTextCharFormat::WaveUnderline); break;
      case CFU_UNDERLINEDOTTED: f.setUnderlineStyle(QTextCharFormat::DotLine); break;
      default: f.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
    }
    // Qt draws no double or word underline: the type is kept for reading
    // and writing back.
    f.setProperty(rcpUnderlineType, int(type));
  }
  if (m & CFM_PROTECTED) f.setProperty(rcpProtected, (fx & CFE_PROTECTED) != 0);
  if (m & CFM_HIDDEN) f.setProperty(rcpHidden, (fx & CFE_HIDDEN) != 0);
  if (m & CFM_DISABLED) f.setProperty(rcpDisabled, (fx & CFE_DISABLED) != 0);
  if (m & CFM_LINK) f.setAnchor((fx & CFE_LINK) != 0);
  if (m & CFM_REVAUTHOR) f.setProperty(rcpRevAuthor, int(Cf.bRevAuthor));
  double points = CurrentPoints;
  // A height of zero or less is ignored and the current size stands. Larger ones stop at 1638
  // points (32760 twips).
  if ((m & CFM_SIZE) && Cf.yHeight > 0) {
    points = std::min(Cf.yHeight, LONG(1638 * 20)) / 20.0;
    f.setFontPointSize(points);
  }
  // Superscript wins when both effects are set; with neither, the run returns to the normal line.
  if (m & CFM_SUBSCRIPT) {
    f.setVerticalAlignment((fx & CFE_SUPERSCRIPT) ? QTextCharFormat::AlignSuperScript
                           : (fx & CFE_SUBSCRIPT) ? QTextCharFormat::AlignSubScript
                                                  : QTextCharFormat::AlignNormal);
  }
  if (m & CFM_OFFSET) {
    // Raised or lowered by a share of the font's height, as Qt places it.
    const LONG offset = std::clamp<LONG>(Cf.yOffset, -32767, 32767);
    // The twips are kept for Fill to read back, while Qt gets a percentage of the size, the new
    // one if this request sets it: 60 twips at 12 points is 60 / 240 * 100 = 25. Size 0 gives no
    // shift instead of a division by zero.
    f.setProperty(rcpOffset, int(offset));
    f.setBaselineOffset(points > 0 ? offset / (points * 20) * 100 : 0);
  }
  // Merging can overwrite a property but not remove it, so the automatic colour is written as an
  // empty brush, which Fill reads as CFE_AUTOCOLOR.
  if (m & CFM_COLOR) f.setForeground((fx & CFE_AUTOCOLOR) ? QBrush(Qt::NoBrush) : QBrush(FromRef(Cf.crTextColor)));
  if (m & CFM_BACKCOLOR)
    f.setBackground((fx & CFE_AUTOBACKCOLOR) ? QBrush(Qt::NoBrush) : QBrush(FromRef(Cf.crBackColor)));
  if (m & CFM_CHARSET) f.setProperty(rcpCharset, int(Cf.bCharSet));
  if (m & CFM_FACE) {
    const std::u16string face = FaceName(Cf.szFaceName);
    // An empty name keeps the run's family, though the pitch below is still applied.
    if (!face.empty()) f.setFontFamilies({QString::fromStdU16String(face)});
    // The pitch has no mask bit: it goes with the face.
    f.setProperty(rcpPitch, int(Cf.bPitchAndFamily & 3));
    f.setFontFixedPitch((Cf.bPitchAndFamily & 3) == 1);
  }
  return f;
}

}  // namespace

DWORD TCustomRichEditCtl::GetCharFormat(WPARAM Which, CHARFORMAT2W& Format) const {
  const QFont def = FDoc->defaultFont();
  // SCF_DEFAULT is 0, so it can only be compared, not tested as a bit.
  if (Which == SCF_DEFAULT) {
    Fill(FDefaultFormat, def, Format);
    Format.dwMask = kAnswered;
    return Format.dwMask;
  }
  const QTextCursor c = Cursor();
  // The answer when nothing is selected, and also when the selection holds no text fragment, such
  // as a lone paragraph break.
  Fill(c.charFormat(), def, Format);
  DWORD mask = kAnswered;
  if (c.hasSelection()) {
    // The first character's format, and which attributes every other
    // character of the selection shares with it.
    const int s = c.selectionStart(), e = c.selectionEnd();
    bool first = true;
    CHARFORMAT2W probe;
    for (QTextBlock b = FDoc->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        // Both ranges are half open: for a selection [5, 8), a fragment [0, 5) and one starting at
        // 8 are skipped.
        if (fr.position() + fr.length() <= s || fr.position() >= e) continue;
        Fill(fr.charFormat(), def, probe);
        if (first) {
          Fill(fr.charFormat(), def, Format);
          first = false;
        } else {
          // Bits are only ever cleared, so comparing each run with the first is enough. Members
          // whose bit is gone still hold the first run's value.
          mask &= ~Differences(Format, probe);
        }
      }
    }
  }
  Format.dwMask = mask;
  return mask;
}

bool TCustomRichEditCtl::SetCharFormat(WPARAM Which, const CHARFORMAT2W& Format) {
  CHARFORMAT2W current;
  GetCharFormat(Which == SCF_DEFAULT ? SCF_DEFAULT : SCF_SELECTION, current);
  // The size of the selection's first run, or of the default format: 240 twips give 12.0 points.
  const QTextCharFormat mod = Modifier(Format, current.yHeight / 20.0);
  if (Which == SCF_DEFAULT) {
    QTextCharFormat d = FDefaultFormat;
    d.merge(mod);
    SetDefaultCharFormat(d);
    return true;
  }
  // Tested before the selection and word bits, so it wins when combined with them. The separate
  // cursor leaves the control's own selection where it is.
  if (Which & SCF_ALL) {
    QTextCursor c(EditDocument());
    c.select(QTextCursor::Document);
    c.mergeCharFormat(mod);
    DocumentChanged();
    return true;
  }
  if (!(Which & (SCF_SELECTION | SCF_WORD))) return false;
  int32_t s = 0, e = 0;
  GetSelection(s, e);
  if (Which & SCF_WORD) {
    // the whole words the selection touches; the selection stays
    const int32_t from = FindWordBreak(WB_LEFT, s), to = FindWordBreak(WB_RIGHTBREAK, e);
    // With no word to cover, as in an empty text, the request falls through to the selection or
    // caret format.
    if (to > from) {
      QTextCursor c(EditDocument());
      c.setPosition(from);
      c.setPosition(to, QTextCursor::KeepAnchor);
      c.mergeCharFormat(mod);
      DocumentChanged();
      return true;
    }
  }
  MergeSelCharFormat(mod);
  return true;
}

}  // namespace kelbox
