// Column lifetime, defaults, copying, name and bound field.
#include "grid/cellmodel/KelColumn.h"

#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
const char16_t* const SDuplicateColumnName = u"名为 %s 的列已经存在";
const char16_t* const SErrorCaption = u"提示";
}  // namespace

TKelColumn::TKelColumn(TCustomKelGrid* Grid) : FGrid(Grid) {
  CustomFilterTextList = std::make_unique<TStringList>();
  FItems = std::make_unique<TKelStrings>();
  FItems->SetOnChange([this](TObject* Sender) { ItemsChange(Sender); });
  FGraphic = std::make_unique<TPicture>();
  FGraphic->SetOnChange([this](TObject* Sender) { PictureChange(Sender); });
  FTitle = std::make_unique<TKelColumnTitle>(this);
  SetDefault();
}

TKelColumn::~TKelColumn() {
  if (!FName.empty() && FGrid->FColumnNameList) FGrid->FColumnNameList->Delete(AnsiUpperCase(FName));
  FItems->SetOnChange(nullptr);
  FGraphic->SetOnChange(nullptr);
}

void TKelColumn::SetDefault() {
  FAutoHeight = false;
  FWordWrap = false;
  FVerticalText = false;
  FThousandSeparators = true;
  FDirectInput = true;
  FReadOnly = false;
  FFixCell = false;
  FTileGraphic = false;
  FStretch = false;
  FStretchFine = false;
  FTransparent = false;
  FPasswordChar = 0;
  FIncrement = 1.0;
  FImageIndex = -1;
  FDigits = 2;
  FComboItemHeight = 13;
  FBiasWidth = 1;
  FMaxLength = 0;
  FMask.clear();
  FHint.clear();
  FAlignment = taLeftJustify;
  FGraphicHorAlignment = taCenter;
  FBiasDirection = bdDown;
  FBrushStyle = bsSolid;
  FCellType = ctEdit;
  FTransparentColor = 0;
  FBackColor = FGrid->GetColor();
  FCursor = crDefault;
  FBiasStyle = psSolid;
  FValueType = vtString;
  FGraphicVerAlignment = vtaCenter;
  FVerAlignment = vtaCenter;
  FGraphicLMargin = 4;
  FGraphicRMargin = 4;
  FTextBMargin = 2;
  FTextTMargin = 2;
  FGraphicTMargin = 2;
  FGraphicBMargin = 2;
  FTextLMargin = 3;
  FTextRMargin = 4;
  FBiasColor = 0;
  FTag.clear();
  FFormulaType = ftNone;
  FValueUnChecked.clear();
  FValueChecked.clear();
  FTrimZero = false;
  FFontAngle = 0;
  FShrinkToFit = false;
  FPrintable = true;
  FPrintCurrencyLine = true;
  FVerticalTextSpace = 3;
  FShowCurrencyLine = true;
  FDropDownCount = 7;
  FCharCase = ecNormal;
  FBarCode_Modul = 1;
  FBarCode_Ratio = 2.0;
  FBarCode_Typ = bcCodeEAN13;
  FBarCode_Checksum = false;
  FBarCode_CheckSumMethod = csmModulo10;
  FBarCode_Angle = 0.0;
  FBarCode_Color = 0x00FFFFFF;
  FBarCode_ColorBar = 0x00000000;
  FBarCode_ShowText = true;
}

void TKelColumn::SetColumnAdapter(std::shared_ptr<IColumnAdapter> Adapter) {
  if (FColumnAdapter) FColumnAdapter->Detach();
  FColumnAdapter = std::move(Adapter);
  if (FColumnAdapter) FColumnAdapter->Attach(this);
}

void TKelColumn::HideGridEditor() {
  if (FGrid->GetRealCol() == FIndex && FGrid->FEditorMode) FGrid->HideEditor();
}

void TKelColumn::SetItems(const TKelStrings& Value) { FItems->Assign(const_cast<TKelStrings*>(&Value)); }

void TKelColumn::ItemsChange(TObject*) {
  if (FAssigning || FGrid->Assigning) return;
  FGrid->BeginUpdate();
  for (Integer r = 0; r < FGrid->FRows; ++r) {
    TCellInfo* cell = FGrid->FCellList->Get(r * FGrid->FCols + FIndex);
    if (cell != nullptr && cell->PeekItems()) cell->SetItems(*FItems);
  }
  FGrid->EndUpdate();
}

void TKelColumn::SetGraphic(TPicture* Value) { FGraphic->Assign(Value); }

void TKelColumn::PictureChange(TObject*) {
  if (FAssigning || FGrid->Assigning) return;
  FGrid->BeginUpdate();
  for (Integer r = 0; r < FGrid->FRows; ++r) {
    TCellInfo* cell = FGrid->FCellList->Get(r * FGrid->FCols + FIndex);
    if (cell != nullptr && cell->PeekGraphic()) cell->SetGraphic(FGraphic.get());
  }
  FGrid->EndUpdate();
}

