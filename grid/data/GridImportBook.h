// The part of a workbook an import keeps: one sheet's cells in compact
// records, the workbook's strings and styles, and the sheet's sizes and
// merged areas. It is filled by the spreadsheet reader (GridImportBook.cpp)
// and read by the grid builder (GridImport.cpp); nothing of the grid is
// touched while a file is read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/data/GridImport.h"
#include "grid/data/ZipPackage.h"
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
  bool Bold = false, Italic = false, Strike = false;
  uint8_t Underline = 0;  // 0 none, 1 single, 2 double (accounting lines count as theirs)
  // Raised (1) or lowered (2) and made smaller, as a superscript or a
  // subscript; 0 on the line.
  uint8_t Script = 0;
};

// The patterns a fill may have beside a solid one: the grid's hatches
// (lines one pixel wide), their heavier forms, and dots of a grey's share.
enum TFillPattern : uint8_t {
  fpNone,
  fpSolid,
  fpHorizontal,
  fpVertical,
  fpDown,
  fpUp,
  fpGrid,
  fpTrellis,
  fpDarkHorizontal,
  fpDarkVertical,
  fpDarkDown,
  fpDarkUp,
  fpDarkGrid,
  fpDarkTrellis,
  fpGray0625,
  fpGray125,
  fpLightGray,
  fpMediumGray,
  fpDarkGray
};

// A solid fill shows Color; a pattern draws Color over Back.
struct TImportFill {
  bool Solid = false;
  bool HasColor = false;
  TColor Color = 0;
  TFillPattern Pattern = fpNone;
  bool HasBack = false;
  TColor Back = 0;
};

// Edge line kinds, as the grid draws them.
// ekHair: dots one pixel apart; ekDouble: two thin lines, which the grid
// cannot draw.
enum TEdgeKind : uint8_t { ekNone, ekSolid, ekDash, ekDot, ekDashDot, ekDashDotDot, ekHair, ekDouble };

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
// One level of a sheet's indent on the screen, in pixels: 10.5 points, as
// LibreOffice shows a level (and writes it into an .ods) at 96 dots per
// inch.
constexpr int32_t IndentPixels = 14;
enum TVerAlign : uint8_t { vaDefault, vaTop, vaCenter, vaBottom };

struct TXf {
  uint32_t Font = 0, Fill = 0, Border = 0;
  uint32_t NumFmt = 0;  // the number format's identifier
  THorAlign Hor = haGeneral;
  TVerAlign Ver = vaDefault;
  bool Wrap = false, Shrink = false;
  // Text turned by Angle degrees counter-clockwise (-90..90), or Stacked
  // one character under another.
  int16_t Angle = 0;
  bool Stacked = false;
  // Levels of indent from the side the text is aligned to.
  uint8_t Indent = 0;
};

// What the .xlsx reader reads of a cell format beside the library.
struct TXfExtra {
  bool Wrap = false, Shrink = false;
  int16_t Angle = 0;
  bool Stacked = false;
  uint8_t Indent = 0;
};

enum TCellKind : uint8_t { ckFormat, ckNumber, ckString, ckBool, ckFormula, ckAuto, ckDate, ckTime };

