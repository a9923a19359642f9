// The formula of a cell rewritten for a spreadsheet. The text is cut into a
// tree by the cutting the grid's compiler uses (FormulaTree.h), so the tree
// is the one the grid computes; each part is then written in the spreadsheet's syntax
// with the parentheses its own precedence needs. Every part is typed as the
// grid types it (a text formula joins with "+", and there an empty cell is
// an empty text), every function and operator must have a spreadsheet
// counterpart that gives the same result for the values the cells hold
// now, and every cell named must hold on the sheet what the grid reads.
#include "grid/data/GridExportFormula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engines/kelexp/ExpSupport.h"
#include "engines/kelexp/ExpTree.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "grid/data/FormulaCode.h"
#include "grid/data/FormulaTree.h"
#include "grid/data/SheetFunctions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::xlsxexport {

namespace {

using sheetfunctions::Ascii;
using sheetfunctions::FindFunction;
using sheetfunctions::Integral;
using sheetfunctions::Powers;
using sheetfunctions::TArgs;
using sheetfunctions::TForm;
using sheetfunctions::TType;
using sheetfunctions::TValues;
using TFunction = sheetfunctions::TFunction;

// The longest formula and text literal a spreadsheet takes.
constexpr size_t MaxFormulaChars = 8192;
constexpr size_t MaxLiteralChars = 255;
// The last row and column of a sheet (0-based).
constexpr int64_t LastSheetRow = 1048575, LastSheetCol = 16383;

// How tightly a written part binds in the spreadsheet's syntax: "&" joins
// loosest, then "+" and "-", "*" and "/", "^", and a leading minus binds
// tighter than "^" (-2^2 is 4 there).
enum TLevel : int { lvJoin = 1, lvAdd = 2, lvMul = 3, lvPow = 4, lvNeg = 5, lvAtom = 6 };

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

// ---- the tree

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
  TTranslator(TCustomKelGrid& Grid, String Source, const TFormulaSheet& Sheet, bool WantErrors)
      : G(Grid), Src(std::move(Source)), S(Sheet), FWantErrors(WantErrors) {}

  bool Run(Boolean TextResult, std::string& Out) {
    // Far past the spreadsheet's length it cannot come out short enough.
    if (Src.size() > 4 * MaxFormulaChars) return false;
    std::vector<TFormulaTok> lexed;
    String error;
    if (!LexFormula(Src, lexed, error) || !PrepareFormulaTokens(lexed, T, error) || !Classify()) return false;
    Cut.emplace(T);
    // Empty parentheses make the whole formula 0 in the grid.
    if (!Cut->Balanced() || Cut->EmptyGroup()) return false;
    TPart root;
    if (!Node(0, T.size(), 0, root)) return false;
    const TType type = Resolve(root.Type, false);
    if ((type == TType::Text) != static_cast<bool>(TextResult) || root.Range || root.Text.size() > MaxFormulaChars)
      return false;
    Out = std::move(root.Text);
    return true;
  }

