// Mouse cursors: the standard shapes, custom cursors from images or
// monochrome masks, and the cursor shown now.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/windows/WinTypes.h"

class QImage;
class QCursor;

namespace kelbox {

// Standard cursor ids for LoadCursor(nullptr, id).
enum : uintptr_t {
  IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
  IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643,
  IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649,
  IDC_APPSTARTING = 32650, IDC_HELP = 32651,
};

// A standard cursor (instance nullptr); nullptr for an unknown id. The
// handles of standard cursors are shared and never destroyed.
KELBOX_API HCURSOR LoadCursor(HINSTANCE instance, uintptr_t id);
// A cursor registered under a name (RegisterNamedCursor), nullptr if none.
KELBOX_API HCURSOR LoadCursor(HINSTANCE instance, const String& name);
// Makes a cursor from a picture with its hot spot; a later LoadCursor of
// the name finds it. The layer keeps it.
KELBOX_API HCURSOR RegisterNamedCursor(const String& name, const QImage& image, int hotX, int hotY);
// A custom cursor from an image (alpha is kept) and its hot spot.
KELBOX_API HCURSOR CreateCursorFromImage(const QImage& image, int hotX, int hotY);
// A custom cursor from monochrome planes (rows padded to 16 bits): AND 1 and
// XOR 0 is transparent, AND 0 gives the XOR bit as white (1) or black (0),
// AND 1 and XOR 1 (screen inversion) is shown black.
KELBOX_API HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andPlane,
                                const void* xorPlane);
KELBOX_API BOOL DestroyCursor(HCURSOR cursor);

// Shows the cursor over the window under the pointer (or the capture
// window) and returns the previous one; nullptr hides it.
KELBOX_API HCURSOR SetCursor(HCURSOR cursor);
KELBOX_API HCURSOR GetCursor();
// The Qt cursor of a handle (the arrow for a bad handle).
KELBOX_API QCursor CursorOf(HCURSOR cursor);

}  // namespace kelbox
