// Sorting rows by one column. The keys of the rows are gathered once and
// sorted by the quick sort; when every row of the range takes part the new
// order is laid down at once (each row slot and cell moved once), otherwise
// the rows are exchanged pairwise, so that every cell object stays owned by
// exactly one row whatever the order turns out to be.
//
// The quick sort scans only inside the range it works on: a user's compare
// function may answer anything, even inconsistently, and the sort still
// ends inside the list with a permutation of it. Equal keys end where its
// exchanges leave them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QLocale>
#include <QString>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/BindingLink.h"
#include "grid/data/CollationKeys.h"
#include "grid/data/FormulaCode.h"
#include "grid/data/GridSort.h"
#include "grid/data/SortParts.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Application.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TSortRunning::TSortRunning(TUpdateCounters& Counters)
    : FSorting(Counters.Guard(TUpdateCounters::gkSorting)), FCursor(Screen ? Screen->GetCursor() : TCursor{0}) {
  if (Screen) Screen->SetCursor(crAppStart);
}

TSortRunning::~TSortRunning() {
  if (Screen) Screen->SetCursor(static_cast<TCursor>(FCursor));
}

namespace {

// The code point at I (advancing I); a lone surrogate stands for "?", as
// it does once the text is converted for the collation.
char32_t NextCodePoint(std::u16string_view S, size_t& I) {
  const char16_t c = S[I++];
  if (c < 0xD800 || c > 0xDFFF) return c;
  if (c <= 0xDBFF && I < S.size() && S[I] >= 0xDC00 && S[I] <= 0xDFFF)
    return 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{S[I++]} - 0xDC00);
  return u'?';
}

std::u16string_view UpToNull(std::u16string_view S) {
  const size_t at = S.find(u'\0');
  return at == std::u16string_view::npos ? S : S.substr(0, at);
}

