// Display text of a stored cell text: a cell keeps its value as text and the
// painters derive what is shown from it at paint time (grouping, decimals,
// zero trimming, percent, Chinese money and date forms, password masks).
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/graphics/SeenOnce.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/NumericText.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridNumberMemo.h"
#include "platform/rtl/DecimalText.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// The numerals of the Chinese date form, indexed by value 0..31.
const char16_t* const ChineseNumerals[32] = {
    u"○",     u"一",     u"二",     u"三",     u"四",     u"五",     u"六",     u"七",
    u"八",     u"九",     u"十",     u"十一",   u"十二",   u"十三",   u"十四",   u"十五",
    u"十六",   u"十七",   u"十八",   u"十九",   u"二十",   u"二十一", u"二十二", u"二十三",
    u"二十四", u"二十五", u"二十六", u"二十七", u"二十八", u"二十九", u"三十",   u"三十一"};

// The format routines take at most this many decimals; a stored digit count
// beyond it (or below 0) must not make painting fail.
constexpr Integer MaxDecimals = 18;

Integer ClampDigits(Integer Digits) { return std::clamp(Digits, 0, MaxDecimals); }

double ReadNumber(const String& Text) { return StrToFloatDef(Text, 0.0); }

// Removes the zeros at the end that stand behind the point, and the point
// when nothing is left behind it.
void TrimZeros(String& Text) {
  const size_t point = Text.find(u'.');
  if (point == String::npos) return;
  size_t end = Text.size();
  while (end > point + 1 && Text[end - 1] == u'0') --end;
  if (end == point + 1) end = point;
  Text.resize(end);
}

void CutAtPoint(String& Text) {
  const size_t point = Text.find(u'.');
  if (point != String::npos) Text.resize(point);
}

// The process-wide settings with "." as the decimal point. A number shown
// for the first time (a cell whose value keeps changing) comes here on every
// paint: the copy is kept and assigned again, which reuses its texts' room,
// instead of being made anew with all its month and day names.
const TFormatSettings& PointSettings() {
  thread_local TFormatSettings fs;
  fs = FormatSettings();
  fs.DecimalSeparator = u'.';
  return fs;
}

// Grouping by the process-wide thousand separator, "." as the decimal point.
String Grouped(double Value, Integer Decimals) {
  return Format(u"%.*n", {static_cast<int>(Decimals), Value}, PointSettings());
}

String Fixed(double Value, Integer Decimals) {
  return Format(u"%.*f", {static_cast<int>(Decimals), Value}, PointSettings());
}

// Grouped or Fixed of the stored text's value: straight from its digits when
// it is a plain numeral (the common case: a changed value is formatted on
// every repaint of its cell), else read as a double first.
String NumberText(const String& Text, Boolean Group, Integer Decimals) {
  const TFormatSettings& fs = FormatSettings();
  String out;
  if (TryFormatDecimalText(Text, fs.DecimalSeparator, Group ? ffNumber : ffFixed, 18, static_cast<int32_t>(Decimals),
                           u'.', fs.ThousandSeparator, out))
    return out;
  return Group ? Grouped(ReadNumber(Text), Decimals) : Fixed(ReadNumber(Text), Decimals);
}

String ChineseDate(const String& Text) {
  TDateTime date = 0;
  if (!TryStrToDate(Text, date)) date = 0;
  uint16_t year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  String out;
  for (Char ch : Format(u"%.4d", {static_cast<int>(year)})) {
    if (ch >= u'0' && ch <= u'9') out += ChineseNumerals[ch - u'0'];
  }
  out += u"年";
  out += ChineseNumerals[std::min<Integer>(month, 31)];
  out += u"月";
  out += ChineseNumerals[std::min<Integer>(day, 31)];
  out += u"日";
  return out;
}

struct NumberAttrs {
  TValueType ValueType;
  Boolean ThousandSeparators;
  Integer Digits;
  Boolean TrimZero;
};

bool IsFloatType(TValueType V) { return V == vtFloat || V == vtPosFloat || V == vtNegFloat || V == vtCurrency; }

// The forms that need no number attributes; True when Text was finished.
bool WordForms(TValueType ValueType, String& Text) {
  if (ValueType == vtChineseCurrency) return true;
  if (Text.empty()) return false;
  switch (ValueType) {
    case vtChineseLongCurr:
      Text = ChineseFullMoney(AnsiStrToCurrDef(StringToAnsi(Text), Currency()));
      return true;
    case vtChineseShortCurr:
      Text = ChineseMoney(AnsiStrToCurrDef(StringToAnsi(Text), Currency()));
      return true;
    case vtChineseDate:
      Text = ChineseDate(Text);
      return true;
    default:
      return false;
  }
}

