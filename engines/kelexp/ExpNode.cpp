// The parse tree: splitting at the runs of the loosest operator, function
// calls with their argument subtrees, and evaluation of the operators.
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

// What the nodes of one tree share while it is built: the tree's token
// list and, for each parenthesis in it, where its partner stands (NoPartner
// when it has none). Pairing every parenthesis once here lets each node
// step over a parenthesised group in one step: a node visits only the
// tokens outside the groups it holds, and building costs time in
// proportion to the text however it nests.
struct TExpNode::TBuildContext {
  static constexpr size_t NoPartner = ~size_t{0};
  TExpToken* const* Base;
  std::vector<size_t> Partner;

  explicit TBuildContext(std::span<TExpToken* const> Tokens) : Base(Tokens.data()), Partner(Tokens.size(), NoPartner) {
    std::vector<size_t> open;
    for (size_t i = 0; i < Tokens.size(); ++i) {
      ++tParenScanSteps;
      if (IsParen(Tokens[i], '(')) {
        open.push_back(i);
      } else if (IsParen(Tokens[i], ')') && !open.empty()) {
        Partner[i] = open.back();
        Partner[open.back()] = i;
        open.pop_back();
      }
    }
  }
  // The partner of Tokens[I] when it lies inside Tokens; NoPartner else.
  // Pairs inside a part of the list are the pairs that part has alone.
  size_t PartnerIn(std::span<TExpToken* const> Tokens, size_t I) const {
    const size_t at = static_cast<size_t>(Tokens.data() - Base);
    const size_t p = Partner[at + I];
    return p != NoPartner && p >= at && p < at + Tokens.size() ? p - at : NoPartner;
  }
};

TExpNode::TExpNode(TObject* Owner, TExpNode* Parent, std::vector<TExpToken*> Tokens)
    : FOwner(Owner),
      FParent(Parent),
      FTreeTokens(std::move(Tokens)),
      FTokens(FTreeTokens),
      FLevel(Parent ? Parent->FLevel + 1 : 0) {
  if (FTokens.size() == 1) FToken = FTokens[0];
}

TExpNode::TExpNode(TObject* Owner, TExpNode* Parent, std::span<TExpToken* const> Tokens)
    : FOwner(Owner), FParent(Parent), FTokens(Tokens), FLevel(Parent ? Parent->FLevel + 1 : 0) {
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
  const TBuildContext context(FTokens);
  Build(context);
}

void TExpNode::Build(const TBuildContext& C) {
  // The depth is checked before the node does any work of its own.
  TKelExpression* owner = Expression();
  std::optional<TKelExpression::TDepthGuard> guard;
  if (owner) guard.emplace(owner);
  if (FLevel > MaxExpressionDepth) Fail(u"Compile error: expression nested too deeply.");
  if (TokenCount() < 2) return;
  RemoveSorroundingParenthesis(C);
  if (TokenCount() < 2) {
    FToken = TokenCount() == 1 ? FTokens[0] : nullptr;
    return;
  }
  const std::vector<int32_t> at = FindLSOTI(C);
  if (!at.empty()) {
    SplitToChildren(C, at);
    return;
  }
  if (ParseFunction(C)) return;
  if (ParseVariable()) return;
  Fail(u"Compile error: syntax fault.");
}

void TExpNode::AddChild(const TBuildContext& C, std::span<TExpToken* const> Tokens) {
  FChildren.push_back(std::unique_ptr<TExpNode>(new TExpNode(FOwner, this, Tokens)));
  FChildren.back()->Build(C);
}

void TExpNode::RemoveSorroundingParenthesis(const TBuildContext& C) {
  // Only a pair that encloses the whole text goes: the first "(" must close
  // exactly at the last token. An unbalanced text keeps its parentheses and
  // fails as a syntax fault instead of losing them.
  size_t first = 0, last = FTokens.size() - 1;
  while (last > first && IsParen(FTokens[first], '(') && C.PartnerIn(FTokens, first) == last) {
    ++tParenScanSteps;
    ++first;
    --last;
  }
  if (first == 0) return;
  FTokens = first > last ? FTokens.first(0) : FTokens.subspan(first, last - first + 1);
}

std::vector<int32_t> TExpNode::FindLSOTI(const TBuildContext& C) {
  std::vector<int32_t> at;
  int32_t bestRank = 0;
  for (size_t i = 0; i < FTokens.size(); ++i) {
    ++tParenScanSteps;
    const TExpToken* t = FTokens[i];
    if (IsParen(t, '(')) {
      // A group closes inside the node and is stepped over whole; one that
      // does not holds the rest of the node, which has no operator outside.
      const size_t close = C.PartnerIn(FTokens, i);
      if (close == TBuildContext::NoPartner) break;
      i = close;
    } else if (IsParen(t, ')')) {
      Fail(u"Compile error: parenthesis mismatch.");
    } else if (t->GetTokenType() == ttOperation) {
      const int32_t rank = static_cast<int32_t>(std::strchr(kOperators, t->GetText()[0]) - kOperators) + 1;
      if (at.empty() || rank < bestRank) {
        at.clear();
        bestRank = rank;
      }
      if (rank == bestRank) at.push_back(static_cast<int32_t>(i));
    }
  }
  return at;
}

