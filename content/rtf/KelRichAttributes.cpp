// The character and paragraph attributes of the rich-edit control. Text
// attributes go through EM_GETCHARFORMAT / EM_SETCHARFORMAT, one request per
// property with only that property's mask bits, so a change never touches
// the other attributes of the text.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/metafile/MetafileEn.h"
#include "content/rtf/KelRichEdit.h"
#include "content/rtf/RtfFormat.h"

namespace kelbox {

namespace {
// Points to the twips the structures keep, held to their range.
int32_t ToTwips(Integer Points) {
  // The product is formed in 64 bits before it is clamped, so a large value cannot wrap: 12 points
  // give 240, while 200,000,000 points would give 4,000,000,000 and are held at INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(Points) * 20, INT32_MIN, INT32_MAX));
}
}  // namespace

// ---- text attributes

WPARAM TKelTextAttributes::Which() const {
  // SCF_WORD is valid only together with SCF_SELECTION. With an empty selection inside a word, the
  // pair makes the change apply to that whole word.
  switch (FType) {
    case atDefaultText: return SCF_DEFAULT;
    case atWord: return SCF_SELECTION | SCF_WORD;
    default: return SCF_SELECTION;
  }
}

CHARFORMAT2W TKelTextAttributes::GetAttributes() const {
  CHARFORMAT2W cf;
  // EM_GETCHARFORMAT takes only the default or the selection as its scope, so word attributes are
  // read from the selection and Which() serves writing alone. On return dwMask tells which
  // attributes are the same throughout the selection; GetUnderlineType, GetConsistentAttributes
  // and Assign rely on that.
  FRichEdit->Perform(EM_GETCHARFORMAT, FType == atDefaultText ? SCF_DEFAULT : SCF_SELECTION,
                     reinterpret_cast<LPARAM>(&cf));
  return cf;
}

// The single way by which the setters here reach the control. The caller must have set dwMask:
// fields whose mask bits are clear are ignored, whatever they hold. Format is not const because
// cbSize, which tells the control which version of the structure it gets, is filled in here.
void TKelTextAttributes::SetAttributes(CHARFORMAT2W& Format) {
  Format.cbSize = sizeof(CHARFORMAT2W);
  FRichEdit->Perform(EM_SETCHARFORMAT, Which(), reinterpret_cast<LPARAM>(&Format));
}

namespace {
// Starts a change limited to the attributes in Mask. A setter then fills just the fields those
// bits cover; an effect bit that is in the mask but left clear in dwEffects switches that effect
// off.
CHARFORMAT2W Request(DWORD Mask) {
  CHARFORMAT2W cf;
  cf.dwMask = Mask;
  return cf;
}
// A name of 32 characters fills the field without a NUL; every reader of
// the field stops at its end.
void SetFace(CHARFORMAT2W& Cf, const String& Name) {
  // Clearing the whole field first ends a shorter name with NULs. Names beyond LF_FACESIZE
  // characters are cut.
  std::fill(std::begin(Cf.szFaceName), std::end(Cf.szFaceName), u'\0');
  std::copy_n(Name.begin(), std::min<size_t>(Name.size(), LF_FACESIZE), Cf.szFaceName);
}
COLORREF Rgb(TColor Value) { return ColorToRGB(Value); }
}  // namespace

String TKelTextAttributes::GetName() const {
  const CHARFORMAT2W cf = GetAttributes();
  // When the field holds no NUL, find returns its end, so a name of full length is read without
  // running into the next member.
  return String(cf.szFaceName, std::find(cf.szFaceName, cf.szFaceName + LF_FACESIZE, u'\0'));
}

void TKelTextAttributes::SetName(const String& Value) {
  CHARFORMAT2W cf = Request(CFM_FACE);
  SetFace(cf, Value);
  SetAttributes(cf);
}

// Whole points, with the fraction dropped: a height of 210 twips gives 10 here and 10.5 from
// GetSizeF.
Integer TKelTextAttributes::GetSize() const { return GetAttributes().yHeight / 20; }
double TKelTextAttributes::GetSizeF() const { return GetAttributes().yHeight / 20.0; }

void TKelTextAttributes::SetSize(Integer Value) {
  CHARFORMAT2W cf = Request(CFM_SIZE);
  cf.yHeight = ToTwips(Value);
  SetAttributes(cf);
}

// Height is the size in pixels at the screen's resolution, and only whole points are stored, so it
// may not read back as set. At 96 pixels per inch, SetHeight(14) computes 10.5, which MulDiv
// rounds to 11 points, and GetHeight then gives 15.
Integer TKelTextAttributes::GetHeight() const { return MulDiv(GetSize(), ScreenLogPixels(), 72); }
void TKelTextAttributes::SetHeight(Integer Value) { SetSize(MulDiv(Value, 72, ScreenLogPixels())); }

// Reports the effect bits alone. Whether they hold for the whole selection is answered by
// GetConsistentAttributes.
TFontStyles TKelTextAttributes::GetStyle() const {
  const CHARFORMAT2W cf = GetAttributes();
  TFontStyles s;
  if (cf.dwEffects & CFE_BOLD) s.Include(fsBold);
  if (cf.dwEffects & CFE_ITALIC) s.Include(fsItalic);
  if (cf.dwEffects & CFE_UNDERLINE) s.Include(fsUnderline);
  if (cf.dwEffects & CFE_STRIKEOUT) s.Include(fsStrikeOut);
  return s;
}

namespace {
// The inverse of the mapping in GetStyle, shared by SetStyle and Assign from a font; a style added
// to one belongs in the other too.
DWORD StyleEffects(TFontStyles Value) {
  DWORD fx = 0;
  if (Value.Contains(fsBold)) fx |= CFE_BOLD;
  if (Value.Contains(fsItalic)) fx |= CFE_ITALIC;
  if (Value.Contains(fsUnderline)) fx |= CFE_UNDERLINE;
  if (Value.Contains(fsStrikeOut)) fx |= CFE_STRIKEOUT;
  return fx;
}
}  // namespace

void TKelTextAttributes::SetStyle(TFontStyles Value) {
  // All four bits are in the mask whatever Value holds, so a style missing from Value is removed
  // from the text rather than left as it was.
  CHARFORMAT2W cf = Request(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);
  cf.dwEffects = StyleEffects(Value);
  SetAttributes(cf);
}

TColor TKelTextAttributes::GetColor() const {
  const CHARFORMAT2W cf = GetAttributes();
  // Text in the automatic colour has no colour of its own and crTextColor means nothing for it, so
  // the effect bit is tested first.
  return (cf.dwEffects & CFE_AUTOCOLOR) ? clWindowText : static_cast<TColor>(cf.crTextColor);
}

void TKelTextAttributes::SetColor(TColor Value) {
  CHARFORMAT2W cf = Request(CFM_COLOR);
  // Both names select the automatic colour, so clDefault reads back as clWindowText. Any other
  // system colour is resolved to its present RGB value by Rgb and is stored as that fixed colour.
  if (Value == clWindowText || Value == clDefault) cf.dwEffects = CFE_AUTOCOLOR;
  else cf.crTextColor = Rgb(Value);
  SetAttributes(cf);
}

TColor TKelTextAttributes::GetBackColor() const {
  const CHARFORMAT2W cf = GetAttributes();
  return (cf.dwEffects & CFE_AUTOBACKCOLOR) ? clWindow : static_cast<TColor>(cf.crBackColor);
}

void TKelTextAttributes::SetBackColor(TColor Value) {
  CHARFORMAT2W cf = Request(CFM_BACKCOLOR);
  // Same scheme as SetColor, with clWindow standing for the automatic background: text set to it
  // carries no background colour of its own.
  if (Value == clWindow || Value == clDefault) cf.dwEffects = CFE_AUTOBACKCOLOR;
  else cf.crBackColor = Rgb(Value);
  SetAttributes(cf);
}

TFontCharset TKelTextAttributes::GetCharset() const { return GetAttributes().bCharSet; }

void TKelTextAttributes::SetCharset(TFontCharset Value) {
  CHARFORMAT2W cf = Request(CFM_CHARSET);
  cf.bCharSet = Value;
  SetAttributes(cf);
}

Integer TKelTextAttributes::GetOffset() const { return GetAttributes().yOffset / 20; }

void TKelTextAttributes::SetOffset(Integer Value) {
  CHARFORMAT2W cf = Request(CFM_OFFSET);
  cf.yOffset = ToTwips(Value);
  SetAttributes(cf);
}

TSubscriptStyle TKelTextAttributes::GetSubscriptStyle() const {
  const DWORD fx = GetAttributes().dwEffects;
  // Subscript is tested first, so it wins if both bits are set.
  return (fx & CFE_SUBSCRIPT) ? ssSubscript : (fx & CFE_SUPERSCRIPT) ? ssSuperscript : ssNormal;
}

void TKelTextAttributes::SetSubscriptStyle(TSubscriptStyle Value) {
  // CFM_SUBSCRIPT covers the subscript and the superscript bit together. Setting one therefore
  // clears the other, and ssNormal clears both.
  CHARFORMAT2W cf = Request(CFM_SUBSCRIPT);
  cf.dwEffects = Value == ssSubscript ? DWORD(CFE_SUBSCRIPT) : Value == ssSuperscript ? DWORD(CFE_SUPERSCRIPT) : 0u;
  SetAttributes(cf);
}

namespace {
// The underline types as the control numbers them.
constexpr BYTE kUnderlineTypes[] = {CFU_UNDERLINENONE,   CFU_UNDERLINE,       CFU_UNDERLINEWORD,
                                    CFU_UNDERLINEDOUBLE, CFU_UNDERLINEDOTTED, CFU_UNDERLINEWAVE};
}  // namespace

TUnderlineType TKelTextAttributes::GetUnderlineType() const {
  const CHARFORMAT2W cf = GetAttributes();
  // The type counts only while the underline effect is on and the control marks the type as valid;
  // a selection with mixed types therefore reads as utNone.
  if (!(cf.dwEffects & CFE_UNDERLINE) || !(cf.dwMask & CFM_UNDERLINETYPE)) return utNone;
  // The position in kUnderlineTypes is the enumerator's value, so the table must keep the order of
  // TUnderlineType. A type the table does not list still is an underline and reads as utSolid.
  for (size_t i = 0; i < std::size(kUnderlineTypes); ++i)
    if (kUnderlineTypes[i] == cf.bUnderlineType) return static_cast<TUnderlineType>(i);
  return utSolid;
}

void TKelTextAttributes::SetUnderlineType(TUnderlineType Value) {
  CHARFORMAT2W cf = Request(CFM_UNDERLINETYPE | CFM_UNDERLINE);
  // A value past the table's end is held to its last entry, the wave, so the lookup stays in
  // bounds.
  cf.bUnderlineType = kUnderlineTypes[std::min<size_t>(Value, std::size(kUnderlineTypes) - 1)];
  // The type and the effect are changed together: with utNone the effect bit stays clear under its
  // mask, which also removes a plain underline set through SetStyle.
  if (Value != utNone) cf.dwEffects = CFE_UNDERLINE;
  SetAttributes(cf);
}

namespace {
// Works only for attributes whose effect bit and mask bit are the same value, as with protected,
// link, hidden and disabled. The bit stays in the mask when Value is false, and that is what turns
// the effect off.
CHARFORMAT2W Effect(DWORD Bit, bool Value) {
  CHARFORMAT2W cf = Request(Bit);
  cf.dwEffects = Value ? Bit : 0;
  return cf;
}
}  // namespace

bool TKelTextAttributes::GetProtected() const { return (GetAttributes().dwEffects & CFE_PROTECTED) != 0; }
void TKelTextAttributes::SetProtected(bool Value) {
  CHARFORMAT2W cf = Effect(CFE_PROTECTED, Value);
  SetAttributes(cf);
}
bool TKelTextAttributes::GetLink() const { return (GetAttributes().dwEffects & CFE_LINK) != 0; }
void TKelTextAttributes::SetLink(bool Value) {
  CHARFORMAT2W cf = Effect(CFE_LINK, Value);
  SetAttributes(cf);
}
bool TKelTextAttributes::GetHidden() const { return (GetAttributes().dwEffects & CFE_HIDDEN) != 0; }
void TKelTextAttributes::SetHidden(bool Value) {
  CHARFORMAT2W cf = Effect(CFE_HIDDEN, Value);
  SetAttributes(cf);
}
bool TKelTextAttributes::GetDisabled() const { return (GetAttributes().dwEffects & CFE_DISABLED) != 0; }
void TKelTextAttributes::SetDisabled(bool Value) {
  CHARFORMAT2W cf = Effect(CFE_DISABLED, Value);
  SetAttributes(cf);
}

Byte TKelTextAttributes::GetRevAuthorIndex() const { return GetAttributes().bRevAuthor; }
void TKelTextAttributes::SetRevAuthorIndex(Byte Value) {
  CHARFORMAT2W cf = Request(CFM_REVAUTHOR);
  cf.bRevAuthor = Value;
  SetAttributes(cf);
}

TFontPitch TKelTextAttributes::GetPitch() const {
  // The two low bits hold the pitch; the rest of the byte is the font family and must be masked
  // away before comparing.
  switch (GetAttributes().bPitchAndFamily & 3) {
    case 1: return fpFixed;
    case 2: return fpVariable;
    default: return fpDefault;
  }
}

// The record's pitch has no mask bit of its own: it goes with the face
// name, which is given again unchanged.
void TKelTextAttributes::SetPitch(TFontPitch Value) {
  CHARFORMAT2W cf = Request(CFM_FACE);
  SetFace(cf, GetName());
  cf.bPitchAndFamily = Value == fpVariable ? 2 : Value == fpFixed ? 1 : 0;
  SetAttributes(cf);
}

TKelConsistentAttributes TKelTextAttributes::GetConsistentAttributes() const {
  // Consistency is a question about a range of text, so for the default format the set is empty.
  if (FType == atDefaultText) return 0;
  const DWORD m = GetAttributes().dwMask;
  TKelConsistentAttributes r = 0;
  const struct {
    DWORD Mask;
    TKelConsistentAttribute Attr;
  } map[] = {{CFM_BOLD, caBold},           {CFM_COLOR, caColor},         {CFM_FACE, caFace},
             {CFM_ITALIC, caItalic},       {CFM_SIZE, caSize},           {CFM_STRIKEOUT, caStrikeOut},
             {CFM_UNDERLINE, caUnderline}, {CFM_PROTECTED, caProtected}, {CFM_OFFSET, caOffset},
             {CFM_HIDDEN, caHidden},       {CFM_LINK, caLink},           {CFM_BACKCOLOR, caBackColor},
             {CFM_DISABLED, caDisabled},   {CFM_WEIGHT, caWeight},       {CFM_SUBSCRIPT, caSubscript},
             {CFM_REVAUTHOR, caRevAuthor}};
  // The comparison is with the full mask, not just non-zero, because an entry may span several
  // bits: CFM_SUBSCRIPT has two, and both must be reported for the attribute to count as
  // consistent.
  for (const auto& e : map)
    if ((m & e.Mask) == e.Mask) r |= CaBit(e.Attr);
  return r;
}

void TKelTextAttributes::Assign(const TFont& Font) {
  CHARFORMAT2W cf = Request(CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT |
                            CFM_CHARSET | CFM_WEIGHT);
  const TFontStyles s = Font.GetStyle();
  cf.dwEffects = StyleEffects(s);
  const TFontPitch pitch = Font.GetPitch();
  cf.bPitchAndFamily = pitch == fpVariable ? 2 : pitch == fpFixed ? 1 : 0;
  // A font without a positive point size leaves the text's size alone: the size bit is taken out
  // of the mask, so yHeight is not read.
  if (Font.GetSize() > 0) cf.yHeight = ToTwips(Font.GetSize());
  else cf.dwMask &= ~CFM_SIZE;
  SetFace(cf, Font.GetName());
  // The bit is added with |= because dwEffects already holds the style bits from StyleEffects.
  if (Font.GetColor() == clWindowText || Font.GetColor() == clDefault) cf.dwEffects |= CFE_AUTOCOLOR;
  else cf.crTextColor = Rgb(Font.GetColor());
  cf.bCharSet = Font.GetCharset();
  // Weight goes along with the bold effect so that the two agree: 700 for bold, 400 for regular.
  cf.wWeight = s.Contains(fsBold) ? 700 : 400;
  SetAttributes(cf);
}

void TKelTextAttributes::Assign(const TKelTextAttributes& Source) {
  // The mask returned by the read is used for the write, so attributes that vary within the
  // source's selection are not carried over and the target keeps its own.
  CHARFORMAT2W cf = Source.GetAttributes();
  SetAttributes(cf);
}

// Goes through the getters, so the font receives whole points: text of 10.5 points gives a font of
// 10.
void TKelTextAttributes::AssignTo(TFont& Font) const {
  Font.SetColor(GetColor());
  Font.SetName(GetName());
  Font.SetCharset(GetCharset());
  Font.SetStyle(GetStyle());
  Font.SetSize(GetSize());
  Font.SetPitch(GetPitch());
}

// ---- paragraph attributes: EM_GETPARAFORMAT / EM_SETPARAFORMAT, one group
// of mask bits per change. Sizes in points, kept in twips.

namespace {
// The paragraph counterpart of Request: only the groups in Mask are changed by SetAttributes.
PARAFORMAT2 ParaRequest(DWORD Mask) {
  PARAFORMAT2 pf;
  pf.dwMask = Mask;
  return pf;
}
}  // namespace

PARAFORMAT2 TKelParaAttributes::GetAttributes() const {
  PARAFORMAT2 pf;
  FRichEdit->Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  return pf;
}

void TKelParaAttributes::SetAttributes(PARAFORMAT2& Format) {
  FRichEdit->HandleNeeded();
  // right-to-left reading puts a paragraph's start on the right
  if (FRichEdit->UseRightToLeftAlignment()) {
    // Mirroring is done here, in the one place that writes, so callers always pass the alignment
    // as for left-to-right text. Centred and justified text is unaffected, and for a request
    // without PFM_ALIGNMENT the swap has no effect, as the control ignores the field.
    if (Format.wAlignment == PFA_LEFT) Format.wAlignment = PFA_RIGHT;
    else if (Format.wAlignment == PFA_RIGHT) Format.wAlignment = PFA_LEFT;
  }
  Format.cbSize = sizeof(PARAFORMAT2);
  FRichEdit->Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Format));
}

