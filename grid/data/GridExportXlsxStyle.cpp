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

// A negative count gives an empty string and a count above 30 gives 30 zeros, the same ceiling
// SignificantDecimals uses.
std::string Zeros(Integer N) { return std::string(static_cast<size_t>(std::clamp<Integer>(N, 0, 30)), '0'); }

}  // namespace

// Reads "$" and up to 14 hexadecimal digits in either case, so "$1F" gives 31. Value is written on
// success alone; after a false return it still holds what the caller put there.
bool HexadecimalInteger(const String& Text, double& Value) {
  if (Text.size() < 2 || Text.size() > 15 || Text[0] != u'$') return false;
  uint64_t n = 0;
  for (size_t i = 1; i < Text.size(); ++i) {
    const Char c = Text[i];
    const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                      : c >= u'a' && c <= u'f' ? c - u'a' + 10
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                               : -1;
    if (digit < 0) return false;
    n = n * 16 + static_cast<uint64_t>(digit);
    // Testing after each digit keeps n within 32 bits before the next multiplication, so the
    // 64-bit sum cannot wrap. Leading zeros are accepted: "$00000000FF" is 255, while "$100000000"
    // is refused.
    if (n > 0xFFFFFFFFu) return false;
  }
  Value = static_cast<double>(n);
  return true;
}

// Counts the decimals from the shortened text of the number: digits after the point in the
// mantissa, less the exponent. NaN and infinities count as 0.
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
    // from_chars does not accept a leading plus sign; with it left in, exponent would stay 0 and
    // "1.5e+20" would count one decimal.
    if (*from == '+') ++from;
    std::from_chars(from, end, exponent);
  }
  const size_t point = mantissa.find('.');
  Integer decimals = point == std::string_view::npos ? 0 : static_cast<Integer>(mantissa.size() - point - 1);
  // For 0.00001234 the text is "1.234e-05": 3 digits after the point minus -5 makes 8 decimals.
  // For "1.5e+20" the result is 1 - 20 = -19, which the clamp turns into 0.
  decimals -= exponent;
  return std::clamp<Integer>(decimals, 0, 30);
}

// Gathers what NumberFormat needs for one cell. A computed cell is judged by Value, another by
// where the point stands in Text; the number of significant decimals comes from Value in both
// cases.
TNumberFormatQuery CellNumberFormatQuery(TValueType Type, Boolean ThousandSeparators, Integer Digits, Boolean TrimZero,
                                         double Value, Boolean Computed, const String& Text, const String& Currency) {
  TNumberFormatQuery q;
  q.ValueType = Type;
  q.ThousandSeparators = ThousandSeparators;
  q.Digits = Digits;
  q.TrimZero = TrimZero;
  q.Significant = SignificantDecimals(Type == vtPercent ? Value * 100 : Value);
  // Digits of a percentage counts two more than are shown, so Significant is put on the same
  // scale: 0.125 is 12.5 percent, one decimal, stored as 3. NumberFormat takes the 2 off again.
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
  // The three flags share one number as bits 0, 1 and 2. The cast through uint32_t keeps a
  // negative count from spreading its sign over the upper half of the hash.
  for (const Integer v : {K.Digits, K.Significant, K.TextDecimals,
                          static_cast<Integer>(K.ThousandSeparators | K.TrimZero << 1 | K.IntegerText << 2)})
    h = h * 1000003u ^ static_cast<size_t>(static_cast<uint32_t>(v));
  return h;
}

// Finds or builds the format text for a cell. Key parts that do not affect the result keep their
// defaults, so cells that differ only there share one entry. The currency symbol is not in the
// key: entries are good for one value of FCurrency. The returned reference points into FFormats.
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
      // NumberFormat looks at Significant only when it trims a positive number of digits;
      // otherwise the conversion is skipped and values with different decimals share one key.
      if (Digits > 0 && TrimZero) key.Significant = SignificantDecimals(Value);
      break;
    case vtPercent:
      key.Digits = Digits;
      key.TrimZero = TrimZero;
      // With Digits 4 and the value 0.125 this stores 1 + 2 = 3, and NumberFormat makes "0.0%" of
      // it.
      if (Digits - 2 > 0 && TrimZero) key.Significant = SignificantDecimals(Value * 100) + 2;
      break;
    // NumberFormat returns a fixed text for this type, so no digits need to enter the key.
    case vtChineseCurrency: break;
    default: {
      const size_t point = Computed ? String::npos : Text.find(u'.');
      key.IntegerText = Computed ? std::floor(Value) == Value : point == String::npos;
      // Whole numbers leave TextDecimals at its default and so share a format. For a text such as
      // "3.25" the count is 4 - 1 - 1 = 2.
      if (!key.IntegerText)
        key.TextDecimals = Computed ? SignificantDecimals(Value) : static_cast<Integer>(Text.size() - point - 1);
    }
  }
  // A run of cells with equal keys is answered here without hashing. FLast is tested first because
  // FLastKey means nothing until an entry has been returned.
  if (FLast && key == FLastKey) return *FLast;
  auto it = FFormats.find(key);
  if (it == FFormats.end()) {
    // The query is filled from the key, not from the arguments, so the stored text cannot depend
    // on something the key fails to tell apart.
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

// Converts S to UTF-8 in a buffer the caller can reuse from cell to cell. The returned pointer
// belongs to Buffer and holds until Buffer is next changed or destroyed.
const char* Utf8Into(std::string& Buffer, const String& S) {
  // Most texts are ASCII from end to end: they are copied through a pointer
  // until the first character that is not.
  const size_t n = S.size();
  Buffer.resize(n);
  size_t ascii = 0;
  for (char* out = Buffer.data(); ascii < n && S[ascii] < 0x80; ++ascii) out[ascii] = static_cast<char>(S[ascii]);
  // Cuts off the unwritten tail, so that the push_back calls below continue right after the ASCII
  // part.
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
      // Joins the two halves of a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600, written as F0 9F 98 80.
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
      // Buffer now holds the whole of S, including the part converted before; going on would
      // append the rest a second time.
      break;
    }
  }
  return Buffer.c_str();
}

