// The characters that vertical text draws turned sideways, shared by the
// layout that draws vertical text and the row height that makes room for it.
#pragma once

#include "platform/rtl/Types.h"

namespace kelbox {

// Brackets and colons (the full-width colon too) lie on their side in
// vertical text.
inline bool IsSidewaysChar(Char Ch) {
  switch (Ch) {
    case u'(': case u')': case u'[': case u']': case u'{': case u'}': case u'<': case u'>': case u':':
    case u'\xFF1A':
      return true;
    default:
      return false;
  }
}

}  // namespace kelbox
