// The formula language of cells, read once: a lexer that finds numbers,
// text literals, names, cell references, ranges and the words Above and
// Below in a formula text; a compiler that turns the tokens into compact
// postfix code (references stay positions, ranges stay ranges, so a cell's
// value never has to be spliced into the text and parsed again); and the
// rewriting of references after rows or columns are inserted or deleted.
#pragma once

#include <functional>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {

// What reads as a cell reference: column letters up to "ZZZ" and 1-based
// row numbers up to 100,000,000. Up to six letters and a 32-bit row, a
// reference past them (or to row 0) names a cell no grid has, which reads
// as empty; past that the number would not fit and the text is a name
// (ZZZZZZZZ1, A99999999999), never a cell.
constexpr Integer MaxFormulaRefCol = 18277;
constexpr Integer MaxFormulaRefRow = 100000000;

enum TFormulaTokKind : uint8_t {
  fxNumber,
  fxString,
  fxName,
  fxRef,
  fxColon,
  fxRange,
  fxAbove,
  fxBelow,
  fxOperator,
  fxLParen,
  fxRParen,
  fxComma,
  fxRefError,
  fxOutside  // a reference to a cell no grid has (A0, ABCD1): an empty cell; its
             // place held one line past what a reference reaches (row 0 is -1)
};

struct TFormulaTok {
  TFormulaTokKind Kind = fxNumber;
  char Op = 0;          // the operator character
  bool AbsCol = false;  // "$" before the letters / the digits of a reference
  bool AbsRow = false;
  bool AbsCol2 = false;  // a range's: those of its second end
  bool AbsRow2 = false;
  int32_t Pos = 0;  // 0-based offset and length in the text
  int32_t Len = 0;
  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;  // reference or range block, 0-based
  double Number = 0;
  String Text;  // a literal's text, a name
};

// Splits Text (a formula without its "=") into tokens. False with Error set
// (the evaluator's wording) for a character the language does not know;
// Tolerant skips such characters instead.
bool LexFormula(const String& Text, std::vector<TFormulaTok>& Tokens, String& Error, bool Tolerant = false);

// One instruction of the postfix code: 12 bytes.
enum TFormulaOpKind : uint8_t {
  foEmpty,   // the integer 0 (an empty operand)
  foInt,     // a whole number in A
  foReal,    // a real; its bits follow in the next foData
  foData,    // payload of the instruction before it
  foString,  // text literal A (pool index)
  foRef,     // the cell (A, B)
  foRange,   // the block (A, B) .. (next foData A, B): one value per counted cell
  foAbove,   // the cells above / below the formula cell in its column
  foBelow,
  foMark,      // start of a call's arguments
  foCall,      // name A (pool index) with the values since the last mark
  foOperator,  // operator character in Arg
  foRefError,  // a reference that was deleted: "#REF!"
  foZero,      // the whole formula is the integer 0 (empty parentheses)
  foError,     // a formula that does not compile: raises message A (pool index)
  foOutside    // a cell no grid has: an empty cell
};

struct TFormulaOp {
  uint8_t Kind = foEmpty;
  uint8_t Flag = 0;  // foCall: its only argument is a range
  uint16_t Arg = 0;
  int32_t A = 0;
  int32_t B = 0;
};
static_assert(sizeof(TFormulaOp) == 12, "formula code stays compact");

// Interns names and text literals; code refers to them by index.
class TFormulaPool {
 public:
  int32_t Intern(const String& S);
  const String& Get(int32_t Index) const { return FItems[static_cast<size_t>(Index)]; }

 private:
  std::vector<String> FItems;
  std::unordered_map<String, int32_t> FIndex;
};

// Compiles Text (without "=") into Code. False with Error set for a text
// that cannot evaluate (unknown character, malformed range, syntax fault).
bool CompileFormula(const String& Text, TFormulaPool& Pool, std::vector<TFormulaOp>& Code, String& Error);

// Rewrites the references of Text (without "=") after a structure change:
// Kind 1 rows inserted, 2 columns inserted, 3 rows deleted, 4 columns
// deleted, at Index, Count of them; Kind 5 the record block of a bound
// grid resized by Count rows, Index its old end (see MoveBlockRow). A reference into deleted lines becomes
// "#REF!"; a range loses the deleted lines and becomes "#REF!" only when
// nothing of it is left. With ClampRow >= 0 rows at or past it are held at
// ClampRow - 1 first. Blanks and everything else stay as written. Changed
// tells whether the text changed or holds Above or Below.
String RewriteFormula(const String& Text, Integer Index, Integer Count, Integer Kind, Integer ClampRow, bool& Changed);
// Text (a formula without its "=") after rows (Columns false) or columns
// moved: Map gives each old index its new one. A range whose ends keep
// their distance moves whole; an end that would pass the other one stays.
String RewriteFormulaMapped(const String& Text, bool Columns, const std::function<Integer(Integer)>& Map);
// Text (a formula without its "=") of a cell whose row moved from OldRow to
// NewRow with its cells, as a sort moves it: a reference, or a range, that
// lies wholly on OldRow names NewRow instead, so that the formula goes on
// reading the cells of its own row; every other reference stays.
String RewriteFormulaOwnRow(const String& Text, Integer OldRow, Integer NewRow);
// Text (a formula without its "=") copied to a place DRow rows and DCol
// columns away: relative parts of references move with it, parts marked
// with "$" stay; a reference moved off the sheet becomes "#REF!".
String RewriteFormulaOffset(const String& Text, Integer DRow, Integer DCol);

}  // namespace kelbox
