// Cell references and formula texts: column letters (A..Z, AA.., bijective
// base 26) followed by the 1-based row number; formulas are texts that start
// with a single "="; plus the splitting, replacing and searching routines
// the formula code is built on. Positions are 1-based; rows and columns
// produced for the grid are 0-based unless said otherwise.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TCustomKelGrid;
class TKelStrings;

// 0 gives "A", 26 "AA"; a negative column gives the empty text.
KELBOX_API String ColToColText(Integer Col);
// "A" gives 0, "ab" 27; -1 for the empty text, a text that is not all
// letters, or one too long for a 32-bit column.
KELBOX_API Integer ColTextToCol(const String& Text);
// The leading letters give Col (0-based), an all-digit rest gives Row as
// written (1-based); a part that is missing or malformed leaves -1.
KELBOX_API void ParseColRow(const String& Text, Integer& Col, Integer& Row);
// Letters and digits only, a letter first and a digit last (A1, AB12).
KELBOX_API bool IsCellReference(const String& Token);
// The label of a cell: column letters + (ARow + 1); empty when ARow or
// ACol is negative.
KELBOX_API String CellLabelText(Integer ARow, Integer ACol);

// At least two characters, a leading "=", and not "==".
KELBOX_API bool IsFormulaText(const String& Text);
// The display form of an entered text: an apostrophe just before a leading
// "=" (after any run of apostrophes) is the escape that keeps the text from
// being a formula, and is dropped.
KELBOX_API String ConvertCellText(const String& Text);
// The text a cell holds to show Text as a text and not as a formula: Text
// with that escape before it where it would be a formula or lose one of its
// own apostrophes; Text itself otherwise. ConvertCellText undoes it.
KELBOX_API String EscapeCellText(const String& Text);
// The formula with every cell reference moved by Delta rows. A reference
// that would move above the first row becomes "#REF!"; a name followed by
// "(" is a function, not a reference. A text that is no formula comes back
// unchanged.
KELBOX_API String IncFormulaRow(const String& Formula, Integer Delta);
// The same with the moved references labelled by Grid (its GetCellLabel);
// without a grid, as above.
KELBOX_API String IncFormulaRow(const TCustomKelGrid* Grid, const String& Formula, Integer Delta);

// Clears List, then adds every piece between delimiters (empty ones too)
// and the rest after the last delimiter when it is not empty.
KELBOX_API void ParseString(const String& Text, const String& Delimiter, TKelStrings* List);
// Every non-overlapping occurrence, left to right, case-sensitive.
KELBOX_API String ReplaceStr(const String& S, const String& OldPattern, const String& NewPattern);
// First SubStr in S at or after Offset (1..Length(S)+1); 0 when absent.
KELBOX_API Integer WidePosEx(const String& SubStr, const String& S, Integer Offset);
KELBOX_API Integer WidePosExNoCase(const String& SubStr, const String& S, Integer Offset);
// First position at or after Offset whose character is one of Chars.
KELBOX_API Integer FindCharsPos(const String& S, const AnsiString& Chars, Integer Offset = 1);
// Last position at or before Offset whose character is one of Chars; 0 when
// Offset lies beyond the text.
KELBOX_API Integer FindCharsPosBack(const String& S, const AnsiString& Chars, Integer Offset);
KELBOX_API Integer CharPos(AnsiChar C, const AnsiString& S);
// The low byte of the character, or "*" above $F8F5.
KELBOX_API AnsiChar WideCharToAnsiChar(Char C);

}  // namespace kelbox
