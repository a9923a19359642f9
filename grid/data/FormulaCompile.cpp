// The formula compiler: tokens to postfix code. The tree is cut the way the
// expression evaluator cuts its text (at the loosest operator outside
// parentheses, the last one of the loosest kind, a run of them taken left
// to right), so a compiled formula gives what the evaluator gives for the
// same text with the values put in.
#include <cstring>

#include "engines/kelexp/ExpSupport.h"
#include "engines/kelexp/ExpTree.h"
#include "grid/data/FormulaCode.h"
#include "grid/data/FormulaTree.h"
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

bool IsRangeLike(const TFormulaTok& T) { return T.Kind == fxRange || T.Kind == fxAbove || T.Kind == fxBelow; }

class TCompiler {
 public:
  TCompiler(const std::vector<TFormulaTok>& T, const TFormulaCutter& Cut, TFormulaPool& Pool,
            std::vector<TFormulaOp>& Code)
      : T(T), Cut(Cut), Pool(Pool), Code(Code) {}

  // Compiles the tokens [Lo, Hi). Depth counts the parentheses and calls
  // around them; a run of operators of one kind is one level however long,
  // so the depth bound is met before the work below it.
  bool Node(size_t Lo, size_t Hi, int32_t Depth) {
    if (Depth > MaxExpressionDepth) return Fail(u"Compile error: expression nested too deeply.");
    Cut.Strip(Lo, Hi);
    if (Hi == Lo) return Emit(foEmpty);
    if (Hi - Lo == 1) return Leaf(T[Lo]);
    std::vector<size_t> at;
    if (!Cut.Loosest(Lo, Hi, at)) return Fail(u"Compile error: parenthesis mismatch.");
    if (!at.empty()) return Run(Lo, Hi, at, Depth);
    if (Cut.IsCall(Lo, Hi)) return Call(Lo, Hi, Depth);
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
      case fxOutside: return Emit(foOutside);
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

  // A run of operators of one rank at At (inside [Lo, Hi)): the operands
  // left to right, each followed by its operator ("!" has none after it).
  bool Run(size_t Lo, size_t Hi, const std::vector<size_t>& At, int32_t Depth) {
    if (String fault = Cut.RunFault(Lo, Hi, At); !fault.empty()) return Fail(fault);
    const bool unary = T[At.front()].Op == '!';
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
    std::vector<std::pair<size_t, size_t>> args;
    if (!Cut.Arguments(Lo, Hi, args)) return Fail(u"Function parse error.");
    for (const auto& [from, to] : args) {
      if (to - from == 1 && IsRangeLike(T[from])) {
        if (!RangeArg(T[from])) return false;
      } else if (!Node(from, to, Depth + 1)) {
        return false;
      }
    }
    TFormulaOp o;
    o.Kind = foCall;
    o.A = Pool.Intern(T[Lo].Text);
    o.Flag = args.size() == 1 && args[0].second - args[0].first == 1 && IsRangeLike(T[args[0].first]) ? 1 : 0;
    Code.push_back(o);
    return true;
  }

  const std::vector<TFormulaTok>& T;
  const TFormulaCutter& Cut;
  TFormulaPool& Pool;
  std::vector<TFormulaOp>& Code;
};

}  // namespace

bool CompileFormula(const String& Text, TFormulaPool& Pool, std::vector<TFormulaOp>& Code, String& Error) {
  Code.clear();
  std::vector<TFormulaTok> toks;
  {
    std::vector<TFormulaTok> lexed;
    if (!LexFormula(Text, lexed, Error) || !PrepareFormulaTokens(lexed, toks, Error)) return false;
  }
  const TFormulaCutter cut(toks);
  if (!cut.Balanced()) {
    Error = u"Compile error: parenthesis mismatch.";
    return false;
  }
  // Empty parentheses anywhere make the whole formula 0, unevaluated.
  if (cut.EmptyGroup()) {
    TFormulaOp o;
    o.Kind = foZero;
    Code.push_back(o);
    return true;
  }
  TCompiler c(toks, cut, Pool, Code);
  if (c.Node(0, toks.size(), 0)) return true;
  Error = c.Error;
  Code.clear();
  return false;
}

}  // namespace kelbox
