// The drawn parts of the cell-format dialog: the items of its colour and
// style lists, the lines of the border preview and where a click on the
// preview lands, and the colour buttons of the pattern page.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <memory>
#include <optional>

#include "dialogs/CellFormatState.h"
#include "platform/controls/CustomControl.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {

class TCanvas;

// The pattern page's 40 colours, row by row (5 rows of 8).
constexpr Integer PatternColorCount = 40;
KELBOX_API TColor PatternColor(Integer Index);

// One item of a colour list: the swatch (the item's height less a pixel on
// every side, at its left) in the colour Text stands for, framed, and the
// text 5 pixels to its right. A text that is neither a name nor a number
// draws an unknown swatch: white, crossed out corner to corner in black.
// BoxColor is the list's own colour, which gives the swatch frame.
KELBOX_API void DrawColorItem(TCanvas* Canvas, const TRect& Rect, const String& Text, bool Selected, TColor BoxColor);
// One item of a pen or brush style list: a sample of the style named by
// Text ("psDash", "bsCross", ...) and the name beside it.
KELBOX_API void DrawStyleItem(TCanvas* Canvas, const TRect& Rect, const String& Text, bool Selected);
// The pen or brush style a list item names; nothing for another text.
KELBOX_API std::optional<TPenStyle> PenStyleOfName(const String& Name);
KELBOX_API std::optional<TBrushStyle> BrushStyleOfName(const String& Name);

// Which line of the border preview a click at (X, Y) in the picture's
// coordinates hits, given the four lines' rectangles in the same
// coordinates (in TFormatSide order). The sides are tried left, right, top,
// bottom; the first that takes the point wins.
KELBOX_API std::optional<TFormatSide> HitBorderSide(const std::array<TRect, 4>& Lines, Integer X, Integer Y);

// One line of the border preview: horizontal (lsTopLine, its height the
// border width) or vertical (lsLeftLine, its width the border width).
enum TLineShape : uint8_t { lsLeftLine, lsTopLine };

class KELBOX_API TLine : public TGraphicControl {
 public:
  explicit TLine(TComponent* AOwner);
  TColor GetLineColor() const { return FColor; }
  void SetLineColor(TColor Value);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TLineShape GetLineShape() const { return FLineShape; }
  void SetLineShape(TLineShape Value);
  TColor GetBrushColor() const { return FBrushColor; }
  void SetBrushColor(TColor Value);
  // The border width the line shows (its height or width by its shape).
  Integer GetLineWidth() const { return FLineShape == lsTopLine ? GetHeight() : GetWidth(); }
  void SetLineWidth(Integer Value);
  String ClassName() const override { return u"TLine"; }

 protected:
  void Paint() override;

 private:
  TColor FColor = clBlack;
  TPenStyle FStyle = psSolid;
  TLineShape FLineShape = lsLeftLine;
  TColor FBrushColor = clBtnFace;
};

// A button of the pattern page showing a glyph; the buttons of one parent
// form a group of which at most one is down. The colour a button stands for
// is its glyph's pixel (2, 2).
class KELBOX_API TEntityColorButton : public TGraphicControl {
 public:
  TEntityColorButton(TComponent* AOwner, Integer GlyphWidth, TColor Color);
  TBitmap* GetGlyph() const { return FGlyph.get(); }
  TColor GetGlyphColor() const;
  // Paints a 10 x 10 swatch of Color at (2, 2) of the glyph.
  void SetGlyphColor(TColor Color);
  bool GetDown() const { return FDown; }
  // Pressing one button releases the others of the parent.
  void SetDown(bool Value);
  void Click() override;
  String ClassName() const override { return u"TColorButton"; }

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TBitmap> FGlyph;
  bool FDown = false;
};

}  // namespace kelbox
