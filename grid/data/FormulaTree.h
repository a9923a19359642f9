// How the tokens of a cell formula are cut into a tree, for every reader
// that must see the tree the grid computes (the compiler, the spreadsheet
// export): ranges and "%" spelled out, the binding of the operators, the
// part inside enclosing parentheses, the loosest operators outside groups
// (the tree splits at the last of them, the rest of the run on its left)
// and the arguments of a call.
//
// Every parenthesis is paired once, so a part steps over a group in one
// step: cutting a formula visits a fixed number of token positions per
// token however it nests, and a run of one operator is one level however
// long it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "grid/data/FormulaCode.h"

namespace kelbox {

// Binding of the operators, loosest first; "&" joins texts as "+" does.
int FormulaOperatorRank(char Op);

// In without its "%" and ":" tokens: "%" after a number, a reference or
// ")" becomes "/ 100", and a run "ref : ref ..." one range token (standing
// between "(" or "," and ")" or ","), whose text spans the run. A range of
// two ends written from its top left keeps the "$" marks of each end, any
// other none. False with Error set (the evaluator's wording) otherwise.
bool PrepareFormulaTokens(std::vector<TFormulaTok>& In, std::vector<TFormulaTok>& Out, String& Error);

class TFormulaCutter {
 public:
  explicit TFormulaCutter(const std::vector<TFormulaTok>& Tokens);

  // Every "(" has its ")" and every ")" its "(".
  bool Balanced() const { return FBalanced; }
  // A "(" directly followed by ")" stands somewhere.
  bool EmptyGroup() const;
  // The ")" that closes the "(" at Open inside the part ending before Hi;
  // Hi when it closes later or never.
  size_t Closing(size_t Open, size_t Hi) const { return FPartner[Open] < Hi ? FPartner[Open] : Hi; }
  // Narrows [Lo, Hi) to the inside of the parentheses that enclose all of
  // it.
  void Strip(size_t& Lo, size_t& Hi) const;
  // The operators of the loosest rank in [Lo, Hi) outside groups, left to
  // right, in At (empty when there is none). False at a ")" that closes
  // nothing inside the part.
  bool Loosest(size_t Lo, size_t Hi, std::vector<size_t>& At) const;
  // What is wrong with the operands of the run At in [Lo, Hi) (the first
  // may be empty and counts 0; a binary operator needs every later one,
  // "!" a first one and no other): the evaluator's error, empty when
  // nothing is.
  String RunFault(size_t Lo, size_t Hi, const std::vector<size_t>& At) const;
  // [Lo, Hi) is a call: a name, "(" and the ")" that closes it last.
  bool IsCall(size_t Lo, size_t Hi) const;
  // The arguments of the call [Lo, Hi), as token spans cut at the commas
  // outside groups. False at a ")" that closes nothing inside the call.
  bool Arguments(size_t Lo, size_t Hi, std::vector<std::pair<size_t, size_t>>& Args) const;

 private:
  const std::vector<TFormulaTok>& T;
  std::vector<size_t> FPartner;  // of each "(": its ")", T.size() when none
  bool FBalanced = true;
};

// How many token positions the cutting of formulas (pairing parentheses,
// the loosest operators, the arguments of calls) has visited on this thread
// so far: its work, which grows with the length of the text.
uint64_t FormulaCompileSteps();

}  // namespace kelbox