 private:
  // Reads every cell the formula names once: a text typed into one of them
  // makes the grid give the empty ones as empty texts.
  bool Classify() {
    const auto read = [this](Integer Row, Integer Col) {
      const TFormulaCell c = Cell(Row, Col);
      if (c.Kind == TFormulaCell::Text && !c.Computed) EmptyText = true;
      return c.Kind != TFormulaCell::Unusable;
    };
    for (const TFormulaTok& t : T) {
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

  bool Node(size_t Lo, size_t Hi, int32_t Depth, TPart& Out) {
    if (Depth > MaxExpressionDepth) return false;
    Cut->Strip(Lo, Hi);
    Out.Lo = Lo;
    Out.Hi = Hi;
    if (Hi == Lo) {
      Out.Text = "0";
      Out.Nothing = Out.Known = true;
      Out.Value = Variant(0);
      return true;
    }
    if (Hi - Lo == 1) return Leaf(Lo, Out);
    std::vector<size_t> at;
    if (!Cut->Loosest(Lo, Hi, at)) return false;
    if (!at.empty()) {
      if (!Cut->RunFault(Lo, Hi, at).empty()) return false;
      // The run left to right: each operator takes the part so far and
      // the operand after it ("!" has none).
      TPart left;
      if (!Node(Lo, at.front(), Depth + 1, left)) return false;
      for (size_t k = 0; k < at.size(); ++k) {
        const size_t end = k + 1 < at.size() ? at[k + 1] : Hi;
        TPart right, part;
        if (end > at[k] + 1 && !Node(at[k] + 1, end, Depth + 1, right)) return false;
        part.Lo = Lo;
        part.Hi = end;
        if (!Operator(T[at[k]].Op, left, right, part)) return false;
        left = std::move(part);
      }
      Out = std::move(left);
      return true;
    }
    if (Cut->IsCall(Lo, Hi)) return Call(Lo, Hi, Depth, Out);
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
    const TFormulaTok& t = T[At];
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
          case TFormulaCell::Error: SheetFails(StringToUtf8(c.Str)); return false;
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
    const int32_t from = T[P.Lo].Pos, to = T[P.Hi - 1].Pos + T[P.Hi - 1].Len;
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
        // The grid joins a blank text or a lone "-" with "+" as an empty
        // one ("&" joins it as it is).
        if (p->Type == TType::Text && Op == '+') {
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
        if (Op == '/' && FWantErrors) {
          // The spreadsheet fails here, and the grid too: the formula
          // still keeps its form.
          Variant d;
          if (ValueOf(R, d) && kelexp::Num(d) == 0) SheetFails("#DIV/0!");
        }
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

  bool RangeArg(const TFormulaTok& t, TPart& Out) {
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
        const TFormulaCell cell = Cell(r, c);
        switch (cell.Kind) {
          case TFormulaCell::Skip:
          case TFormulaCell::Covered: break;
          case TFormulaCell::Empty: Out.RangeEmpty = counted = true; break;
          case TFormulaCell::Text: Out.RangeText = counted = true; break;
          case TFormulaCell::Number: counted = true; break;
          case TFormulaCell::Error: SheetFails(StringToUtf8(cell.Str)); return false;
          default: return false;
        }
      }
    // A range that counts no cell makes the grid's whole formula 0.
    if (!counted) return false;
    bool ok = true;
    Out.Text = RefText(static_cast<Integer>(r1), static_cast<Integer>(c1), t.AbsRow, t.AbsCol, ok) + ":" +
               RefText(static_cast<Integer>(r2), static_cast<Integer>(c2), t.AbsRow2, t.AbsCol2, ok);
    Out.Range = true;
    return ok;
  }

  bool Call(size_t Lo, size_t Hi, int32_t Depth, TPart& Out) {
    const TFunction* f = FindFunction(T[Lo].Text);
    if (!f) return false;
    std::vector<TPart> args;
    if (Hi - Lo > 1) {
      std::vector<std::pair<size_t, size_t>> spans;
      if (!Cut->Arguments(Lo, Hi, spans)) return false;
      for (const auto& [from, to] : spans) {
        TPart& arg = args.emplace_back();
        arg.Lo = from;
        arg.Hi = to;
        const TFormulaTokKind kind = to - from == 1 ? T[from].Kind : fxNumber;
        if (kind == fxAbove || kind == fxBelow) return false;
        if (kind == fxRange ? !RangeArg(T[from], arg) : !Node(from, to, Depth + 1, arg)) return false;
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
      if (!f->Domain(values, result)) {
        if (const char* error = sheetfunctions::SheetErrorOutsideDomain(*f, values)) SheetFails(error);
        return false;
      }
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

  // The first error the spreadsheet meets computing the formula, in its
  // order (left to right, arguments before their call).
  void SheetFails(const std::string& Error) {
    if (FSheetError.empty()) FSheetError = Error;
  }

 public:
  const std::string& SheetError() const { return FSheetError; }

 private:
  TCustomKelGrid& G;
  const String Src;
  const TFormulaSheet& S;
  std::vector<TFormulaTok> T;
  std::optional<TFormulaCutter> Cut;
  bool EmptyText = false;
  // Whether errors are looked for also where the formula keeps its form,
  // and the first one found.
  const bool FWantErrors;
  std::string FSheetError;
};

}  // namespace

bool SpreadsheetFormula(TCustomKelGrid& Grid, const String& Formula, Boolean TextResult, const TFormulaSheet& Sheet,
                        std::string& Out, std::string* SheetError) {
  if (SheetError) SheetError->clear();
  if (!IsFormulaText(Formula)) return false;
  TTranslator translator(Grid, Formula.substr(1), Sheet, SheetError != nullptr);
  const bool ok = translator.Run(TextResult, Out);
  if (SheetError) *SheetError = translator.SheetError();
  return ok;
}

}  // namespace kelbox::xlsxexport