// Builds the format code from the query alone. The ending "_ " in some codes leaves a gap as wide
// as a space after the number.
std::string NumberFormat(const TNumberFormatQuery& Q) {
  const Boolean grouping =
      Q.ThousandSeparators &&
      (Q.ValueType == vtWord || Q.ValueType == vtInteger || Q.ValueType == vtFloat || Q.ValueType == vtNegInt ||
       Q.ValueType == vtPosFloat || Q.ValueType == vtNegFloat || Q.ValueType == vtCurrency || Q.ValueType == vtPercent);
  const std::string base = grouping ? "#,##0" : "0";
  // With Digits 4 and Significant 1 this gives "0.0" when trimming and "0.0000" when not; trimming
  // never shows more than Digits decimals.
  auto decimals = [&](Integer Digits) -> std::string {
    if (Digits <= 0) return base;
    if (!Q.TrimZero) return base + "." + Zeros(Digits);
    return Q.Significant > 0 ? base + "." + Zeros(std::min(Q.Significant, Digits)) : base;
  };
  switch (Q.ValueType) {
    case vtFloat:
    case vtPosFloat:
    case vtNegFloat:
      // Trimmed to a whole number, the format is the base alone.
      if (Q.Digits > 0 && Q.TrimZero && Q.Significant == 0) return base;
      return decimals(Q.Digits) + "_ ";
    case vtCurrency: {
      const std::string f = decimals(Q.Digits);
      if (Q.CurrencySymbol.empty()) return f;
      const std::string s = "[$" + StringToUtf8(Q.CurrencySymbol) + "]";
      // The second section serves negative numbers and must write its own minus sign, here after
      // the symbol. With "€" and two digits the code is "[$€]0.00;[$€]-0.00".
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
      // At least two decimals are shown: a text with one decimal gets "0.00_ ", one with four gets
      // "0.0000_ ".
      return base + "." + Zeros(std::max<Integer>(2, Q.TextDecimals)) + "_ ";
  }
}

// Dashed borders have no thick form, so widths 2 and 3 share the medium one. A solid line of a
// width other than 2 or 3 becomes thin, and dotted and hair lines ignore the width.
uint8_t EdgeStyle(TPenStyle Style, Integer Width) {
  switch (Style) {
    case psDash: return Width == 2 || Width == 3 ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case psDot: return LXW_BORDER_DOTTED;
    case psAlternate: return LXW_BORDER_HAIR;
    case psDashDot: return Width == 2 || Width == 3 ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case psDashDotDot: return Width == 2 || Width == 3 ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    default:
      if (Width == 2) return LXW_BORDER_MEDIUM;
      if (Width == 3) return LXW_BORDER_THICK;
      return LXW_BORDER_THIN;
  }
}

// Swaps the red and blue bytes, since a COLORREF keeps red lowest: 0x00FF8000 becomes 0x0080FF.
// The top byte is dropped.
uint32_t RgbOf(TColor Color) {
  const COLORREF c = ColorToRGB(Color);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Must agree with operator==: a field may be left out here, but one that operator== ignores must
// not be mixed in, or equal styles would land in different buckets.
size_t TCellStyle::Hash() const {
  size_t h = std::hash<std::string>()(FontName) ^ std::hash<std::string>()(NumFormat) * 31;
  auto mix = [&](uint64_t V) { h = (h ^ static_cast<size_t>(V)) * 1099511628211ull; };
  mix(FontSize == 0 ? 0 : std::bit_cast<uint64_t>(FontSize));  // 0.0 and -0.0 compare equal
  mix(FontColor | uint64_t{FillColor} << 32);
  mix(Pattern | uint64_t{PatternColor} << 8 | uint64_t{Indent} << 40);
  // Rotation goes through uint16_t so that a negative angle stays in its 16 bits: -45 becomes
  // 0xFFD3 and does not overwrite Underline above it.
  mix(uint64_t{Bold} | uint64_t{Italic} << 1 | uint64_t{Strike} << 2 | uint64_t{Wrap} << 4 | uint64_t{Shrink} << 5 |
      uint64_t{Filled} << 6 | uint64_t{HAlign} << 8 | uint64_t{VAlign} << 16 | uint64_t{DiagType} << 24 |
      uint64_t{static_cast<uint16_t>(Rotation)} << 32 | uint64_t{Underline} << 48);
  for (const TEdge* e : {&Left, &Top, &Right, &Bottom, &Diagonal}) mix(e->Style | uint64_t{e->Color} << 8);
  return h;
}

// A field that Make reads has to be compared here too; otherwise two styles differing only in it
// would share whichever format was made first.
bool TCellStyle::operator==(const TCellStyle& O) const {
  // What tells neighbouring cells apart most often comes first.
  return NumFormat == O.NumFormat && Filled == O.Filled && FillColor == O.FillColor && Pattern == O.Pattern &&
         PatternColor == O.PatternColor && Indent == O.Indent && Bold == O.Bold && Italic == O.Italic &&
         Strike == O.Strike && Underline == O.Underline && FontColor == O.FontColor && FontSize == O.FontSize &&
         HAlign == O.HAlign && VAlign == O.VAlign && Wrap == O.Wrap && Shrink == O.Shrink && Rotation == O.Rotation &&
         Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom && DiagType == O.DiagType &&
         Diagonal == O.Diagonal && FontName == O.FontName;
}

// Looks through a short list of recent styles, latest first, before hashing the style for
// FFormats. Equal styles get the same format, so the workbook gains one per distinct style.
lxw_format* TStyleBook::Get(const TCellStyle& S) {
  for (int i = 0; i < RecentCount && FRecent[i].Style; ++i) {
    if (*FRecent[i].Style == S) {
      // The copy is taken first because the shift below overwrites slot i. Entries 0 to i - 1 then
      // move down one place, copied from the back since the ranges overlap.
      const TRecent hit = FRecent[i];
      std::copy_backward(FRecent, FRecent + i, FRecent + i + 1);
      FRecent[0] = hit;
      return hit.Format;
    }
  }
  auto it = FFormats.find(S);
  if (it == FFormats.end()) it = FFormats.emplace(S, Make(S)).first;
  // The oldest recent entry drops off the end; its format remains in FFormats.
  std::copy_backward(FRecent, FRecent + RecentCount - 1, FRecent + RecentCount);
  // Points at the key stored in the map, not at S, which may not outlive the call.
  FRecent[0] = TRecent{&it->first, it->second};
  return it->second;
}

// Adds a new format to the workbook, which owns and frees it. Empty or zero fields are skipped and
// keep the library's defaults.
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
  if (S.Indent) format_set_indent(f, S.Indent);
  // The same setter takes both alignments and tells them apart by value, so this does not undo the
  // horizontal one.
  if (S.VAlign) format_set_align(f, S.VAlign);
  if (S.Wrap) format_set_text_wrap(f);
  if (S.Shrink) format_set_shrink(f);
  if (S.Rotation) format_set_rotation(f, S.Rotation);
  // A pattern counts only in a filled cell: FillColor lies behind it and PatternColor draws it.
  if (S.Filled && S.Pattern) {
    format_set_pattern(f, S.Pattern);
    format_set_bg_color(f, S.FillColor == 0 ? lxw_color_t{LXW_COLOR_BLACK} : S.FillColor);
    format_set_fg_color(f, S.PatternColor == 0 ? lxw_color_t{LXW_COLOR_BLACK} : S.PatternColor);
  } else if (S.Filled) {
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
  // A diagonal needs both a direction and a line style; with either at 0 none is drawn.
  if (S.DiagType && S.Diagonal.Style) {
    format_set_diag_type(f, S.DiagType);
    format_set_diag_border(f, S.Diagonal.Style);
    format_set_diag_color(f, S.Diagonal.Color == 0 ? lxw_color_t{LXW_COLOR_BLACK} : S.Diagonal.Color);
  }
  if (!S.NumFormat.empty()) {
    // A spreadsheet's built-in format goes out as its number, which
    // readers know it by; the library knows some of them by other texts.
    uint8_t builtin = 0;
    // Compares the exact text and stops at the first match, so the lowest number wins; 0 is left
    // to mean that none was found.
    for (uint8_t id = 1; id <= 49 && !builtin; ++id)
      if (gridimport::BuiltinNumberFormat(id) == S.NumFormat) builtin = id;
    if (builtin) format_set_num_format_index(f, builtin);
    else format_set_num_format(f, S.NumFormat.c_str());
  }
  return f;
}

}  // namespace kelbox::xlsxexport
