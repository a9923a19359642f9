// The character and paragraph attributes of the rich-edit control. Text
// attributes go through EM_GETCHARFORMAT / EM_SETCHARFORMAT, one request per
// property with only that property's mask bits, so a change never touches
// the other attributes of the text.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

#include "content/metafile/MetafileEn.h"
#include "content/rtf/KelRichEdit.h"
#include "content/rtf/RtfFormat.h"

namespace kelbox {

// ---- text attributes

WPARAM TKelTextAttributes::Which() const {
  switch (FType) {
    case atDefaultText: return SCF_DEFAULT;
    case atWord: return SCF_SELECTION | SCF_WORD;
    default: return SCF_SELECTION;
  }
}

CHARFORMAT2W TKelTextAttributes::GetAttributes() const {
  CHARFORMAT2W cf;
  FRichEdit->Perform(EM_GETCHARFORMAT, FType == atDefaultText ? SCF_DEFAULT : SCF_SELECTION,
                     reinterpret_cast<LPARAM>(&cf));
  return cf;
}

void TKelTextAttributes::SetAttributes(CHARFORMAT2W& Format) {
  Format.cbSize = sizeof(CHARFORMAT2W);
  FRichEdit->Perform(EM_SETCHARFORMAT, Which(), reinterpret_cast<LPARAM>(&Format));
}

namespace {
CHARFORMAT2W Request(DWORD Mask) {
  CHARFORMAT2W cf;
  cf.dwMask = Mask;
  return cf;
}
void SetFace(CHARFORMAT2W& Cf, const String& Name) {
  std::fill(std::begin(Cf.szFaceName), std::end(Cf.szFaceName), u'\0');
  std::copy_n(Name.begin(), std::min<size_t>(Name.size(), LF_FACESIZE - 1), Cf.szFaceName);
}
COLORREF Rgb(TColor Value) { return ColorToRGB(Value); }
}  // namespace

String TKelTextAttributes::GetName() const {
  const CHARFORMAT2W cf = GetAttributes();
  return String(cf.szFaceName, std::find(cf.szFaceName, cf.szFaceName + LF_FACESIZE, u'\0'));
}

void TKelTextAttributes::SetName(const String& Value) {
  CHARFORMAT2W cf = Request(CFM_FACE);
  SetFace(cf, Value);
  SetAttributes(cf);
}

Integer TKelTextAttributes::GetSize() const { return GetAttributes().yHeight / 20; }
double TKelTextAttributes::GetSizeF() const { return GetAttributes().yHeight / 20.0; }

void TKelTextAttributes::SetSize(Integer Value) {
  CHARFORMAT2W cf = Request(CFM_SIZE);
  cf.yHeight = Value * 20;
  SetAttributes(cf);
}

Integer TKelTextAttributes::GetHeight() const { return MulDiv(GetSize(), ScreenLogPixels(), 72); }
void TKelTextAttributes::SetHeight(Integer Value) { SetSize(MulDiv(Value, 72, ScreenLogPixels())); }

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
  CHARFORMAT2W cf = Request(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);
  cf.dwEffects = StyleEffects(Value);
  SetAttributes(cf);
}

TColor TKelTextAttributes::GetColor() const {
  const CHARFORMAT2W cf = GetAttributes();
  return (cf.dwEffects & CFE_AUTOCOLOR) ? clWindowText : static_cast<TColor>(cf.crTextColor);
}

void TKelTextAttributes::SetColor(TColor Value) {
  CHARFORMAT2W cf = Request(CFM_COLOR);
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
  cf.yOffset = Value * 20;
  SetAttributes(cf);
}

TSubscriptStyle TKelTextAttributes::GetSubscriptStyle() const {
  const DWORD fx = GetAttributes().dwEffects;
  return (fx & CFE_SUBSCRIPT) ? ssSubscript : (fx & CFE_SUPERSCRIPT) ? ssSuperscript : ssNormal;
}

void TKelTextAttributes::SetSubscriptStyle(TSubscriptStyle Value) {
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
  if (!(cf.dwEffects & CFE_UNDERLINE) || !(cf.dwMask & CFM_UNDERLINETYPE)) return utNone;
  for (size_t i = 0; i < std::size(kUnderlineTypes); ++i)
    if (kUnderlineTypes[i] == cf.bUnderlineType) return static_cast<TUnderlineType>(i);
  return utSolid;
}

