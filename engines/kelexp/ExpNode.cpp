// The parse tree: splitting at the loosest operator, function calls with
// their argument subtrees, and evaluation of the operators.
#include <cmath>
#include <cstring>
#include <optional>

#include "engines/kelexp/ExpSupport.h"
#include "engines/kelexp/ExpTree.h"
#include "engines/kelexp/KelExp.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

using kelexp::Fail;

namespace {

constexpr const char* kOperators = "+-*/^!";

// Token positions the tree builder's scans visited on this thread.
thread_local uint64_t tParenScanSteps = 0;

bool IsParen(const TExpToken* t, char c) {
  return t->GetTokenType() == ttParenthesis && t->GetText().size() == 1 && t->GetText()[0] == c;
}

// Operand text with every "," removed; Numeric tells whether it reads as a
// number (an empty text counts as the number 0).
struct TextOperand {
  bool Numeric = false;
  double Value = 0;
};

TextOperand ReadOperand(const Variant& v) {
  AnsiString s = kelexp::NarrowText(v);
  std::erase(s, ',');
  TextOperand r;
  if (Trim(s).empty()) {
    r.Numeric = true;
  } else {
    r.Numeric = kelexp::TextToReal(s, r.Value);
  }
  return r;
}

bool BlankOrMinus(const Variant& v) {
  if (!v.IsString()) return false;
  String t = Trim(v.AsString());
  return t.empty() || t == u"-";
}

double Factorial(double x) {
  if (!(std::fabs(x) <= 1e9)) kelexp::OutOfRange("!");
  double n = kelexp::RoundHalfAway(x);
  if (n == 0) return 1;
  if (n <= 1) return n;
  if (n > 170) kelexp::OutOfRange("!");
  double r = 1;
  for (double i = 2; i <= n; ++i) r *= i;
  return r;
}

}  // namespace

TExpNode::TExpNode(TObject* Owner, TExpNode* Parent, std::vector<TExpToken*> Tokens)
    : FOwner(Owner), FParent(Parent), FTokens(std::move(Tokens)), FLevel(Parent ? Parent->FLevel + 1 : 0) {
  if (FTokens.size() == 1) FToken = FTokens[0];
}

TExpNode::~TExpNode() {
  // children go last-first
  while (!FChildren.empty()) FChildren.pop_back();
}

TKelExpression* TExpNode::Expression() const {
  if (auto* e = dynamic_cast<TKelExpression*>(FOwner)) return e;
  if (auto* f = dynamic_cast<TFunction*>(FOwner)) return f->GetOwner();
  return nullptr;
}

void TExpNode::Build() {
  TKelExpression* owner = Expression();
  std::optional<TKelExpression::TDepthGuard> guard;
  if (owner) guard.emplace(owner);
  if (FLevel > MaxExpressionDepth) Fail(u"Compile error: expression nested too deeply.");
  if (TokenCount() < 2) return;
  RemoveSorroundingParenthesis();
  if (TokenCount() < 2) {
    FToken = TokenCount() == 1 ? FTokens[0] : nullptr;
    return;
  }
  int32_t index = FindLSOTI();
  if (index >= 0) {
    SplitToChildren(index);
    return;
  }
  if (ParseFunction()) return;
  if (ParseVariable()) return;
  Fail(u"Compile error: syntax fault.");
}

