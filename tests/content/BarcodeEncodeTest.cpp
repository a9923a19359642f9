/*
 * Checks what TKelBarcode encodes for each symbology. A table pairs a text and its settings with
 * the expected run of bars and spaces and the text the object holds afterwards. The expected runs
 * are built by small helpers from digit patterns, narrow/wide notation or element widths,
 * separately from the encoder. One parameterised test walks the table; two further tests cover
 * Code 128 with an empty text and the table of type names and numeric flags.
 */
#include <gtest/gtest.h>

#include "tests/content/BarcodeTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace bartest;

// One row: typ, text, check and method go into the barcode's setters, while bits and textAfter are
// what must come out.
struct EncodeCase {
  // Becomes the suffix of the gtest name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  TKelBarcodeType typ;
  const char* text;
  bool check;
  // Code39Check passes csmNone and still expects a check character: C O D E 3 9 count
  // 12+24+13+14+3+9 = 75, and 75 mod 43 = 32, which is W.
  TKelCheckSumMethod method;
  std::string bits;       // pixels at module 1, ratio 2
  // Differs from text where encoding rewrites it: EAN13 "123" is padded to thirteen digits, and
  // UPC-A loses a thirteenth. EAN8 keeps "1234567" although the bars include the check digit 0.
  const char* textAfter;  // Text once encoded
};

// Code 39 characters in narrow/wide notation.
const std::string c39Star = "nwnnwnwnn", c39C = "wnwnnwnnn", c39O = "wnnnwnnwn", c39D = "nnnnwwnnw",
                  c39E = "wnnnwwnnn", c39_3 = "wnwwnnnnn", c39_9 = "nnwwnnwnn", c39W = "wwwnnnnnn",
                  c39Plus = "nwnnnwnwn", c39A = "wnnnnwnnw", c39_8 = "wnnwnnwnn";
// Frames the characters with the star pattern and puts a narrow gap before each one. A pattern has
// nine elements and both starts and ends with a bar, so without the gap bars and spaces would swap
// roles. An empty list gives star, gap, star, which is what a text with no encodable character
// expects.
std::string Code39(std::initializer_list<std::string> chars) {
  std::string seq = c39Star;
  for (const std::string& c : chars) seq += "n" + c;
  return NW(seq + "n" + c39Star);
}

// MSI: a 1 bit is "110", a 0 bit "100".
std::string Msi(const std::string& digits) {
  // The caller supplies the check digit as part of digits; nothing is computed here.
  std::string out = "110";
  // Four bits per digit, highest first: 5 is 0101 and gives 100 110 100 110. Characters other than
  // digits would give meaningless bits.
  for (const char ch : digits)
    for (int bit = 3; bit >= 0; --bit) out += ((ch - '0') >> bit) & 1 ? "110" : "100";
  return out + "1001";
}

// PostNet: 'F' full bar, 'h' half bar, each followed by a wide space.
std::string PostNet(const std::string& bars) {
  // The opening 100 and the closing 1 are the full frame bars; the last has no space after it. The
  // letter h stays in the string so that a half bar compares as different from a full one.
  std::string out = "100";
  for (const char ch : bars) out += ch == 'F' ? "100" : "h00";
  return out + "1";
}