void TKelTextAttributes::SetUnderlineType(TUnderlineType Value) {
  CHARFORMAT2W cf = Request(CFM_UNDERLINETYPE | CFM_UNDERLINE);
  cf.bUnderlineType = kUnderlineTypes[std::min<size_t>(Value, std::size(kUnderlineTypes) - 1)];
  if (Value != utNone) cf.dwEffects = CFE_UNDERLINE;
  SetAttributes(cf);
}

namespace {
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
  if (Font.GetSize() > 0) cf.yHeight = Font.GetSize() * 20;
  else cf.dwMask &= ~CFM_SIZE;
  SetFace(cf, Font.GetName());
  if (Font.GetColor() == clWindowText || Font.GetColor() == clDefault) cf.dwEffects |= CFE_AUTOCOLOR;
  else cf.crTextColor = Rgb(Font.GetColor());
  cf.bCharSet = Font.GetCharset();
  cf.wWeight = s.Contains(fsBold) ? 700 : 400;
  SetAttributes(cf);
}

void TKelTextAttributes::Assign(const TKelTextAttributes& Source) {
  CHARFORMAT2W cf = Source.GetAttributes();
  SetAttributes(cf);
}

void TKelTextAttributes::AssignTo(TFont& Font) const {
  Font.SetColor(GetColor());
  Font.SetName(GetName());
  Font.SetCharset(GetCharset());
  Font.SetStyle(GetStyle());
  Font.SetSize(GetSize());
  Font.SetPitch(GetPitch());
}

// ---- paragraph attributes (indents in points: 20 twips, 4/3 pixels)

namespace {
Integer PxToPt(double px) { return static_cast<Integer>(std::lround(px * 0.75)); }
double PtToPx(Integer pt) { return pt / 0.75; }
}  // namespace

TAlignment TKelParaAttributes::GetAlignment() const {
  const Qt::Alignment a = FRichEdit->GetParaFormat().alignment() & Qt::AlignHorizontal_Mask;
  return (a & Qt::AlignRight) ? taRightJustify : (a & Qt::AlignHCenter) ? taCenter : taLeftJustify;
}

