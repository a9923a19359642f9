/*
 * Hands a window its text as given or after an ANSI round trip.
 */
#include "grid/cellmodel/WindowText.h"

#include "grid/cellmodel/GridUnit.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void PlatformSetWindowText(HWND Handle, const String& Text) {
  // Both branches make the same call; only the text differs.
  if (Win32PlatformIsUnicode) SetWindowText(Handle, Text);
  else SetWindowText(Handle, AnsiToString(StringToAnsi(Text)));
}

}  // namespace kelbox
