// The designer's text comparison.
#include "designer/DesignGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

bool TextEqual(const String& A, const String& B) {
  if (A == B) return true;
  // Also covers one text empty and the other not.
  if (A.size() != B.size()) return false;
  return WideUpperCase(A) == WideUpperCase(B);
}

}  // namespace kelbox
