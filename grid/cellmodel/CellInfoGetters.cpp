// The attribute getters of a cell: from the format record when there is one,
// else from the cell's column or a fixed constant.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"

namespace kelbox {

// Here, beside the getters that fall back to the column, so they can have
// it inline.
TKelColumn* TCellInfo::Column() const {
  TKelColumn* column = FOwner->Columns(FCol);
  // A cell whose column has no object is a broken sheet: report it as the
  // list does for any bad index.
  if (column == nullptr) FOwner->FSheet.ColumnList()->Get(FCol);
  return column;
}

// From the record, else from the column.
#define KELBOX_REC_OR_COLUMN(Type, Getter, FromRec, FromColumn) \
  Type TCellInfo::Getter() const {                              \
    if (const TCellRec* r = Rec()) return FromRec;              \
    return Column()->FromColumn;                                \
  }
// From the record, else a constant.
#define KELBOX_REC_OR_CONST(Type, Getter, FromRec, Constant) \
  Type TCellInfo::Getter() const {                           \
    if (const TCellRec* r = Rec()) return FromRec;           \
    return Constant;                                         \
  }

KELBOX_REC_OR_COLUMN(TVerAlignment, GetVerAlignment, static_cast<TVerAlignment>(r->GetPacked(pf::VerAlignment)), FVerAlignment)
KELBOX_REC_OR_COLUMN(TAlignment, GetGraphicHorAlignment, static_cast<TAlignment>(r->GetPacked(pf::GraphicHorAlignment)), FGraphicHorAlignment)
KELBOX_REC_OR_COLUMN(TVerAlignment, GetGraphicVerAlignment, static_cast<TVerAlignment>(r->GetPacked(pf::GraphicVerAlignment)), FGraphicVerAlignment)
KELBOX_REC_OR_COLUMN(TValueType, GetValueType, static_cast<TValueType>(r->GetPacked(pf::ValueType)), FValueType)
KELBOX_REC_OR_COLUMN(TPenStyle, GetBiasStyle, static_cast<TPenStyle>(r->GetPacked(pf::BiasStyle)), FBiasStyle)
KELBOX_REC_OR_COLUMN(TBiasDirection, GetBiasDirection, static_cast<TBiasDirection>(r->GetPacked(pf::BiasDirection)), FBiasDirection)
KELBOX_REC_OR_COLUMN(TBrushStyle, GetBrushStyle, static_cast<TBrushStyle>(r->GetPacked(pf::BrushStyle)), FBrushStyle)
KELBOX_REC_OR_COLUMN(TEditCharCase, GetCharCase, static_cast<TEditCharCase>(r->GetPacked(pf::CharCase)), FCharCase)

KELBOX_REC_OR_COLUMN(Boolean, GetReadOnly, r->GetFlag(cfReadOnly), FReadOnly)
KELBOX_REC_OR_COLUMN(Boolean, GetFixCell, r->GetFlag(cfFixCell), FFixCell)
KELBOX_REC_OR_COLUMN(Boolean, GetWordWrap, r->GetFlag(cfWordWrap), FWordWrap)
KELBOX_REC_OR_COLUMN(Boolean, GetAutoHeight, r->GetFlag(cfAutoHeight), FAutoHeight)
KELBOX_REC_OR_COLUMN(Boolean, GetThousandSeparators, r->GetFlag(cfThousandSeparators), FThousandSeparators)
KELBOX_REC_OR_COLUMN(Boolean, GetDirectInput, r->GetFlag(cfDirectInput), FDirectInput)
KELBOX_REC_OR_COLUMN(Boolean, GetTileGraphic, r->GetFlag(cfTileGraphic), FTileGraphic)
KELBOX_REC_OR_COLUMN(Boolean, GetStretch, r->GetFlag(cfStretch), FStretch)
KELBOX_REC_OR_COLUMN(Boolean, GetStretchFine, r->GetFlag(cfStretchFine), FStretchFine)
KELBOX_REC_OR_COLUMN(Boolean, GetVerticalText, r->GetFlag(cfVerticalText), FVerticalText)
KELBOX_REC_OR_COLUMN(Boolean, GetTransparent, r->GetFlag(cfTransparent), FTransparent)
KELBOX_REC_OR_COLUMN(Boolean, GetTrimZero, r->GetPacked(pf::TrimZero) != 0, FTrimZero)
KELBOX_REC_OR_COLUMN(Boolean, GetShrinkToFit, r->GetPacked(pf::ShrinkToFit) != 0, FShrinkToFit)
KELBOX_REC_OR_COLUMN(Boolean, GetPrintable, r->GetPacked(pf::Printable) != 0, FPrintable)
KELBOX_REC_OR_COLUMN(Boolean, GetPrintCurrencyLine, r->GetPacked(pf::PrintCurrencyLine) != 0, FPrintCurrencyLine)
KELBOX_REC_OR_COLUMN(Boolean, GetShowCurrencyLine, r->GetPacked(pf::ShowCurrencyLine) != 0, FShowCurrencyLine)

KELBOX_REC_OR_COLUMN(AnsiChar, GetPasswordChar, static_cast<AnsiChar>(r->GetByte(cbPasswordChar)), FPasswordChar)
KELBOX_REC_OR_COLUMN(Integer, GetDigits, r->GetByte(cbDigits), FDigits)
KELBOX_REC_OR_COLUMN(Integer, GetBiasWidth, r->GetByte(cbBiasWidth), FBiasWidth)
KELBOX_REC_OR_COLUMN(Integer, GetMaxLength, static_cast<Integer>(r->FMaxLength), FMaxLength)
KELBOX_REC_OR_COLUMN(TColor, GetBackColor, r->FBackColor, FBackColor)
KELBOX_REC_OR_COLUMN(TColor, GetBiasColor, r->FBiasColor, FBiasColor)
KELBOX_REC_OR_COLUMN(TColor, GetTransparentColor, r->FTransparentColor, FTransparentColor)
KELBOX_REC_OR_COLUMN(Integer, GetComboItemHeight, r->FComboItemHeight, FComboItemHeight)
KELBOX_REC_OR_COLUMN(Integer, GetImageIndex, r->FImageIndex, FImageIndex)
KELBOX_REC_OR_COLUMN(TCursor, GetCursor, r->FCursor, FCursor)
KELBOX_REC_OR_COLUMN(Integer, GetFontAngle, r->FFontAngle, FFontAngle)
KELBOX_REC_OR_COLUMN(Integer, GetVerticalTextSpace, r->FVerticalTextSpace, FVerticalTextSpace)
KELBOX_REC_OR_COLUMN(Integer, GetDropDownCount, r->FDropDownCount, FDropDownCount)
KELBOX_REC_OR_COLUMN(Integer, GetBarCode_Modul, r->FBarCode_Modul, FBarCode_Modul)
KELBOX_REC_OR_COLUMN(double, GetBarCode_Ratio, r->FBarCode_Ratio, FBarCode_Ratio)
KELBOX_REC_OR_COLUMN(TKelBarcodeType, GetBarCode_Typ, static_cast<TKelBarcodeType>(r->FBarCode_Typ), FBarCode_Typ)
KELBOX_REC_OR_COLUMN(Boolean, GetBarCode_Checksum, r->FBarCode_Checksum != 0, FBarCode_Checksum)
KELBOX_REC_OR_COLUMN(TKelCheckSumMethod, GetBarCode_CheckSumMethod, static_cast<TKelCheckSumMethod>(r->FBarCode_CheckSumMethod), FBarCode_CheckSumMethod)
KELBOX_REC_OR_COLUMN(double, GetBarCode_Angle, r->FBarCode_Angle, FBarCode_Angle)
KELBOX_REC_OR_COLUMN(TColor, GetBarCode_Color, r->FBarCode_Color, FBarCode_Color)
KELBOX_REC_OR_COLUMN(TColor, GetBarCode_ColorBar, r->FBarCode_ColorBar, FBarCode_ColorBar)
KELBOX_REC_OR_COLUMN(Boolean, GetBarCode_ShowText, r->FBarCode_ShowText != 0, FBarCode_ShowText)

KELBOX_REC_OR_COLUMN(Word, GetTextLMargin, TCellRec::Low(r->tmData1), FTextLMargin)
KELBOX_REC_OR_COLUMN(Word, GetTextTMargin, TCellRec::High(r->tmData1), FTextTMargin)
KELBOX_REC_OR_COLUMN(Word, GetTextRMargin, TCellRec::Low(r->tmData2), FTextRMargin)
KELBOX_REC_OR_COLUMN(Word, GetTextBMargin, TCellRec::High(r->tmData2), FTextBMargin)
KELBOX_REC_OR_COLUMN(Word, GetGraphicLMargin, TCellRec::Low(r->gmData1), FGraphicLMargin)
KELBOX_REC_OR_COLUMN(Word, GetGraphicTMargin, TCellRec::High(r->gmData1), FGraphicTMargin)
KELBOX_REC_OR_COLUMN(Word, GetGraphicRMargin, TCellRec::Low(r->gmData2), FGraphicRMargin)
KELBOX_REC_OR_COLUMN(Word, GetGraphicBMargin, TCellRec::High(r->gmData2), FGraphicBMargin)

KELBOX_REC_OR_COLUMN(String, GetTag, r->GetString(rsTag), FTag)
KELBOX_REC_OR_COLUMN(String, GetHint, r->GetString(rsHint), FHint)
KELBOX_REC_OR_COLUMN(String, GetValueChecked, r->GetString(rsValueChecked), FValueChecked)
KELBOX_REC_OR_COLUMN(String, GetValueUnChecked, r->GetString(rsValueUnChecked), FValueUnChecked)

KELBOX_REC_OR_CONST(Boolean, GetLeftLine, r->GetFlag(cfLeftLine), true)
KELBOX_REC_OR_CONST(Boolean, GetRightLine, r->GetFlag(cfRightLine), true)
KELBOX_REC_OR_CONST(Boolean, InternalTopLine, r->GetFlag(cfTopLine), true)
KELBOX_REC_OR_CONST(Boolean, InternalBottomLine, r->GetFlag(cfBottomLine), true)
KELBOX_REC_OR_CONST(Boolean, GetNeedDraw, r->GetFlag(cfNeedDraw), true)
KELBOX_REC_OR_CONST(Boolean, GetTopFrame, r->GetFlag(cfTopFrame), false)
KELBOX_REC_OR_CONST(Boolean, GetBottomFrame, r->GetFlag(cfBottomFrame), false)
KELBOX_REC_OR_CONST(Boolean, GetLeftFrame, r->GetFlag(cfLeftFrame), false)
KELBOX_REC_OR_CONST(Boolean, GetRightFrame, r->GetFlag(cfRightFrame), false)
KELBOX_REC_OR_CONST(Boolean, GetCtl3D, r->GetFlag(cfCtl3D), false)
KELBOX_REC_OR_CONST(Boolean, GetAdded, r->GetFlag(cfAdded), false)
KELBOX_REC_OR_CONST(Boolean, GetSetParentFont, r->GetFlag(cfParentFont), false)
KELBOX_REC_OR_CONST(Boolean, GetIsNumber, r->GetPacked(pf::IsNumber) != 0, false)
KELBOX_REC_OR_CONST(Integer, GetLeftFrameWidth, r->GetByte(cbLeftFrameWidth), 1)
KELBOX_REC_OR_CONST(Integer, GetRightFrameWidth, r->GetByte(cbRightFrameWidth), 1)
KELBOX_REC_OR_CONST(Integer, GetTopFrameWidth, r->GetByte(cbTopFrameWidth), 1)
KELBOX_REC_OR_CONST(Integer, GetBottomFrameWidth, r->GetByte(cbBottomFrameWidth), 1)
KELBOX_REC_OR_CONST(TColor, GetLeftFrameColor, r->FLeftFrameColor, 0)
KELBOX_REC_OR_CONST(TColor, GetRightFrameColor, r->FRightFrameColor, 0)
KELBOX_REC_OR_CONST(TColor, GetTopFrameColor, r->FTopFrameColor, 0)
KELBOX_REC_OR_CONST(TColor, GetBottomFrameColor, r->FBottomFrameColor, 0)
KELBOX_REC_OR_CONST(TPenStyle, GetLeftFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::LeftFrameStyle)), psSolid)
KELBOX_REC_OR_CONST(TPenStyle, GetRightFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::RightFrameStyle)), psSolid)
KELBOX_REC_OR_CONST(TPenStyle, GetTopFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::TopFrameStyle)), psSolid)
KELBOX_REC_OR_CONST(TPenStyle, GetBottomFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::BottomFrameStyle)), psSolid)
KELBOX_REC_OR_CONST(Integer, GetRows, static_cast<Integer>(r->FRows), 1)
KELBOX_REC_OR_CONST(Integer, GetCols, static_cast<Integer>(r->FCols), 1)
KELBOX_REC_OR_CONST(Integer, GetMergeRow, r->FMergeRow, -1)
KELBOX_REC_OR_CONST(Integer, GetMergeCol, r->FMergeCol, -1)
KELBOX_REC_OR_CONST(Integer, GetTabNextRow, r->FTabNextRow, -1)
KELBOX_REC_OR_CONST(Integer, GetTabNextCol, r->FTabNextCol, -1)
KELBOX_REC_OR_CONST(String, GetLeftText, r->GetString(rsLeftText), String())
KELBOX_REC_OR_CONST(String, GetRightText, r->GetString(rsRightText), String())
KELBOX_REC_OR_CONST(String, GetName, r->GetString(rsName), String())
KELBOX_REC_OR_CONST(String, GetFieldName, r->GetString(rsFieldName), String())
KELBOX_REC_OR_CONST(Boolean, GetLeftLineR, r->GetFlag(cfLeftLineR), false)
KELBOX_REC_OR_CONST(Boolean, GetTopLineR, r->GetFlag(cfTopLineR), false)
KELBOX_REC_OR_CONST(Boolean, GetRightLineR, r->GetFlag(cfRightLineR), false)
KELBOX_REC_OR_CONST(Boolean, GetBottomLineR, r->GetFlag(cfBottomLineR), false)

