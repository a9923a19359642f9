// What an import makes of a workbook's number formats and formulas. A
// formula is kept as the grid's own only where every part of it means the
// same in the grid's formula language; anything else (another sheet, a
// name, a comparison, a function the grid lacks or reads otherwise) leaves
// the cell with the result the file stored, so no value changes on the way.
#include <array>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "grid/data/GridImportBook.h"
#include "grid/data/SheetFunctions.h"

namespace kelbox::gridimport {

namespace {

char ImportUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool ImportIsDigit(char c) { return c >= '0' && c <= '9'; }
bool ImportIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The section of a format code for positive numbers.
std::string_view FirstSection(std::string_view Code) {
  bool quoted = false, bracket = false;
  for (size_t i = 0; i < Code.size(); ++i) {
    const char c = Code[i];
    if (quoted) {
      quoted = c != '"';
    } else if (bracket) {
      bracket = c != ']';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      bracket = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      return Code.substr(0, i);
    }
  }
  return Code;
}

// Reads a cell reference ($A$1, B7) at the whole of Word; false when Word
// is not one.
bool ReadCellRef(const std::string& Word, bool& ColFixed, int64_t& Col, bool& RowFixed, int64_t& Row) {
  size_t i = 0;
  ColFixed = i < Word.size() && Word[i] == '$';
  if (ColFixed) ++i;
  const size_t letters = i;
  Col = 0;
  while (i < Word.size() && ImportIsLetter(Word[i]) && i - letters < 3)
    Col = Col * 26 + (ImportUpper(Word[i++]) - 'A' + 1);
  if (i == letters) return false;
  RowFixed = i < Word.size() && Word[i] == '$';
  if (RowFixed) ++i;
  const size_t digits = i;
  Row = 0;
  while (i < Word.size() && ImportIsDigit(Word[i]) && i - digits < 8) Row = Row * 10 + (Word[i++] - '0');
  if (i == digits || i != Word.size() || Row < 1) return false;
  --Col;
  --Row;
  return true;
}

std::string ColumnLetters(int64_t Col) {
  std::string s;
  for (++Col; Col > 0; Col = (Col - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (Col - 1) % 26));
  return s;
}

}  // namespace

TNumberLook ClassifyNumberFormat(std::string_view Code) {
  TNumberLook look;
  if (Code.size() == TruthFormat.size() &&
      std::equal(Code.begin(), Code.end(), TruthFormat.begin(), [](char A, char B) { return ImportUpper(A) == B; })) {
    look.Kind = nkTruth;
    return look;
  }
  const std::string_view s = FirstSection(Code);
  bool date = false, time = false, digits = false, point = false, percent = false, text = false, other = false;
  bool quoted = false, elapsed = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quoted) {
      quoted = c != '"';
      continue;
    }
    switch (ImportUpper(c)) {
      case '"': quoted = true; break;
      case '\\':
      case '_':
      case '*': ++i; break;
      case '[': {
        // [Red], [$€-407] and the like say nothing of the number; [h], [m]
        // and [s] are elapsed times.
        const size_t end = s.find(']', i);
        const std::string_view inner = s.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
        if (!inner.empty() &&
            (ImportUpper(inner[0]) == 'H' || ImportUpper(inner[0]) == 'M' || ImportUpper(inner[0]) == 'S'))
          time = elapsed = true;
        i = end == std::string_view::npos ? s.size() : end;
        break;
      }
      case '0':
      case '#':
      case '?':
        digits = true;
        if (point) ++look.Decimals;
        break;
      case '.': point = digits || (i + 1 < s.size() && (s[i + 1] == '0' || s[i + 1] == '#')); break;
      case ',':
        if (digits && !point) look.Thousands = true;
        break;
      case '%': percent = true; break;
      case '@': text = true; break;
      case 'Y':
      case 'D': date = true; break;
      case 'H':
      case 'S': time = true; break;
      case 'M': (time ? time : date) = true; break;  // minutes after hours, else months
      case 'E':
      case '/': other = true; break;  // scientific, fractions
      case 'G':
        // "General" as a word
        if (s.substr(i).size() >= 7 && (ImportUpper(s[i + 1]) == 'E')) i += 6;
        break;
      default: break;
    }
  }
  if (text) look.Kind = nkText;
  else if (date && time) look.Kind = nkDateTime;
  else if (date) look.Kind = nkDate;
  else if (time) look.Kind = nkTime;
  else if (other || !digits) look.Kind = nkGeneral;
  else if (percent) look.Kind = nkPercent;
  else look.Kind = nkFixed;
  if (look.Kind != nkFixed && look.Kind != nkPercent)
    look = TNumberLook{look.Kind, 0, false, look.Kind == nkTime && elapsed};
  return look;
}

