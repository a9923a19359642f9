// Colours of an .xlsx workbook's styles resolved to RGB values.
#include "grid/data/XlsxColours.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelbox::gridimport {

namespace {

// The legacy palette: eight basic colours twice over, then the 48 of the
// old colour picker.
constexpr std::array<uint32_t, XlsxIndexedCount> XlsxLegacyPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  //
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  //
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  //
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  //
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

constexpr uint32_t XlsxSystemText = 0x000000, XlsxSystemWindow = 0xFFFFFF;

// Six hex digits, or eight with the alpha first (which a cell's colour
// does not use); false for anything else.
bool XlsxHexRgb(std::string_view V, uint32_t& Rgb) {
  if (V.size() != 6 && V.size() != 8) return false;
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(V.data(), V.data() + V.size(), v, 16);
  if (ec != std::errc() || end != V.data() + V.size()) return false;
  Rgb = v & 0xFFFFFF;
  return true;
}

// The whole text must be a decimal number. N can be changed even when the answer is false ("12x"
// stores 12), so callers must go by the result.
bool XlsxIndex(std::string_view V, uint32_t& N) {
  if (V.empty()) return false;
  const auto [end, ec] = std::from_chars(V.data(), V.data() + V.size(), N);
  return ec == std::errc() && end == V.data() + V.size();
}

// The hue's share of one channel (the usual two-part hue to RGB step).
double XlsxHueChannel(double M1, double M2, double H) {
  // H is a fraction of a full turn. TintRgb shifts a hue by at most a third either way, so one
  // correction is enough to bring it back into 0 to 1.
  if (H < 0) H += 1;
  if (H > 1) H -= 1;
  // The channel climbs from M1 to M2 over the first sixth, holds M2 up to a half, falls back until
  // two thirds and then stays at M1. With M1 = 0 and M2 = 1, H = 1/12 gives 0.5.
  if (H < 1.0 / 6) return M1 + (M2 - M1) * H * 6;
  if (H < 0.5) return M2;
  if (H < 2.0 / 3) return M1 + (M2 - M1) * (2.0 / 3 - H) * 6;
  return M1;
}

}  // namespace

// The automatic flag wins over everything, then come rgb, theme and indexed in that order; a
// malformed value falls through to the next one. If none can be read, the colour is returned as
// constructed and its tint is not looked at.
TXlsxColour ReadXlsxColour(const std::vector<TXmlAttr>& Attrs) {
  TXlsxColour c;
  const std::string_view automatic = TXmlWalker::Attr(Attrs, "", "auto");
  if (automatic == "1" || automatic == "true") {
    c.Kind = TXlsxColour::xcAuto;
    return c;
  }
  uint32_t v = 0;
  if (XlsxHexRgb(TXmlWalker::Attr(Attrs, "", "rgb"), v)) c = {TXlsxColour::xcRgb, v, 0};
  else if (XlsxIndex(TXmlWalker::Attr(Attrs, "", "theme"), v)) c = {TXlsxColour::xcTheme, v, 0};
  else if (XlsxIndex(TXmlWalker::Attr(Attrs, "", "indexed"), v)) c = {TXlsxColour::xcIndexed, v, 0};
  else return c;
  const std::string_view tint = TXmlWalker::Attr(Attrs, "", "tint");
  double t = 0;
  if (!tint.empty()) {
    const auto [end, ec] = std::from_chars(tint.data(), tint.data() + tint.size(), t);
    // A tint that is not entirely a finite number leaves 0, meaning no change. One out of range is
    // pulled in, so 1.5 becomes 1.
    if (ec == std::errc() && end == tint.data() + tint.size() && std::isfinite(t)) c.Tint = std::clamp(t, -1.0, 1.0);
  }
  return c;
}

TXlsxPalette::TXlsxPalette() : FIndexed(XlsxLegacyPalette) {}

// An index past the palette is ignored, and the mask drops any alpha byte.
void TXlsxPalette::SetIndexed(size_t Index, uint32_t Rgb) {
  if (Index < FIndexed.size()) FIndexed[Index] = Rgb & 0xFFFFFF;
}

void TXlsxPalette::SetTheme(size_t Slot, uint32_t Rgb) {
  if (Slot < FTheme.size()) FTheme[Slot] = Rgb & 0xFFFFFF;
}

// No value means the caller gets no colour to apply: an automatic colour, a theme slot that is not
// set, or an index beyond the known ones.
std::optional<TColor> TXlsxPalette::Resolve(const TXlsxColour& C) const {
  uint32_t rgb = 0;
  switch (C.Kind) {
    case TXlsxColour::xcRgb: rgb = C.Value; break;
    case TXlsxColour::xcIndexed:
      // The two indexes right after the palette stand for the system's text and window colours,
      // taken here as fixed black and white.
      if (C.Value < FIndexed.size()) rgb = FIndexed[C.Value];
      else if (C.Value == XlsxIndexedCount) rgb = XlsxSystemText;
      else if (C.Value == XlsxIndexedCount + 1) rgb = XlsxSystemWindow;
      else return std::nullopt;
      break;
    case TXlsxColour::xcTheme:
      if (C.Value >= FTheme.size() || !FTheme[C.Value]) return std::nullopt;
      rgb = *FTheme[C.Value];
      break;
    default: return std::nullopt;
  }
  return XlsxRgbColor(C.Tint != 0 ? TintRgb(rgb, C.Tint) : rgb);
}