TParaAlignment TKelParaAttributes::GetAlignment() const {
  const uint16_t a = GetAttributes().wAlignment;
  // The control counts alignments from 1 and the enumeration from 0, so a stored 3 becomes 2.
  // Anything outside the known range reads as left.
  return a >= PFA_LEFT && a <= PFA_JUSTIFY ? static_cast<TParaAlignment>(a - 1) : paLeftJustify;
}

void TKelParaAttributes::SetAlignment(TParaAlignment Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_ALIGNMENT);
  pf.wAlignment = static_cast<uint16_t>(std::min<int>(Value, paJustify) + 1);
  SetAttributes(pf);
}

Integer TKelParaAttributes::GetFirstIndent() const { return GetAttributes().dxStartIndent / 20; }

void TKelParaAttributes::SetFirstIndent(Integer Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_STARTINDENT);
  pf.dxStartIndent = ToTwips(Value);
  SetAttributes(pf);
}

// dxOffset is the indent of the second and later lines relative to the first, not to the margin:
// with a first indent of 20 and a left indent of 10, those lines start at 30 points.
Integer TKelParaAttributes::GetLeftIndent() const { return GetAttributes().dxOffset / 20; }

void TKelParaAttributes::SetLeftIndent(Integer Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_OFFSET);
  pf.dxOffset = ToTwips(Value);
  SetAttributes(pf);
}

