// TKelStrings: the string list the grid uses for cell and column item
// lists, column titles and split texts.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/rtl/Classes.h"

namespace kelbox {

class KELBOX_API TKelStrings : public TStringList {
 public:
  using TStringList::TStringList;
};

}  // namespace kelbox
