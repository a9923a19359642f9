#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engines/kelexp/KelExp.h"
#include "platform/rtl/DivByZero.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

Variant Eval(const std::string& text, TKelExpression* e = nullptr) {
  TKelExpression own;
  if (!e) e = &own;
  e->SetText(text);
  return e->GetValue();
}

// The message of the Exception that evaluating text raises ("" if none).
std::string ErrorOf(const std::string& text, TKelExpression* e = nullptr) {
  try {
    Eval(text, e);
  } catch (const Exception& ex) {
    return StringToUtf8(ex.Message());
  }
  return "";
}

// The evaluator is a component: its owner lists it and frees it with
// itself, telling whoever asked to hear of it.
TEST(KelExp, IsAComponentItsOwnerFrees) {
  struct Watcher : TComponent {
    using TComponent::TComponent;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      if (Operation == opRemove) Gone = AComponent;
      TComponent::Notification(AComponent, Operation);
    }
    TComponent* Gone = nullptr;
  };
  Watcher watcher(nullptr);
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* e = new TKelExpression(owner.get());
  EXPECT_EQ(e->GetOwner(), owner.get());
  ASSERT_EQ(owner->GetComponentCount(), 1);
  EXPECT_EQ(owner->GetComponents(0), e);
  EXPECT_EQ(e->ClassName(), u"TKelExpression");
  e->SetText("1+2");
  EXPECT_EQ(e->GetValue().AsDouble(), 3.0);
  e->FreeNotification(&watcher);
  owner.reset();
  EXPECT_EQ(watcher.Gone, e);

  TKelExpression alone(nullptr);
  EXPECT_EQ(alone.GetOwner(), nullptr);
}

struct NumCase {
  const char* Text;
  double Expected;
};

TEST(KelExp, NumbersAndOperators) {
  const NumCase cases[] = {
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"2^3^2", 64},
      {"10-4-3", 3},
      {"-2^2", -4},
      {"(0-3)*2", -6},
      {"2/3*4", 8.0 / 3},
      {"3!", 6},
      {"0!", 1},
      {"2.5!", 6},
      {"50%", 0.5},
      {"(1+1)%", 0.02},
      {"1E-5-3", 1e-5 - 3},
      {"12.5E-3", 0.0125},
      {"((7))", 7},
      {"1E", 0},
      {"", 0},
      {"PI", std::numbers::pi},
      {"PI(1)", std::numbers::pi},
      // a run of one operator is taken left to right, one loosest kind at a time
      {"1-2+3-4+5", 3},
      {"2*3*4/2/3", 4},
      {"3!!", 720},
      {"-5-3", -8},
      {"1-2-3*2", -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_NEAR(Eval(c.Text).AsDouble(), c.Expected, 1e-12);
  }
}

