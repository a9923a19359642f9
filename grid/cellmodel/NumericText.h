// Numeric text routines: the key filter of numeric editors, the plain-number
// test, the comma stripper, the currency parser and the two Chinese
// capital-numeral money texts.
#pragma once

#include "grid/cellmodel/CellTypes.h"
#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Sets Key to #0 when the character may not be typed (or pasted) into Text
// for a cell of ValueType with Digits decimals. SelStart is the 0-based
// caret, SelLength the selection length; AllowLeadingPoint admits a point at
// position 0 (pastes pass true).
KELBOX_API void MxFormatKeyPress(const String& Text, Integer SelStart, Integer SelLength, Char& Key,
                                 TValueType ValueType, Integer Digits, Boolean AllowLeadingPoint);

// Digits, signs and points only, at most one point, a sign only in front and
// not alone. The empty text is no number.
KELBOX_API bool IsNumber(const AnsiString& S);
KELBOX_API AnsiString RemoveCommas(const AnsiString& S);
// S read as a currency amount under the process-wide settings; Default when
// it is no number.
KELBOX_API Currency AnsiStrToCurrDef(const AnsiString& S, Currency Default);

// The compact money text: zeros collapsed, empty sections dropped, a "."
// before the jiao/fen part ("壹元.伍角"), "整" for whole amounts.
KELBOX_API String ChineseMoney(Currency Value);
// The full money text: every digit with its position word, then jiao and fen.
KELBOX_API String ChineseFullMoney(Currency Value);

}  // namespace kelbox
