// The encoders of the EAN/UPC family and the UPC supplements.
#include "content/BarcodeTables.h"
#include "content/KelBarcode.h"

namespace kelbox {

using namespace barcode;

namespace {

int DigitOf(char ch) { return ch - '0'; }

// A digit of parity letter 'E' (even: the right-hand pattern read
// backwards, which is set B) or 'o' (odd: set A).
const char* ParityPattern(char parity, char digit) {
  return parity == 'E' ? TabEANSetB[DigitOf(digit)] : TabEANSetA[DigitOf(digit)];
}

// The eleven digits of the UPC-A number a zero-suppressed UPC-E number
// stands for; its check digit is the UPC-E check digit.
AnsiString ExpandUPCE(char numberSystem, const AnsiString& six) {
  AnsiString m;
  switch (six[5]) {
    case '0':
    case '1':
    case '2': m = six.substr(0, 2) + six[5] + "0000" + six.substr(2, 3); break;
    case '3': m = six.substr(0, 3) + "00000" + six.substr(3, 2); break;
    case '4': m = six.substr(0, 4) + "00000" + six[4]; break;
    default: m = six.substr(0, 5) + "0000" + six[5]; break;
  }
  return numberSystem + m;
}

}  // namespace

AnsiString TKelBarcode::Code_EAN8() {
  const AnsiString digits = FCheckSum ? DoCheckSumming(SetLen(7)) : SetLen(8);
  if (digits.size() != 8) throw Exception("Invalid Text len (EAN8)");
  AnsiString out = "505";
  for (int i = 0; i < 4; ++i) out += TabEANSetA[DigitOf(digits[i])];
  out += "05050";
  for (int i = 4; i < 8; ++i) out += TabEANSetC[DigitOf(digits[i])];
  return out + "505";
}

AnsiString TKelBarcode::Code_EAN13() {
  const AnsiString digits = FCheckSum ? DoCheckSumming(SetLen(12)) : SetLen(13);
  if (digits.size() != 13) throw Exception("Invalid Text len (EAN13)");
  FText = digits;
  const char* parity = TabEAN13Parity[DigitOf(digits[0])];
  AnsiString out = "505";
  for (int i = 1; i <= 6; ++i)
    out += parity[i - 1] == 'A' ? TabEANSetA[DigitOf(digits[i])] : TabEANSetB[DigitOf(digits[i])];
  out += "05050";
  for (int i = 7; i <= 12; ++i) out += TabEANSetC[DigitOf(digits[i])];
  return out + "505";
}

AnsiString TKelBarcode::Code_UPC_A() {
  AnsiString digits = SetLen(12);
  if (FCheckSum) {
    // Without a check method there is no twelfth digit to encode.
    digits = DoCheckSumming(digits.substr(0, 11));
    if (digits.size() != 12) throw Exception("Invalid Text len (UPC_A)");
  }
  FText = digits;
  AnsiString out = "505";
  for (int i = 0; i < 6; ++i) out += TabEANSetA[DigitOf(digits[i])];
  out += "05050";
  for (int i = 6; i < 12; ++i) out += TabEANSetC[DigitOf(digits[i])];
  return out + "505";
}

AnsiString TKelBarcode::Code_UPC_E(bool NumberSystem1) {
  FText = SetLen(7);
  // The check digit of a UPC-E number is that of the UPC-A number it
  // expands to. Without a check method the given seventh digit stays.
  const AnsiString six = FText.substr(0, 6);
  AnsiString d = DoCheckSumming(ExpandUPCE(NumberSystem1 ? '1' : '0', six));
  d = d.size() == 12 ? six + d.back() : FText;
  if (FCheckSum)
    FText = d;
  else
    d = FText;
  const char* parity = TabUPCEParity[DigitOf(d[6])];
  AnsiString out = "505";
  for (int i = 0; i < 6; ++i) {
    const bool even = (parity[i] == 'E') != NumberSystem1;
    out += ParityPattern(even ? 'E' : 'o', d[i]);
  }
  return out + "050505";
}

AnsiString TKelBarcode::Code_UPC_E0() { return Code_UPC_E(false); }

AnsiString TKelBarcode::Code_UPC_E1() { return Code_UPC_E(true); }

AnsiString TKelBarcode::Code_Supp5() {
  const AnsiString digits = SetLen(5);
  const int check =
      (3 * (DigitOf(digits[0]) + DigitOf(digits[2]) + DigitOf(digits[4])) + 9 * (DigitOf(digits[1]) + DigitOf(digits[3]))) %
      10;
  const char* parity = TabUPCEParity[check] + 1;
  FText = FCheckSum ? digits + static_cast<char>('0' + check) : digits;
  AnsiString out = "506";
  for (int i = 0; i < 5; ++i) {
    if (i > 0) out += "05";
    out += ParityPattern(parity[i], digits[i]);
  }
  return out;
}

AnsiString TKelBarcode::Code_Supp2() {
  const AnsiString digits = SetLen(2);
  static const char* const parities[4] = {"oo", "oE", "Eo", "EE"};
  const int value = DigitOf(digits[0]) * 10 + DigitOf(digits[1]);
  const char* parity = parities[value % 4];
  const int check = (9 * DigitOf(digits[0]) + 3 * DigitOf(digits[1])) % 10;
  FText = FCheckSum ? digits + static_cast<char>('0' + check) : digits;
  return AnsiString("506") + ParityPattern(parity[0], digits[0]) + "05" + ParityPattern(parity[1], digits[1]);
}

}  // namespace kelbox
