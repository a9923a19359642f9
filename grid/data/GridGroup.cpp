// Grouping the rows of the sort range like an outline: the group columns
// move to the front, the records are sorted by them (and by a sort column
// inside the innermost groups), a header row goes in front of each run of
// equal values and, where asked, a footer row with the group's totals
// behind it. Header, footer and grand-total rows of an earlier grouping are
// used again; the rows are laid down in their new order at once.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/GridSort.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// The left text margin of a header cell leaves room for its glyph.
constexpr Word HeaderTextMargin = 18;

struct TGroupItem {
  Integer Col;
  Boolean ASC;
  Boolean Footer;
};

std::vector<String> SplitText(const String& Text, char16_t Sep) {
  std::vector<String> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = Text.find(Sep, from);
    parts.push_back(Text.substr(from, at == String::npos ? String::npos : at - from));
    if (at == String::npos) return parts;
    from = at + 1;
  }
}

// The items of a grouping specification; false (and no item) when it is
// empty, names a column outside the grid or a column twice.
bool ParseGroupSpec(const String& Spec, Integer Cols, std::vector<TGroupItem>& Items) {
  Items.clear();
  if (Spec.empty()) return false;
  for (const String& item : SplitText(Spec, u';')) {
    const std::vector<String> parts = SplitText(item, u':');
    const String number = Trim(parts[0]);
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
      return false;
    const Integer col = static_cast<Integer>(StrToInt(number));
    if (col >= Cols) return false;
    for (const TGroupItem& i : Items)
      if (i.Col == col) return false;
    const Boolean asc = parts.size() < 2 || UpperCase(Trim(parts[1])) == u"ASC";
    const Boolean footer = parts.size() < 3 || UpperCase(Trim(parts[2])) == u"TRUE";
    Items.push_back(TGroupItem{col, asc, footer});
  }
  return !Items.empty();
}

// One line of the outline being built.
struct TOutline {
  enum TKind : uint8_t { okRecord, okHeader, okFooter } Kind;
  Integer Level = 0;  // header and footer: 0 for the outermost group
  size_t Record = 0;  // record: its index among the records
  String Text;        // header: the group's key text
};

// A sort key of one record.
struct TKeyValue {
  String Text;
  double Value = 0;
};

}  // namespace

// The grouping engine: what one call of Group works on.
struct TGrouper {
  explicit TGrouper(TCustomKelGrid& Grid) : G(Grid) {}
  TCustomKelGrid& G;
  std::vector<TGroupItem> Items;
  Integer B = 0, E = 0;

  struct TRecord {
    std::vector<Integer> Rows;  // the row and the rows under its key cell's span
    std::vector<TKeyValue> Keys;
    // 0 for a record; a grouping row of an earlier grouping takes part in
    // the sort as 1 (header) or 2 (footer, grand total) and sorts behind.
    Integer Type = 0;
  };
  std::vector<TRecord> Records;
  std::vector<Integer> Reusable;  // grouping rows of an earlier grouping
  std::vector<Integer> ReusableType;  // their kind in the sort, by Reusable's order

  // A cell of a grouping row of an earlier grouping loses everything: the
  // row will be a header, footer or grand total again or go away.
  void ClearRow(Integer Row) {
    for (Integer c = 0; c < G.GetCols(); ++c) {
      const Integer index = Row * G.GetCols() + c;
      TCellInfo* cell = G.FSheet.CellList()->Get(index);
      if (!cell) continue;
      if (cell->GetNeedDraw()) {
        if (cell->GetRows() > 1) cell->SetRows(1);
        if (cell->GetCols() > 1) cell->SetCols(1);
      }
      G.DeleteItem2(index);
    }
  }

