// Shrinking an image: the colour-map optimiser (one global map for all
// frames, most used colours first), Optimize (clean-up, merge, crop) and Pack.
#include <algorithm>
#include <cstdlib>

#include "content/gif/GIFImage.h"
#include "content/gif/GIFOptimize.h"

namespace kelbox {

// ---- histogram ------------------------------------------------------------------

THistogram::THistogram(TGIFColorMap* AColorMap) : FColorMap(AColorMap) {
  FCount = AColorMap->GetCount();
  // Sized once and not grown later: FList, and later the optimiser's FHistogram and SameAs links,
  // hold addresses of these entries, and a reallocation would leave them dangling.
  FEntries.resize(static_cast<size_t>(FCount));
  for (int32_t i = 0; i < FCount; ++i) {
    const TGIFColor& c = AColorMap->Entry(i);
    FEntries[i].OldIndex = i;
    // Red sits in the low byte, so red 0x10, green 0x20, blue 0x30 packs to 0x302010. Equal
    // colours give equal numbers, which is what the merge in Optimize compares.
    FEntries[i].Color = uint32_t(c.Red) | (uint32_t(c.Green) << 8) | (uint32_t(c.Blue) << 16);
    FList.push_back(&FEntries[i]);
  }
}

// Besides counting, this remembers the frame for MapImages, so a frame must be passed to one
// histogram once. Call it before Prune, which changes FCount, the bound of the range check here.
bool THistogram::ProcessSubImage(TGIFSubImage* Image) {
  if (Image->GetEmpty()) return false;
  FImages.push_back(Image);
  auto* gce = Image->GetGraphicControlExtension();
  const bool transparent = Image->GetTransparent() && gce;
  // A pixel is a byte and cannot equal -1, so without transparency no pixel takes the transparent
  // branch.
  const int32_t t = transparent ? gce->GetTransparentColorIndex() : -1;
  bool used = false;
  Byte* p = Image->GetData();
  for (int64_t i = 0; i < Image->GetDataSize(); ++i) {
    // Tested before the range check: a transparent index may lie beyond the colour map and must
    // not be rewritten to 0.
    if (p[i] == t) {
      used = true;
      continue;
    }
    if (p[i] >= FCount) {
      // The pixel data itself is changed, so the pixel is counted, and later mapped, as colour 0.
      p[i] = 0;
      Image->Warning(gsWarning, u"Color not in color table");
      if (FCount == 0) continue;
    }
    // Stops at INT32_MAX, since a wrapped, negative count would sort behind the unused entries.
    if (FEntries[p[i]].Count < INT32_MAX) ++FEntries[p[i]].Count;
  }
  // The flag had no pixel behind it. Clearing it saves the optimiser from giving up one of its 256
  // places for this frame.
  if (transparent && !used) {
    gce->SetTransparentColorIndex(0);
    gce->SetTransparent(false);
  }
  return transparent && used;
}

// Sorting by falling count gathers the zeros at the end, where they are cut off. Counts 5, 0, 9
// leave the list 9, 5, mark the middle entry -1 and return 2. The entries themselves stay in
// FEntries; only the pointers go.
int32_t THistogram::Prune() {
  std::stable_sort(FList.begin(), FList.end(), [](auto* a, auto* b) { return a->Count > b->Count; });
  auto firstUnused = std::find_if(FList.begin(), FList.end(), [](auto* e) { return e->Count == 0; });
  for (auto it = firstUnused; it != FList.end(); ++it) (*it)->Count = -1;
  FList.erase(firstUnused, FList.end());
  FCount = static_cast<int32_t>(FList.size());
  return FCount;
}

// Rewrites pixels in place through a table from old to new index, so each entry still in FList
// needs its NewIndex first. It must run once: a second pass would take new indices for old ones.
void THistogram::MapImages(bool UseTransparency, Byte NewTransparentColorIndex) {
  // Old indices without an assignment stay 0. Those are the pruned ones, which no opaque pixel
  // uses.
  std::array<Byte, 256> map{};
  for (TOptimizeEntry* e : FList) map[e->OldIndex] = static_cast<Byte>(e->NewIndex);
  for (TOptimizeEntry& e : FEntries)
    if (e.NewIndex < 256) map[e.OldIndex] = static_cast<Byte>(e.NewIndex);
  for (TGIFSubImage* s : FImages) {
    auto* gce = s->GetGraphicControlExtension();
    const bool transparent = UseTransparency && s->GetTransparent() && gce;
    const int32_t t = transparent ? gce->GetTransparentColorIndex() : -1;
    Byte* p = s->GetData();
    // The old value decides both cases, so a colour whose new index happens to equal the old
    // transparent index is not mistaken for transparency. The frame's own index is updated only
    // after its pixels.
    for (int64_t i = 0; i < s->GetDataSize(); ++i) p[i] = p[i] == t ? NewTransparentColorIndex : map[p[i]];
    if (transparent) gce->SetTransparentColorIndex(NewTransparentColorIndex);
  }
}

// ---- optimiser ----------------------------------------------------------------

TColorMapOptimizer::TColorMapOptimizer(TGIFImage* AImage) : FImage(AImage) {}
TColorMapOptimizer::~TColorMapOptimizer() = default;

// Counts colours per map, merges equal ones, ranks them by use, gives each a new index and only
// then touches maps and pixels. PaintStop precedes the lock because it joins the painter threads,
// and an ending painter may need FPaintersLock itself in ReleaseOwnerRef.
void TColorMapOptimizer::Optimize() {
  FImage->PaintStop();
  // No painter starts while the maps and the pixels change.
  std::lock_guard<std::recursive_mutex> lock(FImage->FPaintersLock);
  TGIFImageList* frames = FImage->GetImages();
  FUseTransparency = false;
  // Frames without a map of their own share one histogram of the global map; the second loop gives
  // each frame with a local map its own. Every frame counted is therefore in exactly one
  // histogram.
  if (FImage->GetColorMap()->GetCount() > 0) {
    auto h = std::make_unique<THistogram>(FImage->GetColorMap());
    bool counted = false;
    for (int32_t i = 0; i < frames->Count(); ++i) {
      TGIFSubImage* s = frames->Images(i);
      if (s->GetEmpty() || s->GetColorMap()->GetCount() > 0) continue;
      counted = true;
      if (h->ProcessSubImage(s)) FUseTransparency = true;
    }
    // A global map that no frame uses adds no colours to the new map.
    if (counted) FHistogramList.push_back(std::move(h));
  }
  for (int32_t i = 0; i < frames->Count(); ++i) {
    TGIFSubImage* s = frames->Images(i);
    if (s->GetEmpty() || s->GetColorMap()->GetCount() == 0) continue;
    auto h = std::make_unique<THistogram>(s->GetColorMap());
    if (h->ProcessSubImage(s)) FUseTransparency = true;
    FHistogramList.push_back(std::move(h));
  }
  // With no frame counted, the maps and pixels stay as they are.
  if (FHistogramList.empty()) return;
  for (auto& h : FHistogramList) {
    h->Prune();
    for (TOptimizeEntry* e : h->List()) FHistogram.push_back(e);
  }
  // Equal colours of different maps become one entry.
  std::stable_sort(FHistogram.begin(), FHistogram.end(), [](auto* a, auto* b) { return a->Color > b->Color; });
  // Sorting has put equal colours side by side. A colour counted 30 in one map and 20 in another
  // ends as 50 on the first entry and 0 on the second, whose SameAs points to the first.
  for (size_t i = 0; i < FHistogram.size();) {
    size_t j = i + 1;
    while (j < FHistogram.size() && FHistogram[j]->Color == FHistogram[i]->Color) {
      FHistogram[i]->Count += FHistogram[j]->Count;
      FHistogram[j]->Count = 0;
      FHistogram[j]->SameAs = FHistogram[i];
      ++j;
    }
    i = j;
  }
  // Ranks the merged totals. The entries set to 0 sink to the end, where the loop that hands out
  // indices stops.
  std::stable_sort(FHistogram.begin(), FHistogram.end(), [](auto* a, auto* b) { return a->Count > b->Count; });
  // One place is held back for the transparent entry. With 300 distinct colours and transparency,
  // 0 to 254 are kept, 255 becomes transparent and the other 45 go to their nearest kept colour.
  const int32_t limit = FUseTransparency ? 255 : 256;
  FFinalCount = 0;
  while (FFinalCount < limit && FFinalCount < static_cast<int32_t>(FHistogram.size()) &&
         FHistogram[FFinalCount]->Count > 0) {
    TOptimizeEntry* e = FHistogram[FFinalCount];
    e->NewIndex = FFinalCount;
    FColorMap[FFinalCount] = {Byte(e->Color & 0xFF), Byte((e->Color >> 8) & 0xFF), Byte((e->Color >> 16) & 0xFF)};
    ++FFinalCount;
  }
  for (size_t i = static_cast<size_t>(FFinalCount); i < FHistogram.size(); ++i) {
    TOptimizeEntry* e = FHistogram[i];
    if (e->Count == 0 && e->SameAs) {
      // Merged entries come after the colour they were merged into.
      TOptimizeEntry* target = e->SameAs;
      if (target->NewIndex >= 256) {
        // The target did not fit: map it first.
        int32_t best = 0, bestDist = 765 + 1;
        for (int32_t k = 0; k < FFinalCount; ++k) {
          const TGIFColor& c = FColorMap[k];
          const int32_t d = std::abs(int32_t(c.Red) - int32_t(target->Color & 0xFF)) +
                            std::abs(int32_t(c.Green) - int32_t((target->Color >> 8) & 0xFF)) +
                            std::abs(int32_t(c.Blue) - int32_t((target->Color >> 16) & 0xFF));
          if (d < bestDist) {
            bestDist = d;
            best = k;
          }
        }
        target->NewIndex = best;
      }
      e->NewIndex = target->NewIndex;
      continue;
    }
    // The nearest kept colour by the sum of absolute channel differences;
    // the earlier (more used) of equals.
    int32_t best = 0, bestDist = 765 + 1;
    // Three channels differ by at most 3 * 255 = 765, so the start value 766 lets the first
    // candidate win. Colours (10, 20, 30) and (12, 20, 25) are 2 + 0 + 5 = 7 apart.
    for (int32_t k = 0; k < FFinalCount; ++k) {
      const TGIFColor& c = FColorMap[k];
      const int32_t d = std::abs(int32_t(c.Red) - int32_t(e->Color & 0xFF)) +
                        std::abs(int32_t(c.Green) - int32_t((e->Color >> 8) & 0xFF)) +
                        std::abs(int32_t(c.Blue) - int32_t((e->Color >> 16) & 0xFF));
      if (d < bestDist) {
        bestDist = d;
        best = k;
      }
    }
    e->NewIndex = best;
  }
  if (FUseTransparency) {
    // Added after the nearest-colour search, so no opaque colour can be mapped to this entry. The
    // limit of 255 ensures that the index fits a byte.
    FNewTransparentColorIndex = static_cast<Byte>(FFinalCount);
    FColorMap[FFinalCount] = {0, 0, 0};
    ++FFinalCount;
  }
  // The background index names a colour of the old global map: it moves to
  // that colour (or the nearest kept one) in the new map.
  TGIFColorMap* global = FImage->GetColorMap();
  const int32_t bg = FImage->GetBackgroundColorIndex();
  int32_t newBg = 0;
  // Must be looked up before ImportColorMap replaces the old map. An index past its end, or an
  // image without a global map, gives background 0.
  if (bg < global->GetCount()) {
    const TGIFColor c = global->Entry(bg);
    int32_t bestDist = 765 + 1;
    for (int32_t k = 0; k < FFinalCount; ++k) {
      const int32_t d = std::abs(int32_t(FColorMap[k].Red) - c.Red) + std::abs(int32_t(FColorMap[k].Green) - c.Green) +
                        std::abs(int32_t(FColorMap[k].Blue) - c.Blue);
      if (d < bestDist) {
        bestDist = d;
        newBg = k;
      }
    }
  }
  // Frames without a local map use the global one. Clearing the maps before the pixels are mapped
  // does no harm, as MapImages works from the histogram entries alone.
  for (int32_t i = 0; i < frames->Count(); ++i) frames->Images(i)->GetColorMap()->Clear();
  FImage->GetColorMap()->ImportColorMap(FColorMap, FFinalCount);
  FImage->SetBackgroundColorIndex(static_cast<Byte>(newBg));
  FImage->GetColorMap()->SetOptimized(true);
  for (auto& h : FHistogramList) h->MapImages(FUseTransparency, FNewTransparentColorIndex);
  for (int32_t i = 0; i < frames->Count(); ++i) {
    // Bitmaps and palettes made from the old maps no longer match the data.
    frames->Images(i)->FreeBitmap();
    frames->Images(i)->SetPalette(nullptr);
  }
  FImage->SetPalette(nullptr);
}

// ---- the image's optimisations ---------------------------------------------------

void TGIFImage::OptimizeColorMap() {
  // A new optimiser for each run: its lists are filled by Optimize and not emptied.
  TColorMapOptimizer optimizer(this);
  optimizer.Optimize();
}

// Drops the cached bitmaps and palettes, then makes a lone frame's local map the global one. The
// pixels keep their indices because the colours keep their places. With several frames this would
// not do, as their maps may differ.
void TGIFImage::Pack() {
  FreeBitmap();
  SetPalette(nullptr);
  for (int32_t i = 0; i < FImages->Count(); ++i) {
    FImages->Images(i)->FreeBitmap();
    FImages->Images(i)->SetPalette(nullptr);
  }
  if (FHeader->GetColorMap()->GetCount() == 0 && FImages->Count() == 1) {
    TGIFSubImage* s = FImages->Images(0);
    FHeader->GetColorMap()->Assign(s->GetColorMap());
    s->GetColorMap()->Clear();
  }
}

namespace {
// The enumerator is a bit position, not a mask: value 3 tests the bit worth 8.
bool HasOption(TGIFOptimizeOptions Options, TGIFOptimizeOption O) { return Options & (1u << O); }

// Compares with the transparent index without asking whether transparency is on, which the caller
// checks first. For index 5, the pixels 5 5 7 give true and 5 5 5 false.
bool HasOpaquePixel(TGIFSubImage* Frame) {
  auto* gce = Frame->GetGraphicControlExtension();
  if (!gce) return true;
  const Byte t = gce->GetTransparentColorIndex();
  const Byte* p = Frame->GetData();
  return std::find_if(p, p + Frame->GetDataSize(), [t](Byte b) { return b != t; }) != p + Frame->GetDataSize();
}

// Right and bottom edges are exclusive: a rectangle ending at 10 and one starting at 10 do not
// overlap.
bool Overlap(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Removing a disposal is safe only where restoring frame i's area cannot be
// seen: the next frame is opaque and covers all of frame i, and does not
// restore what was there before it (a next frame disposed to the previous
// picture brings frame i's disposal back into view).
bool DisposalInvisible(TGIFSubImage* Frame, TGIFSubImage* Next) {
  // Whether the next frame is opaque is not tested here; the caller must have done so.
  const TRect a = Frame->GetBoundsRect(), b = Next->GetBoundsRect();
  auto* gce = Next->GetGraphicControlExtension();
  if (gce && gce->GetDisposal() == dmPrevious) return false;
  return b.Left <= a.Left && b.Top <= a.Top && b.Right >= a.Right && b.Bottom >= a.Bottom;
}
}  // namespace

void TGIFImage::Optimize(TGIFOptimizeOptions Options, TColorReduction ColorReduction, TDitherMode, int32_t) {
  if (GetEmpty()) return;
  PaintStop();
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  // Six steps a frame: one each for colour maps, merge, crop and the last pass, two for clean-up.
  // Skipped passes add their share too, so 10 frames make 60 steps whatever the options.
  const int32_t total = 6 * FImages->Count();
  int32_t step = 0;
  auto report = [&] { DoProgress(this, psRunning, GIFPercent(std::min(step, total), total), false, u"Optimizing..."); };
  DoProgress(this, psStarting, 0, false, u"Optimizing...");
  try {
    if (HasOption(Options, ooColorMap)) {
      // Each map is optimised by itself here; joining them into one global map is left to
      // OptimizeColorMap.
      if (GetColorMap()->GetCount() > 0) GetColorMap()->Optimize();
      for (int32_t i = 0; i < FImages->Count(); ++i, ++step) {
        if (FImages->Images(i)->GetColorMap()->GetCount() > 0) FImages->Images(i)->GetColorMap()->Optimize();
        report();
      }
    } else {
      step += FImages->Count();
    }
    if (HasOption(Options, ooCleanup)) {
      for (int32_t i = 0; i < FImages->Count(); ++i, ++step) {
        TGIFSubImage* s = FImages->Images(i);
        auto* gce = s->GetGraphicControlExtension();
        if (s->GetTransparent() && gce && !s->GetEmpty()) {
          const Byte t = gce->GetTransparentColorIndex();
          const Byte* p = s->GetData();
          // Runs for all frames before the disposal pass below, which asks whether the following
          // frame is transparent.
          if (std::find(p, p + s->GetDataSize(), t) == p + s->GetDataSize()) gce->SetTransparent(false);
        }
        report();
      }
      for (int32_t i = 0; i + 1 < FImages->Count(); ++i, ++step) {
        TGIFSubImage* s = FImages->Images(i);
        TGIFSubImage* next = FImages->Images(i + 1);
        auto* gce = s->GetGraphicControlExtension();
        if (gce && (gce->GetDisposal() == dmBackground || gce->GetDisposal() == dmPrevious) &&
            !next->GetTransparent() && Overlap(s->GetBoundsRect(), next->GetBoundsRect())) {
          if (DisposalInvisible(s, next)) gce->SetDisposal(dmNone);
          report();
        }
      }
      // Stands for the last frame, which has no successor and keeps its disposal.
      ++step;
    } else {
      step += 2 * FImages->Count();
    }
    if (HasOption(Options, ooMerge)) {
      // From the last frame down, so each frame is merged against an earlier one that has not been
      // merged itself yet.
      for (int32_t i = FImages->Count() - 1; i >= 1; --i, ++step) {
        int32_t prev = i - 1;
        // A frame disposed to the previous picture leaves nothing behind, so the search goes back
        // to the frame whose picture still stands. If frames 1 and 2 are such, frame 3 is merged
        // with frame 0.
        while (prev > 0 && FImages->Images(prev)->GetGraphicControlExtension() &&
               FImages->Images(prev)->GetGraphicControlExtension()->GetDisposal() == dmPrevious)
          --prev;
        FImages->Images(i)->Merge(FImages->Images(prev));
        report();
      }
      ++step;
    } else {
      step += FImages->Count();
    }
    if (HasOption(Options, ooCrop)) {
      // Backwards, so a deletion does not shift frames still to be visited, and delays add up:
      // with delays 3, 5, 10 and the last two frames dropped, frame 1 first gets 15, then frame 0
      // gets 18.
      for (int32_t i = FImages->Count() - 1; i >= 0; --i, ++step) {
        TGIFSubImage* s = FImages->Images(i);
        // A first frame with nothing opaque stays whole: cropping it away
        // would take the image's loop block and its lead-in time with it.
        if (!s->GetEmpty() && s->GetTransparent() && (i > 0 || HasOpaquePixel(s))) {
          // Cropping a frame away clears its extensions: note the delay first.
          const int32_t delay = s->GetGraphicControlExtension() ? s->GetGraphicControlExtension()->GetDelay() : 0;
          s->Crop();
          if (s->GetEmpty()) {
            // The frame before shows on for the time the dropped one showed,
            // opaque or not, so the animation keeps its timing.
            if (i > 0 && delay > 0) {
              TGIFSubImage* prev = FImages->Images(i - 1);
              auto* to = prev->GetGraphicControlExtension();
              if (!to) {
                to = new TGIFGraphicControlExtension(prev);
                prev->GetExtensions()->Add(to);
              }
              // The delay has 16 bits: 65530 + 10 is held at 65535 instead of wrapping to 4.
              to->SetDelay(static_cast<uint16_t>(std::min<int32_t>(65535, int32_t(to->GetDelay()) + delay)));
            }
            FImages->Delete(i);
          }
        }
        report();
      }
    } else {
      step += FImages->Count();
    }
    // Uses the count left after the crop: of 10 frames with 2 dropped, the steps end at 58 of 60,
    // and the closing call reports 100.
    step += FImages->Count();
    if (HasOption(Options, ooCleanup)) {
      // Taken after the crop, which may have left one frame, and fixed before the loop deletes
      // more. A lone frame needs no loop block, delay or disposal.
      const bool single = FImages->Count() == 1;
      for (int32_t i = FImages->Count() - 1; i >= 0; --i) {
        TGIFSubImage* s = FImages->Images(i);
        TGIFExtensionList* exts = s->GetExtensions();
        for (int32_t e = exts->Count() - 1; e >= 0; --e) {
          TGIFExtension* ext = exts->Items(e);
          const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(ext) != nullptr;
          if (dynamic_cast<TGIFCommentExtension*>(ext) || dynamic_cast<TGIFTextExtension*>(ext) ||
              dynamic_cast<TGIFUnknownAppExtension*>(ext) || (loop && (i != 0 || single)))
            exts->Delete(e);
        }
        // The extension goes when it says nothing. A delay of 10 keeps it in an animation but not
        // on a lone frame; transparency or user input keeps it in both.
        if (auto* gce = s->GetGraphicControlExtension()) {
          const bool nothing = (gce->GetDelay() == 0 || single) && !gce->GetTransparent() && !gce->GetUserInput() &&
                               (gce->GetDisposal() == dmNone || gce->GetDisposal() == dmNoDisposal || single);
          if (nothing) exts->Delete(exts->IndexOf(gce));
        }
        // Comes after the extensions are thinned out, since an empty frame is kept as long as it
        // still carries one.
        if (s->GetEmpty() && exts->Count() == 0) FImages->Delete(i);
      }
      report();
    } else if (HasOption(Options, ooReduceColors) && ColorReduction == rmPalette) {
      GIFError("Invalid reduction method");
    }
  } catch (...) {
    // Whoever saw psStarting also gets psEnding on failure. Passes already done are not undone.
    DoProgress(this, psEnding, 0, false, u"Optimizing...");
    throw;
  }
  FreeBitmap();
  DoProgress(this, psEnding, 100, false, u"Optimizing...");
}

}  // namespace kelbox