void TKelColumn::SetName(const WideString& Value) {
  if (Value == FName) return;
  TNameList* names = FGrid->FColumnNameList.get();
  if (!Value.empty()) {
    void* data = nullptr;
    if (names->Find(AnsiUpperCase(Value), data)) {
      auto* holder = static_cast<TKelColumn*>(NameDataObject(data));
      if (holder != this) {
        if (!FGrid->Assigning) {
          FGrid->MessageBox(Format(SDuplicateColumnName, {Value}), SErrorCaption, MB_ICONINFORMATION);
          return;
        }
        holder->SetName(WideString());
      }
      // The key found is this column's own (a change of letter case only):
      // renaming goes on.
    }
  }
  if (!FName.empty()) names->Delete(AnsiUpperCase(FName));
  if (!Value.empty()) names->Insert(AnsiUpperCase(Value), NewNameData(this));
  FName = Value;
}

void TKelColumn::SetFieldName(const WideString& Value) {
  FFieldName = Value;
  // Field lookup in the bound dataset arrives with data binding; without an
  // active dataset there is no field.
  FField = nullptr;
  if (FGrid->FUpdateCount == 0) FGrid->Invalidate();
  FGrid->FColumnUserDefined = true;
}

void TKelColumn::SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, Boolean And2,
                                 TFilterCondition Condition2, const WideString& Value2, Boolean IsNumber) {
  CustomFilter.Condition1 = Condition1;
  CustomFilter.Value1 = Value1;
  CustomFilter.And2 = And2;
  CustomFilter.Condition2 = Condition2;
  CustomFilter.Value2 = Value2;
  CustomFilter.IsNumber = IsNumber;
}

void TKelColumn::SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, Boolean IsNumber) {
  SetCustomFilter(Condition1, Value1, CustomFilter.And2, fcNone, CustomFilter.Value2, IsNumber);
}

void TKelColumn::SetTop10Filter(Boolean MaxTop, Integer Value, Boolean Item) {
  Top10Filter.MaxTop = MaxTop;
  Top10Filter.Value = Value;
  Top10Filter.Item = Item;
}

