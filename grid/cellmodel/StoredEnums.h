// Which values of an enumeration the grid file stores. Its readers refuse
// any other as damage, so a setter given one (a number cast to the type)
// keeps what it had rather than leave the grid holding what a save would
// write into a file that cannot be opened again.
#pragma once

#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/CellTypes.h"
#include "grid/core/KelGridTypes.h"
#include "platform/controls/ControlTypes.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Pen.h"

namespace kelbox {

// The counts of the enumerations the grid block stores.
inline constexpr int GridTypeCount = 3;
inline constexpr int BorderStyleCount = 6;
inline constexpr int MoveDirectoryCount = 5;
inline constexpr int UnitTypeCount = 3;
inline constexpr int FormulaTypeCount = 6;

// Values of other types are all stored.
template <class T>
constexpr bool StoredValueOk(const T&) {
  return true;
}
constexpr bool StoredValueOk(TAlignment V) { return V < AlignmentCount; }
constexpr bool StoredValueOk(TVerAlignment V) { return V < VerAlignmentCount; }
constexpr bool StoredValueOk(TPenStyle V) { return V < PenStyleCount; }
constexpr bool StoredValueOk(TBrushStyle V) { return V < BrushStyleCount; }
constexpr bool StoredValueOk(TBiasDirection V) { return V < BiasDirectionCount; }
constexpr bool StoredValueOk(TEditCharCase V) { return V < CharCaseCount; }
constexpr bool StoredValueOk(TCellType V) { return V < CellTypeCount; }
constexpr bool StoredValueOk(TValueType V) { return V < ValueTypeCount; }
constexpr bool StoredValueOk(TFormulaType V) { return V < FormulaTypeCount; }
constexpr bool StoredValueOk(TGridType V) { return V < GridTypeCount; }
constexpr bool StoredValueOk(TBorderStyle V) { return static_cast<int>(V) < BorderStyleCount; }
constexpr bool StoredValueOk(TMoveDirectory V) { return V < MoveDirectoryCount; }
constexpr bool StoredValueOk(TUnitType V) { return V < UnitTypeCount; }

}  // namespace kelbox
