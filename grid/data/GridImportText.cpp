// What an import makes of a workbook's number formats and formulas. A
// formula is kept as the grid's own only where every part of it means the
// same in the grid's formula language; anything else (another sheet, a
// name, a comparison, a function the grid lacks or reads otherwise) leaves
// the cell with the result the file stored, so no value changes on the way.
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid/data/GridImportBook.h"
#include "grid/data/SheetFunctions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

char ImportUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool ImportIsDigit(char c) { return c >= '0' && c <= '9'; }
bool ImportIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string_view> Sections(std::string_view Code);

// The section of a format code for positive numbers.
std::string_view FirstSection(std::string_view Code) { return Sections(Code).front(); }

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

// Text without the blanks that pad it on either side.
std::string_view TrimBlanks(std::string_view Text) {
  while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == ' ') Text.remove_suffix(1);
  return Text;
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
    case 5: return "\"$\"#,##0_);\\(\"$\"#,##0\\)";
    case 6: return "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)";
    case 7: return "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)";
    case 8: return "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/??";
    // The short date a spreadsheet shows for 14 (the standard's "mm-dd-yy"
    // is shown by none of them).
    case 14: return "m/d/yyyy";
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
    case 41: return "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
    case 42: return "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)";
    case 43: return "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)";
    case 44: return "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return {};
  }
}

namespace {

// The sections of a format code, split at the semicolons outside quotes
// and brackets.
std::vector<std::string_view> Sections(std::string_view Code) {
  std::vector<std::string_view> out;
  bool quoted = false, bracket = false;
  size_t from = 0;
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
      out.push_back(Code.substr(from, i - from));
      from = i + 1;
    }
  }
  out.push_back(Code.substr(from));
  return out;
}

// A section read into the text before and after its number and the shape
// of the number; false for one with anything else in it.
struct TSection {
  std::string Prefix, Suffix;
  int MinInteger = 0, Decimals = 0, MinDecimals = 0;
  bool Thousands = false, Percent = false, Digits = false;
};

bool ReadSection(std::string_view S, TSection& Out) {
  bool point = false, after = false;  // after: past the number's placeholders
  const auto literal = [&](std::string_view Text) {
    if (Text.empty()) return;
    (Out.Digits ? Out.Suffix : Out.Prefix).append(Text);
    if (Out.Digits) after = true;
  };
  for (size_t i = 0; i < S.size(); ++i) {
    const char c = S[i];
    switch (c) {
      case '"': {
        const size_t end = S.find('"', i + 1);
        if (end == std::string_view::npos) return false;
        literal(S.substr(i + 1, end - i - 1));
        i = end;
        break;
      }
      case '\\':
        if (i + 1 >= S.size()) return false;
        // One character, of however many bytes.
        {
          size_t n = 1;
          while (i + 1 + n < S.size() && (static_cast<unsigned char>(S[i + 1 + n]) & 0xC0) == 0x80) ++n;
          literal(S.substr(i + 1, n));
          i += n;
        }
        break;
      case '_':
      case '*':
        // Spacing as wide as a character, and a fill: no text.
        if (i + 1 >= S.size()) return false;
        ++i;
        while (i + 1 < S.size() && (static_cast<unsigned char>(S[i + 1]) & 0xC0) == 0x80) ++i;
        break;
      case '[': {
        const size_t end = S.find(']', i);
        if (end == std::string_view::npos) return false;
        const std::string_view inner = S.substr(i + 1, end - i - 1);
        // [$€-407]: a currency symbol and its locale; colours and
        // conditions show nothing; elapsed times are no numbers.
        if (inner.starts_with('$'))
          literal(inner.substr(
              1, inner.find('-') == std::string_view::npos ? std::string_view::npos : inner.find('-') - 1));
        else if (!inner.empty() && (inner[0] == '<' || inner[0] == '>' || inner[0] == '=')) return false;
        else if (!inner.empty() &&
                 (ImportUpper(inner[0]) == 'H' || ImportUpper(inner[0]) == 'M' || ImportUpper(inner[0]) == 'S'))
          return false;
        i = end;
        break;
      }
      case '0':
      case '#':
      case '?':
        if (after) return false;  // digits on both sides of text
        Out.Digits = true;
        if (point) {
          if (++Out.Decimals > 30) return false;
          if (c == '0') ++Out.MinDecimals;
        } else if (c == '0') {
          ++Out.MinInteger;
        }
        break;
      case '.':
        if (!Out.Digits && !(i + 1 < S.size() && (S[i + 1] == '0' || S[i + 1] == '#'))) {
          literal(".");
          break;
        }
        if (point || after) return false;
        point = true;
        break;
      case ',':
        if (!Out.Digits || point || after) {
          if (Out.Digits && !after && !point) return false;
          literal(",");
          break;
        }
        // Grouping between placeholders; one after the last scales, which
        // this does not show.
        if (i + 1 >= S.size() || (S[i + 1] != '0' && S[i + 1] != '#' && S[i + 1] != '?')) return false;
        Out.Thousands = true;
        break;
      case '%':
        Out.Percent = true;
        literal("%");
        break;
      case '@':
      case 'E':
      case 'e':
      case '/': return false;
      default:
        // Letters that stand for dates and times, and General.
        if (std::string_view("yYmMdDhHsSgGbBaA").find(c) != std::string_view::npos) return false;
        literal(S.substr(i, 1));
    }
  }
  return Out.Digits;
}

