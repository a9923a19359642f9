// Enumerations and event types of the grid control.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>

#include "grid/cellmodel/CellTypes.h"
#include "platform/controls/ControlTypes.h"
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
class KELBOX_API TKelGridOptions {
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

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };

using TGridEvent = std::function<void(TObject* Sender, Integer Row, Integer Col)>;
using TColumnEvent = std::function<void(TObject* Sender, Integer Col)>;
using TGetReadOnlyEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, Boolean& ReadOnly)>;
using TTextEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, WideString& Text)>;
using TGetCellDataEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, TCellData* CellData)>;
// Clicks on a column or row title: the column (row) only.
using TColumnTitleEvent = std::function<void(TObject* Sender, Integer Col)>;
using TRowTitleEvent = std::function<void(TObject* Sender, Integer Row)>;

// ===== cell painting events and the in-cell button look
class TCanvas;
class TBitmap;
// The host may change the background colour of a cell of an ordinary row.
using TDrawCellColorEvent = std::function<void(TObject* Sender, Integer Row, Integer Col, TColor& BKColor)>;
// Pagination asks it for every row but the first: ToBreak (false on entry)
// set to true starts a new page at that row.
using TGetPageBreakEvent = std::function<void(TObject* Sender, Integer Row, Boolean& ToBreak)>;
// Owner drawing of a cell: the canvas is clipped to R; Handled True keeps
// the grid from drawing the cell's own content.
using TDrawCellEvent =
    std::function<void(TObject* Sender, Integer Row, Integer Col, TCanvas* Canvas, const TRect& R, Boolean& Handled)>;
using TGetAlignmentEvent =
    std::function<void(TObject* Sender, Integer Row, Integer Col, TAlignment& HorzAlign, TVerAlignment& VertAlign)>;
// The look of an in-cell button: none, an ellipsis button, a drop-down button.
enum TEditStyle : uint8_t { esSimple, esEllipsis, esPickList };
// ===== end of cell painting events

}  // namespace kelbox
