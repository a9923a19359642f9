// The spreadsheet reader's side of an import: liborcus parses the file and
// calls the import interfaces below, which keep what the grid can show of
// one sheet in a TBook. Counts a file announces (fonts, formats, strings)
// are never used to reserve memory: everything is kept as it arrives, so
// what is held grows only with the bytes that were really there.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <tuple>

#include <orcus/measurement.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include "grid/data/GridImportBook.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace ss = orcus::spreadsheet;

namespace {

// Packs red into the lowest byte, then green, then blue: R 255, G 128, B 0 gives 0x0080FF. The
// callers drop the alpha the library passes along with the colour.
TColor ImportRgb(ss::color_elem_t R, ss::color_elem_t G, ss::color_elem_t B) {
  return static_cast<TColor>(R | (G << 8) | (B << 16));
}

// Returns -1 for a size that cannot be used: negative, infinite, no number, or in a unit that
// fails to convert. Row heights and column widths store that -1 as "not sized", while
// set_border_width ignores it.
double ImportPoints(double Value, orcus::length_unit_t Unit) {
  if (!std::isfinite(Value) || Value < 0) return -1;
  if (Unit == orcus::length_unit_t::point) return Value;
  try {
    return orcus::convert(Value, Unit, orcus::length_unit_t::point);
  } catch (const std::exception&) {
    return -1;  // a unit without a conversion: the size is left out
  }
}

// Sets the kind and width of an edge and leaves its colour alone, so colour and style may arrive
// in either order. The width uses the same scale of 1 to 3 as set_border_width.
void ImportEdgeStyle(TImportEdge& E, ss::border_style_t S) {
  using bs = ss::border_style_t;
  // Set before the switch because the thin, hair, dotted and plain dashed cases rely on it. A
  // width given earlier for this edge is overwritten here, so between style and width the later
  // call stands.
  E.Width = 1;
  switch (S) {
    case bs::solid:
    case bs::thin: E.Kind = ekSolid; break;
    case bs::double_thin:
    case bs::double_border:
      // As wide as a sheet draws its two lines and the gap between them.
      E.Kind = ekDouble;
      E.Width = 3;
      break;
    case bs::medium:
      E.Kind = ekSolid;
      E.Width = 2;
      break;
    case bs::thick:
      E.Kind = ekSolid;
      E.Width = 3;
      break;
    case bs::hair: E.Kind = ekHair; break;
    case bs::dotted: E.Kind = ekDot; break;
    case bs::dashed: E.Kind = ekDash; break;
    case bs::medium_dashed:
      E.Kind = ekDash;
      E.Width = 2;
      break;
    case bs::dash_dot: E.Kind = ekDashDot; break;
    // The slanted form is stored as the medium dash-dot, with the same kind and width.
    case bs::medium_dash_dot:
    case bs::slant_dash_dot:
      E.Kind = ekDashDot;
      E.Width = 2;
      break;
    case bs::dash_dot_dot: E.Kind = ekDashDotDot; break;
    case bs::medium_dash_dot_dot:
      E.Kind = ekDashDotDot;
      E.Width = 2;
      break;
    // Takes in the style "none" and any style not listed above: the edge is then not drawn,
    // whatever its width or colour.
    default: E.Kind = ekNone; break;
  }
}

// The light line patterns become the plain kinds and the dark ones the fpDark kinds. A pattern not
// listed, "none" included, becomes fpNone.
TFillPattern ImportPattern(ss::fill_pattern_t P) {
  using fp = ss::fill_pattern_t;
  switch (P) {
    case fp::solid: return fpSolid;
    case fp::light_horizontal: return fpHorizontal;
    case fp::light_vertical: return fpVertical;
    case fp::light_down: return fpDown;
    case fp::light_up: return fpUp;
    case fp::light_grid: return fpGrid;
    case fp::light_trellis: return fpTrellis;
    case fp::dark_horizontal: return fpDarkHorizontal;
    case fp::dark_vertical: return fpDarkVertical;
    case fp::dark_down: return fpDarkDown;
    case fp::dark_up: return fpDarkUp;
    case fp::dark_grid: return fpDarkGrid;
    case fp::dark_trellis: return fpDarkTrellis;
    case fp::gray_0625: return fpGray0625;
    case fp::gray_125: return fpGray125;
    case fp::light_gray: return fpLightGray;
    case fp::medium_gray: return fpMediumGray;
    case fp::dark_gray: return fpDarkGray;
    default: return fpNone;
  }
}

// The order left, top, right, bottom is the index into TImportBorder's Edge. ReadBook lays its
// edge colours over the borders by the same 0 to 3, so a change of order here has to be made for
// those colours too.
int ImportEdgeIndex(ss::border_direction_t D) {
  switch (D) {
    case ss::border_direction_t::left: return 0;
    case ss::border_direction_t::top: return 1;
    case ss::border_direction_t::right: return 2;
    case ss::border_direction_t::bottom: return 3;
    default: return -1;  // diagonals: the grid has its own bias line, not read here
  }
}

// What is a clause without a capital or a full stop, since both come from here: "a merged area is
// reversed" becomes "The workbook is damaged: a merged area is reversed." ReadBook passes the
// exception on unchanged.
[[noreturn]] void ImportDamaged(const char* What) {
  throw EImportError(u"The workbook is damaged: " + Utf8ToString(What) + u".");
}

// Fills Book.Strings, where a text's index is its position in order of arrival. Cells refer to
// texts by that index, so entries must not be removed or reordered while reading.
class TImportStrings final : public ss::iface::import_shared_strings {
 public:
  explicit TImportStrings(TBook& B) : FBook(B) {}
  size_t append(std::string_view s) override {
    FBook.Strings.emplace_back(s);
    return FBook.Strings.size() - 1;
  }
  // Equal texts are not merged: each call takes a new position, as append does.
  size_t add(std::string_view s) override { return append(s); }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  // The run formats above are ignored, so the runs of a rich text are simply joined: "Hel" and
  // "lo" are committed as the single entry "Hello".
  void append_segment(std::string_view s) override { FSegments.append(s); }
  size_t commit_segments() override {
    FBook.Strings.push_back(std::move(FSegments));
    // A moved-from string has no guaranteed content, so it is cleared explicitly; otherwise the
    // next text could begin with remains of this one.
    FSegments.clear();
    return FBook.Strings.size() - 1;
  }

