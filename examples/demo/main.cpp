// The example application. Until the grid can paint it reports what the
// library holds.
#include <cstdio>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"

int main() {
  using namespace kelbox;
  std::printf("Kelbox %s\n", StringToUtf8(String(u"0.1")).c_str());
  return 0;
}
