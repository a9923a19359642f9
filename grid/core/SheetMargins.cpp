// The invariant of the sheet's margins and spaces.
#include "grid/core/SheetMargins.h"

namespace kelbox {

std::string TSheetMargins::CheckInvariants() const {
  if (FLeft < 0 || FTop < 0 || FRight < 0 || FBottom < 0) return "a negative margin";
  if (FLeftSpace < 0 || FTopSpace < 0 || FRightSpace < 0 || FBottomSpace < 0) return "a negative space";
  return {};
}

}  // namespace kelbox
