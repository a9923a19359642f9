// What the cell-format dialog holds while it is open, apart from its
// controls: every value its pages show, loaded from one cell or one column,
// checked as a whole and then written to the targets the selection names.
// The form moves values between this record and its controls; the record
// alone knows the grid, so loading and applying can be driven (and timed)
// without a window.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <optional>

#include "grid/cellmodel/CellTypes.h"
#include "platform/controls/ControlTypes.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pen.h"

namespace kelbox {

class TCellInfo;
class TCustomKelGrid;
class TKelColumn;

// The number page's classes in their list order, and the value type each
// stands for. Value types outside the list (percent, the Chinese money and
// date kinds, barcodes) have no class.
constexpr Integer FormatClassCount = 8;
KELBOX_API TValueType ValueTypeOfClass(Integer ClassIndex);
// -1 when the value type has no class.
KELBOX_API Integer ClassOfValueType(TValueType Type);
// The input page lists the cell types up to the hyperlink; a memo has no
// item.
constexpr Integer FormatCellTypeCount = 9;

// The number page's sample: Text formatted as a cell of that value type
// with those options would show it.
KELBOX_API String FormatClassExample(TValueType Type, const String& Text, Integer Digits, bool TrimZero,
                                     bool ThousandSeparators);

// The 42 colour names of the dialog's colour boxes, in list order.
constexpr Integer FormatColorNameCount = 42;
KELBOX_API const char16_t* FormatColorName(Integer Index);
// A colour as the colour boxes write it: a colour constant's name when it
// has one, else "$" and eight hexadecimal digits.
KELBOX_API String ColorToText(TColor Color);
// The colour a colour box's text stands for: a listed name (case-blind) or
// a number (decimal, or hexadecimal after "$" or "0x"); nothing for any
// other text.
KELBOX_API std::optional<TColor> TextToColor(const String& Text);

// The four sides in the order the frame setters are written.
enum TFormatSide : uint8_t { fsLeft, fsTop, fsRight, fsBottom };

struct KELBOX_API TFormatFrame {
  bool Shown = false;
  Integer Width = 1;  // 1 to 3
  TPenStyle Style = psSolid;
  TColor Color = clBlack;
  bool operator==(const TFormatFrame&) const = default;
};

// Invariant after a load: ClassIndex and CellTypeIndex are inside their
// lists; WriteValueType (WriteCellType) is true exactly when the user
// changed that list or the loaded value has an item in it, so applying
// never turns a value type or cell type the lists cannot show into the
// first item behind the user's back.
struct KELBOX_API TCellFormatState {
  // ---- number page
  Integer ClassIndex = 0;
  bool WriteValueType = true;
  bool ThousandSeparators = false;
  Integer Digits = 2;
  bool TrimZero = false;
  // Shown only: the currency sample rules its digits as the cells do.
  bool ShowCurrencyLine = true;
  // ---- alignment page
  TAlignment Alignment = taLeftJustify;
  TVerAlignment VerAlignment = vtaCenter;
  TAlignment GraphicHorAlignment = taLeftJustify;
  TVerAlignment GraphicVerAlignment = vtaCenter;
  // Text L, R, T, B then picture L, R, T, B, in pixels.
  std::array<Integer, 8> Margins{};
  bool WordWrap = false;
  bool VerticalText = false;
  bool ShrinkToFit = false;
  // ---- font page (texts as the user typed them; checked before applying)
  String FontName;
  Integer FontStyleIndex = 0;  // 0 regular, 1 italic, 2 bold, 3 bold italic
  bool Underline = false;
  bool StrikeOut = false;
  String FontColorText = u"clBlack";
  // Nothing when no charset is chosen: the target keeps its own.
  std::optional<TFontCharset> Charset;
  String FontSizeText = u"9";
  // ---- border page (cells only)
  std::array<bool, 4> Lines{true, true, true, true};  // grid lines L, T, R, B
  std::array<TFormatFrame, 4> Frames{};
  // ---- pattern page; nothing when no colour button is down
  std::optional<TColor> BackColor;
  TBrushStyle BrushStyle = bsSolid;
  // ---- input page
  Integer CellTypeIndex = 0;
  bool WriteCellType = true;
  String StepText = u"1";
  // ---- protection page
  bool FixCell = false;
  bool ReadOnly = false;
  bool DirectInput = false;
  bool Printable = true;
};

// Loads a cell (without creating it in the grid: a position without a cell
// object answers its column's defaults through a temporary one).
KELBOX_API void LoadCellFormat(TCellFormatState& State, TCustomKelGrid& Grid, Integer Row, Integer Col);
KELBOX_API void LoadCellFormat(TCellFormatState& State, TCellInfo& Cell);
// Loads a column's defaults; a column has no font, borders or grid lines,
// so the font page takes DialogFont and the border page is left alone.
KELBOX_API void LoadColumnFormat(TCellFormatState& State, const TKelColumn& Column, const TFont& DialogFont);
// Loads the three text-control flags with their exclusivity: of several
// set flags the last of word wrap, vertical text, shrink to fit stays.
KELBOX_API void LoadTextControl(TCellFormatState& State, bool WordWrap, bool VerticalText, bool ShrinkToFit);

// Empty when every value can be written, else the message that says which
// is not (a font size that is no whole number from 1 to 1638, a colour text
// that is neither a name nor a number, a border width outside 1 to 3).
// Column mode skips the font page, which a column does not take.
KELBOX_API String CheckCellFormat(const TCellFormatState& State, bool ColumnMode);

// Writes the state to one cell in the dialog's order (value type, number
// options, alignments, margins, text control, font, grid lines, frames,
// back colour, brush and cell type, step, protection). The state must have
// passed CheckCellFormat.
KELBOX_API void ApplyFormatToCell(const TCellFormatState& State, TCellInfo& Cell);
KELBOX_API void ApplyFormatToColumn(const TCellFormatState& State, TKelColumn& Column);

// The dialog's OK: checks the state, then, inside one update batch, writes
// it to the selection's cells row by row (or to the loaded cell when there
// is no selection), or in column mode (Row or Col -1, Column given) to every
// column the selection spans (or to Column alone). A position without a
// cell object is left without one when writing would change nothing it
// shows. Returns the message of CheckCellFormat, with nothing written, when
// the state does not pass.
KELBOX_API String ApplyCellFormat(const TCellFormatState& State, TCustomKelGrid& Grid, Integer Row, Integer Col,
                                  TKelColumn* Column);

}  // namespace kelbox
