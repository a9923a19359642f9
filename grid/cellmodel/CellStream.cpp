// The writer of the cell record: one cell's texts, items, picture, font,
// every format attribute, its row and column sizes, rich text, last formula
// value and barcode settings, field by field (the readers are in
// CellStreamRead.cpp). The record carries no length; its holder knows it.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Extended.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

namespace {

void Put8(TStream* s, int v) { s->WriteValue<uint8_t>(static_cast<uint8_t>(v)); }
void Put16(TStream* s, int v) { s->WriteValue<int16_t>(static_cast<int16_t>(v)); }
void Put32(TStream* s, int32_t v) { s->WriteValue<int32_t>(v); }
void PutBool(TStream* s, bool v) { Put8(s, v ? 1 : 0); }
void PutDouble(TStream* s, double v) { s->WriteValue<double>(v); }

}  // namespace

void TCellInfo::SaveToStream(TStream* Stream) {
  Stream->SetSize(0);
  Stream->SetPosition(0);
  Stream->WriteBuffer(FData() ? CellRecordSignature : CellRecordSignatureNoRec, 4);

  String text = GetText();
  if (text.empty() && FOwner->OnGetText) {
    WideString given;
    FOwner->OnGetText(FOwner, FRow, FCol, given);
    text = given;
  }
  SaveTextToStream(Stream, text);
  SaveTextToStream(Stream, GetLeftText());
  SaveTextToStream(Stream, GetRightText());
  SaveTextToStream(Stream, GetName());
  SaveTextToStream(Stream, GetTag());
  SaveTextToStream(Stream, GetMask());
  if (TKelStrings* items = ItemsIfAny())
    SaveTextToStream(Stream, items->GetText());
  else
    Put32(Stream, 0);
  WritePictureBlock(Stream, GraphicIfAny());

  TFont* own = FontIfAny();
  TFont* font = own ? own : FOwner->GetFont();
  SaveTextToStream(Stream, own ? own->GetName() : String());
  Put32(Stream, font->GetSize());
  Put8(Stream, font->GetCharset());
  Put32(Stream, font->GetColor());
  const TFontStyles style = font->GetStyle();
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) PutBool(Stream, style.Contains(s));

  // The fixed run of 96 bytes.
  PutBool(Stream, GetReadOnly());
  Put8(Stream, GetAlignment());
  Put8(Stream, GetVerAlignment());
  Put32(Stream, GetBackColor());
  Put32(Stream, GetRows());
  Put32(Stream, GetCols());
  PutBool(Stream, GetFixCell());
  PutBool(Stream, GetWordWrap());
  PutBool(Stream, GetAutoHeight());
  Put8(Stream, GetCellType());
  Put8(Stream, GetGraphicHorAlignment());
  Put32(Stream, GetBiasColor());
  PutBool(Stream, GetChecked());
  PutBool(Stream, InternalTopLine());
  PutBool(Stream, GetLeftLine());
  PutBool(Stream, GetRightLine());
  PutBool(Stream, InternalBottomLine());
  Put8(Stream, GetValueType());
  Put32(Stream, GetDigits());
  PutBool(Stream, GetThousandSeparators());
  Put8(Stream, static_cast<uint8_t>(GetPasswordChar()));
  Put32(Stream, GetMaxLength());
  PutBool(Stream, GetDirectInput());
  PutBool(Stream, GetLeftFrame());
  PutBool(Stream, GetTopFrame());
  PutBool(Stream, GetRightFrame());
  PutBool(Stream, GetBottomFrame());
  PutBool(Stream, GetTileGraphic());
  PutBool(Stream, GetStretch());
  PutBool(Stream, GetStretchFine());
  PutBool(Stream, GetVerticalText());
  Put32(Stream, GetLeftFrameWidth());
  Put32(Stream, GetTopFrameWidth());
  Put32(Stream, GetRightFrameWidth());
  Put32(Stream, GetBottomFrameWidth());
  // Colours go left, right, top, bottom: not the order of the widths.
  Put32(Stream, GetLeftFrameColor());
  Put32(Stream, GetRightFrameColor());
  Put32(Stream, GetTopFrameColor());
  Put32(Stream, GetBottomFrameColor());
  Put8(Stream, GetLeftFrameStyle());
  Put8(Stream, GetTopFrameStyle());
  Put8(Stream, GetRightFrameStyle());
  Put8(Stream, GetBottomFrameStyle());
  Put8(Stream, GetBiasDirection());
  Put32(Stream, GetBiasWidth());
  Put8(Stream, GetBiasStyle());
  Put32(Stream, GetTransparentColor());
  PutBool(Stream, GetTransparent());

  Put32(Stream, FOwner->GetColWidth(FCol));
  Put32(Stream, FOwner->GetRowHeight(FRow));

  // The fixed run of 44 bytes.
  Put32(Stream, GetComboItemHeight());
  Put8(Stream, GetGraphicVerAlignment());
  for (Word m : {GetGraphicLMargin(), GetGraphicTMargin(), GetGraphicRMargin(), GetGraphicBMargin(),
                 GetTextLMargin(), GetTextTMargin(), GetTextRMargin(), GetTextBMargin()})
    Put32(Stream, m);
  Put32(Stream, GetImageIndex());
  PutBool(Stream, GetCtl3D());
  Put16(Stream, GetCursor());

  SaveTextToStream(Stream, GetHint());
  Put32(Stream, GetItemIndex());
  WriteExtended(Stream, GetIncrement());

  if (TMemoryStream* rich = GetRichStream()) {
    rich->SetPosition(0);
    Put32(Stream, static_cast<int32_t>(rich->GetSize()));
    if (rich->GetSize() > 0) Stream->WriteBuffer(rich->Memory(), rich->GetSize());
  } else {
    Put32(Stream, 0);
  }

  // A formula value that is no number is stored as 0.
  const TCellRec* r = FData();
  const String formulaText = r ? VarToStr(r->GetFormulaValue()) : String(u"0");
  WriteExtended(Stream, StrToFloatDef(formulaText, 0.0));
  Put8(Stream, GetBrushStyle());
  PutBool(Stream, GetIsNumber());
  SaveTextToStream(Stream, GetValueChecked());
  SaveTextToStream(Stream, GetValueUnChecked());
  SaveTextToStream(Stream, GetFieldName());
  PutBool(Stream, GetTrimZero());
  Put32(Stream, GetFontAngle());
  PutBool(Stream, GetShrinkToFit());
  PutBool(Stream, GetPrintable());
  PutBool(Stream, GetPrintCurrencyLine());
  Put32(Stream, GetVerticalTextSpace());
  PutDouble(Stream, FOwner->GetPhyColWidth(FCol));
  PutDouble(Stream, FOwner->GetPhyRowHeight(FRow));
  Put32(Stream, GetTabNextRow());
  Put32(Stream, GetTabNextCol());
  PutBool(Stream, GetShowCurrencyLine());
  Put32(Stream, GetDropDownCount());
  Put8(Stream, GetCharCase());
  Put32(Stream, GetBarCode_Modul());
  PutDouble(Stream, GetBarCode_Ratio());
  Put32(Stream, GetBarCode_Typ() & 0x7F);
  PutBool(Stream, GetBarCode_Checksum());
  Put32(Stream, GetBarCode_CheckSumMethod() & 0x7F);
  PutDouble(Stream, GetBarCode_Angle());
  Put32(Stream, GetBarCode_Color());
  Put32(Stream, GetBarCode_ColorBar());
  PutBool(Stream, GetBarCode_ShowText());

  Stream->SetPosition(0);
}

}  // namespace kelbox
