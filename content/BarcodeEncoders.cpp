// The encoders of the 2 of 5 family, Code 39, Code 128, Code 93, MSI,
// PostNet and Codabar.
#include "content/BarcodeTables.h"
#include "content/KelBarcode.h"

#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

using namespace barcode;

namespace {

// Does no check of its own: the character must be '0' to '9'. MakeData ensures this for the
// numeric symbologies, and Code_128 tests each pair first.
int DigitOf(char ch) { return ch - '0'; }

// Wide flags to the module alphabet: bars and spaces alternate, bar first.
void AppendWideFlags(AnsiString& out, const char* flags) {
  // Flags "00110" give "50615": narrow bar, narrow space, wide bar, wide space, narrow bar. An odd
  // number of flags ends on a bar, so callers add a '0' space before the next character.
  for (int k = 0; flags[k]; ++k) {
    const bool wide = flags[k] == '1';
    if (k % 2 == 0)
      out += wide ? '6' : '5';
    else
      out += wide ? '1' : '0';
  }
}

// Element widths in modules to the module alphabet, bar first.
AnsiString ConvertWidths(const AnsiString& widths) {
  AnsiString out;
  out.reserve(widths.size());
  for (size_t i = 0; i < widths.size(); ++i) {
    const int d = widths[i] - '0';
    // A bar of d modules becomes '4' + d and a space '0' + d - 1, so "211412" turns into "605351".
    // Widths must stay within 1 to 4, because OneBarProps knows four sizes of each kind.
    out += i % 2 == 0 ? static_cast<char>('4' + d) : static_cast<char>('0' + d - 1);
  }
  return out;
}

const TCode39Row* FindCode39(char ch) {
  for (const TCode39Row& row : TabCode39)
    if (row.Ch == ch) return &row;
  return nullptr;
}

// The row index is also the character's value in the check sums, so the order of the table
// matters.
int FindCode93(char ch) {
  for (int i = 0; i < Code93Rows; ++i)
    if (TabCode93[i].Ch == ch) return i;
  return -1;
}

// Full-ASCII expansion: characters 128-255 have no sequence and are dropped.
AnsiString ExpandFullAscii(const AnsiString& text, const char* const table[128]) {
  AnsiString out;
  for (const char ch : text) {
    // The unsigned cast keeps codes above 127 from becoming negative table indexes where char is
    // signed.
    const auto code = static_cast<unsigned char>(ch);
    if (code < 128) out += table[code];
  }
  return out;
}

}  // namespace

AnsiString TKelBarcode::Code_2_5_interleaved() {
  AnsiString out = "5050";
  for (size_t i = 0; i + 1 < FText.size(); i += 2) {
    const char* bars = Tab2of5[DigitOf(FText[i])];
    const char* spaces = Tab2of5[DigitOf(FText[i + 1])];
    // The first digit of a pair sets the bars and the second the spaces between them. Flags
    // "10001" and "01001" interleave to "6051505061".
    for (int k = 0; k < 5; ++k) {
      out += bars[k] == '1' ? '6' : '5';
      out += spaces[k] == '1' ? '1' : '0';
    }
  }
  return out + "605";
}

AnsiString TKelBarcode::Code_2_5_industrial() {
  AnsiString out = "606050";
  for (const char ch : FText) {
    const char* flags = Tab2of5[DigitOf(ch)];
    // Only the bars carry data here; each is followed by a narrow space.
    for (int k = 0; k < 5; ++k) out += flags[k] == '1' ? "60" : "50";
  }
  return out + "605060";
}

AnsiString TKelBarcode::Code_2_5_matrix() {
  AnsiString out = "705050";
  for (const char ch : FText) {
    AppendWideFlags(out, Tab2of5[DigitOf(ch)]);
    // Five flags end on a bar, so this narrow space keeps it apart from the next digit or the stop
    // pattern.
    out += '0';
  }
  return out + "70505";
}