TEST(KelExp, BuiltIns) {
  const NumCase cases[] = {
      {"SUM(1,2,3)", 6},      {"sum(1)", 1},          {"SUM(1.5,2,3)*4-ABS(-2)", 24},
      {"AVG(1,2,3,6)", 3},    {"SQRT(-4)", 0},        {"SQRT(16)", 4},
      {"LOG(100)", 2},        {"LOG(8,2)", 3},        {"LOG(0)", 0},
      {"LN(0)", 0},           {"POWER(2,10)", 1024},  {"CEILING(1.2)", 2},
      {"CEILING(0-1.2)", -1}, {"CEILING(3E9)", 0},    {"CEILING(0-3E9)", 0},
      {"FLOOR(0-1.5)", -2},   {"FLOOR(3E9)", 0},      {"INT(0-2.7)", -2},
      {"FRAC(2.25)", 0.25},   {"FACT(0)", 1},         {"FACT(5)", 120},
      {"FACT(20)", 2432902008176640000.0},            {"FACTDOUBLE(7)", 105},
      {"COMBIN(5,2)", 10},    {"COMBIN(200,2)", 19900},
      {"GCD(12,18,24)", 6},   {"GCD(7,7)", 7},        {"GCD(5,0)", 0},
      {"LCM(4,6)", 12},       {"LCM(0-4,6)", -12},    {"LCM(0,5)", 0},
      {"MOD(7,3)", 1},        {"MOD(0-7,3)", -1},     {"MAX(1,5,3)", 5},
      {"MIN(4,2,8)", 2},      {"ROUND(2.5)", 3},      {"ROUND(0-2.5)", -3},
      {"ROUND(2.4999)", 2},   {"ROUND(2E9)", 0},      {"TRUNC(0-2.7)", -2},
      {"RADIANS(180)", std::numbers::pi},             {"DEGREES(PI)", 180},
      {"ASIN(2)", 0},         {"ACOSH(0.5)", 0},      {"EXP(20000)", 0},
      {"SQR(3)", 9},          {"ATAN2(1,1)", std::numbers::pi / 4},
      {"LEN([abc])", 3},      {"LENGTH([])", 0},      {"FIND([b],[abc])", 2},
      {"SEARCH([B],[abc])", 2}, {"FIND([B],[abc])", 0}, {"POS([a],[banana],3)", 4},
      {"POS([a],[banana],0)", 2}, {"VALUE([2.5])", 2.5}, {"VALUE([x])", 0},
      {"STRTOINT([42])", 42}, {"STRTOINT([4x])", 0},  {"RAND(0)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_NEAR(Eval(c.Text).AsDouble(), c.Expected, 1e-9 * std::max(1.0, std::fabs(c.Expected)));
  }
  for (int i = 0; i < 20; ++i) {
    double r = Eval("RANDBETWEEN(3,5)").AsDouble();
    EXPECT_TRUE(r >= 3 && r <= 5) << r;
  }
}

TEST(KelExp, Texts) {
  const std::pair<const char*, const char*> cases[] = {
      {"[abc]+1", "abc1"},
      {"CONCATENATE([a],[b])", "ab"},
      {"[net sum]", "net sum"},
      {"[ 50% ]", " 50% "},
      {"LEFT([abcdef],2)", "ab"},
      {"RIGHT([abcdef],2)", "ef"},
      {"RIGHT([abc],9)", "abc"},
      {"MID([abcdef],2,3)", "bcd"},
      {"COPY([abcdef],0,2)", "ab"},
      {"UPPER([aBc])", "ABC"},
      {"LOWER([aBc])", "abc"},
      {"TRIM([  x ])", "x"},
      {"TEXT(1.5)", "1.5"},
      {"INTTOSTR(42)", "42"},
      {"[ ]+[x]", "x"},
      // Blank and lone "-" operands join as nothing, before the run holds a
      // text and after; numbers before the first text add up first.
      {"[a]+1+[ ]+[-]+2", "a12"},
      {"[ ]+[-]+1+[x]", "1x"},
      {"1+2+[x]+[ -]", "3x"},
      {"[-]+[-]", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Variant v = Eval(text);
    EXPECT_TRUE(v.IsString());
    EXPECT_EQ(StringToUtf8(v.AsString()), expected);
  }
}

TEST(KelExp, ErrorTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"1/0", "Floating point division by zero \"1 / 0\" 。"},
      {"[7]/[0]", "Floating point division by zero \"7 / 0\" 。"},
      // integer division: the runtime's own error
      {"MOD(5,0)", "Division by zero"},
      {"LCM(4,0.5)", "Division by zero"},
      {"#1", "Parse error: illegal character \"#\" at position 1."},
      {"1 + $", "Parse error: illegal character \"$\" at position 5."},
      // only the first percent sign divides by 100
      {"10%+20%", "Parse error: illegal character \"%\" at position 10."},
      {"(1+2", "Compile error: syntax fault."},
      {"1+2)", "Compile error: parenthesis mismatch."},
      {"SUM()", "Compile error: syntax fault."},
      {"2 3", "Compile error: syntax fault."},
      {"F(1)(2)", "Function parse error."},
      // outer parentheses go only when they enclose the whole text
      {"(SUM(1,2()", "Compile error: syntax fault."},
      {"(ABS(1()", "Compile error: syntax fault."},
      {"SUM(1,2(", "Compile error: syntax fault."},
      // an operator without its operand, or "!" with one after it
      {"2*-3", "Calculate error: syntax tree fault."},
      {"1++2", "Calculate error: syntax tree fault."},
      {"1+", "Calculate error: syntax tree fault."},
      {"!5", "Calculate error: syntax tree fault."},
      {"5!3", "Calculate error: syntax tree fault."},
      {"!!", "Calculate error: syntax tree fault."},
      {"-", "Calculate error: syntax tree fault."},
      {"--5", "Calculate error: syntax tree fault."},
      {"FACT(171)", "Calculate error: FACT out of range."},
      {"171!", "Calculate error: ! out of range."},
      {"FACTDOUBLE(400)", "Calculate error: FACTDOUBLE out of range."},
      {"MOD(1E19,2)", "Calculate error: MOD out of range."},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorOf(text), expected);
  }
  // the division error is the platform's general exception class
  TKelExpression e;
  e.SetText("1/0");
  EXPECT_THROW(e.GetValue(), Exception);
  // an integer division by zero is the runtime's integer error
  for (const char* text : {"MOD(5,0)", "LCM(4,0.5)"}) {
    e.SetText(text);
    EXPECT_THROW(e.GetValue(), EDivByZero) << text;
  }
}

