// The formula compiler: tokens to postfix code. The tree is cut the way the
// expression evaluator cuts its text (at the loosest operator outside
// parentheses, the last one of the loosest kind, a run of them taken left
// to right), so a compiled formula gives what the evaluator gives for the
// same text with the values put in.
#include <cstring>

#include "engines/kelexp/ExpSupport.h"
#include "engines/kelexp/ExpTree.h"
#include "grid/data/FormulaCode.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

int32_t TFormulaPool::Intern(const String& S) {
  auto it = FIndex.find(S);
  if (it != FIndex.end()) return it->second;
  const int32_t index = static_cast<int32_t>(FItems.size());
  FItems.push_back(S);
  FIndex.emplace(S, index);
  return index;
}

namespace {

// Token positions the compiler's scans visited on this thread.
thread_local uint64_t tCompileSteps = 0;

bool IsRangeLike(const TFormulaTok& T) { return T.Kind == fxRange || T.Kind == fxAbove || T.Kind == fxBelow; }

// Binding of the operators, loosest first; "&" joins texts as "+" does.
int Rank(char Op) {
  switch (Op) {
    case '+':
    case '&': return 1;
    case '-': return 2;
    case '*': return 3;
    case '/': return 4;
    case '^': return 5;
    default: return 6;  // "!"
  }
}

class TCompiler {
 public:
  TCompiler(const std::vector<TFormulaTok>& T, TFormulaPool& Pool, std::vector<TFormulaOp>& Code)
      : T(T), Pool(Pool), Code(Code), Partner(T.size(), T.size()) {
    // Every parenthesis is paired once here: looking a partner up again for
    // each layer of a deeply nested part would make compiling it quadratic.
    std::vector<size_t> open;
    for (size_t i = 0; i < T.size(); ++i) {
      ++tCompileSteps;
      if (T[i].Kind == fxLParen) {
        open.push_back(i);
      } else if (T[i].Kind == fxRParen && !open.empty()) {
        Partner[open.back()] = i;
        open.pop_back();
      }
    }
  }

  // Compiles the tokens [Lo, Hi). Depth counts the parentheses and calls
  // around them; a run of operators of one kind is one level however long,
  // and a node looks only at the tokens outside the groups it holds, so
  // compiling takes time in proportion to the text and the depth bound is
  // met before the work below it.
  bool Node(size_t Lo, size_t Hi, int32_t Depth) {
    if (Depth > MaxExpressionDepth) return Fail(u"Compile error: expression nested too deeply.");
    // Only a pair of parentheses that encloses the whole part goes.
    while (Hi - Lo >= 2 && T[Lo].Kind == fxLParen && T[Hi - 1].Kind == fxRParen && Closing(Lo, Hi) == Hi - 1) {
      ++tCompileSteps;
      ++Lo;
      --Hi;
    }
    if (Hi == Lo) return Emit(foEmpty);
    if (Hi - Lo == 1) return Leaf(T[Lo]);
    // Every operator of the loosest kind outside parentheses: the tree
    // splits at the last one, the rest of the run on its left.
    std::vector<size_t> at;
    int bestRank = 0;
    for (size_t i = Lo; i < Hi; ++i) {
      ++tCompileSteps;
      if (T[i].Kind == fxLParen) {
        // A group that closes inside the part is stepped over whole; one
        // that does not holds the rest of the part.
        const size_t close = Closing(i, Hi);
        if (close == Hi) break;
        i = close;
      } else if (T[i].Kind == fxRParen) {
        return Fail(u"Compile error: parenthesis mismatch.");
      } else if (T[i].Kind == fxOperator) {
        const int rank = Rank(T[i].Op);
        if (at.empty() || rank < bestRank) {
          at.clear();
          bestRank = rank;
        }
        if (rank == bestRank) at.push_back(i);
      }
    }
    if (!at.empty()) return Run(Lo, Hi, at, Depth);
    if (Hi - Lo >= 4 && T[Lo].Kind == fxName && T[Lo + 1].Kind == fxLParen && Closing(Lo + 1, Hi) == Hi - 1)
      return Call(Lo, Hi, Depth);
    // A literal followed by more tokens counts 0, as in the evaluator.
    if (T[Lo].Kind == fxString) return Emit(foEmpty);
    return Fail(u"Compile error: syntax fault.");
  }

