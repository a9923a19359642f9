// The kinds of row and what each kind does, in one table. A row's kind is
// the number in TRowInfo::RowType, which the grid file stores as it is:
// the enumeration's values are those numbers and must not change. Adding
// a kind means adding its number here and one row to the table.
#pragma once

#include <cstdint>

#include "grid/core/RowInfo.h"

namespace kelbox {

enum class TRowKind : int32_t {
  Record = 0,       // a row of the user's data
  GroupHeader = 1,  // opens a group: the group's key at its level column
  GroupFooter = 2,  // closes a group: the group's totals after its level column
  GrandTotal = 3,   // the totals of the whole grouped block, under it
};

// The columns of a grouped row that something applies to, counted from the
// row's level column (TRowInfo::GroupedCol - 1).
enum class TLevelSpan : uint8_t {
  None,           // no column
  FromLevel,      // the level column and those after it
  AfterLevel,     // the columns after the level column
  AfterOrClosed,  // those after it, and the level column itself while the group is closed
  All,            // every column
};

constexpr bool LevelSpanCovers(TLevelSpan Span, int32_t Col, int32_t LevelCol, bool Closed = false) {
  switch (Span) {
    case TLevelSpan::None: return false;
    case TLevelSpan::FromLevel: return Col >= LevelCol;
    case TLevelSpan::AfterLevel: return Col > LevelCol;
    case TLevelSpan::AfterOrClosed: return Col > LevelCol || (Col == LevelCol && Closed);
    case TLevelSpan::All: return true;
  }
  return true;
}

struct TRowKindTraits {
  bool Data;                   // the user's data: formulas count it, filters judge it, the cell-colour event paints
                               // it, and the file leaves it out while it has the default size
  bool MadeByGrouping;         // grouping makes it and ungrouping removes it; nobody edits it
  bool HasLevel;               // GroupedCol gives its group level (1-based)
  bool Expandable;             // opens and closes its group (State's bit 0 says open), and keeps its State
  bool BlankInGroupedColumns;  // shows no text in a grouped column inside the grouped block
  TLevelSpan Text;             // the cells that show text at all
  TLevelSpan TopLine;          // in a grouped column: the cells with a grid line above
  TLevelSpan BottomLine;       // in a grouped column: the cells with a grid line below
};

namespace rowkinds {
// One row per kind, in the order of the numbers:
//   Data MadeByGrouping HasLevel Expandable BlankInGroupedColumns Text TopLine BottomLine
inline constexpr TRowKindTraits kTable[] = {
    /* Record      */ {true, false, false, false, true, TLevelSpan::All, TLevelSpan::None, TLevelSpan::None},
    /* GroupHeader */
    {false, true, true, true, false, TLevelSpan::All, TLevelSpan::FromLevel, TLevelSpan::AfterOrClosed},
    /* GroupFooter */
    {false, true, true, false, false, TLevelSpan::AfterLevel, TLevelSpan::AfterLevel, TLevelSpan::FromLevel},
    /* GrandTotal  */ {false, true, false, false, false, TLevelSpan::All, TLevelSpan::All, TLevelSpan::All},
};
// A number no kind has (a damaged file's): nothing of the grouping's, and
// not the user's data either.
inline constexpr TRowKindTraits kUnknown = {false, false,           false,           false,
                                            false, TLevelSpan::All, TLevelSpan::All, TLevelSpan::All};
}  // namespace rowkinds

constexpr TRowKind RowKindOf(const TRowInfo& Row) { return static_cast<TRowKind>(Row.RowType); }
constexpr void SetRowKind(TRowInfo& Row, TRowKind Kind) { Row.RowType = static_cast<int32_t>(Kind); }

constexpr const TRowKindTraits& RowKindTraits(int32_t Stored) {
  constexpr int32_t count = static_cast<int32_t>(sizeof(rowkinds::kTable) / sizeof(rowkinds::kTable[0]));
  return Stored >= 0 && Stored < count ? rowkinds::kTable[Stored] : rowkinds::kUnknown;
}
constexpr const TRowKindTraits& RowKindTraits(const TRowInfo& Row) { return RowKindTraits(Row.RowType); }
constexpr const TRowKindTraits& RowKindTraits(TRowKind Kind) { return RowKindTraits(static_cast<int32_t>(Kind)); }

}  // namespace kelbox
