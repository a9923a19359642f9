// TKelExpression: turns one expression text into one Variant. Operators
// + - * / ^ and postfix !, numbers, bracketed text literals, 61 built-in
// functions, user functions defined as text in Functions, and any other
// name through OnEvaluate. A name none of them resolves is 0, and is listed
// in Unresolved so that a caller can tell a typing error from a result.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "engines/kelexp/ExpTree.h"
#include "platform/controls/Component.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

// A non-visual component: an owner frees it with itself; without one its
// creator does.
class KELBOX_API TKelExpression : public TComponent {
 public:
  explicit TKelExpression(TComponent* AOwner = nullptr);
  ~TKelExpression() override;
  String ClassName() const override { return u"TKelExpression"; }

  const AnsiString& GetText() const { return FText; }
  // The first percent sign outside a bracketed literal becomes "/100" (50%
  // is stored as 50/100); a later one stays and fails the parse.
  void SetText(const AnsiString& Value);
  const AnsiString& GetInfo() const { return FInfo; }
  void SetInfo(const AnsiString& Value);  // Info cannot be changed
  // One user function a line, e.g. AREA(W,H)=W*H or RATE=7.
  TStringList* GetFunctions() const { return FFunctions.get(); }
  void SetFunctions(TStrings* Value);
  TEvaluateOrder GetEvaluateOrder() const { return FEvaluateOrder; }
  void SetEvaluateOrder(TEvaluateOrder Value) { FEvaluateOrder = Value; }
  const TOnEvaluate& GetOnEvaluate() const { return FOnEvaluate; }
  void SetOnEvaluate(TOnEvaluate Value) { FOnEvaluate = std::move(Value); }
  // Declared for callers that set it; the evaluator never fires it.
  const TOnVariable& GetOnVariable() const { return FOnVariable; }
  void SetOnVariable(TOnVariable Value) { FOnVariable = std::move(Value); }

  // Parses and evaluates Text anew on every read.
  Variant GetValue();
  void Compile();

  // A new TFunction for the first line of Functions whose name matches
  // (case-blind); nullptr when none.
  std::unique_ptr<TFunction> FindFunction(const AnsiString& Name);
  // Resolves one name with its evaluated arguments: the event (event-first
  // order), the built-ins, the user functions, the event (internal-first).
  // False when nothing resolved it: no built-in of that name takes this
  // many arguments, no user function has the name and no OnEvaluate
  // handler set Done. Result is then 0 (or what the handler left in it)
  // and the name is added to Unresolved.
  bool Evaluate(const String& Name, const std::vector<Variant>& Args, Variant& Result);
  // The names that did not resolve since the last Compile (GetValue) or
  // ClearUnresolved, each once, in the order met.
  const std::vector<String>& GetUnresolved() const { return FUnresolved; }
  void ClearUnresolved() { FUnresolved.clear(); }

  // Depth bookkeeping shared by every tree and user function of one
  // evaluation; raises when the bounds are passed.
  class TDepthGuard {
   public:
    explicit TDepthGuard(TKelExpression* Owner);
    ~TDepthGuard();
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

   private:
    TKelExpression* FOwner;
  };
  class TCallGuard {
   public:
    TCallGuard(TKelExpression* Owner, const AnsiString& Name);
    ~TCallGuard();
    TCallGuard(const TCallGuard&) = delete;
    TCallGuard& operator=(const TCallGuard&) = delete;

   private:
    TKelExpression* FOwner;
  };

 private:
  AnsiString FInfo;
  AnsiString FText;
  TEvaluateOrder FEvaluateOrder = eoInternalFirst;
  TOnEvaluate FOnEvaluate;
  TOnVariable FOnVariable;
  Variant FValue;
  std::unique_ptr<TStringList> FFunctions;
  int32_t FDepth = 0;
  int32_t FCallDepth = 0;
  // The user functions being evaluated now, outermost first (upper case).
  std::vector<AnsiString> FCalling;
  std::vector<String> FUnresolved;
};

namespace kelexp {
// One operator of the evaluator applied to evaluated operands: + joins when
// either side is text, - * / ^ read text operands as numbers (0 when one
// does not read), ! takes A alone. Raises the evaluator's errors.
KELBOX_API void ApplyOperator(char Op, Variant A, Variant B, Variant& Value);
// The index of the ")" that closes the "(" at Open; Tokens.size() when it
// never closes.
KELBOX_API size_t ClosingParen(const std::vector<TExpToken*>& Tokens, size_t Open);
// How many token positions the tree builder's scans (outer parentheses,
// the loosest operator, function arguments) have visited on this thread so
// far: the work of a parse, which grows with the length of its text.
KELBOX_API uint64_t ParenScanSteps();
}  // namespace kelexp

// The built-in library: true when Name (upper case) is a built-in that
// takes this many arguments; Value is then its result.
KELBOX_API bool EvaluateBuiltin(const AnsiString& UpperName, const std::vector<Variant>& Args, Variant& Value);
// The fewest arguments the built-in Name (upper case) takes; -1 when there
// is no built-in of that name.
KELBOX_API int32_t BuiltinMinArgs(const AnsiString& UpperName);

}  // namespace kelbox
