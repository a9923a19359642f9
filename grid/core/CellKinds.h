// What each kind of cell does, in one table keyed by TCellType: whether it
// opens an in-place editor and which one, which button it shows in the
// cell, whether a click toggles it, and what its stored record carries
// besides the text. Adding a kind means adding one row here.
#pragma once

#include <cstdint>

#include "grid/cellmodel/CellTypes.h"
#include "grid/core/KelGridTypes.h"

namespace kelbox {

// The button a cell kind shows at its right edge.
enum class TCellButton : uint8_t {
  None,
  PickList,  // a drop-down arrow: opens the cell's list or calendar
  Ellipsis,  // "...": raises the grid's button-click event
  Spin,      // up and down arrows: step the value
};

// One kind's row of the table.
struct TCellKindTraits {
  bool OpensEditor;          // a click or a key opens an in-place editor on it
  bool Toggles;              // a click or the space bar changes it in place (check box, radio button)
  bool Link;                 // a hyperlink: blue text, the hand cursor, Ctrl+click edits it
  bool CarriesMoreThanText;  // its record brings items, a check state or rich text besides the text
  TEditControlType Editor;   // the editor it opens
  TCellButton Button;
};

namespace cellkinds {
// One row per kind, in the order of TCellType:
//                      OpensEditor Toggles Link CarriesMoreThanText Editor Button
inline constexpr TCellKindTraits kTable[CellTypeCount] = {
    /* ctEdit        */ {true, false, false, false, ectEdit, TCellButton::None},
    /* ctCombo       */ {true, false, false, true, ectEdit, TCellButton::PickList},
    /* ctButton      */ {true, false, false, false, ectEdit, TCellButton::Ellipsis},
    /* ctCheckBox    */ {false, true, false, true, ectEdit, TCellButton::None},
    /* ctDate        */ {true, false, false, false, ectEdit, TCellButton::PickList},
    /* ctRichEdit    */ {true, false, false, true, ectRichEdit, TCellButton::None},
    /* ctRadioButton */ {false, true, false, true, ectEdit, TCellButton::None},
    /* ctSpinEdit    */ {true, false, false, false, ectEdit, TCellButton::Spin},
    /* ctHyperLink   */ {false, false, true, false, ectEdit, TCellButton::None},
    /* ctMemo        */ {true, false, false, false, ectMemo, TCellButton::None},
};
// A number no kind has: does nothing of any kind's.
inline constexpr TCellKindTraits kUnknown = {false, false, false, false, ectEdit, TCellButton::None};
}  // namespace cellkinds

constexpr const TCellKindTraits& CellKind(TCellType Type) {
  return Type < CellTypeCount ? cellkinds::kTable[Type] : cellkinds::kUnknown;
}

// The edit style that matches an in-cell button (the spin button has none).
constexpr TEditStyle EditStyleOf(TCellButton Button) {
  switch (Button) {
    case TCellButton::PickList: return esPickList;
    case TCellButton::Ellipsis: return esEllipsis;
    default: return esSimple;
  }
}

}  // namespace kelbox
