// UPC-E symbols read back by independent decoders. The check digit of a
// UPC-E number is that of the UPC-A number it expands to, and its parity row
// encodes that digit: a row taken from any other digit gives a symbol that
// no decoder accepts, or one that reads as digits other than the text.
// zbarimg reads number system 0 only; ZXingReader reads both systems.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/content/BarcodeTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace bartest;

bool OnPath(const char* Tool) {
  const std::string cmd = std::string("command -v ") + Tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The symbol of Modules as a grey-map picture: three pixels a module, a
// quiet zone of twelve modules each side, 60 pixels high.
std::filesystem::path WritePicture(const AnsiString& Modules) {
  const std::string bits = std::string(12, '0') + Bits(Modules) + std::string(12, '0');
  const auto path = std::filesystem::temp_directory_path() / ("kelbox_upce_" + std::to_string(::getpid()) + ".pgm");
  std::ofstream f(path, std::ios::binary);
  const size_t width = bits.size() * 3;
  f << "P5 " << width << " 60 255\n";
  std::string row;
  for (const char b : bits) row.append(3, b == '0' ? '\xff' : '\0');
  for (int y = 0; y < 60; ++y) f << row;
  return path;
}

// The decoder's output for the picture, trailing line breaks removed.
std::string Scan(const std::string& Command, const std::filesystem::path& Picture) {
  const std::string cmd = Command + " '" + Picture.string() + "' 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

struct ScanCase {
  TKelBarcodeType Typ;
  const char* Text;
  bool Check;
  const char* TextAfter;
  const char* Reads;  // the number the decoder reads, empty for none
};

AnsiString Encode(const ScanCase& c) {
  TKelBarcode b;
  b.SetTyp(c.Typ);
  b.SetText(c.Text);
  b.SetCheckSum(c.Check);
  b.SetCheckSumMethod(csmModulo10);
  const AnsiString modules = b.MakeData();
  EXPECT_EQ(b.GetText(), c.TextAfter) << c.Text;
  return modules;
}

// Each case's symbol as the decoder run by Command reads it.
template <size_t N>
void ExpectReads(const std::string& Command, const ScanCase (&Cases)[N]) {
  for (const ScanCase& c : Cases) {
    const auto picture = WritePicture(Encode(c));
    const std::string read = Scan(Command, picture);
    std::filesystem::remove(picture);
    EXPECT_EQ(read, c.Reads) << c.Text;
  }
}

// The text's seventh character is the check digit's place. For 123450 the
// expanded number 01200000345 has the check digit 5, while the plain
// modulo-10 digit of the six characters is 3.
TEST(BarcodeScan, UpcENumberSystem0ReadsAsItsText) {
  if (!OnPath("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  const ScanCase cases[] = {
      {bcCodeUPC_E0, "1234500", true, "1234505", "01234505"},
      {bcCodeUPC_E0, "1234505", false, "1234505", "01234505"},
      {bcCodeUPC_E0, "0123457", false, "0123457", "00123457"},
      {bcCodeUPC_E0, "6543210", true, "6543217", "06543217"},
      // A wrong given check digit is encoded as given: no decoder accepts
      // the symbol, rather than one reading as a different number.
      {bcCodeUPC_E0, "0123456", false, "0123456", ""},
  };
  ExpectReads("zbarimg -q --raw -Supce.enable", cases);
}

// Number system 1 has its own check digit: 012345 expands to 10123400005
// (check 4) and 042526 to 10425200006 (check 8), where the plain modulo-10
// digits of the six characters are 7 and 1.
TEST(BarcodeScan, UpcENumberSystem1ReadsAsItsText) {
  if (!OnPath("ZXingReader")) GTEST_SKIP() << "ZXingReader (zxing-cpp-tools) is not installed";
  const ScanCase cases[] = {
      {bcCodeUPC_E1, "0123450", true, "0123454", "10123454"},
      {bcCodeUPC_E1, "0425260", true, "0425268", "10425268"},
      {bcCodeUPC_E1, "0425268", false, "0425268", "10425268"},
      {bcCodeUPC_E1, "0425261", false, "0425261", ""},
  };
  ExpectReads("ZXingReader -format UPCE -bytes", cases);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
