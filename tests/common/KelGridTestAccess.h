// The tests' one view of the grid unit's inside state. The tests drive the
// grid through its public members; where a test must set up or observe what
// no member offers (a stored text without the setter's upkeep, a column bound
// to a field without a dataset, the repaint counter), it goes through a named
// function here. The grid-unit classes declare this class a friend; only the
// tests (and the benchmarks that build large sheets fast) include this header.
#pragma once

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

class TKelGridTestAccess {
 public:
  // --- a cell's stored text, without the text setter's upkeep
  static String StoredText(const TCellInfo* Cell) { return Cell->FText.Get(); }
  static void SetStoredText(TCellInfo* Cell, const String& Text) { Cell->FText.Set(Text); }

  // --- column state that the data services set
  static void SetField(TKelColumn* Column, TField* Field) { Column->FField = Field; }
  static void SetColGrouped(TKelColumn* Column, Boolean Value) { Column->FColGrouped = Value; }
  static void SetFilterType(TKelColumn* Column, TFilterType Value) { Column->FilterType = Value; }

  // --- a test that damages the sheet on purpose (to see how a repair step
  // copes) keeps the structure operations in its scope from reporting the
  // damage as a broken invariant.
  class TIgnoreInvariants {
   public:
    TIgnoreInvariants() : FSaved(TCustomKelGrid::GetInvariantReport()) {
      TCustomKelGrid::SetInvariantReport([](const TCustomKelGrid&, const std::string&) {});
    }
    ~TIgnoreInvariants() { TCustomKelGrid::SetInvariantReport(FSaved); }
    TIgnoreInvariants(const TIgnoreInvariants&) = delete;
    TIgnoreInvariants& operator=(const TIgnoreInvariants&) = delete;

   private:
    TCustomKelGrid::TInvariantReport FSaved;
  };
};

using GridAccess = TKelGridTestAccess;

}  // namespace kelbox