AnsiString TKelBarcode::Code_39() {
  // The same '*' pattern opens and closes the symbol. The pointer is used unchecked, so the table
  // must keep its '*' row.
  const TCode39Row* star = FindCode39('*');
  AnsiString out;
  AppendWideFlags(out, star->Wide);
  out += '0';
  int sum = 0;
  for (const char ch : FText) {
    const TCode39Row* row = FindCode39(ch);
    if (!row) continue;  // lowercase and other characters without a pattern
    AppendWideFlags(out, row->Wide);
    out += '0';
    sum += row->Check;
  }
  if (FCheckSum) {
    // The check character is found by its Check value, so the row order does not matter; the first
    // match wins.
    for (const TCode39Row& row : TabCode39)
      if (row.Check == sum % 43) {
        AppendWideFlags(out, row.Wide);
        out += '0';
        break;
      }
  }
  AppendWideFlags(out, star->Wide);
  return out;
}

AnsiString TKelBarcode::Code_39Extended() {
  // Code_39 reads FText, so the expanded text is swapped in for the call and the original restored
  // on both the normal and the throwing path. No change event fires.
  const AnsiString saved = FText;
  FText = ExpandFullAscii(saved, TabCode39X);
  AnsiString out;
  try {
    out = Code_39();
  } catch (...) {
    FText = saved;
    throw;
  }
  FText = saved;
  return out;
}

AnsiString TKelBarcode::Code_128() {
  const char* start = nullptr;
  int sum = 0;
  bool ean = false;
  switch (GetTyp()) {
    case bcCode128A: start = Code128StartA; sum = 103; break;
    case bcCode128B: start = Code128StartB; sum = 104; break;
    case bcCode128C: start = Code128StartC; sum = 105; break;
    case bcCodeEAN128A: start = Code128StartA; sum = 103; ean = true; break;
    case bcCodeEAN128B: start = Code128StartB; sum = 104; ean = true; break;
    case bcCodeEAN128C: start = Code128StartC; sum = 105; ean = true; break;
    default: RaiseWrongType();
  }
  AnsiString widths = start;
  int weight = 1;
  // The start value is already in sum, and the first symbol then weighs 1, the next 2, and so on.
  // For "AB" in set B: 104 + 1 * 33 + 2 * 34 = 205, and 205 mod 103 = 102. FNC1 must be added
  // before the data because it takes weight 1.
  auto add = [&](int value) {
    widths += TabCode128[value];
    sum = (sum + value * weight) % 103;
    ++weight;
  };
  if (ean) add(102);  // FNC1
  // This optional decimal digit is separate from the modulo-103 symbol, which is appended
  // regardless. It must be added before the pairing below, since it changes the length: "12345"
  // becomes "123457".
  AnsiString data = GetCheckSum() ? DoCheckSumming(FText) : FText;
  const TKelBarcodeType typ = GetTyp();
  if (typ == bcCode128C || typ == bcCodeEAN128C) {
    // Set C encodes digit pairs, so an odd length gets a leading zero: "123" is encoded as 01 and
    // 23.
    if (data.size() % 2 == 1) data.insert(data.begin(), '0');
    for (size_t i = 0; i < data.size(); i += 2) {
      const char a = data[i], b = data[i + 1];
      const bool digits = a >= '0' && a <= '9' && b >= '0' && b <= '9';
      add(digits ? DigitOf(a) * 10 + DigitOf(b) : 0);  // an unknown pair counts as "00"
    }
  } else {
    const bool setA = typ == bcCode128A || typ == bcCodeEAN128A;
    for (const char ch : data) {
      const auto code = static_cast<unsigned char>(ch);
      const bool found = setA ? code >= 32 && code <= 95 : code >= 32 && code <= 126;
      add(found ? code - 32 : 0);  // a character the set lacks becomes a space
    }
  }
  // Without any character the sum is still the start value (up to 105).
  widths += TabCode128[sum % 103];
  // The symbols before it have six elements each and so start on a bar; the stop has seven and
  // ends on one.
  widths += Code128Stop;
  return ConvertWidths(widths);
}

