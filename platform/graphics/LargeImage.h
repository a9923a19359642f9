// Images of several megabytes that are made often and kept (the pages of a
// print preview). Each is fresh memory, which the system hands out one small
// page at a time, each taken at a fault when first touched; on a virtual
// machine every such fault costs microseconds, more than drawing the pixels
// that land on it. Such images are placed in whole huge pages instead,
// taken all at once, so that a page picture costs a few faults in place of
// a thousand.
#pragma once

#include <QImage>

#include "platform/rtl/Export.h"

namespace kelbox {

// An uninitialised Width x Height image in QImage::Format_RGB32, like
// QImage(Width, Height, QImage::Format_RGB32): null for a size <= 0 or when
// no memory is left. Below the size of a huge page it is that very image.
KELBOX_API QImage NewLargeImage(int Width, int Height);

}  // namespace kelbox