Integer TKelParaAttributes::GetRightIndent() const { return GetAttributes().dxRightIndent / 20; }

void TKelParaAttributes::SetRightIndent(Integer Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_RIGHTINDENT);
  pf.dxRightIndent = ToTwips(Value);
  SetAttributes(pf);
}

TNumberingStyle TKelParaAttributes::GetNumbering() const {
  const uint16_t n = GetAttributes().wNumbering;
  return n <= nsUpCaseRoman ? static_cast<TNumberingStyle>(n) : nsBullet;
}

void TKelParaAttributes::SetNumbering(TNumberingStyle Value) {
  // Numbering needs room for its mark, so an indent below 10 points is raised to 10 and a larger
  // one is kept. Turning numbering off sets the indent to 0, whatever it was before. The indent
  // goes out as a request of its own ahead of the numbering.
  if (Value == nsNone) SetLeftIndent(0);
  else if (GetLeftIndent() < 10) SetLeftIndent(10);
  PARAFORMAT2 pf = ParaRequest(PFM_NUMBERING);
  pf.wNumbering = Value;
  SetAttributes(pf);
}

Integer TKelParaAttributes::GetSpaceBefore() const { return GetAttributes().dySpaceBefore / 20; }

void TKelParaAttributes::SetSpaceBefore(Integer Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_SPACEBEFORE);
  pf.dySpaceBefore = ToTwips(Value);
  SetAttributes(pf);
}

