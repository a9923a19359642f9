// What the designer's cell and column pages read: the values their rows
// show, and the cell the cell page shows, shared by the page's refresh, its
// composite rows and its editor buttons.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/rtl/Variant.h"

namespace kelbox {

class TCellInfo;
class TCustomKelGrid;

// The cell whose attributes the cell page shows for position (Row, Col):
// the grid's cell object there (for a cell inside a merged block, the
// block's origin) or, when the position has none, a temporary object that
// answers with the column's and the grid's defaults. The temporary object
// never enters the grid and goes with this holder, so reading the page's
// values never creates a cell object.
class TCellPageCell {
 public:
  TCellPageCell(TCustomKelGrid& Grid, Integer Row, Integer Col);
  ~TCellPageCell();
  TCellPageCell(const TCellPageCell&) = delete;
  TCellPageCell& operator=(const TCellPageCell&) = delete;
  // Never null.
  TCellInfo* Get() const { return FCell; }

 private:
  std::unique_ptr<TCellInfo> FTemp;
  TCellInfo* FCell = nullptr;
};

// An attribute as a page row is written with it: enumerations and colours
// as whole numbers, Booleans as Booleans, texts as texts, fractions as
// floating-point numbers.
template <typename T>
Variant PageRowValue(const T& V) {
  if constexpr (std::is_same_v<T, bool>) return Variant(V);
  else if constexpr (std::is_same_v<T, String>) return Variant(V);
  else if constexpr (std::is_floating_point_v<T>) return Variant(static_cast<double>(V));
  else return Variant(static_cast<Integer>(V));
}

// A password character as the pages show it: a one-character text, "#0"
// for none.
Variant PageRowPassword(AnsiChar Ch);

// Every row of the cell page that shows an attribute of Cell, with its
// value, in the order the page is written.
void CellPageValues(TCellInfo& Cell, const std::function<void(const char16_t* Row, const Variant& Value)>& Each);
// The value of one of them (blanks and case ignored, so members of
// composite rows too); empty for a row the page does not fill from the
// cell (the composite rows, Font, Graphic, Items).
std::optional<Variant> CellPageValue(TCellInfo& Cell, const String& RowName);

}  // namespace kelbox
