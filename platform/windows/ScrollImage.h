// Private to the window layer: moving the pixels of a window's image for a
// scroll.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelbox::wnd {

// Memory that a window's image can live in, taller than the image: spare
// rows lie above and below it. Scrolling the image then moves where it
// begins in the block, and only the pixels that must stay where they are
// are put back, instead of moving every pixel of the area: on a one-line
// scroll of a large window that copy of the whole window was the largest
// cost. A move that reaches the end of the spare rows first moves the
// image to the other end of the block, so that this whole-image copy comes
// once in many scrolls.
//
// The block is shared by the image that lives in it and the window: a copy
// of the image that a caller keeps refers to the same pixels, so the image
// is moved this way only while no copy shares it (it is detached), and the
// block lives until the last image in it is gone.
class TImageStore {
 public:
  TImageStore(int Height, qsizetype BytesPerLine);
  ~TImageStore();
  TImageStore(const TImageStore&) = delete;
  TImageStore& operator=(const TImageStore&) = delete;

  bool Fits(int Height, qsizetype BytesPerLine) const { return FHeight == Height && FBpl == BytesPerLine; }
  // Whether Image lives in this block.
  bool Holds(const QImage& Image) const;
  // The largest move, in bytes, that the spare rows take.
  qsizetype Spare() const { return FBytes - static_cast<qsizetype>(FHeight) * FBpl; }

 private:
  friend bool MoveInStore(std::shared_ptr<TImageStore>& Store, QImage& Image, const QRect& Dest, int Dx, int Dy,
                          const QRegion& Repainted);
  friend QImage ImageInStore(std::shared_ptr<TImageStore>& Store, const QSize& Size);
  uchar* FBits = nullptr;
  qsizetype FBytes = 0;
  int FHeight = 0;
  qsizetype FBpl = 0;
  // A run of pixels that stays where it is on a move: its place in the
  // image and its length, in bytes.
  struct TRun {
    qsizetype At;
    size_t Bytes;
  };
  std::vector<TRun> FRuns;  // the runs of one move, kept for the next
};

// Moves the pixels of Dest translated by (-Dx, -Dy) to Dest, inside Image;
// every pixel outside Dest keeps its value, but for those of Repainted,
// which are about to be painted again and are left as they come. Dest lies
// inside the image and so does its source. Uses (and makes, or replaces in
// Store) a block with spare rows where that is cheaper than moving the
// pixels of Dest; answers false, having changed nothing, where it is not.
bool MoveInStore(std::shared_ptr<TImageStore>& Store, QImage& Image, const QRect& Dest, int Dx, int Dy,
                 const QRegion& Repainted = QRegion());

// A new RGB32 image of Size (its pixels not set) that lives in a new block
// (put in Store) with half the spare rows above and half below it, for a
// window image large enough that its first scroll should not copy it: a
// scroll then only moves where it begins. A null image, Store untouched,
// for a smaller one or where the block could not be had.
QImage ImageInStore(std::shared_ptr<TImageStore>& Store, const QSize& Size);

// Moves the pixels as above, in place (memmove of scan lines).
void MoveInPlace(QImage& Image, const QRect& Dest, int Dx, int Dy);

}  // namespace kelbox::wnd