 private:
  TBook& FBook;
  std::string FSegments;
};

// Each setter writes to one pending record, and the matching commit appends it to the book's list
// and returns its position. Cell formats name fonts, fills and borders by these positions, and
// ReadBook later lays its own lists over them by the same positions, so each commit must add
// exactly one entry.
class TImportStyles final : public ss::iface::import_styles {
 public:
  explicit TImportStyles(TBook& B) : FBook(B) {}
  // --- fonts
  void set_font_count(size_t) override {}
  void set_font_bold(bool b) override { FFont.Bold = b; }
  void set_font_italic(bool b) override { FFont.Italic = b; }
  void set_font_name(std::string_view s) override { FFont.Name = s; }
  void set_font_size(double point) override { FFont.Size = point; }
  // Underline is 0 for none, 2 for both double forms and 1 for any other line, so dotted or wavy
  // lines become a single one.
  void set_font_underline(ss::underline_t e) override {
    FFont.Underline = e == ss::underline_t::none                                                     ? 0
                      : e == ss::underline_t::double_line || e == ss::underline_t::double_accounting ? 2
                                                                                                     : 1;
  }
  void set_font_underline_width(ss::underline_width_t) override {}
  void set_font_underline_mode(ss::underline_mode_t) override {}
  // Writes the same field as set_font_underline, with the same 0, 1 and 2; when both are called
  // for a font, the later one stands.
  void set_font_underline_type(ss::underline_type_t e) override {
    FFont.Underline = e == ss::underline_type_t::none ? 0 : e == ss::underline_type_t::double_type ? 2 : 1;
  }
  void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  // HasColor is kept apart from the value because black is 0 and could not otherwise be told from
  // a font without a colour.
  void set_font_color(ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g, ss::color_elem_t b) override {
    FFont.HasColor = true;
    FFont.Color = ImportRgb(r, g, b);
  }
  void set_strikethrough_style(ss::strikethrough_style_t s) override {
    FFont.Strike = s != ss::strikethrough_style_t::none;
  }
  // Can only take the line away. Whether there is one is decided by set_strikethrough_style, so a
  // type other than none leaves the flag as it is.
  void set_strikethrough_type(ss::strikethrough_type_t s) override {
    if (s == ss::strikethrough_type_t::none) FFont.Strike = false;
  }
  void set_strikethrough_width(ss::strikethrough_width_t) override {}
  void set_strikethrough_text(ss::strikethrough_text_t) override {}
  size_t commit_font() override { return Commit(FBook.Fonts, FFont); }
  // --- fills
  void set_fill_count(size_t) override {}
  void set_fill_pattern_type(ss::fill_pattern_t fp) override {
    FFill.Solid = fp == ss::fill_pattern_t::solid;
    FFill.Pattern = ImportPattern(fp);
  }
  void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g, ss::color_elem_t b) override {
    FFill.HasColor = true;
    FFill.Color = ImportRgb(r, g, b);
  }
  void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g, ss::color_elem_t b) override {
    FFill.HasBack = true;
    FFill.Back = ImportRgb(r, g, b);
    // A solid fill shows its foreground colour; a background colour alone
    // (as some writers give it) is taken when there is no other.
    if (FFill.HasColor) return;
    // If the foreground colour arrives after this, set_fill_fg_color overwrites Color; if it came
    // first, the return above keeps it. Either way the foreground wins, and Back holds the
    // background.
    FFill.HasColor = true;
    FFill.Color = ImportRgb(r, g, b);
  }
  size_t commit_fill() override { return Commit(FBook.Fills, FFill); }
  // --- borders
  void set_border_count(size_t) override {}
  void set_border_style(ss::border_direction_t dir, ss::border_style_t style) override {
    if (const int i = ImportEdgeIndex(dir); i >= 0) ImportEdgeStyle(FBorder.Edge[i], style);
  }
  void set_border_color(ss::border_direction_t dir, ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g,
                        ss::color_elem_t b) override {
    if (const int i = ImportEdgeIndex(dir); i >= 0) {
      FBorder.Edge[i].HasColor = true;
      FBorder.Edge[i].Color = ImportRgb(r, g, b);
    }
  }
  void set_border_width(ss::border_direction_t dir, double width, orcus::length_unit_t unit) override {
    const int i = ImportEdgeIndex(dir);
    if (i < 0) return;
    const double pt = ImportPoints(width, unit);
    // A width of zero or one that cannot be converted leaves the width the style has set.
    if (pt <= 0) return;
    // Points are sorted into the three widths of the styles: 0.75 gives 1, 1.5 gives 2 and 3 gives
    // 3. The bounds 1.0 and 2.5 belong to the thinner width.
    FBorder.Edge[i].Width = pt <= 1.0 ? 1 : pt <= 2.5 ? 2 : 3;
  }
  size_t commit_border() override { return Commit(FBook.Borders, FBorder); }
  // --- protection: nothing of it is shown
  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  // Nothing is stored, but the library still gets consecutive indexes, 0, 1, 2 and so on, as it
  // would from a kept list.
  size_t commit_cell_protection() override { return FProtections++; }
  // --- number formats
  void set_number_format_count(size_t) override {}
  void set_number_format_identifier(size_t id) override {
    // UINT32_MAX is also the mark for "no identifier given", so an identifier that large is
    // treated as absent when the format is committed.
    FFormatId = static_cast<uint32_t>(std::min<size_t>(id, UINT32_MAX));
  }
  void set_number_format_code(std::string_view s) override { FFormatCode = s; }
  // The high bit sets a made-up identifier apart from small ones given by the file: with three
  // formats already in the list, the next one without an identifier gets 0x80000003. What is
  // returned is the position in the list, not the identifier.
  size_t commit_number_format() override {
    // A format without an identifier of its own is named by its position.
    const uint32_t id =
        FFormatId != UINT32_MAX ? FFormatId : static_cast<uint32_t>(FBook.NumberFormats.size()) | 0x80000000u;
    FBook.NumberFormats.emplace_back(id, std::move(FFormatCode));
    FFormatCode.clear();
    // Without this reset, a following format that has no identifier would take over this one's.
    FFormatId = UINT32_MAX;
    return FBook.NumberFormats.size() - 1;
  }
  // --- cell formats
  void set_cell_xf_count(size_t) override {}
  void set_cell_style_xf_count(size_t) override {}
  void set_dxf_count(size_t) override {}
  void set_xf_font(size_t index) override { FXf.Font = Index32(index); }
  void set_xf_fill(size_t index) override { FXf.Fill = Index32(index); }
  void set_xf_border(size_t index) override { FXf.Border = Index32(index); }
  void set_xf_protection(size_t) override {}
  void set_xf_number_format(size_t index) override { FXf.NumFmt = Index32(index); }
  void set_xf_style_xf(size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  // Alignments other than these three, such as justified or filled, fall back to haGeneral, the
  // same as when none is given.
  void set_xf_horizontal_alignment(ss::hor_alignment_t a) override {
    FXf.Hor = a == ss::hor_alignment_t::left     ? haLeft
              : a == ss::hor_alignment_t::center ? haCenter
              : a == ss::hor_alignment_t::right  ? haRight
                                                 : haGeneral;
  }
  void set_xf_vertical_alignment(ss::ver_alignment_t a) override {
    FXf.Ver = a == ss::ver_alignment_t::top      ? vaTop
              : a == ss::ver_alignment_t::middle ? vaCenter
              : a == ss::ver_alignment_t::bottom ? vaBottom
                                                 : vaDefault;
  }
  size_t commit_cell_xf() override { return Commit(FBook.Xfs, FXf); }
  // Named-style and differential formats come through the same set_xf setters as cell formats but
  // are not kept. They must not enter Book.Xfs, where they would shift the indexes that cells use.
  size_t commit_cell_style_xf() override { return Drop(FStyleXfs); }
  size_t commit_dxf() override { return Drop(FDxfs); }
  // --- named styles: their formats reach the cells through the cell formats
  void set_cell_style_count(size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(size_t) override {}
  void set_cell_style_builtin(size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  size_t commit_cell_style() override { return FCellStyles++; }

 private:
  template <class T>
  static size_t Commit(std::vector<T>& List, T& Pending) {
    // The record is copied and then set back to its defaults, so an attribute the next font, fill,
    // border or format leaves out is not inherited from this one. The first commit returns 0.
    List.push_back(Pending);
    Pending = T{};
    return List.size() - 1;
  }
  size_t Drop(size_t& Count) {
    // Clears what was set for the dropped format; otherwise its font or alignment would show up in
    // the next cell format committed.
    FXf = TXf{};
    return Count++;
  }
  // Clamps instead of cutting off the high bits: an index of 4294967296 would wrap to 0 and name
  // the first entry, while here it becomes 4294967295.
  static uint32_t Index32(size_t i) { return static_cast<uint32_t>(std::min<size_t>(i, UINT32_MAX)); }

  TBook& FBook;
  TImportFont FFont;
  TImportFill FFill;
  TImportBorder FBorder;
  TXf FXf;
  uint32_t FFormatId = UINT32_MAX;
  std::string FFormatCode;
  size_t FProtections = 0, FStyleXfs = 0, FDxfs = 0, FCellStyles = 0;
};

class TImportGlobals final : public ss::iface::import_global_settings {
 public:
  explicit TImportGlobals(TBook& B) : FBook(B) {}
  // Can only turn the flag on. Any other origin date leaves Date1904 as the book already has it.
  void set_origin_date(int year, int month, int day) override {
    // The .xlsx reader has read the date system already; the library
    // names the other one for it.
    if (year == 1904 && month == 1 && day == 1) FBook.Date1904 = true;
  }
  // Kept only to be handed back by the getter; the formula records take their grammar from the
  // call that brings the formula.
  void set_default_formula_grammar(ss::formula_grammar_t g) override { FGrammar = g; }
  ss::formula_grammar_t get_default_formula_grammar() const override { return FGrammar; }
  void set_character_set(orcus::character_set_t) override {}

 private:
  TBook& FBook;
  ss::formula_grammar_t FGrammar = ss::formula_grammar_t::unknown;
};

// Checks a sheet position against the format's limits; a file naming a
// cell beyond them is damaged.
void CheckPosition(ss::row_t Row, ss::col_t Col) {
  // The limits are exclusive: the last valid row is SheetRowLimit - 1. TImportResolver reduces
  // references that are too far to exactly the limit, so they are refused here.
  if (Row < 0 || Col < 0 || Row >= SheetRowLimit || Col >= SheetColLimit)
    ImportDamaged("a cell lies outside the sheet");
}

class TImportSheet;

// The sheet has one such object and uses it again for each formula. The setters fill FRecord in
// any order and commit hands it to the book. commit is defined after TImportSheet because it needs
// that class complete.
class TImportFormula final : public ss::iface::import_formula {
 public:
  explicit TImportFormula(TImportSheet& S) : FSheet(S) {}
  void set_position(ss::row_t row, ss::col_t col) override {
    CheckPosition(row, col);
    FRow = row;
    FCol = col;
  }
  void set_formula(ss::formula_grammar_t grammar, std::string_view formula) override {
    // The grammar is remembered in FXlsx as well as in the record, because commit clears the
    // record and a later follower of a shared formula has to look it up.
    FRecord.Xlsx = FXlsx = grammar == ss::formula_grammar_t::xlsx;
    FRecord.Text = formula;
  }
  void set_shared_formula_index(size_t index) override {
    FRecord.Shared = static_cast<int32_t>(std::min<size_t>(index, INT32_MAX));
    // A follower has no text of its own: it is in the grammar of the
    // workbook, as its first cell is.
    if (FRecord.Text.empty()) FRecord.Xlsx = FXlsx;
  }
  void set_result_string(std::string_view value) override {
    FRecord.Result = rkString;
    FRecord.String = value;
  }
  void set_result_value(double value) override {
    // A formula stored without a result comes as no number.
    if (std::isnan(value)) return set_result_empty();
    FRecord.Result = rkNumber;
    FRecord.Number = value;
  }
  // A truth value is kept as 1 or 0 in Number, with Result telling it from a real number; cells do
  // the same.
  void set_result_bool(bool value) override {
    FRecord.Result = rkBool;
    FRecord.Number = value ? 1 : 0;
  }
  void set_result_empty() override { FRecord.Result = rkNone; }
  void commit() override;

 private:
  TImportSheet& FSheet;
  TFormulaRecord FRecord;
  // Not reset by commit: it carries the grammar of the last formula that had a text over to
  // followers that have none.
  bool FXlsx = false;
  ss::row_t FRow = 0;
  ss::col_t FCol = 0;
};

// An array formula: one formula over a block of cells, each of which holds
// its own result. The grid has no array formulas (its formulas give one
// value each, and read a product of ranges otherwise), so every cell of the
// block keeps the result the file stored; the formula's text goes with the
// block's first cell for the cell handler to see.
class TImportArrayFormula final : public ss::iface::import_array_formula {
 public:
  explicit TImportArrayFormula(TImportSheet& S) : FSheet(S) {}
  void set_range(const ss::range_t& range) override {
    CheckPosition(range.first.row, range.first.column);
    CheckPosition(range.last.row, range.last.column);
    // Only the first corner is kept, because the results arrive relative to it. The last corner is
    // checked and then dropped.
    FFirst = range.first;
  }
  // The grammar is not recorded: the block keeps its stored results, and the text is only shown to
  // the cell handler.
  void set_formula(ss::formula_grammar_t, std::string_view formula) override { FText = formula; }
  void set_result_string(ss::row_t row, ss::col_t col, std::string_view value) override {
    TFormulaRecord& f = Result(row, col);
    f.Result = rkString;
    f.String = value;
  }
  void set_result_value(ss::row_t row, ss::col_t col, double value) override {
    TFormulaRecord& f = Result(row, col);
    f.Result = rkNumber;
    f.Number = value;
  }
  void set_result_bool(ss::row_t row, ss::col_t col, bool value) override {
    TFormulaRecord& f = Result(row, col);
    f.Result = rkBool;
    f.Number = value ? 1 : 0;
  }
  // Makes a record without giving it a result, so the cell still becomes a formula cell when the
  // block is committed.
  void set_result_empty(ss::row_t row, ss::col_t col) override { Result(row, col); }
  void commit() override;

 private:
  // The record of the block's cell at (Row, Col), relative to its first
  // cell; the last one when it is for the same cell.
  TFormulaRecord& Result(ss::row_t Row, ss::col_t Col) {
    // For a block starting at row 4, column 2, the result at (1, 0) belongs to row 5, column 2.
    // The sum is taken in 64 bits so that a huge offset cannot overflow before the limits are
    // checked.
    const int64_t row = int64_t{FFirst.row} + Row, col = int64_t{FFirst.column} + Col;
    if (Row < 0 || Col < 0 || row >= SheetRowLimit || col >= SheetColLimit)
      ImportDamaged("an array formula's result lies outside the sheet");
    // Only the last record is compared. A cell that is named again after another one gets a second
    // record, and FoldCells later keeps the last. The reference returned holds only until the next
    // call, since adding a record may move the list.
    if (FResults.empty() || FResults.back().Row != row || FResults.back().Col != col) {
      TFormulaRecord& f = FResults.emplace_back();
      f.Row = static_cast<int32_t>(row);
      f.Col = static_cast<int32_t>(col);
    }
    return FResults.back();
  }

  TImportSheet& FSheet;
  ss::address_t FFirst{0, 0};
  std::string FText;
  std::vector<TFormulaRecord> FResults;
};

class TImportProperties final : public ss::iface::import_sheet_properties {
 public:
  TImportProperties(TBook& B, int32_t MaxCols) : FBook(B), FMaxCols(MaxCols) {}
  void set_column_width(ss::col_t col, double width, orcus::length_unit_t unit) override {
    CheckPosition(0, col);
    // Columns the grid cannot have are dropped without an error, but only after the check above
    // has refused those outside the sheet itself.
    if (col >= FMaxCols) return;
    TImportSize& size = Size(FBook.ColWidths, col);
    // A width in digits of the default font (padding included) is
    // measured in that font when the grid is built.
    size.Digits = unit == orcus::length_unit_t::xlsx_column_digit;
    // Points holds digits when Digits is set: a width of 300 digits is cut to 255, and a negative
    // or infinite one becomes -1. In any other unit the value is converted to points.
    size.Points =
        size.Digits ? (std::isfinite(width) && width >= 0 ? std::min(width, 255.0) : -1) : ImportPoints(width, unit);
  }
  void set_column_hidden(ss::col_t col, bool hidden) override {
    CheckPosition(0, col);
    if (col < FMaxCols) Size(FBook.ColWidths, col).Hidden = hidden;
  }
  void set_row_height(ss::row_t row, double height, orcus::length_unit_t unit) override {
    CheckPosition(row, 0);
    // Rows are not limited to the grid's size here, unlike columns; a height that cannot be used
    // is stored as -1.
    Size(FBook.RowHeights, row).Points = ImportPoints(height, unit);
  }
  void set_row_hidden(ss::row_t row, bool hidden) override {
    CheckPosition(row, 0);
    Size(FBook.RowHeights, row).Hidden = hidden;
  }
  void set_merge_cell_range(const ss::range_t& r) override {
    CheckPosition(r.first.row, r.first.column);
    CheckPosition(r.last.row, r.last.column);
    // A reversed area raises an error here, whereas a reversed block of formats in set_format is
    // only ignored.
    if (r.last.row < r.first.row || r.last.column < r.first.column) ImportDamaged("a merged area is reversed");
    // The area is kept whole, even where it reaches past the grid's columns.
    FBook.Merges.push_back({r.first.row, r.first.column, r.last.row, r.last.column});
  }

 private:
  // The record of Index: the last one when it is for Index (a writer gives
  // a column's width and its hidden flag one after the other), else a new
  // one marked as not sized.
  static TImportSize& Size(std::vector<TImportSize>& List, int32_t Index) {
    // The record starts with a size of -1 and not hidden, so a column that is only hidden does not
    // look as if it had been given a width. An index that comes back after another one gets a
    // further record.
    if (List.empty() || List.back().Index != Index) List.push_back({Index, -1, false});
    return List.back();
  }
  TBook& FBook;
  int32_t FMaxCols;
};

// Receives the cells of the one sheet that is read. Its formula and property objects are members
// that write to the same book. The two formula objects also hold a reference to this sheet, so it
// must stay where it was built: a copy's formulas would go through the original.
class TImportSheet final : public ss::iface::import_sheet {
 public:
  TImportSheet(TBook& B, int32_t MaxCols)
      : FBook(B), FMaxCols(MaxCols), FFormula(*this), FArray(*this), FProperties(B, MaxCols) {}
  ss::iface::import_sheet_properties* get_sheet_properties() override { return &FProperties; }
  ss::iface::import_formula* get_formula() override { return &FFormula; }
  ss::iface::import_array_formula* get_array_formula() override { return &FArray; }
  void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
    if (TCellRecord* c = Put(row, col)) {
      // The text is stored only when there is a record for the cell, so texts right of the grid's
      // columns take no memory. It is added behind the strings already there and leaves their
      // indexes valid.
      FBook.Strings.emplace_back(s);
      c->Kind = ckAuto;
      c->Index = static_cast<uint32_t>(FBook.Strings.size() - 1);
    }
  }
  void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override {
    if (TCellRecord* c = Put(row, col)) {
      c->Kind = ckString;
      c->Index = sindex;
    }
  }
  void set_value(ss::row_t row, ss::col_t col, double value) override {
    // When a format was just given for the same cell, Put returns that record, and only kind and
    // value change; the format stays.
    if (TCellRecord* c = Put(row, col)) {
      c->Kind = ckNumber;
      c->Number = value;
    }
  }
  void set_bool(ss::row_t row, ss::col_t col, bool value) override {
    if (TCellRecord* c = Put(row, col)) {
      c->Kind = ckBool;
      c->Number = value ? 1 : 0;
    }
  }
  void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                     double second) override {
    TCellRecord* c = Put(row, col);
    if (!c) return;
    TDateTime date = 0;
    // The ranges are checked before the casts to 16 bits, where a year of 65537 would wrap to 1.
    // TryEncodeDate then refuses days the month does not have, such as 30 February.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
        !TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day), date))
      ImportDamaged("a date does not exist");
    // The time becomes a fraction of a day: 18:30:00 is 66600 / 86400, about 0.7708. Parts out of
    // range are clamped, not refused, and 60 seconds are let through for a leap second.
    const double time =
        (std::clamp(hour, 0, 23) * 3600.0 + std::clamp(minute, 0, 59) * 60.0 + std::clamp(second, 0.0, 60.0)) / 86400.0;
    c->Kind = ckDate;
    // In a TDateTime before day 0 the fraction still counts forward from midnight, so it is
    // subtracted: day -1 at 06:00 is -1.25, not -0.75.
    c->Number = date + (date < 0 ? -time : time);
  }
  void set_format(ss::row_t row, ss::col_t col, size_t xf_index) override {
    if (TCellRecord* c = Put(row, col)) {
      c->HasXf = true;
      c->Xf = static_cast<uint32_t>(std::min<size_t>(xf_index, UINT32_MAX));
    }
  }
  void set_format(ss::row_t row_start, ss::col_t col_start, ss::row_t row_end, ss::col_t col_end,
                  size_t xf_index) override {
    CheckPosition(row_start, col_start);
    CheckPosition(row_end, col_end);
    // A block that begins right of the grid's columns or is reversed has nothing to format and is
    // ignored.
    if (col_start >= FMaxCols || row_end < row_start || col_end < col_start) return;
    // The block is kept as one rectangle, so a format for whole columns does not make a record for
    // each cell. Its right side is cut to the grid: with 256 columns, a block over columns 3 to
    // 16383 is kept as 3 to 255.
    FBook.BlockFormats.push_back({{row_start, col_start, row_end, std::min(col_end, FMaxCols - 1)},
                                  static_cast<uint32_t>(std::min<size_t>(xf_index, UINT32_MAX))});
  }
  void fill_down_cells(ss::row_t src_row, ss::col_t src_col, ss::row_t range_size) override {
    CheckPosition(src_row, src_col);
    if (src_col >= FMaxCols || range_size <= 0) return;
    // range_size counts the cells below the source: 3 from row 5 fills rows 6, 7 and 8. The sum is
    // taken in 64 bits and ends at the sheet's last row.
    const int64_t last = std::min<int64_t>(int64_t{src_row} + range_size, SheetRowLimit - 1);
    TCellRecord source;
    bool found = false;
    // Searched from the end, because the source has usually just arrived and because the latest
    // record of a cell is the one that counts.
    for (auto it = FBook.Cells.rbegin(); it != FBook.Cells.rend(); ++it)
      if (it->Row == src_row && it->Col == src_col) {
        // A copy, not a pointer: the push_back below may move the records.
        source = *it;
        found = true;
        break;
      }
    // A formula is not filled down, since its cell's Index names one formula record that carries
    // its own position and result.
    if (!found || source.Kind == ckFormula) return;
    for (int64_t r = int64_t{src_row} + 1; r <= last; ++r) {
      TCellRecord copy = source;
      copy.Row = static_cast<int32_t>(r);
      // These records are appended column by column as the calls come, so Cells may no longer be
      // in row order; FoldCells puts that right at the end.
      FBook.Cells.push_back(copy);
    }
  }
  ss::range_size_t get_sheet_size() const override { return {SheetRowLimit, SheetColLimit}; }

  // The record for a cell at (Row, Col), or nil for a cell right of the
  // grid's columns (counted). A writer gives a cell's format and its value
  // one after the other, so the last record is the one most often asked.
  TCellRecord* Put(ss::row_t Row, ss::col_t Col) {
    // Checked before the grid's own limit, so a cell outside the sheet is an error and not merely
    // counted as beyond the columns.
    CheckPosition(Row, Col);
    if (Col >= FMaxCols) {
      ++FBook.CellsBeyondCols;
      return nullptr;
    }
    if (!FBook.Cells.empty() && FBook.Cells.back().Row == Row && FBook.Cells.back().Col == Col)
      return &FBook.Cells.back();
    TCellRecord& c = FBook.Cells.emplace_back();
    c.Row = Row;
    c.Col = Col;
    // The pointer is good only until the next record is added, as that may move the list. The
    // callers fill the record in at once.
    return &c;
  }
  TBook& Book() { return FBook; }

 private:
  TBook& FBook;
  int32_t FMaxCols;
  TImportFormula FFormula;
  TImportArrayFormula FArray;
  TImportProperties FProperties;
};

