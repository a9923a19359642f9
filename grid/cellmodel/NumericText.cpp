/*
 * Filters the keys typed into numeric editors, tests and strips plain-number texts, and spells
 * currency amounts in Chinese capital numerals. The key filter refuses a character by setting it
 * to zero and otherwise leaves it alone. Both money texts take one path: the amount is split into
 * integer and fraction digits, the integer digits are laid over sixteen fixed places with their
 * position words, and the places are joined, with the fraction behind and the sign in front. The
 * compact text blanks surplus zeros and words between layout and joining. No state is kept between
 * calls.
 */
#include "grid/cellmodel/NumericText.h"

#include <string>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

// ---- key filter ----

namespace {

bool IsDecimalType(TValueType t) {
  switch (t) {
    case vtFloat:
    case vtCurrency:
    case vtPercent:
    case vtChineseCurrency:
    case vtChineseLongCurr:
    case vtChineseShortCurr:
      return true;
    default:
      return false;
  }
}

bool HasDigitsLimit(TValueType t) { return IsDecimalType(t) || t == vtPosFloat || t == vtNegFloat; }

bool InTypeSet(TValueType t, Char key, bool textEmpty) {
  bool digit = key >= u'0' && key <= u'9';
  switch (t) {
    case vtWord:
      return digit;
    case vtInteger:
      return digit || key == u'+' || key == u'-';
    case vtNegInt:
      if (textEmpty) return key == u'-' || key == u'=';
      return digit || key == u'-';
    case vtPosFloat:
      return digit || key == u'+' || key == u'.';
    case vtNegFloat:
      if (textEmpty) return key == u'-' || key == u'=';
      return digit || key == u'-' || key == u'.';
    case vtBarCode:
      return true;
    // MxFormatKeyPress returns for vtString and vtChineseDate before it asks here, so those two
    // never fall under this numeric rule.
    default:  // the decimal types
      return digit || key == u'+' || key == u'-' || key == u'.';
  }
}

}  // namespace

void MxFormatKeyPress(const String& Text, Integer SelStart, Integer SelLength, Char& Key, TValueType ValueType,
                      Integer Digits, Boolean AllowLeadingPoint) {
  if (Key < 32) return;
  if (Text.empty() && Key == u'=') return;
  bool startsWithEq = !Text.empty() && Text[0] == u'=';
  // One leading "=" makes the text a formula, which takes any character except a further "="; that
  // one goes on to the type checks below. A text starting with "==" counts as no formula and is
  // filtered like a number.
  bool formula = startsWithEq && !(Text.size() >= 2 && Text[1] == u'=');
  if (formula && Key != u'=') return;
  if (ValueType == vtString || ValueType == vtChineseDate) return;

  // An "=" typed in front of existing text turns it into a formula, so it skips the type's
  // character set, which would refuse it.
  bool formulaStartKey = Key == u'=' && SelStart == 0 && !startsWithEq;
  if (!formulaStartKey && !InTypeSet(ValueType, Key, Text.empty())) {
    Key = 0;
    return;
  }

  // Positions and "does the text hold" are taken on the ANSI form.
  AnsiString a = StringToAnsi(Text);
  auto holds = [&a](char c) { return a.find(c) != AnsiString::npos; };

  if (Key == u'+' || Key == u'-') {
    // A sign is taken at the front only. One already in the text blocks another, unless a
    // selection is about to be replaced.
    if (SelStart > 0 || ((holds('-') || holds('+')) && SelLength <= 0)) {
      Key = 0;
      return;
    }
  }
  if (Key == u'.' && IsDecimalType(ValueType)) {
    if (holds('.') || (SelStart == 0 && !AllowLeadingPoint)) {
      Key = 0;
      return;
    }
  }
  if (Digits >= 1 && SelStart + SelLength >= 1 && HasDigitsLimit(ValueType)) {
    size_t dot = a.find('.');
    if (dot != AnsiString::npos) {
      // The point's 1-based position, so the size less p is the number of decimals present. With
      // "1.25", Digits 2 and the caret at 4, p is 2 and 2 decimals are there, so the key is
      // refused; with the caret at 1, before the point, it passes.
      int64_t p = static_cast<int64_t>(dot) + 1;
      if (p <= SelStart && SelLength == 0 && Digits <= static_cast<int64_t>(a.size()) - p) Key = 0;
    }
  }
}

// ---- plain numbers ----

bool IsNumber(const AnsiString& S) {
  if (S.empty()) return false;
  int points = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    char c = S[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.') {
      if (++points > 1) return false;
    } else if (c == '+' || c == '-') {
      if (i != 0 || S.size() == 1) return false;
    } else {
      return false;
    }
  }
  return true;
}

AnsiString RemoveCommas(const AnsiString& S) {
  AnsiString result;
  result.reserve(S.size());
  for (char c : S)
    if (c != ',') result += c;
  return result;
}

Currency AnsiStrToCurrDef(const AnsiString& S, Currency Default) {
  Currency value;
  if (TryStrToCurr(AnsiToString(S), value)) return value;
  return Default;
}

// ---- money texts ----

namespace {

const char16_t* const CapitalDigits[10] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};
// Index 15 is the units place, index 0 is 10^15.
const char16_t* const PositionWords[16] = {u"仟", u"佰", u"拾", u"兆", u"仟", u"佰", u"拾", u"亿",
                                           u"仟", u"佰", u"拾", u"万", u"仟", u"佰", u"拾", u"元"};
