// The component: text, compile-and-evaluate, and name resolution.
#include "engines/kelexp/KelExp.h"

#include <algorithm>

#include "engines/kelexp/ExpSupport.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TKelExpression::TKelExpression(TComponent* AOwner)
    : TComponent(AOwner), FInfo("Kelbox expression evaluator"), FFunctions(std::make_unique<TStringList>()) {}

TKelExpression::~TKelExpression() = default;

void TKelExpression::SetText(const AnsiString& Value) {
  // FText holds the converted text, so this test also protects a text that is read back and set
  // again: 10%+5% is stored as 10/100+5%, and without the test the remaining percent sign would be
  // converted too.
  if (Value == FText) return;
  // The first percent sign divides by 100 (a later one is an illegal
  // character); inside a bracketed literal it is text, which stays as
  // written.
  AnsiString text;
  text.reserve(Value.size() + 8);
  bool inLiteral = false, percent = false;
  for (char c : Value) {
    if (c == '[') inLiteral = true;
    else if (c == ']') inLiteral = false;
    if (c == '%' && !inLiteral && !percent) {
      percent = true;
      text += "/100";
      continue;
    }
    text += c;
  }
  FText = std::move(text);
}

void TKelExpression::SetInfo(const AnsiString&) {}

void TKelExpression::SetFunctions(TStrings* Value) { FFunctions->Assign(Value); }

Variant TKelExpression::GetValue() {
  Compile();
  return FValue;
}

// Takes the text through tokens and tree to a value. FValue is assigned last, so an error raised
// on the way leaves the previous result in place, while FUnresolved has already been emptied.
void TKelExpression::Compile() {
  FUnresolved.clear();
  TExpParser parser;
  parser.SetExpression(FText);
  parser.ReadAll();
  std::vector<TExpToken*> tokens;
  tokens.reserve(parser.TokenCount());
  for (int32_t i = 0; i < parser.TokenCount(); ++i) tokens.push_back(parser.GetToken(i));
  TExpNode root(this, nullptr, std::move(tokens));
  root.Build();
  Variant value;
  root.Calculate(value);
  FValue = std::move(value);
}

// Builds a TFunction from one line after another, so the lines up to the match are parsed on each
// lookup, and a bad header among them raises instead of being passed over. Where two lines share a
// name, the upper one wins.
std::unique_ptr<TFunction> TKelExpression::FindFunction(const AnsiString& Name) {
  const AnsiString wanted = UpperCase(Name);
  for (int32_t i = 0; i < FFunctions->Count(); ++i) {
    const AnsiString line = StringToAnsi(FFunctions->GetStrings(i));
    if (Trim(line).empty()) continue;
    auto f = std::make_unique<TFunction>(this);
    f->SetAsString(line);
    if (UpperCase(f->GetName()) == wanted) return f;
  }
  return nullptr;
}

bool TKelExpression::Evaluate(const String& Name, const std::vector<Variant>& Args, Variant& Result) {
  const int32_t count = static_cast<int32_t>(Args.size());
  if (FEvaluateOrder == eoEventFirst && FOnEvaluate) {
    bool done = false;
    FOnEvaluate(this, Name, Args, count, Result, done);
    if (done) return true;
  }
  // Drops whatever a handler that left done false put into Result, so the later steps start from
  // 0.
  Result = Variant(0);
  const AnsiString name = StringToAnsi(Name);
  // A built-in hides a user function of the same name only for the argument counts it accepts;
  // with another count the search goes on to Functions.
  if (EvaluateBuiltin(UpperCase(name), Args, Result)) return true;
  if (auto f = FindFunction(name)) {
    // Args are evaluated already, so in F(F(2)) the inner call has ended before the outer guard
    // exists, and it does not count as recursion.
    TCallGuard guard(this, name);
    Result = Variant(f->Call(Args));
    return true;
  }
  bool done = false;
  if (FEvaluateOrder == eoInternalFirst && FOnEvaluate) FOnEvaluate(this, Name, Args, count, Result, done);
  else Result = Variant(0);
  // The value stays what it was (0, or the handler's), as callers have
  // always had it; the list tells them it is no result.
  if (!done && std::find(FUnresolved.begin(), FUnresolved.end(), Name) == FUnresolved.end())
    FUnresolved.push_back(Name);
  return done;
}

TKelExpression::TDepthGuard::TDepthGuard(TKelExpression* Owner) : FOwner(Owner) {
  // The test comes before the increment because a constructor that raises gets no destructor call;
  // counting first would leave FDepth one too high from then on.
  if (FOwner->FDepth >= MaxExpressionDepth) kelexp::Fail(u"Compile error: expression nested too deeply.");
  ++FOwner->FDepth;
}

TKelExpression::TDepthGuard::~TDepthGuard() { --FOwner->FDepth; }

