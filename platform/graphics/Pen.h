// TPen: colour, width, style and raster mode of lines and outlines; the
// drawing handle is made on demand and dropped when an attribute that
// shapes it changes. The mode is not part of the handle: a canvas applies
// it (SetROP2) whenever it selects the pen.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/GraphicsObject.h"

namespace kelbox {

// The ordinals are the platform's PS_ values (stored in cell records).
enum TPenStyle : uint8_t {
  psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};
enum TPenMode : uint8_t {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
  pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

// The R2_ raster mode of a pen mode.
KELBOX_API int PenModeToRop2(TPenMode Mode);

class KELBOX_API TPen : public TGraphicsObject {
 public:
  TPen() = default;
  ~TPen() override;
  void Assign(const TPen& Source);
  void Assign(TPersistent* Source) override;

  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  Integer GetWidth() const { return FWidth; }
  // Widths below 0 are taken as 0 (thinnest line).
  void SetWidth(Integer Value);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode GetMode() const { return FMode; }
  void SetMode(TPenMode Value);

  HPEN GetHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }

 private:
  template <class F>
  void Replace(F&& change, bool keepHandle = false);
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  HPEN FHandle = nullptr;
};

}  // namespace kelbox