void TImportArrayFormula::commit() {
  // A block given no results still shows its first cell's formula to the
  // cell handler.
  if (FResults.empty()) Result(0, 0);
  for (size_t i = 0; i < FResults.size(); ++i) {
    TFormulaRecord& f = FResults[i];
    // For a block over B2:B4 with three results, three formula cells come out, and only the one
    // for B2 carries the text.
    if (f.Row == FFirst.row && f.Col == FFirst.column) f.Text = FText;
    if (TCellRecord* c = FSheet.Put(f.Row, f.Col)) {
      c->Kind = ckFormula;
      // The index is taken before the push_back, so it is the position the record is about to get.
      // A cell right of the grid's columns gets neither a cell nor a formula record.
      c->Index = static_cast<uint32_t>(FSheet.Book().Formulas.size());
      FSheet.Book().Formulas.push_back(std::move(f));
    }
  }
  // The object is used again for the sheet's next array formula, which must not begin with these
  // results or this text.
  FResults.clear();
  FText.clear();
}

void TImportFormula::commit() {
  if (TCellRecord* c = FSheet.Put(FRow, FCol)) {
    c->Kind = ckFormula;
    c->Index = static_cast<uint32_t>(FSheet.Book().Formulas.size());
    FRecord.Row = FRow;
    FRecord.Col = FCol;
    FSheet.Book().Formulas.push_back(std::move(FRecord));
  }
  // Done even when Put gave no record, so that the text or result of a dropped formula does not
  // pass to the next one. The grammar in FXlsx stays for followers.
  FRecord = TFormulaRecord{};
}