  void ResetRows() {
    for (Integer r = B; r <= E; ++r) {
      TRowInfo& ri = G.FSheet.RowRecords()[static_cast<size_t>(r)];
      const bool grouping = RowKindTraits(ri).MadeByGrouping;
      const Integer type = RowKindOf(ri) == TRowKind::GroupHeader ? 1 : 2;
      SetRowKind(ri, TRowKind::Record);
      ri.GroupedCol = ri.State = ri.Reserved = 0;
      if (!ri.Visible || ri.Height == 0) {
        ri.Height = ri.CloneHeight;
        ri.PhyHeight = ri.PhyCloneHeight;
        ri.Visible = true;
      }
      if (grouping) {
        ri.DBRecNo = 0;
        ClearRow(r);
        Reusable.push_back(r);
        ReusableType.push_back(type);
      }
    }
  }

  // The records: each row whose cell in the first key column is drawn; the
  // rows under that cell's span go with it.
  void CollectRecords(const std::vector<Integer>& KeyCols, std::vector<bool>& Numeric) {
    Numeric.assign(KeyCols.size(), true);
    // The grouping rows of an earlier grouping are sorted with the records,
    // in their places, so that the sort's exchanges are those of the whole
    // range; they sort behind every record and are left out after it.
    std::vector<Integer> type(static_cast<size_t>(E - B + 1), 0);
    for (size_t i = 0; i < Reusable.size(); ++i) type[static_cast<size_t>(Reusable[i] - B)] = ReusableType[i];
    for (Integer r = B; r <= E; ++r) {
      Boolean hidden = false;
      G.CellKeyText(r, KeyCols[0], hidden);
      if (hidden && !Records.empty() && Records.back().Type == 0) {
        Records.back().Rows.push_back(r);
        continue;
      }
      TRecord rec;
      rec.Type = type[static_cast<size_t>(r - B)];
      rec.Rows.push_back(r);
      for (size_t k = 0; k < KeyCols.size(); ++k) {
        TKeyValue v;
        v.Text = G.CellKeyText(r, KeyCols[k], hidden);
        if (Numeric[k] && !SortKeyValue(v.Text, v.Value)) Numeric[k] = false;
        rec.Keys.push_back(std::move(v));
      }
      Records.push_back(std::move(rec));
    }
  }

