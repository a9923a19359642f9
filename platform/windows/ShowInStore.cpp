// Showing a window's drawn part in the top-level backing store directly.
//
// The repaint manager costs a cell repainted on its own more than the cell:
// an update request sent through the application, region arithmetic over
// the widget tree, a painter begun on the widget and an image drawn through
// it. Where nothing else can be in the part's pixels, copying the image's
// rows into the store and flushing the part gives the same pixels.
#include "platform/windows/ShowInStore.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/windows/WindowObject.h"

namespace kelbox::wnd {

namespace {

// Whether a widget may be passed over as if it were not there: it paints
// itself into the same store, unmasked, without an effect.
bool Plain(const QWidget* W) {
  return W->windowHandle() == nullptr && W->graphicsEffect() == nullptr && W->mask().isEmpty();
}

// Whether a shown widget among Children (after From, when given) lies over
// R, given in their parent's coordinates. A window of its own (a dialog
// parented here) is not in this store.
bool AnyOver(const QObjectList& Children, const QObject* From, const QRect& R) {
  auto it = Children.begin();
  if (From) {
    it = std::find(Children.begin(), Children.end(), From);
    if (it == Children.end()) return true;
    ++it;
  }
  for (; it != Children.end(); ++it) {
    if (!(*it)->isWidgetType()) continue;
    const auto* w = static_cast<const QWidget*>(*it);
    if (w->isWindow() || !w->isVisible()) continue;
    if (w->geometry().intersects(R)) return true;
  }
  return false;
}

}  // namespace

bool CopiesOpaque(QImage::Format Format) {
  return Format == QImage::Format_RGB32 || Format == QImage::Format_ARGB32 ||
         Format == QImage::Format_ARGB32_Premultiplied;
}

void CopyOpaque(const QImage& From, const QRect& Part, QImage& To, const QPoint& At) {
  const bool same = To.format() == QImage::Format_RGB32;
  const size_t bytes = static_cast<size_t>(Part.width()) * 4;
  // The rows are reached from the first one: asking the image for each row
  // asks it each time whether it is shared.
  const qsizetype fromLine = From.bytesPerLine(), toLine = To.bytesPerLine();
  const uchar* fromFirst = From.constScanLine(Part.top()) + static_cast<qsizetype>(Part.left()) * 4;
  uchar* toFirst = To.scanLine(At.y()) + static_cast<qsizetype>(At.x()) * 4;
  for (int y = 0; y < Part.height(); ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(fromFirst + y * fromLine);
    auto* to = reinterpret_cast<uint32_t*>(toFirst + y * toLine);
    if (same) {
      std::memcpy(to, from, bytes);
    } else {
      // With an alpha channel the pixels are opaque, as a painter's copy of
      // an image without one writes them.
      for (int x = 0; x < Part.width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
  }
}

bool ShowInStore(const Window& W, const QRect& Part) {
  QWidget* client = W.Client.data();
  if (client == nullptr || Part.isEmpty() || !client->isVisible() || !client->updatesEnabled()) return false;
  const QImage& source = W.Image;
  if (source.format() != QImage::Format_RGB32 || !source.rect().contains(Part) || !client->rect().contains(Part))
    return false;
  QRect caret;
  if (CaretRectFor(W.Handle, &caret) && caret.intersects(Part)) return false;

  QWidget* top = client->window();
  QWindow* window = top->windowHandle();
  QBackingStore* store = top->backingStore();
  if (window == nullptr || store == nullptr || !window->isExposed() ||
      window->surfaceType() != QSurface::RasterSurface || window->devicePixelRatio() != 1.0 ||
      store->size() != top->size() || !top->mask().isEmpty() || top->graphicsEffect() != nullptr)
    return false;
  QPaintDevice* device = store->paintDevice();
  // A painter on the store belongs to a widget painting now; it would paint
  // over the copy, or the copy into its painting.
  if (device == nullptr || device->devType() != QInternal::Image || device->paintingActive()) return false;
  auto* target = static_cast<QImage*>(device);
  if (!CopiesOpaque(target->format()) || target->devicePixelRatio() != 1.0) return false;

  // The part in the top-level widget's coordinates, seen only where no
  // child of the client and no widget above it or an ancestor covers it.
  if (AnyOver(client->children(), nullptr, Part)) return false;
  QRect at = Part;
  for (QWidget* w = client; w != top; w = w->parentWidget()) {
    if (!Plain(w)) return false;
    at.translate(w->pos());
    QWidget* parent = w->parentWidget();
    if (!parent->rect().contains(at) || AnyOver(parent->children(), w, at)) return false;
  }
  if (!target->rect().contains(at)) return false;

  const QRegion region(at);
  store->beginPaint(region);
  // The store paints into the same image after beginPaint as before (with
  // no scaling it hands out no other); should it not, the caller's repaint
  // of the part paints over whatever beginPaint did to it.
  if (store->paintDevice() != device) {
    store->endPaint();
    return false;
  }
  CopyOpaque(source, Part, *target, at.topLeft());
  store->endPaint();
  store->flush(region, window);
  return true;
}

}  // namespace kelbox::wnd
