// TPageRanges: a page-range text such as "1,3,5-7" or "8-" read once into
// intervals. The job asks it about each page, so a range as wide as
// "1-2000000000" costs no more than "1-2": no page list is ever made.
#pragma once

#include <utility>
#include <vector>

#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TPageRanges {
 public:
  // Every page.
  TPageRanges() = default;
  // Items separated by ",": a page, "From-To", or "From-" (to the last
  // page); spaces anywhere are ignored, and an empty text selects every
  // page. EConvertError naming the piece that is not a page number or a
  // range, so a caller can tell the user what to mend.
  explicit TPageRanges(const String& Text);

  // Whether the text was empty.
  Boolean SelectsAll() const { return FAll; }
  Boolean Contains(Integer Page) const;
  // The intervals in the text's order, each cut to 1..PageCount; those
  // left empty (such as "7-5", or pages past the end) are dropped.
  std::vector<std::pair<Integer, Integer>> Clamped(Integer PageCount) const;
  // Whether any page of 1..PageCount is selected and of the parity asked
  // (Parity 0: any page, 1: odd pages, 2: even pages).
  Boolean SelectsAny(Integer PageCount, Integer Parity) const;

  // One item as written: To is the last page asked for; an open end
  // ("8-") runs to the last page there is.
  struct TItem {
    Integer From = 1, To = 1;
    Boolean Range = false, OpenEnd = false;
  };
  const std::vector<TItem>& GetItems() const { return FItems; }

 private:
  std::vector<TItem> FItems;
  Boolean FAll = true;
};

}  // namespace kelbox