void TKelParaAttributes::SetAlignment(TAlignment Value) {
  QTextBlockFormat f;
  f.setAlignment(Value == taRightJustify ? Qt::AlignRight : Value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
  FRichEdit->MergeParaFormat(f);
}

// The first line starts at leftMargin + textIndent.
Integer TKelParaAttributes::GetFirstIndent() const {
  const QTextBlockFormat f = FRichEdit->GetParaFormat();
  return PxToPt(f.leftMargin() + f.textIndent());
}

void TKelParaAttributes::SetFirstIndent(Integer Value) {
  const QTextBlockFormat cur = FRichEdit->GetParaFormat();
  const Integer left = GetLeftIndent();
  QTextBlockFormat f;
  f.setLeftMargin(PtToPx(Value + left));
  f.setTextIndent(-PtToPx(left));
  (void)cur;
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetLeftIndent() const { return -PxToPt(FRichEdit->GetParaFormat().textIndent()); }

void TKelParaAttributes::SetLeftIndent(Integer Value) {
  const Integer first = GetFirstIndent();
  QTextBlockFormat f;
  f.setLeftMargin(PtToPx(first + Value));
  f.setTextIndent(-PtToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetRightIndent() const { return PxToPt(FRichEdit->GetParaFormat().rightMargin()); }

void TKelParaAttributes::SetRightIndent(Integer Value) {
  QTextBlockFormat f;
  f.setRightMargin(PtToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

namespace {
constexpr QTextListFormat::Style kListStyles[] = {QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,
                                                  QTextListFormat::ListDecimal,        QTextListFormat::ListLowerAlpha,
                                                  QTextListFormat::ListUpperAlpha,     QTextListFormat::ListLowerRoman,
                                                  QTextListFormat::ListUpperRoman};
}  // namespace

TNumberingStyle TKelParaAttributes::GetNumbering() const {
  QTextDocument* d = FRichEdit->GetDocument();
  int32_t s, e;
  FRichEdit->GetSelection(s, e);
  const QTextList* list = d->findBlock(s).textList();
  if (!list) return nsNone;
  for (size_t i = 2; i < std::size(kListStyles); ++i)
    if (list->format().style() == kListStyles[i]) return static_cast<TNumberingStyle>(i);
  return nsBullet;
}

void TKelParaAttributes::SetNumbering(TNumberingStyle Value) {
  if (Value == nsNone) SetLeftIndent(0);
  else if (GetLeftIndent() < 10) SetLeftIndent(10);
  QTextDocument* d = FRichEdit->EditDocument();
  int32_t s, e;
  FRichEdit->GetSelection(s, e);
  QTextCursor c(d);
  c.setPosition(s);
  c.setPosition(e, QTextCursor::KeepAnchor);
  if (Value != nsNone) {
    QTextListFormat lf;
    lf.setStyle(kListStyles[std::min<size_t>(Value, std::size(kListStyles) - 1)]);
    lf.setIndent(1);
    c.createList(lf);
  } else {
    for (QTextBlock b = d->findBlock(s); b.isValid() && b.position() <= e; b = b.next())
      if (QTextList* l = b.textList()) l->remove(b);
  }
  FRichEdit->DocumentChanged();
}

Integer TKelParaAttributes::GetSpaceBefore() const { return PxToTwips(FRichEdit->GetParaFormat().topMargin()); }

void TKelParaAttributes::SetSpaceBefore(Integer Value) {
  QTextBlockFormat f;
  f.setTopMargin(TwipsToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetSpaceAfter() const { return PxToTwips(FRichEdit->GetParaFormat().bottomMargin()); }

void TKelParaAttributes::SetSpaceAfter(Integer Value) {
  QTextBlockFormat f;
  f.setBottomMargin(TwipsToPx(Value));
  FRichEdit->MergeParaFormat(f);
}

Integer TKelParaAttributes::GetLineSpacing() const {
  const QTextBlockFormat f = FRichEdit->GetParaFormat();
  return f.lineHeightType() == QTextBlockFormat::MinimumHeight ? PxToTwips(f.lineHeight()) : 0;
}

void TKelParaAttributes::SetLineSpacing(Integer Value) { FRichEdit->SetLineSpacing(Value); }

Integer TKelParaAttributes::GetTabCount() const {
  return static_cast<Integer>(FRichEdit->GetParaFormat().tabPositions().size());
}

Integer TKelParaAttributes::GetTab(Integer Index) const {
  const auto tabs = FRichEdit->GetParaFormat().tabPositions();
  return Index >= 0 && Index < tabs.size() ? PxToPt(tabs[Index].position) : 0;
}

void TKelParaAttributes::SetTab(Integer Index, Integer Value) {
  if (Index < 0 || Index >= MAX_TAB_STOPS) return;
  std::vector<Integer> tabs;
  for (Integer i = 0; i < GetTabCount(); ++i) tabs.push_back(GetTab(i));
  if (static_cast<Integer>(tabs.size()) < Index) tabs.resize(static_cast<size_t>(Index), 0);
  if (Index < static_cast<Integer>(tabs.size())) tabs[static_cast<size_t>(Index)] = Value;
  SetTabs(tabs);
}

void TKelParaAttributes::SetTabCount(Integer Value) {
  std::vector<Integer> tabs;
  for (Integer i = 0; i < GetTabCount(); ++i) tabs.push_back(GetTab(i));
  tabs.resize(static_cast<size_t>(std::clamp<Integer>(Value, 0, MAX_TAB_STOPS)), 0);
  SetTabs(tabs);
}

void TKelParaAttributes::SetTabs(const std::vector<Integer>& Points) {
  QList<QTextOption::Tab> tabs;
  for (Integer p : Points) tabs.append(QTextOption::Tab(PtToPx(p), QTextOption::LeftTab));
  QTextBlockFormat f;
  f.setTabPositions(tabs);
  FRichEdit->MergeParaFormat(f);
}

}  // namespace kelbox
