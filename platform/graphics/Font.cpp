#include "platform/graphics/Font.h"

#include "platform/graphics/GDI.h"

namespace kelbox {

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
  if (!Value || Value == FHandle || GetObjectType(Value) != OBJ_FONT || GetObject(Value, sizeof lf, &lf) != sizeof lf)
    return;
  HFONT old = FHandle;
  FHandle = Value;
  FName = GetLogFontFaceName(lf);
  FHeight = lf.lfHeight;
  FCharset = lf.lfCharSet;
  TFontStyles st;
  if (lf.lfWeight >= FW_BOLD) st.Include(fsBold);
  if (lf.lfItalic) st.Include(fsItalic);
  if (lf.lfUnderline) st.Include(fsUnderline);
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
  HFONT old = FHandle;
  FHandle = nullptr;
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
KELBOX_FONT_SETTER(Style, FStyle, TFontStyles, false)
KELBOX_FONT_SETTER(Pitch, FPitch, TFontPitch, false)
KELBOX_FONT_SETTER(Orientation, FOrientation, Integer, false)
#undef KELBOX_FONT_SETTER

void TFont::SetPixelsPerInch(Integer Value) {
  if (Value > 0) FPixelsPerInch = Value;
}

Integer TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(Integer Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

HFONT TFont::GetHandle() {
  if (!FHandle) {
    LOGFONT lf;
    lf.lfHeight = FHeight;
    lf.lfEscapement = FOrientation;
    lf.lfOrientation = FOrientation;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    SetLogFontFaceName(lf, FName);
    FHandle = CreateFontIndirect(&lf);
  }
  return FHandle;
}

}  // namespace kelbox
