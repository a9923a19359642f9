// The formula of a cell rewritten for a spreadsheet. The text is cut into a
// tree the way the grid's compiler cuts it (at the loosest operator outside
// parentheses, the last one of the loosest kind), so the tree is the one
// the grid computes; each part is then written in the spreadsheet's syntax
// with the parentheses its own precedence needs. Every part is typed as the
// grid types it (a text formula joins with "+", and there an empty cell is
// an empty text), every function and operator must have a spreadsheet
// counterpart that gives the same result for the values the cells hold
// now, and every cell named must hold on the sheet what the grid reads.
#include "grid/data/GridExportFormula.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engines/kelexp/ExpSupport.h"
#include "engines/kelexp/ExpTree.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "grid/data/FormulaCode.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::xlsxexport {

namespace {

// The longest formula and text literal a spreadsheet takes.
constexpr size_t MaxFormulaChars = 8192;
constexpr size_t MaxLiteralChars = 255;
// The last row and column of a sheet (0-based).
constexpr int64_t LastSheetRow = 1048575, LastSheetCol = 16383;

// How tightly a written part binds in the spreadsheet's syntax: "&" joins
// loosest, then "+" and "-", "*" and "/", "^", and a leading minus binds
// tighter than "^" (-2^2 is 4 there).
enum TLevel : int { lvJoin = 1, lvAdd = 2, lvMul = 3, lvPow = 4, lvNeg = 5, lvAtom = 6 };

// What a part gives in the grid. An empty cell is a number (0), or an
// empty text once the formula reads a text typed into a cell; either is 0
// where numbers are computed.
enum class TType : uint8_t { Num, Text, Empty };

bool Integral(double V) { return std::isfinite(V) && std::trunc(V) == V; }

bool Ascii(const AnsiString& S) {
  return std::all_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// The texts a formula passes around are the code-page form of the cell's:
// only a text that survives it is the same on the sheet.
bool SurvivesCodePage(const String& S) { return AnsiToString(StringToAnsi(S)) == S; }

// A number joined to a text: the grid writes it with up to fifteen
// significant digits; the spreadsheet writes the same digits as long as
// there is no exponent.
bool PlainNumberText(const Variant& V) {
  const AnsiString text = kelexp::NarrowText(V);
  size_t digits = 0, i = !text.empty() && text[0] == '-' ? 1 : 0;
  bool point = false;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  return digits <= 15 && text.back() != '.';
}

std::string NumberText(double V) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, V).ptr;
  std::string s(buffer, end);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// ---- the functions

using TValues = std::vector<Variant>;
double Arg(const TValues& A, size_t I) { return kelexp::Num(A[I]); }
AnsiString TextArg(const TValues& A, size_t I) { return kelexp::NarrowText(A[I]); }

// Where each function gives the spreadsheet's result (the grid gives 0, 1
// or another fallback outside it, the spreadsheet an error); Result is the
// call's own value in the grid.
using TDomain = bool (*)(const TValues& A, const Variant& Result);

bool Powers(double Base, double Exponent) {
  return Base > 0 || (Base < 0 && Integral(Exponent)) || (Base == 0 && Exponent > 0);
}
bool PowerDomain(const TValues& A, const Variant&) { return Powers(Arg(A, 0), Arg(A, 1)); }
bool Int32Domain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) < 2147483647.0; }
bool BillionDomain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) <= 1e9; }
bool NotNegativeDomain(const TValues& A, const Variant&) { return Arg(A, 0) >= 0; }
bool PositiveDomain(const TValues& A, const Variant&) { return Arg(A, 0) > 0; }
bool CombinDomain(const TValues& A, const Variant&) {
  return Arg(A, 0) >= 0 && Arg(A, 1) >= 0 && std::trunc(Arg(A, 0)) >= std::trunc(Arg(A, 1));
}
bool AllCountingDomain(const TValues& A, const Variant&) {
  return std::all_of(A.begin(), A.end(), [](const Variant& V) {
    const double d = kelexp::Num(V);
    return d >= 1 && d < 9007199254740992.0;
  });
}
bool LogDomain(const TValues& A, const Variant&) {
  return Arg(A, 0) > 0 && (A.size() < 2 || (Arg(A, 1) > 0 && Arg(A, 1) != 1));
}
bool ModDomain(const TValues& A, const Variant&) {
  const double x = Arg(A, 0), y = Arg(A, 1);
  if (!Integral(x) || !Integral(y) || y == 0 || std::fabs(x) >= 9007199254740992.0 ||
      std::fabs(y) >= 9007199254740992.0)
    return false;
  // The grid keeps the dividend's sign, the spreadsheet the divisor's.
  return std::fmod(x, y) == 0 || (x > 0) == (y > 0);
}
bool TrigDomain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) < 134217728.0; }
bool Atan2Domain(const TValues& A, const Variant&) { return Arg(A, 0) != 0 || Arg(A, 1) != 0; }
bool OpenUnitDomain(const TValues& A, const Variant&) { return Arg(A, 0) > -1 && Arg(A, 0) < 1; }
bool UnitDomain(const TValues& A, const Variant&) { return Arg(A, 0) >= -1 && Arg(A, 0) <= 1; }
bool ExpDomain(const TValues& A, const Variant&) { return Arg(A, 0) <= 709; }
bool HyperDomain(const TValues& A, const Variant&) { return std::fabs(Arg(A, 0)) <= 709; }
bool AcoshDomain(const TValues& A, const Variant&) { return Arg(A, 0) >= 1; }
// The grid counts the bytes of the code-page form, the spreadsheet the
// characters: the same for plain ASCII.
bool AsciiDomain(const TValues& A, const Variant&) { return Ascii(TextArg(A, 0)); }
bool FindDomain(const TValues& A, const Variant& Result) {
  if (A.size() > 2 && !(Integral(Arg(A, 2)) && Arg(A, 2) >= 1)) return false;
  return kelexp::Num(Result) > 0 && Ascii(TextArg(A, 0)) && Ascii(TextArg(A, 1));
}
bool SearchDomain(const TValues& A, const Variant& Result) {
  // Wildcards and the pattern characters some spreadsheets read in it.
  return FindDomain(A, Result) && TextArg(A, 0).find_first_of("*?~.[]()^$+{}|\\") == AnsiString::npos;
}
bool LeftRightDomain(const TValues& A, const Variant&) {
  return Integral(Arg(A, 1)) && Arg(A, 1) >= 0 && Ascii(TextArg(A, 0));
}
bool MidDomain(const TValues& A, const Variant&) {
  return Integral(Arg(A, 1)) && Arg(A, 1) >= 1 && Integral(Arg(A, 2)) && Arg(A, 2) >= 0 && Ascii(TextArg(A, 0));
}
// The grid takes every control character off the ends; the spreadsheet
// takes spaces off and also closes up runs of spaces inside.
bool TrimDomain(const TValues& A, const Variant&) {
  const AnsiString s = TextArg(A, 0);
  if (std::any_of(s.begin(), s.end(), [](char C) { return static_cast<unsigned char>(C) < 0x20; })) return false;
  return Trim(s).find("  ") == AnsiString::npos;
}
// A plain decimal, which the grid and the spreadsheet read alike.
bool ValueDomain(const TValues& A, const Variant&) {
  const AnsiString s = TextArg(A, 0);
  size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0, digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if (s[i] == '.' && !point) point = true;
    else return false;
  }
  return digits > 0;
}

