// The formula lexer and the rewriting of references after structure edits.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "grid/cellmodel/CellRefText.h"
#include "grid/data/FormulaCode.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

bool IsLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }
bool IsNameFirst(Char c) { return IsLetter(c) || c == u'_'; }
bool IsNameNext(Char c) { return IsNameFirst(c) || IsDigit(c) || c == u'$' || c == u'#' || c == u'@'; }
bool IsBlank(Char c) { return c <= u' '; }

bool SameNoCase(const String& S, size_t Pos, size_t Len, const char* Word) {
  for (size_t k = 0; k < Len; ++k) {
    Char c = S[Pos + k];
    if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
    if (Word[k] == '\0' || c != static_cast<Char>(Word[k])) return false;
  }
  return Word[Len] == '\0';
}

// The number as the evaluator reads it: digits and points, one "E" with an
// optional "-" after it. A malformed number (two points, "E" without
// digits) counts 0, as it does there.
size_t ReadNumber(const String& S, size_t i, double& Value) {
  const size_t n = S.size();
  std::string text;
  bool exponent = false;
  while (i < n) {
    const Char c = S[i];
    if (IsDigit(c) || c == u'.') {
      text += static_cast<char>(c);
    } else if (c == u'E' && !exponent) {
      exponent = true;
      text += 'E';
    } else if (c == u'-' && !text.empty() && text.back() == 'E') {
      text += '-';
    } else {
      break;
    }
    ++i;
  }
  Value = 0;
  const size_t e = text.find('E');
  const std::string mant = text.substr(0, e);
  const std::string expo = e == std::string::npos ? std::string() : text.substr(e + 1);
  auto digitsWithPoint = [](const std::string& s, bool pointAllowed) {
    int points = 0, digits = 0;
    for (char c : s) (c == '.' ? points : digits)++;
    return digits > 0 && points <= (pointAllowed ? 1 : 0);
  };
  std::string ex = expo;
  if (!ex.empty() && ex[0] == '-') ex.erase(0, 1);
  if (digitsWithPoint(mant, true) && (e == std::string::npos || digitsWithPoint(ex, false)))
    Value = std::strtod(text.c_str(), nullptr);
  return i;
}

// A reference at i: "$"? letters "$"? digits, not followed by a name
// character. True with Tok filled (Len set); limits checked by the caller.
bool ReadReference(const String& S, size_t i, TFormulaTok& Tok, Integer& Col, int64_t& Row) {
  const size_t n = S.size();
  size_t j = i;
  Tok.AbsCol = j < n && S[j] == u'$';
  if (Tok.AbsCol) ++j;
  const size_t letters = j;
  while (j < n && IsLetter(S[j])) ++j;
  if (j == letters) return false;
  const String colText = S.substr(letters, j - letters);
  Tok.AbsRow = j < n && S[j] == u'$';
  if (Tok.AbsRow) ++j;
  const size_t digits = j;
  while (j < n && IsDigit(S[j])) ++j;
  if (j == digits || (j < n && IsNameNext(S[j]))) return false;
  if (j - digits > 10) {
    Row = INT64_MAX;
  } else {
    Row = 0;
    for (size_t k = digits; k < j; ++k) Row = Row * 10 + (S[k] - u'0');
  }
  // Past six letters the column number would not fit in 32 bits.
  Col = colText.size() > 6 ? -1 : ColTextToCol(colText);
  Tok.Pos = static_cast<int32_t>(i);
  Tok.Len = static_cast<int32_t>(j - i);
  return true;
}

}  // namespace