void TExpNode::RemoveSorroundingParenthesis() {
  const size_t n = FTokens.size();
  if (n < 2 || !IsParen(FTokens.front(), '(') || !IsParen(FTokens.back(), ')')) return;
  // Only a pair that encloses the whole text goes: the first "(" must close
  // exactly at the last token. An unbalanced text keeps its parentheses and
  // fails as a syntax fault instead of losing them. One pass pairs every
  // parenthesis; taking a pair off the ends leaves the pairs inside as they
  // are, so the pairs found hold for every layer, and a text nested a
  // hundred thousand deep is unwrapped in time that grows with its length.
  std::vector<size_t> partner(n, n), open;
  for (size_t i = 0; i < n; ++i) {
    ++tParenScanSteps;
    if (IsParen(FTokens[i], '(')) {
      open.push_back(i);
    } else if (IsParen(FTokens[i], ')') && !open.empty()) {
      partner[open.back()] = i;
      open.pop_back();
    }
  }
  size_t first = 0, last = n - 1;
  while (last > first && IsParen(FTokens[first], '(') && IsParen(FTokens[last], ')') && partner[first] == last) {
    ++first;
    --last;
  }
  if (first == 0) return;
  if (first > last) {
    FTokens.clear();
    return;
  }
  FTokens = std::vector<TExpToken*>(FTokens.begin() + static_cast<ptrdiff_t>(first),
                                    FTokens.begin() + static_cast<ptrdiff_t>(last) + 1);
}

int32_t TExpNode::FindLSOTI() {
  int32_t depth = 0, best = -1, bestRank = 0;
  for (int32_t i = 0; i < TokenCount(); ++i) {
    ++tParenScanSteps;
    const TExpToken* t = FTokens[i];
    if (IsParen(t, '(')) {
      ++depth;
    } else if (IsParen(t, ')')) {
      if (--depth < 0) Fail(u"Compile error: parenthesis mismatch.");
    } else if (t->GetTokenType() == ttOperation && depth == 0) {
      int32_t rank = static_cast<int32_t>(std::strchr(kOperators, t->GetText()[0]) - kOperators) + 1;
      if (best < 0 || rank <= bestRank) {
        best = i;
        bestRank = rank;
      }
    }
  }
  return best;
}

void TExpNode::SplitToChildren(int32_t Index) {
  std::vector<TExpToken*> left(FTokens.begin(), FTokens.begin() + Index);
  std::vector<TExpToken*> right(FTokens.begin() + Index + 1, FTokens.end());
  FChildren.push_back(std::make_unique<TExpNode>(FOwner, this, std::move(left)));
  if (!right.empty()) FChildren.push_back(std::make_unique<TExpNode>(FOwner, this, std::move(right)));
  FToken = FTokens[Index];
  FTokens.assign(1, FToken);
  for (auto& child : FChildren) child->Build();
}

bool TExpNode::ParseFunction() {
  const int32_t n = TokenCount();
  // NAME ( ... ): the call ends with a ")", not with an unclosed "(".
  if (n < 4 || FTokens[0]->GetTokenType() != ttString || !IsParen(FTokens[1], '(') || !IsParen(FTokens[n - 1], ')'))
    return false;
  FToken = FTokens[0];
  std::vector<std::vector<TExpToken*>> args(1);
  int32_t depth = 0;
  for (int32_t i = 2; i < n - 1; ++i) {
    ++tParenScanSteps;
    TExpToken* t = FTokens[i];
    if (IsParen(t, '(')) {
      ++depth;
    } else if (IsParen(t, ')')) {
      if (--depth < 0) Fail(u"Function parse error.");
    } else if (t->GetTokenType() == ttParamDelimitor && depth == 0) {
      args.emplace_back();
      continue;
    }
    args.back().push_back(t);
  }
  for (auto& a : args) FChildren.push_back(std::make_unique<TExpNode>(FOwner, this, std::move(a)));
  FTokens.assign(1, FToken);
  for (auto& child : FChildren) child->Build();
  return true;
}

bool TExpNode::ParseVariable() {
  if (FTokens.empty() || FTokens[0]->GetTokenType() != ttVariable) return false;
  FToken = nullptr;  // several tokens after a literal: the node counts 0
  return true;
}

void TExpNode::Calculate(Variant& Value) {
  TKelExpression* owner = Expression();
  std::optional<TKelExpression::TDepthGuard> guard;
  if (owner) guard.emplace(owner);
  Value = Variant(0);
  if (FToken == nullptr || TokenCount() != 1) return;
  switch (FToken->GetTokenType()) {
    case ttNumeric: {
      double d = 0;
      Value = Variant(kelexp::TokenToReal(FToken->GetText(), d) ? d : 0.0);
      break;
    }
    case ttString: Evaluate(Value); break;
    case ttVariable: Variable(Value); break;
    case ttOperation: CalcOperation(Value); break;
    default: break;
  }
}