  std::vector<Integer> SortedRecords(const std::vector<Integer>& KeyCols, const std::vector<Boolean>& KeyASC,
                                     const std::vector<bool>& Numeric) {
    std::vector<std::vector<std::u16string_view>> texts(KeyCols.size());
    std::vector<std::optional<TTextOrder>> textOrder(KeyCols.size());
    for (size_t k = 0; k < KeyCols.size(); ++k) {
      if (Numeric[k]) continue;
      texts[k].reserve(Records.size());
      for (const TRecord& rec : Records) texts[k].push_back(rec.Keys[k].Text);
      textOrder[k].emplace(texts[k]);
    }
    std::vector<Integer> order(Records.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
    QuickSortIndexes(order, [&](Integer x, Integer y) {
      const TRecord &a = Records[static_cast<size_t>(x)], &b = Records[static_cast<size_t>(y)];
      if (a.Type != b.Type) return a.Type < b.Type ? -1 : 1;
      for (size_t k = 0; k < KeyCols.size(); ++k) {
        Integer result;
        if (Numeric[k]) {
          const double va = a.Keys[k].Value, vb = b.Keys[k].Value;
          result = va == vb ? 0 : va < vb ? -1 : 1;
        } else {
          result = textOrder[k]->Compare(static_cast<size_t>(x), static_cast<size_t>(y));
        }
        if (G.FOnCompareFunc) G.FOnCompareFunc(&G, KeyCols[k], a.Keys[k].Text, b.Keys[k].Text, result);
        result = (result > 0) - (result < 0);
        if (!KeyASC[k]) result = -result;
        if (result != 0) return result;
      }
      return 0;
    });
    std::erase_if(order, [&](Integer i) { return Records[static_cast<size_t>(i)].Type != 0; });
    return order;
  }

  std::vector<TOutline> BuildOutline(const std::vector<Integer>& Order) {
    std::vector<TOutline> out;
    const Integer levels = static_cast<Integer>(Items.size());
    Integer open = 0;  // the levels 0 .. open - 1 are open
    const TRecord* prev = nullptr;
    auto close = [&](Integer Down) {
      while (open > Down) {
        --open;
        if (Items[static_cast<size_t>(open)].Footer) out.push_back(TOutline{TOutline::okFooter, open, 0, {}});
      }
    };
    for (Integer i : Order) {
      const TRecord& rec = Records[static_cast<size_t>(i)];
      Integer from = 0;
      if (prev) {
        from = levels;
        for (Integer l = 0; l < levels; ++l)
          if (rec.Keys[static_cast<size_t>(l)].Text != prev->Keys[static_cast<size_t>(l)].Text) {
            from = l;
            break;
          }
      }
      close(from);
      for (Integer l = from; l < levels; ++l) {
        out.push_back(TOutline{TOutline::okHeader, l, 0, rec.Keys[static_cast<size_t>(l)].Text});
        ++open;
      }
      out.push_back(TOutline{TOutline::okRecord, 0, static_cast<size_t>(i), {}});
      prev = &rec;
    }
    close(0);
    return out;
  }
};

Boolean TCustomKelGrid::Group(const WideString& Spec, Integer SortCol, Boolean SortASC) {
  // Nothing may interleave with a running sort or grouping (an event
  // handler of one calling here): refused before anything changes.
  if (FCounters.Sorting() || GetRows() <= 1) return false;
  TGrouper g(*this);
  SortRange(g.B, g.E);
  if (g.E - g.B + 1 < 2) return false;
  if (!ParseGroupSpec(Spec, GetCols(), g.Items)) return false;
  if (FindErrorMerge()) {
    MessageBox(SNeedIdentMergeCell, SErrorCaption, MB_ICONEXCLAMATION);
    return false;
  }
  HideCustomCopyPanel();
  TSortRunning running(FCounters);
  TUpdateBatch batch(*this);
  HideEditor();
  SettleDataSetRecord();
  if (ResetFilter()) {
    // The filter shows every row again (it does nothing on a grouped grid).
    FRanges.Grouped() = false;
    DoFilter();
  }

  SetGroupedFalse();
  std::vector<TKelColumn*> groupColumns;
  for (const TGroupItem& item : g.Items) {
    groupColumns.push_back(Columns(item.Col));
    groupColumns.back()->FOriGroupCol = item.Col;
  }
  TKelColumn* sortColumn = nullptr;
  if (SortCol >= 0 && SortCol < GetCols()) {
    sortColumn = Columns(SortCol);
    if (std::find(groupColumns.begin(), groupColumns.end(), sortColumn) == groupColumns.end())
      sortColumn->FOriGroupCol = SortCol;
  }
  for (size_t i = 0; i < groupColumns.size(); ++i) {
    const Integer from = groupColumns[i]->GetIndex(), to = static_cast<Integer>(i);
    if (from != to) MoveCol(from, 1, to);
    g.Items[i].Col = to;
  }
  const Integer movedSortCol = sortColumn ? sortColumn->GetIndex() : -1;
  // The moves may have changed the range of a bound grid; the merges were
  // checked on the columns as they were and are checked again.
  SortRange(g.B, g.E);
  if (FindErrorMerge()) {
    MessageBox(SNeedIdentMergeCell, SErrorCaption, MB_ICONEXCLAMATION);
    return false;
  }

  // A bound grid's record rows keep their records from now on, wherever
  // they move (as a sort freezes them).
  if (DataLinkActive() && DataSetRecordCount() && !FRanges.Sorted())
    for (Integer r = FTitleRows; r <= GetRows() - FFooterRows - 1; ++r)
      FSheet.RowRecords()[static_cast<size_t>(r)].DBRecNo = r - FTitleRows + 1;
  g.ResetRows();
  std::vector<Integer> keyCols;
  std::vector<Boolean> keyASC;
  for (const TGroupItem& item : g.Items) {
    keyCols.push_back(item.Col);
    keyASC.push_back(item.ASC);
  }
  if (movedSortCol >= static_cast<Integer>(g.Items.size())) {
    keyCols.push_back(movedSortCol);
    keyASC.push_back(SortASC);
  }
  std::vector<bool> numeric;
  g.CollectRecords(keyCols, numeric);
  const std::vector<TOutline> outline = g.BuildOutline(g.SortedRecords(keyCols, keyASC, numeric));

  // Rows for the headers, footers and the grand total: those of the last
  // grouping first, then new rows after the block.
  Integer needed = FShowGroupFooter ? 1 : 0;
  for (const TOutline& o : outline) needed += o.Kind != TOutline::okRecord;
  const Integer missing = needed - static_cast<Integer>(g.Reusable.size());
  if (missing > 0) {
    if (g.E == GetRows() - 1) AppendRow(missing, false);
    else InsertRow(g.E + 1, missing, false);
    for (Integer r = g.E + 1; r <= g.E + missing; ++r) g.Reusable.push_back(r);
    g.E += missing;
  }

  // The new order of the block: the outline, the grand total, then the
  // grouping rows left over (deleted below).
  std::vector<Integer> sources;
  sources.reserve(static_cast<size_t>(g.E - g.B + 1));
  size_t nextFree = 0;
  std::vector<Integer> lineRow(outline.size());
  for (size_t i = 0; i < outline.size(); ++i) {
    lineRow[i] = g.B + static_cast<Integer>(sources.size());
    if (outline[i].Kind == TOutline::okRecord) {
      const auto& rows = g.Records[outline[i].Record].Rows;
      sources.insert(sources.end(), rows.begin(), rows.end());
    } else {
      sources.push_back(g.Reusable[nextFree++]);
    }
  }
  const Integer blockEnd = g.B + static_cast<Integer>(sources.size()) - 1;
  if (FShowGroupFooter) sources.push_back(g.Reusable[nextFree++]);
  const Integer surplusFrom = g.B + static_cast<Integer>(sources.size());
  while (nextFree < g.Reusable.size()) sources.push_back(g.Reusable[nextFree++]);
  LayRows(g.B, sources);
  // Records sorted into their groups keep reading their own rows.
  if (FFormulas.Book() != nullptr) RewriteFormulasAfterSort(g.B, sources);

  // Every row of the block but the outermost headers starts hidden; each
  // keeps the height to come back to.
  for (Integer r = g.B; r < surplusFrom; ++r) {
    TRowInfo& ri = FSheet.RowRecords()[static_cast<size_t>(r)];
    if (ri.Height > 0) {
      ri.CloneHeight = ri.Height;
      ri.PhyCloneHeight = ri.PhyHeight;
    }
    if (ri.CloneHeight <= 0) {
      ri.CloneHeight = FDefaultRowHeight;
      ri.PhyCloneHeight = PixelToPhyY(FDefaultRowHeight);
    }
  }
  for (size_t i = 0; i < outline.size(); ++i) {
    TRowInfo& ri = FSheet.RowRecords()[static_cast<size_t>(lineRow[i])];
    const TOutline& o = outline[i];
    SetRowKind(ri, o.Kind == TOutline::okHeader   ? TRowKind::GroupHeader
                   : o.Kind == TOutline::okFooter ? TRowKind::GroupFooter
                                                  : TRowKind::Record);
    ri.GroupedCol = o.Kind == TOutline::okRecord ? 0 : o.Level + 1;
    const bool shown = o.Kind == TOutline::okHeader && o.Level == 0;
    const Integer last = o.Kind == TOutline::okRecord
                             ? lineRow[i] + static_cast<Integer>(g.Records[o.Record].Rows.size()) - 1
                             : lineRow[i];
    for (Integer r = lineRow[i]; r <= last; ++r) {
      TRowInfo& x = FSheet.RowRecords()[static_cast<size_t>(r)];
      x.Visible = shown;
      x.Height = shown ? x.CloneHeight : 0;
      x.PhyHeight = shown ? x.PhyCloneHeight : 0.0;
    }
    if (o.Kind != TOutline::okHeader) continue;
    TCellInfo* cell = Cells(lineRow[i], o.Level);
    if (CellKind(cell->GetCellType()).RichText) cell->SetRichText(o.Text);
    else cell->SetText(o.Text);
    SetGroupGlyph(lineRow[i], u"GroupClose");
    cell->SetGraphicHorAlignment(taLeftJustify);
    cell->SetTextLMargin(HeaderTextMargin);
    if (GetCols() - o.Level > 1) cell->SetCols(GetCols() - o.Level);
  }

  // Footer values: each group's record rows, and the whole block's.
  std::vector<Integer> formulaCols;
  for (Integer c = 0; c < GetCols(); ++c)
    if (Columns(c)->GetFormulaType() != ftNone) formulaCols.push_back(c);
  struct TOpen {
    Integer Header;
    std::vector<TFooterFormulaData> Data;
  };
  std::vector<TOpen> open;
  std::vector<TFooterFormulaData> total(formulaCols.size());
  const bool plain = !FEditors.EditorMode() && !DataLinkActive();
  for (size_t i = 0; i < outline.size(); ++i) {
    const TOutline& o = outline[i];
    const Integer row = lineRow[i];
    if (o.Kind == TOutline::okHeader) {
      // A header closes the groups of its level and inside it that have
      // no footer.
      while (static_cast<Integer>(open.size()) > o.Level) open.pop_back();
      open.push_back(TOpen{row, std::vector<TFooterFormulaData>(formulaCols.size())});
    } else if (o.Kind == TOutline::okFooter) {
      while (static_cast<Integer>(open.size()) > o.Level + 1) open.pop_back();
      if (open.empty()) continue;
      for (size_t k = 0; k < formulaCols.size(); ++k)
        SetFooterFormula(row, formulaCols[k], open.back().Header + 1, row - 1, open.back().Data[k]);
      open.pop_back();
    } else {
      // The record's rows where they stand now.
      const Integer count = static_cast<Integer>(g.Records[o.Record].Rows.size());
      for (Integer r = row; r < row + count; ++r)
        for (size_t k = 0; k < formulaCols.size(); ++k) {
          const Integer c = formulaCols[k];
          const TCellInfo* cell = FSheet.CellList()->Get(r * GetCols() + c);
          // A plain cell's stored text is read in place; a text that is no
          // number counts as 0.
          double v = 0;
          if (plain && cell && !CellKind(cell->GetCellType()).RichText) {
            if (!SortKeyValue(cell->FText.View(), v)) v = 0;
          } else {
            v = StrToFloatDef(GetCellText(r, c), 0);
          }
          for (TOpen& x : open) {
            ++x.Data[k].Count;
            x.Data[k].Sum += v;
          }
          ++total[k].Count;
          total[k].Sum += v;
        }
    }
  }

  FGroupHeaderRow = g.B;
  FGroupFooterRow = blockEnd;
  if (FShowGroupFooter) {
    TRowInfo& ri = FSheet.RowRecords()[static_cast<size_t>(blockEnd + 1)];
    SetRowKind(ri, TRowKind::GrandTotal);
    ri.GroupedCol = ri.State = ri.Reserved = 0;
    ri.Height = ri.CloneHeight = FDefaultRowHeight;
    ri.PhyHeight = ri.PhyCloneHeight = PixelToPhyY(FDefaultRowHeight);
    ri.Visible = true;
  }
  // Without a grand-total row the totals go only into a footer row of a
  // bound grid: an ordinary row after the block holds the user's data.
  const Integer totalRow = blockEnd + 1;
  const bool boundFooter = DataLinkActive() && totalRow >= GetRows() - FFooterRows && totalRow < GetRows();
  if (FShowGroupFooter || boundFooter)
    for (size_t k = 0; k < formulaCols.size(); ++k)
      SetFooterFormula(totalRow, formulaCols[k], FGroupHeaderRow, FGroupFooterRow, total[k]);

  // The grouping rows left over go, from the last one up.
  for (Integer r = g.E; r >= surplusFrom; --r) DeleteRow(r);
  CalTotalWH(1, 0);
  CalMergeCell();
  CalHeight(0);
  FRanges.Sorted() = true;
  // The focused row may show another record now: the dataset follows it.
  if (DataLinkActive() && DataSetRecordCount()) FollowRecord(-1, FView.Row(), FView.Col());
  if (FShowPagesLine) GetPages();
  FRanges.SortCol() = movedSortCol;
  FRanges.SortASC() = SortASC;
  for (size_t i = 0; i < g.Items.size(); ++i) {
    TKelColumn* column = Columns(static_cast<Integer>(i));
    column->FColGrouped = true;
    column->FGroupedASC = g.Items[i].ASC;
    column->FGroupHasFooter = g.Items[i].Footer;
  }
  FRanges.Grouped() = true;
  // The group lines follow what is shown.
  for (Integer r = FGroupHeaderRow; r <= FGroupFooterRow; ++r)
    if (RowKindOf(FSheet.RowRecords()[static_cast<size_t>(r)]) == TRowKind::GroupHeader &&
        FSheet.RowRecords()[static_cast<size_t>(r)].GroupedCol == 1)
      SetExpandNode(r);
  if (FTopPanel && FTopPanel->IsShowing() && movedSortCol >= 0) FTopPanel->SortCol(movedSortCol, SortASC);
  if (FOnSorted) FOnSorted(this, movedSortCol);
  return true;
}

void TCustomKelGrid::ReGroup() {
  if (!FRanges.Grouped()) return;
  HideCustomCopyPanel();
  String spec;
  for (Integer c = 0; c < GetCols(); ++c) {
    const TKelColumn* column = Columns(c);
    if (!column || !column->GetColGrouped()) break;
    spec += IntToStr(c) + (column->GetGroupedASC() ? u":ASC" : u":DESC") +
            (column->GetGroupHasFooter() ? u":True;" : u":False;");
  }
  if (spec.empty()) return;
  spec.pop_back();
  Group(spec, FRanges.SortCol(), FRanges.SortASC());
}

void TCustomKelGrid::SetShowGroupFooter(Boolean Value) {
  if (FShowGroupFooter == Value) return;
  FShowGroupFooter = Value;
  ReGroup();
}

void TCustomKelGrid::SetFooterFormula(Integer ARow, Integer ACol, Integer FirstRow, Integer LastRow,
                                      const TFooterFormulaData& Data) {
  if (ErrorRowCol(ARow, ACol)) return;
  const TRowInfo& ri = FSheet.RowRecords()[static_cast<size_t>(ARow)];
  // A footer's own level column and those before it carry no totals.
  if (!LevelSpanCovers(RowKindTraits(ri).Text, ACol, ri.GroupedCol - 1)) return;
  const TFormulaType kind = Columns(ACol)->GetFormulaType();
  if (kind == ftNone) return;
  String text;
  const String range = CellLabelText(FirstRow, ACol) + u":" + CellLabelText(LastRow, ACol);
  switch (kind) {
    case ftSum: text = u"=Sum(" + range + u")"; break;
    case ftMin: text = u"=Min(" + range + u")"; break;
    case ftMax: text = u"=Max(" + range + u")"; break;
    case ftCount: text = IntToStr(Data.Count); break;
    case ftAvg: text = Data.Count > 0 ? FloatToStr(Data.Sum / Data.Count) : String(u"0"); break;
    case ftNone: return;
  }
  TCellInfo* cell = Cells(ARow, ACol);
  // The text setter registers a formula text as a formula cell.
  cell->SetText(text);
  cell->SetNumber(true);
}

}  // namespace kelbox
