// The refresh of the designer's cell and column pages when the working
// grid's current cell moves: every row is written by name from the current
// cell and its column, under the Updating guard so that nothing written
// comes back as an edit. A row a page does not hold at the moment (a member
// of a closed group, or a row of a page not built) is passed over.
#include "designer/DesignCellValues.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/FlatEdit.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

template <auto Getter>
Variant ColumnRefreshGet(const TKelColumn& Column) {
  return PageRowValue((Column.*Getter)());
}

struct TColumnRefreshRow {
  const char16_t* Name;
  Variant (*Get)(const TKelColumn& Column);
};

// The column page's rows: the column's own defaults and its title.
const std::vector<TColumnRefreshRow>& ColumnRefreshRows() {
  using K = TKelColumn;
  static const std::vector<TColumnRefreshRow> rows = {
      {u"HorAlignment", &ColumnRefreshGet<&K::GetHorAlignment>},
      {u"ReadOnly", &ColumnRefreshGet<&K::GetReadOnly>},
      {u"BackColor", &ColumnRefreshGet<&K::GetBackColor>},
      {u"FixCell", &ColumnRefreshGet<&K::GetFixCell>},
      {u"WordWrap", &ColumnRefreshGet<&K::GetWordWrap>},
      {u"Name", &ColumnRefreshGet<&K::GetName>},
      {u"Mask", &ColumnRefreshGet<&K::GetMask>},
      {u"AutoHeight", &ColumnRefreshGet<&K::GetAutoHeight>},
      {u"CellType", &ColumnRefreshGet<&K::GetCellType>},
      {u"GraphicHorAlign", &ColumnRefreshGet<&K::GetGraphicHorAlign>},
      {u"GraphicVerAlign", &ColumnRefreshGet<&K::GetGraphicVerAlign>},
      {u"GraphicLMargin", &ColumnRefreshGet<&K::GetGraphicLMargin>},
      {u"GraphicTMargin", &ColumnRefreshGet<&K::GetGraphicTMargin>},
      {u"GraphicRMargin", &ColumnRefreshGet<&K::GetGraphicRMargin>},
      {u"GraphicBMargin", &ColumnRefreshGet<&K::GetGraphicBMargin>},
      {u"TextLMargin", &ColumnRefreshGet<&K::GetTextLMargin>},
      {u"TextTMargin", &ColumnRefreshGet<&K::GetTextTMargin>},
      {u"TextRMargin", &ColumnRefreshGet<&K::GetTextRMargin>},
      {u"TextBMargin", &ColumnRefreshGet<&K::GetTextBMargin>},
      {u"BiasColor", &ColumnRefreshGet<&K::GetBiasColor>},
      {u"ThousandSept", &ColumnRefreshGet<&K::GetThousandSeparators>},
      {u"ValueType", &ColumnRefreshGet<&K::GetValueType>},
      {u"Digits", &ColumnRefreshGet<&K::GetDigits>},
      {u"PasswordChar", [](const TKelColumn& Column) { return PageRowPassword(Column.GetPasswordChar()); }},
      {u"MaxLength", &ColumnRefreshGet<&K::GetMaxLength>},
      {u"DirectInput", &ColumnRefreshGet<&K::GetDirectInput>},
      {u"TileGraphic", &ColumnRefreshGet<&K::GetTileGraphic>},
      {u"Stretch", &ColumnRefreshGet<&K::GetStretch>},
      {u"StretchFine", &ColumnRefreshGet<&K::GetStretchFine>},
      {u"Tag", &ColumnRefreshGet<&K::GetTag>},
      {u"VerticalText", &ColumnRefreshGet<&K::GetVerticalText>},
      {u"BiasDirection", &ColumnRefreshGet<&K::GetBiasDirection>},
      {u"BiasStyle", &ColumnRefreshGet<&K::GetBiasStyle>},
      {u"BiasWidth", &ColumnRefreshGet<&K::GetBiasWidth>},
      {u"TransparentColor", &ColumnRefreshGet<&K::GetTransparentColor>},
      {u"Transparent", &ColumnRefreshGet<&K::GetTransparent>},
      {u"VerAlignment", &ColumnRefreshGet<&K::GetVerAlignment>},
      {u"ComboItemHeight", &ColumnRefreshGet<&K::GetComboItemHeight>},
      {u"ImageIndex", &ColumnRefreshGet<&K::GetImageIndex>},
      {u"Cursor", &ColumnRefreshGet<&K::GetCursor>},
      {u"Hint", &ColumnRefreshGet<&K::GetHint>},
      {u"Increment", &ColumnRefreshGet<&K::GetIncrement>},
      {u"BrushStyle", &ColumnRefreshGet<&K::GetBrushStyle>},
      {u"ValueChecked", &ColumnRefreshGet<&K::GetValueChecked>},
      {u"ValueUnChecked", &ColumnRefreshGet<&K::GetValueUnChecked>},
      {u"FieldName", &ColumnRefreshGet<&K::GetFieldName>},
      {u"TrimZero", &ColumnRefreshGet<&K::GetTrimZero>},
      {u"FontAngle", &ColumnRefreshGet<&K::GetFontAngle>},
      {u"ShrinkToFit", &ColumnRefreshGet<&K::GetShrinkToFit>},
      {u"Printable", &ColumnRefreshGet<&K::GetPrintable>},
      {u"PrintCurrencyLine", &ColumnRefreshGet<&K::GetPrintCurrencyLine>},
      {u"VerticalTextSpace", &ColumnRefreshGet<&K::GetVerticalTextSpace>},
      {u"ShowCurrencyLine", &ColumnRefreshGet<&K::GetShowCurrencyLine>},
      {u"DropDownCount", &ColumnRefreshGet<&K::GetDropDownCount>},
      {u"CharCase", &ColumnRefreshGet<&K::GetCharCase>},
      {u"Visible", &ColumnRefreshGet<&K::GetVisible>},
      {u"Width", &ColumnRefreshGet<&K::GetWidth>},
      {u"PhyWidth", &ColumnRefreshGet<&K::GetPhyWidth>},
      {u"FormulaType", &ColumnRefreshGet<&K::GetFormulaType>},
      // The members of the Title group.
      {u"Alignment", [](const TKelColumn& Column) { return PageRowValue(Column.GetTitle()->GetAlignment()); }},
      {u"Caption", [](const TKelColumn& Column) { return PageRowValue(Column.GetTitle()->GetCaption()); }},
      {u"Color", [](const TKelColumn& Column) { return PageRowValue(Column.GetTitle()->GetColor()); }},
  };
  return rows;
}

}  // namespace

void TfrmDesign::KelGrid1AfterSelectCell(TObject*, Integer, Integer) {
  UpdateObject();
  TKelGrid* g = KelGrid1;
  const Integer row = g->GetRealRow(), col = g->GetRealCol();
  // A grid going with the form may still report a move after the pages went.
  if (row < 0 || col < 0 || !frmInspForm) return;
  const TFlagGuard writing(Updating);
  // The position the grid holds now: a posted move may arrive after a later
  // one, and the pages show where the grid is.
  const TCellPageCell cell(*g, row, col);
  UpdateToolBarControl(cell.Get());

  TInspector* cells = frmInspForm->GetCellInspector();
  CellPageValues(*cell.Get(),
                 [cells](const char16_t* Row, const Variant& Value) { cells->SetPropValueByName(Row, Value); });
  FillSizeEdits();
  cells->Invalidate();

  TInspector* columns = frmInspForm->GetColumnInspector();
  if (const TKelColumn* column = g->Columns(col)) {
    for (const TColumnRefreshRow& r : ColumnRefreshRows()) columns->SetPropValueByName(r.Name, r.Get(*column));
  }
  columns->Invalidate();
}

}  // namespace kelbox