// V (not negative) with Decimals places, a half rounded up as a sheet
// rounds it: from V's shortest decimal form, so that 1234.5 shows 1235
// and 2.675 (held as 2.67499999…) 2.68.
std::string FixedHalfUp(double V, int Decimals) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::fixed);
  if (res.ec != std::errc()) {
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, V);
    return buf;
  }
  const std::string shortest(buf, res.ptr);
  const size_t dot = shortest.find('.');
  std::string digits = shortest.substr(0, dot);
  const size_t whole = digits.size();
  std::string part = dot == std::string::npos ? std::string() : shortest.substr(dot + 1);
  bool up = false;
  if (static_cast<int>(part.size()) > Decimals) {
    up = part[static_cast<size_t>(Decimals)] >= '5';
    part.resize(static_cast<size_t>(Decimals));
  }
  part.append(static_cast<size_t>(Decimals) - part.size(), '0');
  digits += part;
  size_t extra = 0;
  if (up) {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) ++digits[i - 1];
    else {
      digits.insert(digits.begin(), '1');
      extra = 1;
    }
  }
  if (Decimals <= 0) return digits;
  return digits.substr(0, whole + extra) + "." + digits.substr(whole + extra);
}

// Digits of V (not negative) with Decimals places, at least MinInteger
// whole digits and MinDecimals places, grouped when Thousands.
std::string DigitsOf(double V, const TSection& S) {
  std::string text = FixedHalfUp(V, S.Decimals);
  const size_t dot = text.find('.');
  std::string whole = text.substr(0, dot), part = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  while (static_cast<int>(part.size()) > S.MinDecimals && !part.empty() && part.back() == '0') part.pop_back();
  if (whole == "0" && S.MinInteger == 0) whole.clear();
  while (static_cast<int>(whole.size()) < S.MinInteger) whole.insert(whole.begin(), '0');
  const std::string group = StringToUtf8(String(1, FormatSettings().ThousandSeparator));
  if (S.Thousands)
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), group);
  if (part.empty()) return whole;
  return whole + StringToUtf8(String(1, FormatSettings().DecimalSeparator)) + part;
}

}  // namespace

