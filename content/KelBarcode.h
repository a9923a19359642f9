// TKelBarcode: a one-dimensional barcode of one of 23 symbologies, encoded
// from a text and drawn, optionally rotated, on a canvas.
//
// Drawing has two stages. The symbology's encoder turns the text into a
// module string, one character per bar or space:
//   '0'..'3'  space of element width 0..3
//   '5'..'8'  full-height bar of element width 0..3
//   'A'..'D'  bar of two fifths of the height, element width 0..3
// The four element widths (narrow, wide, 1.5 x wide, 2 x wide) come from
// the module and the wide-to-narrow ratio. DoLines then paints one filled
// quadrilateral per element, turned about the drawing origin.
//
// Errors are plain Exceptions: "Barcode must be numeric", "TKelBarcode:
// wrong BarcodeType", "Invalid Text len (EAN13)" and the like. The module
// string is complete before anything is drawn, so a failing text draws
// nothing.
#pragma once

#include "platform/rtl/Export.h"

#include <array>

#include "content/BarcodeTypes.h"
#include "platform/controls/Component.h"
#include "platform/graphics/Canvas.h"

namespace kelbox {

enum TKelBarLineType : uint8_t { white, black, black_half };

constexpr int KelBarcodeTypeCount = 23;

// One row of the symbology table.
struct KELBOX_API TKelBarcodeTypeInfo {
  const char* Name;
  bool Numeric;
};
// Name and numeric flag of a symbology; nullptr for a value outside the 23.
KELBOX_API const TKelBarcodeTypeInfo* BarcodeTypeInfo(TKelBarcodeType Typ);

class KELBOX_API TKelBarcode : public TComponent {
 public:
  explicit TKelBarcode(TComponent* AOwner = nullptr);

  // Copies every setting (and the change event) from another TKelBarcode;
  // other sources are ignored.
  void Assign(TPersistent* Source) override;
  String ClassName() const override { return u"TKelBarcode"; }

  Integer GetHeight() const { return FHeight; }
  // Negative heights draw the bars upward from Top.
  void SetHeight(Integer Value);
  const AnsiString& GetText() const { return FText; }
  void SetText(const AnsiString& Value);
  Integer GetTop() const { return FTop; }
  void SetTop(Integer Value);
  Integer GetLeft() const { return FLeft; }
  void SetLeft(Integer Value);
  Integer GetModul() const { return FModul; }
  // 1 to 49; other values are ignored. An accepted value notifies even when
  // it equals the current one.
  void SetModul(Integer Value);
  double GetRatio() const { return FRatio; }
  void SetRatio(double Value);
  TKelBarcodeType GetTyp() const { return FTyp; }
  void SetTyp(TKelBarcodeType Value);
  Boolean GetCheckSum() const { return FCheckSum; }
  void SetCheckSum(Boolean Value);
  double GetAngle() const { return FAngle; }
  void SetAngle(double Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor GetColorBar() const { return FColorBar; }
  void SetColorBar(TColor Value) { FColorBar = Value; }
  TKelCheckSumMethod GetCheckSumMethod() const { return FCheckSumMethod; }
  void SetCheckSumMethod(TKelCheckSumMethod Value) { FCheckSumMethod = Value; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  // The module string of the text. Numeric symbologies trim the text first
  // (and keep it trimmed); several encoders write a normalised text back.
  AnsiString MakeData();
  // Data followed by its modulo-10 (EAN/UPC) check digit, or Data alone
  // for csmNone. EConvertError for a non-digit.
  AnsiString DoCheckSumming(const AnsiString& Data) const;
  // Total width in pixels of the encoded text.
  Integer GetWidth();
  // The largest module (1 to 49) that keeps the barcode no wider than Value.
  void SetWidth(Integer Value);
  // Extent of the turned barcode.
  Integer GetCanvasWidth();
  Integer GetCanvasHeight();
  // Draws at Left/Top with the set height and angle; the canvas's font,
  // pen and brush are put back afterwards.
  void DrawBarcode(TCanvas* Canvas);
  // Paints a module string.
  void DoLines(const AnsiString& Data, TCanvas* Canvas);

  // Element widths in pixels, as the last MakeData computed them.
  const std::array<Integer, 4>& GetModules() const { return modules; }

 protected:
  virtual void DoChange();

  // Encoders: each turns FText into a module string.
  AnsiString Code_2_5_interleaved();
  AnsiString Code_2_5_industrial();
  AnsiString Code_2_5_matrix();
  AnsiString Code_39();
  AnsiString Code_39Extended();
  AnsiString Code_128();
  AnsiString Code_93();
  AnsiString Code_93Extended();
  AnsiString Code_MSI();
  AnsiString Code_PostNet();
  AnsiString Code_Codabar();
  AnsiString Code_EAN8();
  AnsiString Code_EAN13();
  AnsiString Code_UPC_A();
  AnsiString Code_UPC_E0();
  AnsiString Code_UPC_E1();
  AnsiString Code_Supp2();
  AnsiString Code_Supp5();

 private:
  void MakeModules();
  // Width and line type of one module-string character; raises
  // "TKelBarcode: internal Error" for a character outside the alphabet.
  void OneBarProps(char Code, Integer& Width, TKelBarLineType& LineType) const;
  // The text padded on the left with '0' or cut to N characters.
  AnsiString SetLen(size_t N) const;
  AnsiString Code_UPC_E(bool NumberSystem1);
  [[noreturn]] void RaiseWrongType() const;

  Integer FHeight = 0;
  AnsiString FText;
  Integer FTop = 0;
  Integer FLeft = 0;
  Integer FModul = 1;
  double FRatio = 2.0;
  TKelBarcodeType FTyp = bcCodeEAN13;
  Boolean FCheckSum = false;
  double FAngle = 0.0;
  TColor FColor = 0x00FFFFFF;     // the spaces
  TColor FColorBar = 0x00000000;  // the bars
  TKelCheckSumMethod FCheckSumMethod = csmModulo10;
  TNotifyEvent FOnChange;
  std::array<Integer, 4> modules{1, 2, 3, 4};
};

}  // namespace kelbox