const char16_t* const Zero = u"零";

// These places close the groups of four digits. Their word names the whole group, so ChineseMoney
// keeps it even where the digit itself is zero.
bool IsSectionPosition(int i) { return i == 3 || i == 7 || i == 11 || i == 15; }

String Capital(char digit) { return CapitalDigits[digit - '0']; }

// The amount as digits with "." and no trailing zeros: "1.5", "100".
struct AmountText {
  std::string Integer;
  std::string Fraction;  // at most two digits, later ones dropped
  bool Negative = false;
  bool TooLong = false;
};

AmountText SplitAmount(Currency Value) {
  AmountText r;
  // Sign by hand: the magnitude of the smallest Currency does not fit in int64.
  uint64_t raw = Value.Raw < 0 ? 0 - static_cast<uint64_t>(Value.Raw) : static_cast<uint64_t>(Value.Raw);
  r.Negative = Value.Raw < 0;
  r.Integer = std::to_string(raw / 10000);
  std::string frac = std::to_string(raw % 10000);
  // Raw counts ten-thousandths, so the remainder needs its leading zeros back: 500 becomes "0500",
  // then "05" once trailing zeros are gone. Without the padding it would read as five tenths.
  frac.insert(0, 4 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  // "." at position P > 16, or more than 16 characters without a point.
  size_t p = frac.empty() ? 0 : r.Integer.size() + 1;
  // Also keeps the integer part within the sixteen places; a longer one would give LayOut a
  // negative index.
  r.TooLong = p > 16 || (p == 0 && r.Integer.size() > 16);
  r.Fraction = frac.substr(0, 2);
  return r;
}

// Digit and position word of every place; empty where no digit falls.
struct Places {
  String Digit[16];
  String Unit[16];
};

Places LayOut(const std::string& integer) {
  Places pl;
  // Digits are aligned to the right, the units at index 15: "105" fills places 13 to 15, and the
  // places before them stay empty.
  int first = 16 - static_cast<int>(integer.size());
  for (size_t k = 0; k < integer.size(); ++k) {
    int i = first + static_cast<int>(k);
    pl.Digit[i] = Capital(integer[k]);
    pl.Unit[i] = PositionWords[i];
  }
  return pl;
}

String WithSign(bool negative, const String& text) { return negative ? u"负" + text : text; }

}  // namespace

String ChineseMoney(Currency Value) {
  if (Value.Raw == 0) return u"零元";
  AmountText amount = SplitAmount(Value);
  if (amount.TooLong) return u"Error";
  Places pl = LayOut(amount.Integer);

  bool lastWasDigit = true;
  bool inSectionTail = true;
  // Runs from the units leftwards, so a zero knows what stands to its right. 10050 becomes 壹万零伍拾元:
  // the units zero goes as a group's tail, the tens stay, the hundreds zero is kept as 零, and the
  // thousands zero is dropped because a zero follows it.
  for (int i = 15; i >= 0; --i) {
    if (IsSectionPosition(i)) inSectionTail = true;
    if (pl.Digit[i] != Zero) {
      lastWasDigit = true;
      inSectionTail = false;
    } else {
      if (!IsSectionPosition(i)) pl.Unit[i].clear();
      if (inSectionTail || !lastWasDigit) pl.Digit[i].clear();
      lastWasDigit = false;
    }
  }
  // The loop leaves a group's closing word standing even when all its digits are blank. Dropping
  // it here makes 100000000 read 壹亿元整, without a stray 万.
  auto noDigits = [&pl](int lo, int hi) {
    for (int i = lo; i <= hi; ++i)
      if (!pl.Digit[i].empty()) return false;
    return true;
  };
  if (noDigits(8, 11)) pl.Unit[11].clear();
  if (noDigits(4, 7)) pl.Unit[7].clear();
  if (noDigits(1, 3)) pl.Unit[3].clear();

  String result;
  for (int i = 0; i < 16; ++i) result += pl.Digit[i] + pl.Unit[i];

  const std::string& f = amount.Fraction;
  // The fraction was cut to two digits after its trailing zeros were removed, so it can still be
  // "00" (from 1.005) or end in zero ("20" from 1.2034). Both cases are tested besides the empty
  // and one-digit ones.
  if (f.empty() || f.find_first_not_of('0') == std::string::npos) {
    result += u"整";
  } else if (f.size() == 1 || f[1] == '0') {
    result += u"." + Capital(f[0]) + u"角";
  } else if (f[0] == '0') {
    result += u".零角" + Capital(f[1]) + u"分";
  } else {
    result += u"." + Capital(f[0]) + u"角" + Capital(f[1]) + u"分";
  }
  return WithSign(amount.Negative, result);
}

// Joins the laid-out places untouched, so inner zeros keep their words: 105.5 gives 壹佰零拾伍元伍角零分.
String ChineseFullMoney(Currency Value) {
  if (Value.Raw == 0) return u"零元";
  AmountText amount = SplitAmount(Value);
  if (amount.TooLong) return u"Error";
  Places pl = LayOut(amount.Integer);
  String result;
  for (int i = 0; i < 16; ++i) result += pl.Digit[i] + pl.Unit[i];
  const std::string& f = amount.Fraction;
  if (f.empty())
    result += u"零角零分";
  else if (f.size() == 1)
    result += Capital(f[0]) + u"角零分";
  else
    result += Capital(f[0]) + u"角" + Capital(f[1]) + u"分";
  return WithSign(amount.Negative, result);
}

}  // namespace kelbox
