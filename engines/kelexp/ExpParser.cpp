// The tokenizer: splits an expression text into numbers, names, bracketed
// literals, operators, parentheses and argument delimiters.
#include <cstring>

#include "engines/kelexp/ExpSupport.h"
#include "engines/kelexp/ExpTree.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

constexpr const char* kNameFirst = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
constexpr const char* kNameNext = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$#@0123456789";
constexpr const char* kOperators = "+-*/^!";

// strchr also matches the terminating zero of the set, so a zero byte has to be ruled out first or
// it would pass as an operator.
bool In(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// The class of one character, at the start of a token or inside one.
TTokenType Classify(char c, bool start) {
  if (c == '(' || c == ')') return ttParenthesis;
  if (c == ',') return ttParamDelimitor;
  if (c == '[' || c == ']') return ttVariable;
  if (In(c, kOperators)) return ttOperation;
  // Digits are tested before names, so a digit inside a name such as A1 comes back as ttNumeric;
  // ReadNextToken joins it to the name by a rule of its own.
  if ((c >= '0' && c <= '9') || c == '.') return ttNumeric;
  if (In(c, start ? kNameFirst : kNameNext)) return ttString;
  return ttNone;
}

}  // namespace

TExpParser::~TExpParser() = default;

// Destroys the tokens, so pointers handed out earlier, including those a parse tree holds, must
// not be used afterwards.
void TExpParser::Clear() { FTokens.clear(); }

// Leaves the token list and the position alone; ReadFirstToken resets both, so reading a new text
// must start there.
void TExpParser::SetExpression(const AnsiString& S) { FExpression = Trim(S); }

TExpToken* TExpParser::ReadFirstToken() {
  Clear();
  FPos = 1;
  return ReadNextToken();
}

void TExpParser::ReadAll() {
  if (ReadFirstToken() == nullptr) return;
  while (ReadNextToken() != nullptr) {
  }
}

TExpToken* TExpParser::ReadNextToken() {
  const AnsiString& e = FExpression;
  const int32_t len = static_cast<int32_t>(e.size());
  while (FPos <= len && e[FPos - 1] == ' ') ++FPos;
  if (FPos > len) return nullptr;

  const char c = e[FPos - 1];
  const TTokenType type = Classify(c, true);
  // Only spaces are skipped between tokens, so a tab there raises this error too.
  if (type == ttNone)
    kelexp::Fail(u"Parse error: illegal character \"" + AnsiToString(AnsiString(1, c)) + u"\" at position " +
                 IntToStr(FPos) + u".");
  ++FPos;
  AnsiString text;
  // These are one character each: (( gives two tokens, and so does --.
  if (type == ttParenthesis || type == ttOperation) {
    text.assign(1, c);
  } else {
    // The opening bracket is left out of a literal's text.
    if (type != ttVariable) text.assign(1, c);
    // Allows one E per number: 1E-5 is a single token, with the minus joined because it directly
    // follows the E, while 1E2E3 splits into 1E2 and the name E3. A lower-case e does not join, so
    // 1e5 reads as 1 and the name e5.
    bool hasExponent = false;
    for (;;) {
      // Past the end a blank of no class stands in, which ends every kind of token.
      const char c2 = FPos <= len ? e[FPos - 1] : ' ';
      const TTokenType t2 = FPos <= len ? Classify(c2, false) : ttNone;
      bool joins = false;
      if (type == ttVariable)
        joins = FPos <= len && c2 != '[' && c2 != ']';
      else if (t2 == type)
        joins = true;
      else if (type == ttString && t2 == ttNumeric)
        joins = true;
      else if (type == ttNumeric && c2 == 'E' && !hasExponent)
        joins = hasExponent = true;
      else if (type == ttNumeric && c2 == '-' && !text.empty() && text.back() == 'E')
        joins = true;
      if (!joins) break;
      text += c2;
      ++FPos;
    }
    // The closing bracket is consumed without being stored. A literal that has none runs to the
    // end of the text or to the next opening bracket.
    if (type == ttVariable && FPos <= len && e[FPos - 1] == ']') ++FPos;
  }
  // The list owns the token through a pointer, so the returned address stays valid while the list
  // grows, until Clear.
  FTokens.push_back(std::make_unique<TExpToken>(std::move(text), type));
  return FTokens.back().get();
}

}  // namespace kelbox
