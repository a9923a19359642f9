// The colour-map optimiser: replaces every colour map of an image by one
// global map of at most 256 colours, ordered by use, with one black entry
// kept for transparency when some frame really uses its transparent index.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "content/gif/GIFFrame.h"

namespace kelbox {

struct TOptimizeEntry {
  int32_t Count = 0;  // pixels using the colour; 0 once merged; -1 once pruned
  int32_t OldIndex = 0;
  int32_t NewIndex = 256;  // 256 until assigned
  uint32_t Color = 0;      // red, green, blue bytes, lowest first
  TOptimizeEntry* SameAs = nullptr;
};

// The use of the colours of one colour map by the frames that use it.
class KELBOX_API THistogram : public TObject {
 public:
  explicit THistogram(TGIFColorMap* AColorMap);
  // Counts a frame's pixels; true when the frame is transparent and its
  // transparent index really occurs.
  bool ProcessSubImage(TGIFSubImage* Image);
  // Drops unused entries (sorted by use); answers the entries kept.
  int32_t Prune();
  void MapImages(bool UseTransparency, Byte NewTransparentColorIndex);
  int32_t GetCount() const { return FCount; }
  TGIFColorMap* GetColorMap() const { return FColorMap; }
  const std::vector<TOptimizeEntry*>& List() const { return FList; }

 private:
  std::vector<TOptimizeEntry> FEntries;
  int32_t FCount = 0;
  TGIFColorMap* FColorMap;  // not owned
  std::vector<TOptimizeEntry*> FList;
  std::vector<TGIFSubImage*> FImages;  // not owned
};

class KELBOX_API TColorMapOptimizer : public TObject {
 public:
  explicit TColorMapOptimizer(TGIFImage* AImage);
  ~TColorMapOptimizer() override;
  void Optimize();

 private:
  TGIFImage* FImage;  // not owned
  std::vector<std::unique_ptr<THistogram>> FHistogramList;
  std::vector<TOptimizeEntry*> FHistogram;
  TColorMap FColorMap{};
  int32_t FFinalCount = 0;
  bool FUseTransparency = false;
  Byte FNewTransparentColorIndex = 0;
};

}  // namespace kelbox
