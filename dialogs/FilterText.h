// Text helpers of the filter dialogs: their item lists are written as one
// text with separators.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/rtl/Classes.h"

namespace kelbox {

// The 1-based position of the first Sub in S at or after Offset; 0 when Sub
// or S is empty, Offset lies outside S or there is none.
KELBOX_API Integer PosFrom(const String& Sub, const String& S, Integer Offset);
// Clears Items and adds the parts of Text between separators: two
// separators side by side give an empty part, a trailing one none.
KELBOX_API void SplitText(const String& Text, const String& Separator, TStrings* Items);

}  // namespace kelbox
