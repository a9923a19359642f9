/*
 * Turns a text and a symbology into a module string, and that string into pixel widths. MakeData
 * fits the ratio, fills modules, checks numeric text and calls one encoder; OneBarProps then maps
 * each character of the result through modules to a width and a bar kind. Widths are therefore
 * valid only after MakeData has run with the current settings, which is why GetWidth encodes again
 * on each call. Encoding can also write the text and the ratio back to the object.
 */
#include "content/KelBarcode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <limits>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Indexed by the enum value, so the rows must stay in the order of TKelBarcodeType. The flag marks
// the symbologies whose text MakeData restricts to digits.
const TKelBarcodeTypeInfo BarcodeTypes[KelBarcodeTypeCount] = {
    {"2_5_interleaved", true}, {"2_5_industrial", true}, {"2_5_matrix", true},  {"Code39", false},
    {"Code39 Extended", false}, {"Code128A", false},     {"Code128B", false},   {"Code128C", true},
    {"Code93", false},          {"Code93 Extended", false}, {"MSI", true},      {"PostNet", true},
    {"Codebar", false},         {"EAN8", true},          {"EAN13", true},       {"UPC_A", true},
    {"UPC_E0", true},           {"UPC_E1", true},        {"UPC Supp2", true},   {"UPC Supp5", true},
    {"EAN128A", false},         {"EAN128B", false},      {"EAN128C", true},
};

// Widest element we draw. The ratio of several symbologies is not limited,
// so a wild ratio must not overflow the width sums.
constexpr Integer MaxElementWidth = 4096;

Integer ClampedRound(double v) {
  if (!(v > 0)) return 0;  // also NaN
  // Testing before the cast keeps a huge or infinite product out of the integer conversion. It
  // also bounds the largest derived width, modules[3], to 8192.
  if (v >= MaxElementWidth) return MaxElementWidth;
  return static_cast<Integer>(Round(v));
}

}  // namespace

const TKelBarcodeTypeInfo* BarcodeTypeInfo(TKelBarcodeType Typ) {
  const int i = static_cast<int>(Typ);
  // A value outside the enum gives null instead of reading past the table; MakeData then skips the
  // digit check.
  return i >= 0 && i < KelBarcodeTypeCount ? &BarcodeTypes[i] : nullptr;
}

TKelBarcode::TKelBarcode(TComponent* AOwner) : TComponent(AOwner) {}

void TKelBarcode::Assign(TPersistent* Source) {
  // A null source or one of another class leaves the object as it is. Fields are copied directly,
  // so no change event fires, although the handler itself is copied. The module widths are not
  // copied, because MakeData rebuilds them.
  auto* src = dynamic_cast<TKelBarcode*>(Source);
  if (!src) return;
  FHeight = src->FHeight;
  FText = src->FText;
  FTop = src->FTop;
  FLeft = src->FLeft;
  FModul = src->FModul;
  FRatio = src->FRatio;
  FTyp = src->FTyp;
  FCheckSum = src->FCheckSum;
  FAngle = src->FAngle;
  FColor = src->FColor;
  FColorBar = src->FColorBar;
  FCheckSumMethod = src->FCheckSumMethod;
  FOnChange = src->FOnChange;
}

void TKelBarcode::DoChange() {
  // Setters call this after storing, so the handler already sees the new value.
  if (FOnChange) FOnChange(this);
}

void TKelBarcode::SetHeight(Integer Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  DoChange();
}

void TKelBarcode::SetText(const AnsiString& Value) {
  if (Value == FText) return;
  FText = Value;
  DoChange();
}

void TKelBarcode::SetTop(Integer Value) {
  if (Value == FTop) return;
  FTop = Value;
  DoChange();
}

void TKelBarcode::SetLeft(Integer Value) {
  if (Value == FLeft) return;
  FLeft = Value;
  DoChange();
}

