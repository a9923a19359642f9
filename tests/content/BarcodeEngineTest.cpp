/*
 * Checks a barcode object without any decoder: modulo-10 check digits, the exact error messages,
 * limits on module and ratio, computed sizes, and copying by Assign. Tests set properties, then
 * call MakeData, GetWidth or DrawBarcode, since text, ratio and widths are validated and corrected
 * there and not in the setters. After such a call the getters show the corrected state, so reading
 * them earlier would prove nothing. Every test builds its own object, and no state passes between
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/KelBarcode.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Returns a fixed text when nothing is thrown, so a call that wrongly succeeds shows up as a
// message mismatch. Exceptions of other families are not caught and fail the test by themselves.
String MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"<no exception>";
}

TEST(BarcodeCheckDigit, Modulo10Table) {
  TKelBarcode b;
  // Weights alternate 3, 1, 3 from the rightmost digit, whatever the length. For "9" the sum is
  // 27, so 3 fills it up to 30; "1234567" sums to 60 and gets 0, as does the empty text.
  const struct {
    const char* data;
    const char* withCheck;
  } cases[] = {
      {"590123412345", "5901234123457"}, {"03600029145", "036000291452"}, {"1234567", "12345670"},
      {"400638133393", "4006381333931"}, {"9", "93"}, {"", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(b.DoCheckSumming(c.data), c.withCheck) << c.data;
  b.SetCheckSumMethod(csmNone);
  EXPECT_EQ(b.DoCheckSumming("1234"), "1234");
  b.SetCheckSumMethod(csmModulo10);
  EXPECT_THROW(b.DoCheckSumming("12A4"), EConvertError);
}

TEST(BarcodeErrors, InvalidTextsAndTypesAreRefused) {
  TKelBarcode b;
  b.SetText("12a45");
  EXPECT_EQ(MessageOf([&] { b.MakeData(); }), u"Barcode must be numeric");
  b.SetTyp(bcCodePostNet);
  b.SetText("1-2");
  EXPECT_EQ(MessageOf([&] { b.MakeData(); }), u"Barcode must be numeric");

  b.SetTyp(bcCode93);
  b.SetText("abc");
  EXPECT_EQ(MessageOf([&] { b.MakeData(); }), u"TKelBarcode:Code93 bad Data <abc>");

  // A value outside the enumeration; the text is a plain digit, so the type is what gets refused.
  b.SetTyp(static_cast<TKelBarcodeType>(40));
  b.SetText("1");
  EXPECT_EQ(MessageOf([&] { b.MakeData(); }), u"TKelBarcode: wrong BarcodeType");

  // No check method, no check digit: the fixed lengths are not met.
  b.SetCheckSum(true);
  b.SetCheckSumMethod(csmNone);
  b.SetText("1234567");
  b.SetTyp(bcCodeEAN8);
  EXPECT_EQ(MessageOf([&] { b.MakeData(); }), u"Invalid Text len (EAN8)");
  b.SetTyp(bcCodeEAN13);
  EXPECT_EQ(MessageOf([&] { b.MakeData(); }), u"Invalid Text len (EAN13)");
  b.SetTyp(bcCodeUPC_A);
  EXPECT_EQ(MessageOf([&] { b.MakeData(); }), u"Invalid Text len (UPC_A)");
  EXPECT_EQ(b.GetText(), "1234567");  // left as it was

  TBitmap bmp;
  bmp.SetSize(4, 4);
  // '5' is a bar of one module, while 'X' is no module character at all.
  EXPECT_EQ(MessageOf([&] { b.DoLines("5X", bmp.GetCanvas()); }), u"TKelBarcode: internal Error");
}

TEST(BarcodeErrors, FailingTextDrawsNothing) {
  TBitmap bmp;
  bmp.SetSize(20, 20);
  // Red marks untouched pixels. Row 5 lies inside the symbol's height of 10, so a single bar or
  // background pixel painted before the text was checked would show.
  bmp.GetCanvas()->GetBrush()->SetColor(clRed);
  bmp.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
  TKelBarcode b;
  b.SetHeight(10);
  b.SetText("12x");
  EXPECT_THROW(b.DrawBarcode(bmp.GetCanvas()), Exception);
  for (int x = 0; x < 20; ++x) ASSERT_EQ(bmp.GetCanvas()->GetPixel(x, 5), clRed);
}

TEST(BarcodeEngine, NumericTextIsTrimmedAndUpcEWithoutMethodKeepsItsDigit) {
  TKelBarcode b;
  b.SetTyp(bcCode_2_5_interleaved);
  // MakeData stores the trimmed text back into the object, which GetText then returns.
  b.SetText(" 123 ");
  b.MakeData();
  EXPECT_EQ(b.GetText(), "123");
  b.SetTyp(bcCodeUPC_E0);
  b.SetText("1234565");
  b.SetCheckSum(true);
  b.SetCheckSumMethod(csmNone);
  b.MakeData();
  EXPECT_EQ(b.GetText(), "1234565");
}

TEST(BarcodeEngine, ModuleRangeRatioLimitsAndChangeEvents) {
  TKelBarcode b;
  int changes = 0;
  b.SetOnChange([&](TObject*) { ++changes; });
  // Only 1 to 49 is accepted. Values outside are dropped without an exception or an event.
  b.SetModul(0);
  b.SetModul(50);
  EXPECT_EQ(b.GetModul(), 1);
  EXPECT_EQ(changes, 0);
  b.SetModul(1);  // accepted values notify even when unchanged
  EXPECT_EQ(changes, 1);
  b.SetModul(49);
  EXPECT_EQ(b.GetModul(), 49);
  b.SetModul(1);
  changes = 0;
  b.SetText("4006381333931");
  b.SetText("4006381333931");
  b.SetHeight(20);
  b.SetAngle(0);
  // Four setter calls give only two events, so unlike SetModul these setters do not notify on
  // every call.
  EXPECT_EQ(changes, 2);

  b.SetTyp(bcCode_2_5_interleaved);
  b.SetText("12");
  b.SetRatio(1.5);
  changes = 0;
  // Asking for the width is enough to raise the ratio from 1.5 to the lower limit 2.0 and to fire
  // the event, so this getter has side effects.
  b.GetWidth();
  EXPECT_EQ(b.GetRatio(), 2.0);
  EXPECT_EQ(changes, 1);
  b.SetRatio(3.5);
  b.MakeData();
  EXPECT_EQ(b.GetRatio(), 3.0);
  EXPECT_EQ(b.GetModules()[1], 3);
  b.SetTyp(bcCode_2_5_matrix);
  // The matrix variant has a higher lower limit, 2.25, so 2.0 is no longer accepted as it stands.
  b.SetRatio(2.0);
  b.MakeData();
  EXPECT_EQ(b.GetRatio(), 2.25);

  b.SetTyp(bcCode128B);
  // This type leaves the ratio alone. With module 2 the second width is 2 x 1.5 = 3.
  b.SetRatio(1.5);
  b.SetModul(2);
  b.MakeData();
  EXPECT_EQ(b.GetRatio(), 1.5);
  EXPECT_EQ((b.GetModules()), (std::array<Integer, 4>{2, 3, 4, 6}));
  // A wild ratio is kept but its widths stay drawable.
  b.SetRatio(1e12);
  EXPECT_GT(b.GetWidth(), 0);
  b.SetRatio(std::nan(""));
  EXPECT_GE(b.GetWidth(), 0);
}

TEST(BarcodeEngine, WidthsAndCanvasExtent) {
  TKelBarcode b;
  b.SetText("4006381333931");
  // 95 modules are 3 + 42 + 5 + 42 + 3: guard, six digits, centre, six digits, guard.
  EXPECT_EQ(b.GetWidth(), 95);
  b.SetModul(3);
  EXPECT_EQ(b.GetWidth(), 285);
  // 200 / 95 gives module 2, a real width of 190.
  b.SetWidth(200);  // largest module no wider than 200
  EXPECT_EQ(b.GetModul(), 2);
  b.SetWidth(10);  // module 0 is refused
  EXPECT_EQ(b.GetModul(), 2);
  b.SetModul(1);
  b.SetHeight(40);
  // extent + 0.5 rounded halves-to-even: 95.5 -> 96, 40.5 -> 40
  EXPECT_EQ(b.GetCanvasWidth(), 96);
  EXPECT_EQ(b.GetCanvasHeight(), 40);
  b.SetAngle(90);
  EXPECT_NEAR(b.GetCanvasWidth(), 40, 1);
  EXPECT_NEAR(b.GetCanvasHeight(), 96, 0);
  b.SetAngle(45);
  // At 45 degrees both extents are (95 + 40) x 0.7071 = 95.46, so 95 is expected, with one pixel
  // of tolerance for rounding.
  const int diag = static_cast<int>(std::lround(std::sqrt(0.5) * 135));
  EXPECT_NEAR(b.GetCanvasWidth(), diag, 1);
  EXPECT_NEAR(b.GetCanvasHeight(), diag, 1);
}

TEST(BarcodeEngine, AssignCopiesEverySetting) {
  TKelBarcode a;
  int fired = 0;
  a.SetOnChange([&](TObject*) { ++fired; });
  a.SetTyp(bcCode39);
  a.SetText("AB");
  a.SetModul(3);
  a.SetRatio(2.5);
  a.SetAngle(90);
  a.SetHeight(33);
  a.SetLeft(4);
  a.SetTop(5);
  a.SetCheckSum(true);
  a.SetColor(clYellow);
  a.SetColorBar(clNavy);
  a.SetCheckSumMethod(csmNone);
  TKelBarcode b;
  b.Assign(&a);
  EXPECT_EQ(b.GetTyp(), bcCode39);
  EXPECT_EQ(b.GetText(), "AB");
  EXPECT_EQ(b.GetModul(), 3);
  EXPECT_EQ(b.GetRatio(), 2.5);
  EXPECT_EQ(b.GetAngle(), 90);
  EXPECT_EQ(b.GetHeight(), 33);
  EXPECT_EQ(b.GetLeft(), 4);
  EXPECT_EQ(b.GetTop(), 5);
  EXPECT_TRUE(b.GetCheckSum());
  EXPECT_EQ(b.GetColor(), clYellow);
  EXPECT_EQ(b.GetColorBar(), clNavy);
  EXPECT_EQ(b.GetCheckSumMethod(), csmNone);
  // The setters on the source have already fired, so the count restarts before the copy is
  // changed.
  fired = 0;
  b.SetHeight(1);
  EXPECT_EQ(fired, 1);  // the event came along
  TBitmap other;
  b.Assign(&other);  // ignored
  EXPECT_EQ(b.GetHeight(), 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
