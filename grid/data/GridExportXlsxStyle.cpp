// Number recognition, number formats, edge styles and the shared cell
// formats of a spreadsheet export.
#include "grid/data/GridExportXlsxStyle.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace kelbox::xlsxexport {

namespace {

// "$" followed by hexadecimal digits whose value fits 32 bits unsigned.
bool HexNumber(const String& Text, double& Value) {
  if (Text.size() < 2 || Text.size() > 9 || Text[0] != u'$') return false;
  uint64_t v = 0;
  for (size_t i = 1; i < Text.size(); ++i) {
    const Char c = Text[i];
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  Value = static_cast<double>(v);
  return true;
}

std::string Zeros(Integer N) { return std::string(static_cast<size_t>(std::clamp<Integer>(N, 0, 30)), '0'); }

void Put(std::string& Key, const void* P, size_t N) { Key.append(static_cast<const char*>(P), N); }
template <typename T>
void Put(std::string& Key, const T& V) {
  Put(Key, &V, sizeof V);
}

}  // namespace

bool ExportNumber(const String& Text, double& Value) {
  if (Text.empty()) return false;
  const Boolean signedText = Text[0] == u'+' || Text[0] == u'-';
  if (Text.size() > (signedText ? 16u : 15u)) return false;
  if (HexNumber(Text, Value)) return true;
  int32_t i = 0;
  if (TryStrToInt(Text, i)) {
    Value = i;
    return true;
  }
  if (!TryStrToFloat(Text, Value)) return false;
  return std::isfinite(Value);
}

Integer SignificantDecimals(double Value) {
  if (!std::isfinite(Value)) return 0;
  // Fifteen significant digits, as a spreadsheet keeps them: a computed
  // 14.399999999999999 has one decimal, not fifteen.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", Value);
  const std::string text(buffer);
  const size_t e = text.find('e');
  const std::string mantissa = e == std::string::npos ? text : text.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const size_t point = mantissa.find('.');
  Integer decimals = point == std::string::npos ? 0 : static_cast<Integer>(mantissa.size() - point - 1);
  decimals -= exponent;
  return std::clamp<Integer>(decimals, 0, 30);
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

std::string TCellStyle::Key() const {
  std::string key = FontName;
  key.push_back('\0');
  key += NumFormat;
  key.push_back('\0');
  Put(key, FontSize);
  Put(key, FontColor);
  const uint8_t flags[] = {Bold, Italic, Strike, Underline, HAlign, VAlign, Wrap, Shrink, Filled, DiagType};
  Put(key, flags, sizeof flags);
  Put(key, Rotation);
  Put(key, FillColor);
  for (const TEdge* e : {&Left, &Top, &Right, &Bottom, &Diagonal}) {
    Put(key, e->Style);
    Put(key, e->Color);
  }
  return key;
}

lxw_format* TStyleBook::Get(const TCellStyle& S) {
  std::string key = S.Key();
  if (auto it = FFormats.find(key); it != FFormats.end()) return it->second;
  lxw_format* f = workbook_add_format(FWorkbook);
  if (f == nullptr) throw EOutOfMemory(u"Cannot make a cell format for the workbook");
  if (!S.FontName.empty()) format_set_font_name(f, S.FontName.c_str());
  if (S.FontSize > 0) format_set_font_size(f, S.FontSize);
  if (S.FontColor != 0) format_set_font_color(f, S.FontColor);
  if (S.Bold) format_set_bold(f);
  if (S.Italic) format_set_italic(f);
  if (S.Strike) format_set_font_strikeout(f);
  if (S.Underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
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
  if (!S.NumFormat.empty()) format_set_num_format(f, S.NumFormat.c_str());
  FFormats.emplace(std::move(key), f);
  return f;
}

}  // namespace kelbox::xlsxexport