void TExpNode::Evaluate(Variant& Value) {
  std::vector<Variant> args(FChildren.size());
  for (size_t i = 0; i < FChildren.size(); ++i) FChildren[i]->Calculate(args[i]);
  const String name = AnsiToString(FToken->GetText());
  const int32_t count = static_cast<int32_t>(args.size());
  if (FOnEvaluate) {
    bool done = false;
    FOnEvaluate(this, name, args, count, Value, done);
  } else if (auto* e = dynamic_cast<TKelExpression*>(FOwner)) {
    e->Evaluate(name, args, Value);
  } else if (auto* f = dynamic_cast<TFunction*>(FOwner)) {
    f->EvalArgs(this, name, args, count, Value);
  }
}

void TExpNode::Variable(Variant& Value) { Value = kelexp::TextValue(FToken->GetText()); }

void TExpNode::CalcOperation(Variant& Value) {
  const char op = FToken->GetText()[0];
  const int32_t arity = op == '!' ? 1 : 2;
  if (ChildCount() != arity) Fail(u"Calculate error: syntax tree fault.");
  Variant a, b;
  FChildren[0]->Calculate(a);
  if (arity == 2) FChildren[1]->Calculate(b);
  kelexp::ApplyOperator(op, a, b, Value);
}

namespace kelexp {

uint64_t ParenScanSteps() { return tParenScanSteps; }

size_t ClosingParen(const std::vector<TExpToken*>& Tokens, size_t Open) {
  int32_t depth = 0;
  for (size_t i = Open; i < Tokens.size(); ++i) {
    if (IsParen(Tokens[i], '(')) ++depth;
    else if (IsParen(Tokens[i], ')') && --depth == 0) return i;
  }
  return Tokens.size();
}

void ApplyOperator(char op, Variant a, Variant b, Variant& Value) {
  Value = Variant(0);
  switch (op) {
    case '+': {
      if (BlankOrMinus(a)) a = kelexp::TextValue(AnsiString());
      if (BlankOrMinus(b)) b = kelexp::TextValue(AnsiString());
      if (a.IsString() || b.IsString())
        Value = kelexp::TextValue(kelexp::NarrowText(a) + kelexp::NarrowText(b));
      else
        Value = a + b;
      return;
    }
    case '-':
      if (BlankOrMinus(a)) a = kelexp::TextValue("0");
      if (BlankOrMinus(b)) b = kelexp::TextValue("0");
      [[fallthrough]];
    case '*':
    case '/':
    case '^': {
      if (!a.IsString() && !b.IsString()) {
        switch (op) {
          case '-': Value = a - b; break;
          case '*': Value = a * b; break;
          case '/':
            if (b.AsDouble() == 0) kelexp::DivisionByZero(AnsiToString(kelexp::NarrowText(a)));
            Value = Variant(a.AsDouble() / b.AsDouble());
            break;
          default: Value = Variant(std::pow(a.AsDouble(), b.AsDouble())); break;
        }
        return;
      }
      TextOperand x = ReadOperand(a), y = ReadOperand(b);
      if (!x.Numeric || !y.Numeric) return;  // stays 0
      switch (op) {
        case '-': Value = Variant(x.Value - y.Value); break;
        case '*': Value = Variant(x.Value * y.Value); break;
        case '/':
          if (y.Value == 0) kelexp::DivisionByZero(AnsiToString(kelexp::NarrowText(a)));
          Value = Variant(x.Value / y.Value);
          break;
        default: Value = Variant(std::pow(x.Value, y.Value)); break;
      }
      return;
    }
    case '!':
      if (a.IsString()) return;
      Value = Variant(Factorial(a.AsDouble()));
      return;
    default: return;
  }
}

}  // namespace kelexp

}  // namespace kelbox
