// Number recognition, number formats, edge styles and the shared cell
// formats of a spreadsheet export.
#include "grid/data/GridExportXlsxStyle.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <string_view>

#include "grid/data/GridImportBook.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::xlsxexport {

namespace {

std::string Zeros(Integer N) { return std::string(static_cast<size_t>(std::clamp<Integer>(N, 0, 30)), '0'); }

// The plain decimal forms most number cells hold, an optional sign, digits
// and at most one decimal separator between digits, read in one pass to
// the value the general parsers give them: a whole number as the integer
// parser reads it (so "-0" is 0), one with decimals as the float parser
// reads it, through the same correctly rounded conversion. Anything else
// (blanks, exponents, hexadecimal, a lone sign or separator) is left to
// the general parsers: false.
bool QuickNumber(const String& Text, Char Decimal, double& Value) {
  const size_t n = Text.size();
  size_t i = 0;
  const bool neg = Text[0] == u'-';
  if (neg || Text[0] == u'+') ++i;
  char digits[32];
  size_t used = 0, point = 0;
  bool separator = false;
  uint64_t whole = 0;
  for (; i < n; ++i) {
    const Char c = Text[i];
    if (c >= u'0' && c <= u'9') {
      digits[used++] = static_cast<char>(c);
      whole = whole * 10 + static_cast<uint64_t>(c - u'0');
    } else if (c == Decimal && !separator && used > 0) {
      separator = true;
      point = used;
      digits[used++] = '.';
    } else {
      return false;
    }
  }
  if (used == 0 || (separator && point + 1 == used)) return false;
  if (!separator) {
    // At most 15 digits: exact as a double, and the sign of a zero is lost
    // as the integer parser loses it.
    Value = static_cast<double>(neg ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole));
    return true;
  }
  // All the digits as one whole number, exact below 2^53, divided by a
  // power of ten that is exact too: one division rounds correctly, so the
  // quotient is the value the correctly rounded conversion gives.
  static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const size_t decimals = used - point - 1;
  double v = 0;
  if (whole < (uint64_t{1} << 53) && decimals < std::size(powers)) {
    v = static_cast<double>(whole) / powers[decimals];
  } else {
    const auto res = std::from_chars(digits, digits + used, v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != digits + used) return false;
  }
  Value = neg ? -v : v;
  return true;
}

// The significant digits of a plain decimal text (a sign, digits and one
// separator): from its first digit other than zero to its last digit, or
// to its last one other than zero for a whole number (the zeros of
// 1000000000000000 are exact in any reader). More than 15 for any other
// text.
size_t SignificantDigits(const String& Text, Char Decimal) {
  size_t count = 0, upToLast = 0;
  bool separator = false;
  for (size_t i = Text[0] == u'+' || Text[0] == u'-' ? 1 : 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    if (c >= u'0' && c <= u'9') {
      if (count > 0 || c != u'0') ++count;
      if (c != u'0') upToLast = count;
    } else if (c == Decimal && !separator) {
      separator = true;
    } else {
      return 16;
    }
  }
  return separator ? count : upToLast;
}

}  // namespace

bool ExportNumber(const String& Text, double& Value) {
  if (Text.empty()) return false;
  const Boolean signedText = Text[0] == u'+' || Text[0] == u'-';
  const Char decimal = FormatSettings().DecimalSeparator;
  // A spreadsheet keeps 15 significant digits: a longer text of a plain
  // decimal goes out as a number only when it has no more than those
  // ("0.142857142857143"), and any other form within 15 characters.
  if (Text.size() > (signedText ? 16u : 15u) && (Text.size() > 24 || SignificantDigits(Text, decimal) > 15))
    return false;
  // Most texts are words: one whose first character past the blanks can
  // start no decimal number (a sign, a digit or the decimal separator) is
  // told apart without parsing it twice.
  size_t first = 0;
  while (first < Text.size() && Text[first] <= u' ') ++first;
  if (first == Text.size()) return false;
  if (const Char c = Text[first]; !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != decimal) return false;
  // The grid shows "$FF" or "0x10" as it is written: hexadecimal is text,
  // though the integer parser reads it.
  if (Text.find_first_of(u"$xX") != String::npos) return false;
  // A separator that is a digit, a sign or a blank would read differently
  // in the general parsers; no settings use one, but they stay exact.
  if (!(decimal >= u'0' && decimal <= u'9') && decimal != u'+' && decimal != u'-' && decimal > u' ') {
    if (QuickNumber(Text, decimal, Value)) return true;
  }
  int32_t i = 0;
  if (TryStrToInt(Text, i)) {
    Value = i;
    return true;
  }
  if (!TryStrToFloat(Text, Value)) return false;
  return std::isfinite(Value);
}

