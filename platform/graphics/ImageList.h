// TCustomImageList / TImageList: a row of equally sized images, each with
// its transparency, drawn by index. Change links tell their owners (a
// grid, a toolbar) when the list changes.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include <QImage>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"

namespace kelbox {

class TBitmap;
class TCustomImageList;

class KELBOX_API TChangeLink : public TObject {
 public:
  ~TChangeLink() override;
  TCustomImageList* GetSender() const { return FSender; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  // Called with the list when the list the link is registered with goes,
  // so that its owner lets go of it (the link is unregistered by then).
  void SetOnFree(TNotifyEvent Value) { FOnFree = std::move(Value); }
  void Change();

 private:
  friend class TCustomImageList;
  TCustomImageList* FSender = nullptr;
  TNotifyEvent FOnChange, FOnFree;
};

class KELBOX_API TCustomImageList : public TPersistent {
 public:
  explicit TCustomImageList(Integer AWidth = 16, Integer AHeight = 16);
  ~TCustomImageList() override;

  Integer GetWidth() const { return FWidth; }
  Integer GetHeight() const { return FHeight; }
  // Changing the size empties the list.
  void SetWidth(Integer Value);
  void SetHeight(Integer Value);
  Integer GetCount() const { return static_cast<Integer>(FImages.size()); }

  // Adds the images of Image (one per Width pixels across; a narrower one
  // is one image). Mask: white pixels are transparent; nullptr: opaque.
  // Returns the index of the first image added, -1 for an empty image.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // The same with the pixels of MaskColor transparent.
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  void Delete(Integer Index);
  void Clear();
  // Draws image Index at X, Y; a disabled image is drawn greyed.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  // The image Index (transparent pixels in the list's background colour)
  // into Image, sized to the list's size; false for a bad index.
  bool GetBitmap(Integer Index, TBitmap* Image);
  TColor GetBkColor() const { return FBkColor; }
  void SetBkColor(TColor Value) { FBkColor = Value; }

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  virtual void Change();

 private:
  Integer AddImages(const QImage& Colour, const QImage& Mask);
  Integer FWidth, FHeight;
  TColor FBkColor = clWhite;
  std::vector<QImage> FImages;  // ARGB: alpha 0 where transparent
  std::vector<TChangeLink*> FLinks;
  TNotifyEvent FOnChange;
};

class KELBOX_API TImageList : public TCustomImageList {
 public:
  using TCustomImageList::TCustomImageList;
};

}  // namespace kelbox
