// Painting. A window keeps a backing image of its client area that its
// widget presents. Invalidating adds to the window's update region and
// queues one WM_PAINT however often it happens; BeginPaint hands out a DC
// on the image clipped to that region and validates it. GetDC outside
// painting draws straight into the image, and the part drawn is presented
// at the next turn of the event loop.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/graphics/GDI.h"
#include "platform/windows/Window.h"

class QImage;

namespace kelbox {

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  TRect rcPaint;
};

// rect nullptr: the whole client area. erase asks for WM_ERASEBKGND at
// BeginPaint.
KELBOX_API BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase);
KELBOX_API BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
KELBOX_API BOOL ValidateRect(HWND hwnd, const TRect* rect);
KELBOX_API BOOL ValidateRgn(HWND hwnd, HRGN rgn);
// The bounding box of the update region; false when it is empty.
KELBOX_API BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL erase);
KELBOX_API int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
// Sends WM_PAINT now when the update region is not empty.
KELBOX_API BOOL UpdateWindow(HWND hwnd);

enum : UINT {
  RDW_INVALIDATE = 0x0001, RDW_INTERNALPAINT = 0x0002, RDW_ERASE = 0x0004, RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010, RDW_NOERASE = 0x0020, RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080, RDW_UPDATENOW = 0x0100, RDW_ERASENOW = 0x0200, RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};
KELBOX_API BOOL RedrawWindow(HWND hwnd, const TRect* rect, HRGN rgn, UINT flags);

KELBOX_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
KELBOX_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A DC on the client area's image, unclipped; give it back with ReleaseDC.
KELBOX_API HDC GetDC(HWND hwnd);
// The same: the window's frame is drawn by the layer, so the window DC
// covers the client image too.
KELBOX_API HDC GetWindowDC(HWND hwnd);
KELBOX_API int ReleaseDC(HWND hwnd, HDC hdc);
// Shows on the window now what was drawn through hdc, a DC from GetDC on
// it, since that was last shown (ReleaseDC and the next turn of the event
// loop show it too): the part is in the window's backing store before this
// returns (copied there, or painted by its widget where other widgets show
// in it), unless a widget of the window is painting then (the part is then
// shown at the next delivery of posted events). Only the drawn part of the
// window is shown.
KELBOX_API void PresentDrawing(HWND hwnd, HDC hdc);
// Shows at the next turn of the event loop what the window's DCs drew by
// then. Asking again before that turn costs a flag test, so drawing that
// changes the canvas many times (a cell's frame, fill and text) is shown
// once, as a painting pass would show it.
KELBOX_API void PresentDrawingLater(HWND hwnd);

enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };
// Moves the pixels inside scrollRect (nullptr: the client area) by dx, dy,
// writing only inside clipRect (nullptr: no limit), moves the pending update
// region with them and invalidates the part of the area left uncovered.
// Without scrollRect the child windows move too.
KELBOX_API BOOL ScrollWindow(HWND hwnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect);
// The same with flags: the uncovered part is returned in updateRgn and
// updateRect, and invalidated only with SW_INVALIDATE. Returns the region
// kind of the uncovered part.
KELBOX_API int ScrollWindowEx(HWND hwnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect, HRGN updateRgn,
                              TRect* updateRect, UINT flags);

// The backing image of the client area (tests and picture export read it);
// nullptr for a bad handle.
const QImage* GetWindowImage(HWND hwnd);

}  // namespace kelbox
