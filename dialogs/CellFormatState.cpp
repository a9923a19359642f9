// Loading a cell or column into the format record, checking it, and writing
// it back to the targets the grid's selection names.
#include "dialogs/CellFormatState.h"

#include <algorithm>
#include <memory>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "resources/CellFormatStrings.h"

namespace kelbox {

namespace {

// Moves formatting between the grid and a TCellFormatState, the plain record in which the dialog's
// values travel. The two LoadCellFormat overloads and LoadColumnFormat fill the record;
// ApplyCellFormat checks it, prepares the font and step that the targets share in a TApplyRun, and
// then walks the selection. Cells go through ApplyToPosition, which uses WouldChange to avoid
// creating cell objects needlessly, and then ApplyCell; columns go through ApplyFormatToColumn.
// Class indexes, colour texts and size texts are translated by small helpers that loading,
// checking and writing share, so a change to one of them affects both directions.
constexpr TValueType kClassTypes[FormatClassCount] = {vtString, vtCurrency, vtInteger,  vtWord,
                                                      vtNegInt, vtFloat,    vtPosFloat, vtNegFloat};

struct TNamedColor {
  const char16_t* Name;
  TColor Color;
};

// Both lookups scan from the top and stop at the first match, so if two entries ever shared a
// value, the earlier name would be the one shown. FormatColorName hands out entries by position.
constexpr TNamedColor kColorNames[FormatColorNameCount] = {
    {u"clWhite", clWhite},
    {u"clBlack", clBlack},
    {u"clMaroon", clMaroon},
    {u"clGreen", clGreen},
    {u"clOlive", clOlive},
    {u"clNavy", clNavy},
    {u"clPurple", clPurple},
    {u"clTeal", clTeal},
    {u"clGray", clGray},
    {u"clSilver", clSilver},
    {u"clRed", clRed},
    {u"clLime", clLime},
    {u"clYellow", clYellow},
    {u"clBlue", clBlue},
    {u"clFuchsia", clFuchsia},
    {u"clAqua", clAqua},
    {u"clNone", clNone},
    {u"clScrollBar", clScrollBar},
    {u"clBackground", clBackground},
    {u"clActiveCaption", clActiveCaption},
    {u"clInactiveCaption", clInactiveCaption},
    {u"clMenu", clMenu},
    {u"clWindow", clWindow},
    {u"clWindowFrame", clWindowFrame},
    {u"clMenuText", clMenuText},
    {u"clWindowText", clWindowText},
    {u"clCaptionText", clCaptionText},
    {u"clActiveBorder", clActiveBorder},
    {u"clInactiveBorder", clInactiveBorder},
    {u"clAppWorkSpace", clAppWorkSpace},
    {u"clHighlight", clHighlight},
    {u"clHighlightText", clHighlightText},
    {u"clBtnFace", clBtnFace},
    {u"clBtnShadow", clBtnShadow},
    {u"clGrayText", clGrayText},
    {u"clBtnText", clBtnText},
    {u"clInactiveCaptionText", clInactiveCaptionText},
    {u"clBtnHighlight", clBtnHighlight},
    {u"cl3DDkShadow", cl3DDkShadow},
    {u"cl3DLight", cl3DLight},
    {u"clInfoText", clInfoText},
    {u"clInfoBk", clInfoBk},
};

// The largest point size a font record can carry.
constexpr Integer kMaxFontSize = 1638;

// Accepts whole numbers from 1 to kMaxFontSize, with blanks around them ignored: " 12 " gives 12,
// while "0" and "1639" give nothing. CheckCellFormat turns the empty result into a message;
// BuildFont falls back to the size the target has.
std::optional<Integer> FontSizeOf(const String& Text) {
  Integer v = 0;
  if (!TryStrToInt(Trim(Text), v) || v < 1 || v > kMaxFontSize) return std::nullopt;
  return v;
}

// The style index counts 0 regular, 1 italic, 2 bold, 3 bold italic. Index 3 with Underline set
// gives the italic, bold and underline bits; an index outside 1 to 3 gives neither bold nor
// italic.
TFontStyles StylesOf(const TCellFormatState& S) {
  uint8_t bits = 0;
  if (S.FontStyleIndex == 1 || S.FontStyleIndex == 3) bits |= 1u << fsItalic;
  if (S.FontStyleIndex == 2 || S.FontStyleIndex == 3) bits |= 1u << fsBold;
  if (S.Underline) bits |= 1u << fsUnderline;
  if (S.StrikeOut) bits |= 1u << fsStrikeOut;
  return TFontStyles::FromBits(bits);
}

// The inverse of the index part of StylesOf, so the two must use the same numbering. Underline and
// strike-out are not part of the index; LoadFont keeps them as flags of their own.
Integer StyleIndexOf(TFontStyles Style) {
  const bool bold = Style.Contains(fsBold), italic = Style.Contains(fsItalic);
  return bold ? (italic ? 3 : 2) : (italic ? 1 : 0);
}

// Colour and size are stored as text because the user can type them; they are parsed again by
// CheckCellFormat and BuildFont.
void LoadFont(TCellFormatState& S, const TFont& F) {
  S.FontName = F.GetName();
  S.FontStyleIndex = StyleIndexOf(F.GetStyle());
  S.Underline = F.GetStyle().Contains(fsUnderline);
  S.StrikeOut = F.GetStyle().Contains(fsStrikeOut);
  S.FontColorText = ColorToText(F.GetColor());
  S.Charset = F.GetCharset();
  S.FontSizeText = IntToStr(F.GetSize());
}

// The options notebook shows for the integer (page 0) and float (page 1)
// classes only; -1 when hidden.
Integer OptionsPage(Integer ClassIndex) {
  // The ranges follow the order of kClassTypes: 2 to 4 are vtInteger, vtWord and vtNegInt, 5 to 7
  // are the three float types. Text (0) and currency (1) have no options. Reordering that table
  // means changing these numbers too.
  if (ClassIndex >= 2 && ClassIndex <= 4) return 0;
  if (ClassIndex >= 5 && ClassIndex <= 7) return 1;
  return -1;
}

// Sets a plain attribute only when it differs: the setters repaint and
// renormalise, and an equal value changes nothing a reader could see.
template <class Target, class T, class Getter, class Setter>
void Put(Target& C, Getter Get, Setter Set, T Value) {
  // The accessors come in as member pointers so that cells and columns can share this. Get must
  // read the same attribute that Set writes; with a mismatched pair a needed write could be
  // skipped.
  if ((C.*Get)() != Value) (C.*Set)(Value);
}

// Text that does not read as a number leaves the target's own step in place, which is why
// CheckCellFormat does not reject it.
double StepOf(const TCellFormatState& S, double Present) {
  double v = 0;
  return TryStrToFloat(Trim(S.StepText), v) ? v : Present;
}

// The font the state gives a target whose font is Present now.
void BuildFont(const TCellFormatState& S, const TFont& Present, TFont& Out) {
  // Starting from a copy keeps the font attributes that the state does not carry.
  Out.Assign(Present);
  Out.SetName(S.FontName);
  // The dialog offers underlined or not: an underline kept keeps its lines.
  TFontStyles style = StylesOf(S);
  if (Present.GetStyle().Contains(fsDoubleUnderline)) style.Include(fsDoubleUnderline);
  Out.SetStyle(style);
  // The fallbacks to the present colour here and size below matter for callers that skip
  // CheckCellFormat, such as ApplyFormatToCell: unreadable text then keeps what the target has.
  Out.SetColor(TextToColor(S.FontColorText).value_or(Present.GetColor()));
  if (S.Charset) Out.SetCharset(*S.Charset);
  Out.SetSize(FontSizeOf(S.FontSizeText).value_or(Present.GetSize()));
}

// Compares just the attributes BuildFont sets. The others were copied from the present font, so
// they cannot differ between it and the wanted one.
bool SameFont(const TFont& A, const TFont& B) {
  return A.GetName() == B.GetName() && A.GetStyle() == B.GetStyle() && A.GetColor() == B.GetColor() &&
         A.GetCharset() == B.GetCharset() && A.GetSize() == B.GetSize();
}

// Whether writing the state to Cell would change anything it answers.
bool WouldChange(const TCellFormatState& S, TCellInfo& C, const TFont& CellFont) {
  // These tests have to cover each attribute ApplyCell writes. One added there but forgotten here
  // would not reach positions without a cell object, because ApplyToPosition skips them when this
  // returns false.
  if (S.WriteValueType && C.GetValueType() != ValueTypeOfClass(S.ClassIndex)) return true;
  const Integer page = OptionsPage(S.ClassIndex);
  // Number options are compared under the same page conditions as ApplyCell uses to write them.
  // For a text or currency class they are neither compared nor written.
  if (page >= 0 && C.GetThousandSeparators() != S.ThousandSeparators) return true;
  if (page == 1 && (C.GetDigits() != S.Digits || C.GetTrimZero() != S.TrimZero)) return true;
  if (C.GetAlignment() != S.Alignment || C.GetVerAlignment() != S.VerAlignment ||
      C.GetGraphicHorAlignment() != S.GraphicHorAlignment || C.GetGraphicVerAlignment() != S.GraphicVerAlignment)
    return true;
  // The order is that of S.Margins: text left, right, top, bottom, then graphic left, right, top,
  // bottom.
  const std::array<Integer, 8> margins = {C.GetTextLMargin(),    C.GetTextRMargin(),    C.GetTextTMargin(),
                                          C.GetTextBMargin(),    C.GetGraphicLMargin(), C.GetGraphicRMargin(),
                                          C.GetGraphicTMargin(), C.GetGraphicBMargin()};
  // The state's margin is narrowed to Word just as ApplyCell narrows it on writing; comparing the
  // wide value could report a difference that a write would never remove.
  for (size_t i = 0; i < margins.size(); ++i)
    if (margins[i] != static_cast<Word>(S.Margins[i])) return true;
  if (C.GetWordWrap() != S.WordWrap || C.GetVerticalText() != S.VerticalText || C.GetShrinkToFit() != S.ShrinkToFit)
    return true;
  TFont want;
  BuildFont(S, CellFont, want);
  if (!SameFont(want, CellFont)) return true;
  // Listed left, top, right, bottom, the positions at which the TFormatSide values index S.Lines
  // and S.Frames. Adding or reordering a side means changing these lists and the ones in
  // LoadCellFormat together.
  const std::array<bool, 4> lines = {C.GetLeftLine(), C.GetTopLine(), C.GetRightLine(), C.GetBottomLine()};
  const std::array<TFormatFrame, 4> frames = {
      TFormatFrame{C.GetLeftFrame(), C.GetLeftFrameWidth(), C.GetLeftFrameStyle(), C.GetLeftFrameColor()},
      TFormatFrame{C.GetTopFrame(), C.GetTopFrameWidth(), C.GetTopFrameStyle(), C.GetTopFrameColor()},
      TFormatFrame{C.GetRightFrame(), C.GetRightFrameWidth(), C.GetRightFrameStyle(), C.GetRightFrameColor()},
      TFormatFrame{C.GetBottomFrame(), C.GetBottomFrameWidth(), C.GetBottomFrameStyle(), C.GetBottomFrameColor()}};
  if (lines != S.Lines || frames != S.Frames) return true;
  // An empty BackColor means the colour is left alone, so it must not count as a change.
  if (S.BackColor && C.GetBackColor() != *S.BackColor) return true;
  if (C.GetBrushStyle() != S.BrushStyle) return true;
  if (S.WriteCellType && C.GetCellType() != static_cast<TCellType>(S.CellTypeIndex)) return true;
  // With an unreadable step StepOf returns the cell's own increment, so the two sides are equal
  // and no change is reported.
  if (C.GetIncrement() != StepOf(S, C.GetIncrement())) return true;
  return C.GetFixCell() != S.FixCell || C.GetReadOnly() != S.ReadOnly || C.GetDirectInput() != S.DirectInput ||
         C.GetPrintable() != S.Printable;
}

// Whether a single cell and its neighbour across Side both show the grid
// line as Value already, so that setting it would change nothing anyone
// sees (a neighbour without an object shows the line).
bool LineInStep(TCellInfo& C, TFormatSide Side, bool Value) {
  // A cell spanning several rows or columns can border more than one neighbour, and the test below
  // looks at one position. It therefore reports "not in step" and the setter runs.
  if (C.GetRows() != 1 || C.GetCols() != 1) return false;
  const bool own = Side == fsLeft    ? C.GetLeftLine()
                   : Side == fsTop   ? C.GetTopLine()
                   : Side == fsRight ? C.GetRightLine()
                                     : C.GetBottomLine();
  if (own != Value) return false;
  TCustomKelGrid& g = *C.GetOwner();
  // Position of the neighbour: for a cell at row 2, column 3, fsTop gives (1, 3) and fsRight gives
  // (2, 4).
  const Integer r = C.GetRow() + (Side == fsTop ? -1 : Side == fsBottom ? 1 : 0);
  const Integer c = C.GetCol() + (Side == fsLeft ? -1 : Side == fsRight ? 1 : 0);
  // At the rim of the grid there is no neighbour to disagree, so the cell's own line, already
  // found equal, decides.
  if (r < 0 || c < 0 || r >= g.GetRows() || c >= g.GetCols()) return true;
  // Asked before Cells so that a mere comparison does not fetch an object for an empty position.
  // Such a neighbour shows the line, so it agrees when Value is true and disagrees when it is
  // false.
  if (!g.PeekCell(r, c)) return Value;
  TCellInfo& n = *g.Cells(r, c);
  // The shared edge is the opposite side of the neighbour: this cell's left line meets the
  // neighbour's right line.
  const bool across = Side == fsLeft    ? n.GetRightLine()
                      : Side == fsTop   ? n.GetBottomLine()
                      : Side == fsRight ? n.GetLeftLine()
                                        : n.GetTopLine();
  return across == Value;
}

struct TApplyRun;
// Declared early because ApplyToPosition calls it before its definition. Run is null when a single
// cell is written through ApplyFormatToCell; font and step are then worked out for that cell
// alone.
void ApplyCell(const TCellFormatState& S, TCellInfo& C, const TApplyRun* Run);

// What every target of one OK shares: the font a target that shows the
// grid's font gets, worked out once.
struct TApplyRun {
  // The state's font built on top of the grid's font. It suits just those targets that have no
  // font of their own; others need BuildFont with their own font as the base.
  TFont GridWant;
  // When false, cells showing the grid's font are left without one, and ApplyToPosition may probe
  // instead of creating a cell.
  bool ChangesGridFont = false;
  // The step typed, when it reads as a number.
  std::optional<double> Step;
};

void WriteFont(const TCellFormatState& S, TCellInfo& C, const TApplyRun* Run) {
  // PeekFont tells whether the cell has a font of its own. It must come before GetFont, which
  // would give the cell one and so detach it from the grid's font.
  if (!C.PeekFont()) {
    // A cell showing the grid's font keeps doing so when nothing changes.
    if (Run != nullptr) {
      if (Run->ChangesGridFont) C.SetFont(Run->GridWant);
      return;
    }
    // Without a shared run the same decision is made here from the grid's font, with the same
    // result for this cell.
    const TFont& grid = *C.GetOwner()->GetFont();
    TFont want;
    BuildFont(S, grid, want);
    if (!SameFont(want, grid)) C.SetFont(want);
    return;
  }
  // Built from the cell's own font, not the grid's, so attributes outside the dialog stay as this
  // cell had them.
  const TFont& present = *C.GetFont();
  TFont want;
  BuildFont(S, present, want);
  // One assignment: setting the parts one by one would repaint and
  // re-measure the row once for each.
  if (!SameFont(want, present)) C.SetFont(want);
}

void ApplyToPosition(const TCellFormatState& S, TCustomKelGrid& Grid, Integer Row, Integer Col, const TApplyRun& Run) {
  // Existing cells go straight to ApplyCell. For an empty position the order is bounds, then
  // probe, then Cells, so that an object is asked for only when there is something to write.
  if (!Grid.PeekCell(Row, Col)) {
    if (Row < 0 || Col < 0 || Row >= Grid.GetRows() || Col >= Grid.GetCols()) return;
    // A position without an object shows the grid's font; when the font
    // stays, a stand-in that is not stored is asked, so a sheet-wide
    // selection leaves the cells it would not change without an object.
    if (!Run.ChangesGridFont) {
      // Lives on the stack for this one question and answers as an empty position would. If the
      // font does change, the probe is skipped, since the position needs its own font anyway.
      TCellInfo probe(&Grid, Row, Col);
      if (!WouldChange(S, probe, *Grid.GetFont())) return;
    }
  }
  // A null result from Cells skips the position without reporting an error.
  if (TCellInfo* cell = Grid.Cells(Row, Col)) ApplyCell(S, *cell, &Run);
}

}  // namespace

// An index outside the list, such as -1, falls back to vtString instead of reading past the table.
TValueType ValueTypeOfClass(Integer ClassIndex) {
  return ClassIndex >= 0 && ClassIndex < FormatClassCount ? kClassTypes[ClassIndex] : vtString;
}

// Returns -1 for a type that has no list entry. The loaders then show class 0 but clear
// WriteValueType, so applying the record does not replace the unlisted type with text.
Integer ClassOfValueType(TValueType Type) {
  for (Integer i = 0; i < FormatClassCount; ++i)
    if (kClassTypes[i] == Type) return i;
  return -1;
}

const char16_t* FormatColorName(Integer Index) {
  return Index >= 0 && Index < FormatColorNameCount ? kColorNames[Index].Name : u"";
}

// A colour without a name becomes "$" and eight hex digits, a form TextToColor reads back:
// 0x123456 gives "$00123456".
String ColorToText(TColor Color) {
  for (const TNamedColor& c : kColorNames)
    if (c.Color == Color) return c.Name;
  return u"$" + IntToHex(Color, 8);
}

// Tries a colour name first, ignoring case, then hex after "$" or "0x", then decimal. An empty
// result means the text is no colour; CheckCellFormat reports that, while BuildFont keeps the
// present colour.
std::optional<TColor> TextToColor(const String& Text) {
  const String t = Trim(Text);
  for (const TNamedColor& c : kColorNames)
    if (SameText(t, c.Name)) return c.Color;
  String digits = t;
  bool hex = false;
  if (!digits.empty() && digits[0] == u'$') {
    digits.erase(0, 1);
    hex = true;
  } else if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
    digits.erase(0, 2);
    hex = true;
  }
  // Eight hex digits fill 32 bits, and eleven characters hold the longest decimal, "-2147483648".
  // The limit also keeps the hex loop from overflowing v, and a lone "$" is turned away here.
  if (digits.empty() || digits.size() > (hex ? 8u : 11u)) return std::nullopt;
  int64_t v = 0;
  if (hex) {
    for (char16_t ch : digits) {
      int d = -1;
      if (ch >= u'0' && ch <= u'9') d = ch - u'0';
      else if (ch >= u'a' && ch <= u'f') d = ch - u'a' + 10;
      else if (ch >= u'A' && ch <= u'F') d = ch - u'A' + 10;
      if (d < 0) return std::nullopt;
      // Each digit shifts the earlier ones up by four bits: "$FF" gives 15, then 15 * 16 + 15 =
      // 255.
      v = v * 16 + d;
    }
    // The step through uint32_t keeps all 32 bits, so a value with the top bit set, such as
    // "$80000000", is accepted in hex.
    return static_cast<TColor>(static_cast<uint32_t>(v));
  }
  // The range is checked before narrowing: "4294967295" passes the length test but exceeds
  // INT32_MAX and is refused instead of wrapping.
  if (!TryStrToInt64(digits, v) || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<TColor>(v);
}

namespace {

// Currency counts as a float type for the example text, although OptionsPage gives it no options
// page.
bool IsFloatType(TValueType T) { return T == vtFloat || T == vtPosFloat || T == vtNegFloat || T == vtCurrency; }

// Trailing zeros after the point go, and the point too when nothing is left
// behind it.
void TrimZeros(String& Text) {
  // "12.500" becomes "12.5" and "12.00" becomes "12". Without a point nothing is cut, so "100"
  // keeps its zeros.
  const size_t dot = Text.find(u'.');
  if (dot == String::npos) return;
  while (Text.size() > dot + 1 && Text.back() == u'0') Text.pop_back();
  if (Text.size() == dot + 1) Text.pop_back();
}

}  // namespace

// Builds the sample in two stages: grouping or zero trimming according to the type, then a cut to
// the allowed number of decimals. Text that does not parse as a number is shown as 0 when grouping
// is on.
String FormatClassExample(TValueType Type, const String& Text, Integer Digits, bool TrimZero, bool ThousandSeparators) {
  String t = Text;
  // A negative count would turn into a huge length once cast to size_t below.
  Digits = std::max<Integer>(Digits, 0);
  if (Type != vtString && !t.empty() && ThousandSeparators) {
    if (Type == vtWord || Type == vtInteger || Type == vtNegInt) {
      double v = 0;
      if (Type == vtWord) v = StrToIntDef(t, 0);
      else if (!TryStrToFloat(t, v)) v = 0;
      // Formatted with two decimals and then cut at the point, so the whole part is grouped:
      // 1234567.891 gives "1,234,567.89" and then "1,234,567". The rounding comes first, so
      // 1234.999 shows as "1,235".
      t = FormatFloat(u"#,##0.00", v);
      t = t.substr(0, t.find(u'.'));
    } else if (IsFloatType(Type)) {
      double v = 0;
      if (!TryStrToFloat(t, v)) v = 0;
      // The mask gets one zero for each decimal: Digits 2 gives "#,##0.00", Digits 0 gives
      // "#,##0".
      t = FormatFloat(Digits > 0 ? u"#,##0." + String(static_cast<size_t>(Digits), u'0') : String(u"#,##0"), v);
      if (TrimZero) TrimZeros(t);
    }
  } else if (IsFloatType(Type) && TrimZero) {
    TrimZeros(t);
  }
  const size_t dot = t.find(u'.');
  // Surplus decimals are cut, not rounded: "3.14159" with Digits 2 becomes "3.14". Text grouped
  // above has no more than Digits decimals and passes unchanged.
  if (dot != String::npos && t.size() - dot - 1 > static_cast<size_t>(Digits)) t.resize(dot + 1 + Digits);
  return t;
}

void LoadTextControl(TCellFormatState& S, bool WordWrap, bool VerticalText, bool ShrinkToFit) {
  // At most one flag survives, with shrink-to-fit before vertical text before word wrap. A target
  // with both wrap and shrink loads as shrink alone, and writing the record back then turns its
  // wrap off.
  S.WordWrap = S.VerticalText = S.ShrinkToFit = false;
  if (ShrinkToFit) S.ShrinkToFit = true;
  else if (VerticalText) S.VerticalText = true;
  else if (WordWrap) S.WordWrap = true;
}

void LoadCellFormat(TCellFormatState& S, TCustomKelGrid& Grid, Integer Row, Integer Col) {
  // With a row or column of -1 the record keeps whatever the caller put in it.
  if (Row < 0 || Col < 0) return;
  // PeekCell comes first so that loading does not create a cell; an empty position is read through
  // the unstored probe below instead.
  if (Grid.PeekCell(Row, Col)) {
    if (TCellInfo* cell = Grid.Cells(Row, Col)) LoadCellFormat(S, *cell);
    return;
  }
  if (Row >= Grid.GetRows() || Col >= Grid.GetCols()) return;
  TCellInfo probe(&Grid, Row, Col);
  LoadCellFormat(S, probe);
}

void LoadCellFormat(TCellFormatState& S, TCellInfo& C) {
  const Integer cls = ClassOfValueType(C.GetValueType());
  S.ClassIndex = cls < 0 ? 0 : cls;
  S.WriteValueType = cls >= 0;
  S.ShowCurrencyLine = C.GetShowCurrencyLine();
  // For a class without options these three fields keep their earlier values, which ApplyCell does
  // not write for such a class either.
  if (OptionsPage(S.ClassIndex) >= 0) {
    S.ThousandSeparators = C.GetThousandSeparators();
    S.Digits = C.GetDigits();
    S.TrimZero = C.GetTrimZero();
  }
  S.Alignment = C.GetAlignment();
  S.VerAlignment = C.GetVerAlignment();
  S.GraphicHorAlignment = C.GetGraphicHorAlignment();
  S.GraphicVerAlignment = C.GetGraphicVerAlignment();
  S.Margins = {C.GetTextLMargin(),    C.GetTextRMargin(),    C.GetTextTMargin(),    C.GetTextBMargin(),
               C.GetGraphicLMargin(), C.GetGraphicRMargin(), C.GetGraphicTMargin(), C.GetGraphicBMargin()};
  LoadTextControl(S, C.GetWordWrap(), C.GetVerticalText(), C.GetShrinkToFit());
  // A cell without a font of its own shows the grid's; reading it through
  // the cell would give the cell one.
  LoadFont(S, C.PeekFont() ? *C.GetFont() : *C.GetOwner()->GetFont());
  S.Lines = {C.GetLeftLine(), C.GetTopLine(), C.GetRightLine(), C.GetBottomLine()};
  S.Frames = {
      TFormatFrame{C.GetLeftFrame(), C.GetLeftFrameWidth(), C.GetLeftFrameStyle(), C.GetLeftFrameColor()},
      TFormatFrame{C.GetTopFrame(), C.GetTopFrameWidth(), C.GetTopFrameStyle(), C.GetTopFrameColor()},
      TFormatFrame{C.GetRightFrame(), C.GetRightFrameWidth(), C.GetRightFrameStyle(), C.GetRightFrameColor()},
      TFormatFrame{C.GetBottomFrame(), C.GetBottomFrameWidth(), C.GetBottomFrameStyle(), C.GetBottomFrameColor()}};
  S.BackColor = C.GetBackColor();
  S.BrushStyle = C.GetBrushStyle();
  const TCellType type = C.GetCellType();
  // A cell type beyond the dialog's list shows as item 0, and the cleared flag keeps that
  // placeholder from being written over the real type.
  S.WriteCellType = type < FormatCellTypeCount;
  S.CellTypeIndex = S.WriteCellType ? type : 0;
  S.StepText = FloatToStr(C.GetIncrement());
  S.FixCell = C.GetFixCell();
  S.ReadOnly = C.GetReadOnly();
  S.DirectInput = C.GetDirectInput();
  S.Printable = C.GetPrintable();
}

// Mirrors the cell loader with the column's accessors. Lines and frames are not touched in S, and
// the font shown comes from DialogFont, because ApplyFormatToColumn writes none of these.
void LoadColumnFormat(TCellFormatState& S, const TKelColumn& C, const TFont& DialogFont) {
  const Integer cls = ClassOfValueType(C.GetValueType());
  S.ClassIndex = cls < 0 ? 0 : cls;
  S.WriteValueType = cls >= 0;
  S.ShowCurrencyLine = C.GetShowCurrencyLine();
  if (OptionsPage(S.ClassIndex) >= 0) {
    S.ThousandSeparators = C.GetThousandSeparators();
    S.Digits = C.GetDigits();
    S.TrimZero = C.GetTrimZero();
  }
  S.Alignment = C.GetHorAlignment();
  S.VerAlignment = C.GetVerAlignment();
  S.GraphicHorAlignment = C.GetGraphicHorAlign();
  S.GraphicVerAlignment = C.GetGraphicVerAlign();
  S.Margins = {C.GetTextLMargin(),    C.GetTextRMargin(),    C.GetTextTMargin(),    C.GetTextBMargin(),
               C.GetGraphicLMargin(), C.GetGraphicRMargin(), C.GetGraphicTMargin(), C.GetGraphicBMargin()};
  LoadTextControl(S, C.GetWordWrap(), C.GetVerticalText(), C.GetShrinkToFit());
  LoadFont(S, DialogFont);
  S.BackColor = C.GetBackColor();
  S.BrushStyle = C.GetBrushStyle();
  const TCellType type = C.GetCellType();
  S.WriteCellType = type < FormatCellTypeCount;
  S.CellTypeIndex = S.WriteCellType ? type : 0;
  S.StepText = FloatToStr(C.GetIncrement());
  S.FixCell = C.GetFixCell();
  S.ReadOnly = C.GetReadOnly();
  S.DirectInput = C.GetDirectInput();
  S.Printable = C.GetPrintable();
}

String CheckCellFormat(const TCellFormatState& S, bool ColumnMode) {
  // Font and frames are checked for cells alone, since a column receives neither. An empty string
  // means the record may be written.
  if (!ColumnMode) {
    if (!FontSizeOf(S.FontSizeText)) return Format(SFormatBadFontSize, {S.FontSizeText});
    if (!TextToColor(S.FontColorText)) return Format(SFormatBadColor, {S.FontColorText});
    // All four widths must lie in 1 to 3, including those of frames that are not shown, because
    // ApplyCell writes each width regardless of Shown.
    for (const TFormatFrame& f : S.Frames)
      if (f.Width < 1 || f.Width > 3) return SFormatBadFrameWidth;
  }
  return String();
}

// Does no checking: an unreadable size, colour or step keeps the cell's present value, but frame
// widths are written as they stand.
void ApplyFormatToCell(const TCellFormatState& S, TCellInfo& C) { ApplyCell(S, C, nullptr); }

namespace {

void ApplyCell(const TCellFormatState& S, TCellInfo& C, const TApplyRun* Run) {
  using C_ = TCellInfo;
  // The flag is off when the loaded type had no list entry; writing then would replace that type
  // with text.
  if (S.WriteValueType) Put(C, &C_::GetValueType, &C_::SetValueType, ValueTypeOfClass(S.ClassIndex));
  const Integer page = OptionsPage(S.ClassIndex);
  if (page >= 0) Put(C, &C_::GetThousandSeparators, &C_::SetThousandSeparators, Boolean(S.ThousandSeparators));
  if (page == 1) {
    Put(C, &C_::GetDigits, &C_::SetDigits, S.Digits);
    Put(C, &C_::GetTrimZero, &C_::SetTrimZero, Boolean(S.TrimZero));
  }
  Put(C, &C_::GetAlignment, &C_::SetAlignment, S.Alignment);
  Put(C, &C_::GetGraphicHorAlignment, &C_::SetGraphicHorAlignment, S.GraphicHorAlignment);
  Put(C, &C_::GetVerAlignment, &C_::SetVerAlignment, S.VerAlignment);
  Put(C, &C_::GetGraphicVerAlignment, &C_::SetGraphicVerAlignment, S.GraphicVerAlignment);
  // The indexes below follow the order in which the loaders fill S.Margins, so the two have to
  // change together.
  const auto m = [&](size_t i) { return static_cast<Word>(S.Margins[i]); };
  Put(C, &C_::GetTextLMargin, &C_::SetTextLMargin, m(0));
  Put(C, &C_::GetTextRMargin, &C_::SetTextRMargin, m(1));
  Put(C, &C_::GetTextTMargin, &C_::SetTextTMargin, m(2));
  Put(C, &C_::GetTextBMargin, &C_::SetTextBMargin, m(3));
  Put(C, &C_::GetGraphicLMargin, &C_::SetGraphicLMargin, m(4));
  Put(C, &C_::GetGraphicRMargin, &C_::SetGraphicRMargin, m(5));
  Put(C, &C_::GetGraphicTMargin, &C_::SetGraphicTMargin, m(6));
  Put(C, &C_::GetGraphicBMargin, &C_::SetGraphicBMargin, m(7));
  Put(C, &C_::GetWordWrap, &C_::SetWordWrap, Boolean(S.WordWrap));
  Put(C, &C_::GetVerticalText, &C_::SetVerticalText, Boolean(S.VerticalText));
  Put(C, &C_::GetShrinkToFit, &C_::SetShrinkToFit, Boolean(S.ShrinkToFit));

  WriteFont(S, C, Run);

  // The edge setters mirror onto the neighbours, so they run in this order
  // and a later cell of the selection has the last word on a shared edge;
  // a grid line both sides already show is left as it is.
  if (!LineInStep(C, fsLeft, S.Lines[fsLeft])) C.SetLeftLine(S.Lines[fsLeft]);
  if (!LineInStep(C, fsTop, S.Lines[fsTop])) C.SetTopLine(S.Lines[fsTop]);
  if (!LineInStep(C, fsRight, S.Lines[fsRight])) C.SetRightLine(S.Lines[fsRight]);
  if (!LineInStep(C, fsBottom, S.Lines[fsBottom])) C.SetBottomLine(S.Lines[fsBottom]);
  // Frames are set without comparing first, unlike the lines above: a cell's own equal value would
  // not show that the neighbour's side of the edge agrees.
  C.SetLeftFrame(S.Frames[fsLeft].Shown);
  C.SetTopFrame(S.Frames[fsTop].Shown);
  C.SetRightFrame(S.Frames[fsRight].Shown);
  C.SetBottomFrame(S.Frames[fsBottom].Shown);
  C.SetLeftFrameWidth(S.Frames[fsLeft].Width);
  C.SetRightFrameWidth(S.Frames[fsRight].Width);
  C.SetTopFrameWidth(S.Frames[fsTop].Width);
  C.SetBottomFrameWidth(S.Frames[fsBottom].Width);
  C.SetLeftFrameStyle(S.Frames[fsLeft].Style);
  C.SetLeftFrameColor(S.Frames[fsLeft].Color);
  C.SetTopFrameStyle(S.Frames[fsTop].Style);
  C.SetTopFrameColor(S.Frames[fsTop].Color);
  C.SetRightFrameStyle(S.Frames[fsRight].Style);
  C.SetRightFrameColor(S.Frames[fsRight].Color);
  C.SetBottomFrameStyle(S.Frames[fsBottom].Style);
  C.SetBottomFrameColor(S.Frames[fsBottom].Color);

  if (S.BackColor) Put(C, &C_::GetBackColor, &C_::SetBackColor, *S.BackColor);
  Put(C, &C_::GetBrushStyle, &C_::SetBrushStyle, S.BrushStyle);
  if (S.WriteCellType) Put(C, &C_::GetCellType, &C_::SetCellType, static_cast<TCellType>(S.CellTypeIndex));
  // In a run the step text was parsed once beforehand. When it was not a number, the cell's own
  // increment comes back and Put writes nothing.
  Put(C, &C_::GetIncrement, &C_::SetIncrement,
      Run != nullptr ? Run->Step.value_or(C.GetIncrement()) : StepOf(S, C.GetIncrement()));
  Put(C, &C_::GetFixCell, &C_::SetFixCell, Boolean(S.FixCell));
  Put(C, &C_::GetReadOnly, &C_::SetReadOnly, Boolean(S.ReadOnly));
  Put(C, &C_::GetDirectInput, &C_::SetDirectInput, Boolean(S.DirectInput));
  Put(C, &C_::GetPrintable, &C_::SetPrintable, Boolean(S.Printable));
}

}  // namespace

void ApplyFormatToColumn(const TCellFormatState& S, TKelColumn& C) {
  using K = TKelColumn;
  // The counterpart of ApplyCell for column defaults. An attribute added to one usually belongs in
  // the other and in both loaders, apart from font, lines and frames, which are handled for cells
  // alone.
  if (S.WriteValueType) Put(C, &K::GetValueType, &K::SetValueType, ValueTypeOfClass(S.ClassIndex));
  const Integer page = OptionsPage(S.ClassIndex);
  if (page >= 0) Put(C, &K::GetThousandSeparators, &K::SetThousandSeparators, Boolean(S.ThousandSeparators));
  if (page == 1) {
    Put(C, &K::GetDigits, &K::SetDigits, S.Digits);
    Put(C, &K::GetTrimZero, &K::SetTrimZero, Boolean(S.TrimZero));
  }
  Put(C, &K::GetHorAlignment, &K::SetAlignment, S.Alignment);
  Put(C, &K::GetGraphicHorAlign, &K::SetGraphicHorAlignment, S.GraphicHorAlignment);
  Put(C, &K::GetVerAlignment, &K::SetVerAlignment, S.VerAlignment);
  Put(C, &K::GetGraphicVerAlign, &K::SetGraphicVerAlignment, S.GraphicVerAlignment);
  const auto m = [&](size_t i) { return static_cast<Word>(S.Margins[i]); };
  Put(C, &K::GetTextLMargin, &K::SetTextLMargin, m(0));
  Put(C, &K::GetTextRMargin, &K::SetTextRMargin, m(1));
  Put(C, &K::GetTextTMargin, &K::SetTextTMargin, m(2));
  Put(C, &K::GetTextBMargin, &K::SetTextBMargin, m(3));
  Put(C, &K::GetGraphicLMargin, &K::SetGraphicLMargin, m(4));
  Put(C, &K::GetGraphicRMargin, &K::SetGraphicRMargin, m(5));
  Put(C, &K::GetGraphicTMargin, &K::SetGraphicTMargin, m(6));
  Put(C, &K::GetGraphicBMargin, &K::SetGraphicBMargin, m(7));
  Put(C, &K::GetWordWrap, &K::SetWordWrap, Boolean(S.WordWrap));
  Put(C, &K::GetVerticalText, &K::SetVerticalText, Boolean(S.VerticalText));
  Put(C, &K::GetShrinkToFit, &K::SetShrinkToFit, Boolean(S.ShrinkToFit));
  if (S.BackColor) Put(C, &K::GetBackColor, &K::SetBackColor, *S.BackColor);
  Put(C, &K::GetBrushStyle, &K::SetBrushStyle, S.BrushStyle);
  if (S.WriteCellType) Put(C, &K::GetCellType, &K::SetCellType, static_cast<TCellType>(S.CellTypeIndex));
  Put(C, &K::GetIncrement, &K::SetIncrement, StepOf(S, C.GetIncrement()));
  Put(C, &K::GetFixCell, &K::SetFixCell, Boolean(S.FixCell));
  Put(C, &K::GetReadOnly, &K::SetReadOnly, Boolean(S.ReadOnly));
  Put(C, &K::GetDirectInput, &K::SetDirectInput, Boolean(S.DirectInput));
  Put(C, &K::GetPrintable, &K::SetPrintable, Boolean(S.Printable));
}

String ApplyCellFormat(const TCellFormatState& S, TCustomKelGrid& Grid, Integer Row, Integer Col, TKelColumn* Column) {
  const bool cellMode = Row != -1 && Col != -1;
  // Checked before the first write, so an error leaves the grid as it was and the caller gets the
  // message to show.
  if (String error = CheckCellFormat(S, !cellMode); !error.empty()) return error;
  // With neither a cell nor a column there is nothing to write; the empty string counts as
  // success.
  if (!cellMode && Column == nullptr) return String();
  TApplyRun run;
  // Worked out before the loop, so each cell showing the grid's font gets the same result without
  // building it again.
  BuildFont(S, *Grid.GetFont(), run.GridWant);
  run.ChangesGridFont = !SameFont(run.GridWant, *Grid.GetFont());
  if (double step = 0; TryStrToFloat(Trim(S.StepText), step)) run.Step = step;
  // Row1 of -1 means there is no selection. Otherwise the area replaces the Row, Col or Column
  // passed in, which then serve just to choose the mode.
  const TCellArea area = Grid.GetSelectionArea();
  // No batch round the loop: each setter repaints what it changes.
  if (cellMode) {
    if (area.Row1 == -1) {
      ApplyToPosition(S, Grid, Row, Col, run);
    } else {
      // Both ends are included: rows 2 to 4 and columns 1 to 2 make six positions. The walk goes
      // row by row, so on a shared edge the lower or right-hand cell is written last.
      for (Integer r = area.Row1; r <= area.Row2; ++r)
        for (Integer c = area.Col1; c <= area.Col2; ++c) ApplyToPosition(S, Grid, r, c, run);
    }
  } else if (area.Row1 == -1) {
    ApplyFormatToColumn(S, *Column);
  } else {
    // Positions for which Columns returns null are passed over, and the rest of the range is still
    // written.
    for (Integer c = area.Col1; c <= area.Col2; ++c)
      if (TKelColumn* col = Grid.Columns(c)) ApplyFormatToColumn(S, *col);
  }
  return String();
}

}  // namespace kelbox