// What a function's arguments may be: numbers; numbers, and ranges whose
// empty and text cells count 0 (as the spreadsheet leaves them out of a
// sum); numbers and ranges of numbers only (an empty cell counts in the
// grid's average and maximum, not in the spreadsheet's); texts or numbers.
enum class TArgs : uint8_t { Numbers, Sum, NumberRanges, Texts };

// How the call is written: as the spreadsheet's function with the same
// arguments; or one of the forms that give the grid's result.
enum class TForm : uint8_t {
  Call,
  Ceiling,  // the grid's CEILING(x) is the whole number at or above x: -INT(-x)
  Swapped,  // the grid's ATAN2(y, x) is the spreadsheet's ATAN2(x, y)
  Round0,   // the grid rounds to a whole number: ROUND(x, 0)
  Square,   // SQR(x) is x^2
};

struct TFunction {
  const char* Name;   // the grid's
  const char* Sheet;  // the spreadsheet's
  int Min, Max;       // the arguments the spreadsheet form takes
  TType Result;
  TArgs Args;
  TForm Form;
  TDomain Domain;
  bool NeedsResult;  // the domain reads the call's own value
};

// Every grid function that keeps its formula in a workbook; the README
// lists the same.
constexpr TFunction kFunctions[] = {
    {"ABS", "ABS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"ACOS", "ACOS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, UnitDomain, false},
    {"ACOSH", "ACOSH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, AcoshDomain, false},
    {"ASIN", "ASIN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, UnitDomain, false},
    {"ASINH", "ASINH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"ATAN", "ATAN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"ATAN2", "ATAN2", 2, 2, TType::Num, TArgs::Numbers, TForm::Swapped, Atan2Domain, false},
    {"ATANH", "ATANH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, OpenUnitDomain, false},
    {"AVG", "AVERAGE", 1, 255, TType::Num, TArgs::NumberRanges, TForm::Call, nullptr, false},
    {"CEILING", "INT", 1, 1, TType::Num, TArgs::Numbers, TForm::Ceiling, Int32Domain, false},
    {"COMBIN", "COMBIN", 2, 2, TType::Num, TArgs::Numbers, TForm::Call, CombinDomain, false},
    {"CONCATENATE", "CONCATENATE", 1, 255, TType::Text, TArgs::Texts, TForm::Call, nullptr, false},
    {"COPY", "MID", 3, 3, TType::Text, TArgs::Texts, TForm::Call, MidDomain, false},
    {"COS", "COS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, TrigDomain, false},
    {"COSH", "COSH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, HyperDomain, false},
    {"DEGREES", "DEGREES", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"EXP", "EXP", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, ExpDomain, false},
    {"FACT", "FACT", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, NotNegativeDomain, false},
    {"FACTDOUBLE", "FACTDOUBLE", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, NotNegativeDomain, false},
    {"FIND", "FIND", 2, 3, TType::Num, TArgs::Texts, TForm::Call, FindDomain, true},
    {"FLOOR", "INT", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, Int32Domain, false},
    {"GCD", "GCD", 1, 255, TType::Num, TArgs::Numbers, TForm::Call, AllCountingDomain, false},
    {"INT", "TRUNC", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"LCM", "LCM", 1, 255, TType::Num, TArgs::Numbers, TForm::Call, AllCountingDomain, false},
    {"LEFT", "LEFT", 2, 2, TType::Text, TArgs::Texts, TForm::Call, LeftRightDomain, false},
    {"LEN", "LEN", 1, 1, TType::Num, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"LENGTH", "LEN", 1, 1, TType::Num, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"LN", "LN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, PositiveDomain, false},
    {"LOG", "LOG", 1, 2, TType::Num, TArgs::Numbers, TForm::Call, LogDomain, false},
    {"LOG10", "LOG10", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, PositiveDomain, false},
    {"LOWER", "LOWER", 1, 1, TType::Text, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"MAX", "MAX", 1, 255, TType::Num, TArgs::NumberRanges, TForm::Call, nullptr, false},
    {"MID", "MID", 3, 3, TType::Text, TArgs::Texts, TForm::Call, MidDomain, false},
    {"MIN", "MIN", 1, 255, TType::Num, TArgs::NumberRanges, TForm::Call, nullptr, false},
    {"MOD", "MOD", 2, 2, TType::Num, TArgs::Numbers, TForm::Call, ModDomain, false},
    {"PI", "PI", 0, 0, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"POS", "FIND", 2, 3, TType::Num, TArgs::Texts, TForm::Call, FindDomain, true},
    {"POWER", "POWER", 2, 2, TType::Num, TArgs::Numbers, TForm::Call, PowerDomain, false},
    {"RADIANS", "RADIANS", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"RIGHT", "RIGHT", 2, 2, TType::Text, TArgs::Texts, TForm::Call, LeftRightDomain, false},
    {"ROUND", "ROUND", 1, 1, TType::Num, TArgs::Numbers, TForm::Round0, BillionDomain, false},
    {"SEARCH", "SEARCH", 2, 3, TType::Num, TArgs::Texts, TForm::Call, SearchDomain, true},
    {"SIN", "SIN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, TrigDomain, false},
    {"SINH", "SINH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, HyperDomain, false},
    {"SQR", "", 1, 1, TType::Num, TArgs::Numbers, TForm::Square, nullptr, false},
    {"SQRT", "SQRT", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, NotNegativeDomain, false},
    {"STRTOFLOAT", "VALUE", 1, 1, TType::Num, TArgs::Texts, TForm::Call, ValueDomain, false},
    {"SUM", "SUM", 1, 255, TType::Num, TArgs::Sum, TForm::Call, nullptr, false},
    {"TAN", "TAN", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, TrigDomain, false},
    {"TANH", "TANH", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, nullptr, false},
    {"TRIM", "TRIM", 1, 1, TType::Text, TArgs::Texts, TForm::Call, TrimDomain, false},
    {"TRUNC", "TRUNC", 1, 1, TType::Num, TArgs::Numbers, TForm::Call, BillionDomain, false},
    {"UPPER", "UPPER", 1, 1, TType::Text, TArgs::Texts, TForm::Call, AsciiDomain, false},
    {"VALUE", "VALUE", 1, 1, TType::Num, TArgs::Texts, TForm::Call, ValueDomain, false},
};

const TFunction* FindFunction(const String& Name) {
  const AnsiString upper = UpperCase(StringToAnsi(Name));
  for (const TFunction& f : kFunctions)
    if (upper == f.Name) return &f;
  return nullptr;
}

// ---- the tree

// A token of the formula after ranges are joined and "%" is spelled out;
// a range keeps the "$" marks of both its ends.
struct TTok {
  TFormulaTok T;
  bool AbsCol2 = false, AbsRow2 = false;
};

// A part of the formula written for the spreadsheet.
struct TPart {
  std::string Text;
  int Level = lvAtom;
  TType Type = TType::Num;
  size_t Lo = 0, Hi = 0;  // its tokens
  bool Known = false;     // Value holds its value (a literal or a cell)
  Variant Value;
  bool Nothing = false;  // an empty operand: the 0 before a leading minus
  bool Range = false;
  bool RangeEmpty = false, RangeText = false;  // a range holds empty cells, texts
};

class TTranslator {
 public:
  TTranslator(TCustomKelGrid& Grid, String Source, const TFormulaSheet& Sheet)
      : G(Grid), Src(std::move(Source)), S(Sheet) {}

  bool Run(Boolean TextResult, std::string& Out) {
    // Far past the spreadsheet's length it cannot come out short enough.
    if (Src.size() > 4 * MaxFormulaChars) return false;
    std::vector<TFormulaTok> lexed;
    String error;
    if (!LexFormula(Src, lexed, error) || !Prepare(lexed) || !Classify()) return false;
    Partner.assign(T.size(), T.size());
    std::vector<size_t> open;
    for (size_t i = 0; i < T.size(); ++i) {
      if (T[i].T.Kind == fxLParen) {
        open.push_back(i);
      } else if (T[i].T.Kind == fxRParen) {
        if (open.empty()) return false;
        Partner[open.back()] = i;
        open.pop_back();
      }
    }
    if (!open.empty()) return false;
    // Empty parentheses make the whole formula 0 in the grid.
    for (size_t i = 0; i + 1 < T.size(); ++i)
      if (T[i].T.Kind == fxLParen && T[i + 1].T.Kind == fxRParen) return false;
    TPart root;
    if (!Node(0, T.size(), 0, root)) return false;
    const TType type = Resolve(root.Type, false);
    if ((type == TType::Text) != static_cast<bool>(TextResult) || root.Range || root.Text.size() > MaxFormulaChars)
      return false;
    Out = std::move(root.Text);
    return true;
  }

 private:
  // Ranges ("ref : ref ..." between "(" or "," and ")" or ",") become one
  // token, and "%" after a number, a reference or ")" divides by 100, as
  // the grid's compiler has them; anything it refuses is refused here.
  bool Prepare(const std::vector<TFormulaTok>& In) {
    for (size_t i = 0; i < In.size(); ++i) {
      const TFormulaTok& t = In[i];
      if (t.Kind == fxOperator && t.Op == '%') {
        const bool after =
            !T.empty() && (T.back().T.Kind == fxNumber || T.back().T.Kind == fxRef || T.back().T.Kind == fxRParen);
        if (!after) return false;
        TTok div{t};
        div.T.Op = '/';
        T.push_back(div);
        TTok hundred{t};
        hundred.T.Kind = fxNumber;
        hundred.T.Number = 100;
        T.push_back(hundred);
        continue;
      }
      if (t.Kind == fxColon) return false;
      if (t.Kind == fxRef && i + 2 < In.size() && In[i + 1].Kind == fxColon) {
        TTok range{t};
        range.T.Kind = fxRange;
        size_t j = i, ends = 1;
        while (j + 2 < In.size() && In[j + 1].Kind == fxColon && In[j + 2].Kind == fxRef) {
          j += 2;
          ++ends;
          range.T.Row1 = std::min(range.T.Row1, In[j].Row1);
          range.T.Row2 = std::max(range.T.Row2, In[j].Row1);
          range.T.Col1 = std::min(range.T.Col1, In[j].Col1);
          range.T.Col2 = std::max(range.T.Col2, In[j].Col1);
        }
        const TFormulaTok& last = In[j];
        range.T.Len = last.Pos + last.Len - t.Pos;
        // The "$" marks stay with the ends they were written at when the
        // range was written from its top left to its bottom right.
        if (ends == 2 && t.Row1 <= last.Row1 && t.Col1 <= last.Col1) {
          range.AbsCol2 = last.AbsCol;
          range.AbsRow2 = last.AbsRow;
        } else {
          range.T.AbsCol = range.T.AbsRow = false;
        }
        const bool openOk = !T.empty() && (T.back().T.Kind == fxLParen || T.back().T.Kind == fxComma);
        const bool closeOk = j + 1 < In.size() && (In[j + 1].Kind == fxRParen || In[j + 1].Kind == fxComma);
        if (!openOk || !closeOk) return false;
        T.push_back(range);
        i = j;
        continue;
      }
      T.push_back(TTok{t});
    }
    return true;
  }

  // Reads every cell the formula names once: a text typed into one of them
  // makes the grid give the empty ones as empty texts.
  bool Classify() {
    const auto read = [this](Integer Row, Integer Col) {
      const TFormulaCell c = Cell(Row, Col);
      if (c.Kind == TFormulaCell::Text && !c.Computed) EmptyText = true;
      return c.Kind != TFormulaCell::Unusable;
    };
    for (const TTok& tok : T) {
      const TFormulaTok& t = tok.T;
      if (t.Kind == fxRef && !read(t.Row1, t.Col1)) return false;
      if (t.Kind == fxRange)
        for (Integer r = t.Row1; r <= std::min(t.Row2, G.GetRows() - 1); ++r)
          for (Integer c = t.Col1; c <= std::min(t.Col2, G.GetCols() - 1); ++c)
            if (!read(r, c)) return false;
    }
    return true;
  }

  // A cell past the grid's last line is empty there and on the sheet.
  TFormulaCell Cell(Integer Row, Integer Col) const {
    if (Row < 0 || Col < 0) return TFormulaCell{};
    if (Row >= G.GetRows() || Col >= G.GetCols()) return TFormulaCell{TFormulaCell::Empty};
    TFormulaCell c = S.Cell(Row, Col);
    // A text the formula would read changed, or as a blank, is not what
    // the sheet holds.
    if (c.Kind == TFormulaCell::Text) {
      const String t = Trim(c.Str);
      if (t.empty() || t == u"-" || !SurvivesCodePage(c.Str)) c.Kind = TFormulaCell::Unusable;
    }
    return c;
  }

  // An empty cell where texts join or a text is read is the empty text or
  // the number 0 of the grid; where numbers are computed it is 0.
  TType Resolve(TType Type, bool Joining) const {
    if (Type != TType::Empty) return Type;
    return EmptyText && Joining ? TType::Text : TType::Num;
  }
  // The grid would write an empty cell's 0 into a text, which the
  // spreadsheet writes as nothing.
  bool ZeroAsText(const TPart& P) const { return P.Type == TType::Empty && !EmptyText; }

  size_t Closing(size_t Open, size_t Hi) const { return Partner[Open] < Hi ? Partner[Open] : Hi; }

  static int Rank(char Op) {
    switch (Op) {
      case '+':
      case '&': return 1;
      case '-': return 2;
      case '*': return 3;
      case '/': return 4;
      case '^': return 5;
      default: return 6;
    }
  }

  bool Node(size_t Lo, size_t Hi, int32_t Depth, TPart& Out) {
    if (Depth > MaxExpressionDepth) return false;
    while (Hi - Lo >= 2 && T[Lo].T.Kind == fxLParen && T[Hi - 1].T.Kind == fxRParen && Closing(Lo, Hi) == Hi - 1) {
      ++Lo;
      --Hi;
    }
    Out.Lo = Lo;
    Out.Hi = Hi;
    if (Hi == Lo) {
      Out.Text = "0";
      Out.Nothing = Out.Known = true;
      Out.Value = Variant(0);
      return true;
    }
    if (Hi - Lo == 1) return Leaf(Lo, Out);
    size_t best = Hi;
    int bestRank = 0, depth = 0;
    for (size_t i = Lo; i < Hi; ++i) {
      const TFormulaTok& t = T[i].T;
      if (t.Kind == fxLParen) {
        ++depth;
      } else if (t.Kind == fxRParen) {
        if (--depth < 0) return false;
      } else if (t.Kind == fxOperator && depth == 0 && (best == Hi || Rank(t.Op) <= bestRank)) {
        best = i;
        bestRank = Rank(t.Op);
      }
    }
    if (best != Hi) {
      const char op = T[best].T.Op;
      const bool hasRight = best + 1 < Hi;
      if ((op == '!') == hasRight) return false;
      TPart left, right;
      if (!Node(Lo, best, Depth + 1, left)) return false;
      if (hasRight && !Node(best + 1, Hi, Depth + 1, right)) return false;
      return Operator(op, left, right, Out);
    }
    if (Hi - Lo >= 4 && T[Lo].T.Kind == fxName && T[Lo + 1].T.Kind == fxLParen && Closing(Lo + 1, Hi) == Hi - 1)
      return Call(Lo, Hi, Depth, Out);
    return false;
  }

  std::string RefText(Integer Row, Integer Col, bool AbsRow, bool AbsCol, bool& Ok) const {
    const int64_t r = SheetRow(Row), c = SheetCol(Col);
    if (r < 0 || c < 0) {
      Ok = false;
      return {};
    }
    std::string s;
    if (AbsCol) s += '$';
    s += StringToUtf8(ColToColText(static_cast<Integer>(c)));
    if (AbsRow) s += '$';
    s += std::to_string(r + 1);
    return s;
  }

  // A line past the grid's last one lies as far past the sheet's last one.
  int64_t SheetRow(Integer Row) const { return MapLine(*S.RowMap, Row, LastSheetRow); }
  int64_t SheetCol(Integer Col) const { return MapLine(*S.ColMap, Col, LastSheetCol); }
  static int64_t MapLine(const std::vector<int64_t>& Map, Integer Line, int64_t Last) {
    if (Line < 0) return -1;
    if (static_cast<size_t>(Line) < Map.size()) return Map[static_cast<size_t>(Line)];
    if (Map.empty() || Map.back() < 0) return -1;
    const int64_t at = Map.back() + (Line - static_cast<int64_t>(Map.size()) + 1);
    return at <= Last ? at : -1;
  }

  bool Leaf(size_t At, TPart& Out) {
    const TFormulaTok& t = T[At].T;
    switch (t.Kind) {
      case fxNumber:
        Out.Text = NumberText(t.Number);
        Out.Known = true;
        Out.Value = Variant(t.Number);
        return true;
      case fxString: {
        if (t.Text.size() > MaxLiteralChars || !SurvivesCodePage(t.Text)) return false;
        Out.Text = '"';
        for (const char c : StringToUtf8(t.Text)) {
          if (c == '"') Out.Text += '"';
          Out.Text += c;
        }
        Out.Text += '"';
        Out.Type = TType::Text;
        Out.Known = true;
        Out.Value = Variant(t.Text);
        return true;
      }
      case fxRef: {
        const TFormulaCell c = Cell(t.Row1, t.Col1);
        bool ok = true;
        Out.Text = RefText(t.Row1, t.Col1, t.AbsRow, t.AbsCol, ok);
        if (!ok) return false;
        Out.Known = true;
        switch (c.Kind) {
          case TFormulaCell::Number: Out.Value = Variant(c.Value); return true;
          case TFormulaCell::Text:
            Out.Type = TType::Text;
            Out.Value = Variant(c.Str);
            return true;
          case TFormulaCell::Covered:
          case TFormulaCell::Empty:
            Out.Type = TType::Empty;
            Out.Value = EmptyText ? Variant(String()) : Variant(0);
            return true;
          default: return false;
        }
      }
      case fxName: return Call(At, At + 1, 0, Out);
      default: return false;
    }
  }

  // The part's value in the grid: known, or computed by the grid from its
  // text. An operand of one type computes alike on its own and inside
  // the formula.
  bool ValueOf(const TPart& P, Variant& V) {
    if (P.Known) {
      V = P.Value;
      return true;
    }
    const int32_t from = T[P.Lo].T.Pos, to = T[P.Hi - 1].T.Pos + T[P.Hi - 1].T.Len;
    try {
      V = G.Evaluate(Src.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    } catch (const Exception&) {
      return false;
    }
    return true;
  }

  static std::string Wrap(const TPart& P, bool Parenthesize) { return Parenthesize ? "(" + P.Text + ")" : P.Text; }

  bool Operator(char Op, TPart& L, TPart& R, TPart& Out) {
    Out.Type = TType::Num;
    if (L.Range || R.Range) return false;
    if (Op == '!') {
      // The grid gives 0 for the factorial of a text, an empty one too.
      Variant v;
      if (Resolve(L.Type, true) != TType::Num || !ValueOf(L, v)) return false;
      // The grid rounds to a whole number; both agree on whole numbers.
      const double x = kelexp::Num(v);
      if (!Integral(x) || x < 0) return false;
      Out.Text = "FACT(" + L.Text + ")";
      return true;
    }
    const bool joining = Op == '+' || Op == '&';
    const TType l = Resolve(L.Type, joining), r = Resolve(R.Type, joining);
    if (joining && (l == TType::Text || r == TType::Text)) {
      for (TPart* p : {&L, &R}) {
        Variant v;
        if (ZeroAsText(*p)) return false;
        if (Resolve(p->Type, true) == TType::Num && (!ValueOf(*p, v) || !PlainNumberText(v))) return false;
        // The grid joins a blank text or a lone "-" as an empty one.
        if (p->Type == TType::Text) {
          if (!ValueOf(*p, v)) return false;
          const String text = v.AsString(), trimmed = Trim(text);
          if (!text.empty() && (trimmed.empty() || trimmed == u"-")) return false;
        }
      }
      Out.Type = TType::Text;
      Out.Level = lvJoin;
      Out.Text = Wrap(L, L.Level < lvJoin) + "&" + Wrap(R, R.Level <= lvJoin);
      return true;
    }
    if (l != TType::Num || r != TType::Num) return false;
    switch (Op) {
      case '+':
      case '&':
        if (L.Nothing) {
          Out.Text = R.Text;
          Out.Level = R.Level;
          return true;
        }
        Out.Level = lvAdd;
        Out.Text = Wrap(L, L.Level < lvAdd) + "+" + Wrap(R, R.Level <= lvAdd);
        return true;
      case '-':
        if (L.Nothing) {
          Out.Level = lvNeg;
          Out.Text = "-" + Wrap(R, R.Level < lvAtom);
          return true;
        }
        Out.Level = lvAdd;
        Out.Text = Wrap(L, L.Level < lvAdd) + "-" + Wrap(R, R.Level <= lvAdd);
        return true;
      case '*':
      case '/':
        Out.Level = lvMul;
        Out.Text = Wrap(L, L.Level < lvMul) + Op + Wrap(R, R.Level <= lvMul);
        return true;
      case '^': {
        Variant a, b;
        if (!ValueOf(L, a) || !ValueOf(R, b) || !Powers(kelexp::Num(a), kelexp::Num(b))) return false;
        Out.Level = lvPow;
        Out.Text = Wrap(L, L.Level < lvPow) + "^" + Wrap(R, R.Level <= lvPow);
        return true;
      }
      default: return false;
    }
  }

  bool RangeArg(const TTok& Tok, TPart& Out) {
    const TFormulaTok& t = Tok.T;
    // A block over a merged one grows to take it in the grid.
    if (t.Row1 != t.Row2 && t.Col1 != t.Col2) {
      const TCellArea grown = G.InternalGetSelection(t.Row1, t.Col1, t.Row2, t.Col2);
      if (grown.Row1 != t.Row1 || grown.Col1 != t.Col1 || grown.Row2 != t.Row2 || grown.Col2 != t.Col2) return false;
    }
    // The sheet's lines of the block: those left out lie between others
    // that are not, so the sheet's block holds exactly the cells the grid
    // counts.
    const auto ends = [](Integer First, Integer Last, Integer Lines, auto Map, int64_t& From, int64_t& To) {
      From = To = -1;
      for (Integer i = First; i <= std::min(Last, Lines - 1); ++i)
        if (Map(i) >= 0) {
          if (From < 0) From = i;
          To = i;
        }
      // Past the grid's last line the block goes on line for line.
      if (Last >= Lines && Map(Last) >= 0) {
        if (From < 0) From = std::max(First, Lines);
        To = Last;
      }
    };
    const auto rows = [this](Integer R) { return SheetRow(R); };
    const auto cols = [this](Integer C) { return SheetCol(C); };
    int64_t r1, r2, c1, c2;
    ends(t.Row1, t.Row2, G.GetRows(), rows, r1, r2);
    ends(t.Col1, t.Col2, G.GetCols(), cols, c1, c2);
    if (r1 < 0 || c1 < 0) return false;
    bool counted = false;
    for (Integer r = t.Row1; r <= std::min(t.Row2, G.GetRows() - 1); ++r)
      for (Integer c = t.Col1; c <= std::min(t.Col2, G.GetCols() - 1); ++c) {
        switch (Cell(r, c).Kind) {
          case TFormulaCell::Skip:
          case TFormulaCell::Covered: break;
          case TFormulaCell::Empty: Out.RangeEmpty = counted = true; break;
          case TFormulaCell::Text: Out.RangeText = counted = true; break;
          case TFormulaCell::Number: counted = true; break;
          default: return false;
        }
      }
    // A range that counts no cell makes the grid's whole formula 0.
    if (!counted) return false;
    bool ok = true;
    Out.Text = RefText(static_cast<Integer>(r1), static_cast<Integer>(c1), t.AbsRow, t.AbsCol, ok) + ":" +
               RefText(static_cast<Integer>(r2), static_cast<Integer>(c2), Tok.AbsRow2, Tok.AbsCol2, ok);
    Out.Range = true;
    return ok;
  }

  bool Call(size_t Lo, size_t Hi, int32_t Depth, TPart& Out) {
    const TFunction* f = FindFunction(T[Lo].T.Text);
    if (!f) return false;
    std::vector<TPart> args;
    if (Hi - Lo > 1) {
      size_t start = Lo + 2;
      int32_t depth = 0;
      for (size_t i = Lo + 2; i <= Hi - 1; ++i) {
        const bool end = i == Hi - 1;
        if (!end) {
          if (T[i].T.Kind == fxLParen) ++depth;
          else if (T[i].T.Kind == fxRParen && --depth < 0) return false;
          if (!(T[i].T.Kind == fxComma && depth == 0)) continue;
        }
        TPart& arg = args.emplace_back();
        arg.Lo = start;
        arg.Hi = i;
        const TFormulaTokKind kind = i - start == 1 ? T[start].T.Kind : fxNumber;
        if (kind == fxAbove || kind == fxBelow) return false;
        if (kind == fxRange ? !RangeArg(T[start], arg) : !Node(start, i, Depth + 1, arg)) return false;
        start = i + 1;
      }
    }
    const int count = static_cast<int>(args.size());
    if (count < f->Min || count > f->Max) return false;
    for (TPart& a : args) {
      if (a.Range) {
        if (f->Args == TArgs::Numbers || f->Args == TArgs::Texts) return false;
        if (f->Args == TArgs::NumberRanges && (a.RangeEmpty || a.RangeText)) return false;
        continue;
      }
      // A number function given an empty text compares or counts it as
      // a text in the grid; an empty cell named alone counts as 0 in the
      // grid's average, maximum and minimum, and not at all there.
      if (f->Args == TArgs::NumberRanges && a.Type == TType::Empty) return false;
      const TType type = Resolve(a.Type, true);
      if (f->Args == TArgs::Texts) {
        Variant v;
        if (ZeroAsText(a) || (type == TType::Num && (!ValueOf(a, v) || !PlainNumberText(v)))) return false;
      } else if (type != TType::Num) {
        return false;
      }
    }
    if (f->Domain) {
      TValues values(args.size());
      for (size_t i = 0; i < args.size(); ++i)
        if (!args[i].Range && !ValueOf(args[i], values[i])) return false;
      Variant result;
      if (f->NeedsResult) {
        TPart whole;
        whole.Lo = Lo;
        whole.Hi = Hi;
        if (!ValueOf(whole, result)) return false;
      }
      if (!f->Domain(values, result)) return false;
    }
    Out.Type = f->Result;
    Out.Level = lvAtom;
    std::string list;
    for (size_t i = 0; i < args.size(); ++i) list += (i ? "," : "") + args[i].Text;
    switch (f->Form) {
      case TForm::Call: Out.Text = std::string(f->Sheet) + "(" + list + ")"; break;
      case TForm::Ceiling:
        Out.Text = "-INT(-" + Wrap(args[0], args[0].Level < lvAtom) + ")";
        Out.Level = lvNeg;
        break;
      case TForm::Swapped: Out.Text = std::string(f->Sheet) + "(" + args[1].Text + "," + args[0].Text + ")"; break;
      case TForm::Round0: Out.Text = std::string(f->Sheet) + "(" + list + ",0)"; break;
      case TForm::Square:
        Out.Text = Wrap(args[0], args[0].Level < lvPow) + "^2";
        Out.Level = lvPow;
        break;
    }
    return true;
  }

  TCustomKelGrid& G;
  const String Src;
  const TFormulaSheet& S;
  std::vector<TTok> T;
  std::vector<size_t> Partner;
  bool EmptyText = false;
};

}  // namespace

bool SpreadsheetFormula(TCustomKelGrid& Grid, const String& Formula, Boolean TextResult, const TFormulaSheet& Sheet,
                        std::string& Out) {
  if (!IsFormulaText(Formula)) return false;
  TTranslator translator(Grid, Formula.substr(1), Sheet);
  return translator.Run(TextResult, Out);
}

}  // namespace kelbox::xlsxexport