// One cell of the sheet: Index names a string (ckString, ckAuto) or a
// formula (ckFormula); Number holds a number, a truth value or a date
// (ckDate: days from 1899-12-30; ckTime: a duration in days). A ckFormat
// record gives only a format. A number whose file gives the text the sheet
// shows of it (Shown) names that text by Index.
struct TCellRecord {
  int32_t Row = 0;
  int32_t Col = 0;
  uint32_t Xf = 0;
  TCellKind Kind = ckFormat;
  bool HasXf = false;
  bool Shown = false;
  // A ckFormat record whose format is its row's or column's (.ods).
  bool Inherited = false;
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

// A cell's comment, which becomes its hint.
struct TImportComment {
  int32_t Row = 0, Col = 0;
  std::string Text;
};

// A link on the cells Row1:Col1 to Row2:Col2: to an address outside the
// workbook (Target, with Location as its fragment when both are given) or
// to a place in it (Location alone); Tip is the text shown over it.
struct TImportLink {
  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  std::string Target, Location, Tip;
};

struct TImportSize {
  int32_t Index = 0;
  double Points = 0;  // negative: not sized
  bool Hidden = false;
  // Points holds a width in digits of the workbook's default font.
  bool Digits = false;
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
  std::vector<TImportComment> Comments;
  std::vector<TImportLink> Links;
  // The sizes of columns and rows the sheet sizes no other way: a width
  // in digits of the default font with its padding, or one without it
  // (Base), a height in points; negative when the sheet gives none.
  double DefaultColDigits = -1, DefaultColBase = -1, DefaultRowPoints = -1;
  // Wrap, shrink-to-fit and turn of each cell format, read beside the
  // library (the .xlsx reader), in the order of Xfs.
  std::vector<TXfExtra> XfExtras;
  // And the strike-through and underline of each font, in the order of
  // Fonts.
  std::vector<bool> FontStrike;
  std::vector<uint8_t> FontUnderline;
  // And the superscript or subscript of each font (TImportFont::Script).
  std::vector<uint8_t> FontScript;
  // And the background colour of each fill (which a pattern is drawn
  // over), in the order of Fills.
  std::vector<std::optional<TColor>> FillBacks;
  // And the colours of the fonts, of the fills (the colour a solid one
  // shows) and of the border edges (left, top, right, bottom), in the
  // order of Fonts, Fills and Borders, resolved through the workbook's
  // palette and theme: none for the automatic colour or none given.
  std::vector<std::optional<TColor>> FontColours, FillColours;
  std::vector<std::array<std::optional<TColor>, 4>> EdgeColours;
  // Rows of repeated cells left out because the sheet would hold more
  // cells than an import reads.
  bool CutRows = false;
  // Days are counted from 1904-01-01 instead of 1899-12-30.
  bool Date1904 = false;
  // The formula cells (row, column) whose truth value result the .xlsx
  // reader gave the library as a text.
  std::vector<std::pair<int32_t, int32_t>> TruthResults;
  // And the cells whose date it gave the library as a day number.
  std::vector<std::pair<int32_t, int32_t>> IsoDates;
  // The rows and columns the sheet's frozen panes hold still (0: none).
  int32_t FrozenRows = 0, FrozenCols = 0;
  // Cells left out because they lie right of the grid's last column.
  int64_t CellsBeyondCols = 0;
  // What the import's report says of the file besides, a sentence each.
  std::vector<String> Notes;
};

// Reads sheet Sheet of the workbook in Bytes. Raises EImportError for a
// file that is damaged, too large or not a workbook of Format, and for a
// sheet the workbook does not have.
void ReadBook(std::string_view Bytes, TWorkbookFormat Format, int32_t Sheet, int32_t MaxCols, TBook& Book,
              const TCsvOptions& Csv = {});

// Reads the text file of comma-separated values in Bytes into Book as one
// sheet of texts. Raises EImportError naming the line of a record that
// cannot be read.
void ReadCsv(std::string_view Bytes, const TCsvOptions& Options, int32_t MaxCols, TBook& Book);

// Reads the parts of an .xlsx package the spreadsheet library leaves out
// (the date system, wrap and shrink-to-fit of the cell formats, the
// comments of sheet Sheet) into Book, checks that every XML part is whole,
// and answers the package the library is to read (Sheet 0 becomes the
// first worksheet when the first sheet is a chart sheet, with a note; any
// other chart sheet asked for raises EImportError): with relationships that
// name parts by absolute paths made relative (which the library resolves)
// and the cells it skips (inline strings, error values, texts without a
// formula) made cells naming shared strings. The package is always made
// afresh from the parts checked here, so that the library never reads the
// records of a damaged one.
std::string PrepareXlsx(std::string_view Bytes, int32_t& Sheet, TBook& Book);

// A part may unpack to at most this many times the bytes of the whole
// file, or to ZipPartAllowance bytes, whichever is more; all parts
// together to at most MaxImportUnpackedBytes. Deflate packs real sheets ten
// to fifty times; only crafted data comes near its limit of about a
// thousand.
constexpr int64_t ZipPartRatio = 200;
constexpr int64_t ZipPartAllowance = int64_t{16} << 20;

// The zip container in Bytes (which must outlive it), its directory held
// to the limits above.
std::unique_ptr<TZipPackage> OpenPackage(std::string_view Bytes);

// Reads sheet Sheet of the .ods package in Bytes into Book.
void ReadOds(std::string_view Bytes, int32_t Sheet, int32_t MaxCols, TBook& Book);

// Rewrites the cells of a worksheet part that the spreadsheet library
// skips into cells naming shared strings numbered from Base, whose texts
// (as XML, entities kept) it appends to Added; a formula cell with an error
// result is given it as a text result, and so is a truth value result
// (TRUE or FALSE), whose cell Truths gets when given; a date written as
// an ISO text becomes its day number, whose cell Dates gets. False when
// Xml has none of them.
bool MendSheet(std::string_view Xml, std::string& Out, std::vector<std::string>& Added, size_t Base,
               std::vector<std::pair<int32_t, int32_t>>* Truths = nullptr,
               std::vector<std::pair<int32_t, int32_t>>* Dates = nullptr);

// How a number format shows a number, as far as the grid's value types
// can show it: general (the number as it is), fixed decimals with or
// without thousands separators, per cent, a date, a time, both, text, or a
// truth value (zero FALSE, any other number TRUE).
enum TNumberKind : uint8_t { nkGeneral, nkFixed, nkPercent, nkDate, nkTime, nkDateTime, nkText, nkTruth };
// The format code of a truth value, as spreadsheets write one.
inline constexpr std::string_view TruthFormat = "\"TRUE\";\"TRUE\";\"FALSE\"";
struct TNumberLook {
  TNumberKind Kind = nkGeneral;
  int Decimals = 0;
  bool Thousands = false;
  bool Elapsed = false;  // a time counted past a day ([h]:mm:ss)
};
// The look of a format code (its section for positive numbers).
TNumberLook ClassifyNumberFormat(std::string_view Code);
// The code of a built-in format identifier; empty for General and for an
// identifier without one.
std::string_view BuiltinNumberFormat(uint32_t Id);

// A number as a format code whose section for it shows text around the
// number (a currency symbol, a unit, parentheses) shows it: Text is what
// the sheet shows (UTF-8; spacing and fill left out), Prefix the text
// before the number in the section for positive numbers, Digits the
// number alone as that section shows it. False for a code without such
// text, or one this does not show (dates, exponents, fractions, texts).
struct TShownNumber {
  std::string Text, Prefix, Digits;
  bool Suffixed = false;       // the positive section has text after the number
  bool FixedDecimals = false;  // ... and a fixed number of decimals, no per cent
  int Decimals = 0;
  bool Thousands = false;
};
bool ShowWithText(std::string_view Code, double V, TShownNumber& Out);

// The text FloatToStr gives V (empty for a value that is no number),
// written into Store (whose capacity is kept from call to call) and
// answered as a view of it.
std::u16string_view NumberText(double V, String& Store);

// A formula of the workbook (without "=") in the grid's formula language,
// read by the table the export writes formulas by, or empty when it uses
// anything that language has not, or has with another meaning. Relative
// references move by (RelRows, RelCols) (the followers of a shared
// formula); every reference then moves by (-FirstRow, -FirstCol) and must
// land inside Rows x Cols. NumberRanges, when given, gets the ranges (in
// the grid's rows and columns) that the formula reads the same only while
// every cell of them holds a number (the grid counts an empty cell or a
// text there where a spreadsheet leaves it out).
std::string TranslateFormula(std::string_view Text, int32_t RelRows, int32_t RelCols, int32_t FirstRow,
                             int32_t FirstCol, int32_t Rows, int32_t Cols,
                             std::vector<TImportMerge>* NumberRanges = nullptr);

}  // namespace kelbox::gridimport