// The sheets the import does not read: everything they are given is
// dropped.
class TSkippedSheet final : public ss::iface::import_sheet {
 public:
  void set_auto(ss::row_t, ss::col_t, std::string_view) override {}
  void set_string(ss::row_t, ss::col_t, ss::string_id_t) override {}
  void set_value(ss::row_t, ss::col_t, double) override {}
  void set_bool(ss::row_t, ss::col_t, bool) override {}
  void set_date_time(ss::row_t, ss::col_t, int, int, int, int, int, double) override {}
  void set_format(ss::row_t, ss::col_t, size_t) override {}
  void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
  void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
  ss::range_size_t get_sheet_size() const override { return {SheetRowLimit, SheetColLimit}; }
};

// A1 references of the sheet being read (merged areas, ranges): letters
// and digits, optionally with $ signs, optionally a second one after ":".
class TImportResolver final : public ss::iface::import_reference_resolver {
 public:
  // Turns a reference into 0-based positions: "$B$12" gives column 1, row 11. The whole text has
  // to be used up, so a sheet name or anything after the digits is refused.
  ss::src_address_t resolve_address(std::string_view address) override {
    ss::src_address_t a{0, 0, 0};
    size_t i = 0;
    if (i < address.size() && address[i] == '$') ++i;
    int64_t col = 0, row = 0;
    const size_t letters = i;
    // Every cell of a sheet comes with its reference: the letters are told
    // by their codes rather than through the locale.
    while (i < address.size() && i - letters < 4) {
      // Clearing bit 0x20 makes a lower-case ASCII letter upper case, so "b12" is read like "B12".
      const char upper = static_cast<char>(address[i] & ~0x20);
      if (upper < 'A' || upper > 'Z') break;
      // Letters count from 1 to 26 without a zero: "AA" is 1 * 26 + 1 = 27, and "XFD" is 16384.
      // The caps of four letters and eight digits keep both numbers small; a longer run leaves
      // characters over and fails the test below.
      col = col * 26 + (upper - 'A' + 1);
      ++i;
    }
    if (i < address.size() && address[i] == '$') ++i;
    const size_t digits = i;
    while (i < address.size() && i - digits < 8 && address[i] >= '0' && address[i] <= '9')
      row = row * 10 + (address[i++] - '0');
    if (i == letters || i == digits || i != address.size() || col < 1 || row < 1)
      throw EImportError(u"The workbook is damaged: \"" + Utf8ToString(address) + u"\" is no cell reference.");
    // A reference that is too far is cut to the limit, one past the last valid index, so that it
    // still fits the library's type and CheckPosition can refuse it.
    a.column = static_cast<ss::col_t>(std::min<int64_t>(col - 1, SheetColLimit));
    a.row = static_cast<ss::row_t>(std::min<int64_t>(row - 1, SheetRowLimit));
    return a;
  }
  ss::src_range_t resolve_range(std::string_view range) override {
    const size_t colon = range.find(':');
    // Without a colon, colon is npos and substr takes the whole text, so a single cell becomes a
    // range with equal ends. "B2:D5" gives rows 1 to 4 and columns 1 to 3. The order of the ends
    // is not checked here.
    const ss::src_address_t first = resolve_address(range.substr(0, colon));
    return {first, colon == std::string_view::npos ? first : resolve_address(range.substr(colon + 1))};
  }
};

