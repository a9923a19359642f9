// What reaches the screen anew under a widget, however it gets there: a paint
// of the widget through Qt's repaint manager or a copy straight into the
// top-level backing store. The store's pixels under the widget are marked
// with a colour nothing in the tests draws; what no longer has it was shown
// since. Taking the region puts the marked pixels that are left back as they
// were, so the store shows what it showed before wherever nothing was shown.
#pragma once

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWidget>

namespace kelbox::test {

class TStoreShown {
 public:
  explicit TStoreShown(QWidget* W) : FWidget(W) { Mark(); }
  ~TStoreShown() { Take(); }
  TStoreShown(const TStoreShown&) = delete;
  TStoreShown& operator=(const TStoreShown&) = delete;

  // Whether the store can be watched: a raster image holding the widget.
  bool Watching() const { return FMarked; }

  // Marks the pixels under the widget (after a Take, to watch again).
  void Mark() {
    QImage* store = Store();
    if (store == nullptr || FMarked) return;
    FAt = FWidget->mapTo(FWidget->window(), QPoint(0, 0));
    const QRect area = QRect(FAt, FWidget->size()).intersected(store->rect());
    if (area.isEmpty()) return;
    FSaved = store->copy(area);
    FArea = area;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(store->scanLine(y));
      for (int x = area.left(); x <= area.right(); ++x) row[x] = kMark;
    }
    FMarked = true;
  }

  // The part of the widget (its coordinates) shown since it was marked;
  // ends the watch.
  QRegion Take() {
    QRegion shown;
    QImage* store = Store();
    if (!FMarked || store == nullptr || !store->rect().contains(FArea)) {
      FMarked = false;
      return shown;
    }
    for (int y = FArea.top(); y <= FArea.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(store->scanLine(y));
      const auto* saved = reinterpret_cast<const QRgb*>(FSaved.constScanLine(y - FArea.top()));
      int run = -1;
      for (int x = FArea.left(); x <= FArea.right() + 1; ++x) {
        const bool fresh = x <= FArea.right() && row[x] != kMark;
        if (fresh && run < 0) run = x;
        if (!fresh && run >= 0) {
          shown += QRect(run, y, x - run, 1).translated(-FAt);
          run = -1;
        }
        if (x <= FArea.right() && !fresh) row[x] = saved[x - FArea.left()];
      }
    }
    FMarked = false;
    return shown;
  }

 private:
  static constexpr QRgb kMark = 0xFF123457u;
  QImage* Store() const {
    QBackingStore* store = FWidget->window()->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    return image->depth() == 32 ? image : nullptr;
  }
  QWidget* FWidget;
  QPoint FAt;
  QRect FArea;
  QImage FSaved;
  bool FMarked = false;
};

}  // namespace kelbox::test