// The language has no conditional, so a user function reached again while
// it is being evaluated would only go round until the nesting limit, each
// round evaluating its whole body: it fails at once, and the cost of an
// evaluation stays within the texts it is given.
TKelExpression::TCallGuard::TCallGuard(TKelExpression* Owner, const AnsiString& Name) : FOwner(Owner) {
  // As in TDepthGuard, both checks come before any change, since no destructor would undo it after
  // a raise.
  if (FOwner->FCallDepth >= MaxFunctionNesting)
    kelexp::Fail(u"Calculate error: function \"" + AnsiToString(Name) + u"\" nested too deeply.");
  const AnsiString key = UpperCase(Name);
  if (std::find(FOwner->FCalling.begin(), FOwner->FCalling.end(), key) != FOwner->FCalling.end())
    kelexp::Fail(u"Calculate error: function \"" + AnsiToString(Name) + u"\" calls itself.");
  FOwner->FCalling.push_back(key);
  ++FOwner->FCallDepth;
}

TKelExpression::TCallGuard::~TCallGuard() {
  --FOwner->FCallDepth;
  FOwner->FCalling.pop_back();
}

// ---- user functions ----

TFunction::TFunction(TKelExpression* Owner) : FOwner(Owner) {}

TFunction::~TFunction() = default;

// Splits at the first equals sign and reads the head with the expression parser: AREA(W,H)=W*H
// gives the name AREA, the parameters W and H and the body W*H. The body is not parsed until Call,
// so mistakes in it do not show here.
void TFunction::SetAsString(const AnsiString& S) {
  FArgs.clear();
  FArgCount = 0;
  FAsString = S;
  FName.clear();
  FHead.clear();
  FFunction.clear();
  const size_t eq = S.find('=');
  if (eq == AnsiString::npos) return;
  FHead = S.substr(0, eq);
  FFunction = S.substr(eq + 1);

  const String head = AnsiToString(FHead);
  auto headInvalid = [&]() { kelexp::Fail(u"Function header \"" + head + u"\" is not valid."); };
  TExpParser parser;
  parser.SetExpression(FHead);
  TExpToken* t = parser.ReadFirstToken();
  if (t == nullptr || t->GetTokenType() != ttString)
    kelexp::Fail(u"Function \"" + AnsiToString(S) + u"\" is not valid.");
  FName = t->GetText();
  t = parser.ReadNextToken();
  if (t == nullptr || t->GetTokenType() != ttParenthesis) return;  // no parameter list
  if (t->GetText() != "(") headInvalid();
  // Switches between two states: after a name only a delimiter or the closing parenthesis will do;
  // otherwise a name is taken or, as in F(), the list ends.
  bool afterName = false;
  for (;;) {
    t = parser.ReadNextToken();
    if (t == nullptr) headInvalid();
    const bool closing = t->GetTokenType() == ttParenthesis && t->GetText() == ")";
    if (afterName) {
      if (closing) return;
      if (t->GetTokenType() != ttParamDelimitor)
        kelexp::Fail(u"Function parse error: delimitor \";\" expected between arguments.");
      afterName = false;
    } else if (t->GetTokenType() == ttString) {
      FArgs.push_back(t->GetText());
      FArgCount = static_cast<int32_t>(FArgs.size());
      afterName = true;
    } else if (t->GetTokenType() == ttParenthesis) {
      if (closing) return;
      headInvalid();
    }
  }
}

// Binds arguments to parameters by position, as numbers, and parses the body afresh: AREA(3,4)
// with the body W*H stores 3 and 4 and returns 12. The argument count is not checked here; a
// missing value raises in EvalArgs once its parameter is used.
double TFunction::Call(const std::vector<Variant>& Args) {
  FValues.clear();
  for (const Variant& a : Args) FValues.push_back(a.AsDouble());
  TExpParser parser;
  parser.SetExpression(FFunction);
  parser.ReadAll();
  std::vector<TExpToken*> tokens;
  for (int32_t i = 0; i < parser.TokenCount(); ++i) tokens.push_back(parser.GetToken(i));
  TExpNode root(this, nullptr, std::move(tokens));
  root.Build();
  Variant value;
  root.Calculate(value);
  return value.AsDouble();
}

// Parameters are matched first, so they hide built-ins and user functions of the same name; other
// names take the owner's usual path.
void TFunction::EvalArgs(TObject*, const String& Name, const std::vector<Variant>& Args, int32_t,
                         Variant& Result) {
  const AnsiString wanted = UpperCase(StringToAnsi(Name));
  for (size_t i = 0; i < FArgs.size(); ++i) {
    if (UpperCase(FArgs[i]) != wanted) continue;
    if (i >= FValues.size())
      kelexp::Fail(u"Function \"" + AnsiToString(FName) + u"\" was called without a value for \"" +
                   AnsiToString(FArgs[i]) + u"\".");
    Result = Variant(FValues[i]);
    return;
  }
  if (FOwner) FOwner->Evaluate(Name, Args, Result);
}

}  // namespace kelbox