// Converts to hue, saturation and lightness, moves only the lightness and converts back. 0xFF0000
// has lightness 0.5; a tint of 0.5 raises it to 0.75 and gives 0xFF8080, a tint of -0.5 lowers it
// to 0.25 and gives 0x800000.
uint32_t TintRgb(uint32_t Rgb, double Tint) {
  const double r = ((Rgb >> 16) & 0xFF) / 255.0, g = ((Rgb >> 8) & 0xFF) / 255.0, b = (Rgb & 0xFF) / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  double l = (hi + lo) / 2, h = 0, s = 0;
  // Greys must skip this block, as d would be 0 and is divided by. Their saturation stays 0, which
  // also sends them past the hue step below.
  if (hi != lo) {
    const double d = hi - lo;
    s = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    // The largest channel picks the sector: red starts at 0, green at 2 and blue at 4, in sixths
    // of a turn. Red with more blue than green comes out negative and is wrapped by a whole turn.
    h = r == hi ? (g - b) / d : g == hi ? 2 + (b - r) / d : 4 + (r - g) / d;
    h /= 6;
    if (h < 0) h += 1;
  }
  Tint = std::clamp(Tint, -1.0, 1.0);
  // A negative tint scales the lightness towards black, a positive one covers that share of the
  // way to white: from 0.4, a tint of -0.5 gives 0.2 and 0.5 gives 0.7.
  l = Tint < 0 ? l * (1 + Tint) : l * (1 - Tint) + Tint;
  double nr = l, ng = l, nb = l;
  if (s != 0) {
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
    nr = XlsxHueChannel(m1, m2, h + 1.0 / 3);
    ng = XlsxHueChannel(m1, m2, h);
    nb = XlsxHueChannel(m1, m2, h - 1.0 / 3);
  }
  const auto byte = [](double V) { return static_cast<uint32_t>(std::lround(std::clamp(V, 0.0, 1.0) * 255)); };
  return byte(nr) << 16 | byte(ng) << 8 | byte(nb);
}

namespace {

// The elements of a colour scheme, by theme slot.
constexpr std::string_view ThemeSlotNames[XlsxThemeCount] = {
    "lt1", "dk1", "lt2", "dk2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};

// The first colour scheme of a theme part, slot by slot.
class TThemeReader final : public TXmlWalker {
 public:
  explicit TThemeReader(TXlsxPalette& P) : FPalette(P) {}
  void Start(std::string_view, std::string_view Name, const std::vector<TXmlAttr>& A) override {
    if (FDone) return;
    if (Name == "clrScheme") {
      FIn = true;
    } else if (FIn && FSlot < 0) {
      // The position in ThemeSlotNames is the palette's slot number, so the order of that list
      // must not change.
      for (size_t i = 0; i < XlsxThemeCount; ++i)
        if (Name == ThemeSlotNames[i]) FSlot = static_cast<int>(i);
    } else if (FIn && FSlot >= 0 && !FTaken) {
      // A system colour's value is the one it had when the file was saved.
      uint32_t rgb = 0;
      const std::string_view v = Name == "srgbClr"  ? Attr(A, "", "val")
                                 : Name == "sysClr" ? Attr(A, "", "lastClr")
                                                    : "";
      if (v.size() == 6 && XlsxHexRgb(v, rgb)) FPalette.SetTheme(static_cast<size_t>(FSlot), rgb);
      // Set even when no value could be read, so that an element nested in the colour, or
      // following it in the same slot, is not taken for the slot's colour.
      FTaken = true;
    }
  }
  void End(std::string_view, std::string_view Name) override {
    if (FDone || !FIn) return;
    if (Name == "clrScheme") {
      FDone = true;
    } else if (FSlot >= 0) {
      // Only the slot's own end tag closes it; the end tags of the colour inside leave it open.
      if (Name == ThemeSlotNames[FSlot]) {
        FSlot = -1;
        FTaken = false;
      }
    }
  }
  void Text(std::string_view) override {}

 private:
  TXlsxPalette& FPalette;
  bool FIn = false, FDone = false, FTaken = false;
  int FSlot = -1;
};

}  // namespace

// Slots the part gives no readable colour for keep what Palette already held.
void ReadThemeColours(std::string_view Xml, std::string_view Part, TXlsxPalette& Palette) {
  TThemeReader reader(Palette);
  reader.Walk(Xml, Part);
}

}  // namespace kelbox::gridimport