bool NumberShowsOtherwise(const String& Text) {
  // Blanks around it and a plus sign a number does not show.
  if (!Text.empty() && (Text.front() <= u' ' || Text.back() <= u' ' || Text.front() == u'+')) return true;
  size_t at = 0;
  while (at < Text.size() && Text[at] <= u' ') ++at;
  if (at < Text.size() && (Text[at] == u'+' || Text[at] == u'-')) ++at;
  const bool leadingZero = at + 1 < Text.size() && Text[at] == u'0' && Text[at + 1] >= u'0' && Text[at + 1] <= u'9';
  return leadingZero || Text.find_first_of(u"eE") != String::npos;
}

bool ExportTime(const String& Text, double& Value, const std::string*& Format) {
  static const std::string dateTime = "yyyy\\-mm\\-dd hh:mm:ss", clockTime = "hh:mm:ss", duration = "[hh]:mm:ss";
  // Most texts are words, told apart by their length or first character.
  if (Text.size() < 8 || Text.size() > 19 || Text[0] < u'0' || Text[0] > u'9') return false;
  // Reads Count digits at At into N.
  const auto digits = [&](size_t At, size_t Count, uint32_t& N) {
    if (At + Count > Text.size()) return false;
    N = 0;
    for (size_t i = At; i < At + Count; ++i) {
      if (Text[i] < u'0' || Text[i] > u'9') return false;
      N = N * 10 + static_cast<uint32_t>(Text[i] - u'0');
    }
    return true;
  };
  // The clock part from At to the end: hours (two digits at least), minutes
  // and seconds below 60.
  const auto clock = [&](size_t At, size_t MaxHourDigits, uint64_t& Seconds) {
    const size_t colon = Text.find(u':', At);
    if (colon == String::npos || colon - At < 2 || colon - At > MaxHourDigits || Text.size() != colon + 6 ||
        Text[colon + 3] != u':')
      return false;
    uint32_t h = 0, m = 0, s = 0;
    if (!digits(At, colon - At, h) || !digits(colon + 1, 2, m) || !digits(colon + 4, 2, s) || m > 59 || s > 59)
      return false;
    Seconds = uint64_t{h} * 3600 + m * 60 + s;
    return true;
  };
  uint64_t seconds = 0;
  if (Text.size() == 19 && Text[4] == u'-' && Text[7] == u'-' && Text[10] == u' ') {
    uint32_t y = 0, mo = 0, d = 0;
    TDateTime date = 0;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !clock(11, 2, seconds) || seconds >= 86400 ||
        !TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(mo), static_cast<uint16_t>(d), date) || date < 0)
      return false;
    Value = date + static_cast<double>(seconds) / 86400.0;
    Format = &dateTime;
    return true;
  }
  // Durations below ten million hours; longer ones are not a sheet's times.
  if (!clock(0, 7, seconds)) return false;
  Value = static_cast<double>(seconds) / 86400.0;
  Format = seconds < 86400 ? &clockTime : &duration;
  return true;
}

Integer SignificantDecimals(double Value) {
  if (!std::isfinite(Value)) return 0;
  // Fifteen significant digits, as a spreadsheet keeps them: a computed
  // 14.399999999999999 has one decimal, not fifteen. The text is printf's
  // "%.15g" (trailing zeros dropped), without the cost of printf.
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15).ptr;
  const std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const size_t e = text.find('e');
  const std::string_view mantissa = e == std::string_view::npos ? text : text.substr(0, e);
  int exponent = 0;
  if (e != std::string_view::npos) {
    const char* from = buffer + e + 1;
    if (*from == '+') ++from;
    std::from_chars(from, end, exponent);
  }
  const size_t point = mantissa.find('.');
  Integer decimals = point == std::string_view::npos ? 0 : static_cast<Integer>(mantissa.size() - point - 1);
  decimals -= exponent;
  return std::clamp<Integer>(decimals, 0, 30);
}