TEST(KelExp, DeepNestingStopsWithAnError) {
  std::string nested = "1";
  for (int i = 0; i < 200; ++i) nested = "1+(" + nested + ")";
  EXPECT_DOUBLE_EQ(Eval(nested).AsDouble(), 201);
  for (int i = 0; i < 2000; ++i) nested = "1+(" + nested + ")";
  EXPECT_EQ(ErrorOf(nested), "Compile error: expression nested too deeply.");
  std::string parens(3000, '(');
  EXPECT_DOUBLE_EQ(Eval(parens + "2" + std::string(3000, ')')).AsDouble(), 2);
  std::string calls;
  for (int i = 0; i < 3000; ++i) calls += "ABS(";
  EXPECT_EQ(ErrorOf(calls + "1" + std::string(3000, ')')), "Compile error: expression nested too deeply.");
}

// The work of unwrapping parentheses grows with the text: twice the nesting
// visits about twice the token positions, where pairing each layer anew
// visited a quadratic number. Nesting far past the tree's depth bound is
// unwrapped without recursion and keeps its value.
TEST(KelExp, NestedParenthesesTakeLinearWork) {
  auto nested = [](int Depth, const std::string& Inner) {
    return std::string(static_cast<size_t>(Depth), '(') + Inner + std::string(static_cast<size_t>(Depth), ')');
  };
  auto steps = [&](int Depth) {
    const uint64_t before = kelexp::ParenScanSteps();
    EXPECT_DOUBLE_EQ(Eval(nested(Depth, "1+2")).AsDouble(), 3);
    return kelexp::ParenScanSteps() - before;
  };
  const uint64_t n = steps(2000), n2 = steps(4000), n4 = steps(8000);
  EXPECT_GT(n, 0u);
  EXPECT_LE(n2, n * 21 / 10);
  EXPECT_LE(n4, n * 42 / 10);
  EXPECT_DOUBLE_EQ(Eval(nested(100000, "7")).AsDouble(), 7);
  EXPECT_DOUBLE_EQ(Eval(nested(3, "(1+2)*(3)") + "-" + nested(2, "4")).AsDouble(), 5);
  // A pair that does not enclose the whole text stays.
  EXPECT_EQ(ErrorOf(nested(50000, "1") + ")"), "Compile error: parenthesis mismatch.");
  EXPECT_EQ(ErrorOf("(" + nested(50000, "1")), "Compile error: syntax fault.");
}

// A run of operators is flat however long it is: it evaluates, and the
// tree builder visits a fixed number of token positions per token of it.
// Nesting is bounded, and the bound is met before the work below it is
// done: a thousand calls around a long sum are refused after visiting
// about as many positions as the text has tokens, and a run of minus signs
// is refused as the operators without operands it is, however long.
TEST(KelExp, FlatRunsEvaluateAndDeepNestingIsRefusedInLinearWork) {
  const auto sum = [](int Terms, const char* Op) {
    std::string s = "1";
    for (int i = 1; i < Terms; ++i) s += std::string(Op) + "1";
    return s;
  };
  const auto steps = [](const std::string& Text) {
    const uint64_t before = kelexp::ParenScanSteps();
    (void)ErrorOf(Text);
    return kelexp::ParenScanSteps() - before;
  };
  EXPECT_DOUBLE_EQ(Eval(sum(5001, "+")).AsDouble(), 5001);
  // A text in front makes the run one long join.
  EXPECT_EQ(StringToUtf8(Eval("[a]+" + sum(100000, "+")).AsString()), "a" + std::string(100000, '1'));
  EXPECT_DOUBLE_EQ(Eval(sum(100000, "+")).AsDouble(), 100000);
  EXPECT_DOUBLE_EQ(Eval(sum(100000, "-")).AsDouble(), 1 - 99999);
  EXPECT_DOUBLE_EQ(Eval(sum(30000, "*") + "+" + sum(30000, "/") + "-2^" + sum(3, "^")).AsDouble(), 0);
  for (const int terms : {10000, 20000, 40000}) {
    SCOPED_TRACE(terms);
    const std::string flat = sum(terms, "+");
    EXPECT_LE(steps(flat), 4u * 2 * terms);
    std::string calls;
    for (int i = 0; i < MaxExpressionDepth + 1; ++i) calls += "ABS(";
    const std::string deep = calls + flat + std::string(MaxExpressionDepth + 1, ')');
    EXPECT_EQ(ErrorOf(deep), "Compile error: expression nested too deeply.");
    EXPECT_LE(steps(deep), 4u * (2 * terms + 2 * (MaxExpressionDepth + 1)));
  }
  for (const int signs : {2, MaxExpressionDepth - 1, MaxExpressionDepth, MaxExpressionDepth + 1, 100000}) {
    SCOPED_TRACE(signs);
    const std::string minus = std::string(static_cast<size_t>(signs), '-') + "5";
    EXPECT_EQ(ErrorOf(minus), "Calculate error: syntax tree fault.");
    EXPECT_LE(steps(minus), 4u * (signs + 1));
  }
}

