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

// The mark a kind paints in place of (or beside) its text.
enum class TCellMark : uint8_t {
  None,
  CheckBox,  // a check box: a click or the space bar flips it, even where buttons always show
  Radio,     // one radio button per item, the item index marked; the arrows move the mark
};

// What a kind's item index stands for.
enum class TCellChoice : uint8_t {
  None,   // it has no item index
  Text,   // the picked item becomes the cell's text (and the text picks the item)
  Index,  // the index itself is the value (an integer field takes it)
};

// One kind's row of the table.
struct TCellKindTraits {
  bool OpensEditor;          // a click or a key opens an in-place editor on it
  bool Toggles;              // a click or the space bar changes it in place (check box, radio button)
  bool Link;                 // a hyperlink: blue text, the hand cursor, Ctrl+click edits it
  bool CarriesMoreThanText;  // its record brings items, a check state or rich text besides the text
  bool RichText;             // its content is rich text: painted, measured and edited as such, never a formula,
                             // and the plain-text paths (sorting, copying as text, grouping) take its plain form
  bool DateText;             // its text is a date: its pick-list button drops a calendar, export writes a date
  TEditControlType Editor;   // the editor it opens
  TCellButton Button;
  TCellMark Mark;
  TCellChoice Choice;
};

namespace cellkinds {
using B = TCellButton;
using M = TCellMark;
using C = TCellChoice;
// One row per kind, in the order of TCellType:
//   OpensEditor Toggles Link CarriesMoreThanText RichText DateText Editor Button Mark Choice
inline constexpr TCellKindTraits kTable[CellTypeCount] = {
    /* ctEdit        */ {true, false, false, false, false, false, ectEdit, B::None, M::None, C::None},
    /* ctCombo       */ {true, false, false, true, false, false, ectEdit, B::PickList, M::None, C::Text},
    /* ctButton      */ {true, false, false, false, false, false, ectEdit, B::Ellipsis, M::None, C::None},
    /* ctCheckBox    */ {false, true, false, true, false, false, ectEdit, B::None, M::CheckBox, C::None},
    /* ctDate        */ {true, false, false, false, false, true, ectEdit, B::PickList, M::None, C::None},
    /* ctRichEdit    */ {true, false, false, true, true, false, ectRichEdit, B::None, M::None, C::None},
    /* ctRadioButton */ {false, true, false, true, false, false, ectEdit, B::None, M::Radio, C::Index},
    /* ctSpinEdit    */ {true, false, false, false, false, false, ectEdit, B::Spin, M::None, C::None},
    /* ctHyperLink   */ {false, false, true, false, false, false, ectEdit, B::None, M::None, C::None},
    /* ctMemo        */ {true, false, false, false, false, false, ectMemo, B::None, M::None, C::None},
};
// A number no kind has: does nothing of any kind's.
inline constexpr TCellKindTraits kUnknown = {false, false,   false,   false,   false,
                                             false, ectEdit, B::None, M::None, C::None};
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