TNumberFormatQuery CellNumberFormatQuery(TValueType Type, Boolean ThousandSeparators, Integer Digits, Boolean TrimZero,
                                         double Value, Boolean Computed, const String& Text, const String& Currency) {
  TNumberFormatQuery q;
  q.ValueType = Type;
  q.ThousandSeparators = ThousandSeparators;
  q.Digits = Digits;
  q.TrimZero = TrimZero;
  q.Significant = SignificantDecimals(Type == vtPercent ? Value * 100 : Value);
  if (Type == vtPercent) q.Significant += 2;
  const size_t point = Text.find(u'.');
  q.IntegerText = Computed ? std::floor(Value) == Value : point == String::npos;
  q.TextDecimals = point == String::npos ? 0 : static_cast<Integer>(Text.size() - point - 1);
  if (Computed) q.TextDecimals = q.Significant;
  q.CurrencySymbol = Currency;
  return q;
}

size_t TNumberFormats::THash::operator()(const TKey& K) const {
  size_t h = static_cast<size_t>(K.Type);
  for (const Integer v : {K.Digits, K.Significant, K.TextDecimals,
                          static_cast<Integer>(K.ThousandSeparators | K.TrimZero << 1 | K.IntegerText << 2)})
    h = h * 1000003u ^ static_cast<size_t>(static_cast<uint32_t>(v));
  return h;
}

const std::string& TNumberFormats::Get(TValueType Type, Boolean ThousandSeparators, Integer Digits, Boolean TrimZero,
                                       double Value, Boolean Computed, const String& Text) {
  // The parts NumberFormat reads for this type, and nothing else.
  TKey key;
  key.Type = Type;
  key.ThousandSeparators = ThousandSeparators;
  switch (Type) {
    case vtFloat:
    case vtPosFloat:
    case vtNegFloat:
    case vtCurrency:
      key.Digits = Digits;
      key.TrimZero = TrimZero;
      if (Digits > 0 && TrimZero) key.Significant = SignificantDecimals(Value);
      break;
    case vtPercent:
      key.Digits = Digits;
      key.TrimZero = TrimZero;
      if (Digits - 2 > 0 && TrimZero) key.Significant = SignificantDecimals(Value * 100) + 2;
      break;
    case vtChineseCurrency: break;
    default: {
      const size_t point = Computed ? String::npos : Text.find(u'.');
      key.IntegerText = Computed ? std::floor(Value) == Value : point == String::npos;
      if (!key.IntegerText)
        key.TextDecimals = Computed ? SignificantDecimals(Value) : static_cast<Integer>(Text.size() - point - 1);
    }
  }
  if (FLast && key == FLastKey) return *FLast;
  auto it = FFormats.find(key);
  if (it == FFormats.end()) {
    TNumberFormatQuery q;
    q.ValueType = Type;
    q.ThousandSeparators = key.ThousandSeparators;
    q.Digits = key.Digits;
    q.TrimZero = key.TrimZero;
    q.Significant = key.Significant;
    q.IntegerText = key.IntegerText;
    q.TextDecimals = key.TextDecimals;
    q.CurrencySymbol = FCurrency;
    it = FFormats.emplace(key, NumberFormat(q)).first;
  }
  FLastKey = key;
  FLast = &it->second;
  return it->second;
}

const char* Utf8Into(std::string& Buffer, const String& S) {
  // Most texts are ASCII from end to end: they are copied through a pointer
  // until the first character that is not.
  const size_t n = S.size();
  Buffer.resize(n);
  size_t ascii = 0;
  for (char* out = Buffer.data(); ascii < n && S[ascii] < 0x80; ++ascii) out[ascii] = static_cast<char>(S[ascii]);
  Buffer.resize(ascii);
  for (size_t i = ascii; i < n; ++i) {
    const uint32_t c = S[i];
    if (c < 0x80) {
      Buffer.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      Buffer.push_back(static_cast<char>(0xC0 | c >> 6));
      Buffer.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0xD800 || c > 0xDFFF) {
      Buffer.push_back(static_cast<char>(0xE0 | c >> 12));
      Buffer.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      Buffer.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0xDC00 && i + 1 < n && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
      const uint32_t code = 0x10000 + ((c - 0xD800) << 10) + (S[i + 1] - 0xDC00u);
      ++i;
      Buffer.push_back(static_cast<char>(0xF0 | code >> 18));
      Buffer.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
      Buffer.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      Buffer.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      // A surrogate without its partner: the general conversion decides
      // what stands for it.
      Buffer = StringToUtf8(S);
      break;
    }
  }
  return Buffer.c_str();
}

