// The column record: every setting of one column (title, cell defaults,
// width and visibility, filter, binding, grouping, naming, barcode) as one
// block with its byte count in front. Older records ("ACol") and shorter
// ones are read as far as they go; the block is read whole first, so the
// outer stream always ends up after it.
#include <string>

#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/FontBlock.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Extended.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

constexpr char ColumnTag[4] = {'_', 'C', 'o', 'l'};
constexpr char OldColumnTag[4] = {'A', 'C', 'o', 'l'};
constexpr int FilterTypeCount = 6;
constexpr int FilterConditionCount = 13;
constexpr int FormulaTypeCount = 6;
// Grid streams up to this version kept no physical column widths.
constexpr Integer LastPixelWidthVersion = 11;

void Put8(TStream* s, int v) { s->WriteValue<uint8_t>(static_cast<uint8_t>(v)); }
void Put32(TStream* s, int32_t v) { s->WriteValue<int32_t>(v); }
void PutDouble(TStream* s, double v) { s->WriteValue<double>(v); }

}  // namespace

void TKelColumn::SaveToStream(TStream* Stream) {
  TMemoryStream b;
  b.WriteBuffer(ColumnTag, 4);
  Put8(&b, FTitle->GetAlignment());
  SaveTextToStream(&b, FTitle->GetCaption());
  Put32(&b, FTitle->GetColor());
  SaveFontToStream(FTitle->GetFont(), &b);
  Put8(&b, FReadOnly);
  Put8(&b, FAlignment);
  Put8(&b, FVerAlignment);
  Put32(&b, FBackColor);
  Put8(&b, FFixCell);
  Put8(&b, FWordWrap);
  SaveTextToStream(&b, FMask);
  Put8(&b, FAutoHeight);
  Put8(&b, FCellType);
  SaveTextToStream(&b, FItems->GetText());
  WritePictureBlock(&b, FGraphic.get());
  Put32(&b, FBiasColor);
  Put8(&b, FValueType);
  Put32(&b, FDigits);
  Put8(&b, FThousandSeparators);
  Put8(&b, static_cast<uint8_t>(FPasswordChar));
  Put32(&b, FMaxLength);
  Put8(&b, FDirectInput);
  Put8(&b, FTileGraphic);
  Put8(&b, FStretch);
  Put8(&b, FStretchFine);
  Put8(&b, FVerticalText);
  Put8(&b, FBiasDirection);
  Put32(&b, FBiasWidth);
  Put8(&b, FBiasStyle);
  Put32(&b, FTransparentColor);
  Put8(&b, FTransparent);
  Put32(&b, FComboItemHeight);
  Put8(&b, FGraphicHorAlignment);
  Put8(&b, FGraphicVerAlignment);
  for (Word m : {FTextLMargin, FTextTMargin, FTextRMargin, FTextBMargin, FGraphicLMargin, FGraphicTMargin,
                 FGraphicRMargin, FGraphicBMargin})
    Put32(&b, m);
  Put32(&b, FImageIndex);
  // The cursor fills the low half of a 4-byte field.
  Put32(&b, static_cast<uint16_t>(FCursor));
  SaveTextToStream(&b, FHint);
  WriteExtended(&b, FIncrement);
  Put8(&b, FBrushStyle);
  Put32(&b, FWidth);
  Put8(&b, FVisible);
  Put32(&b, TotalWidth);
  Put32(&b, CloneWidth);
  Put32(&b, FilterType);
  Put32(&b, CustomFilter.Condition1);
  SaveTextToStream(&b, CustomFilter.Value1);
  Put8(&b, CustomFilter.And2);
  Put32(&b, CustomFilter.Condition2);
  SaveTextToStream(&b, CustomFilter.Value2);
  Put8(&b, CustomFilter.IsNumber);
  Put8(&b, Top10Filter.MaxTop);
  Put32(&b, Top10Filter.Value);
  Put8(&b, Top10Filter.Item);
  SaveTextToStream(&b, FFieldName);
  Put8(&b, FColGrouped);
  Put8(&b, FGroupedASC);
  SaveTextToStream(&b, FTag);
  Put8(&b, FFormulaType);
  SaveTextToStream(&b, FValueChecked);
  SaveTextToStream(&b, FValueUnChecked);
  Put8(&b, FTrimZero);
  SaveTextToStream(&b, FName);
  Put32(&b, FFontAngle);
  Put8(&b, FShrinkToFit);
  Put8(&b, FPrintable);
  Put8(&b, FPrintCurrencyLine);
  Put32(&b, FVerticalTextSpace);
  PutDouble(&b, FPhyWidth);
  Put8(&b, FShowCurrencyLine);
  Put32(&b, FDropDownCount);
  Put8(&b, FCharCase);
  Put32(&b, FBarCode_Modul);
  PutDouble(&b, FBarCode_Ratio);
  Put32(&b, FBarCode_Typ);
  Put8(&b, FBarCode_Checksum);
  Put32(&b, FBarCode_CheckSumMethod);
  PutDouble(&b, FBarCode_Angle);
  Put32(&b, FBarCode_Color);
  Put32(&b, FBarCode_ColorBar);
  Put8(&b, FBarCode_ShowText);

  Put32(Stream, static_cast<int32_t>(b.GetSize()));
  Stream->WriteBuffer(b.Memory(), b.GetSize());
}

