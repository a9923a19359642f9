// The values of the designer's cell page read from a cell, and the cell the
// page reads them from.
#include "designer/DesignCellValues.h"

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Wraps a getter, fixed at compile time, in a plain function. Getters return booleans, numbers,
// texts and enumerations, so their member pointers have different types; each instantiation has
// the same signature and can sit in one table. PageRowValue turns the getter's result into the
// row's value.
template <auto Getter>
Variant CellValueGet(TCellInfo& Cell) {
  return PageRowValue((Cell.*Getter)());
}

// One readable row. Get is a bare function pointer, so a lambda used here must capture nothing, as
// the one for PasswordChar does.
struct TCellValueRow {
  // Has to match the page's row or sub-row name apart from case, because lookups compare it with
  // SameText.
  const char16_t* Name;
  Variant (*Get)(TCellInfo& Cell);
};

// The cell page's rows in the order they are written.
const std::vector<TCellValueRow>& CellValueRows() {
  using C = TCellInfo;
  // Built on the first call and shared afterwards. The order matters to CellPageValues, which
  // hands the rows out as they stand here. PasswordChar has its own reader because character 0
  // must appear as the text "#0".
  static const std::vector<TCellValueRow> rows = {
      {u"Text", &CellValueGet<&C::GetText>},
      {u"HorAlignment", &CellValueGet<&C::GetAlignment>},
      {u"ReadOnly", &CellValueGet<&C::GetReadOnly>},
      {u"BackColor", &CellValueGet<&C::GetBackColor>},
      {u"Rows", &CellValueGet<&C::GetRows>},
      {u"Cols", &CellValueGet<&C::GetCols>},
      {u"FixCell", &CellValueGet<&C::GetFixCell>},
      {u"LeftText", &CellValueGet<&C::GetLeftText>},
      {u"RightText", &CellValueGet<&C::GetRightText>},
      {u"WordWrap", &CellValueGet<&C::GetWordWrap>},
      {u"Name", &CellValueGet<&C::GetName>},
      {u"Mask", &CellValueGet<&C::GetMask>},
      {u"AutoHeight", &CellValueGet<&C::GetAutoHeight>},
      {u"CellType", &CellValueGet<&C::GetCellType>},
      {u"GraphicHorAlign", &CellValueGet<&C::GetGraphicHorAlignment>},
      {u"GraphicVerAlign", &CellValueGet<&C::GetGraphicVerAlignment>},
      {u"GraphicLMargin", &CellValueGet<&C::GetGraphicLMargin>},
      {u"GraphicTMargin", &CellValueGet<&C::GetGraphicTMargin>},
      {u"GraphicRMargin", &CellValueGet<&C::GetGraphicRMargin>},
      {u"GraphicBMargin", &CellValueGet<&C::GetGraphicBMargin>},
      {u"TextLMargin", &CellValueGet<&C::GetTextLMargin>},
      {u"TextTMargin", &CellValueGet<&C::GetTextTMargin>},
      {u"TextRMargin", &CellValueGet<&C::GetTextRMargin>},
      {u"TextBMargin", &CellValueGet<&C::GetTextBMargin>},
      {u"BiasColor", &CellValueGet<&C::GetBiasColor>},
      {u"Checked", &CellValueGet<&C::GetChecked>},
      {u"LeftLine", &CellValueGet<&C::GetLeftLine>},
      {u"TopLine", &CellValueGet<&C::GetTopLine>},
      {u"RightLine", &CellValueGet<&C::GetRightLine>},
      {u"BottomLine", &CellValueGet<&C::GetBottomLine>},
      {u"ThousandSept", &CellValueGet<&C::GetThousandSeparators>},
      {u"ValueType", &CellValueGet<&C::GetValueType>},
      {u"Digits", &CellValueGet<&C::GetDigits>},
      {u"PasswordChar", [](TCellInfo& Cell) { return PageRowPassword(Cell.GetPasswordChar()); }},
      {u"MaxLength", &CellValueGet<&C::GetMaxLength>},
      {u"DirectInput", &CellValueGet<&C::GetDirectInput>},
      {u"LeftFrame", &CellValueGet<&C::GetLeftFrame>},
      {u"TopFrame", &CellValueGet<&C::GetTopFrame>},
      {u"RightFrame", &CellValueGet<&C::GetRightFrame>},
      {u"BottomFrame", &CellValueGet<&C::GetBottomFrame>},
      {u"TileGraphic", &CellValueGet<&C::GetTileGraphic>},
      {u"Stretch", &CellValueGet<&C::GetStretch>},
      {u"StretchFine", &CellValueGet<&C::GetStretchFine>},
      {u"Tag", &CellValueGet<&C::GetTag>},
      {u"VerticalText", &CellValueGet<&C::GetVerticalText>},
      {u"LeftFrameWidth", &CellValueGet<&C::GetLeftFrameWidth>},
      {u"TopFrameWidth", &CellValueGet<&C::GetTopFrameWidth>},
      {u"RightFrameWidth", &CellValueGet<&C::GetRightFrameWidth>},
      {u"BottomFrameWidth", &CellValueGet<&C::GetBottomFrameWidth>},
      {u"LeftFrameColor", &CellValueGet<&C::GetLeftFrameColor>},
      {u"TopFrameColor", &CellValueGet<&C::GetTopFrameColor>},
      {u"RightFrameColor", &CellValueGet<&C::GetRightFrameColor>},
      {u"BottomFrameColor", &CellValueGet<&C::GetBottomFrameColor>},
      {u"LeftFrameStyle", &CellValueGet<&C::GetLeftFrameStyle>},
      {u"TopFrameStyle", &CellValueGet<&C::GetTopFrameStyle>},
      {u"RightFrameStyle", &CellValueGet<&C::GetRightFrameStyle>},
      {u"BottomFrameStyle", &CellValueGet<&C::GetBottomFrameStyle>},
      {u"BiasDirection", &CellValueGet<&C::GetBiasDirection>},
      {u"BiasStyle", &CellValueGet<&C::GetBiasStyle>},
      {u"BiasWidth", &CellValueGet<&C::GetBiasWidth>},
      {u"TransparentColor", &CellValueGet<&C::GetTransparentColor>},
      {u"Transparent", &CellValueGet<&C::GetTransparent>},
      {u"VerAlignment", &CellValueGet<&C::GetVerAlignment>},
      {u"ComboItemHeight", &CellValueGet<&C::GetComboItemHeight>},
      {u"ImageIndex", &CellValueGet<&C::GetImageIndex>},
      {u"Ctl3D", &CellValueGet<&C::GetCtl3D>},
      {u"Cursor", &CellValueGet<&C::GetCursor>},
      {u"Hint", &CellValueGet<&C::GetHint>},
      {u"Increment", &CellValueGet<&C::GetIncrement>},
      {u"ItemIndex", &CellValueGet<&C::GetItemIndex>},
      {u"BrushStyle", &CellValueGet<&C::GetBrushStyle>},
      {u"ValueChecked", &CellValueGet<&C::GetValueChecked>},
      {u"ValueUnChecked", &CellValueGet<&C::GetValueUnChecked>},
      {u"FieldName", &CellValueGet<&C::GetFieldName>},
      {u"TrimZero", &CellValueGet<&C::GetTrimZero>},
      {u"FontAngle", &CellValueGet<&C::GetFontAngle>},
      {u"ShrinkToFit", &CellValueGet<&C::GetShrinkToFit>},
      {u"Printable", &CellValueGet<&C::GetPrintable>},
      {u"PrintCurrencyLine", &CellValueGet<&C::GetPrintCurrencyLine>},
      {u"VerticalTextSpace", &CellValueGet<&C::GetVerticalTextSpace>},
      {u"TabNextRow", &CellValueGet<&C::GetTabNextRow>},
      {u"TabNextCol", &CellValueGet<&C::GetTabNextCol>},
      {u"ShowCurrencyLine", &CellValueGet<&C::GetShowCurrencyLine>},
      {u"DropDownCount", &CellValueGet<&C::GetDropDownCount>},
      {u"CharCase", &CellValueGet<&C::GetCharCase>},
  };
  return rows;
}

}  // namespace