#undef KELBOX_REC_OR_COLUMN
#undef KELBOX_REC_OR_CONST

TAlignment TCellInfo::GetAlignment() const {
  if (const TCellRec* r = Rec()) return static_cast<TAlignment>(r->GetPacked(pf::Alignment));
  return FOwner->GetDefaultAlignment(FRow, FCol);
}

TCellType TCellInfo::GetCellType() const {
  if (const TCellRec* r = Rec()) return static_cast<TCellType>(r->GetPacked(pf::CellType));
  return FOwner->GetDefaultCellType(FRow, FCol);
}

String TCellInfo::GetMask() const {
  if (TField* f = FOwner->MasterDBField(FRow, FCol)) return f->GetEditMask();
  if (FOwner->IsBodyDBCell(FRow, FCol)) {
    TKelColumn* c = Column();
    if (c->FField != nullptr) return c->FField->GetEditMask();
  }
  if (const TCellRec* r = Rec()) return r->GetString(rsMask);
  return Column()->FMask;
}

namespace {
// The grouping rules apply inside the grouped rows of a grouped column.
const TRowInfo* GroupedRow(const TCustomKelGrid* g, const TKelColumn* c, Integer Row) {
  if (c == nullptr || !c->GetColGrouped()) return nullptr;
  if (Row < g->GetGroupHeaderRow() || Row > g->GetGroupFooterRow()) return nullptr;
  if (Row < 0 || Row >= static_cast<Integer>(g->GetRowHeights().size())) return nullptr;
  return &g->GetRowHeights()[Row];
}
}  // namespace

Boolean TCellInfo::GetTopLine() const {
  const TRowInfo* ri = GroupedRow(FOwner, FOwner->Columns(FCol), FRow);
  if (ri == nullptr) return InternalTopLine();
  const Integer g = ri->GroupedCol - 1;
  if (!LevelSpanCovers(RowKindTraits(*ri).TopLine, FCol, g)) return false;
  return InternalTopLine();
}

Boolean TCellInfo::GetBottomLine() const {
  const TRowInfo* ri = GroupedRow(FOwner, FOwner->Columns(FCol), FRow);
  if (ri == nullptr) return InternalBottomLine();
  const Integer g = ri->GroupedCol - 1;
  if (ri->Reserved > 0 && ri->Reserved - 1 <= FCol) return InternalBottomLine();
  if (!LevelSpanCovers(RowKindTraits(*ri).BottomLine, FCol, g, !FOwner->Expanded(FRow))) return false;
  return InternalBottomLine();
}

}  // namespace kelbox