// The library's way into the book: it asks this object for the interfaces to call. Strings, styles
// and settings are shared by the whole workbook; of the sheets, only the one at FWanted leads to
// the book and the rest lead to one sheet that drops everything.
class TImportFactory final : public ss::iface::import_factory {
 public:
  TImportFactory(TBook& B, int32_t Sheet, int32_t MaxCols)
      : FBook(B), FWanted(Sheet), FStrings(B), FStyles(B), FGlobals(B), FSheet(B, MaxCols) {}
  ss::iface::import_global_settings* get_global_settings() override { return &FGlobals; }
  ss::iface::import_shared_strings* get_shared_strings() override { return &FStrings; }
  ss::iface::import_styles* get_styles() override { return &FStyles; }
  ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
    return &FResolver;
  }
  ss::iface::import_sheet* append_sheet(ss::sheet_t sheet_index, std::string_view name) override {
    // Counts the skipped sheets too, because ReadBook compares the wanted position with this
    // number.
    ++FBook.SheetCount;
    if (sheet_index == FWanted) {
      FBook.SheetName = name;
      FNames.emplace_back(name);
      return &FSheet;
    }
    // Names are kept for skipped sheets as well: a name's position in the list serves as the
    // sheet's index in both get_sheet methods, which relies on sheets being appended in index
    // order.
    FNames.emplace_back(name);
    return &FSkipped;
  }
  ss::iface::import_sheet* get_sheet(std::string_view name) override {
    for (size_t i = 0; i < FNames.size(); ++i)
      if (FNames[i] == name) return get_sheet(static_cast<ss::sheet_t>(i));
    return nullptr;
  }
  ss::iface::import_sheet* get_sheet(ss::sheet_t sheet_index) override {
    if (sheet_index < 0 || static_cast<size_t>(sheet_index) >= FNames.size()) return nullptr;
    // The cast gives both branches the common base type, as the two sheet classes are not related
    // to each other.
    return sheet_index == FWanted ? static_cast<ss::iface::import_sheet*>(&FSheet) : &FSkipped;
  }
  void finalize() override {}

 private:
  TBook& FBook;
  int32_t FWanted;
  TImportStrings FStrings;
  TImportStyles FStyles;
  TImportGlobals FGlobals;
  TImportSheet FSheet;
  TSkippedSheet FSkipped;
  TImportResolver FResolver;
  std::vector<std::string> FNames;
};

