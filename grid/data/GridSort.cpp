// Sorting rows by one column. The keys of the rows are gathered once, the
// order is found by a merge sort of their indexes, and the rows are then
// exchanged pairwise, so that every cell object stays owned by exactly one
// row whatever the order turns out to be.
//
// The merge sort is stable and only ever reads the two runs it merges: a
// user's compare function may answer anything, even inconsistently, and
// the sort still ends inside the list with a permutation of it.
#include <algorithm>
#include <utility>
#include <vector>

#include <QCollator>
#include <QLocale>
#include <QString>

#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/GridSort.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Application.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

const char16_t* const SNeedIdentMergeCell = u"此操作需要合并单元格具有相同大小。";
const char16_t* const SErrorCaption = u"提示";

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool SortKeyValue(const String& Text, double& Value) {
  if (Text.empty()) {
    Value = 0;
    return true;
  }
  return TryStrToFloat(Text, Value, FormatSettings());
}

void TCustomKelGrid::SetSortBeginRow(Integer Value) {
  Value = std::max(0, std::min(Value, FRows - 1));
  if (Value != FSortBeginRow) FSortBeginRow = Value;
}

void TCustomKelGrid::SetSortEndRow(Integer Value) {
  if (Value < 0) Value = -1;
  if (Value > FRows - 1) Value = FRows - 1;
  if (Value != FSortEndRow) FSortEndRow = Value;
}

void TCustomKelGrid::SortRange(Integer& B, Integer& E) {
  B = std::max(FSortBeginRow, 0);
  E = (FSortEndRow == -1 || FSortEndRow > FRows - 1) ? FRows - 1 : FSortEndRow;
  if (DataLinkActive() && DataSetRecordCount()) {
    B = std::max(B, FTitleRows);
    E = std::min(E, FRows - FFooterRows - 1);
  }
}

Boolean TCustomKelGrid::FindErrorMerge() {
  Integer B, E;
  SortRange(B, E);
  auto groupHeader = [&](Integer r) {
    return r >= 0 && r < static_cast<Integer>(FRowHeights.size()) && FRowHeights[r].RowType == 1;
  };
  for (Integer i = 0; i < FMergeCells->GetCount(); ++i) {
    const auto* m = static_cast<const TCellInfo*>(FMergeCells->Get(i));
    const Integer mr = m->GetRow(), mc = m->GetCol(), rows = m->GetRows(), cols = m->GetCols();
    if (cols > 1 && groupHeader(mr)) continue;
    if (rows > 1 && mr < B && mr + rows - 1 >= B) return true;
    if (rows > 1 && mr >= B && mr + rows - 1 > E) return true;
    if (mr < B || mr > E || (rows <= 1 && cols <= 1)) continue;
    for (Integer r = B; r <= E; ++r) {
      const TCellInfo* c = FCellList->Get(r * FCols + mc);
      if (c && c->GetCols() > 1 && groupHeader(r)) continue;
      if (cols > 1 && (!c || (c->GetNeedDraw() && c->GetCols() != cols))) return true;
      if (rows > 1 && (!c || (c->GetNeedDraw() && c->GetRows() != rows))) return true;
    }
    if (rows > 1) {
      for (Integer col = 0; col < FCols; ++col) {
        const TCellInfo* c = FCellList->Get(mr * FCols + col);
        if (c && c->GetCols() > 1 && groupHeader(mr)) continue;
        if (!c || (c->GetNeedDraw() && c->GetRows() != rows)) return true;
      }
    }
  }
  return false;
}