std::string_view BuiltinNumberFormat(uint32_t Id) {
  switch (Id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/??";
    case 14: return "mm-dd-yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return {};
  }
}

std::string TranslateFormula(std::string_view Text, int32_t RelRows, int32_t RelCols, int32_t FirstRow,
                             int32_t FirstCol, int32_t Rows, int32_t Cols, std::vector<TImportMerge>* NumberRanges) {
  using sheetfunctions::TArgs;
  using sheetfunctions::TForm;
  std::string out = "=";
  // A call being read: its entry, where each of its arguments starts in
  // the text written, and whether it has any.
  struct TCall {
    const sheetfunctions::TFunction* Use;
    std::vector<size_t> Starts;
    bool Empty;
  };
  std::vector<TCall> calls;
  std::vector<bool> isCall;  // parentheses that are not calls count too
  std::vector<TImportMerge> ranges;
  bool lastWasNumber = false;
  size_t i = 0;
  const size_t n = Text.size();
  if (n > 8192) return {};  // a formula that long is nothing the grid's own would be

  // The argument of the innermost call that ends at the end of the text
  // written: a range there must be all of it, and only where the function
  // takes ranges.
  const auto endArgument = [&]() {
    TCall& call = calls.back();
    const std::string_view arg = std::string_view(out).substr(call.Starts.back());
    if (arg.find(':') == std::string_view::npos) return true;
    if (call.Use->Args != TArgs::Sum && call.Use->Args != TArgs::NumberRanges) return false;
    std::string_view trimmed = arg;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    const size_t colon = trimmed.find(':');
    bool f1 = false, f2 = false, f3 = false, f4 = false;
    int64_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ReadCellRef(std::string(trimmed.substr(0, colon)), f1, c1, f2, r1) ||
        !ReadCellRef(std::string(trimmed.substr(colon + 1)), f3, c2, f4, r2))
      return false;
    if (call.Use->Args == TArgs::NumberRanges)
      ranges.push_back({static_cast<int32_t>(std::min(r1, r2)), static_cast<int32_t>(std::min(c1, c2)),
                        static_cast<int32_t>(std::max(r1, r2)), static_cast<int32_t>(std::max(c1, c2))});
    return true;
  };

  while (i < n) {
    const char c = Text[i];
    const bool wasNumber = lastWasNumber;
    lastWasNumber = false;
    if (!calls.empty() && isCall.back() && c != ' ' && c != ')') calls.back().Empty = false;
    if (c == ' ') {
      out += c;
      ++i;
    } else if (c == '"') {
      // A text; a doubled quote inside it the grid does not read.
      const size_t end = Text.find('"', i + 1);
      if (end == std::string_view::npos || (end + 1 < n && Text[end + 1] == '"')) return {};
      out.append(Text.substr(i, end - i + 1));
      i = end + 1;
    } else if (ImportIsDigit(c) || (c == '.' && i + 1 < n && ImportIsDigit(Text[i + 1]))) {
      while (i < n && (ImportIsDigit(Text[i]) || Text[i] == '.')) out += Text[i++];
      if (i < n && (Text[i] == 'E' || Text[i] == 'e')) {
        out += 'E';
        ++i;
        if (i < n && (Text[i] == '+' || Text[i] == '-')) {
          if (Text[i] == '-') out += '-';
          ++i;
        }
        if (i >= n || !ImportIsDigit(Text[i])) return {};
        while (i < n && ImportIsDigit(Text[i])) out += Text[i++];
      }
      // 1A is no number
      if (i < n && (ImportIsLetter(Text[i]) || Text[i] == '$' || Text[i] == '_')) return {};
      lastWasNumber = true;
    } else if (ImportIsLetter(c) || c == '$' || c == '_') {
      std::string word;
      while (i < n &&
             (ImportIsLetter(Text[i]) || ImportIsDigit(Text[i]) || Text[i] == '$' || Text[i] == '_' || Text[i] == '.'))
        word += ImportUpper(Text[i++]);
      if (i < n && Text[i] == '(') {
        const sheetfunctions::TFunction* use = sheetfunctions::FunctionOfSheet(word);
        if (!use) return {};
        out += use->Name;
        out += '(';
        ++i;
        calls.push_back({use, {out.size()}, true});
        isCall.push_back(true);
        continue;
      }
      bool colFixed = false, rowFixed = false;
      int64_t col = 0, row = 0;
      if (!ReadCellRef(word, colFixed, col, rowFixed, row)) return {};  // a name, a sheet, a column
      if (!colFixed) col += RelCols;
      if (!rowFixed) row += RelRows;
      col -= FirstCol;
      row -= FirstRow;
      if (col < 0 || row < 0 || col >= Cols || row >= Rows) return {};
      out += (colFixed ? "$" : "") + ColumnLetters(col) + (rowFixed ? "$" : "") + std::to_string(row + 1);
    } else if (c == ':') {
      // A range is an argument of a call, never a value of its own.
      if (isCall.empty() || !isCall.back()) return {};
      out += c;
      ++i;
    } else if (c == '(') {
      isCall.push_back(false);
      out += c;
      ++i;
    } else if (c == ')') {
      if (isCall.empty()) return {};
      const bool call = isCall.back();
      isCall.pop_back();
      if (call) {
        if (!calls.back().Empty && !endArgument()) return {};
        TCall done = std::move(calls.back());
        calls.pop_back();
        const int args = done.Empty ? 0 : static_cast<int>(done.Starts.size());
        switch (done.Use->Form) {
          case TForm::Round0: {
            // ROUND(x, 0) is the grid's ROUND(x); the comma before the 0
            // ends the first argument.
            if (args != 2) return {};
            std::string_view digits = std::string_view(out).substr(done.Starts[1]);
            while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
            while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
            if (digits != "0") return {};
            out.resize(done.Starts[1] - 1);
            break;
          }
          case TForm::Swapped: {
            if (args != 2) return {};
            const std::string first = out.substr(done.Starts[0], done.Starts[1] - 1 - done.Starts[0]);
            const std::string second = out.substr(done.Starts[1]);
            out.resize(done.Starts[0]);
            out += second + "," + first;
            break;
          }
          default:
            if (args < done.Use->Min || args > done.Use->Max) return {};
        }
        // A function of no arguments is a name in the grid: PI, not PI().
        if (done.Use->Max == 0) {
          out.pop_back();
          ++i;
          continue;
        }
      }
      out += c;
      ++i;
    } else if (c == ',') {
      if (calls.empty() || !isCall.back()) return {};
      if (!endArgument()) return {};
      out += c;
      ++i;
      calls.back().Starts.push_back(out.size());
    } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '&') {
      out += c;
      ++i;
    } else if (c == '%' && wasNumber) {
      out += c;
      ++i;
    } else {
      // Comparisons, sheet and external references, arrays, error values,
      // unions and anything else the grid reads otherwise or not at all.
      return {};
    }
  }
  if (!isCall.empty()) return {};
  if (NumberRanges) *NumberRanges = std::move(ranges);
  return out;
}

}  // namespace kelbox::gridimport
