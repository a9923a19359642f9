// The column's filter test: whether one cell text passes the column's
// active filter.
#include <cstdint>

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridSort.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// The entry of the text list counts as chosen when its object value is 2.
bool Chosen(const TStrings* L, int32_t Index) {
  // IndexOf gives a negative index for a text that is not in the list, so the range is checked
  // before the object is read.
  return Index >= 0 && Index < L->GetCount() && reinterpret_cast<intptr_t>(L->GetObject(Index)) == 2;
}

bool Test(TFilterCondition Condition, const WideString& X, const WideString& V, Boolean IsNumber) {
  // Each side that does not read as a number gets its own default. When neither does, equals
  // compares 0 with -1 and greater-than compares 0 with 1, so both fail; does-not-equal compares 0
  // with 0 and fails too.
  auto num = [&](double dx, double dv, auto op) { return op(StrToFloatDef(X, dx), StrToFloatDef(V, dv)); };
  switch (Condition) {
    case fcEquals: return IsNumber ? num(0.0, -1.0, [](double a, double b) { return a == b; }) : SameText(X, V);
    case fcDoesNotEqual: return IsNumber ? num(0.0, 0.0, [](double a, double b) { return a != b; }) : !SameText(X, V);
    case fcIsGreaterThan:
      return IsNumber ? num(0.0, 1.0, [](double a, double b) { return a > b; }) : CompareText(X, V) > 0;
    case fcIsGreaterThanOrEqual:
      return IsNumber ? num(0.0, 1.0, [](double a, double b) { return a >= b; }) : CompareText(X, V) >= 0;
    case fcIsLessThan:
      return IsNumber ? num(0.0, -1.0, [](double a, double b) { return a < b; }) : CompareText(X, V) < 0;
    case fcIsLessThanOrEqual:
      return IsNumber ? num(0.0, -1.0, [](double a, double b) { return a <= b; }) : CompareText(X, V) <= 0;
    case fcBeginsWith:
    case fcDoesNotBeginWith: {
      // A text shorter than V is compared whole and so does not match; an empty V matches every
      // text.
      const bool begins = CompareText(X.substr(0, V.size()), V) == 0;
      return Condition == fcBeginsWith ? begins : !begins;
    }
    case fcEndsWith:
    case fcDoesNotEndWith: {
      const WideString tail = X.size() >= V.size() ? X.substr(X.size() - V.size()) : X;
      const bool ends = CompareText(tail, V) == 0;
      return Condition == fcEndsWith ? ends : !ends;
    }
    case fcContains:
    case fcDoesNotContain: {
      // Without regard to case, as the other text comparisons.
      const bool contains = UpperCase(X).find(UpperCase(V)) != WideString::npos;
      return Condition == fcContains ? contains : !contains;
    }
    case fcNone: break;
  }
  return true;
}

}  // namespace

Boolean TKelColumn::Filter(const WideString& Text, Boolean Numeric) const {
  switch (FilterType) {
    case ftAll: return true;
    case ftTop10: {
      if (!FSortDataList) return true;
      // Value is a count of entries when Item is set, otherwise a percentage of the filter rows,
      // both ends included: rows 1 to 20 with Value 10 give 20 * 10 / 100 = 2.
      int64_t n = Top10Filter.Value;
      if (!Top10Filter.Item) {
        const auto [first, last] = FGrid->FilterRows();
        n = Round(static_cast<double>(int64_t{last} - first + 1) * Top10Filter.Value / 100.0);
      }
      if (n > FSortDataList->GetCount()) n = FSortDataList->GetCount();
      // A top or bottom of no entries lets nothing pass.
      if (n <= 0) return false;
      // The nth entry is the limit, so the list must be sorted with the wanted end first. Texts
      // equal to the limit pass as well, so more than n rows can show.
      const auto* e = static_cast<const TSortKey*>(FSortDataList->Get(static_cast<int32_t>(n - 1)));
      if (Top10Filter.MaxTop) return Numeric ? StrToFloatDef(Text, -1.0) >= e->Value : Text >= e->Text;
      return Numeric ? StrToFloatDef(Text, 1.0) <= e->Value : Text <= e->Text;
    }
    case ftCustom: {
      const TCustomFilter& f = CustomFilter;
      const bool has1 = f.Condition1 != fcNone, has2 = f.Condition2 != fcNone;
      // An unset condition counts as true here, which would decide an "or" by itself; that is why
      // the return below looks at has1 and has2 again.
      const bool r1 = !has1 || Test(f.Condition1, Text, f.Value1, f.IsNumber);
      const bool r2 = !has2 || Test(f.Condition2, Text, f.Value2, f.IsNumber);
      if (has1) return !has2 ? r1 : f.And2 ? (r1 && r2) : (r1 || r2);
      return has2 ? r2 : true;
    }
    case ftBlanks: return Trim(Text).empty();
    case ftNonBlanks: return !Trim(Text).empty();
    case ftByText: {
      const TStrings* l = CustomFilterTextList.get();
      if (!l || l->GetCount() == 0) return false;
      // The first entry, when chosen, lets every text pass; the last one answers for blank texts.
      if (Chosen(l, 0)) return true;
      if (Trim(Text).empty() && Chosen(l, l->GetCount() - 1)) return true;
      // The list offers each value once whatever its letter case: the
      // first entry that matches without regard to case decides.
      return Chosen(l, l->IndexOf(Text));
    }
  }
  return true;
}

}  // namespace kelbox