Integer TKelParaAttributes::GetSpaceAfter() const { return GetAttributes().dySpaceAfter / 20; }

void TKelParaAttributes::SetSpaceAfter(Integer Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_SPACEAFTER);
  pf.dySpaceAfter = ToTwips(Value);
  SetAttributes(pf);
}

Integer TKelParaAttributes::GetLineSpacing() const { return GetAttributes().dyLineSpacing / 20; }

void TKelParaAttributes::SetLineSpacing(Integer Value) {
  // PFM_LINESPACING covers both the distance and the rule, so the present format is read first; a
  // fresh request would overwrite the rule along with the distance.
  PARAFORMAT2 pf = GetAttributes();
  pf.dwMask = PFM_LINESPACING;
  pf.dyLineSpacing = ToTwips(Value);
  SetAttributes(pf);
}

Integer TKelParaAttributes::GetTabCount() const { return GetAttributes().cTabCount; }

Integer TKelParaAttributes::GetTab(Integer Index) const {
  const PARAFORMAT2 pf = GetAttributes();
  // An index outside the present stops gives 0, which cannot be told from a stop stored at 0;
  // GetTabCount gives the valid range.
  return Index >= 0 && Index < pf.cTabCount ? pf.rgxTabs[Index] / 20 : 0;
}

void TKelParaAttributes::SetTab(Integer Index, Integer Value) {
  if (Index < 0 || Index >= MAX_TAB_STOPS) return;
  // The control replaces the tab stops as a whole, so the others are read first and sent back with
  // the changed one.
  PARAFORMAT2 pf = GetAttributes();
  pf.dwMask = PFM_TABSTOPS;
  pf.rgxTabs[Index] = ToTwips(Value);
  if (pf.cTabCount < Index) pf.cTabCount = static_cast<int16_t>(Index);
  SetAttributes(pf);
}

