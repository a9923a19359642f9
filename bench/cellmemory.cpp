// Memory per cell of a 300,000 x 10 sheet (3 M cells) of short texts, by the
// process's resident set (RSS, from /proc/self/statm) beside the bytes the
// program asked for (a counting operator new plus the small-block pools).
// Four ways of holding the same texts, one after the other in the same run:
//   - grid_api:  a grid whose cells are made by the public text setter;
//   - grid_file: the same sheet saved to a file and opened into a fresh grid;
//   - qstring:   a table model over a list of QString (the lean Qt peer);
//   - qstandard: a QStandardItemModel with an item per cell.
// Each figure is the growth of the resident set while the cells are made,
// divided by the cell count; "beyond_text" leaves out the texts' own UTF-16
// code units (two bytes each), so it is what holding a text costs on top of
// its characters. The ratios compare the grid's figures with the peers'.
// Freed memory is handed back to the system between the cases
// (malloc_trim), so each case starts from what the process really holds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QAbstractTableModel>
#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "bench/common/Memory.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/SysUtils.h"

namespace {
std::atomic<long long> gRequested{0};
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  gRequested += static_cast<long long>(size);
  ++gAllocations;
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  gRequested -= static_cast<long long>(size);
  std::free(p);
}

namespace {
using namespace kelbox;

constexpr Integer kRows = 300000;
constexpr Integer kCols = 10;
constexpr long long kCells = static_cast<long long>(kRows) * kCols;

String TextOf(Integer r, Integer c) { return u"R" + IntToStr(r) + u"C" + IntToStr(c); }

// The texts' own characters: two bytes per UTF-16 code unit.
long long TextBytes() {
  long long total = 0;
  for (Integer r = 0; r < kRows; ++r)
    for (Integer c = 0; c < kCols; ++c) total += 2 * static_cast<long long>(TextOf(r, c).size());
  return total;
}

using bench::ResidentBytes;

// What the process holds once freed memory has gone back.
long long SettledResident() {
  ReleaseCachedSmallBlocks();
  malloc_trim(0);
  return ResidentBytes();
}

// The bytes asked for: through operator new and from the small-block pools.
long long Requested() { return gRequested + static_cast<long long>(SmallBlockUsage().BlockBytes); }

struct TFigures {
  double Rss = 0;        // resident bytes per cell
  double Requested = 0;  // bytes asked for per cell
  double Allocations = 0;
};

// Measures the growth while Make runs; Make returns what holds the cells,
// which is freed after the measurement.
template <class Make>
TFigures Measure(Make&& make) {
  const long long rss0 = SettledResident();
  const long long req0 = Requested();
  const long long n0 = gAllocations;
  auto holder = make();
  malloc_trim(0);
  TFigures f;
  f.Rss = static_cast<double>(ResidentBytes() - rss0) / kCells;
  f.Requested = static_cast<double>(Requested() - req0) / kCells;
  f.Allocations = static_cast<double>(gAllocations - n0) / kCells;
  holder.reset();
  return f;
}

void FillByApi(TKelGrid& g) {
  g.BeginUpdate();
  g.SetCols(kCols);
  g.SetRows(kRows);
  for (Integer r = 0; r < kRows; ++r)
    for (Integer c = 0; c < kCols; ++c) g.Cells(r, c)->SetText(TextOf(r, c));
  g.EndUpdate();
}

// The lean peer: one QString per cell in one list.
class TStringTable : public QAbstractTableModel {
 public:
  TStringTable() : FTexts(kCells) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return kRows; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return kCols; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return FTexts[static_cast<qsizetype>(i.row()) * kCols + i.column()];
  }
  bool setData(const QModelIndex& i, const QVariant& v, int role) override {
    if (role != Qt::EditRole) return false;
    FTexts[static_cast<qsizetype>(i.row()) * kCols + i.column()] = v.toString();
    return true;
  }

 private:
  QList<QString> FTexts;
};

QString QTextOf(Integer r, Integer c) { return QString::fromStdU16String(TextOf(r, c)); }

void BM_CellMemory(benchmark::State& state) {
  const double text = static_cast<double>(TextBytes()) / kCells;
  TFigures api, file, qs, qsi;
  const std::string path = "/tmp/kelbox_bench_cellmemory_" + std::to_string(getpid()) + ".grd";
  const String wpath(path.begin(), path.end());
  for (auto _ : state) {
    api = Measure([] {
      auto g = std::make_unique<TKelGrid>();
      FillByApi(*g);
      return g;
    });
    {
      TKelGrid source;
      FillByApi(source);
      source.SaveToFile(wpath);
    }
    file = Measure([&] {
      auto g = std::make_unique<TKelGrid>();
      g->LoadFromFile(wpath);
      return g;
    });
    std::remove(path.c_str());
    qs = Measure([] {
      auto m = std::make_unique<TStringTable>();
      for (Integer r = 0; r < kRows; ++r)
        for (Integer c = 0; c < kCols; ++c) m->setData(m->index(r, c), QTextOf(r, c), Qt::EditRole);
      return m;
    });
    qsi = Measure([] {
      auto m = std::make_unique<QStandardItemModel>(kRows, kCols);
      for (Integer r = 0; r < kRows; ++r)
        for (Integer c = 0; c < kCols; ++c) m->setItem(r, c, new QStandardItem(QTextOf(r, c)));
      return m;
    });
  }
  auto put = [&](const char* name, const TFigures& f) {
    state.counters[std::string(name) + "_rss_B"] = f.Rss;
    state.counters[std::string(name) + "_rss_beyond_text_B"] = f.Rss - text;
    state.counters[std::string(name) + "_requested_B"] = f.Requested;
    state.counters[std::string(name) + "_allocs"] = f.Allocations;
  };
  put("grid_api", api);
  put("grid_file", file);
  put("qstring", qs);
  put("qstandard", qsi);
  state.counters["text_B"] = text;
  state.counters["api_vs_qstring"] = api.Rss / qs.Rss;
  state.counters["api_vs_qstandard"] = api.Rss / qsi.Rss;
  state.counters["file_vs_qstring"] = file.Rss / qs.Rss;
  state.counters["file_vs_qstandard"] = file.Rss / qsi.Rss;
}

BENCHMARK(BM_CellMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
