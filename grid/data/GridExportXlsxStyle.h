// The pieces of a spreadsheet export that do not need the workbook being
// written: which texts go out as numbers, the number format of a cell, and
// the cell formats of the workbook, each made once and shared by every cell
// that looks the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "grid/cellmodel/CellTypes.h"
#include "grid/cellmodel/ValueText.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/Types.h"

struct lxw_workbook;
struct lxw_format;

namespace kelbox::xlsxexport {

// Which texts go out as numbers and times.
using kelbox::NumberShowsOtherwise;
using kelbox::TextAsNumber;
using kelbox::TextAsTime;
// Whether Text is "$" and hexadecimal digits of a value up to 4294967295
// ("$FF"): a number to the export's test, though TextAsNumber keeps it a
// text, as the grid shows it.
bool HexadecimalInteger(const String& Text, double& Value);

// The number format of a numeric or formula cell (the spreadsheet's format
// code, UTF-8). Significant is the number of decimals the value has after
// its trailing zeros are dropped; IntegerText: the text is a whole number.
struct TNumberFormatQuery {
  TValueType ValueType = vtString;
  Boolean ThousandSeparators = false;
  Integer Digits = 0;
  Boolean TrimZero = false;
  Integer Significant = 0;
  Boolean IntegerText = true;
  // Digits after the first "." of the text, for the types without digits.
  Integer TextDecimals = 0;
  String CurrencySymbol;
};
std::string NumberFormat(const TNumberFormatQuery& Q);
// The decimals of a number's shortest round-trip form without trailing zeros.
Integer SignificantDecimals(double Value);

// The query NumberFormat answers for a numeric or formula cell: Value is its
// number (a formula's computed result when Computed), Text the text the grid
// shows, Currency the grid's currency symbol.
TNumberFormatQuery CellNumberFormatQuery(TValueType Type, Boolean ThousandSeparators, Integer Digits, Boolean TrimZero,
                                         double Value, Boolean Computed, const String& Text, const String& Currency);

// The number formats of one export, each made once. A format depends on a
// few attributes of the cell and only sometimes on the decimals of its value
// (trimmed zeros, a computed value that is no whole number), which take a
// conversion to text to count: they are counted only where the format reads
// them. Get answers NumberFormat(CellNumberFormatQuery(...)).
class TNumberFormats {
 public:
  explicit TNumberFormats(String Currency) : FCurrency(std::move(Currency)) {}
  const std::string& Get(TValueType Type, Boolean ThousandSeparators, Integer Digits, Boolean TrimZero, double Value,
                         Boolean Computed, const String& Text);

 private:
  // The parts of a query the format reads; the others stay zero.
  struct TKey {
    Integer Type = 0, Digits = 0, Significant = 0, TextDecimals = 0;
    Boolean ThousandSeparators = false, TrimZero = false, IntegerText = false;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& K) const;
  };
  String FCurrency;
  std::unordered_map<TKey, std::string, THash> FFormats;
  // The last answer: neighbouring cells mostly share their format.
  TKey FLastKey;
  const std::string* FLast = nullptr;
};

// S as UTF-8 in Buffer (kept for the next call, so a run of cells converts
// without allocating), as StringToUtf8 converts it; the buffer's text.
const char* Utf8Into(std::string& Buffer, const String& S);

// One edge of a cell as the spreadsheet draws it: a line style of the
// workbook library (0: none) and an RGB colour.
struct TEdge {
  uint8_t Style = 0;
  uint32_t Color = 0;
  bool operator==(const TEdge&) const = default;
};
// The line style for a frame of the given pen style and width (1 thin, 2
// medium, 3 thick; other widths keep the style at its thin weight).
uint8_t EdgeStyle(TPenStyle Style, Integer Width);
// An RGB colour for the workbook (0xRRGGBB) from a colour of the grid.
uint32_t RgbOf(TColor Color);

// Everything that makes one cell format.
struct TCellStyle {
  std::string FontName;
  double FontSize = 0;
  uint32_t FontColor = 0;
  Boolean Bold = false, Italic = false, Strike = false;
  uint8_t Underline = 0;           // 0 none, 1 single, 2 double
  uint8_t HAlign = 0, VAlign = 0;  // the library's alignment values, 0: none
  uint8_t Indent = 0;
  Boolean Wrap = false, Shrink = false;
  int16_t Rotation = 0;  // 270: stacked vertical text
  Boolean Filled = false;
  uint32_t FillColor = 0;
  uint8_t Pattern = 0;  // the library's pattern drawn over FillColor, 0: a solid fill
  uint32_t PatternColor = 0;
  TEdge Left, Top, Right, Bottom;
  uint8_t DiagType = 0;  // 1 up, 2 down
  TEdge Diagonal;
  std::string NumFormat;  // empty: general
  bool operator==(const TCellStyle& O) const;
  size_t Hash() const;
};

// The workbook's formats by what they look like.
class TStyleBook {
 public:
  explicit TStyleBook(lxw_workbook* Workbook) : FWorkbook(Workbook) {}
  // The format for Style, made on first request (owned by the workbook).
  lxw_format* Get(const TCellStyle& Style);

 private:
  struct THash {
    size_t operator()(const TCellStyle& S) const { return S.Hash(); }
  };
  lxw_format* Make(const TCellStyle& S);
  lxw_workbook* FWorkbook;
  std::unordered_map<TCellStyle, lxw_format*, THash> FFormats;
  // The last few answers, the latest first (keys of the map, which never
  // move): a sheet's columns mostly repeat a few looks, and comparing with
  // them is cheaper than hashing.
  static constexpr int RecentCount = 4;
  struct TRecent {
    const TCellStyle* Style = nullptr;
    lxw_format* Format = nullptr;
  };
  TRecent FRecent[RecentCount];
};

}  // namespace kelbox::xlsxexport