AnsiString TKelBarcode::Code_93() {
  AnsiString widths = Code93Start;
  std::vector<int> values;
  values.reserve(FText.size());
  for (const char ch : FText) {
    const int v = FindCode93(ch);
    // Unlike Code 39, an unknown character stops the encoding instead of being skipped.
    if (v < 0) throw Exception(ClassName() + u":Code93 bad Data <" + AnsiToString(FText) + u">");
    values.push_back(v);
    widths += TabCode93[v].Widths;
  }
  // Weights run from the right, wrapping after 20 for C and 15 for K. K also covers C, which sits
  // rightmost with weight 1, so the data starts at 2. Values 10, 11 give C = 11 + 20 = 31 and K =
  // (22 + 30 + 31) mod 47 = 36.
  int sumC = 0, sumK = 0, c = 1, k = 2;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sumC = (sumC + *it * c) % 47;
    sumK = (sumK + *it * k) % 47;
    c = c == 20 ? 1 : c + 1;
    k = k == 15 ? 1 : k + 1;
  }
  const int checkC = sumC % 47;
  const int checkK = (sumK + sumC) % 47;
  widths += TabCode93[checkC].Widths;
  widths += TabCode93[checkK].Widths;
  widths += Code93Stop;
  return ConvertWidths(widths);
}

AnsiString TKelBarcode::Code_93Extended() {
  // Code_93 throws on characters it lacks, so the original text must be restored on that path too.
  const AnsiString saved = FText;
  FText = ExpandFullAscii(saved, TabCode93X);
  AnsiString out;
  try {
    out = Code_93();
  } catch (...) {
    FText = saved;
    throw;
  }
  FText = saved;
  return out;
}

AnsiString TKelBarcode::Code_MSI() {
  AnsiString out = "60";
  auto appendDigit = [&](int digit) {
    // Four bits, highest first: a one is a wide bar and narrow space, a zero a narrow bar and wide
    // space. Digit 5 gives "51605160".
    for (int bit = 3; bit >= 0; --bit) out += (digit >> bit) & 1 ? "60" : "51";
  };
  for (const char ch : FText) appendDigit(DigitOf(ch));
  // Modulo-10 check: the rightmost digit and every second one to its left
  // are doubled (as one number; doubling it digit by digit gives the same
  // digit sum, so any length works), the others are added as they are.
  int s = 0;
  const size_t n = FText.size();
  for (size_t i = 0; i < n; ++i) {
    const int d = DigitOf(FText[n - 1 - i]);
    if (i % 2 == 0) {
      const int twice = d * 2;
      s += twice / 10 + twice % 10;
    } else {
      s += d;
    }
  }
  // For "1234" the sum is 8 + 3 + 4 + 1 = 16, so the check digit is 4. A sum ending in 0 gives 0,
  // not 10.
  appendDigit(s % 10 > 0 ? 10 - s % 10 : 0);
  return out + "515";
}

AnsiString TKelBarcode::Code_PostNet() {
  AnsiString out = "51";
  for (const char ch : FText) {
    const char* flags = TabPostNet[DigitOf(ch)];
    for (int k = 0; k < 5; ++k) {
      // Bar height carries the data: '5' is a full bar and 'A' a half bar, both one module wide
      // and followed by the same space. Full bars frame the code.
      out += flags[k] == '1' ? '5' : 'A';
      out += '1';
    }
  }
  return out + "5";
}

AnsiString TKelBarcode::Code_Codabar() {
  auto find = [](char ch) -> const char* {
    for (const TCodabarRow& row : TabCodabar)
      if (row.Ch == ch) return row.Wide;
    return nullptr;
  };
  AnsiString out;
  // The start 'A' and stop 'B' are added here, so the text need not contain them. Both rows must
  // exist in the table, as these results are not checked for null.
  AppendWideFlags(out, find('A'));
  out += '0';
  for (const char ch : FText) {
    const char* flags = find(ch);
    if (!flags) continue;  // no pattern: skipped, as Code 39 does
    AppendWideFlags(out, flags);
    out += '0';
  }
  AppendWideFlags(out, find('B'));
  return out;
}

}  // namespace kelbox
