// Moving the pixels of a window's image for a scroll: by moving where the
// image begins in a taller block, or in place.
#include "platform/windows/ScrollImage.h"

#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kelbox::wnd {

namespace {

// What an image living in a block holds on to: the block lives as long as
// the last image in it.
void ReleaseHold(void* Hold) { delete static_cast<std::shared_ptr<TImageStore>*>(Hold); }

// An image of Bits inside Store's block that keeps the block alive.
QImage HeldImage(const std::shared_ptr<TImageStore>& Store, uchar* Bits, int Width, int Height, qsizetype Bpl,
                 QImage::Format Format) {
  auto* hold = new std::shared_ptr<TImageStore>(Store);
  QImage image(Bits, Width, Height, Bpl, Format, ReleaseHold, hold);
  // An image that could not be made does not call its clean-up.
  if (image.isNull()) delete hold;
  return image;
}

QImage ImageAt(const std::shared_ptr<TImageStore>& Store, uchar* Bits, const QImage& Like) {
  QImage image = HeldImage(Store, Bits, Like.width(), Like.height(), Like.bytesPerLine(), Like.format());
  if (image.isNull()) return image;
  image.setDotsPerMeterX(Like.dotsPerMeterX());
  image.setDotsPerMeterY(Like.dotsPerMeterY());
  image.setDevicePixelRatio(Like.devicePixelRatio());
  return image;
}

// From this many bytes on a window's image is made in a block: the copy
// into a block that the first scroll made otherwise took fresh memory a
// page at a time, some 2,000 page faults and tens of milliseconds for a
// full-screen window. The spare rows of a block made with the image cost
// nothing until a scroll reaches them; a smaller image keeps the heap's
// memory until it scrolls.
constexpr qsizetype kBornInStore = qsizetype{1} << 20;

// Calls Row(X, Y, N) for each run of N pixels of Area on one row.
template <class TRow>
void ForEachRow(const QRegion& Area, TRow Row) {
  for (const QRect& r : Area)
    for (int y = r.top(); y <= r.bottom(); ++y) Row(r.left(), y, r.width());
}

}  // namespace

TImageStore::TImageStore(int Height, qsizetype BytesPerLine) : FHeight(Height), FBpl(BytesPerLine) {
  // Spare rows for half the image: many line scrolls one way before the
  // image is moved back to the other end.
  const qsizetype spare = static_cast<qsizetype>(std::max(Height / 2, 32)) * BytesPerLine;
  const qsizetype bytes = static_cast<qsizetype>(Height) * BytesPerLine + spare;
  FBits = static_cast<uchar*>(std::malloc(static_cast<size_t>(bytes)));
  if (FBits) FBytes = bytes;
}

TImageStore::~TImageStore() { std::free(FBits); }

bool TImageStore::Holds(const QImage& Image) const {
  if (!FBits || Image.height() != FHeight || Image.bytesPerLine() != FBpl) return false;
  const auto at = reinterpret_cast<uintptr_t>(Image.constBits()), begin = reinterpret_cast<uintptr_t>(FBits);
  return at >= begin && at - begin <= static_cast<uintptr_t>(Spare());
}