bool LexFormula(const String& S, std::vector<TFormulaTok>& Tokens, String& Error, bool Tolerant) {
  Tokens.clear();
  // A token takes a character at least: the list never grows (and copies)
  // past this, and only the part written is ever touched.
  Tokens.reserve(S.size());
  const size_t n = S.size();
  size_t i = 0;
  while (i < n) {
    const Char c = S[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    TFormulaTok t;
    t.Pos = static_cast<int32_t>(i);
    size_t end = i + 1;
    if (IsDigit(c) || c == u'.') {
      t.Kind = fxNumber;
      end = ReadNumber(S, i, t.Number);
    } else if (c == u'"' || c == u'[') {
      // "..." as written in cells, [...] as the evaluator writes literals;
      // an unclosed literal runs to the end.
      const Char close = c == u'"' ? u'"' : u']';
      const size_t q = S.find(close, i + 1);
      t.Kind = fxString;
      t.Text = S.substr(i + 1, (q == String::npos ? n : q) - i - 1);
      end = q == String::npos ? n : q + 1;
    } else if (c == u'$' || IsNameFirst(c)) {
      Integer col = -1;
      int64_t row = 0;
      TFormulaTok ref;
      const bool read = ReadReference(S, i, ref, col, row);
      bool call = false;
      if (read) {
        // A name followed by "(" is a function, never a cell (LOG10, ATAN2).
        size_t k = i + static_cast<size_t>(ref.Len);
        while (k < n && IsBlank(S[k])) ++k;
        call = k < n && S[k] == u'(';
      }
      const bool isRef = read && !call && col >= 0 && col <= MaxFormulaRefCol && row >= 1 && row <= MaxFormulaRefRow;
      // Row 0, or a column or row past what a reference holds, still names a
      // cell: one outside every grid, which reads as empty. Only numbers too
      // large for 32 bits leave it a name.
      const bool outside = read && !call && !isRef && col >= 0 && row <= INT32_MAX;
      if (isRef) {
        t = ref;
        t.Kind = fxRef;
        t.Row1 = t.Row2 = static_cast<int32_t>(row - 1);
        t.Col1 = t.Col2 = col;
        end = i + static_cast<size_t>(ref.Len);
      } else if (outside) {
        t = ref;
        t.Kind = fxOutside;
        // Where it lies, held one line past what a reference reaches (row 0
        // is -1), so that a range may end there.
        t.Row1 = t.Row2 = static_cast<int32_t>(std::min<int64_t>(row - 1, MaxFormulaRefRow));
        t.Col1 = t.Col2 = std::min(col, MaxFormulaRefCol + 1);
        end = i + static_cast<size_t>(ref.Len);
      } else if (c == u'$') {
        if (!Tolerant) {
          Error = u"Parse error: illegal character \"$\" at position " + IntToStr(static_cast<Integer>(i + 1)) + u".";
          return false;
        }
        ++i;
        continue;
      } else {
        while (end < n && IsNameNext(S[end])) ++end;
        t.Kind = fxName;
        t.Text = S.substr(i, end - i);
        // Above and Below count only as whole words between blanks,
        // parentheses, commas (and a double quote after).
        const bool before = i == 0 || IsBlank(S[i - 1]) || S[i - 1] == u'(' || S[i - 1] == u')' || S[i - 1] == u',';
        const bool after = end == n || IsBlank(S[end]) || S[end] == u'"' || S[end] == u')' || S[end] == u',';
        if (before && after && end - i == 5) {
          if (SameNoCase(S, i, 5, "ABOVE")) t.Kind = fxAbove;
          else if (SameNoCase(S, i, 5, "BELOW")) t.Kind = fxBelow;
        }
      }
    } else if (c == u'#' && S.compare(i, 5, u"#REF!") == 0) {
      t.Kind = fxRefError;
      end = i + 5;
    } else if (c == u'(') {
      t.Kind = fxLParen;
    } else if (c == u')') {
      t.Kind = fxRParen;
    } else if (c == u',') {
      t.Kind = fxComma;
    } else if (c == u':') {
      t.Kind = fxColon;
    } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^' || c == u'!' || c == u'&' || c == u'%') {
      t.Kind = fxOperator;
      t.Op = static_cast<char>(c);
    } else {
      if (!Tolerant) {
        Error = u"Parse error: illegal character \"" + String(1, c) + u"\" at position " +
                IntToStr(static_cast<Integer>(i + 1)) + u".";
        return false;
      }
      ++i;
      continue;
    }
    t.Len = static_cast<int32_t>(end - i);
    Tokens.push_back(std::move(t));
    i = end;
  }
  return true;
}