TEST(KelExp, UserFunctions) {
  TKelExpression e;
  TStringList lines;
  lines.Add(u"");
  lines.Add(u"AREA(W,H)=W*H");
  lines.Add(u"RATE=7");
  lines.Add(u"SUM(A)=100");
  lines.Add(u"TWICE(X)=AREA(X,2)+PI-PI");
  lines.Add(u"LOOP(X)=LOOP(X)+1");
  lines.Add(u"PING=1+PONG");
  lines.Add(u"PONG=2+Ping");
  lines.Add(u"QUAD(X)=AREA(X,X)+AREA(1,1)");
  lines.Add(u"HALF(X,Y)=Y/2");
  e.SetFunctions(&lines);
  EXPECT_DOUBLE_EQ(Eval("AREA(3,4)", &e).AsDouble(), 12);
  EXPECT_DOUBLE_EQ(Eval("area(3,4)+RATE", &e).AsDouble(), 19);
  EXPECT_DOUBLE_EQ(Eval("SUM(1,2)", &e).AsDouble(), 3);  // the built-in wins
  EXPECT_DOUBLE_EQ(Eval("TWICE(5)", &e).AsDouble(), 10);
  // A function reached again inside itself, directly or through another,
  // fails at once; one called twice side by side does not.
  EXPECT_EQ(ErrorOf("LOOP(1)", &e), "Calculate error: function \"LOOP\" calls itself.");
  EXPECT_EQ(ErrorOf("PING", &e), "Calculate error: function \"Ping\" calls itself.");
  EXPECT_DOUBLE_EQ(Eval("QUAD(3)+QUAD(1)", &e).AsDouble(), 12);
  EXPECT_EQ(ErrorOf("HALF(1)", &e), "Function \"HALF\" was called without a value for \"Y\".");
  EXPECT_DOUBLE_EQ(Eval("UNKNOWN(1)", &e).AsDouble(), 0);
}

TEST(KelExp, FunctionHeaders) {
  struct Case {
    const char* Line;
    const char* Error;  // "" when valid
    const char* Name;
    int Args;
  };
  const Case cases[] = {
      {"AREA(W,H)=W*H", "", "AREA", 2},
      {"RATE=7", "", "RATE", 0},
      {"F()=1", "", "F", 0},
      {"NOEQUALS", "", "", 0},
      {"1X=2", "Function \"1X=2\" is not valid.", "", 0},
      {"F)=1", "Function header \"F)\" is not valid.", "", 0},
      {"F(A=1", "Function header \"F(A\" is not valid.", "", 0},
      {"F(A B)=1", "Function parse error: delimitor \";\" expected between arguments.", "", 0},
      {"F((A)=1", "Function header \"F((A)\" is not valid.", "", 0},
  };
  TKelExpression owner;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    TFunction f(&owner);
    std::string error;
    try {
      f.SetAsString(c.Line);
    } catch (const Exception& ex) {
      error = StringToUtf8(ex.Message());
    }
    EXPECT_EQ(error, c.Error);
    if (!*c.Error) {
      EXPECT_EQ(f.GetName(), c.Name);
      EXPECT_EQ(f.GetArgCount(), c.Args);
    }
  }
}