void TKelColumn::Assign(const TKelColumn* Source) {
  if (Source == nullptr || Source == this) return;
  const TKelColumn& s = *Source;
  FilterType = s.FilterType;
  FTitle->Assign(*s.FTitle);
  FAutoHeight = s.FAutoHeight;
  FWordWrap = s.FWordWrap;
  FVerticalText = s.FVerticalText;
  FThousandSeparators = s.FThousandSeparators;
  FDirectInput = s.FDirectInput;
  FReadOnly = s.FReadOnly;
  FFixCell = s.FFixCell;
  FTileGraphic = s.FTileGraphic;
  FStretch = s.FStretch;
  FStretchFine = s.FStretchFine;
  FTransparent = s.FTransparent;
  FPasswordChar = s.FPasswordChar;
  FIncrement = s.FIncrement;
  FImageIndex = s.FImageIndex;
  FDigits = s.FDigits;
  FComboItemHeight = s.FComboItemHeight;
  FBiasWidth = s.FBiasWidth;
  FMaxLength = s.FMaxLength;
  FMask = s.FMask;
  FHint = s.FHint;
  FAlignment = s.FAlignment;
  FGraphicHorAlignment = s.FGraphicHorAlignment;
  FBiasDirection = s.FBiasDirection;
  FBrushStyle = s.FBrushStyle;
  FCellType = s.FCellType;
  FTransparentColor = s.FTransparentColor;
  FBackColor = s.FBackColor;
  FCursor = s.FCursor;
  FBiasStyle = s.FBiasStyle;
  FValueType = s.FValueType;
  FGraphicVerAlignment = s.FGraphicVerAlignment;
  FVerAlignment = s.FVerAlignment;
  FGraphicLMargin = s.FGraphicLMargin;
  FGraphicRMargin = s.FGraphicRMargin;
  FTextBMargin = s.FTextBMargin;
  FTextTMargin = s.FTextTMargin;
  FGraphicTMargin = s.FGraphicTMargin;
  FGraphicBMargin = s.FGraphicBMargin;
  FTextLMargin = s.FTextLMargin;
  FTextRMargin = s.FTextRMargin;
  FBiasColor = s.FBiasColor;
  FTag = s.FTag;
  FFormulaType = s.FFormulaType;
  FTrimZero = s.FTrimZero;
  FFontAngle = s.FFontAngle;
  FShrinkToFit = s.FShrinkToFit;
  FPrintable = s.FPrintable;
  FPrintCurrencyLine = s.FPrintCurrencyLine;
  FVerticalTextSpace = s.FVerticalTextSpace;
  FShowCurrencyLine = s.FShowCurrencyLine;
  FDropDownCount = s.FDropDownCount;
  FCharCase = s.FCharCase;
  FBarCode_Modul = s.FBarCode_Modul;
  FBarCode_Ratio = s.FBarCode_Ratio;
  FBarCode_Typ = s.FBarCode_Typ;
  FBarCode_Checksum = s.FBarCode_Checksum;
  FBarCode_CheckSumMethod = s.FBarCode_CheckSumMethod;
  FBarCode_Angle = s.FBarCode_Angle;
  FBarCode_Color = s.FBarCode_Color;
  FBarCode_ColorBar = s.FBarCode_ColorBar;
  FBarCode_ShowText = s.FBarCode_ShowText;
  FAssigning = true;
  FItems->Assign(s.FItems.get());
  FGraphic->Assign(s.FGraphic.get());
  FAssigning = false;
  SetWidth(s.FWidth);
  SetVisible(s.FVisible);
  SetFieldName(s.FFieldName);

  ++FGrid->FUpdateCount;
  for (Integer row = 0; row < FGrid->FRows; ++row) {
    TCellInfo* cell = FGrid->FCellList->Get(row * FGrid->FCols + FIndex);
    if (cell == nullptr) continue;
    if (cell->PeekItems()) cell->GetItems()->Assign(FItems.get());
    if (cell->PeekGraphic()) cell->SetGraphic(FGraphic.get());
    TCellRec* r = cell->FData();
    if (r == nullptr) continue;
    r->SetFlag(cfReadOnly, s.FReadOnly);
    r->SetPacked(pf::Alignment, s.FAlignment);
    r->SetPacked(pf::VerAlignment, s.FVerAlignment);
    r->SetFlag(cfFixCell, s.FFixCell);
    r->FBackColor = s.FBackColor;
    r->SetFlag(cfWordWrap, s.FWordWrap);
    r->SetString(rsMask, s.FMask);
    r->SetFlag(cfAutoHeight, s.FAutoHeight);
    r->SetPacked(pf::CellType, s.FCellType);
    r->FBiasColor = s.FBiasColor;
    r->SetPacked(pf::ValueType, s.FValueType);
    r->SetByte(cbDigits, static_cast<uint8_t>(s.FDigits < 0 ? 0 : (s.FDigits > 255 ? 255 : s.FDigits)));
    r->SetFlag(cfThousandSeparators, s.FThousandSeparators);
    r->SetByte(cbPasswordChar, static_cast<uint8_t>(s.FPasswordChar));
    r->FMaxLength = static_cast<uint32_t>(s.FMaxLength);
    r->SetFlag(cfDirectInput, s.FDirectInput);
    r->SetFlag(cfTileGraphic, s.FTileGraphic);
    r->SetFlag(cfStretch, s.FStretch);
    r->SetFlag(cfStretchFine, s.FStretchFine);
    r->SetFlag(cfVerticalText, s.FVerticalText);
    r->SetPacked(pf::BiasDirection, s.FBiasDirection);
    r->SetByte(cbBiasWidth, static_cast<uint8_t>(s.FBiasWidth < 0 ? 0 : (s.FBiasWidth > 3 ? 3 : s.FBiasWidth)));
    r->SetPacked(pf::BiasStyle, s.FBiasStyle);
    r->FTransparentColor = s.FTransparentColor;
    r->SetFlag(cfTransparent, s.FTransparent);
    r->FComboItemHeight = static_cast<uint16_t>(s.FComboItemHeight);
    r->SetPacked(pf::GraphicHorAlignment, s.FGraphicHorAlignment);
    r->SetPacked(pf::GraphicVerAlignment, s.FGraphicVerAlignment);
    TCellRec::SetLow(r->tmData1, s.FTextLMargin);
    TCellRec::SetHigh(r->tmData1, s.FTextTMargin);
    TCellRec::SetLow(r->tmData2, s.FTextRMargin);
    TCellRec::SetHigh(r->tmData2, s.FTextBMargin);
    TCellRec::SetLow(r->gmData1, s.FGraphicLMargin);
    TCellRec::SetHigh(r->gmData1, s.FGraphicTMargin);
    TCellRec::SetLow(r->gmData2, s.FGraphicRMargin);
    TCellRec::SetHigh(r->gmData2, s.FGraphicBMargin);
    r->FImageIndex = s.FImageIndex;
    r->FCursor = s.FCursor;
    r->SetString(rsHint, s.FHint);
    r->FIncrement = s.FIncrement;
    r->SetPacked(pf::BrushStyle, s.FBrushStyle);
    r->SetPacked(pf::TrimZero, s.FTrimZero);
    r->FBarCode_Modul = s.FBarCode_Modul;
    r->FBarCode_Ratio = s.FBarCode_Ratio;
    r->FBarCode_Typ = s.FBarCode_Typ;
    r->FBarCode_Checksum = s.FBarCode_Checksum;
    r->FBarCode_CheckSumMethod = s.FBarCode_CheckSumMethod;
    r->FBarCode_Angle = s.FBarCode_Angle;
    r->FBarCode_Color = s.FBarCode_Color;
    r->FBarCode_ColorBar = s.FBarCode_ColorBar;
    r->FBarCode_ShowText = s.FBarCode_ShowText;
    r->SetFlag(cfCtl3D, false);
    cell->SetItems(*s.FItems);
  }
  --FGrid->FUpdateCount;
  FGrid->InvalidateRect(Rect(FGrid->GetMinColsW(FIndex - 1) + FGrid->FLeftMargin + FGrid->FLeftOff, 0,
                             FGrid->FGridWidth + FGrid->FLeftOff, FGrid->GetHeight()),
                        false);
}

}  // namespace kelbox
