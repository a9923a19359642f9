// The part of a workbook an import keeps: one sheet's cells in compact
// records, the workbook's strings and styles, and the sheet's sizes and
// merged areas. It is filled by the spreadsheet reader (GridImportBook.cpp)
// and read by the grid builder (GridImport.cpp); nothing of the grid is
// touched while a file is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/data/GridImport.h"
#include "platform/graphics/Colors.h"

namespace kelbox::gridimport {

// The columns and rows a workbook sheet can have at most; a cell outside
// them is damage.
constexpr int32_t SheetRowLimit = 1048576;
constexpr int32_t SheetColLimit = 16384;

struct TImportFont {
  std::string Name;
  double Size = 0;  // points; 0 when the file gives none
  bool HasColor = false;
  TColor Color = 0;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
};

struct TImportFill {
  bool Solid = false;
  bool HasColor = false;
  TColor Color = 0;
};

// Edge line kinds, as the grid draws them.
enum TEdgeKind : uint8_t { ekNone, ekSolid, ekDash, ekDot, ekDashDot, ekDashDotDot };

struct TImportEdge {
  TEdgeKind Kind = ekNone;
  uint8_t Width = 1;  // 1 thin, 2 medium, 3 thick
  bool HasColor = false;
  TColor Color = 0;
};

// Left, top, right, bottom.
struct TImportBorder {
  TImportEdge Edge[4];
};

enum THorAlign : uint8_t { haGeneral, haLeft, haCenter, haRight };
enum TVerAlign : uint8_t { vaDefault, vaTop, vaCenter, vaBottom };

struct TXf {
  uint32_t Font = 0, Fill = 0, Border = 0;
  uint32_t NumFmt = 0;  // the number format's identifier
  THorAlign Hor = haGeneral;
  TVerAlign Ver = vaDefault;
};

enum TCellKind : uint8_t { ckFormat, ckNumber, ckString, ckBool, ckFormula, ckAuto, ckDate };

// One cell of the sheet: Index names a string (ckString, ckAuto) or a
// formula (ckFormula); Number holds a number, a truth value or a date
// (ckDate: days from 1899-12-30). A ckFormat record gives only a format.
struct TCellRecord {
  int32_t Row = 0;
  int32_t Col = 0;
  uint32_t Xf = 0;
  TCellKind Kind = ckFormat;
  bool HasXf = false;
  uint32_t Index = 0;
  double Number = 0;
};

enum TResultKind : uint8_t { rkNone, rkNumber, rkString, rkBool };

struct TFormulaRecord {
  int32_t Row = 0, Col = 0;
  std::string Text;   // without "="; empty for a follower of a shared formula
  bool Xlsx = false;  // written in the grammar the translation knows
  int32_t Shared = -1;
  TResultKind Result = rkNone;
  double Number = 0;
  std::string String;
};

struct TImportMerge {
  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
};

struct TImportSize {
  int32_t Index = 0;
  double Points = 0;
  bool Hidden = false;
};

struct TBook {
  int32_t SheetCount = 0;
  std::string SheetName;
  std::vector<std::string> Strings;
  std::vector<TImportFont> Fonts;
  std::vector<TImportFill> Fills;
  std::vector<TImportBorder> Borders;
  std::vector<std::pair<uint32_t, std::string>> NumberFormats;  // identifier, code
  std::vector<TXf> Xfs;
  std::vector<TCellRecord> Cells;
  std::vector<TFormulaRecord> Formulas;
  std::vector<TImportMerge> Merges;
  // Formats given to a whole block (a column, a row): they reach only the
  // cells the sheet uses.
  std::vector<std::pair<TImportMerge, uint32_t>> BlockFormats;
  std::vector<TImportSize> ColWidths, RowHeights;
  // Days are counted from 1904-01-01 instead of 1899-12-30.
  bool Date1904 = false;
  // Cells left out because they lie right of the grid's last column.
  int64_t CellsBeyondCols = 0;
};

// Reads sheet Sheet of the workbook in Bytes. Raises EImportError for a
// file that is damaged, too large or not a workbook of Format, and for a
// sheet the workbook does not have.
void ReadBook(std::string_view Bytes, TWorkbookFormat Format, int32_t Sheet, int32_t MaxCols, TBook& Book);

// Checks the directory of a zip container before anything is unpacked: its
// entries must lie inside the bytes and unpack to at most
// MaxImportUnpackedBytes together.
void CheckZipDirectory(std::string_view Bytes);
// Memory for a package made whole in one go: a large block is taken from
// the system, in huge pages where it gives them, with all its pages
// provided in one request rather than a fault per page as it is first
// written.
void* PackageAllocate(size_t Bytes);
void PackageFree(void* Block, size_t Bytes) noexcept;
template <class T>
struct TPackageAllocator {
  using value_type = T;
  TPackageAllocator() = default;
  template <class U>
  TPackageAllocator(const TPackageAllocator<U>&) noexcept {}
  T* allocate(size_t N) { return static_cast<T*>(PackageAllocate(N * sizeof(T))); }
  void deallocate(T* P, size_t N) noexcept { PackageFree(P, N * sizeof(T)); }
  template <class U>
  bool operator==(const TPackageAllocator<U>&) const noexcept {
    return true;
  }
};
using TPackageBytes = std::basic_string<char, std::char_traits<char>, TPackageAllocator<char>>;

// How many unpacked bytes of sheets MendPackage stores in the package it
// makes, together.
constexpr uint64_t MendUnpackLimit = uint64_t{256} << 20;
// The same check; then a copy of Bytes for the reader, or an empty string
// when Bytes need nothing changed: in the copy, relationships that name
// parts by absolute paths name them by relative ones (which the reader
// resolves), inline strings are shared strings, and the deflated sheets
// (up to UnpackUpTo bytes of them together) are stored unpacked, since
// they are unpacked here to look for inline strings anyway.
TPackageBytes MendPackage(std::string_view Bytes, uint64_t UnpackUpTo = MendUnpackLimit);

// How a number format shows a number, as far as the grid's value types
// can show it: general (the number as it is), fixed decimals with or
// without thousands separators, per cent, a date, a time, both, or text.
enum TNumberKind : uint8_t { nkGeneral, nkFixed, nkPercent, nkDate, nkTime, nkDateTime, nkText };
struct TNumberLook {
  TNumberKind Kind = nkGeneral;
  int Decimals = 0;
  bool Thousands = false;
};
// The look of a format code (its section for positive numbers).
TNumberLook ClassifyNumberFormat(std::string_view Code);
// The code of a built-in format identifier; empty for General and for an
// identifier without one.
std::string_view BuiltinNumberFormat(uint32_t Id);

// The text FloatToStr gives V (empty for a value that is no number),
// written into Store (whose capacity is kept from call to call) and
// answered as a view of it.
std::u16string_view NumberText(double V, String& Store);

// A formula of the workbook (without "=") in the grid's formula language,
// or empty when it uses anything that language has not, or has with
// another meaning. Relative references move by (RelRows, RelCols) (the
// followers of a shared formula); every reference then moves by
// (-FirstRow, -FirstCol) and must land inside Rows x Cols.
std::string TranslateFormula(std::string_view Text, int32_t RelRows, int32_t RelCols, int32_t FirstRow,
                             int32_t FirstCol, int32_t Rows, int32_t Cols);

}  // namespace kelbox::gridimport
