// The colours of an .xlsx workbook's styles: a colour is named by its RGB
// value, by an entry of the legacy indexed palette (which the styles may
// replace), by a slot of the theme's colour scheme, or as automatic, and
// any of them may be lightened or darkened by a tint.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "grid/data/GridImportXml.h"
#include "platform/graphics/Colors.h"

namespace kelbox::gridimport {

// A colour as a style element (<color>, <fgColor>, <bgColor>) names it.
struct TXlsxColour {
  enum TKind : uint8_t { xcNone, xcAuto, xcRgb, xcIndexed, xcTheme };
  TKind Kind = xcNone;
  uint32_t Value = 0;  // 0xRRGGBB for xcRgb, the entry's number otherwise
  double Tint = 0;     // -1 (black) .. 1 (white)
};

// The colour the attributes of a style's colour element name. automatic
// wins over the others, then rgb, theme and indexed; a value that is no
// colour of its kind (a hex number of another length, a negative or huge
// index, a tint that is no number) is left out, so that an element with
// nothing left names no colour.
TXlsxColour ReadXlsxColour(const std::vector<TXmlAttr>& Attrs);

// The legacy palette has 64 entries; 64 is the system's foreground (text)
// colour and 65 its background.
constexpr size_t XlsxIndexedCount = 64;
// Theme slots: 0 light 1 (the background), 1 dark 1 (the text), 2 light 2,
// 3 dark 2, 4..9 accent 1..6, 10 hyperlink, 11 followed hyperlink.
constexpr size_t XlsxThemeCount = 12;

class TXlsxPalette {
 public:
  TXlsxPalette();
  // Entry Index of the indexed palette becomes Rgb (0xRRGGBB); an index
  // past the palette's entries is left out.
  void SetIndexed(size_t Index, uint32_t Rgb);
  // Theme slot Slot holds Rgb.
  void SetTheme(size_t Slot, uint32_t Rgb);
  // What C names, tint applied; nothing for no colour, automatic, or a
  // theme slot the workbook's theme does not give.
  std::optional<TColor> Resolve(const TXlsxColour& C) const;

 private:
  std::array<uint32_t, XlsxIndexedCount> FIndexed;
  std::array<std::optional<uint32_t>, XlsxThemeCount> FTheme;
};

// Reads the colour scheme of a theme part (its first a:clrScheme) into
// Palette; slots it does not give, or gives in a form not read, stay
// unset. Raises EImportError for a part that is no well-formed XML.
void ReadThemeColours(std::string_view Xml, std::string_view Part, TXlsxPalette& Palette);

// Rgb (0xRRGGBB) with its lightness moved by Tint in the hue, lightness
// and saturation model: a negative tint darkens towards black by that
// fraction, a positive one lightens towards white.
uint32_t TintRgb(uint32_t Rgb, double Tint);

// 0xRRGGBB as a TColor.
inline TColor XlsxRgbColor(uint32_t Rgb) {
  return static_cast<TColor>(((Rgb >> 16) & 0xFF) | (Rgb & 0xFF00) | ((Rgb & 0xFF) << 16));
}

}  // namespace kelbox::gridimport