TEST(KelExp, OnEvaluateOrder) {
  TKelExpression e;
  std::vector<std::string> seen;
  e.SetOnEvaluate([&](TObject*, const String& name, const std::vector<Variant>& args, int32_t count, Variant& value,
                      bool& done) {
    seen.push_back(StringToUtf8(name));
    EXPECT_EQ(static_cast<int32_t>(args.size()), count);
    if (name == u"SUM" || name == u"Tax") {
      value = Variant(count > 0 ? args[0].AsDouble() * 100 : 42.0);
      done = true;
    }
  });
  TStringList lines;
  lines.Add(u"USER=5");
  e.SetFunctions(&lines);

  // internal first: built-ins and user functions never reach the handler
  EXPECT_DOUBLE_EQ(Eval("SUM(1,2)+USER+Tax", &e).AsDouble(), 3 + 5 + 42);
  EXPECT_EQ(seen, std::vector<std::string>{"Tax"});

  seen.clear();
  e.SetEvaluateOrder(eoEventFirst);
  EXPECT_DOUBLE_EQ(Eval("SUM(1,2)", &e).AsDouble(), 100);
  EXPECT_DOUBLE_EQ(Eval("USER", &e).AsDouble(), 5);  // not done: resolution goes on
  EXPECT_EQ(seen, (std::vector<std::string>{"SUM", "USER"}));
}

// A name nothing resolves is still 0 (extra arguments stay ignored), and
// the evaluator lists it, once, until the next evaluation.
TEST(KelExp, UnresolvedNamesAreZeroAndListed) {
  TKelExpression e;
  TStringList lines;
  lines.Add(u"TWICE(X)=2*X+NOPE");
  e.SetFunctions(&lines);
  EXPECT_DOUBLE_EQ(Eval("FOO(1)+2+Bar+FOO+MID([abc],1)+ABS(0-1,7,8)+TWICE(3)", &e).AsDouble(), 2 + 1 + 6);
  EXPECT_EQ(e.GetUnresolved(), (std::vector<String>{u"FOO", u"Bar", u"MID", u"NOPE"}));
  EXPECT_DOUBLE_EQ(Eval("PI(1)+SUM(1,2)", &e).AsDouble(), std::numbers::pi + 3);
  EXPECT_TRUE(e.GetUnresolved().empty()) << "each evaluation starts a new list";

  // A handler resolves what it marks done; what it leaves keeps its value
  // but is listed.
  e.SetOnEvaluate([](TObject*, const String& name, const std::vector<Variant>&, int32_t, Variant& value, bool& done) {
    value = Variant(10.0);
    done = name == u"KNOWN";
  });
  EXPECT_DOUBLE_EQ(Eval("KNOWN+OTHER", &e).AsDouble(), 20);
  EXPECT_EQ(e.GetUnresolved(), std::vector<String>{u"OTHER"});
  std::vector<Variant> none;
  Variant v;
  EXPECT_TRUE(e.Evaluate(u"KNOWN", none, v));
  EXPECT_FALSE(e.Evaluate(u"ELSE", none, v));
  EXPECT_EQ(e.GetUnresolved(), (std::vector<String>{u"OTHER", u"ELSE"}));
  e.ClearUnresolved();
  EXPECT_TRUE(e.GetUnresolved().empty());
  e.SetEvaluateOrder(eoEventFirst);
  EXPECT_DOUBLE_EQ(Eval("KNOWN+OTHER+SUM(1)", &e).AsDouble(), 11);
  EXPECT_EQ(e.GetUnresolved(), std::vector<String>{u"OTHER"});
  EXPECT_EQ(BuiltinMinArgs("MID"), 3);
  EXPECT_EQ(BuiltinMinArgs("PI"), 0);
  EXPECT_EQ(BuiltinMinArgs("AVERAGE"), -1);
}

TEST(KelExp, TokenizerAndTextRewrite) {
  TExpParser p;
  p.SetExpression("  12.5E-3+A1B*[net sum]-1e5 ");
  p.ReadAll();
  std::vector<std::pair<std::string, TTokenType>> got;
  for (int32_t i = 0; i < p.TokenCount(); ++i) got.emplace_back(p.GetToken(i)->GetText(), p.GetToken(i)->GetTokenType());
  const std::vector<std::pair<std::string, TTokenType>> want = {
      {"12.5E-3", ttNumeric}, {"+", ttOperation}, {"A1B", ttString},   {"*", ttOperation},
      {"net sum", ttVariable}, {"-", ttOperation}, {"1", ttNumeric},   {"e5", ttString}};
  EXPECT_EQ(got, want);

  TKelExpression e;
  e.SetText("[5%]+(2)%+10%");
  EXPECT_EQ(e.GetText(), "[5%]+(2)/100+10%");
  EXPECT_EQ(e.GetInfo(), "Kelbox expression evaluator");
  e.SetInfo("changed");
  EXPECT_EQ(e.GetInfo(), "Kelbox expression evaluator");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
