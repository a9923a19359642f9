// The published pattern tables of the barcode symbologies. Patterns are
// kept the way the symbology's own standard writes them: wide flags
// ('1' wide, '0' narrow, bar first) for the narrow/wide codes, element
// widths in modules ('1'..'4', bar first) for Code 128 and Code 93, and
// strings of the module alphabet for the EAN/UPC digit sets.
#pragma once

namespace kelbox::barcode {

// 2 of 5: five wide flags per digit.
extern const char* const Tab2of5[10];

// EAN/UPC digit sets in the module alphabet: A = odd parity (L), B = even
// parity (G), C = right-hand (R).
extern const char* const TabEANSetA[10];
extern const char* const TabEANSetB[10];
extern const char* const TabEANSetC[10];
// First-digit parity of EAN-13 ('A' set A, 'B' set B).
extern const char* const TabEAN13Parity[10];
// UPC-E number-system-0 parity by check digit ('E' even, 'o' odd).
extern const char* const TabUPCEParity[10];

struct TCode39Row {
  char Ch;
  const char* Wide;  // nine wide flags
  int Check;
};
constexpr int Code39Rows = 44;
extern const TCode39Row TabCode39[Code39Rows];
// Code 39 full ASCII: the one- or two-character sequence of codes 0-127.
extern const char* const TabCode39X[128];

// Code 128 element widths of the values 0-102 (value 102 is FNC1).
constexpr int Code128Rows = 103;
extern const char* const TabCode128[Code128Rows];
constexpr const char* Code128StartA = "211412";  // value 103
constexpr const char* Code128StartB = "211214";  // value 104
constexpr const char* Code128StartC = "211232";  // value 105
constexpr const char* Code128Stop = "2331112";

// Code 93: the 47 characters ('[', ']', '{', '}' stand for the shift
// characters ($), (%), (/), (+)) and their element widths.
struct TCode93Row {
  char Ch;
  const char* Widths;
};
constexpr int Code93Rows = 47;
extern const TCode93Row TabCode93[Code93Rows];
constexpr const char* Code93Start = "111141";
constexpr const char* Code93Stop = "1111411";
extern const char* const TabCode93X[128];

// PostNet: five flags per digit ('1' full bar, '0' half bar).
extern const char* const TabPostNet[10];

// Codabar: seven wide flags per character.
struct TCodabarRow {
  char Ch;
  const char* Wide;
};
constexpr int CodabarRows = 20;
extern const TCodabarRow TabCodabar[CodabarRows];

}  // namespace kelbox::barcode