void TKelParaAttributes::SetTabCount(Integer Value) {
  PARAFORMAT2 pf = GetAttributes();
  pf.dwMask = PFM_TABSTOPS;
  // Lowering the count keeps the leading stops, since the array goes back as it was read; 0
  // removes them all.
  pf.cTabCount = static_cast<int16_t>(std::clamp<Integer>(Value, 0, MAX_TAB_STOPS));
  SetAttributes(pf);
}

void TKelParaAttributes::SetTabs(const std::vector<Integer>& Points) {
  // Unlike SetTab this reads nothing first: the given stops replace the old ones, an empty list
  // clears them, and points beyond MAX_TAB_STOPS are dropped.
  PARAFORMAT2 pf = ParaRequest(PFM_TABSTOPS);
  pf.cTabCount = static_cast<int16_t>(std::min<size_t>(Points.size(), MAX_TAB_STOPS));
  for (int i = 0; i < pf.cTabCount; ++i) pf.rgxTabs[i] = ToTwips(Points[static_cast<size_t>(i)]);
  SetAttributes(pf);
}

TKelNumberingStyle TKelParaAttributes::GetNumberingStyle() const {
  const uint16_t v = GetAttributes().wNumberingStyle;
  return v <= nsSimple ? static_cast<TKelNumberingStyle>(v) : nsParenthesis;
}

