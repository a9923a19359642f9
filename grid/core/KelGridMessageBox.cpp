// The grid's questions and notices. They go through the application's
// message box, so the modal hook answers them in tests and in programs that
// drive themselves, and afterwards the grid takes the keyboard back: the box
// was modal and the user's next key is meant for the grid.
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/windows/Messages.h"

namespace kelbox {

Integer TCustomKelGrid::MessageBox(const String& Text, const String& Caption, Integer Flags) {
  // The box belongs to the grid's window, so it opens over the grid, on
  // the grid's screen.
  const Integer answer =
      Application->MessageBox(Text, Caption, static_cast<UINT>(Flags), HandleAllocated() ? GetHandle() : nullptr);
  if (HandleAllocated() && GetShowing() && CanFocus()) SetFocus();
  Perform(CM_UIACTIVATE, 0, 0);
  return answer;
}

}  // namespace kelbox