void TKelBarcode::SetModul(Integer Value) {
  // Values outside 1 to 49 are ignored and the old module stays. Setting the current value again
  // does fire the event, unlike in the other setters.
  if (Value < 1 || Value > 49) return;
  FModul = Value;
  DoChange();
}

void TKelBarcode::SetRatio(double Value) {
  if (Value == FRatio) return;
  FRatio = Value;
  DoChange();
}

void TKelBarcode::SetTyp(TKelBarcodeType Value) {
  if (Value == FTyp) return;
  FTyp = Value;
  DoChange();
}

void TKelBarcode::SetCheckSum(Boolean Value) {
  if (Value == FCheckSum) return;
  FCheckSum = Value;
  DoChange();
}

void TKelBarcode::SetAngle(double Value) {
  if (Value == FAngle) return;
  FAngle = Value;
  DoChange();
}

void TKelBarcode::RaiseWrongType() const {
  throw Exception(ClassName() + u": wrong BarcodeType");
}

void TKelBarcode::MakeModules() {
  // hi stays 0 for symbologies without limits, and their ratio is then used as given.
  double lo = 0, hi = 0;
  switch (FTyp) {
    case bcCode_2_5_interleaved:
    case bcCode_2_5_industrial:
    case bcCode39:
    case bcCode39Extended:
    case bcCodeCodabar:
    case bcCodeEAN8:
    case bcCodeEAN13:
    case bcCodeUPC_A:
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
    case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5:
      lo = 2.0;
      hi = 3.0;
      break;
    case bcCode_2_5_matrix:
      lo = 2.25;
      hi = 3.0;
      break;
    default:
      break;
  }
  if (hi > 0) {
    // A NaN ratio becomes the lower limit. SetRatio fires the change event during encoding, but it
    // stores the value first, so a handler that encodes again finds a ratio within the limits.
    if (FRatio < lo || std::isnan(FRatio))
      SetRatio(lo);
    else if (FRatio > hi)
      SetRatio(hi);
  }
  // Index 0 is the narrow width, index 1 the wide one, and the last two derive from the rounded
  // wide one with integer division. Module 2 and ratio 2.5 give 2, 5, 7 and 10.
  modules[0] = FModul;
  modules[1] = ClampedRound(FModul * FRatio);
  modules[2] = modules[1] * 3 / 2;
  modules[3] = modules[1] * 2;
}

AnsiString TKelBarcode::SetLen(size_t N) const {
  // Long text keeps its leftmost N characters and short text gets zeros on the left. For N = 5,
  // "1234567" becomes "12345" and "12" becomes "00012".
  if (FText.size() >= N) return FText.substr(0, N);
  return AnsiString(N - FText.size(), '0') + FText;
}

AnsiString TKelBarcode::DoCheckSumming(const AnsiString& Data) const {
  // Without a method the data comes back one digit shorter than the EAN encoders expect, and they
  // detect that by its length.
  if (FCheckSumMethod != csmModulo10) return Data;
  const size_t n = Data.size();
  int sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const char ch = Data[i];
    if (ch < '0' || ch > '9') StrToInt(AnsiToString(AnsiString(1, ch)));  // raises the conversion error
    const int digit = ch - '0';
    sum += (n - i) % 2 == 1 ? digit * 3 : digit;  // the rightmost digit weighs 3
  }
  // "1234567" sums to 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60, so the check digit is 0 and the result
  // "12345670".
  const int rest = sum % 10;
  return Data + static_cast<char>('0' + (rest == 0 ? 0 : 10 - rest));
}