void TKelParaAttributes::SetNumberingStyle(TKelNumberingStyle Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_NUMBERINGSTYLE);
  pf.wNumberingStyle = Value;
  SetAttributes(pf);
}

Integer TKelParaAttributes::GetNumberingTab() const { return GetAttributes().wNumberingTab / 20; }

void TKelParaAttributes::SetNumberingTab(Integer Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_NUMBERINGTAB);
  // The field has 16 unsigned bits, so the points are limited before scaling: 0xFFFF / 20 is 3276,
  // which gives 65520 twips and still fits. 4000 points are stored as 3276, negative ones as 0.
  pf.wNumberingTab = static_cast<uint16_t>(std::clamp<Integer>(Value, 0, 0xFFFF / 20) * 20);
  SetAttributes(pf);
}

THeadingStyle TKelParaAttributes::GetHeadingStyle() const { return GetAttributes().sStyle; }

void TKelParaAttributes::SetHeadingStyle(THeadingStyle Value) {
  PARAFORMAT2 pf = ParaRequest(PFM_STYLE);
  // A style number, not a measure, so it is not scaled to twips, only held to the field's 16 bits.
  pf.sStyle = static_cast<int16_t>(std::clamp<Integer>(Value, INT16_MIN, INT16_MAX));
  SetAttributes(pf);
}