namespace {

String RefText(const TFormulaTok& T, Integer Row, Integer Col) {
  String s;
  if (T.AbsCol) s += u'$';
  s += ColToColText(Col);
  if (T.AbsRow) s += u'$';
  s += IntToStr(Row + 1);
  return s;
}

// One coordinate of a single reference; false when it was deleted.
bool MoveOne(Integer& V, Integer Index, Integer Count, bool Insert) {
  if (Insert) {
    if (V >= Index) V += Count;
    return true;
  }
  if (V >= Index + Count) {
    V -= Count;
    return true;
  }
  return V < Index;
}

// The span Lo..Hi of a range; false when nothing of it is left.
bool MoveSpan(Integer& Lo, Integer& Hi, Integer Index, Integer Count, bool Insert) {
  if (Insert) {
    if (Lo >= Index) Lo += Count;
    if (Hi >= Index) Hi += Count;
    return true;
  }
  const Integer end = Index + Count;
  Lo = Lo >= end ? Lo - Count : Lo >= Index ? Index : Lo;
  Hi = Hi >= end ? Hi - Count : Hi >= Index ? Index - 1 : Hi;
  return Lo <= Hi;
}

// Kind 5, the record block of a bound grid resized: rows from End (the
// first row past the block) move by Delta; a range that ends on the last
// record row keeps ending on it; rows of records that are gone are held at
// the new last record row.
Integer MoveBlockRow(Integer V, Integer End, Integer Delta, bool RangeEnd) {
  if (V >= End || (RangeEnd && V == End - 1)) return V + Delta;
  return std::min(V, End + Delta - 1);
}

}  // namespace

String RewriteFormula(const String& Text, Integer Index, Integer Count, Integer Kind, Integer ClampRow, bool& Changed) {
  std::vector<TFormulaTok> toks;
  String error;
  LexFormula(Text, toks, error, true);
  const bool rows = Kind == 1 || Kind == 3 || Kind == 5;
  const bool insert = Kind == 1 || Kind == 2;
  bool keyword = false;
  String out;
  size_t copied = 0;
  auto emit = [&](size_t From, size_t To, const String& With) {
    out.append(Text, copied, From - copied);
    out += With;
    copied = To;
  };
  for (size_t k = 0; k < toks.size(); ++k) {
    const TFormulaTok& t = toks[k];
    if (t.Kind == fxAbove || t.Kind == fxBelow) keyword = true;
    if (t.Kind != fxRef) continue;
    // A run "ref : ref [: ref ...]" is one range.
    size_t last = k;
    while (last + 2 < toks.size() && toks[last + 1].Kind == fxColon && toks[last + 2].Kind == fxRef) last += 2;
    std::vector<std::pair<Integer, Integer>> pos;  // (row, col) per part
    for (size_t p = k; p <= last; p += 2) {
      Integer r = toks[p].Row1, c = toks[p].Col1;
      if (ClampRow >= 0 && r >= ClampRow) r = ClampRow - 1;
      pos.emplace_back(r, c);
    }
    const size_t from = static_cast<size_t>(toks[k].Pos);
    const size_t to = static_cast<size_t>(toks[last].Pos + toks[last].Len);
    if (pos.size() == 2) {
      Integer& a = rows ? pos[0].first : pos[0].second;
      Integer& b = rows ? pos[1].first : pos[1].second;
      const bool aLow = a <= b;
      Integer lo = aLow ? a : b, hi = aLow ? b : a;
      if (Kind == 5) {
        lo = MoveBlockRow(lo, Index, Count, false);
        hi = MoveBlockRow(hi, Index, Count, true);
      }
      if (Kind != 5 && !MoveSpan(lo, hi, Index, Count, insert)) {
        emit(from, to, u"#REF!");
      } else {
        a = aLow ? lo : hi;
        b = aLow ? hi : lo;
        String s = RefText(toks[k], pos[0].first, pos[0].second);
        s += Text.substr(static_cast<size_t>(toks[k].Pos + toks[k].Len),
                         static_cast<size_t>(toks[last].Pos - toks[k].Pos - toks[k].Len));
        s += RefText(toks[last], pos[1].first, pos[1].second);
        emit(from, to, s);
      }
    } else {
      for (size_t p = k, i = 0; p <= last; p += 2, ++i) {
        Integer r = pos[i].first, c = pos[i].second;
        if (Kind == 5) r = MoveBlockRow(r, Index, Count, false);
        const bool kept = Kind == 5 || MoveOne(rows ? r : c, Index, Count, insert);
        emit(static_cast<size_t>(toks[p].Pos), static_cast<size_t>(toks[p].Pos + toks[p].Len),
             kept ? RefText(toks[p], r, c) : String(u"#REF!"));
      }
    }
    k = last;
  }
  out.append(Text, copied, String::npos);
  Changed = keyword || out != Text;
  return out;
}

