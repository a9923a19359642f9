// The base classes of the blocks of a GIF stream (TGIFItem) and of the
// owned lists of blocks (TGIFList), and the header block with the logical
// screen descriptor and the global colour map.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "content/gif/GIFColorMap.h"

namespace kelbox {

class KELBOX_API TGIFItem : public TPersistent {
 public:
  explicit TGIFItem(TGIFImage* GIFImage) : FGIFImage(GIFImage) {}
  virtual TGIFVersion GetVersion() const { return gv87a; }
  virtual void Warning(TGIFSeverity Severity, const String& Message);
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void LoadFromStream(TStream* Stream) = 0;
  void SaveToFile(const String& FileName);
  void LoadFromFile(const String& FileName);
  TGIFImage* GetImage() const { return FGIFImage; }

 private:
  TGIFImage* FGIFImage;  // not owned
};

// An owned list of items in stream order.
template <class T>
class TGIFList : public TPersistent {
 public:
  explicit TGIFList(TGIFImage* Image) : FImage(Image) {}
  ~TGIFList() override { Clear(); }
  TGIFList(const TGIFList&) = delete;
  TGIFList& operator=(const TGIFList&) = delete;

  void Clear() {
    while (!FItems.empty()) Delete(0);
  }
  // Takes the item out, then frees it.
  void Delete(int32_t Index) {
    T* item = FItems.at(static_cast<size_t>(Index));
    FItems.erase(FItems.begin() + Index);
    delete item;
  }
  // Takes the item out without freeing it; its former index or -1.
  int32_t Remove(T* Item) {
    const int32_t i = IndexOf(Item);
    if (i >= 0) FItems.erase(FItems.begin() + i);
    return i;
  }
  T* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)); }
  void SetItems(int32_t Index, T* Item) { FItems.at(static_cast<size_t>(Index)) = Item; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The list owns the item from here on.
  int32_t Add(T* Item) {
    FItems.push_back(Item);
    return Count() - 1;
  }
  void Insert(int32_t Index, T* Item) { FItems.insert(FItems.begin() + Index, Item); }
  void Exchange(int32_t A, int32_t B) { std::swap(FItems.at(size_t(A)), FItems.at(size_t(B))); }
  void Move(int32_t From, int32_t To) {
    T* item = Items(From);
    FItems.erase(FItems.begin() + From);
    FItems.insert(FItems.begin() + To, item);
  }
  T* First() const { return FItems.empty() ? nullptr : FItems.front(); }
  T* Last() const { return FItems.empty() ? nullptr : FItems.back(); }
  int32_t IndexOf(const T* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Item) return static_cast<int32_t>(i);
    return -1;
  }
  virtual void SaveToStream(TStream* Stream) {
    for (T* item : FItems) item->SaveToStream(Stream);
  }
  TGIFImage* GetImage() const { return FImage; }

 private:
  std::vector<T*> FItems;  // owned
  TGIFImage* FImage;       // not owned
};

#pragma pack(push, 1)
struct TLogicalScreenDescriptor {
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  Byte PackedFields = 0;  // 7: global table, 6-4: resolution - 1, 3: sorted, 2-0: size exponent - 1
  Byte BackgroundColorIndex = 0;
  Byte AspectRatio = 0;
};
#pragma pack(pop)
static_assert(sizeof(TLogicalScreenDescriptor) == 7);

class KELBOX_API TGIFHeader : public TGIFItem {
 public:
  explicit TGIFHeader(TGIFImage* GIFImage);
  ~TGIFHeader() override;
  void Assign(TPersistent* Source) override;
  void Clear();
  // The packed fields as the next save writes them.
  void Prepare();
  void SaveToStream(TStream* Stream) override;
  void LoadFromStream(TStream* Stream) override;
  TGIFVersion GetVersion() const override;

  TGIFColorMap* GetColorMap() const { return FColorMap.get(); }
  TColor GetBackgroundColor();
  void SetBackgroundColor(TColor Color);
  Byte GetBackgroundColorIndex() const { return FLogicalScreenDescriptor.BackgroundColorIndex; }
  void SetBackgroundColorIndex(Byte Index);
  int32_t GetBitsPerPixel() const { return FColorMap->GetBitsPerPixel(); }
  int32_t GetColorResolution() const { return FColorMap->GetBitsPerPixel() - 1; }
  uint16_t GetWidth() const { return FLogicalScreenDescriptor.ScreenWidth; }
  void SetWidth(uint16_t Value) { FLogicalScreenDescriptor.ScreenWidth = Value; }
  uint16_t GetHeight() const { return FLogicalScreenDescriptor.ScreenHeight; }
  void SetHeight(uint16_t Value) { FLogicalScreenDescriptor.ScreenHeight = Value; }
  Byte GetAspectRatio() const { return FLogicalScreenDescriptor.AspectRatio; }
  void SetAspectRatio(Byte Value) { FLogicalScreenDescriptor.AspectRatio = Value; }
  Byte GetPackedFields() const { return FLogicalScreenDescriptor.PackedFields; }

 private:
  TLogicalScreenDescriptor FLogicalScreenDescriptor;
  std::unique_ptr<TGIFGlobalColorMap> FColorMap;
};

// The one-byte end of a GIF stream.
class KELBOX_API TGIFTrailer : public TGIFItem {
 public:
  using TGIFItem::TGIFItem;
  void SaveToStream(TStream* Stream) override;
  void LoadFromStream(TStream* Stream) override;
};

}  // namespace kelbox