TLineSpacingRule TKelParaAttributes::GetLineSpacingRule() const {
  const uint8_t rule = GetAttributes().bLineSpacingRule;
  return rule <= lsMultiple ? static_cast<TLineSpacingRule>(rule) : lsSingle;
}

void TKelParaAttributes::SetLineSpacingRule(TLineSpacingRule Value) {
  // Read first for the same reason as in SetLineSpacing: the distance shares the mask bit with the
  // rule and would otherwise be lost.
  PARAFORMAT2 pf = GetAttributes();
  pf.dwMask = PFM_LINESPACING;
  pf.bLineSpacingRule = Value;
  SetAttributes(pf);
}

TParaTableStyle TKelParaAttributes::GetTableStyle() const {
  // PFE_TABLEROW is the cell and the cell-end bit together, so it serves as the mask for both, and
  // a row is recognised only when both are set.
  switch (GetAttributes().wEffects & PFE_TABLEROW) {
    case PFE_TABLEROW: return tsTableRow;
    case PFE_TABLECELLEND: return tsTableCellEnd;
    case PFE_TABLECELL: return tsTableCell;
    default: return tsNone;
  }
}

void TKelParaAttributes::SetTableStyle(TParaTableStyle Value) {
  // Indexed by the value of TParaTableStyle, so the order must follow that enumeration; a value
  // past the end is treated as the last entry.
  constexpr uint16_t bits[] = {0, PFE_TABLEROW, PFE_TABLECELLEND, PFE_TABLECELL};
  PARAFORMAT2 pf = ParaRequest(PFM_TABLE);
  pf.wEffects = bits[std::min<size_t>(Value, std::size(bits) - 1)];
  SetAttributes(pf);
}

void TKelParaAttributes::Assign(const TKelParaAttributes& Source) {
  if (&Source == this) return;
  // The mask comes from the source's read, so one request carries over every group that the
  // control reported as valid there.
  PARAFORMAT2 pf = Source.GetAttributes();
  SetAttributes(pf);
}

}  // namespace kelbox
