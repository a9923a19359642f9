// TBrush: colour, style and pattern of area fills; the drawing handle is
// made on demand and dropped when an attribute changes.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/GraphicsObject.h"

namespace kelbox {

class TBitmap;

enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class KELBOX_API TBrush : public TGraphicsObject {
 public:
  TBrush() = default;
  ~TBrush() override;
  void Assign(const TBrush& Source);
  void Assign(TPersistent* Source) override;
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern bitmap (not owned; the caller keeps it alive while the brush
  // uses it). While one is set the brush paints the pattern; the style and
  // colour are kept for when it is removed (nullptr).
  TBitmap* GetBitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);
  HBRUSH GetHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }

 protected:
  void Changed() override;

 private:
  void FreeHandle();
  void Replace(const std::function<void()>& change);
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
  HBRUSH FHandle = nullptr;
  // FHandle was made by CreateSolidBrush with FHandleColor (not a stock,
  // pattern or hatch brush).
  bool FHandleSolid = false;
  COLORREF FHandleColor = 0;
  // The solid brush a change last put aside, and its colour: a canvas that
  // switches its brush between clear (for text) and solid (for a fill) for
  // every cell takes it back instead of making and deleting one each time.
  // Owned, never selected while it is aside.
  HBRUSH FSpare = nullptr;
  COLORREF FSpareColor = 0;
};

}  // namespace kelbox