AnsiString TKelBarcode::MakeData() {
  // Must come first: callers pass the returned string to OneBarProps, which reads these widths.
  MakeModules();
  const TKelBarcodeTypeInfo* info = BarcodeTypeInfo(FTyp);
  if (info && info->Numeric) {
    // Trimming comes before the digit test so that surrounding blanks do not fail it. The trimmed
    // text is stored without a change event; empty text passes.
    FText = Trim(FText);
    for (const char ch : FText)
      if (ch < '0' || ch > '9') throw Exception("Barcode must be numeric");
  }
  switch (FTyp) {
    case bcCode_2_5_interleaved: return Code_2_5_interleaved();
    case bcCode_2_5_industrial: return Code_2_5_industrial();
    case bcCode_2_5_matrix: return Code_2_5_matrix();
    case bcCode39: return Code_39();
    case bcCode39Extended: return Code_39Extended();
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C: return Code_128();
    case bcCode93: return Code_93();
    case bcCode93Extended: return Code_93Extended();
    case bcCodeMSI: return Code_MSI();
    case bcCodePostNet: return Code_PostNet();
    case bcCodeCodabar: return Code_Codabar();
    case bcCodeEAN8: return Code_EAN8();
    case bcCodeEAN13: return Code_EAN13();
    case bcCodeUPC_A: return Code_UPC_A();
    case bcCodeUPC_E0: return Code_UPC_E0();
    case bcCodeUPC_E1: return Code_UPC_E1();
    case bcCodeUPC_Supp2: return Code_Supp2();
    case bcCodeUPC_Supp5: return Code_Supp5();
  }
  // Reached only when FTyp holds a value outside the enum. No return follows because the call
  // throws.
  RaiseWrongType();
}

void TKelBarcode::OneBarProps(char Code, Integer& Width, TKelBarLineType& LineType) const {
  // Each group of four characters indexes modules by its offset: '6' is a black bar of modules[1].
  // '4', '9' and anything else outside the groups raise the error.
  if (Code >= '0' && Code <= '3') {
    Width = modules[Code - '0'];
    LineType = white;
  } else if (Code >= '5' && Code <= '8') {
    Width = modules[Code - '5'];
    LineType = black;
  } else if (Code >= 'A' && Code <= 'D') {
    Width = modules[Code - 'A'];
    LineType = black_half;
  } else {
    throw Exception(ClassName() + u": internal Error");
  }
}

Integer TKelBarcode::GetWidth() {
  const AnsiString data = MakeData();
  // The sum is kept in 64 bits and capped on return, so a very long text cannot overflow Integer.
  int64_t total = 0;
  for (const char ch : data) {
    Integer w = 0;
    TKelBarLineType lt;
    OneBarProps(ch, w, lt);
    total += w;
  }
  return static_cast<Integer>(std::min<int64_t>(total, std::numeric_limits<Integer>::max()));
}

void TKelBarcode::SetWidth(Integer Value) {
  const Integer w = GetWidth();
  // Scales the module in proportion and rounds down: module 2, width 190 and a wish for 300 give
  // 600 / 190 = 3. The result is thus seldom exact, and SetModul ignores it outside 1 to 49. An
  // empty symbol would divide by zero.
  if (w > 0) SetModul(static_cast<Integer>(static_cast<int64_t>(FModul) * Value / w));
}

Integer TKelBarcode::GetCanvasWidth() {
  // Width of the box around the turned symbol, with the angle in degrees. The absolute values make
  // it independent of the direction of turning; at 90 degrees the bar height sets the width.
  const double a = FAngle / 180.0 * std::numbers::pi;
  const double w = std::fabs(std::cos(a)) * GetWidth() + std::fabs(std::sin(a)) * FHeight + 0.5;
  return static_cast<Integer>(Round(w));
}

Integer TKelBarcode::GetCanvasHeight() {
  const double a = FAngle / 180.0 * std::numbers::pi;
  // Same box as in GetCanvasWidth with sine and cosine exchanged. It encodes the text again
  // through GetWidth, so it can throw on bad text.
  const double h = std::fabs(std::sin(a)) * GetWidth() + std::fabs(std::cos(a)) * FHeight + 0.5;
  return static_cast<Integer>(Round(h));
}

}  // namespace kelbox