bool MoveInStore(std::shared_ptr<TImageStore>& Store, QImage& Image, const QRect& Dest, int Dx, int Dy,
                 const QRegion& Repainted) {
  if (Image.isNull() || Image.depth() != 32 || Dest.isEmpty()) return false;
  const int height = Image.height();
  const qsizetype bpl = Image.bytesPerLine();
  const qsizetype imageBytes = static_cast<qsizetype>(height) * bpl;
  // The pixels that stay are read and written once each, besides the
  // occasional move of the whole image: worth it only where they are few
  // beside those that move.
  const QRegion kept = QRegion(Image.rect()).subtracted(QRegion(Dest)).subtracted(Repainted);
  qsizetype keptPixels = 0;
  for (const QRect& r : kept) keptPixels += static_cast<qsizetype>(r.width()) * r.height();
  if (keptPixels * 4 > static_cast<qsizetype>(Dest.width()) * Dest.height()) return false;
  // The image begins Shift bytes further on in the block.
  const qsizetype shift = -(static_cast<qsizetype>(Dy) * bpl + static_cast<qsizetype>(Dx) * 4);
  // A copy of the image that someone keeps shares its pixels: they may not
  // change under it.
  if (!Image.isDetached()) return false;

  if (!Store || !Store->Holds(Image)) {
    // A block no other image lives in any more is taken again.
    if (!Store || !Store->Fits(height, bpl) || Store.use_count() > 1)
      Store = std::make_shared<TImageStore>(height, bpl);
    if (!Store->FBits || std::abs(shift) > Store->Spare()) return false;
    uchar* at = Store->FBits + (shift > 0 ? 0 : Store->Spare());
    std::memcpy(at, Image.constBits(), static_cast<size_t>(imageBytes));
    QImage moved = ImageAt(Store, at, Image);
    if (moved.isNull()) return false;
    Image = moved;
  }
  TImageStore& store = *Store;
  if (std::abs(shift) > store.Spare()) return false;
  qsizetype from = Image.constBits() - store.FBits;
  if (from + shift < 0 || from + shift > store.Spare()) {
    // The image to the end of the block that leaves this move, and more
    // alike, room.
    const qsizetype to = shift > 0 ? 0 : store.Spare();
    std::memmove(store.FBits + to, store.FBits + from, static_cast<size_t>(imageBytes));
    from = to;
  }
  uchar* const old = store.FBits + from;
  uchar* const now = old + shift;
  QImage moved = ImageAt(Store, now, Image);
  // Not for an image made with the same measures a moment ago; should it
  // happen, the image stays as it was (at the block's other end if it was
  // moved there).
  if (moved.isNull()) {
    if (old != Image.constBits()) Image = ImageAt(Store, old, Image);
    return false;
  }
  // Each kept run goes straight from where the image held it to where the
  // image now holds it, Shift bytes on. The runs are taken in the order of
  // their places in the block, from the end the move goes towards: a run
  // then lands only on bytes already read, or on its own, which memmove
  // allows.
  std::vector<TImageStore::TRun>& runs = store.FRuns;
  runs.clear();
  ForEachRow(kept, [&](int X, int Y, int N) {
    runs.push_back({static_cast<qsizetype>(Y) * bpl + static_cast<qsizetype>(X) * 4, static_cast<size_t>(N) * 4});
  });
  std::sort(runs.begin(), runs.end(),
            [](const TImageStore::TRun& A, const TImageStore::TRun& B) { return A.At < B.At; });
  auto put = [&](const TImageStore::TRun& R) { std::memmove(now + R.At, old + R.At, R.Bytes); };
  if (shift > 0) std::for_each(runs.rbegin(), runs.rend(), put);
  else std::for_each(runs.begin(), runs.end(), put);
  Image = moved;
  return true;
}

QImage ImageInStore(std::shared_ptr<TImageStore>& Store, const QSize& Size) {
  if (Size.isEmpty()) return QImage();
  const qsizetype bpl = static_cast<qsizetype>(Size.width()) * 4;
  if (static_cast<qsizetype>(Size.height()) * bpl < kBornInStore) return QImage();
  auto store = std::make_shared<TImageStore>(Size.height(), bpl);
  if (!store->FBits) return QImage();
  // Half the spare rows on each side: either way some line scrolls pass
  // before the image has to be moved to an end of the block.
  const qsizetype middle = store->Spare() / bpl / 2 * bpl;
  QImage image = HeldImage(store, store->FBits + middle, Size.width(), Size.height(), bpl, QImage::Format_RGB32);
  if (!image.isNull()) Store = std::move(store);
  return image;
}

void MoveInPlace(QImage& Image, const QRect& Dest, int Dx, int Dy) {
  if (Dest.isEmpty()) return;
  // Rows are taken in the order that reads each source row before it is
  // overwritten (bottom up when moving down), and memmove copes with a row
  // that overlaps itself.
  uchar* const bits = Image.bits();
  const qsizetype bpl = Image.bytesPerLine();
  const size_t bytes = static_cast<size_t>(Dest.width()) * sizeof(uint32_t);
  auto row = [&](int y) {
    auto* to = reinterpret_cast<uint32_t*>(bits + (Dest.top() + y) * bpl) + Dest.left();
    auto* from = reinterpret_cast<const uint32_t*>(bits + (Dest.top() + y - Dy) * bpl) + Dest.left() - Dx;
    std::memmove(to, from, bytes);
  };
  if (Dy > 0)
    for (int y = Dest.height() - 1; y >= 0; --y) row(y);
  else
    for (int y = 0; y < Dest.height(); ++y) row(y);
}

}  // namespace kelbox::wnd