// Sorts the records by position when a writer gave them out of order, and
// folds the records of one cell into one: its last value and its last
// format.
void FoldCells(std::vector<TCellRecord>& Cells) {
  auto before = [](const TCellRecord& a, const TCellRecord& b) {
    return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
  };
  // Records that are already in order and unique, as when a file is written row by row, are left
  // untouched. is_sorted accepts equal neighbours, so repeated cells need the separate test below.
  if (std::is_sorted(Cells.begin(), Cells.end(), before)) {
    bool unique = true;
    for (size_t i = 1; i < Cells.size() && unique; ++i)
      unique = Cells[i - 1].Row != Cells[i].Row || Cells[i - 1].Col != Cells[i].Col;
    if (unique) return;
  } else {
    // The sort has to be stable: records of one cell keep their order of arrival, and the folding
    // below takes the last as the valid one.
    std::stable_sort(Cells.begin(), Cells.end(), before);
  }
  // Folds in place. out never passes i, so no record is overwritten before it has been read.
  size_t out = 0;
  for (size_t i = 0; i < Cells.size(); ++i) {
    if (out > 0 && Cells[out - 1].Row == Cells[i].Row && Cells[out - 1].Col == Cells[i].Col) {
      TCellRecord& into = Cells[out - 1];
      const TCellRecord& c = Cells[i];
      // Format and value are taken over separately. Records of one cell with value 5, then format
      // 3, then value 7 fold into value 7 with format 3.
      if (c.HasXf) {
        into.HasXf = true;
        into.Xf = c.Xf;
      }
      // A record that brought only a format has no value and must not wipe out an earlier one.
      if (c.Kind != ckFormat) {
        into.Kind = c.Kind;
        into.Index = c.Index;
        into.Shown = c.Shown;
        into.Number = c.Number;
      }
    } else {
      Cells[out++] = Cells[i];
    }
  }
  Cells.resize(out);
}

