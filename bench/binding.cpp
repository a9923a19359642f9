// A 100,000-row SQLite table of 10 columns opened in a bound grid and
// scrolled to its last page, beside reading the same rows with QSqlQuery
// alone, the two in turn in each iteration and timed alike (goal: at most
// 1.5 times as long). The grid run also reports the heap bytes each held
// record costs.
#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

#include "bench/common/InTurn.h"
#include "bench/common/Memory.h"
#include "grid/core/KelGrid.h"
#include "platform/data/SqlDataSet.h"

namespace {

using namespace kelbox;

constexpr int kRecords = 100000;
const char* const kConnection = "kelbox_bench_binding";

// One database for the whole run, made on first use.
void Database() {
  static std::unique_ptr<QTemporaryDir> dir = [] {
    auto d = std::make_unique<QTemporaryDir>();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(d->filePath(QStringLiteral("bench.db")));
    db.open();
    QSqlQuery q(db);
    q.exec(
        QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(30), city VARCHAR(30),"
                       " qty INTEGER, price DOUBLE PRECISION, credit CURRENCY, vip BOOLEAN, born DATE,"
                       " seen TIMESTAMP, note VARCHAR(60))"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO items VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kRecords; ++i) {
      q.addBindValue(i);
      q.addBindValue(QStringLiteral("name %1").arg(i));
      q.addBindValue(QStringLiteral("city %1").arg(i % 97));
      q.addBindValue(i % 1000);
      q.addBindValue(i * 0.25);
      q.addBindValue(QStringLiteral("%1.25").arg(i));
      q.addBindValue(i % 2);
      q.addBindValue(QStringLiteral("2020-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
      q.addBindValue(QStringLiteral("2020-01-01 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
      q.addBindValue(QStringLiteral("note for record %1").arg(i));
      q.exec();
    }
    db.commit();
    return d;
  }();
}

// What a program reading the table by itself would do: every row's values
// through QSqlQuery, forward only.
void ReadWithQuery() {
  QSqlQuery q(QSqlDatabase::database(kConnection));
  q.setForwardOnly(true);
  q.exec(QStringLiteral("SELECT * FROM items ORDER BY id"));
  std::vector<std::vector<QVariant>> rows;
  rows.reserve(kRecords);
  while (q.next()) {
    std::vector<QVariant> r(10);
    for (int i = 0; i < 10; ++i) r[static_cast<size_t>(i)] = q.value(i);
    rows.push_back(std::move(r));
  }
  benchmark::DoNotOptimize(rows.data());
}

// The table opened in a bound grid and scrolled to its last page, whose
// texts are read as painting reads them; answers the heap bytes each held
// record costs.
double OpenInGrid() {
  const size_t before = mallinfo2().uordblks;
  TSqlDataSet ds;
  ds.SetConnectionName(u"kelbox_bench_binding");
  ds.SetTableName(u"items");
  TDataSource src;
  src.SetDataSet(&ds);
  TKelGrid grid;
  grid.SetBounds(0, 0, 800, 600);
  grid.GetHandle();
  grid.SetDataSource(&src);
  ds.Open();
  const Integer last = grid.GetRows() - 1;
  grid.ShowCell(last, 0);
  for (Integer r = last; r > last - 30; --r)
    for (Integer c = 0; c < grid.GetCols(); ++c) benchmark::DoNotOptimize(grid.GetCellText(r, c));
  return static_cast<double>(mallinfo2().uordblks - before) / kRecords;
}

// The grid and QSqlQuery alone in turn in each iteration (taking turns at
// going first), both timed alike in wall time and in the process's CPU
// time, after one untimed round of each that brings the database's pages
// in; the medians and their ratio are printed.
void BM_GridBindingVsQuery(benchmark::State& state) {
  Database();
  OpenInGrid();
  ReadWithQuery();
  bench::TTimes grid, query;
  double bytesPerRecord = 0;
  int round = 0;
  for (auto _ : state)
    bench::TimeInTurn(
        round, grid, [&] { bytesPerRecord = OpenInGrid(); }, query, [] { ReadWithQuery(); });
  const double w = grid.WallMs(), c = grid.CpuMs(), pw = query.WallMs(), pc = query.CpuMs();
  state.counters["bytes_per_record"] = bytesPerRecord;
  state.counters["grid_wall_ms"] = w;
  state.counters["grid_cpu_ms"] = c;
  state.counters["query_wall_ms"] = pw;
  state.counters["query_cpu_ms"] = pc;
  state.counters["grid_over_query"] = w / pw;  // goal: at most 1.5
  state.counters["grid_cpu_over_query"] = c / pc;
  std::printf(
      "binding, medians of %zu in turn: grid open and scroll to the last page %.1f ms wall, %.1f ms CPU vs QSqlQuery "
      "alone %.1f ms wall, %.1f ms CPU: %.2fx wall, %.2fx CPU (goal <= 1.5); %.0f heap bytes a record\n",
      grid.Runs(), w, c, pw, pc, w / pw, c / pc, bytesPerRecord);
}
BENCHMARK(BM_GridBindingVsQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
