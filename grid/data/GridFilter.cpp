// Filtering rows by the filters of their columns, in one pass over the
// filter range; rows whose state does not change are not touched.
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/GridSort.h"
#include "platform/controls/Application.h"

namespace kelbox {

// Shows and hides rows by testing their cells against the filters of the columns. The setters
// clamp the range, FilterRows resolves it to a first and last row, and DoFilter walks that span. A
// top-10 column needs all its keys beforehand, so GetSortData sorts them and DoFilter lends the
// list to the column for the length of the call. Resetting the filter types changes no row until
// DoFilter runs again.
void TCustomKelGrid::SetFilterBeginRow(Integer Value) {
  if (Value == FRanges.FilterBeginRow()) return;
  FRanges.FilterBeginRow() = std::max(0, std::min(Value, GetRows() - 1));
}

void TCustomKelGrid::SetFilterEndRow(Integer Value) {
  if (Value == FRanges.FilterEndRow()) return;
  // Negative values are stored as -1, not raised to row 0; with 10 rows, 15 becomes 9.
  if (Value < 0) Value = -1;
  if (Value > GetRows() - 1) Value = GetRows() - 1;
  FRanges.FilterEndRow() = Value;
}

TCustomKelGrid::TRowSpan TCustomKelGrid::FilterRows() const {
  // Every row of the range is sifted: frozen, title and footer rows like
  // any other (the auto-filter's buttons sit in the column-title strip).
  const TSortFilterRanges::TSpan span = FRanges.FilterSpan(GetRows());
  return {span.First, span.Last};
}

// True means rows may still be hidden by the old filters, so the caller has to run DoFilter; Group
// does so only then.
Boolean TCustomKelGrid::ResetFilter() {
  Boolean had = false;
  for (Integer i = 0; i < FSheet.ColumnList()->GetCount(); ++i) {
    TKelColumn* c = Columns(i);
    if (c->FilterType != ftAll) had = true;
    c->FilterType = ftAll;
  }
  return had;
}

// Hidden is set only for a stored cell that is not drawn, and its text is then empty; grouping
// uses the flag to keep such a row with the record above it.
WideString TCustomKelGrid::CellKeyText(Integer ARow, Integer ACol, Boolean& Hidden) {
  Hidden = false;
  const TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  if (cell) {
    if (cell->GetNeedDraw()) return cell->GetText();
    Hidden = true;
    return WideString();
  }
  if (IsBodyDBCell(ARow, ACol)) return GetCellText(ARow, ACol);
  WideString text;
  if (OnGetText) OnGetText(this, ARow, ACol, text);
  return text;
}

Boolean TCustomKelGrid::GetSortData(Integer ACol, Boolean ASC, std::vector<TSortKey>& List) {
  List.clear();
  if (ErrorCol(ACol)) return true;
  const auto [first, last] = FilterRows();
  bool allNumeric = true;
  std::vector<TSortKey> keys;
  for (Integer r = first; r <= last; ++r) {
    Boolean hidden;
    TSortKey k;
    k.Row = r;
    k.Text = CellKeyText(r, ACol, hidden);
    if (allNumeric && !SortKeyValue(k.Text, k.Value)) allNumeric = false;
    keys.push_back(std::move(k));
  }
  // One text that is no number makes the whole column sort as text, so the values read before it
  // are dropped: 9 and 10 compare as numbers until an "x" joins them.
  if (!allNumeric)
    for (TSortKey& k : keys) k.Value = 0;
  // Texts come in the order the sort gives them: the locale's collation.
  std::vector<std::u16string_view> texts;
  std::optional<TTextOrder> textOrder;
  if (!allNumeric) {
    texts.reserve(keys.size());
    for (const TSortKey& k : keys) texts.push_back(k.Text);
    textOrder.emplace(texts);
  }
  std::vector<Integer> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
  QuickSortIndexes(order, [&](Integer x, Integer y) {
    const TSortKey& a = keys[static_cast<size_t>(x)];
    const TSortKey& b = keys[static_cast<size_t>(y)];
    int r = allNumeric ? (a.Value == b.Value  ? 0
                          : a.Value < b.Value ? -1
                                              : 1)
                       : textOrder->Compare(static_cast<size_t>(x), static_cast<size_t>(y));
    r = (r > 0) - (r < 0);
    return ASC ? r : -r;
  });
  List.reserve(keys.size());
  // The texts are moved out only after the last comparison, since textOrder was built on views
  // into them.
  for (Integer i : order) List.push_back(std::move(keys[static_cast<size_t>(i)]));
  return allNumeric;
}

void TCustomKelGrid::DoFilter() {
  if (FRanges.Grouped()) return;
  HideCustomCopyPanel();
  Boolean can = true;
  if (FOnBeforeFilter) FOnBeforeFilter(this, can);
  if (!can) return;
  struct TCursorScope {
    TCursor Old;
    TCursorScope() : Old(Screen ? Screen->GetCursor() : TCursor{0}) {
      if (Screen) Screen->SetCursor(crAppStart);
    }
    ~TCursorScope() {
      if (Screen) Screen->SetCursor(Old);
    }
  } cursor;
  const auto [first, last] = FilterRows();

  // The filtered columns; a top-10 column gets its sorted values first.
  struct TFiltered {
    TKelColumn* Column;
    Integer Col;
    std::vector<TSortKey> Keys;
    std::unique_ptr<TObjList> List;
  };
  std::vector<TFiltered> filtered;
  for (Integer i = 0; i < FSheet.ColumnList()->GetCount() && i < GetCols(); ++i) {
    TKelColumn* c = Columns(i);
    if (c->FilterType == ftAll) continue;
    TFiltered f{c, i, {}, nullptr};
    if (c->FilterType == ftTop10) {
      c->FIsAllDigits = GetSortData(i, !c->Top10Filter.MaxTop, f.Keys);
      f.List = std::make_unique<TObjList>();
      // The list points into the buffer of f.Keys. Moving f into filtered keeps that buffer;
      // copying f.Keys or letting it grow later would leave the pointers dangling.
      for (TSortKey& k : f.Keys) f.List->Add(&k);
    }
    filtered.push_back(std::move(f));
  }
  for (TFiltered& f : filtered)
    if (f.List) f.Column->FSortDataList = f.List.get();
  // The lists live in this call only.
  struct TListsScope {
    std::vector<TFiltered>& F;
    // Being declared after filtered, this scope ends first, so the columns drop their pointers
    // before the lists are freed, also when an exception leaves the call.
    ~TListsScope() {
      for (TFiltered& f : F)
        if (f.List) f.Column->FSortDataList = nullptr;
    }
  } lists{filtered};

  {
    TUpdateBatch batch(*this);
    for (Integer r = first; r <= last && r < static_cast<Integer>(FSheet.RowRecords().size()); ++r) {
      TRowInfo& ri = FSheet.RowRecords()[static_cast<size_t>(r)];
      if (!RowKindTraits(ri).Data) continue;
      // With no filtered column the loop below does not run and the row passes, which is how a
      // reset brings rows back.
      bool pass = true;
      for (const TFiltered& f : filtered) {
        Boolean hidden;
        if (!f.Column->Filter(CellKeyText(r, f.Col, hidden), f.Column->FIsAllDigits)) {
          pass = false;
          break;
        }
      }
      if (pass == ri.Visible) continue;
      ri.Visible = pass;
      if (pass) {
        // Hiding does not save the height, so CloneHeight must already hold it: a row of 20 goes
        // to 0 and returns to 20 from there.
        ri.Height = ri.CloneHeight;
        ri.PhyHeight = ri.PhyCloneHeight;
      } else {
        ri.Height = 0;
        ri.PhyHeight = 0.0;
      }
    }
    CalTotalWH(1, 0);
    SetWidthHeight();
    CalViewRegion();
    UpdateControlPos();
    if (FShowPagesLine) GetPages();
    if (FCounters.UpdateCount() <= 1) UpdateFormula(false);
  }
  // Raised after the batch's scope has ended, with the old cursor not yet restored.
  if (FOnFiltered) FOnFiltered(this);
}

}  // namespace kelbox