void TKelColumn::LoadFromStream(TStream* Stream) {
  TRecordReader outer(Stream, "Column record");
  if (outer.Remaining() >= 4) {
    int32_t n = 0;
    Stream->ReadBuffer(&n, 4);
    Stream->Seek(-4, soCurrent);
    if (n < 0) outer.Fail("the record length", "a negative length");
  }
  std::unique_ptr<TMemoryStream> body = outer.NeedBlock("the record length");
  if (!body) return;
  const Integer version = GridStreamVersion;

  // Walks the body; stores only with Apply. It runs once without storing,
  // so a damaged record raises before the column changes.
  auto walk = [&](bool Apply) {
    body->SetPosition(0);
    TRecordReader in(body.get(), "Column record");
    if (in.Remaining() < 4) return;
    char tag[4];
    body->ReadBuffer(tag, 4);
    const bool old = std::equal(tag, tag + 4, OldColumnTag);
    if (!old && !std::equal(tag, tag + 4, ColumnTag)) return;
    auto flag = [&](const char* f) { return in.Need<uint8_t>(f) != 0; };

    const uint8_t titleAlign = in.NeedEnum("Title.Alignment", AlignmentCount);
    const String caption = in.NeedText("Title.Caption", version);
    const TColor titleColor = in.Need<int32_t>("Title.Color");
    TFont font;
    font.Assign(*FTitle->GetFont());
    if (in.Remaining() < 4) in.Fail("Title.Font", "the record is cut short");
    LoadFontFromStream(&font, body.get());
    if (font.GetName() == u"MS Sans Serif") font.SetName(u"Arial");
    if (Apply) {
      FTitle->SetAlignment(static_cast<TAlignment>(titleAlign));
      FTitle->SetCaption(caption);
      FTitle->SetColor(titleColor);
      FTitle->SetFont(font);
    }

    const bool readOnly = flag("ReadOnly");
    const uint8_t alignment = in.NeedEnum("Alignment", AlignmentCount);
    const uint8_t verAlignment = in.NeedEnum("VerAlignment", VerAlignmentCount);
    const TColor backColor = in.Need<int32_t>("BackColor");
    const bool fixCell = flag("FixCell");
    const bool wordWrap = flag("WordWrap");
    const String mask = in.NeedText("Mask", version);
    const bool autoHeight = flag("AutoHeight");
    const uint8_t cellType = in.NeedEnum("CellType", CellTypeCount);
    const String items = in.NeedText("Items", version);
    std::unique_ptr<TMemoryStream> picture = in.NeedBlock("Graphic");
    const TColor biasColor = in.Need<int32_t>("BiasColor");
    const uint8_t valueType = in.NeedEnum("ValueType", ValueTypeCount);
    const Integer digits = in.Need<int32_t>("Digits");
    const bool thousand = flag("ThousandSeparators");
    const uint8_t password = in.Need<uint8_t>("PasswordChar");
    const Integer maxLength = in.Need<int32_t>("MaxLength");
    const bool directInput = flag("DirectInput");
    const bool tile = flag("TileGraphic");
    const bool stretch = flag("Stretch");
    const bool stretchFine = flag("StretchFine");
    const bool verticalText = flag("VerticalText");
    const uint8_t biasDirection = in.NeedEnum("BiasDirection", BiasDirectionCount);
    const Integer biasWidth = in.Need<int32_t>("BiasWidth");
    const uint8_t biasStyle = in.NeedEnum("BiasStyle", PenStyleCount);
    const TColor transparentColor = in.Need<int32_t>("TransparentColor");
    const bool transparent = flag("Transparent");
    const Integer comboItemHeight = in.Need<int32_t>("ComboItemHeight");
    const uint8_t graphicHor = in.NeedEnum("GraphicHorAlignment", AlignmentCount);
    const uint8_t graphicVer = in.NeedEnum("GraphicVerAlignment", VerAlignmentCount);
    Word margins[8];
    for (Word& m : margins) m = static_cast<Word>(in.Need<int32_t>("a margin") & 0xFFFF);
    const Integer imageIndex = in.Need<int32_t>("ImageIndex");
    const TCursor cursor = static_cast<TCursor>(in.Need<int32_t>("Cursor") & 0xFFFF);
    const String hint = in.NeedText("Hint", version);
    const double increment = in.NeedExtended("Increment");
    const uint8_t brushStyle = in.NeedEnum("BrushStyle", BrushStyleCount);
    const Integer width = in.Need<int32_t>("Width");
    const bool visible = flag("Visible");
    const Integer totalWidth = in.Need<int32_t>("TotalWidth");
    const Integer cloneWidth = in.Need<int32_t>("CloneWidth");
    if (!StoredPixelSizeOk(width) || !StoredPixelSizeOk(cloneWidth)) in.Fail("Width", "a width out of range");
    if (Apply) {
      FReadOnly = readOnly;
      FAlignment = static_cast<TAlignment>(alignment);
      FVerAlignment = static_cast<TVerAlignment>(verAlignment);
      FBackColor = backColor;
      FFixCell = fixCell;
      FWordWrap = wordWrap;
      FMask = mask;
      FAutoHeight = autoHeight;
      FCellType = static_cast<TCellType>(cellType);
      // Stored straight: the cells' own item lists are left alone.
      FAssigning = true;
      FItems->SetText(items);
      FAssigning = false;
      FBiasColor = biasColor;
      FValueType = static_cast<TValueType>(valueType);
      FDigits = digits;
      FThousandSeparators = thousand;
      FPasswordChar = static_cast<AnsiChar>(password);
      FMaxLength = maxLength;
      FDirectInput = directInput;
      FTileGraphic = tile;
      FStretch = stretch;
      FStretchFine = stretchFine;
      FVerticalText = verticalText;
      FBiasDirection = static_cast<TBiasDirection>(biasDirection);
      FBiasWidth = biasWidth;
      FBiasStyle = static_cast<TPenStyle>(biasStyle);
      FTransparentColor = transparentColor;
      FTransparent = transparent;
      FComboItemHeight = comboItemHeight;
      FGraphicHorAlignment = static_cast<TAlignment>(graphicHor);
      FGraphicVerAlignment = static_cast<TVerAlignment>(graphicVer);
      FTextLMargin = margins[0];
      FTextTMargin = margins[1];
      FTextRMargin = margins[2];
      FTextBMargin = margins[3];
      FGraphicLMargin = margins[4];
      FGraphicTMargin = margins[5];
      FGraphicRMargin = margins[6];
      FGraphicBMargin = margins[7];
      FImageIndex = imageIndex;
      FCursor = cursor;
      FHint = hint;
      FIncrement = increment;
      FBrushStyle = static_cast<TBrushStyle>(brushStyle);
      FWidth = width;
      FVisible = visible;
      TotalWidth = totalWidth;
      CloneWidth = cloneWidth;
      // The picture's change handler passes it on to the cells.
      if (picture)
        LoadPictureBytes(FGraphic.get(), picture.get());
      else
        FGraphic->Assign(nullptr);
    }

    // Older records end anywhere from here on.
    const std::optional<uint8_t> filterType = in.TryEnum("FilterType", FilterTypeCount, 4);
    if (!filterType) return;
    if (Apply) FilterType = static_cast<TFilterType>(*filterType);
    auto condition1 = in.TryEnum("CustomFilter.Condition1", FilterConditionCount, 4);
    auto value1 = in.TryText("CustomFilter.Value1", version);
    auto and2 = in.Try<uint8_t>();
    auto condition2 = in.TryEnum("CustomFilter.Condition2", FilterConditionCount, 4);
    auto value2 = in.TryText("CustomFilter.Value2", version);
    auto isNumber = in.Try<uint8_t>();
    auto maxTop = in.Try<uint8_t>();
    auto topValue = in.Try<int32_t>();
    auto topItem = in.Try<uint8_t>();
    if (Apply) {
      if (condition1) CustomFilter.Condition1 = static_cast<TFilterCondition>(*condition1);
      if (value1) CustomFilter.Value1 = *value1;
      if (and2) CustomFilter.And2 = *and2 != 0;
      if (condition2) CustomFilter.Condition2 = static_cast<TFilterCondition>(*condition2);
      if (value2) CustomFilter.Value2 = *value2;
      if (isNumber) CustomFilter.IsNumber = *isNumber != 0;
      if (maxTop) Top10Filter.MaxTop = *maxTop != 0;
      if (topValue) Top10Filter.Value = *topValue;
      if (topItem) Top10Filter.Item = *topItem != 0;
    }

    const std::optional<String> fieldName = in.TryText("FieldName", version);
    if (!fieldName) return;
    if (Apply) SetFieldName(*fieldName);

    if (const std::optional<uint8_t> grouped = in.Try<uint8_t>()) {
      auto groupedAsc = in.Try<uint8_t>();
      std::optional<String> tagText;
      if (old) {
        if (auto n = in.Try<int32_t>()) tagText = IntToStr(*n);
      } else {
        tagText = in.TryText("Tag", version);
      }
      if (Apply) {
        FColGrouped = *grouped != 0;
        if (groupedAsc) FGroupedASC = *groupedAsc != 0;
        if (tagText) FTag = *tagText;
      }
    }
    auto formulaType = in.TryEnum("FormulaType", FormulaTypeCount);
    if (Apply && formulaType) FFormulaType = static_cast<TFormulaType>(*formulaType);
    if (auto checked = in.TryText("ValueChecked", version)) {
      auto unchecked = in.TryText("ValueUnChecked", version);
      if (Apply) {
        FValueChecked = *checked;
        if (unchecked) FValueUnChecked = *unchecked;
      }
    }
    auto trimZero = in.Try<uint8_t>();
    if (Apply && trimZero) FTrimZero = *trimZero != 0;
    auto name = in.TryText("Name", version);
    if (Apply && name) SetName(*name);

    auto fontAngle = in.Try<int32_t>();
    auto shrink = in.Try<uint8_t>();
    auto printable = in.Try<uint8_t>();
    auto printCurrency = in.Try<uint8_t>();
    auto verticalSpace = in.Try<int32_t>();
    auto phyWidth = in.Try<double>();
    if (Apply) {
      if (fontAngle) FFontAngle = *fontAngle;
      if (shrink) FShrinkToFit = *shrink != 0;
      if (printable) FPrintable = *printable != 0;
      if (printCurrency) FPrintCurrencyLine = *printCurrency != 0;
      if (verticalSpace) FVerticalTextSpace = *verticalSpace;
      // A record without a physical width keeps the pixel width it gave.
      const bool phyOk = phyWidth && StoredPhysicalSizeOk(*phyWidth);
      if (phyOk) FPhyWidth = *phyWidth;
      if (!FGrid->Assigning) {
        if (phyOk) SetPhyWidth(FPhyWidth);
      } else if (version <= LastPixelWidthVersion) {
        FPhyWidth = FWidth;
      }
    }
    auto showCurrency = in.Try<uint8_t>();
    auto dropDown = in.Try<int32_t>();
    auto charCase = in.TryEnum("CharCase", CharCaseCount);
    if (Apply) {
      if (showCurrency) FShowCurrencyLine = *showCurrency != 0;
      if (dropDown) FDropDownCount = *dropDown;
      if (charCase) FCharCase = static_cast<TEditCharCase>(*charCase);
    }

    const std::optional<int32_t> modul = in.Try<int32_t>();
    if (!modul) return;
    auto ratio = in.Try<double>();
    auto typ = in.TryEnum("BarCode_Typ", BarcodeTypeCount, 4);
    auto checksum = in.Try<uint8_t>();
    auto method = in.TryEnum("BarCode_CheckSumMethod", CheckSumMethodCount, 4);
    auto angle = in.Try<double>();
    auto color = in.Try<int32_t>();
    auto colorBar = in.Try<int32_t>();
    auto showText = in.Try<uint8_t>();
    if (Apply) {
      FBarCode_Modul = *modul;
      if (ratio) FBarCode_Ratio = *ratio;
      if (typ) FBarCode_Typ = static_cast<TKelBarcodeType>(*typ);
      if (checksum) FBarCode_Checksum = *checksum != 0;
      if (method) FBarCode_CheckSumMethod = static_cast<TKelCheckSumMethod>(*method);
      if (angle) FBarCode_Angle = *angle;
      if (color) FBarCode_Color = *color;
      if (colorBar) FBarCode_ColorBar = *colorBar;
      if (showText) FBarCode_ShowText = *showText != 0;
    }
  };
  walk(false);
  const TCustomKelGrid::TStructureOp op(*FGrid);
  walk(true);
  // The record brings the width and the running total the column had where
  // it was written; the totals from here on are the sums of this grid's
  // widths again.
  if (FGrid->FColumns->IndexOf(this) == FIndex) FGrid->CalTotalWH(2, FIndex);
}

}  // namespace kelbox