std::string NumberFormat(const TNumberFormatQuery& Q) {
  const Boolean grouping =
      Q.ThousandSeparators &&
      (Q.ValueType == vtWord || Q.ValueType == vtInteger || Q.ValueType == vtFloat || Q.ValueType == vtNegInt ||
       Q.ValueType == vtPosFloat || Q.ValueType == vtNegFloat || Q.ValueType == vtCurrency || Q.ValueType == vtPercent);
  const std::string base = grouping ? "#,##0" : "0";
  auto decimals = [&](Integer Digits) -> std::string {
    if (Digits <= 0) return base;
    if (!Q.TrimZero) return base + "." + Zeros(Digits);
    return Q.Significant > 0 ? base + "." + Zeros(std::min(Q.Significant, Digits)) : base;
  };
  switch (Q.ValueType) {
    case vtFloat:
    case vtPosFloat:
    case vtNegFloat: return decimals(Q.Digits) + "_ ";
    case vtCurrency: {
      const std::string f = decimals(Q.Digits);
      if (Q.CurrencySymbol.empty()) return f;
      const std::string s = "[$" + StringToUtf8(Q.CurrencySymbol) + "]";
      return s + f + ";" + s + "-" + f;
    }
    case vtPercent: {
      // The value is the fraction; the grid shows two decimals fewer than
      // Digits, as a percentage.
      TNumberFormatQuery q = Q;
      q.Significant = std::max<Integer>(Q.Significant - 2, 0);
      const Integer d = std::max<Integer>(Q.Digits - 2, 0);
      std::string f;
      if (d <= 0) f = base;
      else if (!Q.TrimZero) f = base + "." + Zeros(d);
      else f = q.Significant > 0 ? base + "." + Zeros(std::min(q.Significant, d)) : base;
      return f + "%";
    }
    case vtChineseCurrency:
      // The ruled money columns have no counterpart; the nearest is money
      // with two decimals.
      return "\xC2\xA5#,##0.00";
    default:
      if (Q.IntegerText) return base + "_ ";
      return base + "." + Zeros(std::max<Integer>(2, Q.TextDecimals)) + "_ ";
  }
}

uint8_t EdgeStyle(TPenStyle Style, Integer Width) {
  switch (Style) {
    case psDash: return Width == 2 || Width == 3 ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case psDot: return LXW_BORDER_DOTTED;
    case psDashDot: return Width == 2 || Width == 3 ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case psDashDotDot: return Width == 2 || Width == 3 ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    default:
      if (Width == 2) return LXW_BORDER_MEDIUM;
      if (Width == 3) return LXW_BORDER_THICK;
      return LXW_BORDER_THIN;
  }
}

