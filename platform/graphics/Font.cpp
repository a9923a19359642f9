/*
 * Keeps a font's attributes and the drawing font made from them in step. GetHandle turns the
 * attributes into a LOGFONT and creates the handle when it is first needed; SetHandle goes the
 * other way and reads them out of a given handle. Changing an attribute the LOGFONT carries
 * detaches the handle. It is deleted only after Changed, because DeleteObject refuses a font still
 * selected into a DC and a change handler may first select another.
 */
#include "platform/graphics/Font.h"

#include "platform/graphics/GDI.h"

namespace kelbox {

namespace {
// Colour and pixels per inch have no place in a LOGFONT, so they do not affect the handle. Width,
// precisions and quality keep their default of 0.
LOGFONT MakeLogFont(const String& Name, Integer Height, TFontCharset Charset, TFontStyles Style, TFontPitch Pitch,
                    Integer Orientation) {
  LOGFONT lf;
  lf.lfHeight = Height;
  lf.lfEscapement = Orientation;
  lf.lfOrientation = Orientation;
  lf.lfWeight = Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = Style.Contains(fsItalic);
  lf.lfUnderline = UnderlineByte(Style);
  lf.lfStrikeOut = Style.Contains(fsStrikeOut);
  lf.lfCharSet = Charset;
  lf.lfPitchAndFamily = Pitch == fpFixed ? FIXED_PITCH : Pitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  SetLogFontFaceName(lf, Name);
  return lf;
}

bool SameLogFont(const LOGFONT& A, const LOGFONT& B) {
  if (A.lfHeight != B.lfHeight || A.lfWidth != B.lfWidth || A.lfEscapement != B.lfEscapement ||
      A.lfOrientation != B.lfOrientation || A.lfWeight != B.lfWeight || A.lfItalic != B.lfItalic ||
      A.lfUnderline != B.lfUnderline || A.lfStrikeOut != B.lfStrikeOut || A.lfCharSet != B.lfCharSet ||
      A.lfOutPrecision != B.lfOutPrecision || A.lfClipPrecision != B.lfClipPrecision || A.lfQuality != B.lfQuality ||
      A.lfPitchAndFamily != B.lfPitchAndFamily)
    return false;
  // Names are compared up to their terminator, so leftover characters behind it do not make two
  // fonts differ.
  for (int i = 0; i < LF_FACESIZE; ++i) {
    if (A.lfFaceName[i] != B.lfFaceName[i]) return false;
    if (A.lfFaceName[i] == 0) break;
  }
  return true;
}
}  // namespace

TFont::TFont() = default;

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

void TFont::Changed() { TGraphicsObject::Changed(); }

void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    Assign(*f);
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TFont::SetHandle(HFONT Value) {
  LOGFONT lf;
  // Taking the handle already held must stop here, or the code below would delete it as the old
  // one.
  if (!Value || Value == FHandle || GetObjectType(Value) != OBJ_FONT || GetObject(Value, sizeof lf, &lf) != sizeof lf)
    return;
  HFONT old = FHandle;
  FHandle = Value;
  FName = GetLogFontFaceName(lf);
  FHeight = lf.lfHeight;
  FCharset = lf.lfCharSet;
  TFontStyles st = WithUnderlineByte(TFontStyles(), lf.lfUnderline);
  // A weight of 600 reads as not bold, and a handle remade later from the attributes gets
  // FW_NORMAL.
  if (lf.lfWeight >= FW_BOLD) st.Include(fsBold);
  if (lf.lfItalic) st.Include(fsItalic);
  if (lf.lfStrikeOut) st.Include(fsStrikeOut);
  FStyle = st;
  const int pitch = lf.lfPitchAndFamily & 0x03;
  FPitch = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  FOrientation = lf.lfEscapement;
  Changed();
  if (old) DeleteObject(old);
}

void TFont::Assign(const TFont& Source) {
  if (&Source == this) return;
  // A drawing font that already is what the source describes is kept: the
  // painters assign the same font over and over, and a new one costs a font
  // lookup. OnChange fires all the same.
  HFONT old = FHandle;
  // From here old means the handle to delete: a match clears it, otherwise FHandle is cleared so
  // that GetHandle makes a new font. A source that differs only in colour matches; a handle taken
  // with a non-zero width does not.
  if (old) {
    LOGFONT have;
    if (GetObject(old, sizeof have, &have) == sizeof have &&
        SameLogFont(have, MakeLogFont(Source.FName, Source.FHeight, Source.FCharset, Source.FStyle, Source.FPitch,
                                      Source.FOrientation)))
      old = nullptr;
    else FHandle = nullptr;
  }
  FName = Source.FName;
  FHeight = Source.FHeight;
  FCharset = Source.FCharset;
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  FPitch = Source.FPitch;
  FOrientation = Source.FOrientation;
  FPixelsPerInch = Source.FPixelsPerInch;
  Changed();
  if (old) DeleteObject(old);
}

// KeepHandle is true for the colour alone, which the LOGFONT does not carry.
#define KELBOX_FONT_SETTER(Name, Field, Type, KeepHandle) \
  void TFont::Set##Name(Type Value) {                     \
    if (Field == Value) return;                           \
    Field = Value;                                        \
    HFONT old = (KeepHandle) ? nullptr : FHandle;         \
    if (old) FHandle = nullptr;                           \
    Changed();                                            \
    if (old) DeleteObject(old);                           \
  }

KELBOX_FONT_SETTER(Name, FName, const String&, false)
KELBOX_FONT_SETTER(Height, FHeight, Integer, false)
KELBOX_FONT_SETTER(Charset, FCharset, TFontCharset, false)
KELBOX_FONT_SETTER(Color, FColor, TColor, true)
KELBOX_FONT_SETTER(Pitch, FPitch, TFontPitch, false)
KELBOX_FONT_SETTER(Orientation, FOrientation, Integer, false)
#undef KELBOX_FONT_SETTER

void TFont::SetStyle(TFontStyles Value) {
  // Two lines of no underline are no underline: a font equals another
  // that draws the same.
  if (!Value.Contains(fsUnderline)) Value.Exclude(fsDoubleUnderline);
  if (FStyle == Value) return;
  FStyle = Value;
  HFONT old = FHandle;
  FHandle = nullptr;
  Changed();
  if (old) DeleteObject(old);
}

// The pixel height stays, so the size in points changes, with no change reported. Refusing zero
// keeps GetSize from dividing by it.
void TFont::SetPixelsPerInch(Integer Value) {
  if (Value > 0) FPixelsPerInch = Value;
}

// The default height -11 gives 11 * 72 / 96 = 8.25, so 8 points; a positive cell height comes out
// as a negative size.
Integer TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(Integer Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

// Callers should fetch the handle again after an attribute change, which may have deleted the
// earlier one.
HFONT TFont::GetHandle() {
  if (!FHandle) {
    const LOGFONT lf = MakeLogFont(FName, FHeight, FCharset, FStyle, FPitch, FOrientation);
    FHandle = CreateFontIndirect(&lf);
  }
  return FHandle;
}

}  // namespace kelbox