bool ShowWithText(std::string_view Code, double V, TShownNumber& Out) {
  if (!std::isfinite(V) || std::fabs(V) >= 1e300) return false;
  const std::vector<std::string_view> sections = Sections(Code);
  TSection positive;
  if (!ReadSection(sections[0], positive)) return false;
  // The section for V: negative numbers take the second when there is one
  // (without a minus of their own), zero the third.
  size_t at = 0;
  if (V < 0 && sections.size() > 1) at = 1;
  else if (V == 0 && sections.size() > 2) at = 2;
  TSection chosen;
  if (at == 0) chosen = positive;
  else if (!ReadSection(sections[at], chosen)) return false;
  // A per cent sign and a minus the grid's value types show themselves.
  const auto plain = [](const TSection& S, bool Negative) {
    return (S.Prefix.empty() || (Negative && S.Prefix == "-")) && (S.Suffix.empty() || S.Suffix == "%");
  };
  if (plain(positive, false) && plain(chosen, at == 1)) return false;
  const double shown = std::fabs(V) * (chosen.Percent ? 100 : 1);
  const std::string digits = DigitsOf(shown, chosen);
  // A negative number in the one section for all shows a minus first,
  // unless it rounds to nothing.
  const bool minus = V < 0 && at == 0 && digits.find_first_not_of("0.,") != std::string::npos;
  Out.Text = (minus ? "-" : "") + chosen.Prefix + digits + chosen.Suffix;
  Out.Prefix = positive.Prefix;
  Out.Digits = DigitsOf(std::fabs(V) * (positive.Percent ? 100 : 1), positive);
  Out.Suffixed = !positive.Suffix.empty();
  Out.Decimals = positive.Decimals;
  Out.Thousands = positive.Thousands;
  Out.FixedDecimals = positive.MinDecimals == positive.Decimals && !positive.Percent;
  return true;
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

  // A sheet's leading minus takes only the operand after it, before any
  // operator (-A1^2 squares -A1); the grid's is a subtraction from nothing
  // that binds loosest, and a sign after another operator (2*-A1) it does
  // not read at all. Such a sign is written with its operand in
  // parentheses ((-A1)^2, 2*(-A1)), which the export writes back without
  // them. Each entry: where the sign was written, the group it stands in,
  // whether it follows another operator, and whether it is a minus.
  struct TUnary {
    size_t At;
    size_t Depth;
    bool AfterOperator, Minus;
  };
  std::vector<TUnary> unaries;
  // Whether the operator at At (in Text) has no operand before it.
  const auto unaryAt = [&](size_t At, bool& AfterOperator) {
    size_t k = At;
    while (k > 0 && Text[k - 1] == ' ') --k;
    AfterOperator = k > 0 && std::string_view("+-*/^&").find(Text[k - 1]) != std::string_view::npos;
    return k == 0 || Text[k - 1] == '(' || Text[k - 1] == ',' || AfterOperator;
  };
  // An operand ends at i (in Text): the minuses before it that need them
  // take their parentheses, innermost first.
  const auto operandEnds = [&]() {
    size_t k = i;
    while (k < n && Text[k] == ' ') ++k;
    const bool power = k < n && Text[k] == '^';
    while (!unaries.empty() && unaries.back().Depth == isCall.size()) {
      const TUnary u = unaries.back();
      unaries.pop_back();
      if (!(power && u.Minus) && !u.AfterOperator) continue;
      out.insert(u.At, 1, '(');
      out += ')';
    }
  };

  // The argument of the innermost call that ends at the end of the text
  // written: a range there must be all of it, and only where the function
  // takes ranges.
  const auto endArgument = [&]() {
    TCall& call = calls.back();
    const std::string_view arg = std::string_view(out).substr(call.Starts.back());
    if (arg.find(':') == std::string_view::npos) return true;
    if (call.Use->Args != TArgs::Sum && call.Use->Args != TArgs::NumberRanges) return false;
    const std::string_view trimmed = TrimBlanks(arg);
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
      operandEnds();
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
      operandEnds();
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
      // A range's first end is no operand of its own.
      size_t k = i;
      while (k < n && Text[k] == ' ') ++k;
      if (k >= n || Text[k] != ':') operandEnds();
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
      // A sign in the group that had no operand.
      while (!unaries.empty() && unaries.back().Depth > isCall.size()) unaries.pop_back();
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
            if (TrimBlanks(std::string_view(out).substr(done.Starts[1])) != "0") return {};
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
          operandEnds();
          continue;
        }
      }
      out += c;
      ++i;
      operandEnds();
    } else if (c == ',') {
      if (calls.empty() || !isCall.back()) return {};
      if (!endArgument()) return {};
      out += c;
      ++i;
      calls.back().Starts.push_back(out.size());
    } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '&') {
      bool afterOperator = false;
      if ((c == '-' || c == '+') && unaryAt(i, afterOperator))
        unaries.push_back({out.size(), isCall.size(), afterOperator, c == '-'});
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
