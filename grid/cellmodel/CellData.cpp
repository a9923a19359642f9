/*
 * Holds the parts of a partial cell style that need more than an inline body: the assigned-bit
 * test, the adapter swap and the bulk copy from a cell. The copy goes through the setters, each of
 * which marks its bit as it stores the value, so TestSet answers True for all 75 attributes
 * afterwards. Values and bits sit side by side in one object, and the bits tell a consumer which
 * values count.
 */
#include "grid/cellmodel/CellData.h"

#include "grid/cellmodel/CellInfo.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TCellData::~TCellData() = default;

Boolean TCellData::TestSet(Byte Index) const {
  // Index picks a word and then a bit in it: 58 reads bit 58 of FData, 70 reads bit 6 of FData2,
  // and 200 falls through to False.
  if (Index < 64) return (FData >> Index) & 1u;
  // Only 128 bits exist; a larger index would shift past the word.
  if (Index < 128) return (FData2 >> (Index - 64)) & 1u;
  return false;
}

void TCellData::SetCellDataAdapter(std::shared_ptr<ICellDataAdapter> Adapter) {
  // The old adapter gets Detach while FAdapter still holds it, and the new one is stored before
  // its Attach runs. Null just drops the current adapter; passing the current one again detaches
  // and reattaches it.
  if (FAdapter) FAdapter->Detach();
  FAdapter = std::move(Adapter);
  if (FAdapter) FAdapter->Attach(this);
}

void TCellData::InitFromCell(const TCellInfo* Cell, const TFont* Font) {
  // A null cell leaves bits and values as they were, so earlier assignments survive.
  if (Cell == nullptr) return;
  // Built once, on the first call with a real cell, and shared by later calls.
  static const TFont DefaultFont;
  const TFont* f = Cell->FontIfAny();
  if (f == nullptr) f = Font ? Font : &DefaultFont;
  const TFontStyles style = f->GetStyle();
  const TCellInfo& c = *Cell;

  // A new attribute needs its own call in this run; without it the bit stays clear and consumers
  // go back to the cell. After the 75 calls FData is all ones and FData2 is 0x7FF, the eleven bits
  // for attributes 64 to 74.
  SetFontBold(style.Contains(fsBold));
  SetThousandSeparators(c.GetThousandSeparators());
  SetCtl3D(c.GetCtl3D());
  SetRightLine(c.GetRightLine());
  SetTopFrame(c.GetTopFrame());
  SetRightFrame(c.GetRightFrame());
  SetFontItalic(style.Contains(fsItalic));
  SetBottomLine(c.GetBottomLine());
  SetLeftLine(c.GetLeftLine());
  SetTopLine(c.GetTopLine());
  SetUnderline(style.Contains(fsUnderline));
  SetTrimZero(c.GetTrimZero());
  SetLeftFrame(c.GetLeftFrame());
  SetVerticalText(c.GetVerticalText());
  SetFontStrikethrough(style.Contains(fsStrikeOut));
  SetBottomFrame(c.GetBottomFrame());
  SetTileGraphic(c.GetTileGraphic());
  SetTransparent(c.GetTransparent());
  SetWordWrap(c.GetWordWrap());
  SetStretch(c.GetStretch());
  SetStretchFine(c.GetStretchFine());
  SetRightFrameWidth(c.GetRightFrameWidth());
  SetDigits(c.GetDigits());
  SetTopFrameWidth(c.GetTopFrameWidth());
  SetBottomFrameWidth(c.GetBottomFrameWidth());
  SetBiasWidth(c.GetBiasWidth());
  SetFontSize(f->GetSize());
  SetLeftFrameWidth(c.GetLeftFrameWidth());
  SetFontName(StringToAnsi(f->GetName()));
  SetGraphicHorAlignment(c.GetGraphicHorAlignment());
  SetAlignment(c.GetAlignment());
  SetBiasDirection(c.GetBiasDirection());
  SetBrushStyle(c.GetBrushStyle());
  SetBiasColor(c.GetBiasColor());
  SetRightFrameColor(c.GetRightFrameColor());
  SetLeftFrameColor(c.GetLeftFrameColor());
  SetBottomFrameColor(c.GetBottomFrameColor());
  SetBackColor(c.GetBackColor());
  SetTransparentColor(c.GetTransparentColor());
  SetTopFrameColor(c.GetTopFrameColor());
  SetCursor(c.GetCursor());
  SetFontCharset(f->GetCharset());
  SetTopFrameStyle(c.GetTopFrameStyle());
  SetBiasStyle(c.GetBiasStyle());
  SetBottomFrameStyle(c.GetBottomFrameStyle());
  SetRightFrameStyle(c.GetRightFrameStyle());
  SetLeftFrameStyle(c.GetLeftFrameStyle());
  SetGraphicVerAlignment(c.GetGraphicVerAlignment());
  SetVerAlignment(c.GetVerAlignment());
  SetHint(c.GetHint());
  SetTextLMargin(c.GetTextLMargin());
  SetTextTMargin(c.GetTextTMargin());
  SetTextRMargin(c.GetTextRMargin());
  SetTextBMargin(c.GetTextBMargin());
  SetGraphicLMargin(c.GetGraphicLMargin());
  SetGraphicTMargin(c.GetGraphicTMargin());
  SetGraphicRMargin(c.GetGraphicRMargin());
  SetGraphicBMargin(c.GetGraphicBMargin());
  SetFontColor(f->GetColor());
  SetFontAngle(c.GetFontAngle());
  SetShrinkToFit(c.GetShrinkToFit());
  SetPrintable(c.GetPrintable());
  SetPrintCurrencyLine(c.GetPrintCurrencyLine());
  SetVerticalTextSpace(c.GetVerticalTextSpace());
  SetShowCurrencyLine(c.GetShowCurrencyLine());
  SetDropDownCount(c.GetDropDownCount());
  SetBarCode_Modul(c.GetBarCode_Modul());
  SetBarCode_Ratio(c.GetBarCode_Ratio());
  SetBarCode_Typ(c.GetBarCode_Typ());
  SetBarCode_Checksum(c.GetBarCode_Checksum());
  SetBarCode_CheckSumMethod(c.GetBarCode_CheckSumMethod());
  SetBarCode_Angle(c.GetBarCode_Angle());
  SetBarCode_Color(c.GetBarCode_Color());
  SetBarCode_ColorBar(c.GetBarCode_ColorBar());
  SetBarCode_ShowText(c.GetBarCode_ShowText());
}

}  // namespace kelbox
