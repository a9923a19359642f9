/*
 * Translates between grid positions and cell labels, shifts the row references of a formula,
 * escapes text that would read as a formula, and searches strings. Columns are 0-based in code,
 * but ParseColRow returns the row as written, 1-based, so callers subtract 1 themselves.
 * IncFormulaRow ties the parts together: it splits a formula at separators, parses the tokens that
 * look like references and writes them back with a new row. The search functions return 1-based
 * positions, with 0 for not found.
 */
#include "grid/cellmodel/CellRefText.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
bool IsAsciiLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(Char c) { return c >= u'0' && c <= u'9'; }
}  // namespace

// Letters count without a zero digit, hence the -1 after each division: 25 gives "Z", 26 "AA", and
// 27 gives "B" and then "A", so "AB". A negative column gives an empty string.
String ColToColText(Integer Col) {
  String result;
  int64_t c = Col;
  while (c >= 0) {
    result.insert(result.begin(), static_cast<Char>(u'A' + c % 26));
    c = c / 26 - 1;
  }
  return result;
}

Integer ColTextToCol(const String& Text) {
  if (Text.empty()) return -1;
  int64_t n = 0;
  for (Char c : Text) {
    if (!IsAsciiLetter(c)) return -1;
    Char upper = c >= u'a' ? static_cast<Char>(c - 32) : c;
    // A counts as 1 and Z as 26: "AB" makes 1, then 1 * 26 + 2 = 28, and the result is 27.
    n = n * 26 + (upper - 64);
    // Checked after every letter, so a long text cannot overflow the 64-bit sum.
    if (n - 1 > std::numeric_limits<Integer>::max()) return -1;
  }
  return static_cast<Integer>(n - 1);
}

// Either part may come back as -1: "B12" gives column 1 and row 12, "B" has no row, "12" has no
// column, and "B1x" keeps column 1 but gets no row.
void ParseColRow(const String& Text, Integer& Col, Integer& Row) {
  Col = -1;
  Row = -1;
  size_t split = 0;
  while (split < Text.size() && IsAsciiLetter(Text[split])) ++split;
  if (split > 0) Col = ColTextToCol(Text.substr(0, split));
  if (split == Text.size()) return;
  int64_t row = 0;
  for (size_t i = split; i < Text.size(); ++i) {
    if (!IsAsciiDigit(Text[i])) return;
    row = row * 10 + (Text[i] - u'0');
    if (row > std::numeric_limits<Integer>::max()) return;  // no row that far down
  }
  Row = static_cast<Integer>(row);
}

// A loose test: "A1B2" passes too. ParseColRow then finds no row in it, and IncFormulaRow copies
// the token unchanged.
bool IsCellReference(const String& Token) {
  if (Token.empty() || !IsAsciiLetter(Token.front()) || !IsAsciiDigit(Token.back())) return false;
  for (Char c : Token)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) return false;
  return true;
}

String CellLabelText(Integer ARow, Integer ACol) {
  if (ARow < 0 || ACol < 0) return String();
  // Widened before adding 1, so the largest row does not overflow.
  return ColToColText(ACol) + IntToStr(static_cast<int64_t>(ARow) + 1);
}

// A lone "=" and a text starting with "==" are ordinary text.
bool IsFormulaText(const String& Text) { return Text.size() >= 2 && Text[0] == u'=' && Text[1] != u'='; }

// Removes one apostrophe from a leading run that stands directly before "=": "'=A1" becomes "=A1"
// and "''=A1" becomes "'=A1". Without the "=", as in "'abc", the text stays whole.
String ConvertCellText(const String& Text) {
  if (Text.size() < 2 || Text[0] != u'\'') return Text;
  size_t run = 0;
  while (run < Text.size() && Text[run] == u'\'') ++run;
  if (run < Text.size() && Text[run] == u'=') {
    String result = Text;
    result.erase(run - 1, 1);
    return result;
  }
  return Text;
}

// The inverse of ConvertCellText: an apostrophe is added just where the text would read as a
// formula or lose an apostrophe on conversion.
String EscapeCellText(const String& Text) {
  if (IsFormulaText(Text) || ConvertCellText(Text) != Text) return u"'" + Text;
  return Text;
}

namespace {

bool IsFormulaSeparator(AnsiChar c) {
  switch (c) {
    case '!': case '%': case '&': case '(': case ')': case '*':
    case '+': case ',': case '-': case '/': case ':': case '^':
      return true;
    default:
      return false;
  }
}

}  // namespace

String IncFormulaRow(const String& Formula, Integer Delta) { return IncFormulaRow(nullptr, Formula, Delta); }