// A workbook's texts write a character XML cannot hold (a carriage return,
// a control character) as _xHHHH_ with its four hex digits, and an
// underscore that would start such a form as _x005F_.
void DecodeEscapes(std::string& Text) {
  if (Text.find("_x") == std::string::npos) return;
  const auto hex = [](char C) {
    return C >= '0' && C <= '9'   ? C - '0'
           : C >= 'a' && C <= 'f' ? C - 'a' + 10
           : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                  : -1;
  };
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    // The form takes seven bytes, from the underscore at i to the one at i + 6, and the length
    // test comes before that last one is read. "a_x000D_b" becomes an "a", a carriage return and a
    // "b".
    if (Text.compare(i, 2, "_x") == 0 && i + 7 <= Text.size() && Text[i + 6] == '_') {
      int code = 0;
      bool ok = true;
      for (size_t k = i + 2; k < i + 6 && ok; ++k) {
        const int v = hex(Text[k]);
        ok = v >= 0;
        code = code * 16 + v;
      }
      if (ok) {
        out += StringToUtf8(String(1, static_cast<char16_t>(code)));
        // Goes past the whole form, so the decoded character is not looked at again:
        // "_x005F_x000D_" yields the plain text "_x000D_" and not a carriage return.
        i += 7;
        continue;
      }
    }
    // Anything that is not a complete form is copied byte by byte, including an "_x" followed by
    // other characters.
    out += Text[i++];
  }
  Text.swap(out);
}

}  // namespace

std::unique_ptr<TZipPackage> OpenPackage(std::string_view Bytes) {
  return TZipPackage::OpenView(Bytes, TZipLimits{ZipPartRatio, ZipPartAllowance, MaxImportUnpackedBytes});
}

// A package refused, in the words of an import.
[[noreturn]] void ZipRefused(const EZipError& E) {
  throw EImportError((E.TooLarge() ? u"The workbook is too large to import: " : u"The workbook is damaged: ") +
                     Utf8ToString(E.Why()) + u".");
}