Boolean TCustomKelGrid::Sort(Integer ACol, Boolean ASC) {
  HideCustomCopyPanel();
  if (ErrorCol(ACol) || FSortting) return false;
  struct TRunning {
    Boolean& Flag;
    TCursor Cursor;
    explicit TRunning(Boolean& F) : Flag(F), Cursor(Screen ? Screen->GetCursor() : TCursor{0}) {
      Flag = true;
      if (Screen) Screen->SetCursor(crAppStart);
    }
    ~TRunning() {
      Flag = false;
      if (Screen) Screen->SetCursor(Cursor);
    }
  } running(FSortting);

  if (FindErrorMerge()) {
    MessageBox(SNeedIdentMergeCell, SErrorCaption, MB_ICONEXCLAMATION);
    return false;
  }
  HideEditor();
  Integer B, E;
  SortRange(B, E);
  const bool bound = DataLinkActive() && DataSetRecordCount();
  if (B > E) return false;

  // The keys: one entry per row that is not hidden under a merged span.
  std::vector<TSortKey> keys;
  keys.reserve(static_cast<size_t>(E - B + 1));
  bool allNumeric = true;
  for (Integer r = B; r <= E; ++r) {
    if (bound && !FSorted) FRowHeights[r].DBRecNo = r - FTitleRows + 1;
    const TCellInfo* cell = FCellList->Get(r * FCols + ACol);
    WideString text;
    if (!cell) {
      if (bound) text = GetCellText(r, ACol);
      else if (OnGetText) OnGetText(this, r, ACol, text);
    } else if (cell->GetNeedDraw()) {
      text = cell->GetText();
    } else {
      continue;
    }
    TSortKey k;
    k.Row = r;
    k.RowType = FRowHeights[r].RowType;
    if (allNumeric && !SortKeyValue(text, k.Value)) {
      allNumeric = false;
      k.Value = 0;
    }
    k.Text = std::move(text);
    keys.push_back(std::move(k));
  }
  if (bound && !FSorted) {
    for (Integer r = FTitleRows; r < B; ++r) FRowHeights[r].DBRecNo = r - FTitleRows + 1;
    for (Integer r = E + 1; r <= FRows - FFooterRows - 1; ++r) FRowHeights[r].DBRecNo = r - FTitleRows + 1;
  }
  const TCellInfo* first = FCellList->Get(B * FCols + ACol);
  const Integer step = std::max(first ? first->GetRows() : 1, 1);

  // Texts in the collation of the user's locale (Chinese by its reading
  // order, say), letter case taken into account; each key is prepared once.
  std::vector<QCollatorSortKey> collated;
  if (!allNumeric) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collated.reserve(keys.size());
    for (const TSortKey& k : keys) collated.push_back(collator.sortKey(QString::fromStdU16String(k.Text)));
  }
  std::vector<Integer> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
  // The numbers and row types side by side, so that comparing them reads
  // little memory.
  std::vector<double> values(keys.size());
  std::vector<Integer> types(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    values[i] = keys[i].Value;
    types[i] = keys[i].RowType;
  }
  StableSortIndexes(order, [&](Integer x, Integer y) {
    const size_t ix = static_cast<size_t>(x), iy = static_cast<size_t>(y);
    Integer result = types[ix] - types[iy];
    if (result != 0) return Sign(result);
    if (allNumeric) result = values[ix] == values[iy] ? 0 : (values[ix] < values[iy]) == ASC ? -1 : 1;
    else {
      result = Sign(collated[ix].compare(collated[iy]));
      if (!ASC) result = -result;
    }
    if (FOnCompareFunc) {
      if (!ASC) result = -result;
      FOnCompareFunc(this, ACol, keys[ix].Text, keys[iy].Text, result);
      if (!ASC) result = -result;
    }
    return Sign(result);
  });

  {
    TUpdateBatch batch(*this);
    // pos[s]: where the row that started at s stands now; at[p]: which
    // starting row stands at p.
    if (step == 1 && keys.size() == static_cast<size_t>(E - B + 1)) {
      // Every row of the range takes part: the new order is a permutation
      // of the range, laid down in one sequential pass.
      const size_t n = keys.size();
      std::vector<TCellInfo*> cells(n * static_cast<size_t>(FCols));
      std::vector<TRowInfo> infos(n);
      for (size_t i = 0; i < n; ++i) {
        const Integer source = keys[static_cast<size_t>(order[i])].Row;
        infos[i] = FRowHeights[static_cast<size_t>(source)];
        for (Integer c = 0; c < FCols; ++c)
          cells[i * static_cast<size_t>(FCols) + static_cast<size_t>(c)] = FCellList->Get(source * FCols + c);
      }
      for (size_t i = 0; i < n; ++i) {
        const Integer target = B + static_cast<Integer>(i);
        const bool moved = keys[static_cast<size_t>(order[i])].Row != target;
        FRowHeights[static_cast<size_t>(target)] = infos[i];
        for (Integer c = 0; c < FCols; ++c) {
          TCellInfo* cell = cells[i * static_cast<size_t>(FCols) + static_cast<size_t>(c)];
          FCellList->Put(target * FCols + c, cell);
          if (cell && moved) cell->SetRow(target);
        }
      }
      for (size_t i = 0; i < n; ++i) {
        if (keys[static_cast<size_t>(order[i])].Row == B + static_cast<Integer>(i)) continue;
        for (Integer c = 0; c < FCols; ++c)
          if (TCellInfo* cell = FCellList->Get((B + static_cast<Integer>(i)) * FCols + c)) ResetCellFrame(cell);
      }
      order.clear();
    }
    std::vector<Integer> pos(static_cast<size_t>(FRows)), at(static_cast<size_t>(FRows));
    for (Integer r = 0; r < FRows; ++r) pos[static_cast<size_t>(r)] = at[static_cast<size_t>(r)] = r;
    for (size_t i = 0; i < order.size(); ++i) {
      const int64_t target64 = int64_t{B} + static_cast<int64_t>(i) * step;
      if (target64 > E) break;
      const Integer target = static_cast<Integer>(target64);
      const Integer start = keys[static_cast<size_t>(order[i])].Row;
      const Integer source = pos[static_cast<size_t>(start)];
      if (source == target) continue;
      std::swap(FRowHeights[static_cast<size_t>(target)], FRowHeights[static_cast<size_t>(source)]);
      for (Integer c = 0; c < FCols; ++c) {
        const Integer ti = target * FCols + c, si = source * FCols + c;
        TCellInfo* t = FCellList->Get(ti);
        TCellInfo* s = FCellList->Get(si);
        FCellList->Put(ti, s);
        FCellList->Put(si, t);
        if (s) {
          s->SetRow(target);
          ResetCellFrame(s);
        }
        if (t) {
          t->SetRow(source);
          ResetCellFrame(t);
        }
      }
      const Integer other = at[static_cast<size_t>(target)];
      std::swap(pos[static_cast<size_t>(start)], pos[static_cast<size_t>(other)]);
      std::swap(at[static_cast<size_t>(target)], at[static_cast<size_t>(source)]);
    }
    CalTotalWH(1, 0);
    CalMergeCell();
    CalViewRegion();
    if (FShowPagesLine) GetPages();
    FSorted = true;
  }
  FSortCol = ACol;
  FSortASC = ASC;
  // A strip without its window yet shows the mark when it is first painted.
  if (FTopPanel && FTopPanel->IsShowing()) FTopPanel->SortCol(ACol, ASC);
  if (FOnSorted) FOnSorted(this, ACol);
  return true;
}

}  // namespace kelbox
