// Private to the window layer: showing a drawn part of a window's image by
// copying its pixels straight into the backing store of the top-level
// widget, without Qt's repaint manager.
#pragma once

#include <QImage>
#include <QRect>

namespace kelbox::wnd {

struct Window;

// Copies Part (client coordinates) of the window's image into the backing
// store of its top-level widget and flushes that part to the screen,
// answering true: the pixels then are what the client widget's own paint
// would have put there. Answers false, having shown nothing, wherever
// Qt's repaint manager has to do it instead, because the copy could not be
// the same as a paint: another widget is painting into the store, the part
// is not wholly visible (another widget lies over it, an ancestor clips
// it), the caret crosses it, a widget on the way is native, masked or has
// a graphics effect, the store is not a plain unscaled raster image of the
// window's current size, or the window is not exposed.
bool ShowInStore(const Window& W, const QRect& Part);

// Whether CopyOpaque writes into images of the format.
bool CopiesOpaque(QImage::Format Format);
// Copies Part of From, an image without alpha (RGB32), to At in To, whose
// format CopiesOpaque takes, as a painter drawing From there with the
// source composition does: the same colours, opaque. Both rectangles lie
// inside their images.
void CopyOpaque(const QImage& From, const QRect& Part, QImage& To, const QPoint& At);

}  // namespace kelbox::wnd