// Settles the format, runs the reader for it and finishes the records. Only .xlsx goes through the
// library and the classes above; the other two have readers of their own that fill the same book.
// Failures caught while reading leave as EImportError, with Book possibly half filled, so the
// caller must discard it then.
void ReadBook(std::string_view Bytes, TWorkbookFormat Format, int32_t Sheet, int32_t MaxCols, TBook& Book,
              const TCsvOptions& Csv) {
  const bool zip = IsZipContainer(Bytes);
  if (Format == wfDetect) {
    if (zip) {
      // The kind of a zip container is told by the parts it has.
      try {
        const auto package = OpenPackage(Bytes);
        const int64_t mimetype = package->Find("mimetype");
        // Only the beginning is compared, so the media type of a spreadsheet template, which adds
        // "-template", counts as well. This is tested before the .xlsx part.
        if (mimetype >= 0 &&
            package->Read(static_cast<size_t>(mimetype)).starts_with("application/vnd.oasis.opendocument.spreadsheet"))
          Format = wfOds;
        else if (package->Find("[Content_Types].xml") >= 0) Format = wfXlsx;
        else ImportDamaged("it is a zip container without a workbook in it");
      } catch (const EZipError& e) {
        ZipRefused(e);
      }
    } else {
      // Text is not recognised from its content: a .csv gets through only when the caller passes
      // wfCsv.
      throw EImportError(u"The file is no workbook of a kind that can be imported (.xlsx, .ods or .csv).");
    }
  }
  // Needed when the caller named .xlsx or .ods itself, as the detection above is then skipped.
  if (Format != wfCsv && !zip) ImportDamaged("it is no zip container");
  try {
    if (Format == wfXlsx) {
      // Runs before the library does. It returns the bytes the library is to parse and leaves in
      // Book what has to be added afterwards: formats, colours, and the positions of dates and
      // truth values.
      const std::string checked = PrepareXlsx(Bytes, Sheet, Book);
      TImportFactory factory(Book, Sheet, MaxCols);
      // These lists are moved out of the book into locals, so they are freed when the reading is
      // done and the finished book does not carry them. They are applied once the library has
      // filled the lists they belong to.
      const std::vector<TXfExtra> extras = std::move(Book.XfExtras);
      const std::vector<bool> strikes = std::move(Book.FontStrike);
      const std::vector<uint8_t> underlines = std::move(Book.FontUnderline);
      const std::vector<uint8_t> scripts = std::move(Book.FontScript);
      const auto fillBacks = std::move(Book.FillBacks);
      const auto fontColours = std::move(Book.FontColours);
      const auto fillColours = std::move(Book.FillColours);
      const auto edgeColours = std::move(Book.EdgeColours);
      orcus::orcus_xlsx filter(&factory);
      filter.read_stream(checked);
      // The two lists match by position, so this works only after read_stream has committed the
      // formats. Both sizes bound the loop; entries without a partner are left as they are.
      for (size_t i = 0; i < extras.size() && i < Book.Xfs.size(); ++i) {
        TXf& x = Book.Xfs[i];
        std::tie(x.Wrap, x.Shrink, x.Angle, x.Stacked, x.Indent) =
            std::tuple(extras[i].Wrap, extras[i].Shrink, extras[i].Angle, extras[i].Stacked, extras[i].Indent);
      }
      for (size_t i = 0; i < scripts.size() && i < Book.Fonts.size(); ++i) Book.Fonts[i].Script = scripts[i];
      // Replaces the strike and underline set through TImportStyles, also where the new value
      // takes a line away.
      for (size_t i = 0; i < strikes.size() && i < Book.Fonts.size(); ++i) Book.Fonts[i].Strike = strikes[i];
      for (size_t i = 0; i < underlines.size() && i < Book.Fonts.size(); ++i) Book.Fonts[i].Underline = underlines[i];
      // The library reads colours given as RGB values only: the reader's
      // resolve theme and indexed colours as well.
      const auto setColour = [](bool& Has, TColor& Color, const std::optional<TColor>& From) {
        // Also clears: an entry without a colour removes one the callbacks have set, such as a
        // background that set_fill_bg_color had taken for the foreground.
        Has = From.has_value();
        Color = From.value_or(0);
      };
      for (size_t i = 0; i < fontColours.size() && i < Book.Fonts.size(); ++i)
        setColour(Book.Fonts[i].HasColor, Book.Fonts[i].Color, fontColours[i]);
      for (size_t i = 0; i < fillColours.size() && i < Book.Fills.size(); ++i)
        setColour(Book.Fills[i].HasColor, Book.Fills[i].Color, fillColours[i]);
      for (size_t i = 0; i < fillBacks.size() && i < Book.Fills.size(); ++i)
        setColour(Book.Fills[i].HasBack, Book.Fills[i].Back, fillBacks[i]);
      for (size_t i = 0; i < edgeColours.size() && i < Book.Borders.size(); ++i)
        for (size_t e = 0; e < 4; ++e)
          setColour(Book.Borders[i].Edge[e].HasColor, Book.Borders[i].Edge[e].Color, edgeColours[i][e]);
      // A date stays one.
      if (!Book.IsoDates.empty()) {
        // Sorted once so that each number cell can be looked up by binary search on its row and
        // column. The value stays as read and only the kind changes.
        std::sort(Book.IsoDates.begin(), Book.IsoDates.end());
        for (TCellRecord& c : Book.Cells)
          if (c.Kind == ckNumber &&
              std::binary_search(Book.IsoDates.begin(), Book.IsoDates.end(), std::pair{c.Row, c.Col}))
            c.Kind = ckDate;
      }
      // Texts escape characters as _xHHHH_.
      for (std::string& text : Book.Strings) DecodeEscapes(text);
      // A truth value result stays one.
      if (!Book.TruthResults.empty()) {
        // The library delivered such a result as a string; the positions tell it from a formula
        // whose result really is the text "TRUE".
        std::sort(Book.TruthResults.begin(), Book.TruthResults.end());
        for (TFormulaRecord& f : Book.Formulas)
          if (f.Result == rkString &&
              std::binary_search(Book.TruthResults.begin(), Book.TruthResults.end(), std::pair{f.Row, f.Col})) {
            f.Result = rkBool;
            // Only the exact text "TRUE" becomes 1; "FALSE" and anything else become 0.
            f.Number = f.String == "TRUE" ? 1 : 0;
          }
      }
    } else if (Format == wfOds) {
      ReadOds(Bytes, Sheet, MaxCols, Book);
    } else {
      ReadCsv(Bytes, Csv, MaxCols, Book);
    }
  } catch (const EImportError&) {
    // Caught ahead of the other handlers, so a message already written for the user is not wrapped
    // in a second one.
    throw;
  } catch (const EZipError& e) {
    ZipRefused(e);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is a std::exception too, so this handler has to stand before the general one,
    // which would call the workbook damaged.
    throw EImportError(u"The workbook is too large to import: memory ran out while reading it.");
  } catch (const std::exception& e) {
    throw EImportError(u"The workbook is damaged: " + Utf8ToString(e.what()));
  }
  // Can be tested only now, since the sheets are counted during the reading. The message counts
  // from 1: position 2 in a workbook of two sheets gives "no sheet 3: it has 2".
  if (Sheet >= Book.SheetCount)
    throw EImportError(u"The workbook has no sheet " + IntToStr(Sheet + 1) + u": it has " + IntToStr(Book.SheetCount) +
                       u".");
  // Comes last and for all three formats, so the caller gets cells sorted by row and column with
  // one record for each. The steps above work with or without repeated records.
  FoldCells(Book.Cells);
}

}  // namespace kelbox::gridimport