String IncFormulaRow(const TCustomKelGrid* Grid, const String& Formula, Integer Delta) {
  if (!IsFormulaText(Formula)) return Formula;
  std::vector<String> tokens;
  String current;
  for (size_t i = 1; i < Formula.size(); ++i) {
    Char c = Formula[i];
    if (IsFormulaSeparator(WideCharToAnsiChar(c))) {
      tokens.push_back(current);
      current.clear();
      // The test used a narrowed character, but the original one is kept, so the tokens join up to
      // the same text.
      tokens.push_back(String(1, c));
    } else {
      current += c;
    }
  }
  tokens.push_back(current);

  String body;
  for (size_t t = 0; t < tokens.size(); ++t) {
    const String& token = tokens[t];
    // A function name such as LOG10 has the form of a cell reference; only the following "(" tells
    // them apart.
    bool isFunctionName = t + 1 < tokens.size() && tokens[t + 1] == u"(";
    if (!isFunctionName && IsCellReference(token)) {
      Integer col, row;
      ParseColRow(token, col, row);
      if (col != -1 && row != -1) {
        // The written row is 1-based, the shifted one 0-based: "A5" with Delta 2 gives 4 + 2 = 6,
        // written as "A7" without a grid, and Delta -5 gives -1 and so "#REF!". The sum is 64-bit
        // so that it cannot overflow.
        int64_t shifted = static_cast<int64_t>(row) - 1 + Delta;
        // A reference pushed off the top of the sheet must not vanish, which
        // would silently make a different formula of it.
        if (shifted < 0 || shifted >= std::numeric_limits<Integer>::max())
          body += u"#REF!";
        else
          body += Grid != nullptr ? Grid->GetCellLabel(static_cast<Integer>(shifted), col)
                                  : CellLabelText(static_cast<Integer>(shifted), col);
        continue;
      }
    }
    body += token;
  }
  return u"=" + body;
}

String ReplaceStr(const String& S, const String& OldPattern, const String& NewPattern) {
  if (OldPattern.empty()) return S;
  std::vector<size_t> hits;
  // Hits do not overlap: in "aaa" the pattern "aa" is found once, at 0. Inserted text is not
  // searched again.
  for (size_t at = S.find(OldPattern); at != String::npos; at = S.find(OldPattern, at + OldPattern.size()))
    hits.push_back(at);
  if (hits.empty()) return S;
  String result;
  result.reserve(S.size() - hits.size() * OldPattern.size() + hits.size() * NewPattern.size());
  size_t from = 0;
  for (size_t at : hits) {
    result.append(S, from, at - from);
    result += NewPattern;
    from = at + OldPattern.size();
  }
  result.append(S, from, String::npos);
  return result;
}

Integer WidePosEx(const String& SubStr, const String& S, Integer Offset) {
  // An Offset just past the end is accepted but finds nothing; one below 1 gives 0, whereas the
  // FindCharsPos functions raise it to 1.
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size() + 1) return 0;
  size_t at = S.find(SubStr, static_cast<size_t>(Offset - 1));
  return at == String::npos ? 0 : static_cast<Integer>(at + 1);
}

Integer WidePosExNoCase(const String& SubStr, const String& S, Integer Offset) {
  // The position is found in the upper-cased copy, so it fits S only as long as upper-casing keeps
  // the length.
  return WidePosEx(WideUpperCase(SubStr), WideUpperCase(S), Offset);
}

namespace {
bool IsOneOf(Char c, const AnsiString& Chars) {
  for (char a : Chars)
    if (c == static_cast<Char>(static_cast<unsigned char>(a))) return true;
  return false;
}
}  // namespace

Integer FindCharsPos(const String& S, const AnsiString& Chars, Integer Offset) {
  if (Offset < 1) Offset = 1;
  if (S.empty() || static_cast<size_t>(Offset) > S.size()) return 0;
  for (size_t i = static_cast<size_t>(Offset) - 1; i < S.size(); ++i)
    if (IsOneOf(S[i], Chars)) return static_cast<Integer>(i + 1);
  return 0;
}

Integer FindCharsPosBack(const String& S, const AnsiString& Chars, Integer Offset) {
  if (Offset < 1) Offset = 1;
  if (S.empty() || static_cast<size_t>(Offset) > S.size()) return 0;
  // Starts at Offset itself and walks down to 1: in "a,b,c" a comma sought from 3 is found at 2.
  for (size_t i = static_cast<size_t>(Offset); i >= 1; --i)
    if (IsOneOf(S[i - 1], Chars)) return static_cast<Integer>(i);
  return 0;
}

Integer CharPos(AnsiChar C, const AnsiString& S) {
  size_t at = S.find(C);
  return at == AnsiString::npos ? 0 : static_cast<Integer>(at + 1);
}

AnsiChar WideCharToAnsiChar(Char C) {
  if (C > 0xF8F5) return '*';
  // Keeps only the low byte, with no code page conversion: U+0141 becomes 'A'.
  return static_cast<AnsiChar>(C & 0xFF);
}

}  // namespace kelbox