void ComputeNumberForms(const NumberAttrs& A, String& Text) {
  const Integer digits = ClampDigits(A.Digits);
  const Integer percentDigits = std::max<Integer>(digits - 2, 0);
  if (A.ValueType != vtString && A.ThousandSeparators) {
    switch (A.ValueType) {
      case vtWord: {
        const auto word = static_cast<uint16_t>(static_cast<uint32_t>(StrToIntDef(Text, 0)));
        Text = Grouped(word, 2);
        CutAtPoint(Text);
        return;
      }
      case vtInteger:
      case vtNegInt:
        Text = NumberText(Text, true, 2);
        CutAtPoint(Text);
        return;
      case vtPercent:
        Text = Grouped(ReadNumber(Text) * 100, percentDigits);
        if (A.TrimZero) TrimZeros(Text);
        Text += u"%";
        return;
      default:
        if (!IsFloatType(A.ValueType)) return;
        Text = NumberText(Text, true, digits);
        if (A.TrimZero) TrimZeros(Text);
        return;
    }
  }
  if (IsFloatType(A.ValueType)) {
    Text = NumberText(Text, false, digits);
    if (A.TrimZero) TrimZeros(Text);
  } else if (A.ValueType == vtPercent) {
    Text = Fixed(ReadNumber(Text) * 100, percentDigits);
    if (A.TrimZero) TrimZeros(Text);
    Text += u"%";
  }
}

// Everything the shown form of a number depends on; TText is the stored
// text (String) or, to look up with and not copy it, a view of it. Hash is
// set by Rehash once the fields are: a key is hashed for the look-up and
// for noting it.
template <class TText>
struct TNumberKeyOf {
  TText Text;
  NumberAttrs Attrs;
  Char DecimalSeparator, ThousandSeparator;
  size_t Hash = 0;
  void Rehash();
};
using TNumberKey = TNumberKeyOf<String>;
using TNumberProbe = TNumberKeyOf<std::u16string_view>;

struct TNumberEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const TNumberKeyOf<A>& L, const TNumberKeyOf<B>& R) const {
    return std::u16string_view(L.Text) == std::u16string_view(R.Text) && L.Attrs.ValueType == R.Attrs.ValueType &&
           L.Attrs.ThousandSeparators == R.Attrs.ThousandSeparators && L.Attrs.Digits == R.Attrs.Digits &&
           L.Attrs.TrimZero == R.Attrs.TrimZero && L.DecimalSeparator == R.DecimalSeparator &&
           L.ThousandSeparator == R.ThousandSeparator;
  }
};

