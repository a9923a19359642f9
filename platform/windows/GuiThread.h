// Private to the window layer: which thread windows belong to.
//
// Windows, their handle table, the posted-message queue, timers, focus,
// capture and caret belong to the thread that runs the Qt application (the
// GUI thread), as Qt's widgets do. PostMessage is the one call another
// thread may make: it is handed over to the GUI thread.
#pragma once

class QObject;

namespace kelbox::wnd {

// True on the application's thread, and while there is no application
// (nothing to compare with: before it starts and after it ends).
bool OnGuiThread();

// The check at the door of each routine that touches the layer's state.
// On the GUI thread: true. Elsewhere, debug builds throw EInvalidOperation
// naming the routine (or the table, for the many routines that only look a
// handle up), so the fault shows where it is made; release builds
// warn once and answer false, and the routine refuses the call as it would
// a bad handle, so a stray call cannot corrupt the tables.
bool GuiThreadOnly(const char* routine);

// Hands an object that some thread made lazily to the GUI thread, so that
// the events posted to it are handled there.
void MoveToGuiThread(QObject* object);

}  // namespace kelbox::wnd