  String Error;

 private:
  bool Fail(const String& Message) {
    Error = Message;
    return false;
  }

  bool Emit(TFormulaOpKind Kind, int32_t A = 0, int32_t B = 0) {
    TFormulaOp o;
    o.Kind = Kind;
    o.A = A;
    o.B = B;
    Code.push_back(o);
    return true;
  }

  // The ")" that closes the "(" at Open inside the part ending before Hi;
  // Hi when it closes later or never.
  size_t Closing(size_t Open, size_t Hi) const { return Partner[Open] < Hi ? Partner[Open] : Hi; }

  bool Leaf(const TFormulaTok& t) {
    switch (t.Kind) {
      case fxNumber:
        if (t.Number >= 0 && t.Number <= 2147483647.0 &&
            t.Number == static_cast<double>(static_cast<int32_t>(t.Number)))
          return Emit(foInt, static_cast<int32_t>(t.Number));
        {
          int32_t bits[2];
          std::memcpy(bits, &t.Number, sizeof bits);
          Emit(foReal);
          return Emit(foData, bits[0], bits[1]);
        }
      case fxString: return Emit(foString, Pool.Intern(t.Text));
      case fxRef: return Emit(foRef, t.Row1, t.Col1);
      case fxName: Emit(foMark); return Emit(foCall, Pool.Intern(t.Text));
      case fxRefError: return Emit(foRefError);
      case fxOperator: return Fail(kelexp::OperandFaultText(t.Op, false));
      case fxRange:
      case fxAbove:
      case fxBelow: return Fail(u"Compile error: syntax fault.");
      default: return Emit(foEmpty);  // a lone parenthesis or comma
    }
  }

  bool RangeArg(const TFormulaTok& t) {
    if (t.Kind == fxAbove) return Emit(foAbove);
    if (t.Kind == fxBelow) return Emit(foBelow);
    Emit(foRange, t.Row1, t.Col1);
    return Emit(foData, t.Row2, t.Col2);
  }

  // A run of operators of one rank at At (inside [Lo, Hi)), as the
  // evaluator's tree has it: the operands left to right, the first of which
  // may be empty (it counts 0); a binary operator needs every later operand,
  // "!" a first one and no other.
  bool Run(size_t Lo, size_t Hi, const std::vector<size_t>& At, int32_t Depth) {
    const bool unary = T[At.front()].Op == '!';
    if (unary && At.front() == Lo) return Fail(kelexp::OperandFaultText('!', false));
    for (size_t k = 0; k < At.size(); ++k) {
      const size_t end = k + 1 < At.size() ? At[k + 1] : Hi;
      if ((end == At[k] + 1) != unary) return Fail(kelexp::OperandFaultText(T[At[k]].Op, unary));
    }
    if (!Node(Lo, At.front(), Depth + 1)) return false;
    for (size_t k = 0; k < At.size(); ++k) {
      const size_t end = k + 1 < At.size() ? At[k + 1] : Hi;
      if (!unary && !Node(At[k] + 1, end, Depth + 1)) return false;
      TFormulaOp o;
      o.Kind = foOperator;
      o.Arg = static_cast<uint16_t>(T[At[k]].Op);  // "&" and "+" share a rank
      Code.push_back(o);
    }
    return true;
  }

  bool Call(size_t Lo, size_t Hi, int32_t Depth) {
    Emit(foMark);
    // The "(" at Lo + 1 closes at Hi - 1: every group inside closes inside.
    size_t start = Lo + 2, args = 0;
    bool onlyRange = false;
    for (size_t i = Lo + 2; i <= Hi - 1; ++i) {
      ++tCompileSteps;
      const bool end = i == Hi - 1;
      if (!end) {
        if (T[i].Kind == fxLParen) {
          i = Closing(i, Hi - 1);
          if (i == Hi - 1) return Fail(u"Function parse error.");
          continue;
        }
        if (T[i].Kind == fxRParen) return Fail(u"Function parse error.");
        if (T[i].Kind != fxComma) continue;
      }
      ++args;
      if (i - start == 1 && IsRangeLike(T[start])) {
        onlyRange = args == 1;
        if (!RangeArg(T[start])) return false;
      } else {
        onlyRange = false;
        if (!Node(start, i, Depth + 1)) return false;
      }
      start = i + 1;
    }
    TFormulaOp o;
    o.Kind = foCall;
    o.A = Pool.Intern(T[Lo].Text);
    o.Flag = onlyRange && args == 1 ? 1 : 0;
    Code.push_back(o);
    return true;
  }

