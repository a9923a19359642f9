// The window a dialog serves. A window manager keeps a dialog above the
// window it is transient for; a dialog that is transient for nothing (or
// for Qt's hidden leader window) falls behind its window at the first click
// on that window, and the application looks frozen behind it.
#pragma once

#include "platform/rtl/Export.h"

class QWidget;

namespace kelbox {

class TComponent;

// The top-level window a dialog opened by Opener stands on: the window of
// Opener (a control with a window, or the first one up its parents, or up
// its owners for a component that is no control), else the window with
// the keyboard, else the active window, else the main form's. Only a
// shown window other than Dialog itself qualifies; nullptr for none.
KELBOX_API QWidget* ServedWindow(TComponent* Opener, const QWidget* Dialog = nullptr);

// Makes the top-level widget Dialog a dialog window transient for Owner,
// for its next showing: the window type and the transient parent are what
// window managers read when a window is mapped. Nothing for a null Owner.
KELBOX_API void StandOn(QWidget* Dialog, QWidget* Owner);
// Undoes StandOn for the next showing: a normal window, transient for
// nothing.
KELBOX_API void StandAlone(QWidget* Dialog);

}  // namespace kelbox