// CompareCodePoints of texts without a null character.
int CompareCodePointsTo(std::u16string_view A, std::u16string_view B) {
  const size_t n = std::min(A.size(), B.size());
  size_t k = 0;
  while (k < n && A[k] == B[k]) ++k;
  if (k == n) return (A.size() > n) - (B.size() > n);
  const char16_t x = A[k], y = B[k];
  const bool surrogate = (x >= 0xD800 && x <= 0xDFFF) || (y >= 0xD800 && y <= 0xDFFF);
  if (!surrogate) return x < y ? -1 : 1;
  // Start again at the code point that holds the difference.
  if (k > 0 && A[k - 1] >= 0xD800 && A[k - 1] <= 0xDBFF) --k;
  size_t i = k, j = k;
  while (i < A.size() && j < B.size()) {
    const char32_t cx = NextCodePoint(A, i), cy = NextCodePoint(B, j);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return (i < A.size()) - (j < B.size());
}

// The common decimal text ("-123.45", at most 15 digits) read in place.
// Both the digits and the power of ten are exact doubles, so the quotient
// is the correctly rounded value that the full conversion gives too; false
// leaves every other text to it.
bool QuickDecimal(std::u16string_view T, char16_t Decimal, double& Value) {
  static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const size_t n = T.size();
  size_t i = 0;
  if (n == 0) return false;
  const bool neg = T[0] == u'-';
  if (neg || T[0] == u'+') i = 1;
  uint64_t m = 0;
  int digits = 0, frac = 0;
  bool dot = false;
  for (; i < n; ++i) {
    const char16_t c = T[i];
    if (c >= u'0' && c <= u'9') {
      if (++digits > 15) return false;
      m = m * 10 + static_cast<uint64_t>(c - u'0');
      frac += dot;
    } else if (c == Decimal && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const double v = static_cast<double>(m) / Pow10[frac];
  Value = neg ? -v : v;
  return true;
}

// Sorts the keys without a user's compare function: by row type (Types,
// by key index, empty when they are all the same), then by number or text,
// equal keys in their order. On entry a key holds the bits of its number.
// Numbers and the prefixes of texts are sorted as fixed-width images,
// texts of the same prefix then by their full comparison.
void SortPlainKeys(TScratch<TSortImage>& Keys, const std::vector<Integer>& Types, bool Numeric, const TTextOrder* Texts,
                   bool ASC) {
  const size_t n = Keys.size();
  auto less = [&](uint32_t x, uint32_t y) {
    const int c = Texts->Compare(x, y);
    return ASC ? c < 0 : c > 0;
  };
  for (TSortImage& k : Keys) {
    if (Numeric) {
      double v;
      std::memcpy(&v, &k.Key, sizeof v);
      k.Key = NumberImage(v, ASC);
    } else {
      k.Key = ASC ? Texts->Prefix(k.Index) : ~Texts->Prefix(k.Index);
    }
  }
  RadixSortImages(Keys);
  if (!Numeric) {
    for (size_t lo = 0, hi; lo < n; lo = hi) {
      hi = lo + 1;
      while (hi < n && Keys[hi].Key == Keys[lo].Key) ++hi;
      if (hi - lo > 1)
        std::stable_sort(Keys.begin() + static_cast<std::ptrdiff_t>(lo), Keys.begin() + static_cast<std::ptrdiff_t>(hi),
                         [&](const TSortImage& x, const TSortImage& y) { return less(x.Index, y.Index); });
    }
  }
  // Smaller row types first, whatever the direction.
  if (!Types.empty())
    std::stable_sort(Keys.begin(), Keys.end(),
                     [&](const TSortImage& x, const TSortImage& y) { return Types[x.Index] < Types[y.Index]; });
}

}  // namespace

bool SortKeyValue(std::u16string_view Text, double& Value) {
  if (QuickDecimal(Text, FormatSettings().DecimalSeparator, Value)) return true;
  return SortKeyValue(String(Text), Value);
}

int CompareCodePoints(std::u16string_view A, std::u16string_view B) {
  A = UpToNull(A);
  B = UpToNull(B);
  return CompareCodePointsTo(A, B);
}

TTextOrder::TTextOrder(std::span<const std::u16string_view> Texts, bool InPlace)
    : FCodePoints(QLocale().language() == QLocale::C) {
  if (!FCodePoints) {
    // ICU names the locale with underscores.
    std::string name = QLocale().bcp47Name().toStdString();
    std::replace(name.begin(), name.end(), '-', '_');
    if (MakeCollationKeys(Texts, name, FKeyBytes, FKeyEnds)) return;
    // Without the collation the texts keep the order of their code points.
    FCodePoints = true;
  }
  if (InPlace) {
    FInPlace = Texts;
    return;
  }
  // The texts side by side in one buffer: comparing them then reads a
  // small stretch of memory instead of cells spread over the sheet.
  size_t total = 0;
  for (std::u16string_view t : Texts) total += UpToNull(t).size();
  FChars.reserve(total);
  FSpans.reserve(Texts.size());
  for (std::u16string_view t : Texts) {
    t = UpToNull(t);
    FSpans.emplace_back(FChars.size(), t.size());
    FChars.append(t);
  }
}

std::u16string_view TTextOrder::Text(size_t X) const {
  if (!FInPlace.empty()) return UpToNull(FInPlace[X]);
  return std::u16string_view(FChars).substr(FSpans[X].first, FSpans[X].second);
}

uint64_t TTextOrder::Prefix(size_t X) const {
  if (!FCodePoints) {
    // The first eight bytes of the key; the zero byte that ends every key
    // (and the zeros after it) sort before any other byte.
    const size_t from = X ? FKeyEnds[X - 1] : 0, to = std::min(FKeyEnds[X], from + 8);
    uint64_t p = 0;
    for (size_t i = from; i < to; ++i) p |= uint64_t{FKeyBytes[i]} << (56 - 8 * (i - from));
    return p;
  }
  // The first four code points, each in 16 bits; a missing one is 0 (the
  // texts hold no null). A code point from U+D800 on is held as 0xFFFF and
  // ends the prefix: equal prefixes leave the decision to Compare.
  const std::u16string_view t = Text(X);
  uint64_t p = 0;
  size_t i = 0;
  for (size_t k = 0; k < 4 && i < t.size(); ++k) {
    const char32_t cp = NextCodePoint(t, i);
    p |= uint64_t{cp >= 0xD800 ? 0xFFFFu : static_cast<uint32_t>(cp)} << (48 - 16 * k);
    if (cp >= 0xD800) break;
  }
  return p;
}

int TTextOrder::Compare(size_t X, size_t Y) const {
  if (FCodePoints) return CompareCodePointsTo(Text(X), Text(Y));
  const size_t x = X ? FKeyEnds[X - 1] : 0, y = Y ? FKeyEnds[Y - 1] : 0;
  const size_t nx = FKeyEnds[X] - x, ny = FKeyEnds[Y] - y;
  const int c = std::memcmp(FKeyBytes.data() + x, FKeyBytes.data() + y, std::min(nx, ny));
  if (c != 0) return (c > 0) - (c < 0);
  return (nx > ny) - (nx < ny);
}

void TCustomKelGrid::SettleDataSetRecord() {
  if (!DataLinkActive()) return;
  TDataSet* ds = FDataLink->GetDataSet();
  if (ds->GetState() == dsInsert && !ds->GetModified()) ds->Cancel();
  else PostDataSet();
}

bool SortKeyValue(const String& Text, double& Value) {
  if (Text.empty()) {
    Value = 0;
    return true;
  }
  return TryStrToFloat(Text, Value, FormatSettings());
}

void TCustomKelGrid::SetSortBeginRow(Integer Value) {
  Value = std::max(0, std::min(Value, GetRows() - 1));
  if (Value != FRanges.SortBeginRow()) FRanges.SortBeginRow() = Value;
}

void TCustomKelGrid::SetSortEndRow(Integer Value) {
  if (Value < 0) Value = -1;
  if (Value > GetRows() - 1) Value = GetRows() - 1;
  if (Value != FRanges.SortEndRow()) FRanges.SortEndRow() = Value;
}

void TCustomKelGrid::SortRange(Integer& B, Integer& E) {
  const TSortFilterRanges::TSpan span = FRanges.SortSpan(GetRows());
  B = span.First;
  E = span.Last;
  if (DataLinkActive() && DataSetRecordCount()) {
    B = std::max(B, FTitleRows);
    E = std::min(E, GetRows() - FFooterRows - 1);
  }
}

Boolean TCustomKelGrid::FindErrorMerge() {
  Integer B, E;
  SortRange(B, E);
  auto groupHeader = [&](Integer r) {
    return r >= 0 && r < static_cast<Integer>(FSheet.RowRecords().size()) &&
           RowKindOf(FSheet.RowRecords()[r]) == TRowKind::GroupHeader;
  };
  for (Integer i = 0; i < FSheet.MergeCells()->GetCount(); ++i) {
    const auto* m = static_cast<const TCellInfo*>(FSheet.MergeCells()->Get(i));
    const Integer mr = m->GetRow(), mc = m->GetCol(), rows = m->GetRows(), cols = m->GetCols();
    if (cols > 1 && groupHeader(mr)) continue;
    if (rows > 1 && mr < B && mr + rows - 1 >= B) return true;
    if (rows > 1 && mr >= B && mr + rows - 1 > E) return true;
    if (mr < B || mr > E || (rows <= 1 && cols <= 1)) continue;
    for (Integer r = B; r <= E; ++r) {
      const TCellInfo* c = FSheet.CellList()->Get(r * GetCols() + mc);
      if (c && c->GetCols() > 1 && groupHeader(r)) continue;
      if (cols > 1 && (!c || (c->GetNeedDraw() && c->GetCols() != cols))) return true;
      if (rows > 1 && (!c || (c->GetNeedDraw() && c->GetRows() != rows))) return true;
    }
    if (rows > 1) {
      for (Integer col = 0; col < GetCols(); ++col) {
        const TCellInfo* c = FSheet.CellList()->Get(mr * GetCols() + col);
        if (c && c->GetCols() > 1 && groupHeader(mr)) continue;
        if (!c || (c->GetNeedDraw() && c->GetRows() != rows)) return true;
      }
    }
  }
  return false;
}

void TCustomKelGrid::LayRows(Integer B, std::span<const Integer> Sources) {
  const size_t n = Sources.size(), cols = static_cast<size_t>(GetCols());
  if (n == 0) return;
  // newRow[s]: where the row standing at B + s goes.
  TScratch<Integer> newRow(n);
  for (size_t i = 0; i < n; ++i) newRow[static_cast<size_t>(Sources[i] - B)] = B + static_cast<Integer>(i);
  void** list = FSheet.CellList()->GetList();
  // Each moved cell learns its row first, the old rows read in their
  // order: their slots lie together, and so do their cells, made one after
  // the other. Stretches of rows are done on threads of their own; every
  // cell belongs to one row, so no two threads touch the same cell. A cell
  // without its record draws every line and no frame: only the others have
  // edges to mirror onto their new neighbours, once every row is in place.
  const size_t parts = SortPartCount(n * std::max<size_t>(cols, 1), 65536);
  std::vector<std::vector<TCellInfo*>> framed(parts);
  RunInParts(n, parts, [&](size_t p, size_t lo, size_t hi) {
    constexpr size_t Ahead = 4;
    for (size_t s = lo; s < hi; ++s) {
      if (s + Ahead < hi)
        for (void **ahead = list + (static_cast<size_t>(B) + s + Ahead) * cols, **end = ahead + cols; ahead < end;
             ++ahead)
          if (*ahead) __builtin_prefetch(*ahead, 1);
      const Integer target = newRow[s];
      if (target == B + static_cast<Integer>(s)) continue;
      void** from = list + (static_cast<size_t>(B) + s) * cols;
      for (size_t c = 0; c < cols; ++c)
        if (auto* cell = static_cast<TCellInfo*>(from[c])) {
          cell->SetRow(target);
          if (cell->Rec()) framed[p].push_back(cell);
        }
    }
  });
  // Then the slots and row records move along the cycles of the
  // permutation, each once, with one row held aside per cycle; the rows a
  // step or two further along the cycle are asked for meanwhile.
  auto rowSlots = [&](size_t s) { return list + (static_cast<size_t>(B) + s) * cols; };
  auto ask = [&](size_t s) {
    const char* info = reinterpret_cast<const char*>(&FSheet.RowRecords()[static_cast<size_t>(B) + s]);
    __builtin_prefetch(info, 1);
    __builtin_prefetch(info + sizeof(TRowInfo) - 1, 1);
    if (cols) {
      __builtin_prefetch(rowSlots(s), 1);
      __builtin_prefetch(rowSlots(s) + cols - 1, 1);
    }
  };
  std::vector<void*> held(cols);
  std::vector<bool> done(n);
  for (size_t start = 0; start < n; ++start) {
    if (done[start] || Sources[start] == B + static_cast<Integer>(start)) continue;
    const TRowInfo heldInfo = FSheet.RowRecords()[static_cast<size_t>(B) + start];
    if (cols) std::memcpy(held.data(), rowSlots(start), cols * sizeof(void*));
    size_t at = start;
    size_t next = static_cast<size_t>(Sources[at] - B);
    size_t later = static_cast<size_t>(Sources[next] - B);
    for (;;) {
      done[at] = true;
      const size_t from = next;
      if (from == start) break;
      next = later;
      later = static_cast<size_t>(Sources[later] - B);
      ask(later);
      FSheet.RowRecords()[static_cast<size_t>(B) + at] = FSheet.RowRecords()[static_cast<size_t>(B) + from];
      if (cols) std::memcpy(rowSlots(at), rowSlots(from), cols * sizeof(void*));
      at = from;
    }
    FSheet.RowRecords()[static_cast<size_t>(B) + at] = heldInfo;
    if (cols) std::memcpy(rowSlots(at), held.data(), cols * sizeof(void*));
  }
  for (const std::vector<TCellInfo*>& part : framed)
    for (TCellInfo* cell : part) ResetCellFrame(cell);
}

Boolean TCustomKelGrid::Sort(Integer ACol, Boolean ASC) {
  HideCustomCopyPanel();
  if (FRanges.Grouped()) {
    // A grouped grid sorts inside its innermost groups: it groups again
    // with ACol as the sort key.
    String spec;
    for (Integer c = 0; c < GetCols(); ++c) {
      const TKelColumn* column = Columns(c);
      if (!column || !column->GetColGrouped()) break;
      const Boolean asc = c == ACol ? ASC : column->GetGroupedASC();
      spec += IntToStr(c) + (asc ? u":ASC" : u":DESC") + (column->GetGroupHasFooter() ? u":True;" : u":False;");
    }
    if (!spec.empty()) {
      spec.pop_back();
      return Group(spec, ACol, ASC);
    }
  }
  if (ErrorCol(ACol) || FCounters.Sorting()) return false;
  TSortRunning running(FCounters);

  if (FindErrorMerge()) {
    MessageBox(SNeedIdentMergeCell, SErrorCaption, MB_ICONEXCLAMATION);
    return false;
  }
  HideEditor();
  // A record being edited is written before any row moves: a post the
  // database refuses then leaves the rows as they were.
  SettleDataSetRecord();
  Integer B, E;
  SortRange(B, E);
  const bool bound = DataLinkActive() && DataSetRecordCount();
  if (B > E) return false;

  // The keys: one entry per row that is not hidden under a merged span. A
  // plain cell's stored text is read in place; texts that come from an
  // editor, a field, rich text or OnGetText are kept here. The texts are
  // listed once they decide the order (or the handler reads them): while
  // every key is a number only the kept ones are noted, the others being
  // read again from their cells should a text turn up. Likewise the row
  // types are listed only once they differ.
  const bool plainGrid = !FEditors.EditorMode() && !DataLinkActive() && !OnGetText;
  const size_t count = static_cast<size_t>(E - B + 1);
  TScratch<TSortImage> keys;
  TScratch<std::u16string_view> texts;
  std::vector<std::pair<size_t, std::u16string_view>> keptTexts;
  std::vector<Integer> types;
  std::deque<String> held;
  keys.reserve(count);
  bool allNumeric = true, listTexts = static_cast<bool>(FOnCompareFunc), nan = false;
  if (listTexts) texts.reserve(count);
  String scratch;
  const char16_t decimal = FormatSettings().DecimalSeparator;
  // The cells lie far apart in memory: each is asked for a few rows ahead.
  constexpr Integer Ahead = 8;
  for (Integer r = B; r <= E; ++r) {
    if (bound && !FRanges.Sorted()) FSheet.RowRecords()[r].DBRecNo = r - FTitleRows + 1;
    if (r <= E - Ahead)
      if (const TCellInfo* ahead = FSheet.CellList()->Get((r + Ahead) * GetCols() + ACol)) __builtin_prefetch(ahead);
    const TCellInfo* cell = FSheet.CellList()->Get(r * GetCols() + ACol);
    std::u16string_view text;
    bool kept = true;
    if (!cell) {
      WideString t;
      if (bound) t = GetCellText(r, ACol);
      else if (OnGetText) OnGetText(this, r, ACol, t);
      if (!t.empty()) text = held.emplace_back(std::move(t));
    } else if (!cell->GetNeedDraw()) {
      continue;
    } else if (plainGrid && !CellKind(cell->GetCellType()).RichText) {
      text = cell->FText.View();
      kept = false;
    } else {
      text = held.emplace_back(cell->GetText());
    }
    const size_t index = keys.size();
    const Integer type = FSheet.RowRecords()[r].RowType;
    if (types.empty() && index > 0 && type != FSheet.RowRecords()[keys[0].Row].RowType)
      types.assign(index, FSheet.RowRecords()[keys[0].Row].RowType);
    if (!types.empty()) types.push_back(type);
    double value = 0;
    if (allNumeric && !QuickDecimal(text, decimal, value)) {
      scratch.assign(text);
      if (!SortKeyValue(scratch, value)) {
        allNumeric = false;
        value = 0;
      }
    }
    if (!allNumeric && !listTexts) {
      // The keys so far were numbers: their texts are listed now.
      listTexts = true;
      texts.reserve(count);
      size_t k = 0;
      for (size_t i = 0; i < index; ++i)
        texts.push_back(k < keptTexts.size() && keptTexts[k].first == i
                            ? keptTexts[k++].second
                            : FSheet.CellList()->Get(keys[i].Row * GetCols() + ACol)->FText.View());
      keptTexts = {};
    }
    nan = nan || std::isnan(value);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    keys.push_back(TSortImage{bits, static_cast<uint32_t>(index), r});
    if (listTexts) texts.push_back(text);
    else if (kept) keptTexts.emplace_back(index, text);
  }
  if (bound && !FRanges.Sorted()) {
    for (Integer r = FTitleRows; r < B; ++r) FSheet.RowRecords()[r].DBRecNo = r - FTitleRows + 1;
    for (Integer r = E + 1; r <= GetRows() - FFooterRows - 1; ++r) FSheet.RowRecords()[r].DBRecNo = r - FTitleRows + 1;
  }
  const TCellInfo* first = FSheet.CellList()->Get(B * GetCols() + ACol);
  const Integer step = std::max(first ? first->GetRows() : 1, 1);

  if (FOnCompareFunc) {
    // The handler sees texts of its own: whatever it does to the cells,
    // the keys stay what they were.
    for (std::u16string_view& t : texts) t = held.emplace_back(t);
  }
  std::optional<TTextOrder> textOrder;
  if (!allNumeric) textOrder.emplace(texts, !FOnCompareFunc);
  nan = nan && allNumeric;
  // rows[i]: the row that comes to stand i steps from B.
  TScratch<Integer> rows(keys.size());
  std::vector<double> values(keys.size());
  std::vector<Integer> rowOf(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    std::memcpy(&values[i], &keys[i].Key, sizeof(double));
    rowOf[i] = keys[i].Row;
  }
  auto compare = [&](Integer x, Integer y) {
    const size_t ix = static_cast<size_t>(x), iy = static_cast<size_t>(y);
    Integer result = types.empty() ? 0 : types[ix] - types[iy];
    if (result != 0) return Sign(result);
    const double vx = values[ix], vy = values[iy];
    if (allNumeric) result = vx == vy ? 0 : (vx < vy) == ASC ? -1 : 1;
    else {
      result = textOrder->Compare(ix, iy);
      if (!ASC) result = -result;
    }
    if (FOnCompareFunc) {
      if (!ASC) result = -result;
      FOnCompareFunc(this, ACol, String(texts[ix]), String(texts[iy]), result);
      if (!ASC) result = -result;
    }
    return Sign(result);
  };
  bool sorted = false;
  if (!FOnCompareFunc && !nan) {
    // Where no two keys are equal every right order is the quick sort's,
    // and the sort of fixed-width images finds it faster.
    SortPlainKeys(keys, types, allNumeric, textOrder ? &*textOrder : nullptr, ASC);
    sorted = true;
    for (size_t i = 1; i < keys.size() && sorted; ++i)
      sorted = compare(static_cast<Integer>(keys[i - 1].Index), static_cast<Integer>(keys[i].Index)) != 0;
    if (sorted)
      for (size_t i = 0; i < keys.size(); ++i) rows[i] = keys[i].Row;
  }
  if (!sorted) {
    std::vector<Integer> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
    QuickSortIndexes(order, compare);
    for (size_t i = 0; i < order.size(); ++i) rows[i] = rowOf[static_cast<size_t>(order[i])];
  }
  keys = {};

  {
    TUpdateBatch batch(*this);
    // from[i]: the row that stood where row B + i stands now; needed only
    // where formulas may follow their rows.
    std::vector<Integer> from;
    const bool formulas = FFormulas.Book() != nullptr;
    if (step == 1 && rows.size() == count) {
      // Every row of the range takes part: the new order is a permutation
      // of the range, laid down at once.
      LayRows(B, rows);
      if (formulas) from.assign(rows.begin(), rows.end());
      rows.clear();
    }
    // pos[s]: where the row that started at s stands now; at[p]: which
    // starting row stands at p.
    std::vector<Integer> pos, at;
    if (!rows.empty()) {
      pos.resize(static_cast<size_t>(GetRows()));
      at.resize(static_cast<size_t>(GetRows()));
      for (Integer r = 0; r < GetRows(); ++r) pos[static_cast<size_t>(r)] = at[static_cast<size_t>(r)] = r;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const int64_t target64 = int64_t{B} + static_cast<int64_t>(i) * step;
      if (target64 > E) break;
      const Integer target = static_cast<Integer>(target64);
      const Integer start = rows[i];
      const Integer source = pos[static_cast<size_t>(start)];
      if (source == target) continue;
      std::swap(FSheet.RowRecords()[static_cast<size_t>(target)], FSheet.RowRecords()[static_cast<size_t>(source)]);
      for (Integer c = 0; c < GetCols(); ++c) {
        const Integer ti = target * GetCols() + c, si = source * GetCols() + c;
        TCellInfo* t = FSheet.CellList()->Get(ti);
        TCellInfo* s = FSheet.CellList()->Get(si);
        FSheet.CellList()->Put(ti, s);
        FSheet.CellList()->Put(si, t);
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
    if (formulas && from.empty() && !at.empty()) from.assign(at.begin() + B, at.begin() + E + 1);
    if (!from.empty()) RewriteFormulasAfterSort(B, from);
    CalTotalWH(1, 0);
    CalMergeCell();
    CalViewRegion();
    FRanges.Sorted() = true;
    // The focused row shows another record now: the dataset follows it,
    // so that the next edit there writes that record.
    if (bound) FollowRecord(-1, FView.Row(), FView.Col());
    if (FShowPagesLine) GetPages();
  }
  FRanges.SortCol() = ACol;
  FRanges.SortASC() = ASC;
  // A strip without its window yet shows the mark when it is first painted.
  if (FTopPanel && FTopPanel->IsShowing()) FTopPanel->SortCol(ACol, ASC);
  if (FOnSorted) FOnSorted(this, ACol);
  return true;
}

void TCustomKelGrid::RewriteFormulasAfterSort(Integer B, std::span<const Integer> Sources) {
  const int64_t end = int64_t{B} + static_cast<int64_t>(Sources.size());
  // A formula that follows its row is part of the move, not an edit: like
  // the cells that moved, it fires no change events (the sort reports
  // itself through OnSorted).
  struct TQuietWrites {
    TLifePhase& Phase;
    const Boolean Was = Phase.Assigning();
    ~TQuietWrites() { Phase.SetAssigning(Was); }
  } quiet{FPhase};
  FPhase.SetAssigning(true);
  for (TCellInfo* cell : FormulaCells()) {
    if (CellKind(cell->GetCellType()).RichText) continue;
    const Integer row = cell->GetRow(), col = cell->GetCol();
    if (row < B || row >= end) continue;
    const Integer old = Sources[static_cast<size_t>(row - B)];
    if (old == row) continue;
    const String text = cell->FText.Get();
    const String next = u"=" + RewriteFormulaOwnRow(text.substr(1), old, row);
    if (next == text) {
      // Above and Below stand for the cells around the formula's new row,
      // so the formula is registered again there and recomputes when they
      // change.
      AddFormulaCellList(row, col, text);
      continue;
    }
    DeleteFormulaCellList(row, col, text, false);
    cell->SetText(next);
    AddFormulaCellList(row, col, next);
  }
}

// ---- the comparison and sort offered to code on the package

Integer TCustomKelGrid::Compare(const TSortData& Item1, const TSortData& Item2, const std::vector<Boolean>& Numeric) {
  auto one = [&](const TSortValue& A, const TSortValue& B, bool Number) -> Integer {
    Integer result = Item1.RowType - Item2.RowType;
    if (result != 0) return result;
    if (Number) {
      result = A.Value == B.Value ? 0 : (A.Value < B.Value) == A.ASC ? -1 : 1;
    } else {
      result = A.ASC ? AnsiCompareStr(A.Text, B.Text) : AnsiCompareStr(B.Text, A.Text);
    }
    if (FOnCompareFunc) {
      // The handler sees and answers the ascending sense.
      if (!A.ASC) result = -result;
      FOnCompareFunc(this, A.Col, A.Text, B.Text, result);
      if (!A.ASC) result = -result;
    }
    return result;
  };
  auto numeric = [&](size_t K) { return K < Numeric.size() && Numeric[K]; };
  if (Item1.Values.empty()) {
    const TSortValue a{Item1.Text, Item1.Value, Item1.ASC, Item1.Col};
    const TSortValue b{Item2.Text, Item2.Value, Item2.ASC, Item2.Col};
    return one(a, b, numeric(0));
  }
  Integer result = 0;
  for (size_t k = 0; k < Item1.Values.size() && result == 0; ++k) {
    // An entry with fewer keys than the first counts as empty there.
    const TSortValue b = k < Item2.Values.size() ? Item2.Values[k] : TSortValue{};
    result = one(Item1.Values[k], b, numeric(k));
  }
  return result;
}

void TCustomKelGrid::QuickSort(std::vector<TSortData>& List, Integer L, Integer R,
                               const std::vector<Boolean>& Numeric) {
  if (L < 0 || R < L || static_cast<size_t>(R) >= List.size()) return;
  // Sorted through indexes: a handler that answers inconsistently gives
  // some order, never a read outside the list.
  std::vector<Integer> order(static_cast<size_t>(R - L + 1));
  for (size_t i = 0; i < order.size(); ++i) order[i] = L + static_cast<Integer>(i);
  QuickSortIndexes(
      order,
      [&](Integer X, Integer Y) {
        return Compare(List[static_cast<size_t>(X)], List[static_cast<size_t>(Y)], Numeric);
      },
      L);
  std::vector<TSortData> sorted;
  sorted.reserve(order.size());
  for (Integer i : order) sorted.push_back(std::move(List[static_cast<size_t>(i)]));
  std::move(sorted.begin(), sorted.end(), List.begin() + L);
}

}  // namespace kelbox
