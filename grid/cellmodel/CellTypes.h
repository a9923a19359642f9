// Enumerations and small records of the cell model: cell and value types,
// alignments, units, barcode and filter settings, cell positions.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "content/BarcodeTypes.h"
#include "grid/cellmodel/PlatformEnums.h"
#include "platform/rtl/Types.h"

namespace kelbox {

enum TCellType : uint8_t {
  ctEdit, ctCombo, ctButton, ctCheckBox, ctDate, ctRichEdit, ctRadioButton, ctSpinEdit, ctHyperLink, ctMemo
};
constexpr int CellTypeCount = 10;

enum TValueType : uint8_t {
  vtString, vtWord, vtInteger, vtFloat, vtNegInt, vtPosFloat, vtNegFloat, vtCurrency, vtPercent,
  vtChineseCurrency, vtChineseLongCurr, vtChineseShortCurr, vtChineseDate, vtBarCode
};
constexpr int ValueTypeCount = 14;
// The value types whose text is a number (money included).
constexpr bool IsNumberValueType(TValueType V) { return V >= vtWord && V <= vtPercent; }

enum TVerAlignment : uint8_t { vtaTop, vtaBottom, vtaCenter };
enum TBiasDirection : uint8_t { bdDown, bdUp };
enum TUnitType : uint8_t { utPixel, utMillimeter, utInch };


// Footer formula of a column in a grouped grid.
enum TFormulaType : uint8_t { ftNone, ftSum, ftCount, ftMin, ftMax, ftAvg };

enum TFilterType : uint8_t { ftAll, ftTop10, ftCustom, ftBlanks, ftNonBlanks, ftByText };
enum TFilterCondition : uint8_t {
  fcNone, fcEquals, fcDoesNotEqual, fcIsGreaterThan, fcIsGreaterThanOrEqual, fcIsLessThan,
  fcIsLessThanOrEqual, fcBeginsWith, fcDoesNotBeginWith, fcEndsWith, fcDoesNotEndWith, fcContains,
  fcDoesNotContain
};

struct KELBOX_API TTop10Filter {
  Boolean MaxTop = false;
  Integer Value = 0;
  Boolean Item = false;
};

struct KELBOX_API TCustomFilter {
  TFilterCondition Condition1 = fcNone;
  WideString Value1;
  Boolean And2 = false;
  TFilterCondition Condition2 = fcNone;
  WideString Value2;
  Boolean IsNumber = false;
};

struct KELBOX_API TRowCol {
  Integer Row = 0;
  Integer Col = 0;
  friend constexpr bool operator==(const TRowCol&, const TRowCol&) = default;
};

struct KELBOX_API TCellArea {
  Integer Row1 = 0;
  Integer Col1 = 0;
  Integer Row2 = 0;
  Integer Col2 = 0;
  friend constexpr bool operator==(const TCellArea&, const TCellArea&) = default;
};

}  // namespace kelbox
