// Helpers that write barcode patterns the way the symbology standards
// publish them, so encodings are checked against an independent notation.
#pragma once

#include <array>
#include <string>

#include "content/KelBarcode.h"

namespace kelbox::bartest {

// A module string as pixels: '1' bar, 'h' half-height bar, '0' space, with
// the element widths of module 1 and ratio 2 (1, 2, 3, 4).
inline std::string Bits(const AnsiString& modules) {
  std::string out;
  for (const char ch : modules) {
    if (ch >= '0' && ch <= '3') out.append(ch - '0' + 1, '0');
    else if (ch >= '5' && ch <= '8') out.append(ch - '5' + 1, '1');
    else if (ch >= 'A' && ch <= 'D') out.append(ch - 'A' + 1, 'h');
    else out += '?';
  }
  return out;
}

// Narrow/wide notation, bar first and alternating ('n' one module, 'w' two
// at ratio 2); blanks are for reading only.
inline std::string NW(const std::string& seq) {
  std::string out;
  bool bar = true;
  for (const char ch : seq) {
    if (ch == ' ') continue;
    out.append(ch == 'w' ? 2 : 1, bar ? '1' : '0');
    bar = !bar;
  }
  return out;
}

// Element widths in modules, bar first and alternating.
inline std::string Widths(const std::string& seq) {
  std::string out;
  bool bar = true;
  for (const char ch : seq) {
    if (ch == ' ') continue;
    out.append(ch - '0', bar ? '1' : '0');
    bar = !bar;
  }
  return out;
}

// EAN/UPC digit codes as published (L odd, G even, R right-hand).
inline const char* const L[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                  "0110001", "0101111", "0111011", "0110111", "0001011"};
inline const char* const G[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                  "0111001", "0000101", "0010001", "0001001", "0010111"};
inline const char* const R[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                  "1001110", "1010000", "1000100", "1001000", "1110100"};

// Digits encoded with a parity string ('L' or 'G' per digit, 'R' for all).
inline std::string Digits(const std::string& digits, const std::string& parity) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[i] - '0';
    const char p = parity.size() == 1 ? parity[0] : parity[i];
    out += p == 'L' ? L[d] : p == 'G' ? G[d] : R[d];
  }
  return out;
}

}  // namespace kelbox::bartest