  const std::vector<TFormulaTok>& T;
  TFormulaPool& Pool;
  std::vector<TFormulaOp>& Code;
  std::vector<size_t> Partner;  // of each "(": its ")", T.size() when none
};

// "%" after a number, a reference or ")" divides by 100; elsewhere it is a
// character the evaluator does not know. Runs "ref : ref ..." become one
// range, which must stand between "(" or "," and ")" or ",".
bool Prepare(std::vector<TFormulaTok>& In, std::vector<TFormulaTok>& Out, String& Error) {
  Out.clear();
  Out.reserve(In.size());
  for (size_t i = 0; i < In.size(); ++i) {
    const TFormulaTok& t = In[i];
    if (t.Kind == fxOperator && t.Op == '%') {
      const bool after =
          !Out.empty() && (Out.back().Kind == fxNumber || Out.back().Kind == fxRef || Out.back().Kind == fxRParen);
      if (!after) {
        Error = u"Parse error: illegal character \"%\" at position " + IntToStr(t.Pos + 1) + u".";
        return false;
      }
      TFormulaTok div = t;
      div.Op = '/';
      Out.push_back(div);
      TFormulaTok hundred = t;
      hundred.Kind = fxNumber;
      hundred.Number = 100;
      Out.push_back(hundred);
      continue;
    }
    if (t.Kind == fxColon) {
      Error = u"Compile error: malformed range.";
      return false;
    }
    if (t.Kind == fxRef && i + 2 < In.size() && In[i + 1].Kind == fxColon) {
      TFormulaTok range = t;
      range.Kind = fxRange;
      size_t j = i;
      while (j + 2 < In.size() && In[j + 1].Kind == fxColon && In[j + 2].Kind == fxRef) {
        j += 2;
        range.Row1 = std::min(range.Row1, In[j].Row1);
        range.Row2 = std::max(range.Row2, In[j].Row1);
        range.Col1 = std::min(range.Col1, In[j].Col1);
        range.Col2 = std::max(range.Col2, In[j].Col1);
      }
      const bool openOk = !Out.empty() && (Out.back().Kind == fxLParen || Out.back().Kind == fxComma);
      const bool closeOk = j + 1 < In.size() && (In[j + 1].Kind == fxRParen || In[j + 1].Kind == fxComma);
      if (!openOk || !closeOk) {
        Error = u"Compile error: malformed range.";
        return false;
      }
      Out.push_back(range);
      i = j;
      continue;
    }
    Out.push_back(std::move(In[i]));
  }
  return true;
}

}  // namespace

uint64_t FormulaCompileSteps() { return tCompileSteps; }

bool CompileFormula(const String& Text, TFormulaPool& Pool, std::vector<TFormulaOp>& Code, String& Error) {
  Code.clear();
  std::vector<TFormulaTok> toks;
  {
    std::vector<TFormulaTok> lexed;
    if (!LexFormula(Text, lexed, Error) || !Prepare(lexed, toks, Error)) return false;
  }
  int32_t depth = 0;
  for (const TFormulaTok& t : toks) {
    depth += t.Kind == fxLParen ? 1 : t.Kind == fxRParen ? -1 : 0;
    if (depth < 0) break;
  }
  if (depth != 0) {
    Error = u"Compile error: parenthesis mismatch.";
    return false;
  }
  // Empty parentheses anywhere make the whole formula 0, unevaluated.
  for (size_t i = 0; i + 1 < toks.size(); ++i) {
    if (toks[i].Kind == fxLParen && toks[i + 1].Kind == fxRParen) {
      TFormulaOp o;
      o.Kind = foZero;
      Code.push_back(o);
      return true;
    }
  }
  TCompiler c(toks, Pool, Code);
  if (c.Node(0, toks.size(), 0)) return true;
  Error = c.Error;
  Code.clear();
  return false;
}

}  // namespace kelbox