// Must stay below the c39 strings: objects at namespace scope are initialised in order, and
// Code39() reads them while this table is built. In EAN13 the first digit has no bars of its own
// but selects the L/G pattern, LGLLGG for 4. In Supp5 the weighted sum 3*(5+4+5) + 9*(2+9) = 141
// ends in 1, which selects GLGLL; with check on, that 1 is also appended to Text while the bars
// stay the same.
const EncodeCase kCases[] = {
    {"EAN13", bcCodeEAN13, "4006381333931", false, csmModulo10,
     "101" + Digits("006381", "LGLLGG") + "01010" + Digits("333931", "R") + "101", "4006381333931"},
    {"EAN13Check", bcCodeEAN13, "590123412345", true, csmModulo10,
     "101" + Digits("901234", "LGGLLG") + "01010" + Digits("123457", "R") + "101", "5901234123457"},
    {"EAN13Padded", bcCodeEAN13, "123", false, csmModulo10,
     "101" + Digits("000000", "L") + "01010" + Digits("000123", "R") + "101", "0000000000123"},
    {"EAN8Check", bcCodeEAN8, "1234567", true, csmModulo10,
     "101" + Digits("1234", "L") + "01010" + Digits("5670", "R") + "101", "1234567"},
    {"EAN8CutToEight", bcCodeEAN8, "123456789", false, csmModulo10,
     "101" + Digits("1234", "L") + "01010" + Digits("5678", "R") + "101", "123456789"},
    // The twelfth digit's place is in the text and gets the check digit.
    {"UPCACheck", bcCodeUPC_A, "036000291450", true, csmModulo10,
     "101" + Digits("036000", "L") + "01010" + Digits("291452", "R") + "101", "036000291452"},
    {"UPCACut", bcCodeUPC_A, "0360002914529", false, csmModulo10,
     "101" + Digits("036000", "L") + "01010" + Digits("291452", "R") + "101", "036000291452"},
    // UPC-E check digits are those of the expanded UPC-A numbers
    // 01234500006 (5), 06510000432 (7) and 16510000432 (4).
    {"UPCE0Check", bcCodeUPC_E0, "1234560", true, csmModulo10,
     "101" + Digits("123456", "GLLGGL") + "010101", "1234565"},
    {"UPCE0CheckExpandsFirst", bcCodeUPC_E0, "6543210", true, csmModulo10,
     "101" + Digits("654321", "GLGLGL") + "010101", "6543217"},
    {"UPCE0GivenCheckDigit", bcCodeUPC_E0, "1234565", false, csmModulo10,
     "101" + Digits("123456", "GLLGGL") + "010101", "1234565"},
    {"UPCE1Check", bcCodeUPC_E1, "6543210", true, csmModulo10,
     "101" + Digits("654321", "LGLLGG") + "010101", "6543214"},
    {"Supp2", bcCodeUPC_Supp2, "34", true, csmModulo10, "1011" + std::string(G[3]) + "01" + L[4], "349"},
    {"Supp5", bcCodeUPC_Supp5, "52495", false, csmModulo10,
     "1011" + std::string(G[5]) + "01" + L[2] + "01" + G[4] + "01" + L[9] + "01" + L[5], "52495"},
    {"Supp5Check", bcCodeUPC_Supp5, "52495", true, csmModulo10,
     "1011" + std::string(G[5]) + "01" + L[2] + "01" + G[4] + "01" + L[9] + "01" + L[5], "524951"},
    {"Code39", bcCode39, "CODE39", false, csmModulo10, Code39({c39C, c39O, c39D, c39E, c39_3, c39_9}), "CODE39"},
    {"Code39Check", bcCode39, "CODE39", true, csmNone, Code39({c39C, c39O, c39D, c39E, c39_3, c39_9, c39W}),
     "CODE39"},
    {"Code39SkipsLowercase", bcCode39, "abc", false, csmModulo10, Code39({}), "abc"},
    {"Code39Extended", bcCode39Extended, "a", false, csmModulo10, Code39({c39Plus, c39A}), "a"},
    {"Code39ExtendedCheck", bcCode39Extended, "a", true, csmModulo10, Code39({c39Plus, c39A, c39_8}), "a"},
    // Code 128: values P 48, J 42, 1 17, 2 18, 3 19, C 35; check 879 mod 103 = 55.
    {"Code128B", bcCode128B, "PJJ123C", false, csmModulo10,
     Widths("211214 313121 112133 112133 123221 223211 221132 131321 311321 2331112"), "PJJ123C"},
    // 'c' is not in set A and goes as a space; check 204 mod 103 = 101.
    {"Code128ALowercase", bcCode128A, "AB c", false, csmModulo10,
     Widths("211412 111323 131123 212222 212222 311141 2331112"), "AB c"},
    {"Code128COddLength", bcCode128C, "123", false, csmModulo10,
     Widths("211232 222122 312131 211331 2331112"), "123"},
    // "12" and its check digit 3 are the pairs 01 and 23 as above.
    {"Code128CCheckDigit", bcCode128C, "12", true, csmModulo10,
     Widths("211232 222122 312131 211331 2331112"), "12"},
    {"EAN128C", bcCodeEAN128C, "1234", false, csmModulo10,
     Widths("211232 411131 112232 131123 311222 2331112"), "1234"},
    {"Code93", bcCode93, "TEST93", false, csmModulo10,
     Widths("111141 211221 221211 211122 211221 141111 111411 113121 121311 1111411"), "TEST93"},
    // "a" is (+)A: values 46 and 10; check characters 8 and P.
    {"Code93Extended", bcCode93Extended, "a", false, csmModulo10,
     Widths("111141 122211 211113 131211 131121 1111411"), "a"},
    {"MSI", bcCodeMSI, "1234567", false, csmModulo10, Msi("12345674"), "1234567"},
    {"MSIEvenLength", bcCodeMSI, "1234", false, csmModulo10, Msi("12344"), "1234"},
    {"PostNet", bcCodePostNet, " 12345 ", false, csmModulo10,
     PostNet("hhhFF" "hhFhF" "hhFFh" "hFhhF" "hFhFh"), "12345"},
    {"Codabar", bcCodeCodabar, "12x34", false, csmModulo10,
     NW("nnwwnwn n nnnnwwn n nnnwnnw n wwnnnnn n nnwnnwn n nwnwnnw"), "12x34"},
    {"Interleaved2of5OddLength", bcCode_2_5_interleaved, "12345", false, csmModulo10,
     NW("nnnn wnnwnnnnww wnwnnwnnnw wnn"), "12345"},
    {"Industrial2of5", bcCode_2_5_industrial, "1", false, csmModulo10, NW("wnwnnn wnnnnnnnwn wnnnwn"), "1"},
    // Matrix 2 of 5 widens its ratio to 2.25: wide 2, start/stop bars 3.
    {"Matrix2of5", bcCode_2_5_matrix, "1", false, csmModulo10, Widths("311111 21112 1 31111"), "1"},
};

class BarcodeEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(BarcodeEncode, ModulePatternAndText) {
  const EncodeCase& c = GetParam();
  // Module and ratio are left at the defaults of a new object, and the expected bits rely on these
  // being 1 and 2.
  TKelBarcode b;
  b.SetTyp(c.typ);
  b.SetText(c.text);
  b.SetCheckSum(c.check);
  b.SetCheckSumMethod(c.method);
  // Encode before reading Text, since textAfter describes it as encoding leaves it.
  const AnsiString data = b.MakeData();
  EXPECT_EQ(Bits(data), c.bits);
  EXPECT_EQ(b.GetText(), c.textAfter);
  // At module 1 each character of bits is one pixel, so the string's length is the width.
  EXPECT_EQ(b.GetWidth(), static_cast<Integer>(c.bits.size()));
}

INSTANTIATE_TEST_SUITE_P(Symbologies, BarcodeEncode, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The start values are 103, 104 and 105 for sets A, B and C. With no characters to add, the check
// is that value modulo 103, so 0, 1 and 2.
TEST(BarcodeEncode128, WithoutCharactersTheCheckIsTheStartValueModulo103) {
  const struct {
    TKelBarcodeType Typ;
    const char* Widths;  // start, check (0, 1 or 2), stop
  } cases[] = {{bcCode128A, "211412 212222 2331112"},
               {bcCode128B, "211214 222122 2331112"},
               {bcCode128C, "211232 222221 2331112"}};
  for (const auto& c : cases) {
    TKelBarcode b;
    b.SetTyp(c.Typ);
    b.SetText("");
    // The type is printed on failure because all three rows share this line.
    EXPECT_EQ(Bits(b.MakeData()), Widths(c.Widths)) << int(c.Typ);
  }
}

TEST(BarcodeTable, NamesAndNumericFlags) {
  int numeric = 0;
  // Every type below KelBarcodeTypeCount needs an entry, as the result is dereferenced unchecked.
  for (int i = 0; i < KelBarcodeTypeCount; ++i) numeric += BarcodeTypeInfo(static_cast<TKelBarcodeType>(i))->Numeric;
  // Adding a numeric type, or changing a flag, means updating this total.
  EXPECT_EQ(numeric, 14);
  EXPECT_STREQ(BarcodeTypeInfo(bcCodeCodabar)->Name, "Codebar");
  EXPECT_STREQ(BarcodeTypeInfo(bcCodeEAN128C)->Name, "EAN128C");
  EXPECT_TRUE(BarcodeTypeInfo(bcCode128C)->Numeric);
  EXPECT_FALSE(BarcodeTypeInfo(bcCode128B)->Numeric);
  // A value without an entry answers null, so a caller with an unchecked number must test the
  // pointer.
  EXPECT_EQ(BarcodeTypeInfo(static_cast<TKelBarcodeType>(23)), nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
