// The evaluator's inner classes: tokens, the tokenizer, the parse tree and
// user functions. Texts are single-byte (the process code page).
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

class TKelExpression;

// ttString is a name (function or parameter); ttVariable a bracketed literal.
enum TTokenType { ttNone, ttNumeric, ttParenthesis, ttOperation, ttString, ttParamDelimitor, ttVariable };

enum TEvaluateOrder { eoInternalFirst, eoEventFirst };

using TOnEvaluate = std::function<void(TObject* Sender, const String& Eval, const std::vector<Variant>& Args,
                                       int32_t ArgCount, Variant& Value, bool& Done)>;
using TOnVariable = std::function<void(TObject* Sender, const AnsiString& Variable, Variant& Value, bool& Done)>;

class KELBOX_API TExpToken : public TObject {
 public:
  TExpToken(AnsiString Text, TTokenType TokenType) : FText(std::move(Text)), FTokenType(TokenType) {}
  const AnsiString& GetText() const { return FText; }
  TTokenType GetTokenType() const { return FTokenType; }

 private:
  AnsiString FText;  // for a bracketed literal: the text between the brackets
  TTokenType FTokenType;
};

class KELBOX_API TExpParser : public TObject {
 public:
  TExpParser() = default;
  ~TExpParser() override;
  void Clear();
  void SetExpression(const AnsiString& S);
  const AnsiString& GetExpression() const { return FExpression; }
  TExpToken* ReadFirstToken();
  // The next token, appended to the list; nullptr at the end of the text.
  TExpToken* ReadNextToken();
  TExpToken* GetToken(int32_t Index) const { return FTokens[Index].get(); }
  int32_t TokenCount() const { return static_cast<int32_t>(FTokens.size()); }
  // Reads every token of the expression.
  void ReadAll();

 private:
  AnsiString FExpression;
  std::vector<std::unique_ptr<TExpToken>> FTokens;
  int32_t FPos = 1;  // 1-based
};

class TFunction;

// Bounds on how deep one evaluation goes (tree levels plus nested user
// function calls), so that neither deep nesting nor a user function that
// calls itself exhausts the stack. A run of operators of one kind is one
// level, however long: only parentheses and calls nest.
inline constexpr int32_t MaxExpressionDepth = 1000;
inline constexpr int32_t MaxFunctionNesting = 64;

// A node of the parse tree. An operator node holds one operand child per
// operand of a run of that operator (a+b+c is one node with three
// children, evaluated left to right as (a+b)+c), so that a long flat run
// builds no deeper than a short one.
class KELBOX_API TExpNode : public TObject {
 public:
  // Owner is the TKelExpression or TFunction that builds the tree. A node
  // made with a token list is the root of its tree: the nodes built below
  // it read their tokens from that list, which it keeps.
  TExpNode(TObject* Owner, TExpNode* Parent, std::vector<TExpToken*> Tokens);
  ~TExpNode() override;

  void Build();
  void Calculate(Variant& Value);
  void Evaluate(Variant& Value);
  void Variable(Variant& Value);

  TExpNode* GetChildren(int32_t Index) const { return FChildren[Index].get(); }
  int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
  TExpToken* GetToken(int32_t Index) const { return FTokens[static_cast<size_t>(Index)]; }
  int32_t TokenCount() const { return static_cast<int32_t>(FTokens.size()); }
  int32_t GetLevel() const { return FLevel; }
  TExpNode* GetParent() const { return FParent; }

  TOnEvaluate FOnEvaluate;  // node-level hooks, unset unless a caller sets them
  TOnVariable FOnVariable;

 private:
  struct TBuildContext;
  TExpNode(TObject* Owner, TExpNode* Parent, std::span<TExpToken* const> Tokens);
  void Build(const TBuildContext& C);
  void RemoveSorroundingParenthesis(const TBuildContext& C);
  // Every position of the loosest operator outside parentheses (the kind
  // whose last one the tree splits at), left to right; empty when none.
  std::vector<int32_t> FindLSOTI(const TBuildContext& C);
  void SplitToChildren(const TBuildContext& C, const std::vector<int32_t>& At);
  bool ParseFunction(const TBuildContext& C);
  bool ParseVariable();
  void CalcOperation(Variant& Value);
  void AddRun(Variant& Value);
  TKelExpression* Expression() const;
  void AddChild(const TBuildContext& C, std::span<TExpToken* const> Tokens);

  TObject* FOwner;
  TExpNode* FParent;
  std::vector<std::unique_ptr<TExpNode>> FChildren;
  std::vector<TExpToken*> FTreeTokens;  // the root's: the tree's token list
  std::span<TExpToken* const> FTokens;  // not owned
  int32_t FLevel;
  TExpToken* FToken = nullptr;
  // An operator with an operand missing (--1, 1+) or one too many (2!3):
  // the node raises when it is calculated, naming the operator and what is
  // wrong with it.
  enum class TOperandFault : uint8_t { None, Missing, Extra };
  TOperandFault FOperandFault = TOperandFault::None;
  size_t FRun = 0;  // the operators of an operator node's run
};

// One user function, defined by a line such as AREA(W,H)=W*H.
class KELBOX_API TFunction : public TObject {
 public:
  explicit TFunction(TKelExpression* Owner);
  ~TFunction() override;
  void SetAsString(const AnsiString& S);
  const AnsiString& GetAsString() const { return FAsString; }
  const AnsiString& GetName() const { return FName; }
  const AnsiString& GetHead() const { return FHead; }
  const AnsiString& GetFunction() const { return FFunction; }
  int32_t GetArgCount() const { return FArgCount; }
  const std::vector<AnsiString>& GetArgs() const { return FArgs; }
  TKelExpression* GetOwner() const { return FOwner; }

  double Call(const std::vector<Variant>& Args);
  // Resolves a name met in the body: a parameter, else through the owner.
  void EvalArgs(TObject* Sender, const String& Name, const std::vector<Variant>& Args, int32_t ArgCount,
                Variant& Result);

 private:
  AnsiString FAsString, FName, FHead, FFunction;
  TKelExpression* FOwner;
  int32_t FArgCount = 0;
  std::vector<AnsiString> FArgs;
  std::vector<double> FValues;
};

}  // namespace kelbox