String RewriteFormulaMapped(const String& Text, bool Columns, const std::function<Integer(Integer)>& Map) {
  std::vector<TFormulaTok> toks;
  String error;
  LexFormula(Text, toks, error, true);
  String out;
  size_t copied = 0;
  auto emit = [&](const TFormulaTok& T, Integer Row, Integer Col) {
    out.append(Text, copied, static_cast<size_t>(T.Pos) - copied);
    out += RefText(T, Row, Col);
    copied = static_cast<size_t>(T.Pos + T.Len);
  };
  for (size_t k = 0; k < toks.size(); ++k) {
    if (toks[k].Kind != fxRef) continue;
    const bool range = k + 2 < toks.size() && toks[k + 1].Kind == fxColon && toks[k + 2].Kind == fxRef;
    if (!range) {
      const TFormulaTok& t = toks[k];
      emit(t, Columns ? t.Row1 : Map(t.Row1), Columns ? Map(t.Col1) : t.Col1);
      continue;
    }
    const TFormulaTok &a = toks[k], &b = toks[k + 2];
    const Integer ownA = Columns ? a.Col1 : a.Row1, ownB = Columns ? b.Col1 : b.Row1;
    Integer newA = Map(ownA), newB = Map(ownB);
    if (ownA != ownB && newB - newA != ownB - ownA) {
      // The range does not move whole: an end that would pass the other
      // one keeps its place.
      const bool aLeft = ownA < ownB;
      if (aLeft ? newA > ownB : newA < ownB) newA = ownA;
      if (aLeft ? newB < ownA : newB > ownA) newB = ownB;
    }
    emit(a, Columns ? a.Row1 : newA, Columns ? newA : a.Col1);
    emit(b, Columns ? b.Row1 : newB, Columns ? newB : b.Col1);
    k += 2;
  }
  out.append(Text, copied, String::npos);
  return out;
}

String RewriteFormulaOwnRow(const String& Text, Integer OldRow, Integer NewRow) {
  if (OldRow == NewRow) return Text;
  std::vector<TFormulaTok> toks;
  String error;
  LexFormula(Text, toks, error, true);
  String out;
  size_t copied = 0;
  for (size_t k = 0; k < toks.size(); ++k) {
    if (toks[k].Kind != fxRef) continue;
    // A run "ref : ref [: ref ...]" is one range.
    size_t last = k;
    while (last + 2 < toks.size() && toks[last + 1].Kind == fxColon && toks[last + 2].Kind == fxRef) last += 2;
    bool own = true;
    for (size_t p = k; p <= last; p += 2) own = own && toks[p].Row1 == OldRow;
    if (own)
      for (size_t p = k; p <= last; p += 2) {
        out.append(Text, copied, static_cast<size_t>(toks[p].Pos) - copied);
        out += RefText(toks[p], NewRow, toks[p].Col1);
        copied = static_cast<size_t>(toks[p].Pos + toks[p].Len);
      }
    k = last;
  }
  out.append(Text, copied, String::npos);
  return out;
}

String RewriteFormulaOffset(const String& Text, Integer DRow, Integer DCol) {
  std::vector<TFormulaTok> toks;
  String error;
  LexFormula(Text, toks, error, true);
  String out;
  size_t copied = 0;
  for (const TFormulaTok& t : toks) {
    if (t.Kind != fxRef) continue;
    const int64_t row = t.AbsRow ? t.Row1 : int64_t{t.Row1} + DRow;
    const int64_t col = t.AbsCol ? t.Col1 : int64_t{t.Col1} + DCol;
    out.append(Text, copied, static_cast<size_t>(t.Pos) - copied);
    if (row < 0 || col < 0 || row >= INT32_MAX || col >= INT32_MAX) out += u"#REF!";
    else out += RefText(t, static_cast<Integer>(row), static_cast<Integer>(col));
    copied = static_cast<size_t>(t.Pos + t.Len);
  }
  out.append(Text, copied, String::npos);
  return out;
}

}  // namespace kelbox