uint32_t RgbOf(TColor Color) {
  const COLORREF c = ColorToRGB(Color);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

size_t TCellStyle::Hash() const {
  size_t h = std::hash<std::string>()(FontName) ^ std::hash<std::string>()(NumFormat) * 31;
  auto mix = [&](uint64_t V) { h = (h ^ static_cast<size_t>(V)) * 1099511628211ull; };
  mix(FontSize == 0 ? 0 : std::bit_cast<uint64_t>(FontSize));  // 0.0 and -0.0 compare equal
  mix(FontColor | uint64_t{FillColor} << 32);
  mix(uint64_t{Bold} | uint64_t{Italic} << 1 | uint64_t{Strike} << 2 | uint64_t{Wrap} << 4 | uint64_t{Shrink} << 5 |
      uint64_t{Filled} << 6 | uint64_t{HAlign} << 8 | uint64_t{VAlign} << 16 | uint64_t{DiagType} << 24 |
      uint64_t{static_cast<uint16_t>(Rotation)} << 32 | uint64_t{Underline} << 48);
  for (const TEdge* e : {&Left, &Top, &Right, &Bottom, &Diagonal}) mix(e->Style | uint64_t{e->Color} << 8);
  return h;
}

bool TCellStyle::operator==(const TCellStyle& O) const {
  // What tells neighbouring cells apart most often comes first.
  return NumFormat == O.NumFormat && Filled == O.Filled && FillColor == O.FillColor && Bold == O.Bold &&
         Italic == O.Italic && Strike == O.Strike && Underline == O.Underline && FontColor == O.FontColor &&
         FontSize == O.FontSize && HAlign == O.HAlign && VAlign == O.VAlign && Wrap == O.Wrap && Shrink == O.Shrink &&
         Rotation == O.Rotation && Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom &&
         DiagType == O.DiagType && Diagonal == O.Diagonal && FontName == O.FontName;
}

lxw_format* TStyleBook::Get(const TCellStyle& S) {
  for (int i = 0; i < RecentCount && FRecent[i].Style; ++i) {
    if (*FRecent[i].Style == S) {
      const TRecent hit = FRecent[i];
      std::copy_backward(FRecent, FRecent + i, FRecent + i + 1);
      FRecent[0] = hit;
      return hit.Format;
    }
  }
  auto it = FFormats.find(S);
  if (it == FFormats.end()) it = FFormats.emplace(S, Make(S)).first;
  std::copy_backward(FRecent, FRecent + RecentCount - 1, FRecent + RecentCount);
  FRecent[0] = TRecent{&it->first, it->second};
  return it->second;
}

lxw_format* TStyleBook::Make(const TCellStyle& S) {
  lxw_format* f = workbook_add_format(FWorkbook);
  if (f == nullptr) throw EOutOfMemory(u"Cannot make a cell format for the workbook");
  if (!S.FontName.empty()) format_set_font_name(f, S.FontName.c_str());
  if (S.FontSize > 0) format_set_font_size(f, S.FontSize);
  if (S.FontColor != 0) format_set_font_color(f, S.FontColor);
  if (S.Bold) format_set_bold(f);
  if (S.Italic) format_set_italic(f);
  if (S.Strike) format_set_font_strikeout(f);
  if (S.Underline) format_set_underline(f, S.Underline == 2 ? LXW_UNDERLINE_DOUBLE : LXW_UNDERLINE_SINGLE);
  if (S.HAlign) format_set_align(f, S.HAlign);
  if (S.VAlign) format_set_align(f, S.VAlign);
  if (S.Wrap) format_set_text_wrap(f);
  if (S.Shrink) format_set_shrink(f);
  if (S.Rotation) format_set_rotation(f, S.Rotation);
  if (S.Filled) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    // The library leaves out a colour of 0; black is its own value there.
    format_set_bg_color(f, S.FillColor == 0 ? lxw_color_t{LXW_COLOR_BLACK} : S.FillColor);
  }
  auto edge = [&](const TEdge& E, void (*SetStyle)(lxw_format*, uint8_t), void (*SetColor)(lxw_format*, lxw_color_t)) {
    if (E.Style == 0) return;
    SetStyle(f, E.Style);
    SetColor(f, E.Color == 0 ? lxw_color_t{LXW_COLOR_BLACK} : E.Color);
  };
  edge(S.Left, format_set_left, format_set_left_color);
  edge(S.Top, format_set_top, format_set_top_color);
  edge(S.Right, format_set_right, format_set_right_color);
  edge(S.Bottom, format_set_bottom, format_set_bottom_color);
  if (S.DiagType && S.Diagonal.Style) {
    format_set_diag_type(f, S.DiagType);
    format_set_diag_border(f, S.Diagonal.Style);
    format_set_diag_color(f, S.Diagonal.Color == 0 ? lxw_color_t{LXW_COLOR_BLACK} : S.Diagonal.Color);
  }
  if (!S.NumFormat.empty()) {
    // A spreadsheet's built-in format goes out as its number, which
    // readers know it by; the library knows some of them by other texts.
    uint8_t builtin = 0;
    for (uint8_t id = 1; id <= 49 && !builtin; ++id)
      if (gridimport::BuiltinNumberFormat(id) == S.NumFormat) builtin = id;
    if (builtin) format_set_num_format_index(f, builtin);
    else format_set_num_format(f, S.NumFormat.c_str());
  }
  return f;
}

}  // namespace kelbox::xlsxexport