void TExpNode::SplitToChildren(const TBuildContext& C, const std::vector<int32_t>& At) {
  // Operands between the operators; the first may be empty (it counts 0).
  // The tree the run stands for splits at its last operator, the rest of
  // the run on the left: a binary operator needs every later operand, "!"
  // none of them and a first one.
  std::vector<std::span<TExpToken* const>> operands;
  operands.reserve(At.size() + 1);
  size_t from = 0;
  for (int32_t i : At) {
    operands.push_back(FTokens.subspan(from, static_cast<size_t>(i) - from));
    from = static_cast<size_t>(i) + 1;
  }
  operands.push_back(FTokens.subspan(from));
  FToken = FTokens[static_cast<size_t>(At.front())];
  FRun = At.size();
  const bool unary = FToken->GetText()[0] == '!';
  for (size_t k = 1; k < operands.size(); ++k)
    if (operands[k].empty() != unary) FOperandFault = unary ? TOperandFault::Extra : TOperandFault::Missing;
  if (unary && operands[0].empty()) FOperandFault = TOperandFault::Missing;
  FTokens = std::span<TExpToken* const>(&FToken, 1);
  for (size_t k = 0; k < operands.size(); ++k)
    if (k == 0 || !operands[k].empty()) AddChild(C, operands[k]);
}

bool TExpNode::ParseFunction(const TBuildContext& C) {
  const size_t n = FTokens.size();
  // NAME ( ... ): the call ends with a ")", not with an unclosed "(".
  if (n < 4 || FTokens[0]->GetTokenType() != ttString || !IsParen(FTokens[1], '(') || !IsParen(FTokens[n - 1], ')'))
    return false;
  FToken = FTokens[0];
  const std::span<TExpToken* const> inside = FTokens.subspan(2, n - 3);
  std::vector<std::span<TExpToken* const>> args;
  size_t from = 0;
  for (size_t i = 0; i < inside.size(); ++i) {
    ++tParenScanSteps;
    const TExpToken* t = inside[i];
    if (IsParen(t, '(')) {
      const size_t close = C.PartnerIn(inside, i);
      if (close == TBuildContext::NoPartner) break;
      i = close;
    } else if (IsParen(t, ')')) {
      Fail(u"Function parse error.");
    } else if (t->GetTokenType() == ttParamDelimitor) {
      args.push_back(inside.subspan(from, i - from));
      from = i + 1;
    }
  }
  args.push_back(inside.subspan(from));
  FTokens = std::span<TExpToken* const>(&FToken, 1);
  for (const auto& a : args) AddChild(C, a);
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
  // A lone operator token (the "-" of 2*-) has no operands at all.
  if (FChildren.empty()) Fail(kelexp::OperandFaultText(op, false));
  if (FOperandFault != TOperandFault::None) Fail(kelexp::OperandFaultText(op, FOperandFault == TOperandFault::Extra));
  FChildren[0]->Calculate(Value);
  if (op == '!') {
    // 3!! is (3!)!: the operator applies once per sign of the run.
    for (size_t i = 0; i < FRun; ++i) kelexp::ApplyOperator(op, std::move(Value), Variant(), Value);
    return;
  }
  if (op == '+') {
    AddRun(Value);
    return;
  }
  for (size_t i = 1; i < FChildren.size(); ++i) {
    Variant b;
    FChildren[i]->Calculate(b);
    kelexp::ApplyOperator(op, std::move(Value), std::move(b), Value);
  }
}

// Once a run of '+' holds a text that is neither blank nor a lone "-", every
// further operand is joined to it and it stays such a text. Joining through
// the value would copy and convert the whole text at each step, a chain of n
// operands costing n times its length; the run appends to one narrow text
// and makes the value once.
void TExpNode::AddRun(Variant& Value) {
  AnsiString text;
  bool joining = false;
  for (size_t i = 1; i < FChildren.size(); ++i) {
    Variant b;
    FChildren[i]->Calculate(b);
    if (!joining) {
      kelexp::ApplyOperator('+', std::move(Value), std::move(b), Value);
      if (Value.IsString() && !BlankOrMinus(Value)) {
        text = kelexp::NarrowText(Value);
        joining = true;
      }
    } else if (!BlankOrMinus(b)) {
      text += kelexp::NarrowText(b);
    }
  }
  if (joining) Value = kelexp::TextValue(text);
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
