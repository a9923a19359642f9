// TFont: the description of a text font (face, size, style, colour) that
// canvases, cells and dialogs carry around. The drawing handle is made from
// it on demand and dropped whenever an attribute that shapes glyphs changes.
//
// The default face is the framework's "MS Sans Serif", size 8; the layer's
// font substitutions send it (and 宋体 and the other classic faces) to an
// installed face, while the name stays as given so stored files round-trip.
#pragma once

#include "platform/rtl/Export.h"

#include <initializer_list>

#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/GraphicsObject.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// fsDoubleUnderline draws the underline as two lines. It counts only
// beside fsUnderline, which is what every reader of "underlined" asks for;
// a font drops it when set without fsUnderline.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut, fsDoubleUnderline };

// A set of TFontStyle values.
class KELBOX_API TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) FBits |= Bit(s);
  }
  constexpr bool Contains(TFontStyle s) const { return (FBits & Bit(s)) != 0; }
  constexpr void Include(TFontStyle s) { FBits |= Bit(s); }
  constexpr void Exclude(TFontStyle s) { FBits &= static_cast<uint8_t>(~Bit(s)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint8_t Bits() const { return FBits; }
  static constexpr TFontStyles FromBits(uint8_t bits) {
    TFontStyles r;
    r.FBits = bits & 0x1F;
    return r;
  }
  friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TFontStyles operator-(TFontStyles a, TFontStyles b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TFontStyles operator*(TFontStyles a, TFontStyles b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

 private:
  static constexpr uint8_t Bit(TFontStyle s) { return static_cast<uint8_t>(1u << static_cast<unsigned>(s)); }
  uint8_t FBits = 0;
};

// How a style underlines, as a byte: 0 not, 1 with one line, 2 with two.
// The drawing font's underline flag and the stored font records carry it
// so, and a reader that knows only "non-zero is underlined" still
// underlines.
constexpr uint8_t UnderlineByte(TFontStyles Style) {
  return !Style.Contains(fsUnderline) ? 0 : Style.Contains(fsDoubleUnderline) ? 2 : 1;
}
// Style with its underline as Byte gives it: 0 none, 2 two lines, any
// other value one line.
constexpr TFontStyles WithUnderlineByte(TFontStyles Style, uint8_t Byte) {
  Style.Exclude(fsUnderline);
  Style.Exclude(fsDoubleUnderline);
  if (Byte != 0) Style.Include(fsUnderline);
  if (Byte == 2) Style.Include(fsDoubleUnderline);
  return Style;
}

enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
using TFontName = String;

// The face of a new TFont, and what the face name "Default" stands for.
inline constexpr const char16_t* DefFontDataName = u"MS Sans Serif";

class KELBOX_API TFont : public TGraphicsObject {
 public:
  TFont();
  ~TFont() override;
  // A sheet holds a font for every cell whose font differs from its
  // column's: from the small-block pools, as the cells are.
  static void* operator new(size_t Size) { return AllocateSmallBlock(Size); }
  static void operator delete(void* Block, size_t Size) noexcept { ReleaseSmallBlock(Block, Size); }

  // Copies every attribute (not the OnChange handler); fires OnChange once.
  void Assign(const TFont& Source);
  // The same from any persistent: a TFont is copied, anything else goes to
  // the base (EConvertError).
  void Assign(TPersistent* Source) override;

  const String& GetName() const { return FName; }
  void SetName(const String& Value);
  // Points; derived from Height and PixelsPerInch.
  Integer GetSize() const;
  void SetSize(Integer Value);
  // Pixels; negative means character height, positive cell height.
  Integer GetHeight() const { return FHeight; }
  void SetHeight(Integer Value);
  TFontCharset GetCharset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Tenths of a degree, counter-clockwise.
  Integer GetOrientation() const { return FOrientation; }
  void SetOrientation(Integer Value);
  // The resolution Size is converted with (96 for the screen).
  Integer GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value);

  // The drawing font made from these attributes; owned by this object.
  HFONT GetHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Takes the attributes of a font handle (which this object then owns);
  // a handle that is not a font is refused and nothing changes.
  void SetHandle(HFONT Value);

 protected:
  void Changed() override;

 private:
  void FreeHandle();

  String FName = DefFontDataName;
  Integer FHeight = -11;  // 8 points at 96 pixels per inch
  TFontCharset FCharset = DEFAULT_CHARSET;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  Integer FOrientation = 0;
  Integer FPixelsPerInch = 96;
  HFONT FHandle = nullptr;
};

}  // namespace kelbox
