// TSortFilterRanges: the rows and the column the sheet's data operations
// work on: the sort range with the column last sorted and its direction,
// the filter range, and whether the rows stand sorted or grouped.
//
// The ranges are kept as they are given (a stored sheet's values too): a
// begin row below 0 means the first row, an end row of -1 or past the
// sheet the last one. The operations take them through SortSpan and
// FilterSpan, which place them on the sheet.
//
// Invariant (CheckInvariants): on a sheet of Rows rows the sort and filter
// spans are empty or lie inside the sheet.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TSortFilterRanges {
 public:
  // The rows First..Last (none when First > Last).
  struct TSpan {
    Integer First, Last;
  };

  Integer& SortCol() { return FSortCol; }
  Integer SortCol() const { return FSortCol; }
  Boolean& SortASC() { return FSortASC; }
  Boolean SortASC() const { return FSortASC; }
  Integer& SortBeginRow() { return FSortBeginRow; }
  Integer SortBeginRow() const { return FSortBeginRow; }
  Integer& SortEndRow() { return FSortEndRow; }
  Integer SortEndRow() const { return FSortEndRow; }
  Integer& FilterBeginRow() { return FFilterBeginRow; }
  Integer FilterBeginRow() const { return FFilterBeginRow; }
  Integer& FilterEndRow() { return FFilterEndRow; }
  Integer FilterEndRow() const { return FFilterEndRow; }
  // The rows keep the data set's record numbers of a sort; the rows are
  // grouped by columns.
  Boolean& Sorted() { return FSorted; }
  Boolean Sorted() const { return FSorted; }
  Boolean& Grouped() { return FGrouped; }
  Boolean Grouped() const { return FGrouped; }

  // The sort and filter ranges on a sheet of Rows rows.
  TSpan SortSpan(Integer Rows) const { return Place(FSortBeginRow, FSortEndRow, Rows); }
  TSpan FilterSpan(Integer Rows) const { return Place(FFilterBeginRow, FFilterEndRow, Rows); }

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants(Integer Rows) const;

 private:
  static TSpan Place(Integer Begin, Integer End, Integer Rows);

  Integer FSortCol = -1;
  Boolean FSortASC = true;
  Integer FSortBeginRow = 0, FSortEndRow = -1, FFilterBeginRow = 0, FFilterEndRow = -1;
  Boolean FSorted = false, FGrouped = false;
};

}  // namespace kelbox
