// Cursor handles over QCursor.
#include "platform/windows/Cursor.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/windows/Input.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

namespace {

// A Shared entry survives DestroyCursor; the others go away with it.
struct CursorEntry {
  QCursor Cursor;
  bool Shared = false;
};

std::map<uintptr_t, std::unique_ptr<CursorEntry>>& Cursors() {
  static std::map<uintptr_t, std::unique_ptr<CursorEntry>> m;
  return m;
}
std::map<String, HCURSOR>& Named() {
  static std::map<String, HCURSOR> m;
  return m;
}
// Handles are counter values used as map keys, not pointers. The counter only grows, so a
// destroyed handle is not given out again and a stale one is simply not found.
uintptr_t g_NextCursor = 0x20000;
HCURSOR g_Current = nullptr;

HCURSOR Add(const QCursor& c, bool shared) {
  uintptr_t key = g_NextCursor++;
  Cursors()[key] = std::make_unique<CursorEntry>(CursorEntry{c, shared});
  return reinterpret_cast<HCURSOR>(key);
}

CursorEntry* Find(HCURSOR h) {
  auto it = Cursors().find(reinterpret_cast<uintptr_t>(h));
  return it == Cursors().end() ? nullptr : it->second.get();
}

// For an unknown id the arrow is only a filler; callers must look at ok.
Qt::CursorShape Shape(uintptr_t id, bool* ok) {
  *ok = true;
  switch (id) {
    case IDC_ARROW: return Qt::ArrowCursor;
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZE:
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_ICON: return Qt::ArrowCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    default: *ok = false; return Qt::ArrowCursor;
  }
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, uintptr_t id) {
  (void)instance;
  static std::map<uintptr_t, HCURSOR> standard;
  // Each standard id gets one handle, made on first use and then reused, so repeated loads add no
  // entries. Unknown ids are not remembered.
  auto it = standard.find(id);
  if (it != standard.end()) return it->second;
  bool ok;
  Qt::CursorShape shape = Shape(id, &ok);
  if (!ok) return nullptr;
  HCURSOR h = Add(QCursor(shape), true);
  standard[id] = h;
  return h;
}

HCURSOR LoadCursor(HINSTANCE instance, const String& name) {
  (void)instance;
  auto it = Named().find(name);
  return it == Named().end() ? nullptr : it->second;
}

HCURSOR RegisterNamedCursor(const String& name, const QImage& image, int hotX, int hotY) {
  if (image.isNull()) return nullptr;
  HCURSOR h = Add(QCursor(QPixmap::fromImage(image), hotX, hotY), true);
  // Registering a name again redirects it to the new handle; the earlier handle stays valid in
  // Cursors().
  Named()[name] = h;
  return h;
}

HCURSOR CreateCursorFromImage(const QImage& image, int hotX, int hotY) {
  if (image.isNull()) return nullptr;
  // Not shared, so the entry stays until the caller passes the handle to DestroyCursor.
  return Add(QCursor(QPixmap::fromImage(image), hotX, hotY), false);
}

HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  (void)instance;
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andPlane || !xorPlane) return nullptr;
  // Bytes per row, padded to 16 bits: width 16 gives 2, width 17 gives 4. Each plane must hold
  // stride * height bytes, since their sizes cannot be checked here.
  int stride = ((width + 15) / 16) * 2;
  auto* a = static_cast<const uint8_t*>(andPlane);
  auto* x = static_cast<const uint8_t*>(xorPlane);
  QImage img(width, height, QImage::Format_ARGB32);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      // The leftmost pixel sits in the highest bit: column 10 is bit 5 of the row's second byte.
      size_t byte = static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(col / 8);
      int bit = 7 - (col % 8);
      bool andBit = (a[byte] >> bit) & 1;
      bool xorBit = (x[byte] >> bit) & 1;
      QRgb c;
      if (!andBit) c = xorBit ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255);
      else c = xorBit ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0);
      img.setPixel(col, row, c);
    }
  }
  return CreateCursorFromImage(img, hotX, hotY);
}

BOOL DestroyCursor(HCURSOR cursor) {
  CursorEntry* e = Find(cursor);
  if (!e) return 0;
  // Reports success but keeps the entry, because LoadCursor goes on handing out the same handle.
  if (e->Shared) return 1;
  // Keeps GetCursor and the next SetCursor from returning a handle that no longer exists.
  if (g_Current == cursor) g_Current = nullptr;
  Cursors().erase(reinterpret_cast<uintptr_t>(cursor));
  return 1;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_Current;
  // An unknown handle changes nothing; null passes this test because it means a hidden cursor.
  if (cursor && !Find(cursor)) return old;
  g_Current = cursor;
  // The capture window comes first, as it receives the mouse wherever the pointer is.
  HWND target = GetCapture();
  if (!target) {
    TPoint p;
    GetCursorPos(&p);
    target = WindowFromPoint(p);
  }
  // With no widget to change, only g_Current has been updated.
  if (QWidget* w = GetWindowWidget(target)) {
    if (cursor) w->setCursor(CursorOf(cursor));
    else w->setCursor(QCursor(Qt::BlankCursor));
  }
  return old;
}

HCURSOR GetCursor() { return g_Current; }

QCursor CursorOf(HCURSOR cursor) {
  CursorEntry* e = Find(cursor);
  return e ? e->Cursor : QCursor(Qt::ArrowCursor);
}

}  // namespace kelbox
