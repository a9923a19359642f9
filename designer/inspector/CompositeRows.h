// Composite rows of the designer's property pages: a row such as "Frame"
// stands for a group of related properties and opens into one sub-row per
// member, directly beneath it, and closes again. The groups of each page
// are tables here; the page's owner supplies the values to show (it knows
// the grid, cell, column or print settings the page edits) and the editor
// handlers of font rows.
//
// Sub-row keys: on the cell, column and grid pages four blanks and the
// member ("    TopFrame"), found by its bare name since keys are trimmed;
// on the report page the band, an underscore and the member
// ("Footer_RightText"), shown as four blanks and the member. Font rows are
// "    Font" (or "    DetailFont") in every band, told apart by their
// editor handler.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <optional>
#include <vector>

#include "designer/inspector/Inspector.h"

namespace kelbox {

enum TInspectorPage : uint8_t { ipCell, ipColumn, ipGrid, ipReport };

struct KELBOX_API TCompositeSubRow {
  String Name;         // the key
  String DisplayText;  // the name column's text; empty: the key
  TDataType DataType = dtString;
  TStringList* Choices = nullptr;                    // the choice list of an enumeration row (not owned)
  TEnumValues Values;                                // the choices' values, or empty
  Variant Initial;                                   // shown when the page has no value for it
  Variant Default;                                   // a value that differs from it is drawn bold
  String EditorName;                                 // the editor handler of a font row, else empty
  String Source;                                     // the name the page's value comes under; empty: none
  std::optional<std::pair<int64_t, int64_t>> Range;  // whole numbers a member can hold
};

struct KELBOX_API TCompositeGroup {
  String Key;                          // lower case, as a trimmed row key compares
  std::vector<TCompositeSubRow> Rows;  // in the order they stand beneath the row
};

// The composite groups of a page, in the page's order.
KELBOX_API const std::vector<TCompositeGroup>& CompositeGroups(TInspectorPage Page);
// The group a composite row's key names (trimmed, case ignored), nullptr
// when the key is not a composite row of the page.
KELBOX_API const TCompositeGroup* FindCompositeGroup(TInspectorPage Page, const String& Caption);

// What the page's owner gives a toggle.
struct KELBOX_API TCompositeSource {
  // The value of a member by its source name. Unset when the page has no
  // object to read (no current cell or column): the sub-rows show their
  // initial values. An empty answer leaves that sub-row's initial value.
  std::function<std::optional<Variant>(const String& Source)> Value;
  // The handler behind a font row's editor button, by its name.
  std::function<TNotifyEvent(const String& EditorName)> Editor;
  // A member's initial value (and default) where it depends on the page's
  // object, such as physical margins in the grid's unit.
  std::function<std::optional<Variant>(const String& Source)> Initial;
};

// The handler of a page's OnClickSetsPropEvent: opens the group of the
// composite row at Index (CurrState ssClose) or closes it (ssOpen), inside
// one BeginUpdate/EndUpdate, and sets CurrState to the new state. A key
// that is not a composite row of the page changes nothing and answers
// false; CurrState then keeps its value, as it does when a step raises.
KELBOX_API bool ToggleCompositeRow(TInspector* Inspector, TInspectorPage Page, Integer Index, const String& Caption,
                                   TSetsState& CurrState, const TCompositeSource& Source);

// The designer's choice lists that composite and other rows refer to.
// They live as long as the program.
KELBOX_API TStringList* LineStyleList();  // psSolid (0) .. psInsideFrame (6)
KELBOX_API TStringList* AlignList();      // taLeftJustify (0), taRightJustify (1), taCenter (2)

}  // namespace kelbox
