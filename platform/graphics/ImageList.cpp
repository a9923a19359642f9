/*
 * Keeps equally sized ARGB images and draws them, or copies them into bitmaps, by index. Add and
 * AddMasked both reduce their transparency to a mask and pass it to AddImages, which cuts the
 * source into cells. Changes to the set of images end in Change, which calls the registered links
 * first and then the list's own handler. A link and its list point at each other, so whichever is
 * destroyed first clears the other's pointer.
 */
#include "platform/graphics/ImageList.h"

#include <QImage>
#include <algorithm>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicImage.h"

namespace kelbox {

TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (FOnChange) FOnChange(FSender);
}

TCustomImageList::TCustomImageList(Integer AWidth, Integer AHeight)
    : FWidth(std::max(1, AWidth)), FHeight(std::max(1, AHeight)) {}

TCustomImageList::~TCustomImageList() {
  // FLinks is emptied and each link's sender cleared before the first OnFree call, so a handler
  // already finds its link unregistered.
  const std::vector<TChangeLink*> links = std::move(FLinks);
  FLinks.clear();
  for (TChangeLink* l : links) l->FSender = nullptr;
  for (TChangeLink* l : links)
    if (l->FOnFree) l->FOnFree(this);
}

void TCustomImageList::Change() {
  // The loop runs over a copy, because a handler may register or unregister links and so alter
  // FLinks.
  for (TChangeLink* l : std::vector<TChangeLink*>(FLinks)) l->Change();
  if (FOnChange) FOnChange(this);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value || std::find(FLinks.begin(), FLinks.end(), Value) != FLinks.end()) return;
  // A link belongs to one list at a time; registering it here takes it off its former list.
  if (Value->FSender) Value->FSender->UnRegisterChanges(Value);
  Value->FSender = this;
  FLinks.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FLinks.begin(), FLinks.end(), Value);
  if (it == FLinks.end()) return;
  (*it)->FSender = nullptr;
  FLinks.erase(it);
}

void TCustomImageList::SetWidth(Integer Value) {
  Value = std::max(1, Value);
  if (Value == FWidth) return;
  // The size is checked before it is stored, so a refused value leaves the list and its images
  // untouched.
  CheckGraphicSize(Value, FHeight, u"Image list");
  FWidth = Value;
  Clear();
}

void TCustomImageList::SetHeight(Integer Value) {
  Value = std::max(1, Value);
  if (Value == FHeight) return;
  CheckGraphicSize(FWidth, Value, u"Image list");
  FHeight = Value;
  Clear();
}

Integer TCustomImageList::AddImages(const QImage& Colour, const QImage& Mask) {
  const QImage c = Colour.convertToFormat(QImage::Format_RGB32);
  const QImage m = Mask.isNull() ? QImage() : Mask.convertToFormat(QImage::Format_RGB32);
  const Integer first = GetCount();
  // With cells 16 wide, an image 40 wide gives two pieces and its last 8 columns are dropped; one
  // 10 wide still gives one piece.
  const int pieces = std::max(1, c.width() / FWidth);
  for (int i = 0; i < pieces; ++i) {
    QImage img(FWidth, FHeight, QImage::Format_ARGB32);
    // Cells start out transparent, so parts that a narrow or low source does not cover stay clear.
    img.fill(0);
    for (int y = 0; y < std::min(FHeight, c.height()); ++y)
      for (int x = 0; x < FWidth && i * FWidth + x < c.width(); ++x) {
        const int sx = i * FWidth + x;
        // Without a mask, or outside the area it covers, pixels count as opaque.
        const bool clear = !m.isNull() && sx < m.width() && y < m.height() && (m.pixel(sx, y) & 0xFFFFFF) != 0;
        img.setPixel(x, y, clear ? 0u : (c.pixel(sx, y) | 0xFF000000u));
      }
    FImages.push_back(std::move(img));
  }
  // Listeners are told once for the whole strip, after all pieces are in place.
  Change();
  return first;
}

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->GetEmpty()) return -1;
  QImage mask;
  if (Mask && !Mask->GetEmpty()) mask = Mask->GetImage();
  return AddImages(Image->GetImage(), mask);
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->GetEmpty()) return -1;
  const QImage& px = Image->GetImage();
  return AddImages(px, gfx::MaskOfColor(px, ColorToRGB(MaskColor)));
}

void TCustomImageList::Delete(Integer Index) {
  if (Index < 0 || Index >= GetCount()) return;
  FImages.erase(FImages.begin() + Index);
  Change();
}

void TCustomImageList::Clear() {
  FImages.clear();
  Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  if (!Canvas || Index < 0 || Index >= GetCount()) return;
  // Writing through scanLine detaches this copy from the stored image, so greying does not alter
  // the list.
  QImage img = FImages[static_cast<size_t>(Index)];
  if (!Enabled) {
    for (int y = 0; y < img.height(); ++y) {
      auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        // Greys are squeezed into the upper half of the range: black (0) becomes 128 and white
        // (255) stays 255. Alpha is kept, so the mask is the same as for the enabled image.
        const int g = 128 + qGray(px[x]) / 2;
        px[x] = qRgba(g, g, g, qAlpha(px[x]));
      }
    }
  }
  Canvas->Changing();
  gfx::BlitImageMasked(Canvas->GetHandle(), Bounds(X, Y, FWidth, FHeight), img, gfx::MaskOfAlpha(img));
  Canvas->Changed();
}

bool TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= GetCount()) return false;
  const QImage& src = FImages[static_cast<size_t>(Index)];
  QImage out(src.size(), QImage::Format_RGB32);
  const COLORREF bk = ColorToRGB(FBkColor);
  const QRgb back = qRgb(GetRValue(bk), GetGValue(bk), GetBValue(bk));
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      // The bitmap gets no alpha, so transparent pixels are replaced by the background colour that
      // applies at the time of the call.
      const QRgb p = src.pixel(x, y);
      out.setPixel(x, y, qAlpha(p) >= 128 ? (p | 0xFF000000u) : back);
    }
  Image->SetImage(out);
  return true;
}

}  // namespace kelbox