template <class TText>
void TNumberKeyOf<TText>::Rehash() {
  const size_t h = std::hash<std::u16string_view>()(std::u16string_view(Text));
  const uint64_t attrs = static_cast<uint64_t>(Attrs.ValueType) | (uint64_t{Attrs.ThousandSeparators} << 8) |
                         (uint64_t{Attrs.TrimZero} << 9) | (static_cast<uint64_t>(Attrs.Digits & 0xFFFF) << 16) |
                         (uint64_t{DecimalSeparator} << 32) | (uint64_t{ThousandSeparator} << 48);
  Hash = h ^ (std::hash<uint64_t>()(attrs) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

struct TNumberHash {
  using is_transparent = void;
  template <class T>
  size_t operator()(const TNumberKeyOf<T>& K) const {
    return K.Hash;
  }
};

// Enough for several full windows of distinct numbers; when it is full it is
// emptied and fills again with what is painted next.
constexpr size_t kMaxNumberTexts = 16384;

using TNumberTexts = std::unordered_map<TNumberKey, String, TNumberHash, TNumberEqual>;

TNumberTexts& NumberTexts() {
  thread_local TNumberTexts texts;
  return texts;
}

// The numbers formatted once, not remembered yet: a cell whose value keeps
// changing formats each value once.
gdi::TSeenOnce& SeenNumbers() {
  thread_local gdi::TSeenOnce seen;
  return seen;
}

void NumberForms(const NumberAttrs& A, String& Text) {
  if (Text.empty()) return;
  // The attributes that leave the text as it is need no look-up.
  const Boolean grouped = A.ValueType != vtString && A.ThousandSeparators &&
                          (A.ValueType == vtWord || A.ValueType == vtInteger || A.ValueType == vtNegInt);
  if (!grouped && !IsFloatType(A.ValueType) && A.ValueType != vtPercent) return;
  const TFormatSettings& fs = FormatSettings();
  auto& texts = NumberTexts();
  TNumberProbe probe{Text, A, fs.DecimalSeparator, fs.ThousandSeparator};
  probe.Rehash();
  auto it = texts.find(probe);
  if (it != texts.end()) {
    Text = it->second;
    return;
  }
  if (!SeenNumbers().SeenBefore(probe.Hash)) {
    ComputeNumberForms(A, Text);
    return;
  }
  TNumberKey key{Text, A, fs.DecimalSeparator, fs.ThousandSeparator, probe.Hash};
  ComputeNumberForms(A, Text);
  if (texts.size() >= kMaxNumberTexts) texts.clear();
  texts.emplace(std::move(key), Text);
}

// Replaces the cell's (column's) values by those CellData assigns.
void Override(NumberAttrs& A, const TCellData* CellData) {
  if (!CellData) return;
  if (CellData->TestSet(cdThousandSeparators)) A.ThousandSeparators = CellData->GetThousandSeparators();
  if (CellData->TestSet(cdDigits)) A.Digits = CellData->GetDigits();
  if (CellData->TestSet(cdTrimZero)) A.TrimZero = CellData->GetTrimZero();
}

}  // namespace

size_t paint::NumberTextBytes() {
  const auto& texts = NumberTexts();
  size_t bytes = texts.bucket_count() * sizeof(void*) + gdi::TSeenOnce::Bytes();
  for (const auto& [key, text] : texts) {
    // A node (key, text, link, hash) and the characters of both texts.
    bytes += sizeof(key) + sizeof(text) + 2 * sizeof(void*);
    bytes += (key.Text.capacity() + text.capacity()) * sizeof(Char);
  }
  return bytes;
}

size_t paint::NumberTextCount() { return NumberTexts().size(); }

void TCustomKelGrid::AddThousandSept(TCellInfo* Cell, WideString& Text, TCellData* CellData) {
  if (!Cell) return;
  // A cell with a spreadsheet's format code shows its value through it.
  if (const TCellRec* r = Cell->Rec(); r && r->FStrings)
    if (const String& code = r->GetString(rsNumberFormat); !code.empty()) {
      Text = ShowCellThroughCode(code, Text);
      return;
    }
  NumberAttrs a{Cell->GetValueType(), Cell->GetThousandSeparators(), Cell->GetDigits(), Cell->GetTrimZero()};
  if (WordForms(a.ValueType, Text)) return;
  if (!CellData) {
    CellData = FRenderCaches.TempCellData();
    CellData->Init();
    if (FOnGetCellData) FOnGetCellData(this, Cell->GetRow(), Cell->GetCol(), CellData);
  }
  Override(a, CellData);
  NumberForms(a, Text);
}

void TCustomKelGrid::AddEmptyCellThousandSept(Integer Row, Integer Col, TKelColumn* Column, WideString& Text,
                                              TCellData* CellData) {
  if (!Column) return;
  NumberAttrs a{Column->GetValueType(), Column->GetThousandSeparators(), Column->GetDigits(),
                Column->GetTrimZero()};
  if (WordForms(a.ValueType, Text)) return;
  if (!CellData) {
    CellData = FRenderCaches.TempCellData();
    CellData->Init();
    if (FOnGetCellData) FOnGetCellData(this, Row, Col, CellData);
  }
  Override(a, CellData);
  NumberForms(a, Text);
}

void TCustomKelGrid::DeleteThousandSept(TCellInfo* Cell, WideString& Text) {
  if (!Cell || Cell->GetValueType() == vtString || Text.empty() || !Cell->GetThousandSeparators()) return;
  Text.erase(std::remove(Text.begin(), Text.end(), u','), Text.end());
}

void TCustomKelGrid::AddPassWord(AnsiChar PasswordChar, WideString& Text) {
  const String mask = AnsiToString(AnsiString(1, PasswordChar));
  const Char ch = mask.size() == 1 ? mask[0] : u'?';
  Text.assign(Text.size(), ch);
}

void TCustomKelGrid::AddEmptyCellPassWord(TKelColumn* Column, WideString& Text) {
  if (Column && Column->GetPasswordChar() != 0) AddPassWord(Column->GetPasswordChar(), Text);
}

Boolean TCustomKelGrid::IsStringValue(const Variant& Value) {
  const TVarType t = VarType(Value);
  return t == varOleStr || t == varString;
}

// ---- currency display settings

#define KELBOX_CURRENCY_SETTER(Type, Name, Field)   \
  void TCustomKelGrid::Set##Name(Type Value) {      \
    if (Field == Value) return;                     \
    Field = Value;                                  \
    if (FCounters.UpdateCount() == 0) Invalidate(); \
  }

KELBOX_CURRENCY_SETTER(const WideString&, CurrencySymbol, FCurrency.Symbol)
KELBOX_CURRENCY_SETTER(TColor, DecimalSeparatorColor, FCurrency.DecimalSeparatorColor)
KELBOX_CURRENCY_SETTER(TColor, ThousandSeparatorColor, FCurrency.ThousandSeparatorColor)
KELBOX_CURRENCY_SETTER(TColor, CurrencySeparatorColor, FCurrency.SeparatorColor)
KELBOX_CURRENCY_SETTER(Integer, CurrencyCellWidth, FCurrency.CellWidth)
KELBOX_CURRENCY_SETTER(Integer, CurrencyDigits, FCurrency.Digits)

#undef KELBOX_CURRENCY_SETTER

}  // namespace kelbox