// Inverse of the page's commit, which reads "#0" as no password character: 0 gives "#0", and '*'
// gives "*".
Variant PageRowPassword(AnsiChar Ch) {
  // The step through uint8_t keeps codes above 127 intact where AnsiChar is signed: 0xE9 becomes
  // U+00E9 instead of being sign-extended to U+FFE9.
  return Ch == 0 ? Variant(String(u"#0")) : Variant(String(1, static_cast<char16_t>(static_cast<uint8_t>(Ch))));
}

// Settles on the cell to read: the grid's own if PeekCell finds one, otherwise a temporary cell
// for the same position. Cells is called only after PeekCell has succeeded.
TCellPageCell::TCellPageCell(TCustomKelGrid& Grid, Integer Row, Integer Col) {
  if (Grid.PeekCell(Row, Col)) {
    // Copies, because GetRealRowCol may change its arguments, while the fallback below still needs
    // the position that was asked for.
    Integer r = Row, c = Col;
    Grid.GetRealRowCol(r, c);
    FCell = Grid.Cells(r, c);
  }
  // Covers both a position where PeekCell finds nothing and a Cells call that returns null, so
  // FCell is set when the constructor ends.
  if (!FCell) {
    // FTemp owns this cell and FCell only points at it, so a pointer to it must not outlive this
    // object.
    FTemp = std::make_unique<TCellInfo>(&Grid, Row, Col);
    FCell = FTemp.get();
  }
}

// Frees only the temporary cell, if there is one; a cell taken from the grid stays with the grid.
// It is defined here because TCellInfo is a complete type in this file.
TCellPageCell::~TCellPageCell() = default;

// Calls Each synchronously, once per table row, with composite members such as LeftFrame included.
// Each must hold a function, since calling an empty std::function throws.
void CellPageValues(TCellInfo& Cell, const std::function<void(const char16_t* Row, const Variant& Value)>& Each) {
  for (const TCellValueRow& r : CellValueRows()) Each(r.Name, r.Get(Cell));
}

// Reads a single row by a linear search, calling only the matching getter.
std::optional<Variant> CellPageValue(TCellInfo& Cell, const String& RowName) {
  // Sub-row captions are indented, so "  LeftFrame" has to be trimmed before it can match
  // "LeftFrame".
  const String name = Trim(RowName);
  for (const TCellValueRow& r : CellValueRows())
    if (SameText(name, r.Name)) return r.Get(Cell);
  // Reached for names without a table entry, such as Font, Items or the group row Frame. This
  // differs from a row whose value is an empty text, which does return a Variant.
  return std::nullopt;
}

}  // namespace kelbox
