// Enumerations and event types of the grid control.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/Types.h"

namespace kelbox {

class TCellData;

enum TGridType : uint8_t { gtExcel, gtInvoice, gtGrid };

enum TKelGridOption : uint8_t {
  kgoShadow, kgoAlwaysShowEditor, kgoRowSizing, kgoColSizing, kgoHiddenSizing, kgoMultiSelect,
  kgoShowColIndex, kgoShowExcelTitle, kgoEditing, kgoRowMoving, kgoColMoving, kgoSorting,
  kgoShowFilter, kgoRowSelect, kgoCanCopy, kgoCanPaste, kgoCanSelectAll, kgoCanInsert,
  kgoCanAppend, kgoCanDelete, kgoConfirmDelete, kgoCanCut, kgoAutoCalFormula, kgoAutoSelectRow,
  kgoAutoSelectCol, kgoSelAllOnEdit, kgoShowHintSymbol, kgoQuickShowHint, kgoShowSizeInfo,
  kgoAutoNextRowCol, kgoAutoMerge, kgoAlwaysShowButton
};

// Bit n = option n.
class TKelGridOptions {
 public:
  constexpr TKelGridOptions() = default;
  static constexpr TKelGridOptions FromBits(uint32_t Bits) { TKelGridOptions o; o.FBits = Bits; return o; }
  constexpr bool Contains(TKelGridOption O) const { return (FBits >> O) & 1u; }
  constexpr void Include(TKelGridOption O) { FBits |= 1u << O; }
  constexpr void Exclude(TKelGridOption O) { FBits &= ~(1u << O); }
  constexpr uint32_t Bits() const { return FBits; }
  friend constexpr bool operator==(TKelGridOptions, TKelGridOptions) = default;

 private:
  uint32_t FBits = 0;
};

enum TEditControlType : uint8_t { ectEdit, ectRichEdit, ectMemo };
enum TMoveDirectory : uint8_t { mdNone, mdLeft, mdTop, mdRight, mdBottom };
// The mouse state of the grid.
enum TGridState : uint8_t { gsNormal, gsRowSizing, gsColSizing, gsSelecting, gsSelection };

// STAND-IN until the control layer declares them (same ordinals).
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle : uint8_t { bsNone, bsSingle };
enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };

using TGridEvent = std::function<void(TObject* Sender, Integer Row, Integer Col)>;
using TColumnEvent = std::function<void(TObject* Sender, Integer Col)>;
using TGetReadOnlyEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, Boolean& ReadOnly)>;
using TTextEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, WideString& Text)>;
using TGetCellDataEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, TCellData* CellData)>;

}  // namespace kelbox
