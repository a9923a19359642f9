// How the tokens of a cell formula are cut into a tree.
#include "grid/data/FormulaTree.h"

#include <algorithm>

#include "engines/kelexp/ExpSupport.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Token positions the cutting visited on this thread.
thread_local uint64_t tCompileSteps = 0;

// A reference, or a cell no grid has (A0, ABCD1), may end a range.
bool IsRangeEnd(const TFormulaTok& T) { return T.Kind == fxRef || T.Kind == fxOutside; }

// A range with an end no grid has reads the cells of its block that a grid
// can have, as any range passes over the lines past the grid: the block
// is cut to what a reference reaches. A block with nothing left there
// reads no cell (the row above the first).
void HoldInsideReferences(TFormulaTok& R) {
  if (R.Row2 < 0 || R.Row1 >= MaxFormulaRefRow || R.Col1 > MaxFormulaRefCol) {
    R.Row1 = R.Row2 = -1;
    R.Col1 = R.Col2 = 0;
    return;
  }
  R.Row1 = std::max(R.Row1, 0);
  R.Row2 = std::min(R.Row2, MaxFormulaRefRow - 1);
  R.Col2 = std::min(R.Col2, MaxFormulaRefCol);
}

}  // namespace

uint64_t FormulaCompileSteps() { return tCompileSteps; }

int FormulaOperatorRank(char Op) {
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

bool PrepareFormulaTokens(std::vector<TFormulaTok>& In, std::vector<TFormulaTok>& Out, String& Error) {
  Out.clear();
  Out.reserve(In.size());
  for (size_t i = 0; i < In.size(); ++i) {
    const TFormulaTok& t = In[i];
    if (t.Kind == fxOperator && t.Op == '%') {
      const bool after = !Out.empty() && (Out.back().Kind == fxNumber || Out.back().Kind == fxRef ||
                                          Out.back().Kind == fxOutside || Out.back().Kind == fxRParen);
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
    if (IsRangeEnd(t) && i + 2 < In.size() && In[i + 1].Kind == fxColon) {
      TFormulaTok range = t;
      range.Kind = fxRange;
      size_t j = i, ends = 1;
      bool outside = t.Kind == fxOutside;
      while (j + 2 < In.size() && In[j + 1].Kind == fxColon && IsRangeEnd(In[j + 2])) {
        j += 2;
        ++ends;
        outside = outside || In[j].Kind == fxOutside;
        range.Row1 = std::min(range.Row1, In[j].Row1);
        range.Row2 = std::max(range.Row2, In[j].Row1);
        range.Col1 = std::min(range.Col1, In[j].Col1);
        range.Col2 = std::max(range.Col2, In[j].Col1);
      }
      if (outside) HoldInsideReferences(range);
      const TFormulaTok& last = In[j];
      range.Len = last.Pos + last.Len - t.Pos;
      // The "$" marks stay with the ends they were written at only where
      // those ends are the range's top left and bottom right.
      if (ends == 2 && t.Row1 <= last.Row1 && t.Col1 <= last.Col1) {
        range.AbsCol2 = last.AbsCol;
        range.AbsRow2 = last.AbsRow;
      } else {
        range.AbsCol = range.AbsRow = false;
      }
      const bool openOk = !Out.empty() && (Out.back().Kind == fxLParen || Out.back().Kind == fxComma);
      const bool closeOk = j + 1 < In.size() && (In[j + 1].Kind == fxRParen || In[j + 1].Kind == fxComma);
      if (!openOk || !closeOk) {
        // A range that ends the formula inside an open parenthesis only
        // lacks the ")" after it: say that, not that the range is wrong.
        Error = openOk && j + 1 >= In.size() ? u"Compile error: \")\" is missing." : u"Compile error: malformed range.";
        return false;
      }
      Out.push_back(std::move(range));
      i = j;
      continue;
    }
    Out.push_back(std::move(In[i]));
  }
  return true;
}

TFormulaCutter::TFormulaCutter(const std::vector<TFormulaTok>& Tokens) : T(Tokens), FPartner(T.size(), T.size()) {
  std::vector<size_t> open;
  for (size_t i = 0; i < T.size(); ++i) {
    ++tCompileSteps;
    if (T[i].Kind == fxLParen) {
      open.push_back(i);
    } else if (T[i].Kind == fxRParen) {
      if (open.empty()) {
        FBalanced = false;
        continue;
      }
      FPartner[open.back()] = i;
      open.pop_back();
    }
  }
  if (!open.empty()) FBalanced = false;
}

bool TFormulaCutter::EmptyGroup() const {
  for (size_t i = 0; i + 1 < T.size(); ++i)
    if (T[i].Kind == fxLParen && T[i + 1].Kind == fxRParen) return true;
  return false;
}

void TFormulaCutter::Strip(size_t& Lo, size_t& Hi) const {
  while (Hi - Lo >= 2 && T[Lo].Kind == fxLParen && T[Hi - 1].Kind == fxRParen && Closing(Lo, Hi) == Hi - 1) {
    ++tCompileSteps;
    ++Lo;
    --Hi;
  }
}

bool TFormulaCutter::Loosest(size_t Lo, size_t Hi, std::vector<size_t>& At) const {
  At.clear();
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
      return false;
    } else if (T[i].Kind == fxOperator) {
      const int rank = FormulaOperatorRank(T[i].Op);
      if (At.empty() || rank < bestRank) {
        At.clear();
        bestRank = rank;
      }
      if (rank == bestRank) At.push_back(i);
    }
  }
  return true;
}

String TFormulaCutter::RunFault(size_t Lo, size_t Hi, const std::vector<size_t>& At) const {
  const bool unary = T[At.front()].Op == '!';
  if (unary && At.front() == Lo) return kelexp::OperandFaultText('!', false);
  for (size_t k = 0; k < At.size(); ++k) {
    const size_t end = k + 1 < At.size() ? At[k + 1] : Hi;
    if ((end == At[k] + 1) != unary) return kelexp::OperandFaultText(T[At[k]].Op, unary);
  }
  return {};
}

bool TFormulaCutter::IsCall(size_t Lo, size_t Hi) const {
  return Hi - Lo >= 4 && T[Lo].Kind == fxName && T[Lo + 1].Kind == fxLParen && Closing(Lo + 1, Hi) == Hi - 1;
}

bool TFormulaCutter::Arguments(size_t Lo, size_t Hi, std::vector<std::pair<size_t, size_t>>& Args) const {
  Args.clear();
  // The "(" at Lo + 1 closes at Hi - 1: every group inside closes inside.
  size_t start = Lo + 2;
  for (size_t i = Lo + 2; i <= Hi - 1; ++i) {
    ++tCompileSteps;
    if (i != Hi - 1) {
      if (T[i].Kind == fxLParen) {
        i = Closing(i, Hi - 1);
        if (i == Hi - 1) return false;
        continue;
      }
      if (T[i].Kind == fxRParen) return false;
      if (T[i].Kind != fxComma) continue;
    }
    Args.emplace_back(start, i);
    start = i + 1;
  }
  return true;
}

}  // namespace kelbox
